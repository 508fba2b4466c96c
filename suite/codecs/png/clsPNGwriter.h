#pragma once

#include "codecs/png/PngPropertyStore.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

class clsImageMMX;

// PNG encoder of the image object, and the store of the PNG properties it
// writes into every PNG it produces.
class clsPNGwriter {
public:
    // Writes the image to fileName when it is not empty, else into outStream
    // (replaced). False, with no file or bytes left behind, on any failure.
    bool Save(const clsImageMMX& image, const QString& fileName, QByteArray& outStream) const;

    bool PropertySet(int propertyId, const QVariant& value, const QString& keyword)
    {
        return m_properties.set(propertyId, value, keyword);
    }
    QVariant PropertyGet(int propertyId, const QString& keyword) const { return m_properties.get(propertyId, keyword); }
    bool PropertyClear(int propertyId, const QString& keyword) { return m_properties.clear(propertyId, keyword); }

private:
    PngPropertyStore m_properties;
};
