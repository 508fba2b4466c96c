/*
 * Lets a decoder write straight into an image object: it asks for an uncleared buffer, may drop
 * it, and finally records alpha and image type.
 */
#include "image/object/ImageDecodeTarget.h"

#include "image/object/clsImageMMXPrivate.h"

#include <zeltwerk2010/clsImageMMX.h>

uchar* ImageDecodeTarget::allocate(int width, int height)
{
    clsImageMMXPrivate& image = clsImageMMXPrivate::get(m_image);
    return image.InitializeUnclearedDIB(width, height) ? image.bits : nullptr;
}

void ImageDecodeTarget::release()
{
    m_image.DestroyDIB();
}

void ImageDecodeTarget::finish(bool alpha, int imageType)
{
    m_image.setAlpha(alpha);
    clsImageMMXPrivate::get(m_image).SetImageType(imageType);
}
