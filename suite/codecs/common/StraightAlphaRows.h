#pragma once

#include <QtGlobal>

// Works out what 32-bit B, G, R, A rows of unknown alpha meaning hold while a
// decoder writes them, so that no second pass over the whole picture is
// needed: all alpha 0 or all 255 is an opaque picture; rows where no colour
// exceeds its alpha are taken as premultiplied; anything else is straight
// alpha and is premultiplied (c × a \ 255) from the moment that is certain,
// the rows written before it once, the rest as they arrive.
//
// The rows handed over must lie next to one another in memory, in either
// direction (a picture stored bottom-up or top-down).
class StraightAlphaRows {
public:
    // The row was written and will not change.
    void take(uchar* row, qint64 pixels);
    // Settles the picture: whether it keeps alpha, and its image type
    // (imgBitmap, imgBmpPARGB or imgBmpARGB). Opaque rows get alpha 255.
    bool finish(int& imageType);

private:
    void premultiplyTaken();

    uchar* m_first = nullptr; // lowest address of the rows taken so far
    uchar* m_last = nullptr;  // one past the highest
    qint64 m_pixels = 0;
    qint64 m_zeroAlpha = 0;
    qint64 m_fullAlpha = 0;
    bool m_colourAboveAlpha = false;
    bool m_premultiplying = false;
};
