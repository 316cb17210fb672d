/*
 * Builds a QFileDialog for each request and hands it to ask, the one place that either runs it or,
 * under test, records its settings and gives back a prepared answer. Callers get a path, or an
 * empty string when the dialog was cancelled. The variants that take a list of kinds pass through
 * offerKinds first, which keeps title and suffix in step with the filter. The test state is static
 * and has no lock, so it belongs to the window's thread.
 */
#include "FileDialog.h"

#include <optional>

namespace {
bool s_testing = false;
std::optional<QString> s_nextFileName;
QList<FileDialog::Shown> s_shown;

QString ask(QFileDialog& dialog)
{
    // A prepared name is enough to skip the dialog, even with testing off.
    if (s_testing || s_nextFileName) {
        // Recorded from the dialog itself, so tests see what the user would have seen.
        s_shown.append({ dialog.acceptMode(), dialog.parentWidget(), dialog.windowTitle(),
            dialog.directory().absolutePath(), dialog.nameFilters(), dialog.defaultSuffix(),
            dialog.selectedFiles().value(0) });
        const QString answer = s_nextFileName.value_or(QString());
        // Each prepared name answers one dialog.
        s_nextFileName.reset();
        return answer;
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}
} // namespace

QString FileDialog::getSaveFileName(QWidget* parent, const QString& title, const QString& dir,
    const QString& filter, const QString& defaultSuffix)
{
    QFileDialog dialog(parent, title, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    return ask(dialog);
}

QString FileDialog::getOpenFileName(
    QWidget* parent, const QString& title, const QString& dir, const QString& filter)
{
    QFileDialog dialog(parent, title, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return ask(dialog);
}

namespace {
// The title and suffix follow the chosen filter, so a dialog that offers both a plan and a
// text file names the one the user is about to write or read.
void offerKinds(QFileDialog& dialog, const QList<FileDialog::Kind>& kinds, const QString& dir)
{
    QStringList filters;
    for (const FileDialog::Kind& kind : kinds)
        filters.append(kind.filter);
    dialog.setNameFilters(filters);
    // Kinds is copied because the connection runs this during exec, after offerKinds has returned.
    // The dialog is held by reference and is also the connection's context, so the two end
    // together.
    auto choose = [&dialog, kinds](const QString& filter) {
        for (const FileDialog::Kind& kind : kinds) {
            if (kind.filter == filter) {
                dialog.setWindowTitle(kind.title);
                // The accept mode must therefore be set before offerKinds is called.
                if (!kind.suffix.isEmpty() && dialog.acceptMode() == QFileDialog::AcceptSave)
                    dialog.setDefaultSuffix(kind.suffix);
                return;
            }
        }
    };
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, choose);
    QString first = filters.value(0);
    for (const FileDialog::Kind& kind : kinds) {
        // With suffix "txt", "turni.TXT" matches, but "turnitxt" does not, for want of the dot.
        // Without a match the first filter stays.
        if (!kind.suffix.isEmpty()
            && dir.endsWith(QLatin1Char('.') + kind.suffix, Qt::CaseInsensitive)) {
            first = kind.filter;
            break;
        }
    }
    dialog.selectNameFilter(first);
    // Called directly, so that title and suffix are right before the user picks a filter.
    choose(first);
}
} // namespace

QString FileDialog::getSaveFileName(QWidget* parent, const QList<Kind>& kinds, const QString& dir)
{
    QFileDialog dialog(parent, QString(), dir);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    offerKinds(dialog, kinds, dir);
    return ask(dialog);
}

QString FileDialog::getOpenFileName(QWidget* parent, const QList<Kind>& kinds, const QString& dir)
{
    QFileDialog dialog(parent, QString(), dir);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // An empty path ends with no suffix, so the first kind is chosen whatever `dir` is.
    offerKinds(dialog, kinds, QString());
    return ask(dialog);
}

QString FileDialog::getExistingDirectory(QWidget* parent, const QString& title, const QString& dir)
{
    QFileDialog dialog(parent, title, dir);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return ask(dialog);
}

void FileDialog::setTesting(bool on)
{
    s_testing = on;
    s_nextFileName.reset();
    s_shown.clear();
}

void FileDialog::setNextFileName(const QString& fileName)
{
    s_nextFileName = fileName;
}

QList<FileDialog::Shown> FileDialog::takeShown()
{
    QList<Shown> shown;
    // Leaves the record empty for the next call.
    shown.swap(s_shown);
    return shown;
}
