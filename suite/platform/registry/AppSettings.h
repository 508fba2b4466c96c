#pragma once

#include <QString>

// The per-user store of application settings: texts named by application,
// section and value name, kept in the current user's registry file.
namespace zw::registry {

QString getSetting(const QString& application, const QString& section, const QString& name,
                   const QString& defaultValue);
void saveSetting(const QString& application, const QString& section, const QString& name, const QString& value);

} // namespace zw::registry
