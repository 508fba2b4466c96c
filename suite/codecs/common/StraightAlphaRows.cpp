/*
 * Tracks the span of rows a decoder hands over and their alpha counts, and premultiplies in place
 * once the rows are known to be straight alpha. finish then names the image type from the counts.
 */
#include "codecs/common/StraightAlphaRows.h"

#include "Invariant.h"
#include "codecs/common/AlphaRows.h"

#include <zeltwerk2010/ImageTypes.h>

#include <algorithm>

using AlphaRows::AlphaByte;
using AlphaRows::FullAlpha;

void StraightAlphaRows::take(uchar* row, qint64 pixels)
{
    uchar* const end = row + pixels * 4;
    // A new row must join the span at one end, so m_first to m_last stays one contiguous block for
    // premultiplyTaken and finish.
    ZW_INVARIANT(!m_first || end == m_first || row == m_last);
    m_first = m_first ? std::min(m_first, row) : row;
    m_last = std::max(m_last, end);
    m_pixels += pixels;
    if (m_premultiplying) {
        AlphaRows::premultiply(row, row, pixels);
        return;
    }
    AlphaRows::AlphaCounts counts;
    AlphaRows::countAlpha(row, pixels, counts);
    m_zeroAlpha += counts.zeroAlpha;
    m_fullAlpha += counts.fullAlpha;
    m_colourAboveAlpha |= counts.colourAboveAlpha;
    // A colour above its alpha in a picture that is not all alpha 0 can only
    // be straight alpha; neither fact can change with later rows.
    if (m_colourAboveAlpha && m_zeroAlpha < m_pixels)
        premultiplyTaken();
}

void StraightAlphaRows::premultiplyTaken()
{
    m_premultiplying = true;
    AlphaRows::premultiply(m_first, m_first, (m_last - m_first) / 4);
}

bool StraightAlphaRows::finish(int& imageType)
{
    if (m_premultiplying) {
        imageType = zw::imgBmpARGB;
        return true;
    }
    // A picture whose alpha is all zero keeps its colours and gets alpha 255; false says the image
    // carries no alpha.
    if (m_zeroAlpha == m_pixels || m_fullAlpha == m_pixels) {
        imageType = zw::imgBitmap;
        if (m_fullAlpha != m_pixels)
            for (uchar* p = m_first; p < m_last; p += 4)
                p[AlphaByte] = FullAlpha;
        return false;
    }
    imageType = zw::imgBmpPARGB;
    return true;
}
