/*
 * Reads and writes text settings under the current user's key "Software\Application
 * Settings\application\section". Reading never creates keys or files. Writing creates the missing
 * keys along the path.
 */
#include "platform/registry/AppSettings.h"

#include "platform/registry/RegistryKey.h"

namespace zw::registry {
namespace {

const QString StoreKey = QStringLiteral("Software\\Application Settings");

QString sectionKey(const QString& application, const QString& section)
{
    return StoreKey + QLatin1Char('\\') + application + QLatin1Char('\\') + section;
}

} // namespace

QString getSetting(const QString& application, const QString& section, const QString& name,
                   const QString& defaultValue)
{
    const std::optional<RegistryKey> key = RegistryKey::open(CurrentUser, sectionKey(application, section));
    const std::optional<RegistryValue> value = key ? key->value(name) : std::nullopt;
    if (!value)
        return defaultValue;
    // Number values read back as decimal text, so a stored dword of 42 reads "42".
    return value->type == RegistryValue::Type::Dword ? QString::number(value->number) : value->text;
}

void saveSetting(const QString& application, const QString& section, const QString& name, const QString& value)
{
    // A failure to create the key or to write the value is not reported to the caller.
    if (std::optional<RegistryKey> key = RegistryKey::create(CurrentUser, sectionKey(application, section)))
        key->setString(name, value);
}

} // namespace zw::registry
