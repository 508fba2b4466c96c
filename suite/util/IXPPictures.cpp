// The utility object's picture painting and form skins, through the thread's
// image object and form-shape objects; the image's opacity byte sets how
// strongly a picture is painted. Failures leave the target as it was.
#include <zeltwerk2010/IXP.h>

#include "window/clsSkinForm.h"
#include "platform/gdi/Gdi.h"
#include "util/IXPThreadState.h"

#include <zeltwerk2010/clsImageMMX.h>

namespace {

constexpr quint8 FullOpacity = 255;
constexpr int RenderOpacityPercent = 100;
constexpr int JpegQuality = 80;

// Loads the picture with its opacity byte and key colour; false when absent.
bool loadKeyed(clsImageMMX& image, const zw::StdPicture& picture, quint8 opacity, qint32 keyColour)
{
    if (picture.isNull() || !image.LoadStdPicture(picture))
        return false;
    image.SetAlpha(opacity);
    image.MakeTransparent(keyColour);
    return true;
}

} // namespace

void IXP::zPaintPicture(qintptr hdcDest, const zw::StdPicture& Picsource, qint32 xDest, qint32 yDest, qint32 Width,
                        qint32 Height, qint32 xSrc, qint32 ySrc, qint32 clrMask)
{
    clsImageMMX& image = IXPThreadState::current().pictureImage();
    image.ClearUp();
    if (loadKeyed(image, Picsource, FullOpacity, clrMask))
        image.AlphaPaintPicture(hdcDest, xDest, yDest, Width, Height, xSrc, ySrc, 0, 0, RenderOpacityPercent);
    image.ClearUp();
}

void IXP::MyTransBitmap(qintptr m_hDC, const zw::StdPicture& Picsource, qint32 X, qint32 Y, qint32 Wi, qint32 He,
                        qint32 clrMask, quint8 TransparencyLevel)
{
    if (Picsource.isNull())
        return;
    clsImageMMX& image = IXPThreadState::current().pictureImage();
    if (loadKeyed(image, Picsource, TransparencyLevel, clrMask))
        image.AlphaPaintPicture(m_hDC, X, Y, Wi, He, 0, 0, 0, 0, RenderOpacityPercent);
}

void IXP::zBMP2JPG(const zw::StdPicture& pic, const QString& DestFile, qint32 MaskColor, quint8 Transparancy)
{
    clsImageMMX& image = IXPThreadState::current().pictureImage();
    if (loadKeyed(image, pic, Transparancy, MaskColor))
        image.SaveToFile_JPG(DestFile, JpegQuality, true);
    image.ClearUp();
}

void IXP::zCreateFormSkin(QObject* frmObject, const zw::StdPicture& picSkin, qint32 MASK_COLOR)
{
    const auto key = zw::gdi::COLORREF(MASK_COLOR);
    auto& skins = IXPThreadState::current().skins;
    skins.push_back(std::make_unique<clsSkinForm>());
    skins.back()->CreateFormPicture(picSkin, frmObject, quint8(zw::gdi::GetRValue(key)),
                                    quint8(zw::gdi::GetGValue(key)), quint8(zw::gdi::GetBValue(key)));
}

void IXP::zUnloadSkin()
{
    IXPThreadState::current().skins.clear(); // each restores its form
}
