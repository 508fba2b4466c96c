#pragma once

#include "codecs/common/DecodeTarget.h"

class clsImageMMX;

// An image object as the target of a decoder.
class ImageDecodeTarget : public DecodeTarget {
public:
    explicit ImageDecodeTarget(clsImageMMX& image) : m_image(image) {}

    uchar* allocate(int width, int height) override;
    void release() override;
    void finish(bool alpha, int imageType) override;

private:
    clsImageMMX& m_image;
};
