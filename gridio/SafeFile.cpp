/*
 * Opens the path first and judges it afterwards: the open does not block, fstat then examines the
 * descriptor itself, and only a regular file is handed to the QFile, which owns the descriptor
 * from then on. A refusal after the open closes the descriptor here.
 */
#include "SafeFile.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemReason(int code)
{
    if (code == EACCES || code == EPERM)
        return QStringLiteral("permesso negato");
    return QStringLiteral("impossibile aprire il file (%1)")
        .arg(QString::fromLocal8Bit(std::strerror(code)));
}

QString kindReason(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("è una cartella, non un file");
    if (S_ISFIFO(mode))
        return QStringLiteral("è una pipe con nome (FIFO), non un file normale");
    return QStringLiteral("non è un file normale (è un dispositivo o un socket)");
}

} // namespace

OpenResult openRegularFile(const QString& path, QFile& file, QString* reason)
{
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK lets the open of a FIFO return without a writer; O_NOCTTY keeps a terminal from
    // becoming the process's controlling one.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Copied at once, before another call can overwrite errno.
        const int code = errno;
        if (code == ENOENT || path.isEmpty())
            return OpenResult::Missing;
        if (reason)
            *reason = systemReason(code);
        return OpenResult::Refused;
    }
    struct stat st { };
    const bool statted = ::fstat(fd, &st) == 0;
    if (!statted || !S_ISREG(st.st_mode)) {
        // errno is read before close, which could change it.
        if (reason)
            *reason = statted ? kindReason(st.st_mode) : systemReason(errno);
        ::close(fd);
        return OpenResult::Refused;
    }
    // Reads of a regular file ignore the flag; cleared all the same, so nothing downstream
    // ever sees EAGAIN.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // AutoCloseHandle passes the descriptor to file only on success; after a failure it is still
    // ours to close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (reason)
            *reason = QStringLiteral("impossibile aprire il file (%1)").arg(file.errorString());
        return OpenResult::Refused;
    }
    return OpenResult::Opened;
}

void ignoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}
