// ==========================================================================
// JPEG saving. JPEG is written only through the raster bridge; without it
// both members answer False. The bridge holds the quality to 30..100.
// ==========================================================================
#include <zeltwerk2010/clsImageMMX.h>

#include "image/bridge/clsGDIPlus.h"
#include "image/object/ImageFileTarget.h"
#include "image/object/OutOfMemory.h"

bool clsImageMMX::SaveToFile_JPG(const QString& FileName, int Quality, bool PromptOverwrite)
{
    return zw::failSafe(false, [&] {
        if (FileName.isEmpty() || !m_bits || !isGDIplusEnabled() || !ImageFileTarget::clear(FileName, PromptOverwrite))
            return false;
        std::unique_ptr<clsGDIPlus> temporary;
        QByteArray unused;
        return bridgeForCall(temporary).SaveToJPG(FileName, unused, *this, Quality, m_gdiToken);
    });
}

bool clsImageMMX::SaveToStream_JPG(QByteArray& outStream, int Quality)
{
    return zw::failSafe(false, [&] {
        if (!m_bits || !isGDIplusEnabled())
            return false;
        std::unique_ptr<clsGDIPlus> temporary;
        return bridgeForCall(temporary).SaveToJPG(QString(), outStream, *this, Quality, m_gdiToken);
    });
}
