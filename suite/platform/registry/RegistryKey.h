#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// Keys and typed values of the registry files. A key path is a list of names
// separated by backslashes below a predefined root key; names of keys and of
// values compare without regard to case. A key is a group of the file; its
// named values are the group's entries, its default value (empty value name)
// the entry "@", which no escaped name can be, and its subkeys the group's
// subgroups. So a value and a subkey of the same name never share a place, and
// a subkey holding only a default value still counts as a subkey.
namespace zw::registry {

// The predefined root keys by their numbers.
enum RootKey : quint32 {
    ClassesRoot = 0x80000000u,
    CurrentUser = 0x80000001u,
    LocalMachine = 0x80000002u,
    Users = 0x80000003u,
    CurrentConfig = 0x80000005u,
};

// "HKEY_CLASSES_ROOT" and so on, or empty for a number that names no root key.
QString rootKeyName(quint32 root);

// The file entry of the default value of the key placed at `keyPlace` (escaped
// names joined by "/"), for writers that fill a root key's file directly.
QString defaultValueEntry(const QString& keyPlace);

struct RegistryValue {
    enum class Type { String, Dword };
    Type type = Type::String;
    QString text;       // a String value
    quint32 number = 0; // a Dword value
};

class RegistryKey {
public:
    // The existing key, or nothing.
    static std::optional<RegistryKey> open(quint32 root, const QString& path);
    // The key, created together with its missing parents, or nothing when the
    // root is unknown or the path names no key.
    static std::optional<RegistryKey> create(quint32 root, const QString& path);

    std::optional<RegistryValue> value(const QString& name) const;
    bool setString(const QString& name, const QString& text);
    bool setDword(const QString& name, quint32 number);
    bool hasSubkeys() const;
    // Removes the key with its values and subkeys.
    bool remove();

private:
    RegistryKey(std::shared_ptr<QSettings> file, QString settingsPath);
    static std::optional<RegistryKey> resolve(quint32 root, const QString& path, bool create);
    QStringList namedValues() const;
    std::optional<QString> findValueKey(const QString& name) const;
    QString valueKeyFor(const QString& name) const;
    bool store(const QString& name, const QString& encoded);

    std::shared_ptr<QSettings> m_file;
    QString m_path; // the key's place in the file: escaped names joined by "/"
};

} // namespace zw::registry
