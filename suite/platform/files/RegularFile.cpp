/*
 * Opens client-named paths only as regular files and reads from them, reading a whole file into
 * memory only under a size limit. The constructor leaves the object closed on any failure, and
 * readWholeFile reads through it up to the size seen at opening.
 */
#include "platform/files/RegularFile.h"

#include "Invariant.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zw::files {

std::optional<QByteArray> nativePath(const QString& path)
{
    // An embedded NUL would cut the path short at the system call, so such a path is refused
    // instead of encoded.
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return std::nullopt;
    return QFile::encodeName(path);
}

RegularFile::RegularFile(const QString& path)
{
    const std::optional<QByteArray> native = nativePath(path);
    if (!native)
        return;
    // Without O_NONBLOCK, opening a FIFO waits for a writer.
    const int fd = ::open(native->constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat info {};
    // The type is checked on the opened descriptor, not the path, so the check and the reads
    // concern the same file.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return;
    }
    m_fd = fd;
    m_size = info.st_size;
}

RegularFile::~RegularFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

qint64 RegularFile::read(char* into, qint64 count)
{
    ZW_INVARIANT(isOpen() && count >= 0);
    for (;;) {
        const ssize_t got = ::read(m_fd, into, size_t(count));
        // A read interrupted by a signal is retried; any other failure returns -1 with errno set.
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

std::optional<QByteArray> readWholeFile(const QString& path, qint64 limit)
{
    RegularFile file(path);
    if (!file.isOpen() || file.size() > limit)
        return std::nullopt;
    QByteArray bytes(file.size(), Qt::Uninitialized);
    qint64 filled = 0;
    // A file that grows meanwhile is read as far as its size when opened.
    while (filled < bytes.size()) {
        const qint64 got = file.read(bytes.data() + filled, bytes.size() - filled);
        if (got < 0)
            return std::nullopt;
        // A file that shrank meanwhile ends the loop early, and the array is cut to what was read.
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    return bytes;
}

} // namespace zw::files
