/*
 * Implements the image object around a 32-bit, bottom-up DIB section kept in a private part.
 * allocatePixels creates the section, initializePixels empties the object before setting a new
 * size, and DestroyDIB tears down the bridge, context and pixels in that order. An optional memory
 * context can hold the section; selectBuffer remembers the bitmap it displaced so deselectBuffer
 * can restore it before the context is deleted. The osCaps flags decide which drawing paths are
 * used, and bridgeForCall hands out either a kept raster bridge or one that lives for a single
 * call. Copies use memcpy at equal size, otherwise the bridge or the plain scaler.
 */
#include <zeltwerk2010/Environment.h>
#include <zeltwerk2010/clsGIF.h>
#include <zeltwerk2010/clsImageMMX.h>

#include "image/bridge/clsGDIPlus.h"
#include "image/object/clsImageMMXPrivate.h"
#include "image/object/ImageScaler.h"
#include "image/pixels/Mod_Y.h"
#include "image/object/OutOfMemory.h"
#include "image/render/SelectedBuffer.h"
#include "platform/gdi/Gdi.h"

#include <QGuiApplication>
#include <QClipboard>
#include <QMimeData>
#include <QUrl>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// This platform answers as an NT-family system of version 5 or later, which
// may use AlphaBlend.
constexpr int platformCapabilities =
    clsImageMMXPrivate::CapAlphaBlend | clsImageMMXPrivate::CapNt5 | clsImageMMXPrivate::CapNtFamily;

// Only local-file URLs are kept; null data or data without URLs gives an empty list.
QStringList localFiles(const QMimeData* data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

} // namespace

// The starting flags lack the GDI+ bit, so the constructor's setIsGDIplusEnabled(true) really
// probes instead of returning early.
clsImageMMXPrivate::clsImageMMXPrivate(clsImageMMX* owner) : q(owner), osCaps(platformCapabilities) {}

clsImageMMXPrivate::~clsImageMMXPrivate() = default;

clsImageMMX::clsImageMMX(QObject* parent) : QObject(parent), d(std::make_unique<clsImageMMXPrivate>(this))
{
    setIsGDIplusEnabled(true);
    // Smooth scaling is on by default exactly when the GDI+ probe succeeded.
    d->highQualityInterpolation = isGDIplusEnabled();
}

clsImageMMX::~clsImageMMX()
{
    DestroyDIB();
}

bool clsImageMMX::Alpha() const
{
    return d->alpha;
}

void clsImageMMX::setAlpha(bool value)
{
    d->alpha = value;
}

bool clsImageMMX::HighQualityInterpolation() const
{
    return d->highQualityInterpolation;
}

void clsImageMMX::setHighQualityInterpolation(bool value)
{
    d->highQualityInterpolation = value;
}

int clsImageMMX::ImageType() const
{
    return d->imageType;
}

bool clsImageMMX::ManageOwnDC() const
{
    return d->manageOwnDC;
}

bool clsImageMMX::isAlphaBlendFriendly() const
{
    return d->osCaps & clsImageMMXPrivate::CapAlphaBlend;
}

bool clsImageMMX::isGDIplusEnabled() const
{
    return d->osCaps & clsImageMMXPrivate::CapGdiPlus;
}

qint32 clsImageMMX::gdiToken() const
{
    return d->gdiToken;
}

QVariant clsImageMMX::Tag() const
{
    return d->tag;
}

void clsImageMMX::setTag(const QVariant& value)
{
    d->tag = value;
}

bool clsImageMMX::KeepGDIplusActive() const
{
    return d->keepGdiPlusActive;
}

qint32 clsImageMMX::PicHandle() const
{
    return d->picHandle;
}

void clsImageMMX::setPicHandle(qint32 value)
{
    d->picHandle = value;
}

int clsImageMMX::Width() const
{
    return d->width;
}

int clsImageMMX::Height() const
{
    return d->height;
}

qint64 clsImageMMX::BitsPointer() const
{
    return reinterpret_cast<qint64>(d->bits);
}

int clsImageMMX::scanWidth() const
{
    // Rows are never padded, since 4 bytes per pixel is already a multiple of 4: width 10 gives 40
    // bytes.
    return d->width * 4;
}

qintptr clsImageMMX::handle() const
{
    return d->dibHandle;
}

QByteArray clsImageMMX::DataStream() const
{
    return d->originalFormat;
}

bool clsImageMMX::HaveCache() const
{
    // A cache of zero or one byte counts as none.
    return d->originalFormat.size() > 1;
}

bool clsImageMMX::HaveGif() const
{
    return d->haveGif;
}

bool clsImageMMX::HavePicture() const
{
    return d->havePicture;
}

clsGIF* clsImageMMX::CurrentGif() const
{
    return d->gif.get();
}

void clsImageMMX::SetAlpha(quint8 Alpha)
{
    // Sets an overall opacity, kept apart from the alpha flag that setAlpha changes.
    d->globalOpacity = Alpha;
}

void clsImageMMX::setManageOwnDC(bool value)
{
    // A context must give back its selected section before it is deleted, hence this order.
    // Switching on creates a context only when pixels exist; otherwise allocatePixels creates one
    // later because the flag is set.
    if (!value) {
        d->deselectBuffer();
        d->deleteOwnDC();
    } else if (d->bits) {
        d->createOwnDC();
    }
    d->manageOwnDC = value;
}

void clsImageMMX::setIsAlphaBlendFriendly(bool value)
{
    // Clearing always works; setting works only when the CapNt5 or CapWin98 flag is present,
    // otherwise the call changes nothing.
    if (!value)
        d->osCaps &= ~clsImageMMXPrivate::CapAlphaBlend;
    else if (d->osCaps & (clsImageMMXPrivate::CapNt5 | clsImageMMXPrivate::CapWin98))
        d->osCaps |= clsImageMMXPrivate::CapAlphaBlend;
}

void clsImageMMX::setIsGDIplusEnabled(bool value)
{
    // An unchanged value returns early, so no probe is repeated.
    if (value == isGDIplusEnabled())
        return;
    d->osCaps &= ~clsImageMMXPrivate::CapGdiPlus;
    // The bit stays cleared when disabling, or when the CapNoAlphaBlendNoGdiPlus flag is set.
    if (!value || (d->osCaps & clsImageMMXPrivate::CapNoAlphaBlendNoGdiPlus))
        return;
    std::unique_ptr<clsGDIPlus> temporary;
    qint32 probeToken = 0;
    // The bit is set only when the bridge's isGDIplusOk answers true; a temporary bridge dies on
    // return.
    if (d->bridgeForCall(temporary).isGDIplusOk(probeToken, false))
        d->osCaps |= clsImageMMXPrivate::CapGdiPlus;
}

void clsImageMMX::setGdiToken(qint32 value)
{
    // A kept bridge is dropped before the token changes, so the next call makes a new one.
    if (d->keepGdiPlusActive)
        d->releaseKeptBridge();
    d->gdiToken = value;
}

void clsImageMMX::setKeepGDIplusActive(bool value)
{
    if (!value)
        d->releaseKeptBridge();
    // Keeping a bridge is recorded only while GDI+ is enabled.
    d->keepGdiPlusActive = value && isGDIplusEnabled();
}

void clsImageMMXPrivate::releaseKeptBridge()
{
    keptBridge.reset();
}

// An existing kept bridge is reused; with keepGdiPlusActive set, a new bridge is made and kept;
// otherwise one goes into the caller's temporary, and the returned reference is valid only while
// that pointer lives.
clsGDIPlus& clsImageMMXPrivate::bridgeForCall(std::unique_ptr<clsGDIPlus>& temporary)
{
    if (keptBridge)
        return *keptBridge;
    if (keepGdiPlusActive) {
        keptBridge = std::make_unique<clsGDIPlus>();
        return *keptBridge;
    }
    temporary = std::make_unique<clsGDIPlus>();
    return *temporary;
}

qint32 clsImageMMX::CreateGDIplusToken()
{
    std::unique_ptr<clsGDIPlus> temporary;
    clsGDIPlus& bridge = d->bridgeForCall(temporary);
    // No new token is made while the bridge holds its own; 0 also means the probe failed.
    if (bridge.hasOwnToken())
        return 0;
    qint32 token = 0;
    return bridge.isGDIplusOk(token, true) ? token : 0;
}

bool clsImageMMX::DestroyGDIplusToken(qint32 Token)
{
    // Token 0 means no token and is refused.
    if (Token == 0)
        return false;
    std::unique_ptr<clsGDIPlus> temporary;
    return d->bridgeForCall(temporary).StartupShutdown(Token, true);
}

bool clsImageMMX::isZlibEnabled() const
{
    if (zw::zlibDisabled())
        return false;
    // The zlib-disabled setting wins; otherwise the versioned library name is tried before the
    // plain one, each checked for crc32.
    return Mod_Y::LibraryExports(QStringLiteral("libz.so.1"), "crc32") ||
           Mod_Y::LibraryExports(QStringLiteral("libz.so"), "crc32");
}

bool clsImageMMXPrivate::allocatePixels(int newWidth, int newHeight, bool cleared)
{
    // The byte count is worked out in 64 bits and must fit an int: 30000 × 30000 × 4 is 3.6
    // billion, above the int limit, so the call fails before allocating.
    const qint64 bytes = qint64(newWidth) * newHeight * 4;
    if (bytes > std::numeric_limits<int>::max())
        return false;
    zw::gdi::BITMAPINFO info{};
    info.bmiHeader.biWidth = newWidth;
    info.bmiHeader.biHeight = newHeight; // positive: rows bottom-up
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = zw::gdi::BI_RGB;
    info.bmiHeader.biSizeImage = quint32(bytes);
    const zw::gdi::HDC screen = zw::gdi::GetDC(0);
    void* allocated = nullptr;
    // Callers that overwrite every pixel ask for the uncleared variant.
    dibHandle = cleared ? zw::gdi::CreateDIBSection(screen, &info, zw::gdi::DIB_RGB_COLORS, &allocated)
                        : zw::gdi::CreateUnclearedDIBSection(&info, &allocated);
    zw::gdi::ReleaseDC(0, screen);
    if (!dibHandle)
        return false;
    bits = static_cast<uchar*>(allocated);
    // With manageOwnDC set, each new section gets the object's context ready.
    if (manageOwnDC)
        createOwnDC();
    return true;
}

void clsImageMMXPrivate::releasePixels()
{
    zw::gdi::DeleteObject(dibHandle);
    dibHandle = 0;
    bits = nullptr;
}

void clsImageMMXPrivate::createOwnDC()
{
    if (ownDC)
        return;
    const zw::gdi::HDC screen = zw::gdi::GetDC(0);
    ownDC = zw::gdi::CreateCompatibleDC(screen);
    zw::gdi::ReleaseDC(0, screen);
}

void clsImageMMXPrivate::deleteOwnDC()
{
    if (!ownDC)
        return;
    zw::gdi::DeleteDC(ownDC);
    ownDC = 0;
}

void clsImageMMXPrivate::selectBuffer()
{
    // A nonzero previousBitmap marks the section as selected, so a second call does nothing;
    // without pixels there is nothing to select.
    if (previousBitmap || !bits)
        return;
    createOwnDC();
    // SelectObject answers the bitmap the context held before, and deselectBuffer puts it back.
    previousBitmap = zw::gdi::SelectObject(ownDC, dibHandle);
}

void clsImageMMXPrivate::deselectBuffer()
{
    if (!previousBitmap)
        return;
    zw::gdi::SelectObject(ownDC, previousBitmap);
    previousBitmap = 0;
}

qintptr clsImageMMX::LoadDIBinDC(bool bLoad)
{
    // Loading answers the context with the section selected, or 0 when there are no pixels.
    if (bLoad) {
        d->selectBuffer();
        return d->previousBitmap ? d->ownDC : 0;
    }
    // Unloading also deletes the context unless the object manages its own; the answer is always
    // 0.
    if (d->previousBitmap) {
        d->deselectBuffer();
        if (!d->manageOwnDC)
            d->deleteOwnDC();
    }
    return 0;
}

bool clsImageMMX::InitializeDIB(int width, int height)
{
    return d->initializePixels(width, height, true);
}

bool clsImageMMXPrivate::initializePixels(int newWidth, int newHeight, bool cleared)
{
    // Emptying first means that a rejected size still leaves the object empty.
    q->DestroyDIB();
    // The int minimum is refused because std::abs overflows on it; other negative heights are
    // taken by magnitude, so -50 becomes 50.
    if (newWidth <= 0 || newHeight == 0 || newHeight == std::numeric_limits<int>::min())
        return false;
    newHeight = std::abs(newHeight);
    if (!allocatePixels(newWidth, newHeight, cleared))
        return false;
    // The size is stored only after allocation succeeded, so a failure leaves width and height at
    // 0.
    width = newWidth;
    height = newHeight;
    // New pixels come zero-filled or are about to be written: erasing them
    // would only cost time.
    markErased();
    return true;
}

void clsImageMMX::DestroyDIB()
{
    // The section must be deselected and the context deleted before the section itself goes. The
    // cache is cleared only when pixels existed, and imageType becomes imgError.
    d->releaseKeptBridge();
    d->deselectBuffer();
    d->deleteOwnDC();
    if (d->bits) {
        d->releasePixels();
        d->originalFormat.clear();
    }
    d->width = d->height = 0;
    d->alpha = false;
    d->imageType = zw::imgError;
    d->haveGif = false;
    d->currentGifFrame = 0;
}

void clsImageMMX::EraseDIB()
{
    if (!d->bits)
        return;
    // The byte count is built in size_t, so large images do not overflow int.
    std::memset(d->bits, 0, size_t(d->width) * size_t(d->height) * 4);
    d->markErased();
}

void clsImageMMXPrivate::markErased()
{
    imageType = zw::imgNone;
    // All-zero pixels have alpha byte 0, so the image is flagged as having alpha.
    alpha = true;
}

namespace {

// The scaled or mirrored copy drawn by the raster bridge, smoothly whatever
// HighQualityInterpolation says. The bridge only reads the source's pixels.
bool drawScaledCopy(const clsImageMMX& source, clsImageMMX& target, int newWidth, int newHeight)
{
    clsGDIPlus bridge;
    // The target is selected into a context for the draw; no context, or a failed draw, answers
    // false.
    const SelectedBuffer selected(target);
    return selected.dc()
           && bridge.DrawWithGdiPlus(const_cast<clsImageMMX&>(source), selected.dc(), 0, 100, 0, 0, newWidth,
                                     newHeight, 0, 0, source.Width(), source.Height(), true, zw::gsclNone,
                                     source.gdiToken(), 0);
}

} // namespace

clsImageMMX* clsImageMMX::CopyImageTo(clsImageMMX* target, int newWidth, int newHeight,
                                      bool CopyOriginalFormat) const
{
    // An allocation failure answers null instead of throwing.
    return zw::failSafe(static_cast<clsImageMMX*>(nullptr), [&]() -> clsImageMMX* {
        if (!d->bits)
            return nullptr;
        // Zero keeps the source size on that axis; a negative size asks for a copy of that
        // magnitude mirrored on that axis.
        if (newWidth == 0)
            newWidth = d->width;
        if (newHeight == 0)
            newHeight = d->height;
        const int width = std::abs(newWidth);
        const int height = std::abs(newHeight);
        // A new target takes the token, GDI+ and interpolation settings; an existing one gets only
        // the token and is reallocated only when its size differs.
        if (!target) {
            target = new clsImageMMX;
            target->setGdiToken(d->gdiToken);
            target->setIsGDIplusEnabled(isGDIplusEnabled());
            target->setHighQualityInterpolation(d->highQualityInterpolation);
            target->InitializeDIB(width, height);
        } else {
            target->setGdiToken(d->gdiToken);
            if (target->Width() != width || target->Height() != height)
                target->InitializeDIB(width, height);
        }
        // When allocation failed, the target is still returned without pixels, so callers must
        // check its buffer.
        if (!target->d->bits)
            return target;
        target->d->alpha = d->alpha;
        target->d->imageType = d->imageType;
        // Bytes are copied only when both signed sizes match exactly: a width of -100 on a
        // 100-wide source differs, so it is drawn or scaled and then mirrored.
        if (newWidth == d->width && newHeight == d->height) {
            std::memcpy(target->d->bits, d->bits, size_t(d->width) * size_t(d->height) * 4);
        } else if (!isGDIplusEnabled() || !drawScaledCopy(*this, *target, newWidth, newHeight)) {
            ImageScaler::scaleInto(*this, *target, d->highQualityInterpolation);
            ImageScaler::mirror(*target, newWidth < 0, newHeight < 0);
        }
        if (CopyOriginalFormat)
            target->d->originalFormat = d->originalFormat;
        return target;
    });
}

void clsImageMMX::SwapDIBs(clsImageMMX* other)
{
    if (!other || other == this)
        return;
    // Kept bridges are dropped and both sections deselected, so no context holds a section while
    // the handles trade; afterwards each object that had a context selects its new section. Only
    // the pixel state below changes places; tag, settings and GIF data stay with each object.
    d->releaseKeptBridge();
    other->d->releaseKeptBridge();
    const bool reselectThis = d->ownDC != 0;
    const bool reselectOther = other->d->ownDC != 0;
    d->deselectBuffer();
    other->d->deselectBuffer();
    std::swap(d->bits, other->d->bits);
    std::swap(d->dibHandle, other->d->dibHandle);
    std::swap(d->width, other->d->width);
    std::swap(d->height, other->d->height);
    std::swap(d->imageType, other->d->imageType);
    std::swap(d->alpha, other->d->alpha);
    std::swap(d->originalFormat, other->d->originalFormat);
    if (reselectThis)
        d->selectBuffer();
    if (reselectOther)
        other->d->selectBuffer();
}

int clsImageMMX::FrameDelay() const
{
    return d->gif ? d->gif->FrameDelay(d->currentGifFrame) : 0;
}

int clsImageMMX::GifCount() const
{
    return d->gif ? d->gif->FramesCount() : 0;
}

void clsImageMMX::GifBackColor(qint32 color)
{
    if (d->gif)
        d->gif->pvInitializePreviewBuffers(color);
}

void clsImageMMXPrivate::updateGifState()
{
    const int frames = q->GifCount();
    // Only more than one frame counts as a GIF animation. The decoder exists whenever the count is
    // above 0, and frame 1 is drawn as the current frame.
    haveGif = frames > 1;
    if (haveGif) {
        currentGifFrame = 1;
        gif->FrameDraw(1, 0, 0, 1.0f, false);
    }
}

bool clsImageMMX::GetDroppedFileNames(QMimeData* data) const
{
    // On success, data's URL list is rewritten to hold only the local files; when there are none
    // it is left unchanged.
    const QStringList files = localFiles(data);
    if (files.isEmpty())
        return false;
    QList<QUrl> urls;
    for (const QString& file : files)
        urls << QUrl::fromLocalFile(file);
    data->setUrls(urls);
    return true;
}

int clsImageMMX::GetPastedFileNames(QStringList& ListOfFiles) const
{
    // The clipboard needs a GUI application. Without one, or with no local files, the answer is 0
    // and ListOfFiles stays as it was.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 0;
    const QStringList files = localFiles(QGuiApplication::clipboard()->mimeData());
    if (files.isEmpty())
        return 0;
    ListOfFiles = files;
    return int(files.size());
}
