#pragma once

#include <QHash>
#include <QMimeDatabase>
#include <QString>

#include <memory>

namespace zw::registry {
class RegistryKey;
}

// What a listing shows of a file's type, looked up once per extension and
// kept for the listing: the icon index, and the type description, which is
// the one registered for the extension in the classes root (".txt" naming a
// key whose default value is the description), else the MIME type's comment,
// else the extension in capitals followed by " File".
namespace zw::util {

class FileTypes {
public:
    // The text after the last "." of a name; a single space when there is none
    // or the name ends with ".".
    static QString extensionOf(const QString& name);

    int iconIndex(const QString& extension);
    QString description(const QString& extension);

private:
    struct TypeInfo {
        QString mimeName;
        QString mimeComment;
    };
    const TypeInfo& typeOf(const QString& extension);
    QString registeredDescription(const QString& extension) const;

    QMimeDatabase m_mimeDatabase;
    QHash<QString, TypeInfo> m_types;
    QHash<QString, int> m_icons;
    QHash<QString, QString> m_descriptions;
};

} // namespace zw::util
