/*
 * Loads a GIF through GifParser into per-frame 8-bit images with 1-bit masks and plays them onto a
 * 24-bit composite. FrameBuilder, as the parser's sink, creates each frame's bitmaps; after
 * parsing, FrameMask blackens the transparent palette entry and builds the matching mask.
 * pvInitializePreviewBuffers must run before drawing: it creates background, composite and
 * restore. Each FrameDraw starts the composite from restore, or from background for frame 1,
 * paints the frame, and lets dispose update restore for the next frame. Per-frame accessors use
 * frameOrEmpty, so out-of-range numbers read default values.
 */
#include <zeltwerk2010/clsDIB.h>
#include <zeltwerk2010/clsGIF.h>

#include "codecs/gif/GifParser.h"
#include "image/object/OutOfMemory.h"
#include "platform/files/RegularFile.h"
#include "platform/gdi/Gdi.h"


#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>
#include <utility>

namespace {

namespace gdi = zw::gdi;

// image and mask are both null when the frame keeps no pixels; blackenedIndex is -1 without
// transparency.
struct Frame {
    GifFrameInfo info;
    std::unique_ptr<clsDIB> image;
    std::unique_ptr<clsDIB> mask;
    int blackenedIndex = -1; // the entry set to black in image's colour table
};

uint8_t* pixelsOf(const clsDIB& dib)
{
    return reinterpret_cast<uint8_t*>(dib.lpBits());
}

qint32 rgbEntry(const GifPalette& palette, int entry)
{
    // Stored bytes are B, G, R, so the result holds red in the low byte, then green, then blue.
    const uint8_t* bgr = palette.data() + entry * 4;
    return qint32(bgr[2] | bgr[1] << 8 | bgr[0] << 16);
}

QByteArray paletteBytes(const GifPalette& palette)
{
    // Always all 256 entries, 1024 bytes, whatever the file's table size.
    return QByteArray(reinterpret_cast<const char*>(palette.data()), qsizetype(palette.size()));
}

// The colour table an image is drawn with: transparent pixels must add
// nothing when painted over the masked background.
GifPalette drawingPalette(const GifPalette& stored, int blackenedIndex)
{
    GifPalette palette = stored;
    // Only the entry's three colour bytes are zeroed; its spare byte stays.
    if (blackenedIndex >= 0)
        std::fill_n(palette.begin() + blackenedIndex * 4, 3, uint8_t(0));
    return palette;
}

// What the mask blit (SRCAND) and the image blit (SRCPAINT), or the image
// blit alone (SRCCOPY), do to a 24-bit target at scale 1, in one pass over
// the frame's rows: the software blits are general and several times slower.
// The mask is white exactly where the image holds the blackened index, whose
// colour is black, so those pixels keep the target as it was.
void paintUnscaled(const clsDIB& image, int transparentIndex, const GifPalette& palette, const clsDIB& target,
                   int x, int y, int width, int height)
{
    // Clipping to the target: x = -5 with width 20 on a 100-wide target gives columns 5 to 20; x =
    // 90 gives columns 0 to 10.
    const int firstColumn = std::max(0, -x);
    const int lastColumn = std::min(width, target.Width() - x);
    const int firstRow = std::max(0, -y);
    const int lastRow = std::min(height, target.Height() - y);
    // Each colour as one word, B, G, R and a spare byte, written whole where
    // the next pixel of the row is written after it anyway.
    std::array<uint32_t, 256> colors;
    for (std::size_t index = 0; index < colors.size(); ++index)
        std::memcpy(&colors[index], palette.data() + index * 4, sizeof(uint32_t));
    const auto* imageBits = pixelsOf(image);
    auto* targetBits = pixelsOf(target);
    for (int row = firstRow; row < lastRow; ++row) {
        const uint8_t* indices = imageBits + qsizetype(row) * image.BytesPerScanLine();
        uint8_t* pixel = targetBits + qsizetype(y + row) * target.BytesPerScanLine() + qsizetype(x + firstColumn) * 3;
        // A row clipped away horizontally writes nothing; the pointer computed above is then never
        // used.
        if (firstColumn >= lastColumn)
            continue;
        int column = firstColumn;
        // Without transparency every pixel but the last takes four bytes, the fourth overwritten
        // by the next pixel.
        if (transparentIndex < 0) {
            for (; column + 1 < lastColumn; ++column, pixel += 3)
                std::memcpy(pixel, &colors[indices[column]], sizeof(uint32_t));
        } else {
            for (; column + 1 < lastColumn; ++column, pixel += 3) {
                const int index = indices[column];
                // Skipping leaves the target unchanged, as AND with a white mask and OR with black
                // would.
                if (index == transparentIndex)
                    continue;
                // A transparent neighbour is never rewritten, so only three bytes go in beside it
                // to keep its target byte.
                if (indices[column + 1] != transparentIndex)
                    std::memcpy(pixel, &colors[std::size_t(index)], sizeof(uint32_t));
                else
                    std::memcpy(pixel, &colors[std::size_t(index)], 3);
            }
        }
        // The row's last pixel takes three bytes: a fourth could lie past the row.
        if (indices[column] != transparentIndex)
            std::memcpy(pixel, &colors[indices[column]], 3);
    }
}

// Under the default rounding mode ties go to the even integer: 2.5 gives 2 and 3.5 gives 4.
int roundHalfEven(double value) { return int(std::nearbyint(value)); }

// The part of the composite a draw may have changed.
struct DrawnArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Keeps every frame the parser reads and creates the bitmaps of those that
// may have pixels.
class FrameBuilder : public GifFrameSink {
public:
    // frames_ is a reference, so the vector must outlive the builder.
    explicit FrameBuilder(std::vector<std::unique_ptr<Frame>>& frames) : frames_(frames) {}

    GifIndexTarget addFrame(const GifFrameInfo& info, bool withPixels) override
    {
        // A record is added for every frame, with pixels or not, so frame numbers follow file
        // order.
        Frame& frame = *frames_.emplace_back(std::make_unique<Frame>());
        frame.info = info;
        if (!withPixels)
            return {};
        // A frame whose bitmaps cannot be had keeps no pixels; reading goes on.
        auto image = std::make_unique<clsDIB>();
        auto mask = std::make_unique<clsDIB>();
        // If either bitmap cannot be created, the record stays with a null image and the parse
        // goes on.
        if (!image->Create(info.width, info.height, clsDIB::bpp8)
            || !mask->Create(info.width, info.height, clsDIB::bpp1))
            return {};
        frame.image = std::move(image);
        frame.mask = std::move(mask);
        // The stride comes from the created bitmap, so the decoder follows its row padding.
        return {pixelsOf(*frame.image), frame.image->BytesPerScanLine(), info.width,
                info.height, info.interlaced};
    }

private:
    std::vector<std::unique_ptr<Frame>>& frames_;
};

} // namespace

struct clsGIF::Private {
    const Frame* frameAt(qint16 nFrame) const;
    Frame* frameAt(qint16 nFrame);
    const Frame& frameOrEmpty(qint16 nFrame) const;
    DrawnArea drawFrame(const Frame& frame, qint16 Left, qint16 Top, float scalefactor, bool ScreenCrop);
    void dispose(const Frame& frame, const DrawnArea& drawn);
    DrawnArea wholeComposite() const { return {0, 0, composite.Width(), composite.Height()}; }
    void destroyPreviewBuffers();

    GifFileInfo file;
    std::vector<std::unique_ptr<Frame>> frames;
    // Set from the parser's justifiedPixels; limits the pixels of each screen-sized buffer.
    qint64 screenPixelLimit = 0;
    clsDIB composite;
    // The picture the next frame starts from, updated by dispose after each draw.
    clsDIB restore;
    clsDIB background; // filled once; frame 1 and disposal copy from it
};

clsGIF::clsGIF(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {}

clsGIF::~clsGIF() = default;

bool clsGIF::LoadFromFile(const QString& FileName)
{
    return zw::failSafe(false, [&] {
        std::optional<QByteArray> bytes = zw::files::readWholeFile(FileName);
        // An unreadable or empty file clears the object and answers false.
        if (!bytes || bytes->isEmpty()) {
            Destroy();
            return false;
        }
        return LoadFromStream(*bytes);
    }, [this] { Destroy(); });
}

bool clsGIF::LoadFromStream(QByteArray& Stream)
{
    // Clearing first means a failed load leaves nothing from an earlier one.
    Destroy();
    FrameBuilder builder(d->frames);
    GifParser parser;
    const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(Stream.constData()),
                                        std::size_t(Stream.size()));
    bool isGif = false;
    try {
        isGif = parser.parse(data, d->file, builder);
    } catch (const std::bad_alloc&) {
        // Out of memory ends the reading like the end of the data: the frames read so far stay.
        isGif = !d->file.signature.isEmpty();
    }
    // A stream without the GIF signature leaves the object empty.
    if (!isGif) {
        Destroy();
        return false;
    }
    d->screenPixelLimit = parser.justifiedPixels();
    // Each frame is masked with its own transparent index; frames without pixels are skipped
    // inside FrameMask.
    for (int frame = 1; frame <= FramesCount(); ++frame)
        FrameMask(qint16(frame), d->frames[std::size_t(frame - 1)]->info.transparentColorIndex);
    // A single-frame file stays loaded but still answers false.
    return FramesCount() > 1;
}

void clsGIF::Destroy()
{
    d->file = GifFileInfo{};
    d->frames.clear();
    d->screenPixelLimit = 0;
    d->destroyPreviewBuffers();
}

void clsGIF::Private::destroyPreviewBuffers()
{
    composite.Destroy();
    restore.Destroy();
    background.Destroy();
}

void clsGIF::pvInitializePreviewBuffers(qint32 lngColor)
{
    try {
        const int width = ScreenWidth();
        const int height = ScreenHeight();
        // Example: a 500 x 500 screen is 250000 pixels, always within the fixed allowance; larger
        // screens need enough frame data.
        const bool fits = qint64(width) * height <= d->screenPixelLimit;
        for (clsDIB* buffer : {&d->background, &d->composite, &d->restore}) {
            // All three buffers are destroyed together, so none is left created on its own.
            if (!fits || !buffer->Create(width, height, clsDIB::bpp24)) {
                d->destroyPreviewBuffers();
                return;
            }
        }
        // composite and restore start as copies of the filled background.
        d->background.Cls(lngColor);
        d->composite.LoadBlt(d->background.hDC());
        d->restore.LoadBlt(d->background.hDC());
    } catch (const std::bad_alloc&) {
        d->destroyPreviewBuffers();
    }
}

clsDIB* clsGIF::FrameObject() const { return &d->composite; }

void clsGIF::FrameMask(qint16 nFrame, quint8 TransparentColorIndex)
{
    Frame* frame = d->frameAt(nFrame);
    if (!frame || !frame->image)
        return;
    const bool transparent = frame->info.useTransparentColor;
    // The caller's index, not the one stored with the frame, decides which entry is blackened and
    // masked.
    frame->blackenedIndex = transparent ? TransparentColorIndex : -1;
    // With that entry black, the SRCPAINT blit adds nothing where the mask kept the target.
    frame->image->SetPalette(paletteBytes(drawingPalette(frame->info.palette, frame->blackenedIndex)));
    static const QByteArray kBlackWhite("\0\0\0\0\xff\xff\xff\0", 8);
    frame->mask->SetPalette(kBlackWhite);

    // The mask is white exactly where the image holds the transparent index.
    const int width = frame->image->Width();
    const int height = frame->image->Height();
    const auto* imageBits = pixelsOf(*frame->image);
    auto* maskBits = pixelsOf(*frame->mask);
    const qsizetype imageStride = frame->image->BytesPerScanLine();
    const qsizetype maskStride = frame->mask->BytesPerScanLine();
    // Cleared first, so a frame without transparency gets a mask of all zero bits.
    std::memset(maskBits, 0, std::size_t(maskStride * height));
    if (!transparent)
        return;
    for (int y = 0; y < height; ++y) {
        const uint8_t* source = imageBits + y * imageStride;
        uint8_t* target = maskBits + y * maskStride;
        for (int x = 0; x < width; ++x)
            if (source[x] == TransparentColorIndex)
                target[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }}

void clsGIF::FrameDraw(qint16 nFrame, qint16 Left, qint16 Top, float scalefactor, bool ScreenCrop)
{
    const Frame* frame = d->frameAt(nFrame);
    // Without a frame or a created composite nothing is drawn and restore stays as it was.
    if (!frame || !d->composite.hDC())
        return;
    // Frame 1 also resets the restore buffer, so every loop replays alike.
    if (nFrame == 1) {
        d->composite.LoadBlt(d->background.hDC());
        d->restore.LoadBlt(d->background.hDC());
    } else {
        d->composite.LoadBlt(d->restore.hDC());
    }
    // dispose needs the area drawFrame reports, so drawing comes first.
    d->dispose(*frame, d->drawFrame(*frame, Left, Top, scalefactor, ScreenCrop));
}

DrawnArea clsGIF::Private::drawFrame(const Frame& frame, qint16 Left, qint16 Top, float scalefactor, bool ScreenCrop)
{
    // A frame without pixels reports an empty area, so keeping the picture copies nothing.
    if (!frame.image)
        return {};
    int width = frame.image->Width();
    int height = frame.image->Height();
    if (ScreenCrop) {
        // Example: screen width 100, frame left 80, image width 50 give width 20; a frame starting
        // past the screen gets 0.
        width = std::clamp(file.screenWidth() - frame.info.left, 0, width);
        height = std::clamp(file.screenHeight() - frame.info.top, 0, height);
    }
    const double scale = scalefactor;
    // Example: Left 10, scale 1.5 and frame left 3 give 14.5, which rounds to 14.
    const int x = roundHalfEven(Left + scale * frame.info.left);
    const int y = roundHalfEven(Top + scale * frame.info.top);
    const int drawnWidth = roundHalfEven(scale * width);
    const int drawnHeight = roundHalfEven(scale * height);
    const clsDIB* mask = frame.info.useTransparentColor ? frame.mask.get() : nullptr;
    // The fast path also serves scales close to 1: width 10 at scale 1.04 rounds to 10 and is
    // painted unscaled.
    if (drawnWidth == width && drawnHeight == height) {
        paintUnscaled(*frame.image, mask ? frame.blackenedIndex : -1, frame.info.palette, composite, x, y, width,
                      height);
        // The reported area is the drawn rectangle clipped to the composite.
        const int left = std::clamp(x, 0, composite.Width());
        const int top = std::clamp(y, 0, composite.Height());
        return {left, top, std::clamp(x + width, left, composite.Width()) - left,
                std::clamp(y + height, top, composite.Height()) - top};
    }
    const auto target = composite.hDC();
    // The stretched extent is not clipped here, so the whole composite is reported as changed.
    if (mask) {
        frame.mask->Stretch(target, x, y, drawnWidth, drawnHeight, 0, 0, width, height, qint32(gdi::SRCAND));
        frame.image->Stretch(target, x, y, drawnWidth, drawnHeight, 0, 0, width, height, qint32(gdi::SRCPAINT));
    } else {
        frame.image->Stretch(target, x, y, drawnWidth, drawnHeight, 0, 0, width, height, qint32(gdi::SRCCOPY));
    }
    return wholeComposite();
}

// Every draw starts with the composite equal to the restore buffer, so
// keeping the picture copies back only what the frame drew.
void clsGIF::Private::dispose(const Frame& frame, const DrawnArea& drawn)
{
    // Disposal values from the file run 0 to 7; those without a case leave restore as it was.
    switch (frame.info.disposalMethod) {
    case dmNotSpecified:
    case dmDoNotDispose:
        if (drawn.width > 0 && drawn.height > 0)
            restore.LoadBlt(composite.hDC(), drawn.x, drawn.y, drawn.width, drawn.height);
        break;
    case dmRestoreToBackground:
        // Background goes over the frame's stored position and image size in restore, so the next
        // frame starts with that rectangle cleared.
        if (frame.image)
            restore.LoadBlt(background.hDC(), frame.info.left, frame.info.top, frame.image->Width(),
                            frame.image->Height());
        break;
    default:
        break; // the next frame starts from the picture before this one
    }
}

const Frame* clsGIF::Private::frameAt(qint16 nFrame) const
{
    // Frame numbers start at 1; 0, negatives and numbers past the count give null.
    if (nFrame < 1 || std::size_t(nFrame) > frames.size())
        return nullptr;
    return frames[std::size_t(nFrame - 1)].get();
}

Frame* clsGIF::Private::frameAt(qint16 nFrame)
{
    // The frames are owned non-const here, so casting away const is sound.
    return const_cast<Frame*>(std::as_const(*this).frameAt(nFrame));
}

const Frame& clsGIF::Private::frameOrEmpty(qint16 nFrame) const
{
    // kEmpty has zeroed fields and no image, so accessors answer 0 or false.
    static const Frame kEmpty;
    const Frame* frame = frameAt(nFrame);
    return frame ? *frame : kEmpty;
}

int clsGIF::AnimationLoops() const { return d->file.animationLoops; }
int clsGIF::ScreenWidth() const { return d->file.screenWidth(); }
int clsGIF::ScreenHeight() const { return d->file.screenHeight(); }
int clsGIF::ScreenBackgroundColorIndex() const { return d->file.backgroundColorIndex(); }
// Example: byte 49 gives (49 + 15) / 64 = 1.0; byte 0 gives 15 / 64.
float clsGIF::ScreenPixelAspectRatio() const { return (d->file.pixelAspectByte() + 15) / 64.0f; }
quintptr clsGIF::lpGlobalPalette() const { return quintptr(d->file.globalPalette.data()); }

qint32 clsGIF::GlobalPaletteRGBEntry(quint8 nEntry) const
{
    // Without a global palette every entry answers 0.
    return d->file.globalPaletteExists ? rgbEntry(d->file.globalPalette, nEntry) : 0;
}

bool clsGIF::GlobalPaletteExists() const { return d->file.globalPaletteExists; }
bool clsGIF::GlobalPaletteSorted() const { return d->file.globalPaletteSorted; }
int clsGIF::GlobalPaletteEntries() const { return d->file.globalPaletteEntries; }
int clsGIF::FramesCount() const { return int(d->frames.size()); }

int clsGIF::FrameDelay(qint16 nFrame) const
{
    const Frame* frame = d->frameAt(nFrame);
    if (!frame)
        return 0;
    const int stored = frame->info.delay;
    // In milliseconds: stored 0 gives 100, 1 or 2 give 33, and 5 gives 50; an out-of-range frame
    // gives 0.
    if (stored == 0)
        return 100;
    if (stored <= 2)
        return 33;
    return stored * 10;
}

bool clsGIF::FrameInterlaced(qint16 nFrame) const { return d->frameOrEmpty(nFrame).info.interlaced; }
int clsGIF::FrameLeft(qint16 nFrame) const { return d->frameOrEmpty(nFrame).info.left; }
int clsGIF::FrameTop(qint16 nFrame) const { return d->frameOrEmpty(nFrame).info.top; }

int clsGIF::FrameWidth(qint16 nFrame) const
{
    const Frame& frame = d->frameOrEmpty(nFrame);
    // The size of the bitmap, so a frame without pixels reports 0 whatever its descriptor said.
    return frame.image ? frame.image->Width() : 0;
}

int clsGIF::FrameHeight(qint16 nFrame) const
{
    const Frame& frame = d->frameOrEmpty(nFrame);
    return frame.image ? frame.image->Height() : 0;
}

clsGIF::GIFDisposalMethod clsGIF::FrameDisposalMethod(qint16 nFrame) const
{
    return GIFDisposalMethod(d->frameOrEmpty(nFrame).info.disposalMethod);
}

bool clsGIF::FrameUseTransparentColor(qint16 nFrame) const { return d->frameOrEmpty(nFrame).info.useTransparentColor; }
quint8 clsGIF::FrameTransparentColorIndex(qint16 nFrame) const
{
    return d->frameOrEmpty(nFrame).info.transparentColorIndex;
}
bool clsGIF::FrameUserInput(qint16 nFrame) const { return d->frameOrEmpty(nFrame).info.userInput; }
quintptr clsGIF::lpLocalPalette(qint16 nFrame) const { return quintptr(d->frameOrEmpty(nFrame).info.palette.data()); }

qint32 clsGIF::LocalPaletteRGBEntry(qint16 nFrame, quint8 nEntry) const
{
    // An out-of-range frame reads kEmpty's zeroed palette and answers 0.
    return rgbEntry(d->frameOrEmpty(nFrame).info.palette, nEntry);
}

bool clsGIF::LocalPaletteUsed(qint16 nFrame) const { return d->frameOrEmpty(nFrame).info.localPaletteUsed; }
bool clsGIF::LocalPaletteSorted(qint16 nFrame) const { return d->frameOrEmpty(nFrame).info.localPaletteSorted; }
int clsGIF::LocalPaletteEntries(qint16 nFrame) const { return d->frameOrEmpty(nFrame).info.localPaletteEntries; }
