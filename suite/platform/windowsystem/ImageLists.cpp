/*
 * Keeps image lists in a process-wide map from handle to cell size, flags and premultiplied
 * images. GDI bitmaps are imported through listPixels, which applies a mask or key colour.
 * appendStrip then cuts the result into cells, while icons and QImages are scaled into one cell by
 * placeImage. Drawing converts a cell back to a bitmap and alpha-blends it. A single drag state
 * shows the dragged cell in a translucent top-level window. That window is created by DragEnter
 * and hidden by DragLeave, and EndDrag destroys it.
 */
#include "platform/windowsystem/Window.h"

#include "Invariant.h"

#include <QBitmap>
#include <QPainter>
#include <QWidget>

#include <unordered_map>

namespace zw::win {

namespace {

constexpr HIMAGELIST firstList = 0x10001; // odd: never a window, hook or GDI handle
// An odd start and a step of 4 keep every handle odd: 0x10001, 0x10005, and so on.
constexpr HIMAGELIST listStep = 4;
constexpr qreal dragImageOpacity = 0.7;

struct ImageList {
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
    // Every image is exactly cx by cy, because all adding paths crop or scale to the cell size.
    std::vector<QImage> images; // premultiplied, cx x cy
};

struct ImageLists {
    std::unordered_map<HIMAGELIST, ImageList> lists;
    HIMAGELIST next = firstList;
};

ImageLists& imageLists()
{
    static ImageLists l;
    return l;
}

ImageList* findList(HIMAGELIST list)
{
    auto& lists = imageLists().lists;
    const auto it = lists.find(list);
    return it == lists.end() ? nullptr : &it->second;
}

bool hasAlpha(const QImage& image)
{
    // Any pixel with nonzero alpha counts, so a fully transparent bitmap is treated as having no
    // alpha.
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(row[x]))
                return true;
    }
    return false;
}

// A bitmap as straight ARGB with the list's idea of transparency applied;
// `transparent` says which pixels the mask or key colour cuts away.
template <typename Cut>
QImage listPixels(const ImageList& list, HBITMAP bitmap, Cut transparent)
{
    QImage image = gdi::ImageFromBitmap(bitmap);
    if (image.isNull())
        return {};
    // Only a 32-bit list with alpha present in the bitmap keeps it. Otherwise every kept pixel is
    // made opaque, as the bitmap's alpha byte carries no meaning.
    const bool keepAlpha = (list.flags & ILC_COLOR32) && hasAlpha(image);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (transparent(x, y, row[x]))
                row[x] = 0;
            else if (!keepAlpha)
                row[x] |= 0xFF000000u;
        }
    }
    return image;
}

// Splits a strip into images of the list's width; the first new index, -1 when none fits.
int appendStrip(ImageList& list, const QImage& strip)
{
    if (strip.isNull() || strip.width() < list.cx)
        return -1;
    const int first = int(list.images.size());
    // Only whole cells are taken. A strip 50 wide with cx 16 gives cells at 0, 16 and 32, and the
    // last 2 columns are dropped.
    for (int x = 0; x + list.cx <= strip.width(); x += list.cx) {
        QImage piece(list.cx, list.cy, QImage::Format_ARGB32_Premultiplied);
        piece.fill(Qt::transparent);
        QPainter painter(&piece);
        // Source mode copies the pixels, alpha included, instead of blending them over the
        // transparent fill. Rows below a short strip stay transparent.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, strip, x, 0, list.cx, list.cy);
        painter.end();
        list.images.push_back(piece);
    }
    return first;
}

// Puts the image, scaled to the list's size, at `index` (-1 appends); its index.
int placeImage(ImageList& list, int index, const QImage& image)
{
    // The index must be -1 or an existing index.
    ZW_INVARIANT(index >= -1 && index < int(list.images.size()));
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                              .scaled(list.cx, list.cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (index == -1) {
        list.images.push_back(pixels);
        return int(list.images.size()) - 1;
    }
    list.images[std::size_t(index)] = pixels;
    return index;
}

class DragImageWindow : public QWidget {
public:
    explicit DragImageWindow(const QImage& image)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                               | Qt::WindowDoesNotAcceptFocus)
        , m_image(image)
    {
        setObjectName(QStringLiteral("zwDragImage"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TranslucentBackground);
        setFixedSize(image.size());
        // without a compositor the shape still follows the picture
        setMask(QBitmap::fromImage(image.createAlphaMask()));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(dragImageOpacity);
        painter.drawImage(0, 0, m_image);
    }

private:
    QImage m_image;
};

struct DragState {
    bool dragging = false;
    QImage image;
    QPoint hotspot;
    QPoint origin; // screen position of the lock window
    std::unique_ptr<DragImageWindow> window;
};

DragState& drag()
{
    static DragState d;
    return d;
}

} // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int)
{
    if (cx <= 0 || cy <= 0)
        return 0;
    ImageLists& l = imageLists();
    const HIMAGELIST handle = l.next;
    l.next += listStep;
    l.lists.emplace(handle, ImageList{cx, cy, flags, {}});
    return handle;
}

bool ImageList_Destroy(HIMAGELIST list) { return imageLists().lists.erase(list) == 1; }

int ImageList_Add(HIMAGELIST handle, HBITMAP image, HBITMAP mask)
{
    ImageList* list = findList(handle);
    if (!list)
        return -1;
    const QImage maskPixels = mask ? gdi::ImageFromBitmap(mask) : QImage();
    const QImage strip = listPixels(*list, image, [&](int x, int y, QRgb) {
        // A mask pixel with any nonzero colour cuts. Without a mask, `valid` is false everywhere
        // and nothing is cut.
        return maskPixels.valid(x, y) && (maskPixels.pixel(x, y) & 0xFFFFFFu) != 0;
    });
    return appendStrip(*list, strip.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

int ImageList_AddMasked(HIMAGELIST handle, HBITMAP image, COLORREF mask)
{
    ImageList* list = findList(handle);
    if (!list)
        return -1;
    const QRgb key = qRgb(gdi::GetRValue(mask), gdi::GetGValue(mask), gdi::GetBValue(mask));
    // Only the colour channels are compared, so the bitmap's alpha doesn't affect the match.
    const QImage strip = listPixels(*list, image, [key](int, int, QRgb pixel) { return (pixel & 0xFFFFFFu) == (key & 0xFFFFFFu); });
    return appendStrip(*list, strip.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

int ImageList_ReplaceIcon(HIMAGELIST handle, int index, HICON icon)
{
    ImageList* list = findList(handle);
    gdi::ICONINFO info;
    // Short-circuiting keeps GetIconInfo from running for a bad list or index, so no icon bitmaps
    // need freeing on those paths.
    if (!list || index < -1 || index >= int(list->images.size()) || !gdi::GetIconInfo(icon, &info))
        return -1;
    const QImage maskPixels = gdi::ImageFromBitmap(info.hbmMask);
    QImage pixels = listPixels(*list, info.hbmColor, [&](int x, int y, QRgb) {
        return maskPixels.valid(x, y) && (maskPixels.pixel(x, y) & 0xFFFFFFu) != 0;
    });
    // Both bitmaps that GetIconInfo returned are freed before the null check, so the early return
    // leaks neither.
    gdi::DeleteObject(info.hbmMask);
    gdi::DeleteObject(info.hbmColor);
    if (pixels.isNull())
        return -1;
    return placeImage(*list, index, pixels);
}

int imageListAppend(HIMAGELIST handle, const QImage& image)
{
    ImageList* list = findList(handle);
    return list && !image.isNull() ? placeImage(*list, -1, image) : -1;
}

// Index -1 makes the replacement an append.
int ImageList_AddIcon(HIMAGELIST list, HICON icon) { return ImageList_ReplaceIcon(list, -1, icon); }

int ImageList_GetImageCount(HIMAGELIST handle)
{
    const ImageList* list = findList(handle);
    return list ? int(list->images.size()) : 0;
}

bool ImageList_GetIconSize(HIMAGELIST handle, int* cx, int* cy)
{
    const ImageList* list = findList(handle);
    if (!list || !cx || !cy)
        return false;
    *cx = list->cx;
    *cy = list->cy;
    return true;
}

QImage imageListImage(HIMAGELIST handle, int index)
{
    const ImageList* list = findList(handle);
    if (!list || index < 0 || index >= int(list->images.size()))
        return {};
    return list->images[std::size_t(index)];
}

bool ImageList_Draw(HIMAGELIST handle, int index, HDC dc, int x, int y, UINT)
{
    const QImage image = imageListImage(handle, index);
    // An object type of 0 means `dc` names no GDI object, and the call fails before any bitmap is
    // made.
    if (image.isNull() || gdi::GetObjectType(dc) == 0)
        return false;
    // the list keeps premultiplied pixels, which is what AlphaBlend expects
    const HBITMAP bitmap = gdi::CreateBitmapFromImage(image);
    const HDC source = gdi::CreateCompatibleDC(dc);
    const gdi::HGDIOBJ previous = gdi::SelectObject(source, bitmap);
    // A constant alpha of 255 lets the per-pixel alpha alone decide the blend.
    const bool drawn = gdi::AlphaBlend(dc, x, y, image.width(), image.height(), source, 0, 0, image.width(),
                                       image.height(), gdi::BLENDFUNCTION{gdi::AC_SRC_OVER, 0, 255, gdi::AC_SRC_ALPHA});
    // The previous bitmap is selected back before the DC and bitmap are deleted.
    gdi::SelectObject(source, previous);
    gdi::DeleteDC(source);
    gdi::DeleteObject(bitmap);
    return drawn;
}

bool ImageList_BeginDrag(HIMAGELIST list, int index, int xHotspot, int yHotspot)
{
    const QImage image = imageListImage(list, index);
    if (image.isNull())
        return false;
    // Ending first destroys any window of an earlier drag, so the new image gets a fresh window on
    // DragEnter.
    ImageList_EndDrag();
    DragState& d = drag();
    d.dragging = true;
    d.image = image;
    d.hotspot = QPoint(xHotspot, yHotspot);
    return true;
}

bool ImageList_DragEnter(HWND lock, int x, int y)
{
    DragState& d = drag();
    RECT bounds;
    // A null lock means the coordinates are already screen coordinates.
    if (!d.dragging || (lock && !GetWindowRect(lock, &bounds)))
        return false;
    d.origin = lock ? QPoint(bounds.left, bounds.top) : QPoint();
    if (!d.window)
        d.window = std::make_unique<DragImageWindow>(d.image);
    // With lock origin (100,200), point (10,5) and hotspot (4,4), the window goes to (106,201).
    d.window->move(d.origin + QPoint(x, y) - d.hotspot);
    d.window->show();
    return true;
}

bool ImageList_DragMove(int x, int y)
{
    DragState& d = drag();
    // Moving needs a prior DragEnter, because only that call creates the window.
    if (!d.dragging || !d.window)
        return false;
    d.window->move(d.origin + QPoint(x, y) - d.hotspot);
    return true;
}

bool ImageList_DragLeave(HWND)
{
    DragState& d = drag();
    if (!d.dragging || !d.window)
        return false;
    // Hidden, not destroyed, so a later DragEnter shows the same window again.
    d.window->hide();
    return true;
}

void ImageList_EndDrag()
{
    DragState& d = drag();
    d.window.reset();
    d.dragging = false;
    d.image = QImage();
}

// Null unless a drag window exists.
QWidget* dragImageWindow() { return drag().window.get(); }

} // namespace zw::win
