#pragma once

#include <zeltwerk2010/Export.h>

#include <QString>
#include <stdexcept>

// The one exception type the library raises to its clients: a COM-style
// error with a number, the raising member as source, and a description.
class ZW_EXPORT ZeltError : public std::runtime_error {
public:
    ZeltError(qint32 number, QString source, QString description);

    qint32 number() const noexcept { return m_number; }
    const QString& source() const noexcept { return m_source; }
    const QString& description() const noexcept { return m_description; }

private:
    qint32 m_number;
    QString m_source;
    QString m_description;
};
