// Loading, the original-format cache and the BMP rendition of clsImageMMX.
#include <zeltwerk2010/ZeltPrompt.h>
#include "Invariant.h"
#include <zeltwerk2010/clsGIF.h>
#include <zeltwerk2010/clsImageMMX.h>

#include "codecs/icon/clsBMPparser.h"
#include "codecs/icon/clsICOparser.h"
#include "codecs/png/clsPNGparser.h"
#include "codecs/tga/clsTGAparser.h"
#include "image/bridge/clsGDIPlus.h"
#include "image/pixels/Mod_Y.h"
#include "image/object/clsImageMMXPrivate.h"
#include "image/object/OutOfMemory.h"
#include "platform/LargePages.h"
#include "platform/gdi/Gdi.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// Smaller files and streams hold no image any decoder reads.
constexpr qint64 minimumFileSize = 57;
constexpr qint64 minimumStreamLength = 20;

// A BMP starts with a 14-byte file header and a 40-byte info header, so its pixels begin at byte
// 54.
constexpr int bmpFileHeaderSize = 14;
constexpr int bmpInfoHeaderSize = 40;

// The 32-bit rows of a picture as 24-bit rows (B, G, R) padded with zeros to
// whole words, in the same order.
void packRows24(const uchar* bits, int width, int height, uchar* out)
{
    // The last pixel of each row is copied outside the loop, so width must be at least 1.
    ZW_INVARIANT(width > 0 && height > 0);
    constexpr int Bgr = 3;
    const qint64 rowBytes = Mod_Y::AlignedScanBytes(24, width);
    const uchar* in = bits;
    for (int y = 0; y < height; ++y, out += rowBytes) {
        uchar* dst = out;
        // Each pixel is copied as a word whose fourth byte the next pixel overwrites.
        for (int x = 0; x + 1 < width; ++x, in += 4, dst += Bgr)
            std::memcpy(dst, in, 4);
        // Only three bytes of the last pixel are copied, so the word copy never spills into the
        // padding or the next row. With width 5, rows are 16 bytes: four pixels land at 0, 3, 6
        // and 9, the last at 12 to 14, and byte 15 is zeroed.
        std::memcpy(dst, in, Bgr);
        in += 4;
        dst += Bgr;
        std::fill(dst, out + rowBytes, uchar(0));
    }
}

// BMP header fields are little-endian, and offsets count from the start of the file header.
void putLE16(QByteArray& out, int offset, quint16 value)
{
    qToLittleEndian(value, out.data() + offset);
}

void putLE32(QByteArray& out, int offset, quint32 value)
{
    qToLittleEndian(value, out.data() + offset);
}

} // namespace

bool clsImageMMX::LoadPicFromFile(const QString& FileName, int iconCx, int iconCy, bool SaveFormat, int iconBitDepth)
{
    return zw::failSafe(false, [&] {
        // A file that cannot be opened, or is shorter than minimumFileSize, reports failure
        // without decoding; an allocation failure empties the object.
        const std::unique_ptr<QFile> file = Mod_Y::OpenImageFile(FileName, true);
        if (!file)
            return false;
        bool loaded = false;
        if (file->size() >= minimumFileSize) {
            QByteArray stream;
            loaded = d->loadImageData(file.get(), FileName, stream, iconCx, iconCy, 0, 0, SaveFormat, iconBitDepth);
        }
        d->havePicture = loaded;
        return loaded;
    }, [&] { DestroyDIB(); });
}

bool clsImageMMX::LoadPicFromStream(const QByteArray& inStream, int iconCx, int iconCy, qint64 streamStart,
                                    qint64 streamLength, bool SaveFormat, int iconBitDepth)
{
    return zw::failSafe(false, [&] {
        if (inStream.isEmpty())
            return false;
        // A negative start counts as 0. A length of 0 or less, or one past the end, means up to
        // the end: a 100-byte stream from 10 gives 90. A start past the end makes the length
        // negative, which fails the minimum check.
        streamStart = qMax<qint64>(streamStart, 0);
        const qint64 available = inStream.size() - streamStart;
        if (streamLength <= 0 || streamLength > available)
            streamLength = available;
        if (streamLength < minimumStreamLength)
            return false;
        // A copy is passed because loadImageData may replace the bytes, for example with a PNG
        // from the bridge.
        QByteArray stream = inStream;
        const bool loaded = d->loadImageData(nullptr, QString(), stream, iconCx, iconCy, streamStart, streamLength,
                                             SaveFormat, iconBitDepth);
        d->originalFormat = inStream;
        d->havePicture = loaded;
        return loaded;
    }, [&] { DestroyDIB(); });
}

bool clsImageMMX::LoadPicFromStream(const zw::ByteArray2D& inStream, int iconCx, int iconCy, qint64 streamStart,
                                    qint64 streamLength, bool SaveFormat, int iconBitDepth)
{
    // Only one-dimensional byte arrays are accepted.
    if (inStream.isTwoDimensional())
        return false;
    return LoadPicFromStream(inStream.bytes, iconCx, iconCy, streamStart, streamLength, SaveFormat, iconBitDepth);
}

bool clsImageMMX::LoadPicFromOrignalFormat(int iconCx, int iconCy, int iconBitDepth)
{
    // The cache is copied first because the load begins with DestroyDIB, which clears the cache
    // when pixels exist.
    const QByteArray cache = d->originalFormat;
    return LoadPicFromStream(cache, iconCx, iconCy, 0, 0, true, iconBitDepth);
}

bool clsImageMMXPrivate::loadImageData(QFile* file, const QString& fileName, QByteArray& stream, int iconCx, int iconCy,
                                qint64 streamStart, qint64 streamLength, bool saveFormat, int iconBitDepth)
{
    q->DestroyDIB();
    // Negative icon sizes become 0, and a bit depth outside 0 to 32 becomes 32.
    iconCx = qMax(iconCx, 0);
    iconCy = qMax(iconCy, 0);
    if (iconBitDepth < 0 || iconBitDepth > 32)
        iconBitDepth = 32;
    // The GIF decoder is cleared and reused, or made on first use, because the later steps and
    // updateGifState rely on it.
    if (gif)
        gif->Destroy();
    else
        gif = std::make_unique<clsGIF>();

    clsPNGparser png;
    // The PNG parser goes first, reading the file itself or the stream slice; any error it leaves
    // is shown in a message box.
    bool decoderAnswered = file ? png.LoadFile(*file, fileName, *q, gdiToken)
                                : png.LoadStream(stream, *q, streamStart, streamLength, gdiToken);
    if (!png.pendingError().isEmpty())
        zw::prompts().messageBox(png.pendingError(), zw::PromptOk, QString());

    if (!decoderAnswered) {
        // The other decoders need bytes, so a file is read whole and the slice becomes the full
        // stream.
        if (file) {
            file->seek(0);
            stream = file->readAll();
            streamStart = 0;
            streamLength = stream.size();
        }
        // Decoders are tried in the order GIF, icon, bitmap, stopping at the first that answers.
        decoderAnswered = gif->LoadFromStream(stream) ||
                          clsICOparser().LoadStream(stream, iconCx, iconCy, q, streamStart, streamLength,
                                                    iconBitDepth, gdiToken) ||
                          clsBMPparser().LoadStream(stream, *q, streamStart, streamLength);
    }
    // The bridge runs whenever no pixels exist yet, even if a decoder answered. With saveFormat,
    // the file is forgotten so the cache is filled from stream, which now holds the bridge's PNG
    // or nothing.
    if (!bits && q->isGDIplusEnabled() && loadWithBridge(fileName, stream, saveFormat)) {
        decoderAnswered = true;
        if (saveFormat)
            file = nullptr;
        imageType = zw::imgPNG;
    }
    // TGA is tried last, and only when no decoder answered at all.
    if (!decoderAnswered)
        clsTGAparser().LoadStream(stream, *q, streamStart, streamLength);

    // Success is judged by pixels, not by which decoder answered.
    const bool loaded = bits != nullptr;
    if (loaded && saveFormat)
        fillCache(file, stream, streamLength);
    updateGifState();
    return loaded;
}

bool clsImageMMXPrivate::loadWithBridge(const QString& fileName, QByteArray& stream, bool saveFormat)
{
    std::unique_ptr<clsGDIPlus> temporary;
    clsGDIPlus& bridge = bridgeForCall(temporary);
    // A failed bridge load leaves stream untouched and answers false.
    if (!bridge.LoadWithGdiPlus(fileName, stream, *q, gdiToken))
        return false;
    // The cache then holds a PNG of the new pixels in place of the source bytes.
    if (saveFormat && !bridge.SaveToPNG(QString(), stream, *q, gdiToken))
        stream.clear();
    return true;
}

void clsImageMMXPrivate::fillCache(QFile* file, const QByteArray& stream, qint64 streamLength)
{
    // Stream bytes are used when present or when there is no file. Otherwise, as after the PNG
    // parser read a file, the file is read again from the start, streamLength bytes or all of it.
    if (!stream.isEmpty() || !file) {
        originalFormat = stream;
        return;
    }
    file->seek(0);
    originalFormat = file->read(streamLength > 0 ? streamLength : file->size());
}

bool clsImageMMX::GetOrginalFormat(QByteArray& outStream) const
{
    outStream = d->originalFormat;
    // Whether the cache is null decides the answer, not whether it is empty.
    return !d->originalFormat.isNull();
}

QByteArray clsImageMMX::OutputStream(const QString& FileName) const
{
    return zw::failSafe(QByteArray(), [&] {
        if (!d->bits)
            return QByteArray();
        // With alpha, the 32-bit rows go out as they are; otherwise they are packed to 24 bits. A
        // 3 × 2 image without alpha has 12-byte rows, 24 image bytes and a 78-byte file.
        const int bitCount = d->alpha ? 32 : 24;
        const qint64 imageSize = Mod_Y::AlignedScanBytes(bitCount, d->width) * d->height;
        const int headerSize = bmpFileHeaderSize + bmpInfoHeaderSize;

        QByteArray out(headerSize + imageSize, Qt::Uninitialized);
        zw::adviseLargePages(out.data(), size_t(out.size()));
        // The buffer starts uninitialised, so the header is zeroed first; fields left at 0 include
        // compression, where 0 means uncompressed RGB.
        std::fill_n(out.data(), headerSize, '\0');
        out[0] = 'B';
        out[1] = 'M';
        putLE32(out, 2, quint32(imageSize + headerSize));
        putLE32(out, 10, quint32(headerSize));
        putLE32(out, 14, bmpInfoHeaderSize);
        putLE32(out, 18, quint32(d->width));
        // A positive height marks rows as bottom-up, the same order as the buffer, so rows copy
        // without reordering.
        putLE32(out, 22, quint32(d->height));
        putLE16(out, 26, 1);
        putLE16(out, 28, quint16(bitCount));
        putLE32(out, 34, quint32(imageSize));

        uchar* const pixels = reinterpret_cast<uchar*>(out.data()) + headerSize;
        if (d->alpha)
            std::memcpy(pixels, d->bits, size_t(imageSize));
        else
            packRows24(d->bits, d->width, d->height, pixels);
        // The bytes are returned whether or not the file could be opened.
        if (!FileName.isEmpty()) {
            if (const std::unique_ptr<QFile> file = Mod_Y::OpenImageFile(FileName, false))
                file->write(out);
        }
        return out;
    });
}

int clsImageMMX::SourceIconSizes(QList<QList<qint32>>& sizeArray) const
{
    return zw::failSafe(0, [&] {
        // Only icon and cursor types have a size list.
        switch (d->imageType) {
        case zw::imgIcon:
        case zw::imgCursor:
        case zw::imgIconARGB:
        case zw::imgPNGicon:
        case zw::imgCursorARGB:
            break;
        default:
            return 0;
        }
        // Without a cache, the current image is the only entry: its size, depth 32 and colour
        // count -1.
        if (!HaveCache()) {
            sizeArray = {{d->width, d->height, 32, -1}};
            return 1;
        }
        clsICOparser directory;
        if (!directory.LoadStream(d->originalFormat, 32, 32, nullptr, 0, 0, 32, d->gdiToken))
            return 0;
        sizeArray.clear();
        // Directory entries are numbered from 1. Depths 1, 2, 4 and 8 map to 2, 4, 16 and 256
        // colours, 24 to true colour, above 24 to true colour with alpha, and any other depth,
        // such as 16, to high colour.
        for (int entry = 1; entry <= directory.IconCount(); ++entry) {
            const int depth = directory.bitDepth(entry);
            qint32 colors = zw::HIGH_COLOR;
            switch (depth) {
            case 1: colors = 2; break;
            case 2: colors = 4; break;
            case 4: colors = 16; break;
            case 8: colors = 256; break;
            case 24: colors = zw::TRUE_COLOR; break;
            default:
                if (depth > 24)
                    colors = zw::TRUE_COLOR_ALPHA;
                break;
            }
            sizeArray.append({directory.Width(entry), directory.Height(entry), depth, colors});
        }
        return directory.IconCount();
    });
}

bool clsImageMMX::LoadPicFromResource(const QVariant& ResIndex, const QVariant& ResSection, QObject* VBglobal,
                                      int iconCx, int iconCy, qint64 streamStart, qint64 streamLength,
                                      int iconBitDepth)
{
    return zw::failSafe(false, [&] {
        // A section that is not a string is taken as a picture resource type.
        if (ResSection.typeId() != QMetaType::QString)
            return d->loadPictureResource(ResIndex, qint16(ResSection.toInt()), VBglobal);
        QByteArray bytes;
        // The host's LoadResData is asked through the meta-object system; failing that, the Qt
        // resource ':/section/index' is read, so section ICONS with index 101 gives ':/ICONS/101'.
        const bool hostAnswered =
            VBglobal && QMetaObject::invokeMethod(VBglobal, "LoadResData", Q_RETURN_ARG(QByteArray, bytes),
                                                  Q_ARG(QVariant, ResIndex), Q_ARG(QVariant, ResSection));
        if (!hostAnswered) {
            QFile resource(QStringLiteral(":/%1/%2").arg(ResSection.toString(), ResIndex.toString()));
            if (resource.open(QIODevice::ReadOnly))
                bytes = resource.readAll();
        }
        // The cache is not kept, and success is judged by pixels.
        LoadPicFromStream(bytes, iconCx, iconCy, streamStart, streamLength, false, iconBitDepth);
        return d->bits != nullptr;
    }, [&] { DestroyDIB(); });
}

bool clsImageMMX::LoadStdPicture(const zw::StdPicture& Picture)
{
    return zw::failSafe(false, [&] {
        // The object is emptied first, so a null or typeless picture leaves it empty.
        DestroyDIB();
        if (Picture.isNull())
            return false;
        // Icons go to the icon parser, bitmaps to the bitmap decoder by handle, and any other type
        // to the bitmap decoder with the picture itself.
        switch (Picture.Type()) {
        case zw::StdPicture::PICTYPE_NONE:
            break;
        case zw::StdPicture::PICTYPE_ICON:
            clsICOparser().ConvertstdPicTo32bpp(Picture.Handle(), *this);
            break;
        case zw::StdPicture::PICTYPE_BITMAP:
            d->convertWithBitmapDecoder(nullptr, Picture.Handle());
            break;
        default:
            d->convertWithBitmapDecoder(&Picture, 0);
            break;
        }
        d->havePicture = d->bits != nullptr;
        // The cache becomes the BMP rendition of the new pixels, which is empty when there are
        // none.
        d->originalFormat = OutputStream();
        return d->havePicture;
    }, [&] { DestroyDIB(); });
}

bool clsImageMMXPrivate::convertWithBitmapDecoder(const zw::StdPicture* picture, qintptr bitmap)
{
    return clsBMPparser().ConvertstdPicTo32bpp(picture, bitmap, *q, 0);
}

bool clsImageMMX::LoadPicByHandle(qintptr handle)
{
    return zw::failSafe(false, [&] {
        DestroyDIB();
        if (!handle)
            return false;
        // Bitmaps go to the bitmap decoder; any other handle must be an icon, which GetIconInfo
        // checks.
        if (zw::gdi::GetObjectType(handle) == zw::gdi::OBJ_BITMAP)
            return d->convertWithBitmapDecoder(nullptr, handle);
        zw::gdi::ICONINFO info;
        if (!zw::gdi::GetIconInfo(handle, &info))
            return false;
        // GetIconInfo creates mask and colour bitmaps that the caller must delete; only the check
        // is needed here.
        zw::gdi::DeleteObject(info.hbmMask);
        zw::gdi::DeleteObject(info.hbmColor);
        return clsICOparser().ConvertstdPicTo32bpp(handle, *this);
    }, [&] { DestroyDIB(); });
}

bool clsImageMMX::LoadPicFromClipBoard()
{
    return zw::failSafe(false, [&] {
        // The clipboard needs a GUI application; its image is turned into a picture and loaded
        // like any other.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return false;
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (!data || !data->hasImage())
            return false;
        return LoadStdPicture(Mod_Y::PictureFromImage(qvariant_cast<QImage>(data->imageData())));
    }, [&] { DestroyDIB(); });
}

zw::StdPicture clsImageMMX::Picture()
{
    return zw::failSafe(zw::StdPicture(), [&] {
        // The cache is overwritten with the BMP rendition, so any original-format bytes are lost,
        // and the picture is built from that rendition.
        d->originalFormat = OutputStream();
        return Mod_Y::PictureFromBytes(d->originalFormat, 0, 0);
    });
}

bool clsImageMMXPrivate::loadPictureResource(const QVariant& index, qint16 type, QObject* host)
{
    zw::StdPicture picture;
    // The host's LoadResPicture answers first; otherwise the Qt resource ':/type/index' is
    // decoded.
    const bool hostAnswered =
        host && QMetaObject::invokeMethod(host, "LoadResPicture", Q_RETURN_ARG(zw::StdPicture, picture),
                                          Q_ARG(QVariant, index), Q_ARG(int, type));
    if (!hostAnswered) {
        QFile resource(QStringLiteral(":/%1/%2").arg(type).arg(index.toString()));
        if (resource.open(QIODevice::ReadOnly))
            picture = Mod_Y::PictureFromBytes(resource.readAll(), 0, 0);
    }
    // LoadStdPicture is called even with a null picture, so a missing resource leaves the object
    // empty.
    q->LoadStdPicture(picture);
    return bits != nullptr;
}
