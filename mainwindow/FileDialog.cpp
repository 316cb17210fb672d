#include "FileDialog.h"

#include <optional>

namespace {
bool s_testing = false;
std::optional<QString> s_nextFileName;
QList<FileDialog::Shown> s_shown;

QString ask(QFileDialog& dialog)
{
    if (s_testing || s_nextFileName) {
        // Recorded from the dialog itself, so tests see what the user would have seen.
        s_shown.append({ dialog.acceptMode(), dialog.parentWidget(), dialog.windowTitle(),
            dialog.directory().absolutePath(), dialog.nameFilters(), dialog.defaultSuffix(),
            dialog.selectedFiles().value(0) });
        const QString answer = s_nextFileName.value_or(QString());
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
    shown.swap(s_shown);
    return shown;
}
