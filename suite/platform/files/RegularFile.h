#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reading files named by a client, who may name anything: a path with a NUL
// (which the system would take as its end, so naming another file), a
// folder, a FIFO that would block, a device that never ends, or a file too
// large to hold.
namespace zw::files {

// The largest file a member reads whole into memory; larger ones are refused.
constexpr qint64 MaximumWholeFileBytes = qint64(128) << 20;

// The path as the system takes it; nothing when empty or when it holds a NUL.
std::optional<QByteArray> nativePath(const QString& path);

// A regular file opened for reading, or nothing open: folders, FIFOs, devices
// and sockets are refused, and opening never waits for a FIFO's writer.
class RegularFile {
public:
    explicit RegularFile(const QString& path);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    qint64 size() const { return m_size; }
    // Up to `count` bytes into `into`: the number read, 0 at the end, -1 on an error.
    qint64 read(char* into, qint64 count);

private:
    int m_fd = -1;
    qint64 m_size = 0;
};

// The whole of a regular file of at most `limit` bytes; nothing otherwise.
std::optional<QByteArray> readWholeFile(const QString& path, qint64 limit = MaximumWholeFileBytes);

} // namespace zw::files
