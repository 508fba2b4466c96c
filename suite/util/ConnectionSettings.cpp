/*
 * Maps setting indices to value names and defaults per group, reads and writes them in the
 * settings store, and builds ODBC and OLE DB connection strings from the stored values. Reading
 * and writing both resolve names through connectionSetting, so a value is saved under the name it
 * is read from.
 */
#include "util/ConnectionSettings.h"

#include "platform/registry/AppSettings.h"

#include <array>

namespace zw::util {
namespace {

const QString OtherIndexDefault = QStringLiteral("0");

struct IndexEntry {
    int index;
    const char* name;
    const char* mySqlDefault;
    const char* msSqlDefault; // null: an ordinary index in this group
};

// An entry whose default is null for the requested group is passed over. So Provider (-1) exists
// only for SQL Server, and indices 6 to 11 exist only for MySQL.
constexpr std::array<IndexEntry, 13> Indices{{
    {-1, "Provider", nullptr, "SQLNCLI.1"},
    {0, "Host", "localhost", "localhost"},
    {1, "User Name", "root", "root"},
    {2, "Password", "", ""},
    {3, "Database", "", ""},
    {4, "Port", "", ""},
    {5, "ColorScheme", "0", "0"},
    {6, "ColorScheme", "0", nullptr},
    {7, "ReportTitle", "", nullptr},
    {8, "ReportFileName", "", nullptr},
    {9, "SQLDataSource", "", nullptr},
    {10, "ConnectionString", "", nullptr},
    {11, "MySQLDatabase", "1", nullptr},
}};

QString groupName(ConnectionGroup group)
{
    return group == ConnectionGroup::MySql ? QStringLiteral("MySQL Connection") : QStringLiteral("MSSQL Connection");
}

// A value that would end its attribute early or change its meaning stands in
// quotes: braces for ODBC (MySQL), double quotes for OLE DB (SQL Server).
QString attributeValue(ConnectionGroup group, const QString& value)
{
    const bool odbc = group == ConnectionGroup::MySql;
    const QChar open = odbc ? QLatin1Char('{') : QLatin1Char('"');
    const QChar close = odbc ? QLatin1Char('}') : QLatin1Char('"');
    // Leading or trailing white space also forces quotes, while an empty value is returned as it
    // is.
    const bool needsQuotes = value.contains(QLatin1Char(';')) || value.startsWith(open)
                             || (!odbc && value.startsWith(QLatin1Char('\''))) || value != value.trimmed();
    if (!needsQuotes)
        return value;
    QString quoted = value;
    // The closing quote is doubled inside: for MySQL, "a;b}" becomes "{a;b}}}".
    quoted.replace(close, QString(2, close));
    return open + quoted + close;
}

QString attributes(ConnectionGroup group, const QString& appName, const std::initializer_list<const char*>& keys)
{
    QString text;
    int index = 0;
    // Keys pair with indices counted from 0 in list order, so the keys must follow Host, User
    // Name, Password, Database, Port.
    for (const char* key : keys)
        text += QLatin1String(key) + attributeValue(group, readConnectionSetting(group, appName, index++))
                + QLatin1Char(';');
    return text;
}

} // namespace

ConnectionSetting connectionSetting(ConnectionGroup group, const QVariant& index)
{
    const QString text = index.toString();
    for (const IndexEntry& entry : Indices) {
        if (QString::number(entry.index) != text)
            continue;
        const char* fallback = group == ConnectionGroup::MySql ? entry.mySqlDefault : entry.msSqlDefault;
        if (fallback)
            return {QLatin1String(entry.name), QLatin1String(fallback)};
    }
    // Any other index, or one with no default in this group, uses its own text as the value name
    // with default "0": MsSql index 7 reads the value named "7".
    return {text, OtherIndexDefault};
}

QString readConnectionSetting(ConnectionGroup group, const QString& appName, const QVariant& index)
{
    const ConnectionSetting setting = connectionSetting(group, index);
    return zw::registry::getSetting(groupName(group), appName, setting.name, setting.defaultValue);
}

void writeConnectionSetting(ConnectionGroup group, const QString& appName, const QVariant& index,
                            const QString& value)
{
    zw::registry::saveSetting(groupName(group), appName, connectionSetting(group, index).name, value);
}

QString mySqlConnectionString(const QString& appName)
{
    // With every stored value equal to its default, this gives "DRIVER={MySQL ODBC 3.51
    // Driver};SERVER=localhost;UID=root;PWD=;DATABASE=;PORT=;".
    return QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver};")
           + attributes(ConnectionGroup::MySql, appName, {"SERVER=", "UID=", "PWD=", "DATABASE=", "PORT="});
}

QString msSqlConnectionString(const QString& appName)
{
    const ConnectionGroup group = ConnectionGroup::MsSql;
    // The provider comes from index -1 (default "SQLNCLI.1"), and no PORT attribute follows.
    return QStringLiteral("PROVIDER=") + attributeValue(group, readConnectionSetting(group, appName, -1))
           + QLatin1Char(';') + attributes(group, appName, {"SERVER=", "UID=", "PWD=", "DATABASE="});
}

} // namespace zw::util
