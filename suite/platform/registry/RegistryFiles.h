#pragma once

#include <QSettings>
#include <QString>

#include <memory>

// The registry of this platform: one INI file per root key ("HKEY_CLASSES_ROOT.ini")
// in a folder below the user's configuration folder, or in the folder named by
// the environment variable ZW_REGISTRY_ROOT (tests). The folder and the files
// are readable by their owner only: they may hold passwords.
namespace zw::registry {

QString rootFolder();
QString rootKeyFileName(const QString& rootKeyName);
std::unique_ptr<QSettings> openRootKey(const QString& rootKeyName);
// Keeps a root key's file readable by its owner only after a write.
void restrictToOwner(const QSettings& rootKey);

} // namespace zw::registry
