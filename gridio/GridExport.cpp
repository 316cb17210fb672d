#include "GridExport.h"

#include "GridStore.h"
#include "Modules.h"
#include "StopRequest.h"
#include "WorkbookModule.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <mutex>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

QString quoted(const QString& text)
{
    return QStringLiteral("«%1»").arg(text);
}

// The writer, from its module.
WorkbookWriterEntry workbookWriter(QString* reason)
{
    return reinterpret_cast<WorkbookWriterEntry>(
        moduleEntry(QStringLiteral(ORVANTA_WORKBOOK_MODULE), ORVANTA_WORKBOOK_ENTRY, reason));
}

} // namespace

bool writeWorkbook(const GridStore& grid, int year, const QString& path, QString* error,
    WorkbookChanges* changes, const WorkbookSheet* extra, const std::vector<bool>& holidays)
{
    QString reason;
    const WorkbookWriterEntry writer = workbookWriter(&reason);
    if (!writer) {
        if (error)
            *error = QStringLiteral("Impossibile scrivere la cartella di lavoro %1: %2.")
                         .arg(quoted(path), reason);
        return false;
    }
    switch (writer(grid, year, path, error, changes, extra, holidays, stopRequested)) {
    case WorkbookWriteResult::Written:
        return true;
    case WorkbookWriteResult::Stopped:
        throw WorkStopped();
    case WorkbookWriteResult::Failed:
        break;
    }
    return false;
}

QString workbookNotice(const WorkbookChanges& changes)
{
    QStringList parts;
    if (changes.replacedChars > 0)
        parts << QStringLiteral("%1 caratteri che il foglio di calcolo non ammette (come il "
                                "carattere nullo) sono stati sostituiti con «%2»")
                     .arg(changes.replacedChars)
                     .arg(QChar(QChar::ReplacementCharacter));
    if (changes.cutCells > 0)
        parts << QStringLiteral("%1 celle sono state troncate a %2 caratteri, il massimo di "
                                "una cella del foglio di calcolo")
                     .arg(changes.cutCells)
                     .arg(kMaxWorkbookCellChars);
    if (parts.isEmpty())
        return {};
    return QStringLiteral("Attenzione: ") + parts.join(QStringLiteral("; ")) + QLatin1Char('.');
}

bool openWithDesktop(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

namespace {
// "Turni.xlsx", then "Turni-2.xlsx", "Turni-3.xlsx"… in the folder of one run.
bool isExportName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^Turni(-[1-9][0-9]{0,3})?\\.xlsx$"));
    return pattern.match(name).hasMatch();
}

bool isPrivateFolderOfOurs(const QFileInfo& folder)
{
    return folder.isDir() && !folder.isSymLink() && folder.ownerId() == geteuid()
        && !(folder.permissions()
            & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                | QFile::WriteOther | QFile::ExeOther));
}

// One folder per run of the program, not per click: the spreadsheet keeps each workbook
// open, so each export gets a name of its own in it.
std::mutex s_runFolderLock;
QString s_runFolder;
} // namespace

int removeStaleWorkbookFolders(const QString& tempFolder, const QDateTime& now)
{
    int removed = 0;
    const QDateTime before = now.addDays(-1);
    const QFileInfoList folders = QDir(tempFolder)
                                      .entryInfoList({ QStringLiteral("orvanta-??????") },
                                          QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& folder : folders) {
        // Only a folder as exportWorkbook leaves it: the user's own, private, holding the
        // workbook alone (a spreadsheet's lock file beside it means it is still open).
        if (!isPrivateFolderOfOurs(folder) || folder.absoluteFilePath() == s_runFolder)
            continue;
        const QFileInfoList content = QDir(folder.filePath())
                                          .entryInfoList(QDir::AllEntries | QDir::Hidden
                                              | QDir::System | QDir::NoDotAndDotDot);
        bool onlyOldWorkbooks = folder.lastModified() <= before;
        for (const QFileInfo& file : content) {
            if (!isExportName(file.fileName()) || file.isSymLink() || !file.isFile()
                || file.lastModified() > before)
                onlyOldWorkbooks = false;
        }
        if (!onlyOldWorkbooks)
            continue;
        bool emptied = true;
        for (const QFileInfo& file : content)
            emptied = QFile::remove(file.filePath()) && emptied;
        if (emptied && QDir(tempFolder).rmdir(folder.fileName()))
            ++removed;
    }
    return removed;
}

WorkbookExport writeExportWorkbook(const GridStore& grid, int year, const WorkbookSheet* extra,
    const std::vector<bool>& holidays)
{
    WorkbookExport result;
    // Before any folder is made: without its writer no workbook can be, and nothing is left.
    QString reason;
    if (!workbookWriter(&reason)) {
        result.error
            = QStringLiteral("Impossibile scrivere la cartella di lavoro: %1.").arg(reason);
        result.writerMissing = true;
        return result;
    }
    // An unusable TMPDIR makes tempPath() empty, and a relative template would put the
    // folder in whatever the current directory happens to be.
    const QString temp = QDir::tempPath();
    if (temp.isEmpty() || !QFileInfo(temp).isDir()) {
        result.error = QStringLiteral("Nessuna cartella temporanea disponibile per la cartella "
                                      "di lavoro (controllare TMPDIR).");
        return result;
    }
    // Each run leaves its folder for the spreadsheet; those of earlier days are done with.
    const std::lock_guard<std::mutex> lock(s_runFolderLock);
    removeStaleWorkbookFolders(temp, QDateTime::currentDateTime());
    const QFileInfo kept(s_runFolder);
    const bool reuse = !s_runFolder.isEmpty() && isPrivateFolderOfOurs(kept)
        && kept.absolutePath() == QFileInfo(temp).absoluteFilePath();
    // The name tells the user which program left the folder; mkdtemp makes it 0700.
    std::optional<QTemporaryDir> made;
    if (!reuse) {
        made.emplace(QDir(temp).filePath(QStringLiteral("orvanta-XXXXXX")));
        if (!made->isValid()) {
            result.error = QStringLiteral("Impossibile creare una cartella temporanea per la "
                                          "cartella di lavoro: %1.")
                               .arg(made->errorString());
            return result;
        }
    }
    const QDir folder(reuse ? s_runFolder : made->path());
    QString path = folder.filePath(QStringLiteral("Turni.xlsx"));
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n) {
        if (n > 9999) {
            result.error = QStringLiteral("Troppe cartelle di lavoro in %1.").arg(quoted(folder.path()));
            return result;
        }
        path = folder.filePath(QStringLiteral("Turni-%1.xlsx").arg(n));
    }
    // The spreadsheet application keeps the file open after this program ends; a workbook
    // not written whole goes, with its folder when this export made it.
    // Also when the work is stopped, which leaves by an exception.
    struct RemoveUnlessKept {
        const QString& path;
        bool kept = false;
        ~RemoveUnlessKept()
        {
            if (!kept)
                QFile::remove(path);
        }
    } written { path };
    QString why;
    WorkbookChanges changes;
    if (!writeWorkbook(grid, year, path, &why, &changes, extra, holidays)) {
        result.error = why;
        return result;
    }
    written.kept = true;
    if (made) {
        made->setAutoRemove(false);
        s_runFolder = QFileInfo(made->path()).absoluteFilePath();
    }
    result.path = path;
    result.notice = workbookNotice(changes);
    return result;
}

void openExportedWorkbook(WorkbookExport& written, const WorkbookOpener& opener)
{
    if (written.path.isEmpty())
        return;
    written.opened = opener ? opener(written.path) : false;
    if (!written.opened)
        written.error = QStringLiteral("Nessuna applicazione ha aperto la cartella di lavoro. "
                                       "Il file è stato scritto in %1: lo si può aprire a mano.")
                            .arg(quoted(written.path));
}

WorkbookExport exportWorkbook(const GridStore& grid, int year, const WorkbookOpener& opener,
    const WorkbookSheet* extra, const std::vector<bool>& holidays)
{
    WorkbookExport result = writeExportWorkbook(grid, year, extra, holidays);
    openExportedWorkbook(result, opener);
    return result;
}
