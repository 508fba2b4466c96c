/*
 * Keeps the process-wide handle table: one mutex-guarded map from handle to an owned entry, where
 * each GDI object lives until removed. Typed lookups go through entry, and dcSurface resolves a DC
 * to the surface of the bitmap selected into it, or null.
 */
#include "platform/gdi/GdiObjects.h"

#include <mutex>
#include <unordered_map>

namespace zw::gdi {

namespace {

struct Table {
    std::mutex mutex;
    std::unordered_map<Handle, std::unique_ptr<HandleEntry>> entries;
    // Handles start at 0x10000 and grow by 4, so 0 never names a live object and can mean failure.
    Handle next = 0x10000;
};

Table& table()
{
    static Table t;
    return t;
}

} // namespace

Handle HandleTable::add(GdiObject object, bool stock)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    const Handle handle = t.next;
    t.next += 4;
    t.entries.emplace(handle, std::make_unique<HandleEntry>(HandleEntry{std::move(object), 0, stock}));
    return handle;
}

HandleEntry* HandleTable::entry(Handle handle)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    const auto it = t.entries.find(handle);
    return it == t.entries.end() ? nullptr : it->second.get();
}

bool HandleTable::remove(Handle handle)
{
    // Declared before the lock, so the removed entry is destroyed only after the mutex is
    // released.
    std::unique_ptr<HandleEntry> removed;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    const auto it = t.entries.find(handle);
    if (it == t.entries.end())
        return false;
    removed = std::move(it->second);
    t.entries.erase(it);
    return true;
}

BitmapObject* bitmapObject(HBITMAP bitmap) { return HandleTable::get<BitmapObject>(bitmap); }

Surface* dcSurface(const DcObject& dc)
{
    BitmapObject* bitmap = dc.bitmap ? bitmapObject(dc.bitmap) : nullptr;
    return bitmap ? bitmap->surface.get() : nullptr;
}

Surface* dcSurface(HDC dc)
{
    const DcObject* object = HandleTable::get<DcObject>(dc);
    return object ? dcSurface(*object) : nullptr;
}

} // namespace zw::gdi
