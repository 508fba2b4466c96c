#pragma once

#include <QtEndian>
#include <QtGlobal>

#include <cstring>

// Row conversions shared by the decoders that read stored B, G, R pixels.
namespace OpaqueRows {

constexpr quint32 OpaqueAlpha = 0xFF000000u;

inline quint32 loadU32(const uchar* p)
{
    quint32 value;
    std::memcpy(&value, p, sizeof value);
    return qFromLittleEndian(value);
}

inline void storeU32(uchar* p, quint32 value)
{
    value = qToLittleEndian(value);
    std::memcpy(p, &value, sizeof value);
}

// B, G, R triples to B, G, R, 255, four pixels from three whole words at a
// time, so that no byte past the row is read.
inline void expand24(const uchar* stored, uchar* target, int width)
{
    int i = 0;
    for (; i + 4 <= width; i += 4, stored += 12, target += 16) {
        const quint32 w0 = loadU32(stored);
        const quint32 w1 = loadU32(stored + 4);
        const quint32 w2 = loadU32(stored + 8);
        storeU32(target, w0 | OpaqueAlpha);
        storeU32(target + 4, (w0 >> 24) | (w1 << 8) | OpaqueAlpha);
        storeU32(target + 8, (w1 >> 16) | (w2 << 16) | OpaqueAlpha);
        storeU32(target + 12, (w2 >> 8) | OpaqueAlpha);
    }
    for (; i < width; ++i, stored += 3, target += 4) {
        target[0] = stored[0];
        target[1] = stored[1];
        target[2] = stored[2];
        target[3] = 255;
    }
}

} // namespace OpaqueRows
