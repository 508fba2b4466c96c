/*
 * Icons built on bitmap handles. An icon owns private duplicates of its mask and optional colour
 * bitmap, made when it is created; GetIconInfo hands out further duplicates, and DestroyIcon
 * removes the owned ones along with the icon. DrawIconEx finds the parts through partsOf and
 * forces the DC to black text, white background and COLORONCOLOR stretching. It then either
 * alpha-blends a colour bitmap that carries alpha, or ANDs the mask and XORs the image through
 * rasterOperation, and finally restores the DC's settings. With no colour bitmap, the mask is
 * double height: the AND half on top and the XOR half below.
 */
#include "platform/gdi/Raster.h"

#include <algorithm>
#include <utility>

namespace zw::gdi {

namespace {

// An independent copy of a bitmap, as icons keep and hand out.
HBITMAP duplicateBitmap(HBITMAP bitmap)
{
    const BitmapObject* object = bitmapObject(bitmap);
    if (!object)
        return 0;
    // The copy is registered as a plain bitmap, not a DIB section, with an empty header; a failed
    // clone gives 0.
    auto copy = object->surface->clone();
    return copy ? HandleTable::add(BitmapObject{std::move(copy), false, {}}) : 0;
}

struct IconParts {
    const Surface* mask = nullptr;
    const Surface* color = nullptr;
    int width = 0;
    int height = 0;
};

bool partsOf(HICON icon, IconParts& parts)
{
    const IconObject* object = HandleTable::get<IconObject>(icon);
    const BitmapObject* mask = object ? bitmapObject(object->info.hbmMask) : nullptr;
    if (!mask)
        return false;
    const BitmapObject* color = bitmapObject(object->info.hbmColor);
    parts.mask = mask->surface.get();
    parts.color = color ? color->surface.get() : nullptr;
    // Without a colour bitmap, the icon is the top half of the mask, so a 32 x 64 mask gives a 32
    // x 32 icon; a one-row mask gives height 0 and fails.
    parts.width = parts.color ? parts.color->width() : parts.mask->width();
    parts.height = parts.color ? parts.color->height() : parts.mask->height() / 2;
    return parts.height > 0;
}

bool hasAlpha(const Surface& surface)
{
    // Only 32-bit bitmaps can carry alpha, and one whose top bytes are all zero counts as having
    // none and is drawn through its mask.
    if (surface.bitCount() != 32)
        return false;
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x)
            if (surface.pixel(x, y) >> 24)
                return true;
    return false;
}

// Straight-alpha colour bitmap blended over the destination.
void blendStraight(Surface& dst, const Surface& src, int x, int y, int width, int height)
{
    for (int j = std::max(0, -y); j < std::min(height, dst.height() - y); ++j) {
        // Nearest-neighbour scaling: a 16-row source drawn 32 high reads source row 2 for j = 5.
        // The loop bounds clip to the destination.
        const int sy = int(qint64(j) * src.height() / height);
        for (int i = std::max(0, -x); i < std::min(width, dst.width() - x); ++i) {
            const int sx = int(qint64(i) * src.width() / width);
            const quint32 s = src.pixel(sx, sy);
            const quint32 a = s >> 24;
            const COLORREF d = dst.colorOf(dst.pixel(x + i, y + j));
            const auto mix = [a](quint32 sc, quint32 dc) {
                const quint32 v = sc * a + dc * (255 - a);
                // Rounded division by 255: sc = 200, a = 255 gives v = 51000, then (51128 + 199)
                // >> 8 = 200.
                return int((v + 128 + ((v + 128) >> 8)) >> 8);
            };
            const COLORREF out = RGB(mix(s >> 16 & 0xFF, quint32(GetRValue(d))), mix(s >> 8 & 0xFF, quint32(GetGValue(d))),
                                     mix(s & 0xFF, quint32(GetBValue(d))));
            dst.setPixel(x + i, y + j, dst.rawOf(out));
        }
    }
}

} // namespace

HICON CreateIconIndirect(const ICONINFO* info)
{
    if (!info || !bitmapObject(info->hbmMask) || (info->hbmColor && !bitmapObject(info->hbmColor)))
        return 0;
    ICONINFO own = *info;
    own.hbmMask = duplicateBitmap(info->hbmMask);
    own.hbmColor = info->hbmColor ? duplicateBitmap(info->hbmColor) : 0;
    // If either duplicate failed, whichever copy was made is deleted, so no half-built icon
    // remains.
    if (!own.hbmMask || (info->hbmColor && !own.hbmColor)) {
        DeleteObject(own.hbmMask);
        DeleteObject(own.hbmColor);
        return 0;
    }
    return HandleTable::add(IconObject{own});
}

bool GetIconInfo(HICON icon, ICONINFO* info)
{
    const IconObject* object = HandleTable::get<IconObject>(icon);
    IconParts parts;
    if (!object || !info || !partsOf(icon, parts))
        return false;
    ICONINFO copy = object->info;
    // Only icons report a centre hot spot (32 x 32 gives 16, 16); cursors keep the stored one.
    if (copy.fIcon) {
        // an icon's hot spot is its centre
        copy.xHotspot = quint32(parts.width / 2);
        copy.yHotspot = quint32(parts.height / 2);
    }
    copy.hbmMask = duplicateBitmap(object->info.hbmMask);
    copy.hbmColor = object->info.hbmColor ? duplicateBitmap(object->info.hbmColor) : 0;
    *info = copy;
    return copy.hbmMask != 0;
}

bool DestroyIcon(HICON icon)
{
    const IconObject* object = HandleTable::get<IconObject>(icon);
    if (!object)
        return false;
    // The owned bitmaps are removed straight from the table, not through DeleteObject; a 0 colour
    // handle finds no entry.
    const ICONINFO info = object->info;
    HandleTable::remove(info.hbmMask);
    HandleTable::remove(info.hbmColor);
    return HandleTable::remove(icon);
}

bool DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, unsigned, HBRUSH, unsigned flags)
{
    DcObject* target = HandleTable::get<DcObject>(dc);
    Surface* dst = target ? dcSurface(*target) : nullptr;
    IconParts parts;
    if (!dst || !partsOf(icon, parts))
        return false;
    if (!withinLimits({x, y, width, height}))
        return false;
    // Limits are checked on the caller's values; after that, a zero or negative size means the
    // icon's own size.
    if (width <= 0)
        width = parts.width;
    if (height <= 0)
        height = parts.height;
    // Only DI_MASK and DI_IMAGE are kept; the step and flicker brush arguments are unused.
    flags &= DI_NORMAL;
    if (!flags)
        return false;

    // masks read as black and white whatever the DC's colours
    const COLORREF text = std::exchange(target->textColor, 0);
    const COLORREF back = std::exchange(target->bkColor, 0xFFFFFF);
    const int mode = std::exchange(target->stretchMode, COLORONCOLOR);
    const RasterSource mask{parts.mask, 0xFFFFFF};
    if (parts.color && (flags & DI_IMAGE) && flags == DI_NORMAL && hasAlpha(*parts.color)) {
        blendStraight(*dst, *parts.color, x, y, width, height);
    } else {
        // Drawn together, the mask is ANDed and then the image XORed, so pixels that are black in
        // the mask take the image and pixels that are white in the mask invert the background by
        // it. Either part drawn alone is copied.
        const bool both = flags == DI_NORMAL;
        if (flags & DI_MASK)
            rasterOperation(*target, mask, x, y, width, height, 0, 0, parts.width, parts.height,
                            both ? SRCAND : SRCCOPY);
        if (flags & DI_IMAGE) {
            const RasterSource image{parts.color ? parts.color : parts.mask, 0xFFFFFF};
            // A mask-only icon reads its image from the lower half of the mask, starting at row
            // parts.height.
            rasterOperation(*target, image, x, y, width, height, 0, parts.color ? 0 : parts.height, parts.width,
                            parts.height, both ? SRCINVERT : SRCCOPY);
        }
    }
    target->textColor = text;
    target->bkColor = back;
    target->stretchMode = mode;
    return true;
}

bool DrawIcon(HDC dc, int x, int y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0, 0, 0, DI_NORMAL); }

} // namespace zw::gdi
