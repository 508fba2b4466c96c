#pragma once

#include <QtGlobal>
#include <vector>

// Up to 256 distinct 32-bit B, G, R, A pixel values, kept sorted as signed
// integers (binary search and insertion), for reducing an image to a palette.
class DistinctColours {
public:
    static constexpr int Capacity = 256;

    // Adds the value; false once a value beyond the capacity turns up.
    bool add(qint32 value);
    // Collects every pixel of a B, G, R, A buffer; false when there are too many colours.
    bool addPixels(const uchar* pixels, qint64 pixelCount);
    // Position of the value in sorted order, -1 when absent.
    int indexOf(qint32 value) const;
    const std::vector<qint32>& values() const { return m_values; }

private:
    std::vector<qint32> m_values;
};
