#pragma once

#include <zeltwerk2010/ByteArray2D.h>
#include <zeltwerk2010/Export.h>
#include <zeltwerk2010/ImageTypes.h>
#include <zeltwerk2010/StdPicture.h>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class QMimeData;
class clsGIF;
class clsImageMMXPrivate;
namespace zw {
class StdFont;
}

// The 32-bit image object: one image with per-pixel alpha.
// Pixels: 4 bytes each in memory order B, G, R, A, premultiplied by alpha
// (c * a / 255, integer division), rows bottom-up, stride Width * 4.
class ZW_EXPORT clsImageMMX : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Alpha READ Alpha WRITE setAlpha)
    Q_PROPERTY(bool HighQualityInterpolation READ HighQualityInterpolation WRITE setHighQualityInterpolation)
    Q_PROPERTY(int ImageType READ ImageType)
    Q_PROPERTY(bool ManageOwnDC READ ManageOwnDC WRITE setManageOwnDC)
    Q_PROPERTY(bool isAlphaBlendFriendly READ isAlphaBlendFriendly WRITE setIsAlphaBlendFriendly)
    Q_PROPERTY(bool isGDIplusEnabled READ isGDIplusEnabled WRITE setIsGDIplusEnabled)
    Q_PROPERTY(qint32 gdiToken READ gdiToken WRITE setGdiToken)
    Q_PROPERTY(QVariant Tag READ Tag WRITE setTag)
    Q_PROPERTY(bool KeepGDIplusActive READ KeepGDIplusActive WRITE setKeepGDIplusActive)
    Q_PROPERTY(int Width READ Width)
    Q_PROPERTY(int Height READ Height)
    Q_PROPERTY(qint64 BitsPointer READ BitsPointer)
    Q_PROPERTY(int scanWidth READ scanWidth)
    Q_PROPERTY(qintptr handle READ handle)
    Q_PROPERTY(qint32 PicHandle READ PicHandle WRITE setPicHandle)
    Q_PROPERTY(bool isZlibEnabled READ isZlibEnabled)
    Q_PROPERTY(bool HaveGif READ HaveGif)
    Q_PROPERTY(int FrameDelay READ FrameDelay)
    Q_PROPERTY(bool HavePicture READ HavePicture)
    Q_PROPERTY(clsGIF* CurrentGif READ CurrentGif)
    Q_PROPERTY(bool HaveCache READ HaveCache)
    Q_PROPERTY(int GifCount READ GifCount)
    Q_PROPERTY(QByteArray DataStream READ DataStream)
    Q_PROPERTY(zw::StdPicture Picture READ Picture)

public:
    explicit clsImageMMX(QObject* parent = nullptr);
    ~clsImageMMX() override;

    // Settings
    bool Alpha() const;
    void setAlpha(bool value);
    bool HighQualityInterpolation() const;
    void setHighQualityInterpolation(bool value);
    int ImageType() const;
    bool ManageOwnDC() const;
    void setManageOwnDC(bool value);
    bool isAlphaBlendFriendly() const;
    void setIsAlphaBlendFriendly(bool value);
    bool isGDIplusEnabled() const;
    void setIsGDIplusEnabled(bool value);
    qint32 gdiToken() const;
    void setGdiToken(qint32 value);
    QVariant Tag() const;
    void setTag(const QVariant& value);
    bool KeepGDIplusActive() const;
    void setKeepGDIplusActive(bool value);
    qint32 PicHandle() const;
    void setPicHandle(qint32 value);
    bool isZlibEnabled() const;

    // Buffer geometry
    int Width() const;
    int Height() const;
    qint64 BitsPointer() const;
    int scanWidth() const;
    qintptr handle() const;

    // Loading
    Q_INVOKABLE bool LoadPicFromFile(const QString& FileName, int iconCx = 0, int iconCy = 0, bool SaveFormat = false,
                                     int iconBitDepth = 32);
    Q_INVOKABLE bool LoadPicFromStream(const QByteArray& inStream, int iconCx = 0, int iconCy = 0,
                                       qint64 streamStart = 0, qint64 streamLength = 0, bool SaveFormat = false,
                                       int iconBitDepth = 32);
    // Only one-dimensional arrays are accepted.
    bool LoadPicFromStream(const zw::ByteArray2D& inStream, int iconCx = 0, int iconCy = 0, qint64 streamStart = 0,
                           qint64 streamLength = 0, bool SaveFormat = false, int iconBitDepth = 32);
    // ResSection a string: the custom resource ResIndex of that type, as bytes;
    // otherwise the picture resource ResIndex of type ResSection. VBglobal, when
    // given, provides LoadResData(index, section) and LoadResPicture(index, type);
    // else the application's Qt resources ":/<section or type>/<index>" serve.
    Q_INVOKABLE bool LoadPicFromResource(const QVariant& ResIndex, const QVariant& ResSection,
                                         QObject* VBglobal = nullptr, int iconCx = 0, int iconCy = 0,
                                         qint64 streamStart = 0, qint64 streamLength = 0, int iconBitDepth = 32);
    Q_INVOKABLE bool LoadPicFromOrignalFormat(int iconCx = 0, int iconCy = 0, int iconBitDepth = 32);
    Q_INVOKABLE bool LoadStdPicture(const zw::StdPicture& Picture);
    Q_INVOKABLE void CreateFromPicture(const zw::StdPicture& std) { LoadStdPicture(std); }
    // A bitmap, icon or cursor handle; the handle stays the caller's.
    Q_INVOKABLE bool LoadPicByHandle(qintptr handle);
    Q_INVOKABLE bool LoadPicFromClipBoard();
    // A picture of the current pixels (a BMP rendition, which also becomes the cache).
    zw::StdPicture Picture();

    // Original-format cache
    Q_INVOKABLE bool GetOrginalFormat(QByteArray& outStream) const;
    QByteArray DataStream() const;
    bool HaveCache() const;
    Q_INVOKABLE QByteArray OutputStream(const QString& FileName = QString()) const;
    Q_INVOKABLE int SourceIconSizes(QList<QList<qint32>>& sizeArray) const;

    // Pixel and block access
    Q_INVOKABLE qint32 GetPixel(int X, int Y, qint32* AlphaValue = nullptr, bool asPreMultiplied = false) const;
    Q_INVOKABLE qint64 SetPixel(int X, int Y, qint32 Color, qint32 AlphaValue = 255, bool isPreMultiplied = false);
    Q_INVOKABLE bool GetDIBbits(zw::ByteArray2D& outStream, bool as2dArray = true, bool asBGRformat = true,
                                bool as32bpp = true, bool asWordAligned = true, bool asBottomUp = true, int X = 0,
                                int Y = 0, int Width = 0, int Height = 0, bool asPreMultiplied = true) const;
    Q_INVOKABLE bool SetDIBbits(const zw::ByteArray2D& inStream, bool isBGRformat = true, bool is32bpp = true,
                                bool isWordAligned = true, bool isBottomUp = true, int dstX = 0, int dstY = 0,
                                int dstWidth = 0, int dstHeight = 0);
    Q_INVOKABLE bool GetAlphaMask(zw::ByteArray2D& outStream, bool as2dArray = true, bool asWordAligned = true,
                                  bool asBottomUp = true, int X = 0, int Y = 0, int Width = 0, int Height = 0) const;

    // Copies this image into clsDibclass, scaled to newWidth x newHeight (0 = this
    // image's size; negative = mirrored along that axis). A null target makes a new
    // object, which the caller owns. Returns the target (null without a buffer).
    Q_INVOKABLE clsImageMMX* CopyImageTo(clsImageMMX* clsDibclass, int newWidth = 0, int newHeight = 0,
                                         bool CopyOriginalFormat = false) const;
    Q_INVOKABLE void SwapDIBs(clsImageMMX* SwapFromDIB);

    // Buffer lifetime
    Q_INVOKABLE bool InitializeDIB(int Width, int Height);
    Q_INVOKABLE void DestroyDIB();
    Q_INVOKABLE void EraseDIB();
    Q_INVOKABLE void ClearUp() { DestroyDIB(); }
    // True: selects the buffer into the object's own memory DC and returns the DC
    // (0 without a buffer). False: deselects it; returns 0.
    Q_INVOKABLE qintptr LoadDIBinDC(bool bLoad);

    // GIF glue
    bool HaveGif() const;
    int FrameDelay() const;
    bool HavePicture() const;
    clsGIF* CurrentGif() const;
    int GifCount() const;
    // Background colour of the animation's preview frames (write-only).
    Q_INVOKABLE void GifBackColor(qint32 color);
    Q_INVOKABLE void SetAlpha(quint8 Alpha);

    // File lists from drag-and-drop data and from the clipboard (text/uri-list).
    Q_INVOKABLE bool GetDroppedFileNames(QMimeData* OLEDragDrop_DataObject) const;
    Q_INVOKABLE int GetPastedFileNames(QStringList& ListOfFiles) const;

    // --- Rendering and effects (suite/image/render) ---
    // Draws the source rectangle into the destination rectangle of a DC, or into
    // destHostDIB: scaled, mirrored (negative destination sizes), at Opacity
    // percent, in grey, lightened and turned by Angle degrees.
    Q_INVOKABLE bool Render(qintptr destinationDC, int destX = 0, int destY = 0, int destWidth = 0,
                            int destHeight = 0, int SrcX = 0, int SrcY = 0, int srcWidth = 0, int srcHeight = 0,
                            int Opacity = 100, bool Blend = true, bool SetHalfTone = true,
                            clsImageMMX* destHostDIB = nullptr, int grayScale = -1, float LightAdjustment = 0,
                            float Angle = 0, bool CenterOnDestXY = false);
    // Render, or for an animation the next GIF frame at each call.
    Q_INVOKABLE void AlphaPaintPicture(qintptr hDC, int destX = 0, int destY = 0, int destWidth = 0,
                                       int destHeight = 0, int SrcX = 0, int SrcY = 0, int srcWidth = 0,
                                       int srcHeight = 0, int Opacity = 100);
    Q_INVOKABLE void ScaleImage(int destWidth, int destHeight, int& newWidth, int& newHeight,
                                int ScaleMode = 1) const;
    Q_INVOKABLE bool Resize(int newWidth, int newHeight);
    // Finds the rectangle without fully transparent border rows and columns
    // (X, Y from the top-left) and, with UpdateDIB, crops the image to it.
    Q_INVOKABLE bool TrimImage(bool UpdateDIB, int Method, int* X = nullptr, int* Y = nullptr, int* Width = nullptr,
                               int* Height = nullptr);
    Q_INVOKABLE bool TileImage(qintptr destinationDC, int destX, int destY, int destWidth, int destHeight,
                               int TileWidth = 0, int TileHeight = 0, int ColumnGap = 0, int RowGap = 0,
                               bool StaggerRows = false, bool FlipAlternateTilesX = false,
                               bool FlipAlternateTilesY = false, int Opacity = 100, int grayScale = -1,
                               float LightAdjustment = 0);
    Q_INVOKABLE bool CreateCheckerBoard(int CheckerSize = 12, qint32 FirstColor = 16777215,
                                        qint32 SecondColor = 12632256);
    Q_INVOKABLE bool MakeGrayScale(int Formula);
    Q_INVOKABLE bool MakeImageInverse();
    Q_INVOKABLE bool MakeTransparent(qint32 TransparentColor, bool Revert = false);
    Q_INVOKABLE void SetColourTransparent(qint32 Color) { MakeTransparent(Color, false); }
    Q_INVOKABLE bool MirrorImage(bool MirrorAxisX, bool MirrorAxisY);
    Q_INVOKABLE bool MakeLighterDarker(float Percent);
    Q_INVOKABLE bool BlendToColor(qint32 BlendColor, int BlendOpacity = 33);
    // A new image (the caller owns it) holding the blurred alpha shape in Color; null without a buffer.
    Q_INVOKABLE clsImageMMX* CreateDropShadow(int blurDepth = 4, qint32 Color = 12632256) const;
    Q_INVOKABLE bool RenderDropShadow_JIT(qintptr hDC, int X, int Y, int blurDepth = 4, qint32 Color = 12632256,
                                          int Opacity = 50, float LightAdjustment = 0,
                                          clsImageMMX* destHostDIB = nullptr);
    // A region handle (the caller deletes it) of the visible pixels; 0 when none.
    Q_INVOKABLE qintptr CreateRegion(int Style = 0, int xOffset = 0, int yOffset = 0) const;
    Q_INVOKABLE bool DrawText_stdFont(const zw::StdFont& theFont, const QString& theText, int Alignment = 0, int destX = 0,
                          int destY = 0, int destWidth = 0, int destHeight = 0, qint32 Forecolor = 0,
                          qint32 BackColor = -1, int Opacity = 100, int grayScale = -1, float Angle = 0,
                          bool CenterOnDestXY = false);
    Q_INVOKABLE bool DrawText_hFont(qintptr theFontHandle, const QString& theText, int Alignment = 0, int destX = 0,
                                    int destY = 0, int destWidth = 0, int destHeight = 0, qint32 Forecolor = 0,
                                    qint32 BackColor = -1, int Opacity = 100, int grayScale = -1, float Angle = 0,
                                    bool CenterOnDestXY = false);
    // --- end of rendering and effects ---

    // --- BMP saving (suite/image/render/clsImageMMXSave.cpp) ---
    Q_INVOKABLE bool SaveToFile(const QString& FileName, bool PromptOverwrite = true);
    // The BMP file bytes; on failure outStream is emptied.
    Q_INVOKABLE bool SaveToStream(QByteArray& outStream);
    // --- end of BMP saving ---

    // --- JPEG saving through the raster bridge (clsImageMMXJpeg.cpp) ---
    // Quality is held to 30..100; without the bridge the answer is False.
    Q_INVOKABLE bool SaveToFile_JPG(const QString& FileName, int Quality = 60, bool PromptOverwrite = true);
    Q_INVOKABLE bool SaveToStream_JPG(QByteArray& outStream, int Quality = 60);
    // --- end of JPEG saving ---

    // --- Raster bridge tokens ---
    Q_INVOKABLE qint32 CreateGDIplusToken();
    Q_INVOKABLE bool DestroyGDIplusToken(qint32 Token);
    // --- end of raster bridge tokens ---

    // --- Targa saving (clsImageMMXTga.cpp) ---
    // Writes the image as a version 2 Targa file; asks before replacing an
    // existing file when PromptOverwrite is set.
    Q_INVOKABLE bool SaveToFile_TGA(const QString& FileName, bool Compress = false, bool ReduceBitDepth = false,
                                    bool AllowPreMultipliedPixels = false, bool PromptOverwrite = true);
    // The same Targa bytes into outStream; PromptOverwrite is not used.
    Q_INVOKABLE bool SaveToStream_TGA(QByteArray& outStream, bool Compress = false, bool ReduceBitDepth = false,
                                      bool AllowPreMultipliedPixels = false, bool PromptOverwrite = true);
    // --- end of Targa saving ---

    // ---- PNG saving and PNG properties (clsImageMMXPng.cpp) ----
    // Writes the image as PNG; asks before replacing an existing file.
    Q_INVOKABLE bool SaveToFile_PNG(const QString& FileName, bool PromptOverwrite = true);
    Q_INVOKABLE bool SaveToStream_PNG(QByteArray& outStream);
    // Sets a PNG property (ePngProperties); without a value removes it; -1 forgets all.
    Q_INVOKABLE bool PngPropertySet(int PropertyID, const QVariant& PropertyValue = QVariant(),
                                    const QString& Caption_Misc = QString());
    Q_INVOKABLE QVariant PngPropertyGet(int PropertyID, const QString& Caption_Misc = QString()) const;

private:
    friend class clsImageMMXPrivate;
    std::unique_ptr<clsImageMMXPrivate> d;
};
