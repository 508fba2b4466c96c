/*
 * Saves the image as PNG to a file or a byte array, choosing between the library's own encoder and
 * the raster bridge, and keeps the PNG property store that only the own encoder writes. Saving
 * tries one encoder and falls back to the other when the first fails. Setting a property creates
 * the store on demand, clearing all properties drops it, and reading without a store yields fixed
 * defaults.
 */
#include <zeltwerk2010/ImageTypes.h>
#include <zeltwerk2010/clsImageMMX.h>

#include "codecs/png/clsPNGwriter.h"
#include "image/bridge/clsGDIPlus.h"
#include "image/object/ImageFileTarget.h"
#include "image/object/OutOfMemory.h"
#include "image/object/clsImageMMXPrivate.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {

bool saveWithBridge(clsImageMMX& image, const QString& fileName, QByteArray& stream)
{
    // Without the bridge this fails, so savePng falls back to the own encoder.
    if (!image.isGDIplusEnabled())
        return false;
    std::unique_ptr<clsGDIPlus> temporary;
    // Uses the kept bridge, or one held by temporary only for this call.
    return clsImageMMXPrivate::get(image).bridgeForCall(temporary).SaveToPNG(fileName, stream, image, image.gdiToken());
}

// Only the own encoder writes the properties, so with a property store it
// goes first; otherwise the raster bridge does, and either is the other's fallback.
bool savePng(clsImageMMX& image, clsPNGwriter* properties, const QString& fileName, QByteArray& stream)
{
    if (properties)
        return properties->Save(image, fileName, stream) || saveWithBridge(image, fileName, stream);
    return saveWithBridge(image, fileName, stream) || clsPNGwriter().Save(image, fileName, stream);
}

} // namespace

bool clsImageMMX::SaveToFile_PNG(const QString& FileName, bool PromptOverwrite)
{
    return zw::failSafe(false, [&] {
        // Nothing is written for an empty name, an image without pixels, or a target that
        // ImageFileTarget::clear refuses.
        if (FileName.isEmpty() || !d->bits || !ImageFileTarget::clear(FileName, PromptOverwrite))
            return false;
        QByteArray unused;
        return savePng(*this, d->pngProperties.get(), FileName, unused);
    });
}

bool clsImageMMX::SaveToStream_PNG(QByteArray& outStream)
{
    return zw::failSafe(false, [&] {
        if (!d->bits) {
            outStream.clear();
            return false;
        }
        return savePng(*this, d->pngProperties.get(), QString(), outStream);
    });
}

bool clsImageMMX::PngPropertySet(int PropertyID, const QVariant& PropertyValue, const QString& Caption_Misc)
{
    return zw::failSafe(false, [&] {
        // Clearing all properties drops the whole store.
        if (PropertyID == zw::pngProp_ClearProps) {
            d->pngProperties.reset();
            return true;
        }
        // An invalid value clears the one property; this is false when no store exists.
        if (!PropertyValue.isValid())
            return d->pngProperties && d->pngProperties->PropertyClear(PropertyID, Caption_Misc);
        // A new store is adopted only after its first set succeeds, so a failed set leaves the
        // image without one.
        auto store = d->pngProperties ? d->pngProperties : std::make_shared<clsPNGwriter>();
        if (!store->PropertySet(PropertyID, PropertyValue, Caption_Misc))
            return false;
        d->pngProperties = store;
        return true;
    });
}

QVariant clsImageMMX::PngPropertyGet(int PropertyID, const QString& Caption_Misc) const
{
    if (d->pngProperties)
        return d->pngProperties->PropertyGet(PropertyID, Caption_Misc);
    // Without a store these defaults come back: -1 for the background colour, 1899-12-30 at
    // midnight for the modification time, otherwise an empty string.
    if (PropertyID == zw::pngProp_DefaultBkgColor)
        return qint32(-1);
    if (PropertyID == zw::pngProp_DateTimeModified)
        return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    return QString();
}
