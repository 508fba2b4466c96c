/*
 * Stands in for a platform graphics library on top of Qt. A process-wide registry hands out
 * start-up tokens, and each public operation first makes sure a caller token or an own token
 * exists. Images are wrapped in place as premultiplied ARGB QImages that share their pixel memory.
 * Loading sniffs the format from the first bytes and copies rows bottom-up into the image object.
 * Saving flips the wrapped pixels upright before the Qt writers run. Drawing copies a DC surface
 * into a QImage, paints the oriented and optionally colour-adjusted source rectangle onto it, and
 * copies it back.
 */
#include "image/bridge/clsGDIPlus.h"

#include <zeltwerk2010/Environment.h>
#include <zeltwerk2010/ImageTypes.h>
#include <zeltwerk2010/clsImageMMX.h>

#include "image/pixels/Mod_Y.h"
#include "image/object/clsImageMMXPrivate.h"
#include "platform/gdi/GdiObjects.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QPainter>
#include <QPluginLoader>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace {

// Process-wide start-up tokens, as the platform library keeps them.
struct TokenRegistry {
    // Guards both the live set and the counter, since every start and shutdown runs from any
    // bridge in the process.
    QMutex mutex;
    std::set<qint32> live;
    // Tokens count up from 1, so 0 never names a live token and stands for "no token" throughout
    // the bridge.
    qint32 next = 1;
};

TokenRegistry& tokens()
{
    static TokenRegistry registry;
    return registry;
}

qint32 startToken()
{
    TokenRegistry& registry = tokens();
    QMutexLocker lock(&registry.mutex);
    const qint32 token = registry.next++;
    registry.live.insert(token);
    return token;
}

void shutdownToken(qint32 token)
{
    TokenRegistry& registry = tokens();
    QMutexLocker lock(&registry.mutex);
    // Erasing a token that was never started, or was already ended, leaves the set unchanged.
    registry.live.erase(token);
}

// An image-format plugin that reads and writes JPEG, found by the metadata
// in its file: loading the plugins to ask them would cost a short-lived
// program most of its start.
bool jpegPluginPresent()
{
    // Only each plugin file's embedded metadata is read, and the scan stops at the first plugin
    // whose keys list "jpeg".
    for (const QString& path : QCoreApplication::libraryPaths()) {
        const QDir formats(path + QLatin1String("/imageformats"));
        for (const QString& name : formats.entryList(QDir::Files)) {
            const QJsonObject data = QPluginLoader(formats.filePath(name)).metaData();
            const QJsonArray keys = data.value(QLatin1String("MetaData")).toObject().value(QLatin1String("Keys")).toArray();
            if (keys.contains(QLatin1String("jpeg")))
                return true;
        }
    }
    return false;
}

// PNG is read and written by the platform graphics library itself; JPEG
// needs its plugin.
bool formatsPresent()
{
    // The scan runs once, on the first call, and its answer is kept for the rest of the process.
    static const bool present = jpegPluginPresent();
    return present;
}

// The format of a picture by its first bytes, among those the platform
// graphics library reads; others (Targa among them) are left to the decoders
// that come after the bridge. Naming the format spares the library loading
// every image plugin to ask each whether it reads the data.
QByteArray bridgeFormat(QIODevice& device)
{
    struct Signature {
        QByteArray bytes;
        const char* format;
    };
    static const Signature signatures[] = {
        {QByteArray("\x89PNG\r\n\x1a\n", 8), "png"}, {QByteArray("\xff\xd8\xff", 3), "jpeg"},
        {QByteArray("GIF87a", 6), "gif"},               {QByteArray("GIF89a", 6), "gif"},
        {QByteArray("BM", 2), "bmp"},                   {QByteArray("II*\0", 4), "tiff"},
        {QByteArray("MM\0*", 4), "tiff"},               {QByteArray("\0\0\1\0", 4), "ico"},
        {QByteArray("\0\0\2\0", 4), "cur"},
    };
    // peek leaves the device position alone, so the reader still starts at byte 0. Eight bytes
    // cover the longest signature, the PNG one.
    const QByteArray head = device.peek(8);
    for (const Signature& signature : signatures)
        if (head.startsWith(signature.bytes))
            return signature.format;
    // An empty format makes LoadWithGdiPlus skip the read rather than let Qt guess the format.
    return {};
}

// Maps the two mirror flags to the Orientation values; with neither flag set the result is
// OrientNone.
int orientationOf(bool horizontal, bool vertical)
{
    if (horizontal && vertical)
        return clsGDIPlus::OrientBoth;
    if (horizontal)
        return clsGDIPlus::OrientHorizontal;
    return vertical ? clsGDIPlus::OrientVertical : clsGDIPlus::OrientNone;
}

// The colour matrix: grey-scale weights (rows R, G, B of the matrix), a light
// translation of light / 100 and an alpha scale of opacity / 100, applied to
// straight colour values as the platform library does, then premultiplied again.
void applyColourMatrix(QImage& picture, int grayScale, float light, int opacity)
{
    const Mod_Y::GrayWeights w = Mod_Y::GrayscaleWeights(grayScale);
    // light is a percentage of full scale: light 20 shifts every channel by 51.
    const float shift = light / 100.0f * 255.0f;
    const float alphaScale = opacity / 100.0f;
    for (int y = 0; y < picture.height(); ++y) {
        uchar* p = picture.scanLine(y);
        for (int x = 0; x < picture.width(); ++x, p += 4) {
            const int a = p[3];
            // Fully transparent pixels are left as they are; un-premultiplying them would divide
            // by zero.
            if (a == 0)
                continue;
            // Un-premultiplies the pixel: a stored 64 at alpha 128 becomes a straight value of
            // 127.5.
            const float b = p[0] * 255.0f / a, g = p[1] * 255.0f / a, r = p[2] * 255.0f / a;
            float out[3] = {b, g, r};
            if (grayScale != -1)
                out[0] = out[1] = out[2] = w.wR * r + w.wG * g + w.wB * b;
            // Opacity 50 on alpha 200 gives alpha 100.
            const int alpha = std::clamp(int(std::lround(a * alphaScale)), 0, 255);
            for (int i = 0; i < 3; ++i) {
                const float value = std::clamp(out[i] + shift, 0.0f, 255.0f);
                // Each value is clamped to 0..255 before being multiplied by alpha / 255, so every
                // channel stays at or below the new alpha, as the premultiplied format requires.
                p[i] = uchar(int(std::lround(value)) * alpha / 255);
            }
            p[3] = uchar(alpha);
        }
    }
}

// A top-down premultiplied copy of a DC's surface, and the way back.
bool surfaceToImage(const zw::gdi::Surface& surface, QImage& picture)
{
    // Only 24-bit and 32-bit surfaces are handled. 32-bit rows are copied unchanged into the
    // premultiplied format.
    if (surface.bitCount() != 32 && surface.bitCount() != 24)
        return false;
    picture = QImage(surface.width(), surface.height(), QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return false;
    for (int y = 0; y < surface.height(); ++y) {
        const uchar* in = surface.row(y);
        auto* out = reinterpret_cast<quint32*>(picture.scanLine(y));
        if (surface.bitCount() == 32) {
            std::memcpy(out, in, size_t(surface.width()) * 4);
            continue;
        }
        for (int x = 0; x < surface.width(); ++x, in += 3)
            out[x] = 0xFF000000u | quint32(in[2]) << 16 | quint32(in[1]) << 8 | in[0];
    }
    return true;
}

void imageToSurface(const QImage& picture, zw::gdi::Surface& surface)
{
    for (int y = 0; y < surface.height(); ++y) {
        const uchar* in = picture.constScanLine(y);
        uchar* out = surface.row(y);
        if (surface.bitCount() == 32) {
            std::memcpy(out, in, size_t(surface.width()) * 4);
            continue;
        }
        // Writes back the first three bytes of each four-byte pixel, dropping the alpha byte.
        for (int x = 0; x < surface.width(); ++x, in += 4, out += 3)
            std::memcpy(out, in, 3);
    }
}

} // namespace

clsGDIPlus::~clsGDIPlus()
{
    // Goes through StartupShutdown, so the wrapped pixels are released along with the own token.
    if (m_ownToken)
        StartupShutdown(m_ownToken, true);
}

bool clsGDIPlus::available()
{
    return !zw::bridgeDisabled() && formatsPresent();
}

int clsGDIPlus::liveTokens()
{
    TokenRegistry& registry = tokens();
    QMutexLocker lock(&registry.mutex);
    return int(registry.live.size());
}

bool clsGDIPlus::StartupShutdown(qint32& token, bool shutdown)
{
    if (shutdown) {
        // A shutdown always releases the wrap and resets the orientation, even when token is 0.
        releaseWrapped();
        if (token)
            shutdownToken(token);
        m_orientation = OrientNone;
        return false;
    }
    // When the bridge cannot run, token is overwritten with 0.
    token = available() ? startToken() : 0;
    return token != 0;
}

bool clsGDIPlus::isGDIplusOk(qint32& token, bool keepToken)
{
    // An own token answers true without touching the caller's token.
    if (m_ownToken)
        return true;
    if (!available())
        return false;
    const bool started = StartupShutdown(token, false);
    // A pure test: the token just started is ended at once and the caller gets 0 back.
    if (started && !keepToken) {
        shutdownToken(token);
        token = 0;
    }
    return started;
}

bool clsGDIPlus::startIfNeeded(qint32 callerToken)
{
    // A nonzero caller token is accepted without checking the registry. Otherwise the bridge
    // starts its own token once and keeps it until it is destroyed.
    if (callerToken || m_ownToken)
        return true;
    return available() && StartupShutdown(m_ownToken, false);
}

void clsGDIPlus::wrap(clsImageMMX& image)
{
    // The wrap is kept when the same memory and size are already wrapped, which also keeps the
    // current orientation.
    if (!m_wrapped.isNull() && m_wrapped.constBits() == clsImageMMXPrivate::get(image).bits &&
        m_wrapped.width() == image.Width() && m_wrapped.height() == image.Height())
        return;
    // The QImage borrows the image's bits, using its scan width as the stride, and does not copy
    // them.
    m_wrapped = QImage(clsImageMMXPrivate::get(image).bits, image.Width(), image.Height(), image.scanWidth(),
                       QImage::Format_ARGB32_Premultiplied);
    m_orientation = OrientNone;
}

void clsGDIPlus::releaseWrapped()
{
    m_wrapped = QImage();
}

void clsGDIPlus::SetOrientation(int value)
{
    // The flips are applied when the pixels are used, so only the state moves here.
    if (!m_wrapped.isNull())
        m_orientation = value;
}

QImage clsGDIPlus::uprightImage(clsImageMMX& image, bool opaque)
{
    wrap(image);
    // Memory rows run bottom-up, so a vertical mirror gives the upright picture. mirrored returns
    // a copy, so the wrapped pixels are left as they were.
    SetOrientation(OrientVertical);
    QImage upright = m_wrapped.mirrored(false, true);
    if (!opaque)
        return upright;
    // Premultiplied colours are the picture over black.
    for (int y = 0; y < upright.height(); ++y) {
        auto* p = reinterpret_cast<quint32*>(upright.scanLine(y));
        for (int x = 0; x < upright.width(); ++x)
            p[x] |= 0xFF000000u;
    }
    // The same bytes are relabelled as RGB32 without conversion; if that is refused, a null image
    // is returned and encode fails.
    return upright.reinterpretAsFormat(QImage::Format_RGB32) ? upright : QImage();
}

bool clsGDIPlus::encode(const QImage& picture, const char* format, int quality, const QString& fileName,
                        QByteArray& stream)
{
    if (picture.isNull())
        return false;
    if (!fileName.isEmpty()) {
        QImageWriter writer(fileName, format);
        writer.setQuality(quality);
        // With a file name, the writer writes the file directly and stream is left untouched.
        return writer.write(picture);
    }
    // stream is cleared first so that the buffer's output is the whole result; on failure it is
    // cleared again.
    stream.clear();
    QBuffer buffer(&stream);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(picture)) {
        stream.clear();
        return false;
    }
    return true;
}

bool clsGDIPlus::SaveToPNG(const QString& fileName, QByteArray& stream, clsImageMMX& image, qint32 token)
{
    if (!clsImageMMXPrivate::get(image).bits || !startIfNeeded(token))
        return false;
    // A quality of -1 keeps the Qt writer's default.
    return encode(uprightImage(image, false), "png", -1, fileName, stream);
}

bool clsGDIPlus::SaveToJPG(const QString& fileName, QByteArray& stream, clsImageMMX& image, int quality,
                           qint32 token)
{
    if (!clsImageMMXPrivate::get(image).bits || !startIfNeeded(token))
        return false;
    return encode(uprightImage(image, true), "jpeg", std::clamp(quality, 30, 100), fileName, stream);
}

bool clsGDIPlus::LoadWithGdiPlus(const QString& fileName, const QByteArray& bytes, clsImageMMX& target,
                                 qint32 token)
{
    if (!startIfNeeded(token))
        return false;
    QFile file(fileName);
    QBuffer buffer;
    if (fileName.isEmpty())
        buffer.setData(bytes);
    QIODevice& device = fileName.isEmpty() ? static_cast<QIODevice&>(buffer) : file;
    // If the device cannot be opened or the first bytes match no signature, format is empty and no
    // read is attempted.
    const QByteArray format = device.open(QIODevice::ReadOnly) ? bridgeFormat(device) : QByteArray();
    QImageReader reader(&device, format);
    // With auto-detection off, the reader keeps to the sniffed format.
    reader.setAutoDetectImageFormat(false);
    const QImage decoded =
        format.isEmpty() ? QImage() : reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A failed read or allocation destroys the target's pixels before answering false.
    if (decoded.isNull() || !target.InitializeDIB(decoded.width(), decoded.height())) {
        target.DestroyDIB();
        return false;
    }
    const qint64 stride = target.scanWidth();
    // Decoded row 0 goes to the last memory row, matching the image object's bottom-up order; each
    // copy spans one target stride.
    for (int y = 0; y < decoded.height(); ++y)
        std::memcpy(clsImageMMXPrivate::get(target).bits + (decoded.height() - 1 - y) * stride,
                    decoded.constScanLine(y), size_t(stride));
    int type = zw::imgNone;
    // The alpha state is classified over width × height pixels, and the image is then marked as
    // PNG whatever format was read.
    target.setAlpha(Mod_Y::ClassifyAlpha(clsImageMMXPrivate::get(target).bits, qint64(target.Width()) * target.Height(),
                                         false, type));
    clsImageMMXPrivate::get(target).SetImageType(zw::imgPNG);
    return true;
}

bool clsGDIPlus::DrawWithGdiPlus(clsImageMMX& image, qintptr dc, float angle, int opacity, int destX, int destY,
                                 int destWidth, int destHeight, int srcX, int srcY, int srcWidth, int srcHeight,
                                 bool highQuality, int grayScale, qint32 token, float light)
{
    // Zero opacity draws nothing and counts as success, before any other check.
    if (opacity == 0)
        return true;
    if (!clsImageMMXPrivate::get(image).bits || !startIfNeeded(token))
        return false;
    zw::gdi::Surface* surface = zw::gdi::dcSurface(dc);
    QImage canvas;
    if (!surface || !surfaceToImage(*surface, canvas))
        return false;
    wrap(image);

    bool horizontal = false;
    // A non-negative height means a vertical flip, because the wrapped memory runs bottom-up. A
    // negative height, which mirrors, cancels that flip.
    bool vertical = destHeight >= 0;
    destHeight = std::abs(destHeight);
    if (destWidth < 0) {
        horizontal = true;
        destWidth = -destWidth;
    }
    SetOrientation(orientationOf(horizontal, vertical));

    // The source rectangle in the oriented picture, found in memory order.
    const QRect oriented = QRect(srcX, srcY, srcWidth, srcHeight) & m_wrapped.rect();
    if (oriented.isEmpty())
        return false;
    // Maps the clipped rectangle back to memory order. For example, with width 100 and a source at
    // x 10 with width 30, mirrored horizontally, the raw rectangle starts at x 60.
    const int rawX = horizontal ? m_wrapped.width() - oriented.x() - oriented.width() : oriented.x();
    const int rawY = vertical ? m_wrapped.height() - oriented.y() - oriented.height() : oriented.y();
    QRect raw(rawX, rawY, oriented.width(), oriented.height());
    QImage source = m_wrapped;
    // Colour changes work on a copy of just the source rectangle, so the image's own pixels are
    // untouched; raw then spans the whole copy.
    if (grayScale != -1 || light != 0 || opacity != 100) {
        source = m_wrapped.copy(raw);
        applyColourMatrix(source, grayScale, light, opacity);
        raw = source.rect();
    }

    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, highQuality);
    QRectF target(destX, destY, destWidth, destHeight);
    if (angle != 0) {
        // With rotation, the painter's origin moves to the destination centre and the target is
        // re-centred on that origin.
        painter.translate(destX + destWidth / 2, destY + destHeight / 2);
        painter.rotate(angle);
        target = QRectF(-(destWidth / 2), -(destHeight / 2), destWidth, destHeight);
    }
    painter.translate(target.center());
    // The flip is made about the target centre, so mirroring keeps the picture in the same place.
    painter.scale(horizontal ? -1 : 1, vertical ? -1 : 1);
    painter.translate(-target.center());
    painter.drawImage(target, source, QRectF(raw));
    painter.end();
    // The painted canvas is only a copy of the surface, so it must be copied back for the drawing
    // to show.
    imageToSurface(canvas, *surface);
    return true;
}
