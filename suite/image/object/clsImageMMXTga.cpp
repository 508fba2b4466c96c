/*
 * Saves the image as TGA to a file or byte array through a fresh clsTGAparser, passing on
 * compression, bit-depth reduction and whether premultiplied pixels may be written as they are.
 */
#include <zeltwerk2010/clsImageMMX.h>

#include "codecs/tga/clsTGAparser.h"
#include "image/object/ImageFileTarget.h"
#include "image/object/OutOfMemory.h"
#include "image/object/clsImageMMXPrivate.h"

bool clsImageMMX::SaveToFile_TGA(const QString& FileName, bool Compress, bool ReduceBitDepth,
                                 bool AllowPreMultipliedPixels, bool PromptOverwrite)
{
    return zw::failSafe(false, [&] {
        // Fails before any writing for an empty name, missing pixels or a target that cannot be
        // cleared.
        if (FileName.isEmpty() || !d->bits || !ImageFileTarget::clear(FileName, PromptOverwrite))
            return false;
        QByteArray bytes;
        return clsTGAparser().SaveAsTGA(FileName, bytes, *this, AllowPreMultipliedPixels, Compress, ReduceBitDepth);
    });
}

bool clsImageMMX::SaveToStream_TGA(QByteArray& outStream, bool Compress, bool ReduceBitDepth,
                                   bool AllowPreMultipliedPixels, bool)
{
    return zw::failSafe(false, [&] {
        return clsTGAparser().SaveAsTGA(QString(), outStream, *this, AllowPreMultipliedPixels, Compress, ReduceBitDepth);
    });
}
