// Drawing an image object: Render with its three engines, and AlphaPaintPicture.
#include <zeltwerk2010/clsDIB.h>
#include <zeltwerk2010/clsGIF.h>
#include <zeltwerk2010/clsImageMMX.h>

#include "image/bridge/clsGDIPlus.h"
#include "image/object/OutOfMemory.h"
#include "image/object/clsImageMMXPrivate.h"
#include "image/render/RenderPipeline.h"
#include "image/render/SelectedBuffer.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.h"

#include <cmath>

namespace {

// The blend engine's target: the host image's pixels, or the destination area
// of a DC read into a 24-bit buffer and written back afterwards.
bool blendInto(qintptr targetDC, clsImageMMX* host, const PixelView& source, const PixelRect& rect, int destX,
               int destY, int opacityByte, int grayScale)
{
    using namespace zw::gdi;
    if (host) {
        uchar* const pixels = clsImageMMXPrivate::get(*host).bits;
        if (!pixels)
            return false;
        // The host's pixels are the target directly: 4 bytes a pixel and a zero origin, since
        // destX and destY already are host coordinates.
        RenderPipeline::BlendTarget target{pixels, host->Width(), host->Height(), host->scanWidth(), 4, 0, 0};
        RenderPipeline::blend(source, rect, target, destX, destY, opacityByte, grayScale);
        return true;
    }
    const Surface* surface = dcSurface(targetDC);
    if (!surface)
        return false;
    // Clip the destination rectangle to the DC's surface, in 64 bits so destX plus the width
    // cannot overflow; for example destX -10 and width 50 on a 30-pixel surface give left 0 and
    // right 30.
    const int left = std::max(destX, 0), top = std::max(destY, 0);
    const int right = int(std::min<qint64>(qint64(destX) + rect.width, surface->width()));
    const int bottom = int(std::min<qint64>(qint64(destY) + rect.height, surface->height()));
    // A rectangle wholly off the surface draws nothing and still counts as success.
    if (right <= left || bottom <= top)
        return true;
    const int width = right - left, height = bottom - top;
    BITMAPINFO info{};
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    // The 24-bit section covers only the clipped area, so the copy in and out is no larger than
    // what is visible.
    const HBITMAP area = CreateDIBSection(targetDC, &info, DIB_RGB_COLORS, &bits);
    if (!area)
        return false;
    const HDC areaDC = CreateCompatibleDC(targetDC);
    const HGDIOBJ previous = SelectObject(areaDC, area);
    // The DC's current pixels are read first so the blend mixes over what is already drawn; left
    // and top in the target let the blend place destX and destY inside this area.
    BitBlt(areaDC, 0, 0, width, height, targetDC, left, top, SRCCOPY);
    RenderPipeline::BlendTarget target{static_cast<uchar*>(bits), width, height,
                                       int(Surface::strideFor(width, 24)), 3, left, top};
    RenderPipeline::blend(source, rect, target, destX, destY, opacityByte, grayScale);
    SetDIBitsToDevice(targetDC, left, top, quint32(width), quint32(height), 0, 0, 0, unsigned(height), bits, &info,
                      DIB_RGB_COLORS);
    // The section is deselected before the DC and the bitmap are deleted.
    SelectObject(areaDC, previous);
    DeleteDC(areaDC);
    DeleteObject(area);
    return true;
}

// Opacity in percent as the engines take it: |Opacity| mod 100, 0 meaning 100.
int normalisedOpacity(int opacity)
{
    // For example -150 and 250 both give 50, while 100 and 200 give 0 and so 100.
    const int t = std::abs(opacity) % 100;
    return t == 0 ? 100 : t;
}

} // namespace

bool clsImageMMX::Render(qintptr destinationDC, int destX, int destY, int destWidth, int destHeight, int SrcX,
                         int SrcY, int srcWidth, int srcHeight, int Opacity, bool, bool SetHalfTone,
                         clsImageMMX* destHostDIB, int grayScale, float LightAdjustment, float Angle,
                         bool CenterOnDestXY)
{
    return zw::failSafe(false, [&] {
        // Zero or negative opacity draws nothing; the call still reports success if the image has
        // pixels.
        if (Opacity <= 0)
            return d->bits != nullptr;
        if (!d->bits || (!destinationDC && !destHostDIB))
            return false;
        // Zero sizes mean the image's full width or height.
        if (destWidth == 0)
            destWidth = d->width;
        if (destHeight == 0)
            destHeight = d->height;
        SrcX = std::max(SrcX, 0);
        SrcY = std::max(SrcY, 0);
        if (srcWidth == 0)
            srcWidth = d->width;
        // A negative source size is made positive and moves its sign to the destination, which
        // later marks the mirror: srcWidth -40 with destWidth 80 becomes 40 and -80.
        if (srcWidth < 0) {
            srcWidth = -srcWidth;
            destWidth = -std::abs(destWidth);
        }
        if (srcHeight == 0)
            srcHeight = d->height;
        if (srcHeight < 0) {
            srcHeight = -srcHeight;
            destHeight = -std::abs(destHeight);
        }
        // The source is clipped to the image in 64 bits: width 100, SrcX 70 and srcWidth 50 leave
        // 30.
        srcWidth = int(std::min<qint64>(srcWidth, qint64(d->width) - SrcX));
        srcHeight = int(std::min<qint64>(srcHeight, qint64(d->height) - SrcY));
        // A source rectangle wholly outside the image leaves nothing to draw.
        if (srcWidth <= 0 || srcHeight <= 0)
            return false;

        // Rotation is needed only for a fractional angle or a whole one that is not a multiple of
        // 360, so 720 draws level and 90.5 does not.
        const bool rotated = Angle != std::trunc(Angle) || std::fmod(std::trunc(Angle), 360.0f) != 0;
        const int percent = normalisedOpacity(Opacity);
        // The byte form feeds the blend engines and the percent feeds the bridge; 50 percent gives
        // 127.
        const int opacityByte = percent * 255 / 100;
        // Light outside -100..100 is dropped to none.
        if (LightAdjustment < -100 || LightAdjustment > 100)
            LightAdjustment = 0;
        // Centring uses the absolute sizes, so a mirrored destination is centred the same way.
        if (CenterOnDestXY) {
            destX -= std::abs(destWidth) / 2;
            destY -= std::abs(destHeight) / 2;
        }
        if (rotated)
            return d->renderRotated(destinationDC, destHostDIB, destX, destY, destWidth, destHeight, SrcX, SrcY,
                                    srcWidth, srcHeight, percent, grayScale, LightAdjustment, Angle);

        // From here three engines are tried in turn: the system AlphaBlend, the bridge, then the
        // own pipeline.
        const bool mirrored = destWidth <= 0 || destHeight < 0;
        const bool scaled = std::abs(destWidth) != srcWidth || std::abs(destHeight) != srcHeight;
        const bool bridgeActive = isGDIplusEnabled() && d->gdiToken != 0;
        // AlphaBlend is used only when no bridge is kept or active, the image suits it, and
        // nothing needs mirroring, gray, light or high-quality scaling.
        if (!d->keepGdiPlusActive && !bridgeActive && isAlphaBlendFriendly() && !mirrored && grayScale == -1 &&
            LightAdjustment == 0 && (!scaled || !d->highQualityInterpolation)) {
            using namespace zw::gdi;
            // own exposes this image's pixels through a DC, the source for AlphaBlend.
            SelectedBuffer own(*this);
            const DrawingTarget drawTarget(destinationDC, destHostDIB);
            const qintptr target = drawTarget.dc();
            // Halftone stretching is set only on the NT family, and the previous mode is put back
            // after the draw.
            const bool halftone = SetHalfTone && (d->osCaps & clsImageMMXPrivate::CapNtFamily);
            const int previousMode = halftone ? SetStretchBltMode(target, HALFTONE) : 0;
            // The constant alpha carries the opacity; AC_SRC_ALPHA adds per-pixel alpha only when
            // the image has an alpha channel.
            const BLENDFUNCTION blend{AC_SRC_OVER, 0, quint8(opacityByte), quint8(d->alpha ? AC_SRC_ALPHA : 0)};
            const bool drawn = AlphaBlend(target, destX, destY, destWidth, destHeight, own.dc(), SrcX, SrcY, srcWidth,
                                          srcHeight, blend);
            if (halftone)
                SetStretchBltMode(target, previousMode);
            return drawn;
        }
        if (isGDIplusEnabled()) {
            std::unique_ptr<clsGDIPlus> temporary;
            clsGDIPlus& bridge = d->bridgeForCall(temporary);
            const DrawingTarget drawTarget(destinationDC, destHostDIB);
            const qintptr target = drawTarget.dc();
            return bridge.DrawWithGdiPlus(*this, target, 0, percent, destX, destY, destWidth, destHeight, SrcX, SrcY,
                                          srcWidth, srcHeight, d->highQualityInterpolation, grayScale, d->gdiToken,
                                          LightAdjustment);
        }
        // Without the bridge the own pipeline draws; it takes the opacity as a byte.
        return d->renderOwnPipeline(destinationDC, destHostDIB, destX, destY, destWidth, destHeight, SrcX, SrcY,
                                    srcWidth, srcHeight, opacityByte, grayScale, LightAdjustment);
    });
}

bool clsImageMMXPrivate::renderOwnPipeline(qintptr targetDC, clsImageMMX* host, int destX, int destY,
                                           int destWidth, int destHeight, int srcX, int srcY, int srcWidth,
                                           int srcHeight, int opacityByte, int grayScale, float light)
{
    const bool mirrorX = destWidth <= 0;
    const bool mirrorY = destHeight < 0;
    destWidth = std::abs(destWidth);
    destHeight = std::abs(destHeight);
    PixelView source{bits, width, height};
    PixelRect rect{srcX, srcY, srcWidth, srcHeight};
    PixelBuffer prepared;
    // Each stage hands its buffer on as the next stage's whole source.
    const auto takePrepared = [&](PixelBuffer&& buffer) {
        prepared = std::move(buffer);
        source = PixelView::of(prepared);
        rect = PixelRect::whole(prepared);
        if (light != 0) {
            RenderPipeline::lighten(prepared.bits(), qint64(prepared.width) * prepared.height, light);
            light = 0;
        }
    };
    // Mirroring comes before scaling, so the scaler reads an already flipped whole copy.
    if (mirrorX || mirrorY) {
        PixelBuffer copy;
        if (!RenderPipeline::mirrorCopy(source, rect, mirrorX, mirrorY, copy))
            return false;
        takePrepared(std::move(copy));
    }
    if (destWidth != rect.width || destHeight != rect.height) {
        PixelBuffer scaled;
        if (!RenderPipeline::scale(source, rect, destWidth, destHeight, highQualityInterpolation, scaled))
            return false;
        takePrepared(std::move(scaled));
    }
    // Reached only when no stage above made a copy: source still points at the image's own pixels,
    // so lightening works on a new buffer, and light is cleared first so takePrepared does not
    // lighten it again.
    if (light != 0) {
        PixelBuffer lightened;
        if (!RenderPipeline::lightenCopy(source, rect, light, lightened))
            return false;
        light = 0;
        takePrepared(std::move(lightened));
    }
    // source and rect now describe the last buffer, or the original area when no stage ran.
    return blendInto(targetDC, host, source, rect, destX, destY, opacityByte, grayScale);
}

bool clsImageMMXPrivate::renderRotated(qintptr targetDC, clsImageMMX* host, int destX, int destY, int destWidth,
                                       int destHeight, int srcX, int srcY, int srcWidth, int srcHeight,
                                       int opacityPercent, int grayScale, float light, float angle)
{
    // The bridge is tried first; if it fails, the own rotation below draws instead.
    if (q->isGDIplusEnabled()) {
        std::unique_ptr<clsGDIPlus> temporary;
        clsGDIPlus& bridge = bridgeForCall(temporary);
        const DrawingTarget drawTarget(targetDC, host);
        const qintptr target = drawTarget.dc();
        if (bridge.DrawWithGdiPlus(*q, target, angle, opacityPercent, destX, destY, destWidth, destHeight, srcX,
                                   srcY, srcWidth, srcHeight, highQualityInterpolation, grayScale, gdiToken,
                                   light))
            return true;
    }
    const bool mirrorX = destWidth <= 0;
    const bool mirrorY = destHeight < 0;
    destWidth = std::abs(destWidth);
    destHeight = std::abs(destHeight);
    if (destWidth == 0)
        return false;
    PixelView source{bits, width, height};
    PixelRect rect{srcX, srcY, srcWidth, srcHeight};
    PixelBuffer prepared;
    // A private copy is made even without mirroring when light is set, so lightening never touches
    // the image's pixels.
    if (mirrorX || mirrorY || light != 0) {
        if (!RenderPipeline::mirrorCopy(source, rect, mirrorX, mirrorY, prepared))
            return false;
        if (light != 0)
            RenderPipeline::lighten(prepared.bits(), qint64(prepared.width) * prepared.height, light);
        source = PixelView::of(prepared);
        rect = PixelRect::whole(prepared);
    }
    PixelBuffer canvas;
    if (!RenderPipeline::rotate(source, rect, destWidth, destHeight, angle, highQualityInterpolation, canvas))
        return false;
    // The canvas is centred on the destination rectangle using its width on both axes: destX 0,
    // destWidth 100 and a 142-pixel canvas give x -21.
    const int side = canvas.width;
    return blendInto(targetDC, host, PixelView::of(canvas), PixelRect::whole(canvas),
                     destX + destWidth / 2 - side / 2, destY + destHeight / 2 - side / 2,
                     opacityPercent * 255 / 100, grayScale);
}

void clsImageMMX::AlphaPaintPicture(qintptr hDC, int destX, int destY, int destWidth, int destHeight, int SrcX,
                                    int SrcY, int srcWidth, int srcHeight, int Opacity)
{
    zw::failSafeVoid([&] {
        // Without an animation the image draws through Render; grayScale -1 keeps the AlphaBlend
        // path open.
        if (!d->haveGif) {
            // A stored global opacity replaces the argument, scaled from 0..255 to percent: 128
            // gives 50.
            if (d->globalOpacity)
                Opacity = int(std::lrint(d->globalOpacity / 255.0 * 100));
            Render(hDC, destX, destY, destWidth, destHeight, SrcX, SrcY, srcWidth, srcHeight, Opacity, true, true,
                   nullptr, -1);
            return;
        }
        // An animation stretches its current frame, drawn on the GIF's screen,
        // over the destination, then moves on to the next frame.
        if (destWidth == 0)
            destWidth = d->gif->ScreenWidth();
        if (destHeight == 0)
            destHeight = d->gif->ScreenHeight();
        // The current frame is drawn onto the GIF's screen at its origin, then that screen is
        // stretched over the destination.
        d->gif->FrameDraw(d->currentGifFrame, 0, 0, 1.0f, false);
        if (clsDIB* screen = d->gif->FrameObject())
            screen->Stretch(hDC, destX, destY, destWidth, destHeight, SrcX, SrcY, srcWidth, srcHeight,
                            int(zw::gdi::SRCCOPY));
        // Frames count from 1; after the last the counter returns to 1, so three frames run 1, 2,
        // 3, 1.
        d->currentGifFrame = d->currentGifFrame >= d->gif->FramesCount() ? 1 : qint16(d->currentGifFrame + 1);
    });
}
