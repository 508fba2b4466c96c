#pragma once

#include <QString>
#include <QVariant>

// The two groups of database connection settings that client programs keep
// per application in the per-user settings store, with their defaults and
// the connection strings built from them.
namespace zw::util {

enum class ConnectionGroup { MySql, MsSql };

// The value name and default of a setting index (compared as text).
struct ConnectionSetting {
    QString name;
    QString defaultValue;
};
ConnectionSetting connectionSetting(ConnectionGroup group, const QVariant& index);

QString readConnectionSetting(ConnectionGroup group, const QString& appName, const QVariant& index);
void writeConnectionSetting(ConnectionGroup group, const QString& appName, const QVariant& index,
                            const QString& value);

QString mySqlConnectionString(const QString& appName);
QString msSqlConnectionString(const QString& appName);

} // namespace zw::util
