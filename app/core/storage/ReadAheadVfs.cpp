#include "core/storage/ReadAheadVfs.h"

#include "Invariant.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {
const char* const VfsName = "vantrelo-readahead";

// SQLite allocates the size the VFS asks for; the parent's file follows ours.
struct ReadAheadFile {
    sqlite3_file base;
    sqlite3_file* real;
    unsigned char* chunk;      // null: every read goes to the file
    sqlite3_int64 chunkStart;
    int chunkBytes;            // 0: nothing held
    int nextChunkBytes;        // grows while one run of reads goes on
    sqlite3_int64 readEnd;     // where the last read from the file ended
};

ReadAheadFile* self(sqlite3_file* file) { return reinterpret_cast<ReadAheadFile*>(file); }
sqlite3_file* real(sqlite3_file* file) { return self(file)->real; }

// A run of reads ends with the lock or a change: the next one starts small,
// so that a short query reads little more than it needs.
void drop(sqlite3_file* file)
{
    self(file)->chunkBytes = 0;
    self(file)->nextChunkBytes = ReadAheadVfs::FirstChunkBytes;
}

// Serves a read from the chunk; false when it is not all there.
bool readFromChunk(ReadAheadFile* f, void* buffer, int amount, sqlite3_int64 offset)
{
    if (f->chunkBytes == 0 || offset < f->chunkStart || offset + amount > f->chunkStart + f->chunkBytes)
        return false;
    std::memcpy(buffer, f->chunk + (offset - f->chunkStart), size_t(amount));
    return true;
}

// Reads a chunk from offset on, as much as the file holds; false when the
// file cannot give a chunk that covers amount bytes.
bool fillChunk(ReadAheadFile* f, int amount, sqlite3_int64 offset)
{
    sqlite3_int64 size = 0;
    if (f->real->pMethods->xFileSize(f->real, &size) != SQLITE_OK)
        return false;
    const sqlite3_int64 available = size - offset;
    if (available < amount)
        return false;
    const int bytes = int(std::min(available, sqlite3_int64(std::max(amount, f->nextChunkBytes))));
    if (bytes > ReadAheadVfs::ChunkBytes || f->real->pMethods->xRead(f->real, f->chunk, bytes, offset) != SQLITE_OK)
        return false;
    f->nextChunkBytes = std::min(2 * f->nextChunkBytes, ReadAheadVfs::ChunkBytes);
    f->chunkStart = offset;
    f->chunkBytes = bytes;
    return true;
}

int xRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    ReadAheadFile* f = self(file);
    if (f->chunk && readFromChunk(f, buffer, amount, offset))
        return SQLITE_OK;
    // Only a read that goes on where the last one ended starts a chunk:
    // scattered reads (a lookup by key) stay one page each.
    const bool runsOn = offset == f->readEnd || (f->chunkBytes > 0 && offset == f->chunkStart + f->chunkBytes);
    f->readEnd = offset + amount;
    if (f->chunk && runsOn) {
        if (fillChunk(f, amount, offset) && readFromChunk(f, buffer, amount, offset))
            return SQLITE_OK;
        drop(file);
    }
    return f->real->pMethods->xRead(f->real, buffer, amount, offset);
}

int xClose(sqlite3_file* file)
{
    ReadAheadFile* f = self(file);
    const int rc = f->real->pMethods->xClose(f->real);
    delete[] f->chunk;
    f->chunk = nullptr;
    return rc;
}

int xWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    drop(file);
    return real(file)->pMethods->xWrite(real(file), buffer, amount, offset);
}

int xTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    drop(file);
    return real(file)->pMethods->xTruncate(real(file), size);
}

int xSync(sqlite3_file* file, int flags) { return real(file)->pMethods->xSync(real(file), flags); }
int xFileSize(sqlite3_file* file, sqlite3_int64* size) { return real(file)->pMethods->xFileSize(real(file), size); }

int xLock(sqlite3_file* file, int level)
{
    drop(file);
    return real(file)->pMethods->xLock(real(file), level);
}

int xUnlock(sqlite3_file* file, int level)
{
    drop(file);
    return real(file)->pMethods->xUnlock(real(file), level);
}

int xCheckReservedLock(sqlite3_file* file, int* reserved)
{
    return real(file)->pMethods->xCheckReservedLock(real(file), reserved);
}

int xFileControl(sqlite3_file* file, int op, void* argument)
{
    drop(file);
    return real(file)->pMethods->xFileControl(real(file), op, argument);
}

int xSectorSize(sqlite3_file* file) { return real(file)->pMethods->xSectorSize(real(file)); }
int xDeviceCharacteristics(sqlite3_file* file) { return real(file)->pMethods->xDeviceCharacteristics(real(file)); }

// Shared memory means a write-ahead log: other connections may write the
// file under our lock, so reading ahead stops for good.
int xShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** memory)
{
    ReadAheadFile* f = self(file);
    drop(file);
    delete[] f->chunk;
    f->chunk = nullptr;
    return f->real->pMethods->xShmMap(f->real, region, size, extend, memory);
}

int xShmLock(sqlite3_file* file, int offset, int n, int flags)
{
    return real(file)->pMethods->xShmLock(real(file), offset, n, flags);
}

void xShmBarrier(sqlite3_file* file) { real(file)->pMethods->xShmBarrier(real(file)); }
int xShmUnmap(sqlite3_file* file, int deleteFlag) { return real(file)->pMethods->xShmUnmap(real(file), deleteFlag); }

int xFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** page)
{
    return real(file)->pMethods->xFetch(real(file), offset, amount, page);
}

int xUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* page)
{
    return real(file)->pMethods->xUnfetch(real(file), offset, page);
}

const sqlite3_io_methods Methods = {
    3,        xClose,       xRead,       xWrite,       xTruncate,   xSync,      xFileSize,  xLock,   xUnlock,
    xCheckReservedLock,     xFileControl, xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier, xShmUnmap,
    xFetch,   xUnfetch,
};

int xOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    ReadAheadFile* f = self(file);
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    f->chunk = nullptr;
    f->chunkStart = 0;
    f->chunkBytes = 0;
    f->nextChunkBytes = ReadAheadVfs::FirstChunkBytes;
    f->readEnd = -1;
    file->pMethods = nullptr;
    sqlite3_vfs* parent = static_cast<sqlite3_vfs*>(vfs->pAppData);
    const int rc = parent->xOpen(parent, name, f->real, flags, outFlags);
    if (!f->real->pMethods)
        return rc;  // nothing opened, nothing to close
    // The methods above forward calls of every version; a parent of an
    // earlier one would lack some of them.
    if (f->real->pMethods->iVersion < Methods.iVersion) {
        f->real->pMethods->xClose(f->real);
        return SQLITE_CANTOPEN;
    }
    if (rc == SQLITE_OK && (flags & SQLITE_OPEN_MAIN_DB))
        f->chunk = new (std::nothrow) unsigned char[ReadAheadVfs::ChunkBytes];
    file->pMethods = &Methods;
    return rc;
}

int xDelete(sqlite3_vfs* vfs, const char* name, int syncDir)
{
    auto* parent = static_cast<sqlite3_vfs*>(vfs->pAppData);
    return parent->xDelete(parent, name, syncDir);
}

int xAccess(sqlite3_vfs* vfs, const char* name, int flags, int* result)
{
    auto* parent = static_cast<sqlite3_vfs*>(vfs->pAppData);
    return parent->xAccess(parent, name, flags, result);
}

int xFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out)
{
    auto* parent = static_cast<sqlite3_vfs*>(vfs->pAppData);
    return parent->xFullPathname(parent, name, size, out);
}

// Everything else (time, randomness, libraries) is the parent's, whose
// functions do not depend on the VFS they are called through.
sqlite3_vfs makeVfs(sqlite3_vfs* parent)
{
    sqlite3_vfs vfs = *parent;
    vfs.szOsFile = int(sizeof(ReadAheadFile)) + parent->szOsFile;
    vfs.zName = VfsName;
    vfs.pNext = nullptr;
    vfs.pAppData = parent;
    vfs.xOpen = xOpen;
    vfs.xDelete = xDelete;
    vfs.xAccess = xAccess;
    vfs.xFullPathname = xFullPathname;
    return vfs;
}
}  // namespace

const char* ReadAheadVfs::name()
{
    static sqlite3_vfs vfs = [] {
        sqlite3_initialize();
        sqlite3_vfs* parent = sqlite3_vfs_find(nullptr);
        ZW_INVARIANT(parent);
        return makeVfs(parent);
    }();
    static const bool registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    return registered ? VfsName : nullptr;
}
