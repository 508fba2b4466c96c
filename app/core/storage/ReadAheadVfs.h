#pragma once
// SQLite's own file access with read-ahead on the main database file: a
// long scan reads the file in large chunks rather than one system call per
// page, at the cost of one chunk of memory per open database.
//
// A chunk lives only while the connection keeps the lock it was read under
// and writes nothing, so no other program's change can be missed: every
// lock, unlock, write, truncation or file control drops it. A file shared
// through a write-ahead log (which other programs may checkpoint into while
// the lock is held) is not read ahead at all.
class ReadAheadVfs {
public:
    // The name to open connections with; the file access is registered
    // with SQLite on the first call.
    static const char* name();

    // Bytes read in one go when reads run on in file order: the first
    // chunk of a run, doubled at each further one up to the largest.
    static constexpr int FirstChunkBytes = 16 * 1024;
    static constexpr int ChunkBytes = 256 * 1024;
};
