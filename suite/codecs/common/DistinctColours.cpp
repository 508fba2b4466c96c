/*
 * Collects up to Capacity distinct pixel values in a sorted vector searched by binary search, so
 * that indexOf gives each colour its palette position.
 */
#include "codecs/common/DistinctColours.h"

#include <QtEndian>

#include <algorithm>

bool DistinctColours::add(qint32 value)
{
    const auto at = std::lower_bound(m_values.begin(), m_values.end(), value);
    if (at != m_values.end() && *at == value)
        return true;
    if (int(m_values.size()) == Capacity)
        return false;
    m_values.insert(at, value);
    return true;
}

bool DistinctColours::addPixels(const uchar* pixels, qint64 pixelCount)
{
    qint32 previous = 0;
    for (qint64 i = 0; i < pixelCount; ++i) {
        const qint32 value = qFromLittleEndian<qint32>(pixels + i * 4);
        // Skips a pixel equal to its neighbour, saving a search on runs; the i > 0 test keeps a
        // first pixel of value 0 from being skipped.
        if (i > 0 && value == previous)
            continue;
        if (!add(value))
            return false;
        previous = value;
    }
    return true;
}

int DistinctColours::indexOf(qint32 value) const
{
    const auto at = std::lower_bound(m_values.begin(), m_values.end(), value);
    return (at != m_values.end() && *at == value) ? int(at - m_values.begin()) : -1;
}
