#pragma once

#include <QtGlobal>

// Layout constants of the Targa file format shared by the reader and the writer.
namespace tga {

constexpr int HeaderSize = 18;
constexpr int FooterSize = 26;
constexpr int ExtensionAreaSize = 495;
constexpr int ExtensionAttributesTypeOffset = 494;
// The footer ends with this text and a zero byte.
constexpr char FooterSignature[] = "TRUEVISION-XFILE.";
constexpr int FooterSignatureLength = 17;

enum ImageKind { ColourMapped = 1, TrueColour = 2, Grey = 3 };
constexpr int RunLengthFlag = 8;

// Descriptor byte.
constexpr int AttributeBitsMask = 0x0F;
constexpr int RightToLeftBit = 0x10;
constexpr int TopToBottomBit = 0x20;

// Attributes types of the extension area.
constexpr int AttributesPremultiplied = 4;

// Run-length packets.
constexpr int RunPacketBit = 0x80;
constexpr int MaxPacketPixels = 128;

inline quint16 readU16(const uchar* p)
{
    return quint16(p[0] | (p[1] << 8));
}

inline qint16 readI16(const uchar* p)
{
    return qint16(readU16(p));
}

inline quint32 readU32(const uchar* p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

// Bytes per stored value for a depth of 8, 15, 16, 24 or 32 bits.
inline int bytesForDepth(int bits)
{
    return (bits + 7) / 8;
}

inline bool isValidDepth(int bits)
{
    return bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

} // namespace tga
