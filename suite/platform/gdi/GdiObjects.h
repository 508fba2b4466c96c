#pragma once

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Surface.h"

#include <QFont>
#include <QRegion>

#include <memory>
#include <optional>
#include <variant>

namespace zw::gdi {

struct BitmapObject {
    std::unique_ptr<Surface> surface;
    bool dibSection = false;
    BITMAPINFOHEADER header; // as created, for DIB sections
};

struct BrushObject {
    LOGBRUSH log;
};

struct PenObject {
    LOGPEN log;
};

struct FontObject {
    LOGFONTW log;
    mutable std::optional<QFont> font; // built on first use: Qt fonts need a GUI application
};

struct RegionObject {
    QRegion region;
};

struct IconObject {
    ICONINFO info; // owns its own copies of the two bitmaps
};

struct DcObject {
    bool memory = true; // false for the screen DC
    HBITMAP bitmap = 0;
    HBRUSH brush = 0;
    HPEN pen = 0;
    HFONT font = 0;
    int stretchMode = BLACKONWHITE;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    quint32 textAlign = 0;
    POINT position;
    HWND window = 0;       // a DC of GetDC(window): draws on a copy of the window's pixels
    QImage windowPixels;   // the window's pixels when the DC was taken
};

using GdiObject = std::variant<BitmapObject, BrushObject, PenObject, FontObject, RegionObject, IconObject, DcObject>;

struct HandleEntry {
    GdiObject object;
    int selections = 0; // number of DCs holding the object
    bool stock = false; // never deleted
};

// The process-wide table of every live object.
class HandleTable {
public:
    static Handle add(GdiObject object, bool stock = false);
    static HandleEntry* entry(Handle handle);
    static bool remove(Handle handle);

    template <typename T>
    static T* get(Handle handle)
    {
        HandleEntry* e = entry(handle);
        return e ? std::get_if<T>(&e->object) : nullptr;
    }
};

// The surface a DC draws on, or null.
Surface* dcSurface(const DcObject& dc);
Surface* dcSurface(HDC dc);
BitmapObject* bitmapObject(HBITMAP bitmap);

// The Qt font a logical font stands for; null without a GUI application.
const QFont* qtFont(const FontObject& font);

// Stock objects, created on first use and never deleted.
struct StockObjects {
    HGDIOBJ objects[DEFAULT_GUI_FONT + 1] = {};
    HBITMAP defaultBitmap = 0; // the 1 x 1 monochrome bitmap of a new memory DC
};
const StockObjects& stockObjects();

} // namespace zw::gdi
