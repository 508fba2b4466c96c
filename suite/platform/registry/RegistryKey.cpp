/*
 * Keeps registry keys as QSettings groups. A key's path is its escaped names joined by "/", and
 * its values are entries in that group, with the default value under "@". resolve walks the path
 * matching existing subkeys without regard to case. When creating, it adds names it does not find.
 * Values are stored as typed text. Each write syncs at once and then resets the file to owner-only
 * rights.
 */
#include "platform/registry/RegistryKey.h"

#include "Invariant.h"

#include "platform/registry/RegistryFiles.h"

#include <QFileInfo>

#include <array>
#include <utility>

namespace zw::registry {
namespace {

// Stored texts carry their type: numbers as "dword:" and eight hexadecimal
// digits; strings as they are, or behind "sz:" when they begin like a tag.
const QString DwordTag = QStringLiteral("dword:");
const QString StringTag = QStringLiteral("sz:");
constexpr int DwordDigits = 8;
constexpr int HexBase = 16;

const QChar KeySeparator = QLatin1Char('\\');
const QString DefaultValueEntry = QStringLiteral("@");
const QChar GroupSeparator = QLatin1Char('/');

struct RootName {
    quint32 number;
    const char* name;
};

constexpr std::array<RootName, 5> RootNames{{
    {ClassesRoot, "HKEY_CLASSES_ROOT"},
    {CurrentUser, "HKEY_CURRENT_USER"},
    {LocalMachine, "HKEY_LOCAL_MACHINE"},
    {Users, "HKEY_USERS"},
    {CurrentConfig, "HKEY_CURRENT_CONFIG"},
}};

// "/" separates groups in QSettings and "%" introduces our escapes; key names may hold both.
QString escapeName(const QString& name)
{
    // "%" is escaped first, so the escapes added after it are not escaped again. "@" is escaped so
    // a value named "@" cannot clash with the default value entry. For example, "a/b" becomes
    // "a%2Fb".
    QString escaped = name;
    escaped.replace(QLatin1Char('%'), QStringLiteral("%25"));
    escaped.replace(GroupSeparator, QStringLiteral("%2F"));
    escaped.replace(KeySeparator, QStringLiteral("%5C"));
    escaped.replace(DefaultValueEntry, QStringLiteral("%40"));
    return escaped;
}

QString unescapeName(const QString& escaped)
{
    QString name = escaped;
    name.replace(QStringLiteral("%2F"), QStringLiteral("/"));
    name.replace(QStringLiteral("%5C"), QStringLiteral("\\"));
    name.replace(QStringLiteral("%40"), DefaultValueEntry);
    // "%25" is undone last. A stored "%252F", which is a literal "%2F", then comes back as "%2F"
    // rather than "/".
    name.replace(QStringLiteral("%25"), QStringLiteral("%"));
    return name;
}

QString joinPath(const QString& parent, const QString& child)
{
    return parent.isEmpty() ? child : parent + GroupSeparator + child;
}

// The stored name matching `name`: the exact one, else one equal without regard to case.
std::optional<QString> matchName(const QStringList& storedNames, const QString& name)
{
    // An exact escaped match wins, so a key differing only in case is not chosen over an exact
    // one.
    const QString escaped = escapeName(name);
    if (storedNames.contains(escaped))
        return escaped;
    for (const QString& stored : storedNames)
        if (unescapeName(stored).compare(name, Qt::CaseInsensitive) == 0)
            return stored;
    return std::nullopt;
}

QStringList subkeysBelow(QSettings& file, const QString& path)
{
    if (path.isEmpty())
        return file.childGroups();
    file.beginGroup(path);
    QStringList names = file.childGroups();
    file.endGroup();
    return names;
}

// allKeys looks at every depth. A group counts as existing only if something is stored somewhere
// below it, since INI files keep no empty groups.
bool keyExists(QSettings& file, const QString& path)
{
    file.beginGroup(path);
    const bool hasContent = !file.allKeys().isEmpty();
    file.endGroup();
    return hasContent;
}

RegistryValue decode(const QString& stored)
{
    RegistryValue value;
    if (stored.startsWith(DwordTag)) {
        bool ok = false;
        // For example, "dword:0000002a" gives 42. A tag followed by invalid hex falls through and
        // is kept as text, tag included.
        const quint32 number = stored.mid(DwordTag.size()).toUInt(&ok, HexBase);
        if (ok) {
            value.type = RegistryValue::Type::Dword;
            value.number = number;
            return value;
        }
    }
    value.text = stored.startsWith(StringTag) ? stored.mid(StringTag.size()) : stored;
    return value;
}

QString encodeString(const QString& text)
{
    // Text that looks tagged is prefixed with "sz:". For example, "dword:5" is stored as
    // "sz:dword:5" and decoded back to "dword:5".
    return text.startsWith(DwordTag) || text.startsWith(StringTag) ? StringTag + text : text;
}

} // namespace

QString rootKeyName(quint32 root)
{
    for (const RootName& entry : RootNames)
        if (entry.number == root)
            return QLatin1String(entry.name);
    // An unknown root gives an empty name, which resolve rejects.
    return {};
}

QString defaultValueEntry(const QString& keyPlace)
{
    return joinPath(keyPlace, DefaultValueEntry);
}

RegistryKey::RegistryKey(std::shared_ptr<QSettings> file, QString settingsPath)
    : m_file(std::move(file)), m_path(std::move(settingsPath))
{
    ZW_INVARIANT(m_file && !m_path.isEmpty());
}

std::optional<RegistryKey> RegistryKey::resolve(quint32 root, const QString& path, bool create)
{
    const QString rootName = rootKeyName(root);
    // Empty parts are skipped, so doubled, leading or trailing backslashes do not matter. A path
    // with no names is rejected.
    const QStringList names = path.split(KeySeparator, Qt::SkipEmptyParts);
    // Reading never creates the root key's file.
    if (rootName.isEmpty() || names.isEmpty() || (!create && !QFileInfo::exists(rootKeyFileName(rootName))))
        return std::nullopt;
    std::shared_ptr<QSettings> file = openRootKey(rootName);
    QString settingsPath;
    for (const QString& name : names) {
        std::optional<QString> stored = matchName(subkeysBelow(*file, settingsPath), name);
        if (!stored && !create)
            return std::nullopt;
        // A missing name, which is only allowed when creating, is stored escaped with its case as
        // given.
        settingsPath = joinPath(settingsPath, stored.value_or(escapeName(name)));
    }
    // An opened key must hold some entry, or it counts as absent.
    if (!create && !keyExists(*file, settingsPath))
        return std::nullopt;
    return RegistryKey(std::move(file), settingsPath);
}

std::optional<RegistryKey> RegistryKey::open(quint32 root, const QString& path)
{
    return resolve(root, path, false);
}

std::optional<RegistryKey> RegistryKey::create(quint32 root, const QString& path)
{
    return resolve(root, path, true);
}

QStringList RegistryKey::namedValues() const
{
    m_file->beginGroup(m_path);
    QStringList stored = m_file->childKeys();
    m_file->endGroup();
    // The default value is left out, so the list holds only named values, in their escaped form.
    stored.removeAll(DefaultValueEntry);
    return stored;
}

std::optional<QString> RegistryKey::findValueKey(const QString& name) const
{
    const QString defaultValue = defaultValueEntry(m_path);
    // An empty name stands for the key's default value.
    if (name.isEmpty())
        return m_file->contains(defaultValue) ? std::optional<QString>(defaultValue) : std::nullopt;
    const std::optional<QString> match = matchName(namedValues(), name);
    return match ? std::optional<QString>(joinPath(m_path, *match)) : std::nullopt;
}

QString RegistryKey::valueKeyFor(const QString& name) const
{
    // Reusing an existing match regardless of case makes a write replace that value rather than
    // add a twin differing in case.
    return findValueKey(name).value_or(name.isEmpty() ? defaultValueEntry(m_path) : joinPath(m_path, escapeName(name)));
}

std::optional<RegistryValue> RegistryKey::value(const QString& name) const
{
    const std::optional<QString> key = findValueKey(name);
    if (!key)
        return std::nullopt;
    const QVariant stored = m_file->value(*key);
    // A hand-edited file may hold an unquoted list; it reads back as one text.
    return decode(stored.typeId() == QMetaType::QStringList ? stored.toStringList().join(QStringLiteral(", "))
                                                              : stored.toString());
}

bool RegistryKey::store(const QString& name, const QString& encoded)
{
    m_file->setValue(valueKeyFor(name), encoded);
    // Syncing before the status check makes write errors show up in the result.
    m_file->sync();
    restrictToOwner(*m_file);
    return m_file->status() == QSettings::NoError;
}

bool RegistryKey::setString(const QString& name, const QString& text)
{
    return store(name, encodeString(text));
}

bool RegistryKey::setDword(const QString& name, quint32 number)
{
    // For example, 42 is stored as "dword:0000002a".
    return store(name, DwordTag + QStringLiteral("%1").arg(number, DwordDigits, HexBase, QLatin1Char('0')));
}

bool RegistryKey::hasSubkeys() const
{
    m_file->beginGroup(m_path);
    const bool any = !m_file->childGroups().isEmpty();
    m_file->endGroup();
    return any;
}

bool RegistryKey::remove()
{
    // Entry by entry: removing the group by its name would take the parent's
    // value of the same name with it.
    m_file->beginGroup(m_path);
    // Names are relative to the group, so only this key's entries and subgroups go. With nothing
    // left, the key no longer exists for open.
    for (const QString& entry : m_file->childKeys() + m_file->childGroups())
        m_file->remove(entry);
    m_file->endGroup();
    m_file->sync();
    return m_file->status() == QSettings::NoError;
}

} // namespace zw::registry
