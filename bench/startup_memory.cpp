// Memory to the first window, which Google Benchmark cannot show as it is the process's own:
// built twice, as `startup_window` (the program's main window) and `startup_bare` (an empty
// QWidget linking only Qt Widgets). Each shows its window, lets it be painted, and prints its
// peak and resident memory; `--maps` also lists the mappings holding the most, by file, to
// see what dominates. Run both under the same platform (QT_QPA_PLATFORM=offscreen or a
// display) and compare the peaks.
#include <QApplication>
#include <QFile>
#include <QMap>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstring>

#ifndef STARTUP_BARE
#include "Unit1.h"
#endif

namespace {

long statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(std::strlen(key))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Resident kB per mapped file (anonymous memory under "[anon]"), largest first: every file
// that holds any, so that the lists of the two programs can be compared line by line.
void printMaps()
{
    QFile f(QStringLiteral("/proc/self/smaps"));
    if (!f.open(QIODevice::ReadOnly))
        return;
    QMap<QByteArray, long> rss;
    QByteArray current;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() >= 5 && parts[0].contains('-') && !line.startsWith("Rss"))
            current = parts.size() >= 6 ? parts[5] : QByteArray("[anon]");
        else if (line.startsWith("Rss:"))
            rss[current] += parts.value(1).toLong();
    }
    QList<QPair<long, QByteArray>> sorted;
    for (auto it = rss.cbegin(); it != rss.cend(); ++it)
        sorted.append({ it.value(), it.key() });
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [kb, name] : sorted)
        if (kb > 0)
            std::printf("%8ld kB  %s\n", kb, name.constData());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
#ifdef STARTUP_BARE
    QWidget window;
    window.resize(1024, 700);
#else
    TForm1 window;
#endif
    window.show();
    // A few turns of the loop: the window laid out and painted once.
    QTimer::singleShot(300, &app, &QApplication::quit);
    app.exec();
    std::printf("peak %ld kB, resident %ld kB\n", statusKb("VmHWM:"), statusKb("VmRSS:"));
    if (argc > 1 && std::strcmp(argv[1], "--maps") == 0)
        printMaps();
    return 0;
}
