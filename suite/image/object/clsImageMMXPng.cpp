#include <zeltwerk2010/ImageTypes.h>
#include <zeltwerk2010/ZeltPrompt.h>
#include <zeltwerk2010/clsImageMMX.h>

#include "codecs/png/clsPNGwriter.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTime>

namespace {

constexpr int kDefaultButton2 = 256;

// Clears the read-only attribute, then deletes.
bool deleteImageFile(const QString& fileName)
{
    QFile file(fileName);
    file.setPermissions(file.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    return file.remove();
}

// Empty names refuse; an existing file is replaced only after the user's Yes
// (when asked) and a successful delete.
bool prepareTarget(const QString& fileName, bool promptOverwrite)
{
    if (fileName.isEmpty())
        return false;
    if (!QFileInfo::exists(fileName))
        return true;
    if (promptOverwrite
        && zw::prompts().messageBox(QStringLiteral("Overwrite existing file?"),
                                    zw::PromptYesNo | zw::PromptQuestion | kDefaultButton2,
                                    QStringLiteral("Overwrite Confirmation"))
            != zw::PromptResultYes)
        return false;
    return deleteImageFile(fileName);
}

} // namespace

bool clsImageMMX::SaveToFile_PNG(const QString& FileName, bool PromptOverwrite)
{
    if (FileName.isEmpty() || !bits() || !prepareTarget(FileName, PromptOverwrite))
        return false;
    QByteArray unused;
    // The raster bridge, which would be tried first without properties, is not available.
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
