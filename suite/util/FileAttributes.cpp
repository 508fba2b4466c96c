/*
 * Joins attribute bits derived from a stat result and the entry name with bits a file server
 * stored as hexadecimal text in an extended attribute; withNormal adds the normal bit when neither
 * source sets anything.
 */
#include "util/FileAttributes.h"

#include <cstring>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace zw::util {
namespace {

constexpr char DosAttributeName[] = "user.DOSATTRIB";
// The attribute begins with the bits as text, "0x" and hexadecimal digits.
constexpr char DosAttributePrefix[] = "0x";
constexpr size_t DosAttributeReadSize = 32;
constexpr quint32 StoredBitsKept = AttrReadOnly | AttrHidden | AttrSystem | AttrArchive;
constexpr quint32 HexBase = 16;

bool callerMayWrite(const struct stat& status)
{
    const uid_t user = ::geteuid();
    // Root and the owner are judged by the owner write bit; the group bit counts only when the
    // effective group id matches.
    if (user == 0 || user == status.st_uid)
        return status.st_mode & S_IWUSR;
    if (::getegid() == status.st_gid)
        return status.st_mode & S_IWGRP;
    return status.st_mode & S_IWOTH;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

quint32 attributesFromStatus(const struct stat& status, const char* name)
{
    quint32 attributes = 0;
    if (S_ISDIR(status.st_mode))
        attributes |= AttrDirectory;
    else if (S_ISREG(status.st_mode))
        attributes |= AttrArchive;
    if (name[0] == '.')
        attributes |= AttrHidden;
    if (!callerMayWrite(status))
        attributes |= AttrReadOnly;
    return attributes;
}

quint32 storedDosAttributes(const char* path)
{
    char text[DosAttributeReadSize];
    const ssize_t size = ::getxattr(path, DosAttributeName, text, sizeof text);
    const size_t prefixLength = std::strlen(DosAttributePrefix);
    if (size <= ssize_t(prefixLength) || std::memcmp(text, DosAttributePrefix, prefixLength) != 0)
        return 0;
    quint32 bits = 0;
    for (ssize_t i = ssize_t(prefixLength); i < size; ++i) {
        const int digit = hexDigit(text[i]);
        // Parsing stops at the first non-hex byte, such as a terminating NUL, or before a digit
        // that would overflow 32 bits.
        if (digit < 0 || bits > (UINT32_MAX >> 4))
            break;
        bits = bits * HexBase + quint32(digit);
    }
    // The mask 39 keeps read-only, hidden, system and archive: "0x31" is 49, kept as 33.
    return bits & StoredBitsKept;
}

std::optional<quint32> fileAttributes(const char* path)
{
    struct stat status {};
    if (::stat(path, &status) != 0)
        return std::nullopt;
    const char* slash = std::strrchr(path, '/');
    // A path ending in "/" uses the whole path as the name, so "a/.b/" is judged by "a" and is not
    // hidden.
    const char* name = slash && slash[1] ? slash + 1 : path;
    return withNormal(attributesFromStatus(status, name) | storedDosAttributes(path));
}

quint32 withNormal(quint32 attributes)
{
    return attributes == 0 ? quint32(AttrNormal) : attributes;
}

} // namespace zw::util
