#include <zeltwerk2010/Environment.h>
#include <zeltwerk2010/clsGIF.h>
#include <zeltwerk2010/clsImageMMX.h>

#include "image/bridge/clsGDIPlus.h"
#include "image/object/ImageScaler.h"
#include "image/object/Mod_Y.h"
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
    clsImageMMX::CapAlphaBlend | clsImageMMX::CapNt5 | clsImageMMX::CapNtFamily;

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

clsImageMMX::clsImageMMX(QObject* parent) : QObject(parent), m_osCaps(platformCapabilities)
{
    setIsGDIplusEnabled(true);
    m_highQualityInterpolation = isGDIplusEnabled();
}

clsImageMMX::~clsImageMMX()
{
    DestroyDIB();
}

void clsImageMMX::setManageOwnDC(bool value)
{
    if (!value) {
        deselectBuffer();
        deleteOwnDC();
    } else if (m_bits) {
        createOwnDC();
    }
    m_manageOwnDC = value;
}

void clsImageMMX::setIsAlphaBlendFriendly(bool value)
{
    if (!value)
        m_osCaps &= ~CapAlphaBlend;
    else if (m_osCaps & (CapNt5 | CapWin98))
        m_osCaps |= CapAlphaBlend;
}

void clsImageMMX::setIsGDIplusEnabled(bool value)
{
    if (value == isGDIplusEnabled())
        return;
    m_osCaps &= ~CapGdiPlus;
    if (!value || (m_osCaps & CapNoAlphaBlendNoGdiPlus))
        return;
    std::unique_ptr<clsGDIPlus> temporary;
    qint32 probeToken = 0;
    if (bridgeForCall(temporary).isGDIplusOk(probeToken, false))
        m_osCaps |= CapGdiPlus;
}

void clsImageMMX::setGdiToken(qint32 value)
{
    if (m_keepGdiPlusActive)
        releaseKeptBridge();
    m_gdiToken = value;
}

void clsImageMMX::setKeepGDIplusActive(bool value)
{
    if (!value)
        releaseKeptBridge();
    m_keepGdiPlusActive = value && isGDIplusEnabled();
}

void clsImageMMX::releaseKeptBridge()
{
    m_keptBridge.reset();
}

clsGDIPlus& clsImageMMX::bridgeForCall(std::unique_ptr<clsGDIPlus>& temporary)
{
    if (m_keptBridge)
        return *m_keptBridge;
    if (m_keepGdiPlusActive) {
        m_keptBridge = std::make_unique<clsGDIPlus>();
        return *m_keptBridge;
    }
    temporary = std::make_unique<clsGDIPlus>();
    return *temporary;
}

qint32 clsImageMMX::CreateGDIplusToken()
{
    std::unique_ptr<clsGDIPlus> temporary;
    clsGDIPlus& bridge = bridgeForCall(temporary);
    if (bridge.hasOwnToken())
        return 0;
    qint32 token = 0;
    return bridge.isGDIplusOk(token, true) ? token : 0;
}

bool clsImageMMX::DestroyGDIplusToken(qint32 Token)
{
    if (Token == 0)
        return false;
    std::unique_ptr<clsGDIPlus> temporary;
    return bridgeForCall(temporary).StartupShutdown(Token, true);
}

bool clsImageMMX::isZlibEnabled() const
{
    if (zw::zlibDisabled())
        return false;
    return Mod_Y::LibraryExports(QStringLiteral("libz.so.1"), "crc32") ||
           Mod_Y::LibraryExports(QStringLiteral("libz.so"), "crc32");
}

bool clsImageMMX::allocatePixels(int width, int height, bool cleared)
{
    const qint64 bytes = qint64(width) * height * 4;
    if (bytes > std::numeric_limits<int>::max())
        return false;
    zw::gdi::BITMAPINFO info{};
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height; // positive: rows bottom-up
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = zw::gdi::BI_RGB;
    info.bmiHeader.biSizeImage = quint32(bytes);
    const zw::gdi::HDC screen = zw::gdi::GetDC(0);
    void* bits = nullptr;
    m_dibHandle = cleared ? zw::gdi::CreateDIBSection(screen, &info, zw::gdi::DIB_RGB_COLORS, &bits)
                          : zw::gdi::CreateUnclearedDIBSection(&info, &bits);
    zw::gdi::ReleaseDC(0, screen);
    if (!m_dibHandle)
        return false;
    m_bits = static_cast<uchar*>(bits);
    if (m_manageOwnDC)
        createOwnDC();
    return true;
}

void clsImageMMX::releasePixels()
{
    zw::gdi::DeleteObject(m_dibHandle);
    m_dibHandle = 0;
    m_bits = nullptr;
}

void clsImageMMX::createOwnDC()
{
    if (m_ownDC)
        return;
    const zw::gdi::HDC screen = zw::gdi::GetDC(0);
    m_ownDC = zw::gdi::CreateCompatibleDC(screen);
    zw::gdi::ReleaseDC(0, screen);
}

void clsImageMMX::deleteOwnDC()
{
    if (!m_ownDC)
        return;
    zw::gdi::DeleteDC(m_ownDC);
    m_ownDC = 0;
}

void clsImageMMX::selectBuffer()
{
    if (m_previousBitmap || !m_bits)
        return;
    createOwnDC();
    m_previousBitmap = zw::gdi::SelectObject(m_ownDC, m_dibHandle);
}

void clsImageMMX::deselectBuffer()
{
    if (!m_previousBitmap)
        return;
    zw::gdi::SelectObject(m_ownDC, m_previousBitmap);
    m_previousBitmap = 0;
}

qintptr clsImageMMX::LoadDIBinDC(bool bLoad)
{
    if (bLoad) {
        selectBuffer();
        return m_previousBitmap ? m_ownDC : 0;
    }
    if (m_previousBitmap) {
        deselectBuffer();
        if (!m_manageOwnDC)
            deleteOwnDC();
    }
    return 0;
}

bool clsImageMMX::InitializeDIB(int width, int height)
{
    return initializePixels(width, height, true);
}

bool clsImageMMX::initializePixels(int width, int height, bool cleared)
{
    DestroyDIB();
    if (width <= 0 || height == 0 || height == std::numeric_limits<int>::min())
        return false;
    height = std::abs(height);
    if (!allocatePixels(width, height, cleared))
        return false;
    m_width = width;
    m_height = height;
    // New pixels come zero-filled or are about to be written: erasing them
    // would only cost time.
    markErased();
    return true;
}

void clsImageMMX::DestroyDIB()
{
    releaseKeptBridge();
    deselectBuffer();
    deleteOwnDC();
    if (m_bits) {
        releasePixels();
        m_originalFormat.clear();
    }
    m_width = m_height = 0;
    m_alpha = false;
    m_imageType = zw::imgError;
    m_haveGif = false;
    m_currentGifFrame = 0;
}

void clsImageMMX::EraseDIB()
{
    if (!m_bits)
        return;
    std::memset(m_bits, 0, size_t(m_width) * size_t(m_height) * 4);
    markErased();
}

void clsImageMMX::markErased()
{
    m_imageType = zw::imgNone;
    m_alpha = true;
}

namespace {

// The scaled or mirrored copy drawn by the raster bridge, smoothly whatever
// HighQualityInterpolation says. The bridge only reads the source's pixels.
bool drawScaledCopy(const clsImageMMX& source, clsImageMMX& target, int newWidth, int newHeight)
{
    clsGDIPlus bridge;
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
    return zw::failSafe(static_cast<clsImageMMX*>(nullptr), [&]() -> clsImageMMX* {
        if (!m_bits)
            return nullptr;
        if (newWidth == 0)
            newWidth = m_width;
        if (newHeight == 0)
            newHeight = m_height;
        const int width = std::abs(newWidth);
        const int height = std::abs(newHeight);
        if (!target) {
            target = new clsImageMMX;
            target->setGdiToken(m_gdiToken);
            target->setIsGDIplusEnabled(isGDIplusEnabled());
            target->setHighQualityInterpolation(m_highQualityInterpolation);
            target->InitializeDIB(width, height);
        } else {
            target->setGdiToken(m_gdiToken);
            if (target->Width() != width || target->Height() != height)
                target->InitializeDIB(width, height);
        }
        if (!target->bits())
            return target;
        target->m_alpha = m_alpha;
        target->m_imageType = m_imageType;
        if (newWidth == m_width && newHeight == m_height) {
            std::memcpy(target->bits(), m_bits, size_t(m_width) * size_t(m_height) * 4);
        } else if (!isGDIplusEnabled() || !drawScaledCopy(*this, *target, newWidth, newHeight)) {
            ImageScaler::scaleInto(*this, *target, m_highQualityInterpolation);
            ImageScaler::mirror(*target, newWidth < 0, newHeight < 0);
        }
        if (CopyOriginalFormat)
            target->m_originalFormat = m_originalFormat;
        return target;
    });
}

void clsImageMMX::SwapDIBs(clsImageMMX* other)
{
    if (!other || other == this)
        return;
    releaseKeptBridge();
    other->releaseKeptBridge();
    const bool reselectThis = m_ownDC != 0;
    const bool reselectOther = other->m_ownDC != 0;
    deselectBuffer();
    other->deselectBuffer();
    std::swap(m_bits, other->m_bits);
    std::swap(m_dibHandle, other->m_dibHandle);
    std::swap(m_width, other->m_width);
    std::swap(m_height, other->m_height);
    std::swap(m_imageType, other->m_imageType);
    std::swap(m_alpha, other->m_alpha);
    std::swap(m_originalFormat, other->m_originalFormat);
    if (reselectThis)
        selectBuffer();
    if (reselectOther)
        other->selectBuffer();
}

int clsImageMMX::FrameDelay() const
{
    return m_gif ? m_gif->FrameDelay(m_currentGifFrame) : 0;
}

int clsImageMMX::GifCount() const
{
    return m_gif ? m_gif->FramesCount() : 0;
}

void clsImageMMX::GifBackColor(qint32 color)
{
    if (m_gif)
        m_gif->pvInitializePreviewBuffers(color);
}

void clsImageMMX::updateGifState()
{
    const int frames = GifCount();
    m_haveGif = frames > 1;
    if (m_haveGif) {
        m_currentGifFrame = 1;
        m_gif->FrameDraw(1, 0, 0, 1.0f, false);
    }
}

bool clsImageMMX::GetDroppedFileNames(QMimeData* data) const
{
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
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 0;
    const QStringList files = localFiles(QGuiApplication::clipboard()->mimeData());
    if (files.isEmpty())
        return 0;
    ListOfFiles = files;
    return int(files.size());
}
