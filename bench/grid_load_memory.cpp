// Memory a grid file load takes, which Google Benchmark does not show: loads each file
// named on the command line into one grid, in order, and prints the time, the resident
// memory after the load and the peak so far. `--make PATH` first writes the worst case
// the file bounds admit: 20 M distinct cells in a file just below the byte limit.
#include "GridFile.h"
#include "GridStore.h"

#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

long statusKb(const char* key)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long kb = -1;
    const size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, n) == 0)
            kb = std::atol(line + n);
    std::fclose(f);
    return kb;
}

bool makeWorstCase(const char* path)
{
    // 16,384 x 1,220 cells of 10 distinct characters each: 240 MB.
    constexpr int kCols = 16384;
    constexpr int kRows = 1220;
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    std::string buffer = std::to_string(kCols) + "\r\n" + std::to_string(kRows) + "\r\n";
    char cell[32];
    for (long i = 0; i < long(kCols) * kRows; ++i) {
        std::snprintf(cell, sizeof cell, "c%09ld\r\n", i);
        buffer += cell;
        if (buffer.size() > (1u << 20)) {
            if (file.write(buffer.data(), qint64(buffer.size())) != qint64(buffer.size()))
                return false;
            buffer.clear();
        }
    }
    return file.write(buffer.data(), qint64(buffer.size())) == qint64(buffer.size());
}

} // namespace

int main(int argc, char** argv)
{
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--make") == 0) {
        if (!makeWorstCase(argv[2])) {
            std::fprintf(stderr, "cannot write %s\n", argv[2]);
            return 1;
        }
        first = 3;
    }
    GridStore grid;
    std::printf("start: rss %ld kB\n", statusKb("VmRSS:"));
    for (int i = first; i < argc; ++i) {
        QElapsedTimer timer;
        timer.start();
        QString error;
        const bool ok = loadGridFile(QString::fromLocal8Bit(argv[i]), grid, &error);
        std::printf("%s: %s in %.2f s, %d x %d, rss %ld kB, peak %ld kB\n", argv[i],
            ok ? "loaded" : qPrintable(error), double(timer.nsecsElapsed()) / 1e9, grid.colCount(),
            grid.rowCount(), statusKb("VmRSS:"), statusKb("VmHWM:"));
    }
    return 0;
}
