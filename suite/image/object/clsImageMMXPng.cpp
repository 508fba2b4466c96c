#include <zeltwerk2010/ImageTypes.h>
#include <zeltwerk2010/clsImageMMX.h>

#include "codecs/png/clsPNGwriter.h"
#include "image/object/ImageFileTarget.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

bool clsImageMMX::SaveToFile_PNG(const QString& FileName, bool PromptOverwrite)
{
    if (FileName.isEmpty() || !bits() || !ImageFileTarget::clear(FileName, PromptOverwrite))
        return false;
    QByteArray unused;
    // Always our own encoder: the raster bridge is not tried first yet.
    if (m_pngProperties)
        return m_pngProperties->Save(*this, FileName, unused);
    return clsPNGwriter().Save(*this, FileName, unused);
}

bool clsImageMMX::SaveToStream_PNG(QByteArray& outStream)
{
    if (!bits()) {
        outStream.clear();
        return false;
    }
    if (m_pngProperties)
        return m_pngProperties->Save(*this, QString(), outStream);
    return clsPNGwriter().Save(*this, QString(), outStream);
}

bool clsImageMMX::PngPropertySet(int PropertyID, const QVariant& PropertyValue, const QString& Caption_Misc)
{
    if (PropertyID == zw::pngProp_ClearProps) {
        m_pngProperties.reset();
        return true;
    }
    if (!PropertyValue.isValid())
        return m_pngProperties && m_pngProperties->PropertyClear(PropertyID, Caption_Misc);
    auto store = m_pngProperties ? m_pngProperties : std::make_shared<clsPNGwriter>();
    if (!store->PropertySet(PropertyID, PropertyValue, Caption_Misc))
        return false;
    m_pngProperties = store;
    return true;
}

QVariant clsImageMMX::PngPropertyGet(int PropertyID, const QString& Caption_Misc) const
{
    if (m_pngProperties)
        return m_pngProperties->PropertyGet(PropertyID, Caption_Misc);
    if (PropertyID == zw::pngProp_DefaultBkgColor)
        return qint32(-1);
    if (PropertyID == zw::pngProp_DateTimeModified)
        return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    return QString();
}
