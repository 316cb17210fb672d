/*
 * Builds folders by hand under a temporary folder and checks which of them
 * removeStaleWorkbookFolders deletes and how exportWorkbook reuses its folder within one run. Each
 * test back-dates files and folders through setAge, then compares the returned count or paths with
 * what is left on disk. Order matters in the set-up: files are made and aged before their folder,
 * because creating an entry renews the folder's own modification time.
 */
#include "GridExport.h"
#include "GridStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

// Sets both access and modification time to the given hours before now; 48 hours means now minus
// 172800 seconds. False means utime failed, so callers wrap it in QVERIFY.
bool setAge(const QString& path, const QDateTime& now, int hours)
{
    const time_t t = now.addSecs(-3600LL * hours).toSecsSinceEpoch();
    const utimbuf times { t, t };
    return utime(QFile::encodeName(path).constData(), &times) == 0;
}

} // namespace

// Only the folders "To Excel!" left, and only once they are a day old, are removed.
class TestTempFolders : public QObject {
    Q_OBJECT

private slots:
    // The first row is the removable case and the later ones vary it. The mode is an octal literal
    // carried as an int.
    void staleFolders_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("folderHours");
        QTest::addColumn<int>("fileHours");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("othersOwn");
        QTest::addColumn<bool>("removed");

        const QStringList workbook { "Turni.xlsx" };
        QTest::newRow("two days old")
            << "orvanta-a1B2c3" << workbook << 48 << 48 << 0700 << false << true;
        QTest::newRow("empty, two days old")
            << "orvanta-a1B2c3" << QStringList {} << 48 << 48 << 0700 << false << true;
        QTest::newRow("several workbooks of one run")
            << "orvanta-a1B2c3" << QStringList { "Turni.xlsx", "Turni-2.xlsx", "Turni-3.xlsx" }
            << 48 << 48 << 0700 << false << true;
        // Numbering goes from Turni.xlsx straight to Turni-2.xlsx, so one file called Turni-0.xlsx
        // is enough to keep the whole folder.
        QTest::newRow("a workbook with a name not ours")
            << "orvanta-a1B2c3" << QStringList { "Turni.xlsx", "Turni-0.xlsx" } << 48 << 48
            << 0700 << false << false;
        QTest::newRow("an hour old")
            << "orvanta-a1B2c3" << workbook << 1 << 1 << 0700 << false << false;
        // Rewriting an existing file does not touch its folder's modification time, so the
        // folder's 48 hours alone would be misleading; the file's 2 hours must count.
        QTest::newRow("workbook saved today in an old folder")
            << "orvanta-a1B2c3" << workbook << 48 << 2 << 0700 << false << false;
        QTest::newRow("still open: a lock file beside it")
            << "orvanta-a1B2c3" << QStringList { "Turni.xlsx", ".~lock.Turni.xlsx#" } << 48 << 48
            << 0700 << false << false;
        QTest::newRow("another file")
            << "orvanta-a1B2c3" << QStringList { "note.txt" } << 48 << 48 << 0700 << false << false;
        QTest::newRow("another program's name")
            << "orvantaX-a1B2c3" << workbook << 48 << 48 << 0700 << false << false;
        // Seven characters after the hyphen instead of six.
        QTest::newRow("longer name")
            << "orvanta-a1B2c3d" << workbook << 48 << 48 << 0700 << false << false;
        QTest::newRow("open to others")
            << "orvanta-a1B2c3" << workbook << 48 << 48 << 0755 << false << false;
        QTest::newRow("someone else's")
            << "orvanta-a1B2c3" << workbook << 48 << 48 << 0700 << true << false;
    }

    void staleFolders()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, files);
        QFETCH(int, folderHours);
        QFETCH(int, fileHours);
        QFETCH(int, mode);
        QFETCH(bool, othersOwn);
        QFETCH(bool, removed);
        // Only root may give files away with chown, so this row is skipped for ordinary users.
        if (othersOwn && geteuid() != 0)
            QSKIP("giving a folder to another user needs root");

        QTemporaryDir tmp;
        const QString folder = QDir(tmp.path()).filePath(name);
        QVERIFY(QDir().mkdir(folder));
        const QDateTime now = QDateTime::currentDateTime();
        for (const QString& f : files) {
            QFile file(QDir(folder).filePath(f));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            QVERIFY(setAge(file.fileName(), now, fileHours));
        }
        // Must follow the loop above, since each new file resets the folder's time.
        QVERIFY(setAge(folder, now, folderHours));
        // An explicit chmod gives the exact mode whatever the umask was; it leaves the
        // modification time just set alone.
        QCOMPARE(chmod(QFile::encodeName(folder).constData(), mode_t(mode)), 0);
        if (othersOwn)
            QCOMPARE(chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);

        QCOMPARE(removeStaleWorkbookFolders(tmp.path(), now), removed ? 1 : 0);
        QCOMPARE(QFileInfo::exists(folder), !removed);
    }

    // A symbolic link with a matching name points to a folder 48 hours old. Neither counts as
    // removed, and the target must survive.
    void linkedFolderKept()
    {
        QTemporaryDir tmp, elsewhere;
        const QDateTime now = QDateTime::currentDateTime();
        QVERIFY(QFile::link(elsewhere.path(), QDir(tmp.path()).filePath("orvanta-a1B2c3")));
        QVERIFY(setAge(elsewhere.path(), now, 48));
        QCOMPARE(removeStaleWorkbookFolders(tmp.path(), now), 0);
        QVERIFY(QFileInfo(elsewhere.path()).isDir());
    }

    // Every "To Excel!" of one run writes into one folder, a workbook of its own each time
    // since the spreadsheet keeps the earlier ones open; folders of earlier days go.
    void exportsOfOneRunShareAFolder()
    {
        QTemporaryDir tmp;
        // A null array means the variable was unset, an empty one that it was set to nothing; the
        // restore below tells them apart.
        const QByteArray before = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        const QDateTime now = QDateTime::currentDateTime();
        const QString old = QDir(tmp.path()).filePath("orvanta-Old123");
        QVERIFY(QDir().mkdir(old));
        QCOMPARE(chmod(QFile::encodeName(old).constData(), 0700), 0);
        QFile workbook(QDir(old).filePath("Turni.xlsx"));
        QVERIFY(workbook.open(QIODevice::WriteOnly));
        workbook.close();
        QVERIFY(setAge(workbook.fileName(), now, 48));
        QVERIFY(setAge(old, now, 48));

        QStringList made;
        // The callback plays an application that accepts the file.
        for (int i = 0; i < 3; ++i) {
            const WorkbookExport result
                = exportWorkbook(GridStore(), 2025, [](const QString&) { return true; });
            QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
            made << result.path;
        }
        // A folder removed behind the program's back is made again.
        QVERIFY(QDir(QFileInfo(made[0]).absolutePath()).removeRecursively());
        const WorkbookExport again
            = exportWorkbook(GridStore(), 2025, [](const QString&) { return true; });
        // Restored before the checks that follow, because a failing check returns from the
        // function at once.
        before.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", before);
        QVERIFY2(again.error.isEmpty(), qPrintable(again.error));

        // Only the path is used here; the folder itself was deleted above.
        const QString folder = QFileInfo(made[0]).absolutePath();
        QCOMPARE(made,
            (QStringList { QDir(folder).filePath("Turni.xlsx"), QDir(folder).filePath("Turni-2.xlsx"),
                QDir(folder).filePath("Turni-3.xlsx") }));
        QVERIFY(!QFileInfo::exists(old));
        // The new folder is empty, so numbering starts over without a suffix.
        QCOMPARE(QFileInfo(again.path).fileName(), QStringLiteral("Turni.xlsx"));
        // One folder is left, the one remade by the last export.
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
            QStringList { QFileInfo(QFileInfo(again.path).absolutePath()).fileName() });
    }
};

QTEST_GUILESS_MAIN(TestTempFolders)
#include "test_gridio_tempfolders.moc"
