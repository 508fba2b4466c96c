#include "platform/registry/RegistryFiles.h"

#include <QDir>
#include <QStandardPaths>

namespace zw::registry {

QString rootFolder()
{
    const QString overridden = qEnvironmentVariable("ZW_REGISTRY_ROOT");
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/zeltwerk2010/registry");
}

std::unique_ptr<QSettings> openRootKey(const QString& rootKeyName)
{
    const QString folder = rootFolder();
    QDir().mkpath(folder);
    return std::make_unique<QSettings>(folder + QLatin1Char('/') + rootKeyName + QStringLiteral(".ini"),
                                       QSettings::IniFormat);
}

} // namespace zw::registry
