// ==========================================================================
// JPEG saving. JPEG is written only through the raster bridge; without it
// both members answer False. The bridge holds the quality to 30..100.
// ==========================================================================
#include <zeltwerk2010/clsImageMMX.h>

#include "image/bridge/clsGDIPlus.h"
#include "image/object/ImageFileTarget.h"
#include "image/object/OutOfMemory.h"
#include "image/object/clsImageMMXPrivate.h"

// Both members need pixels and an enabled bridge, then give the image, the quality and d->gdiToken
// to the bridge's SaveToJPG, each filling only its own output: the file member passes an empty
// byte array, the stream member an empty file name.
bool clsImageMMX::SaveToFile_JPG(const QString& FileName, int Quality, bool PromptOverwrite)
{
    return zw::failSafe(false, [&] {
        // clear is tested last, so it runs only after the name, pixels and bridge have passed.
        if (FileName.isEmpty() || !d->bits || !isGDIplusEnabled() || !ImageFileTarget::clear(FileName, PromptOverwrite))
            return false;
        std::unique_ptr<clsGDIPlus> temporary;
        QByteArray unused;
        return d->bridgeForCall(temporary).SaveToJPG(FileName, unused, *this, Quality, d->gdiToken);
    });
}

bool clsImageMMX::SaveToStream_JPG(QByteArray& outStream, int Quality)
{
    return zw::failSafe(false, [&] {
        if (!d->bits || !isGDIplusEnabled())
            return false;
        std::unique_ptr<clsGDIPlus> temporary;
        return d->bridgeForCall(temporary).SaveToJPG(QString(), outStream, *this, Quality, d->gdiToken);
    });
}
