/*
 * Manages device contexts and the drawing objects selected into them, all kept as entries in
 * HandleTable. Every DC starts with the stock white brush, black pen and system font, plus a 1x1
 * monochrome bitmap if it is a memory DC. Each entry counts how many DCs hold it, so DeleteObject
 * refuses objects still in use. SelectObject, DeleteDC and addDc keep that count balanced. GetDC
 * on a window hands out a DC drawing on a snapshot of the window; ReleaseDC compares that snapshot
 * with what was drawn and shows the changed pixels as an overlay on the window. The remaining
 * calls read or swap per-DC settings.
 */
#include "platform/gdi/GdiObjects.h"
#include "platform/windowsystem/Window.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstring>
#include <utility>

namespace zw::gdi {

namespace {

// The true flag marks the entry as stock, so DeleteObject later reports success without removing
// it.
HGDIOBJ addStockBrush(COLORREF color, quint32 style = BS_SOLID)
{
    return HandleTable::add(BrushObject{LOGBRUSH{style, color, 0}}, true);
}

HGDIOBJ addStockPen(COLORREF color, quint32 style = PS_SOLID)
{
    return HandleTable::add(PenObject{LOGPEN{style, POINT{1, 0}, color}}, true);
}

HGDIOBJ addStockFont(int height, int weight)
{
    // no face name: the application's default family
    LOGFONTW log;
    log.lfHeight = height;
    log.lfWeight = weight;
    return HandleTable::add(FontObject{log, std::nullopt}, true);
}

// A null or unknown handle is ignored. This matters for window DCs and GetDC(0), whose bitmap slot
// is 0.
void changeSelection(HGDIOBJ object, int delta)
{
    if (HandleEntry* e = object ? HandleTable::entry(object) : nullptr)
        e->selections += delta;
}

DcObject* dcObject(HDC dc) { return HandleTable::get<DcObject>(dc); }

// Each default object gets one selection per DC, which DeleteDC gives back. Memory DCs get the
// shared default bitmap; other DCs start with none.
HDC addDc(bool memory)
{
    const StockObjects& stock = stockObjects();
    DcObject dc;
    dc.memory = memory;
    dc.bitmap = memory ? stock.defaultBitmap : 0;
    dc.brush = stock.objects[WHITE_BRUSH];
    dc.pen = stock.objects[BLACK_PEN];
    dc.font = stock.objects[SYSTEM_FONT];
    for (HGDIOBJ object : {dc.bitmap, dc.brush, dc.pen, dc.font})
        changeSelection(object, 1);
    return HandleTable::add(dc);
}

// qobject_cast makes sure primaryScreen is only asked for when a GUI application exists. Without
// one, or without a screen, the result is 96.
int screenDotsPerInch(bool horizontal)
{
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    if (!screen)
        return 96;
    return qRound(horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY());
}

// Follows the query convention: a null buffer returns the needed size, a buffer that is too small
// returns 0, and otherwise the value is copied and its size returned.
template <typename T>
int copyOut(const T& value, int bufferSize, void* buffer)
{
    if (!buffer)
        return int(sizeof(T));
    if (bufferSize < int(sizeof(T)))
        return 0;
    std::memcpy(buffer, &value, sizeof(T));
    return int(sizeof(T));
}

// Bitmaps that are not DIB sections describe themselves with the plain bitmap record only. A DIB
// section fills the full DIBSECTION, but falls back to the shorter record when the caller's buffer
// cannot hold the full one.
int bitmapDescription(const BitmapObject& bitmap, int bufferSize, void* buffer)
{
    const Surface& s = *bitmap.surface;
    DIBSECTION ds;
    ds.dsBm.bmWidth = s.width();
    ds.dsBm.bmHeight = s.height();
    ds.dsBm.bmWidthBytes = s.stride();
    ds.dsBm.bmBitsPixel = quint16(s.bitCount());
    ds.dsBm.bmBits = bitmap.dibSection ? s.bits() : nullptr;
    if (!bitmap.dibSection)
        return copyOut(ds.dsBm, bufferSize, buffer);
    if (buffer && bufferSize < int(sizeof(DIBSECTION)))
        return copyOut(ds.dsBm, bufferSize, buffer);
    ds.dsBmih = bitmap.header;
    ds.dsBmih.biSizeImage = quint32(s.byteSize());
    for (int i = 0; i < 3; ++i)
        ds.dsBitfields[i] = s.bitCount() >= 16 ? s.masks()[i] : 0;
    return copyOut(ds, bufferSize, buffer);
}

// Swaps one DcObject field through a pointer to member and returns its previous value, or the
// caller's invalid value when the handle is not a DC.
template <typename T>
T exchangeSetting(HDC dc, T DcObject::*field, T value, T invalid)
{
    DcObject* object = dcObject(dc);
    if (!object)
        return invalid;
    return std::exchange(object->*field, value);
}

template <typename T>
T readSetting(HDC dc, T DcObject::*field, T invalid)
{
    const DcObject* object = dcObject(dc);
    return object ? object->*field : invalid;
}

} // namespace

const StockObjects& stockObjects()
{
    // The lambda runs once, on the first call, and its handles are shared by every later call.
    // addDc depends on it for the default selections.
    static const StockObjects stock = [] {
        StockObjects s;
        s.objects[WHITE_BRUSH] = addStockBrush(0xFFFFFF);
        s.objects[LTGRAY_BRUSH] = addStockBrush(0xC0C0C0);
        s.objects[GRAY_BRUSH] = addStockBrush(0x808080);
        s.objects[DKGRAY_BRUSH] = addStockBrush(0x404040);
        s.objects[BLACK_BRUSH] = addStockBrush(0);
        s.objects[NULL_BRUSH] = addStockBrush(0, BS_NULL);
        s.objects[WHITE_PEN] = addStockPen(0xFFFFFF);
        s.objects[BLACK_PEN] = addStockPen(0);
        s.objects[NULL_PEN] = addStockPen(0, PS_NULL);
        s.objects[SYSTEM_FONT] = addStockFont(16, 700);
        s.objects[DEFAULT_GUI_FONT] = addStockFont(-11, 400);
        auto mono = std::make_unique<Surface>(1, 1, 1, true, 2);
        mono->setMonochromeDevice(true);
        s.defaultBitmap = HandleTable::add(BitmapObject{std::move(mono), false, {}}, true);
        return s;
    }();
    return stock;
}

int GetObjectType(HGDIOBJ object)
{
    HandleEntry* e = HandleTable::entry(object);
    if (!e)
        return 0;
    // The variant's alternative decides the type, and DCs are split by their memory flag.
    return std::visit(
        [](const auto& o) -> int {
            using T = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<T, BitmapObject>)
                return OBJ_BITMAP;
            else if constexpr (std::is_same_v<T, BrushObject>)
                return OBJ_BRUSH;
            else if constexpr (std::is_same_v<T, PenObject>)
                return OBJ_PEN;
            else if constexpr (std::is_same_v<T, FontObject>)
                return OBJ_FONT;
            else if constexpr (std::is_same_v<T, RegionObject>)
                return OBJ_REGION;
            else if constexpr (std::is_same_v<T, DcObject>)
                return o.memory ? OBJ_MEMDC : OBJ_DC;
            else
                return 0; // icons are not drawing objects
        },
        e->object);
}

int GetObject(HGDIOBJ object, int bufferSize, void* buffer)
{
    HandleEntry* e = HandleTable::entry(object);
    // Only bitmaps, brushes, pens and fonts can be described. Other kinds, and negative sizes,
    // return 0.
    if (!e || bufferSize < 0)
        return 0;
    if (const auto* bitmap = std::get_if<BitmapObject>(&e->object))
        return bitmapDescription(*bitmap, bufferSize, buffer);
    if (const auto* brush = std::get_if<BrushObject>(&e->object))
        return copyOut(brush->log, bufferSize, buffer);
    if (const auto* pen = std::get_if<PenObject>(&e->object))
        return copyOut(pen->log, bufferSize, buffer);
    if (const auto* font = std::get_if<FontObject>(&e->object))
        return copyOut(font->log, bufferSize, buffer);
    return 0;
}

bool DeleteObject(HGDIOBJ object)
{
    HandleEntry* e = HandleTable::entry(object);
    // DCs must be freed through DeleteDC or ReleaseDC, and icons are refused here.
    if (!e || std::holds_alternative<DcObject>(e->object) || std::holds_alternative<IconObject>(e->object))
        return false;
    if (e->stock)
        return true;
    // An object still selected into any DC cannot be freed. The caller must first select something
    // else or delete the DC.
    if (e->selections > 0)
        return false;
    return HandleTable::remove(object);
}

HGDIOBJ GetStockObject(int index)
{
    if (index < 0 || index > DEFAULT_GUI_FONT)
        return 0;
    return stockObjects().objects[index];
}

namespace {

// Widgets paint only when Qt asks them to: a window DC draws on a copy of the
// window's pixels, and what changed shows over the window once it is released.
HDC windowDc(HWND window)
{
    // A null snapshot means the window's pixels are not available, and then no DC is created.
    QImage pixels = win::windowSnapshot(window);
    if (pixels.isNull())
        return 0;
    const HDC dc = addDc(false);
    DcObject* object = dcObject(dc);
    // The bitmap is placed in the slot directly, because SelectObject only accepts bitmaps for
    // memory DCs.
    object->bitmap = CreateBitmapFromImage(pixels);
    changeSelection(object->bitmap, 1);
    object->window = window;
    object->windowPixels = std::move(pixels);
    return dc;
}

// Pixels that did not change stay transparent in the overlay, so only what was drawn covers the
// window. If nothing changed, the window is not touched.
void showDrawnPixels(const DcObject& dc)
{
    const QImage drawn = ImageFromBitmap(dc.bitmap);
    // If the selected bitmap no longer matches the snapshot's size, the comparison would be
    // meaningless, so nothing is shown.
    if (drawn.size() != dc.windowPixels.size())
        return;
    QImage overlay(drawn.size(), QImage::Format_ARGB32);
    overlay.fill(Qt::transparent);
    bool changed = false;
    for (int y = 0; y < drawn.height(); ++y) {
        const auto* before = reinterpret_cast<const QRgb*>(dc.windowPixels.constScanLine(y));
        const auto* after = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(overlay.scanLine(y));
        for (int x = 0; x < drawn.width(); ++x) {
            if (before[x] != after[x]) {
                out[x] = after[x] | 0xFF000000u; // window pixels are opaque
                changed = true;
            }
        }
    }
    if (changed)
        win::setWindowOverlay(dc.window, overlay);
}

} // namespace

// A null window gives a DC with no bitmap, so drawing calls that need a surface fail on it.
HDC GetDC(HWND window) { return window ? windowDc(window) : addDc(false); }

int ReleaseDC(HWND, HDC dc)
{
    const DcObject* object = dcObject(dc);
    // Memory DCs are not released here; they need DeleteDC.
    if (!object || object->memory)
        return 0;
    const HBITMAP pixels = object->window ? object->bitmap : 0;
    // The drawn pixels must be read while the DC and its bitmap still exist.
    if (pixels)
        showDrawnPixels(*object);
    const bool deleted = DeleteDC(dc);
    // The window bitmap can only be deleted after DeleteDC has dropped its selection count to
    // zero; before that, DeleteObject would refuse it.
    if (pixels)
        DeleteObject(pixels);
    return deleted ? 1 : 0;
}

HDC CreateCompatibleDC(HDC dc)
{
    // A null DC is accepted. Any other handle must name an existing DC.
    if (dc && !dcObject(dc))
        return 0;
    return addDc(true);
}

bool DeleteDC(HDC dc)
{
    DcObject* object = dcObject(dc);
    if (!object)
        return false;
    for (HGDIOBJ selected : {object->bitmap, object->brush, object->pen, object->font})
        changeSelection(selected, -1);
    return HandleTable::remove(dc);
}

// Returns the object previously in the slot, so the caller can select it back before deleting
// theirs.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    DcObject* target = dcObject(dc);
    HandleEntry* e = HandleTable::entry(object);
    if (!target || !e)
        return 0;
    HGDIOBJ* slot = nullptr;
    if (std::holds_alternative<BitmapObject>(e->object)) {
        // a bitmap lives in one memory DC at a time
        if (!target->memory || (e->selections > 0 && target->bitmap != object))
            return 0;
        slot = &target->bitmap;
    } else if (std::holds_alternative<BrushObject>(e->object)) {
        slot = &target->brush;
    } else if (std::holds_alternative<PenObject>(e->object)) {
        slot = &target->pen;
    } else if (std::holds_alternative<FontObject>(e->object)) {
        slot = &target->font;
    } else {
        return 0;
    }
    const HGDIOBJ previous = *slot;
    // Selecting the object already in the slot leaves the counts unchanged, so repeated selections
    // do not inflate them.
    if (previous != object) {
        changeSelection(previous, -1);
        changeSelection(object, 1);
        *slot = object;
    }
    return previous;
}

HGDIOBJ GetCurrentObject(HDC dc, int objectType)
{
    const DcObject* object = dcObject(dc);
    if (!object)
        return 0;
    switch (objectType) {
    case OBJ_BITMAP:
        return object->bitmap;
    case OBJ_BRUSH:
        return object->brush;
    case OBJ_PEN:
        return object->pen;
    case OBJ_FONT:
        return object->font;
    default:
        return 0;
    }
}

int GetDeviceCaps(HDC dc, int index)
{
    const DcObject* object = dcObject(dc);
    if (!object)
        return 0;
    const Surface* surface = dcSurface(*object);
    // Screen size is only consulted for non-memory DCs in a GUI application. Otherwise the fixed
    // fallbacks below apply when there is no surface.
    const QScreen* screen = object->memory || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? nullptr
                                : QGuiApplication::primaryScreen();
    switch (index) {
    case LOGPIXELSX:
        // Resolution always comes from the screen, even for memory DCs.
        return screenDotsPerInch(true);
    case LOGPIXELSY:
        return screenDotsPerInch(false);
    case BITSPIXEL:
        return surface ? surface->bitCount() : 32;
    case PLANES:
        return 1;
    case HORZRES:
        // A DC with a surface reports its size. A DC without one reports the screen's size or 1024
        // by 768.
        return surface ? surface->width() : (screen ? screen->geometry().width() : 1024);
    case VERTRES:
        return surface ? surface->height() : (screen ? screen->geometry().height() : 768);
    case RASTERCAPS:
        return 0x2A89; // bit blits, stretching, DIB transfers, large bitmaps
    case SHADEBLENDCAPS:
        return 0x07; // constant, per-pixel and premultiplied alpha
    default:
        return 0;
    }
}

COLORREF SetTextColor(HDC dc, COLORREF color) { return exchangeSetting(dc, &DcObject::textColor, color, CLR_INVALID); }
COLORREF GetTextColor(HDC dc) { return readSetting(dc, &DcObject::textColor, CLR_INVALID); }
COLORREF SetBkColor(HDC dc, COLORREF color) { return exchangeSetting(dc, &DcObject::bkColor, color, CLR_INVALID); }
COLORREF GetBkColor(HDC dc) { return readSetting(dc, &DcObject::bkColor, CLR_INVALID); }
quint32 SetTextAlign(HDC dc, quint32 align) { return exchangeSetting(dc, &DcObject::textAlign, align, 0xFFFFFFFFu); }
quint32 GetTextAlign(HDC dc) { return readSetting(dc, &DcObject::textAlign, 0xFFFFFFFFu); }

// Modes outside BLACKONWHITE through HALFTONE are refused, and the current mode is kept. The
// return value is the previous mode, or 0 on failure.
int SetStretchBltMode(HDC dc, int mode)
{
    DcObject* object = dcObject(dc);
    if (!object || mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    const int previous = object->stretchMode;
    object->stretchMode = mode;
    return previous;
}

int GetStretchBltMode(HDC dc)
{
    const DcObject* object = dcObject(dc);
    return object ? object->stretchMode : 0;
}

// Only TRANSPARENT and OPAQUE are accepted; anything else leaves the mode unchanged and returns 0.
int SetBkMode(HDC dc, int mode)
{
    DcObject* object = dcObject(dc);
    if (!object || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    const int previous = object->bkMode;
    object->bkMode = mode;
    return previous;
}

int GetBkMode(HDC dc)
{
    const DcObject* object = dcObject(dc);
    return object ? object->bkMode : 0;
}

} // namespace zw::gdi
