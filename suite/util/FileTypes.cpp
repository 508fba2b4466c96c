/*
 * Answers a listing's questions about a file type per extension, caching each answer under the
 * extension in lower case so that each is worked out once per FileTypes object. typeOf asks the
 * MIME database about the name "x." plus the extension and keeps the first match's name and
 * comment, else application/octet-stream with no comment. iconIndex and description both build on
 * typeOf, and description first tries the registry.
 */
#include "util/FileTypes.h"

#include "platform/registry/RegistryKey.h"
#include "util/SystemImageList.h"

namespace zw::util {
namespace {

// The single space that extensionOf returns for names without an extension; typeOf skips the MIME
// lookup for it.
const QString NoExtension = QStringLiteral(" ");
const QString FallbackSuffix = QStringLiteral(" File");
const QString UnknownMime = QStringLiteral("application/octet-stream");

// Gives the default (unnamed) value of a classes-root key when it is a string, and empty text when
// the key does not open, has no default value or holds another type.
QString defaultValueOf(const QString& keyName)
{
    using namespace zw::registry;
    const std::optional<RegistryKey> key = RegistryKey::open(ClassesRoot, keyName);
    const std::optional<RegistryValue> value = key ? key->value(QString()) : std::nullopt;
    return value && value->type == RegistryValue::Type::String ? value->text : QString();
}

} // namespace

QString FileTypes::extensionOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // For "archive." the dot is the last character, so it counts as no extension, the same as
    // "README".
    if (dot < 0 || dot == name.size() - 1)
        return NoExtension;
    return name.mid(dot + 1);
}

const FileTypes::TypeInfo& FileTypes::typeOf(const QString& extension)
{
    const QString key = extension.toLower();
    auto found = m_types.constFind(key);
    if (found != m_types.constEnd())
        return *found;
    TypeInfo info{UnknownMime, QString()};
    if (extension != NoExtension) {
        const QList<QMimeType> types = m_mimeDatabase.mimeTypesForFileName(QStringLiteral("x.") + extension);
        if (!types.isEmpty()) {
            info.mimeName = types.first().name();
            info.mimeComment = types.first().comment();
        }
    }
    return *m_types.insert(key, info);
}

int FileTypes::iconIndex(const QString& extension)
{
    const QString key = extension.toLower();
    auto found = m_icons.constFind(key);
    if (found != m_icons.constEnd())
        return *found;
    // When the MIME type names no icon, the MIME name itself is looked up in the image list, and
    // whatever index comes back is cached.
    QString iconName = m_mimeDatabase.mimeTypeForName(typeOf(extension).mimeName).iconName();
    if (iconName.isEmpty())
        iconName = typeOf(extension).mimeName;
    return *m_icons.insert(key, SystemImageList::instance().indexOf(iconName));
}

QString FileTypes::registeredDescription(const QString& extension) const
{
    // The extension's key holds a program identifier, and that identifier's own key holds the
    // description; an empty identifier ends the lookup.
    const QString programId = defaultValueOf(QLatin1Char('.') + extension);
    return programId.isEmpty() ? QString() : defaultValueOf(programId);
}

QString FileTypes::description(const QString& extension)
{
    const QString key = extension.toLower();
    auto found = m_descriptions.constFind(key);
    if (found != m_descriptions.constEnd())
        return *found;
    QString text = registeredDescription(extension);
    if (text.isEmpty())
        text = typeOf(extension).mimeComment;
    // For example, "dat" with no registered or MIME text gives "DAT File".
    if (text.isEmpty())
        text = extension.toUpper() + FallbackSuffix;
    return *m_descriptions.insert(key, text);
}

} // namespace zw::util
