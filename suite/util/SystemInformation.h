#pragma once

#include <QString>
#include <QtGlobal>

// What the utility class tells about the system it runs on.
namespace zw::util {

// Connection-state flags as the system reports them.
enum ConnectionFlag : quint32 {
    ConnectedViaModem = 1,
    ConnectedViaLan = 2,
};

QString userName();
// The full path of the loaded module named by `handle` (its handle from
// dlopen, or its load address); 0 names the program. Empty for anything else.
QString moduleFileName(qintptr handle);
// minor + 256 × major version of the kernel, or 0 when it cannot be read.
qint32 kernelVersion();
quint32 connectionFlags();
bool online();
// The first address the host name resolves to (IPv4 before IPv6), or empty.
QString hostAddress(const QString& hostName);
// The folder of the system's libraries.
QString systemFolder();
// The path of a shell special folder by its number (0 the desktop), or empty.
QString specialFolder(int folderId);
// The documents folder, the computer and every mounted volume as records
// "name*path/*icon" separated by "|".
QString driveList();

} // namespace zw::util
