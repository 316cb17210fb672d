/*
 * Finds a named function in a module file and keeps it for later calls. moduleEntry holds one lock
 * for the whole lookup: it answers from the kept entries first, then tries the candidate folders
 * in order. The first folder that has the file decides the result, so a module there that will not
 * load ends the search.
 */
#include "Modules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <mutex>

namespace {

// Guards both containers below and stays held while a module loads. It is not recursive, so code
// run by that load must not call back here.
std::mutex s_lock;
QHash<QString, QFunctionPointer> s_entries;
QStringList s_folders;

QStringList folders()
{
    if (!s_folders.isEmpty())
        return s_folders;
    // Qt can tell the program's folder only while an application object exists; otherwise the
    // kernel's link to the running executable gives it.
    const QString program = QCoreApplication::instance()
        ? QCoreApplication::applicationDirPath()
        : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    QStringList found { QDir::cleanPath(
        QDir(program).filePath(QStringLiteral(ORVANTA_MODULE_DIR_FROM_PROGRAM))) };
#ifdef ORVANTA_MODULE_BUILD_DIR
    found << QStringLiteral(ORVANTA_MODULE_BUILD_DIR);
#endif
    return found;
}

} // namespace

QFunctionPointer moduleEntry(const QString& fileName, const char* entry, QString* reason)
{
    const std::lock_guard<std::mutex> lock(s_lock);
    const QString key = fileName + QLatin1Char('/') + QLatin1String(entry);
    if (const QFunctionPointer kept = s_entries.value(key))
        return kept;
    for (const QString& folder : folders()) {
        const QString path = QDir(folder).filePath(fileName);
        if (!QFileInfo(path).isFile())
            continue;
        QLibrary module(path);
        if (!module.load()) {
            *reason = QStringLiteral("il modulo «%1» non si carica (%2); reinstallare il programma")
                          .arg(path, module.errorString());
            return nullptr;
        }
        // QLibrary leaves the module loaded when it goes.
        const QFunctionPointer found = module.resolve(entry);
        if (!found) {
            *reason = QStringLiteral("il modulo «%1» è di un'altra versione del programma; "
                                     "reinstallare il programma")
                          .arg(path);
            return nullptr;
        }
        s_entries.insert(key, found);
        return found;
    }
    *reason = QStringLiteral("manca il modulo «%1»; reinstallare il programma").arg(fileName);
    return nullptr;
}

void setModuleFolders(const QStringList& folders)
{
    const std::lock_guard<std::mutex> lock(s_lock);
    s_folders = folders;
    // Kept entries are looked up before the folders, so old ones would hide the new folders.
    s_entries.clear();
}
