#pragma once

#include <QtGlobal>

#include <optional>

struct stat;

// File attributes with their Windows bit values, derived from what this
// platform keeps: a folder is 16; no write permission for the caller is
// read-only 1; a name beginning with "." is hidden 2; a regular file carries
// archive 32; normal 128 stands alone when no other bit applies. Hidden,
// system, archive and read-only marks that a file server stored in the
// "user.DOSATTRIB" extended attribute are added.
namespace zw::util {

enum FileAttribute : quint32 {
    AttrReadOnly = 1,
    AttrHidden = 2,
    AttrSystem = 4,
    AttrDirectory = 16,
    AttrArchive = 32,
    AttrNormal = 128,
};

// The bits derivable from the entry's status and name only.
quint32 attributesFromStatus(const struct stat& status, const char* name);
// The bits a file server stored for the entry at `path`, or 0.
quint32 storedDosAttributes(const char* path);
// Every bit of the entry at `path` (symbolic links followed), or nothing
// when the entry cannot be read (a dangling link, say).
std::optional<quint32> fileAttributes(const char* path);
// `attributes` with normal standing alone when nothing else is set.
quint32 withNormal(quint32 attributes);

} // namespace zw::util
