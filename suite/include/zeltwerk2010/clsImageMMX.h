#pragma once

#include <zeltwerk2010/Export.h>
#include <zeltwerk2010/ImageTypes.h>

#include <QByteArray>
#include <QObject>
#include <QVariant>
#include <memory>
#include <vector>

class clsPNGwriter;

// The 32-bit image object: one image with per-pixel alpha.
// Pixels: 4 bytes each in memory order B, G, R, A, premultiplied by alpha
// (c * a / 255, integer division), rows bottom-up, stride Width * 4.
class ZW_EXPORT clsImageMMX : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Alpha READ Alpha WRITE setAlpha)
    Q_PROPERTY(int ImageType READ ImageType)
    Q_PROPERTY(int Width READ Width)
    Q_PROPERTY(int Height READ Height)
    Q_PROPERTY(qint64 BitsPointer READ BitsPointer)
    Q_PROPERTY(int scanWidth READ scanWidth)

public:
    explicit clsImageMMX(QObject* parent = nullptr);
    ~clsImageMMX() override;

    bool Alpha() const { return m_alpha; }
    void setAlpha(bool value) { m_alpha = value; }
    int ImageType() const { return m_imageType; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    qint64 BitsPointer() const { return reinterpret_cast<qint64>(bits()); }
    int scanWidth() const { return m_width * 4; }

    // Typed access to the pixel buffer for library code; null when empty.
    uchar* bits();
    const uchar* bits() const;

    Q_INVOKABLE bool InitializeDIB(int Width, int Height);
    Q_INVOKABLE void DestroyDIB();
    Q_INVOKABLE void EraseDIB();

    // Operations for the decoders and encoders inside the library.
    void SetImageType(int value) { m_imageType = value; }
    void SetOriginalFormat(const QByteArray& bytes) { m_originalFormat = bytes; }

    // ---- PNG saving and PNG properties (clsImageMMXPng.cpp) ----
    // Writes the image as PNG; asks before replacing an existing file.
    Q_INVOKABLE bool SaveToFile_PNG(const QString& FileName, bool PromptOverwrite = true);
    Q_INVOKABLE bool SaveToStream_PNG(QByteArray& outStream);
    // Sets a PNG property (ePngProperties); without a value removes it; -1 forgets all.
    Q_INVOKABLE bool PngPropertySet(int PropertyID, const QVariant& PropertyValue = QVariant(),
                                    const QString& Caption_Misc = QString());
    Q_INVOKABLE QVariant PngPropertyGet(int PropertyID, const QString& Caption_Misc = QString()) const;

private:
    // The PNG property store, created by the first property set.
    std::shared_ptr<clsPNGwriter> m_pngProperties;
    // ---- end of PNG members ----

    std::vector<uchar> m_pixels;
    int m_width = 0;
    int m_height = 0;
    bool m_alpha = false;
    int m_imageType = zw::imgError;
    QByteArray m_originalFormat;
};
