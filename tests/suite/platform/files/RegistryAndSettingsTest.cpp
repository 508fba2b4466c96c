/*
 * Tests the registry store, the per-application settings kept in it, and library
 * self-registration, all through the fixture's ixp object. Values go in with SetDwordValue or
 * SetStringValue under one of three roots. They come back through GetKeyValue, which answers a
 * bool and fills an output string, or through pvRegGetKeyValue, which answers the text alone and
 * is empty on a miss. Settings are read per group, application and index, with defaults for
 * anything never stored, and both connection-string builders are checked.
 */
#include "FilesFixture.h"

#include <zeltwerk2010/zeltwerk2010.h>

#include "util/LibraryRegistration.h"

#include <QFileInfo>
#include <QSettings>
#include <QThread>

#include <dlfcn.h>

namespace {

// The three roots as unsigned 32-bit numbers held in qint64; LocalMachine is also accepted in its
// negative 32-bit form.
constexpr qint64 ClassesRoot = 2147483648LL;
constexpr qint64 CurrentUser = 2147483649LL;
constexpr qint64 LocalMachine = 2147483650LL;

using RegistryTest = FilesFixture;

TEST_F(RegistryTest, ReadsNumbersAsDecimalTextAndStringsWhole)
{
    // One key gets two DWORDs, plain strings, a string ending in NUL, a string shaped like a typed
    // value, and, through the empty value name, the default value.
    ixp.SetDwordValue(LocalMachine, QStringLiteral("Software\\Test"), QStringLiteral("Count"), 10);
    ixp.SetDwordValue(LocalMachine, QStringLiteral("Software\\Test"), QStringLiteral("Minus"), -1);
    ixp.SetStringValue(LocalMachine, QStringLiteral("Software\\Test"), QStringLiteral("Name"), QStringLiteral("abc"));
    // The trailing NUL is dropped on reading, leaving xy.
    ixp.SetStringValue(LocalMachine, QStringLiteral("Software\\Test"), QStringLiteral("Nul"), QStringLiteral("xy") + QChar(0));
    // This stays a string and reads back unchanged, not as the number 10.
    ixp.SetStringValue(LocalMachine, QStringLiteral("Software\\Test"), QStringLiteral("Tagged"), QStringLiteral("dword:0000000a"));
    ixp.SetStringValue(LocalMachine, QStringLiteral("Software\\Test"), QString(), QStringLiteral("default"));

    struct Case {
        const char* key;
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {"Software\\Test", "Count", "10"},
        {"Software\\Test", "Minus", "-1"},
        {"Software\\Test", "Name", "abc"},
        {"Software\\Test", "Nul", "xy"},
        {"Software\\Test", "Tagged", "dword:0000000a"},
        {"Software\\Test", "", "default"},
        {"SOFTWARE\\test\\", "COUNT", "10"}, // names compare without regard to case
    };
    for (const Case& c : cases) {
        // Starting the output at stale makes the check fail if GetKeyValue leaves it unset.
        QString text = QStringLiteral("stale");
        EXPECT_TRUE(ixp.GetKeyValue(LocalMachine, QLatin1String(c.key), QLatin1String(c.value), text)) << c.value;
        EXPECT_EQ(text, QLatin1String(c.expected)) << c.value;
        EXPECT_EQ(ixp.pvRegGetKeyValue(LocalMachine, QLatin1String(c.key), QLatin1String(c.value)), QLatin1String(c.expected));
    }
    // The same number given as a negative 32-bit root.
    QString text;
    // 2147483650 minus 2^32 is -2147483646, the LocalMachine root in signed form.
    EXPECT_TRUE(ixp.GetKeyValue(-2147483646LL, QStringLiteral("Software\\Test"), QStringLiteral("Count"), text));
    EXPECT_EQ(text, QStringLiteral("10"));
}

TEST_F(RegistryTest, MissingValuesAnswerFalseAndEmptyTheText)
{
    ixp.SetStringValue(CurrentUser, QStringLiteral("Software\\A"), QStringLiteral("V"), QStringLiteral("x"));
    struct Case {
        qint64 root;
        const char* key;
        const char* value;
    };
    // Each case misses in its own way: a wrong value, a wrong key, an unset default, another root,
    // a number that is no root, an empty key. Each must answer false and empty the text.
    const Case cases[] = {
        {CurrentUser, "Software\\A", "W"},
        {CurrentUser, "Software\\B", "V"},
        {CurrentUser, "Software\\A", ""},
        {LocalMachine, "Software\\A", "V"},
        {12345, "Software\\A", "V"},
        {CurrentUser, "", "V"},
    };
    for (const Case& c : cases) {
        QString text = QStringLiteral("stale");
        EXPECT_FALSE(ixp.GetKeyValue(c.root, QLatin1String(c.key), QLatin1String(c.value), text)) << c.key << c.value;
        EXPECT_TRUE(text.isEmpty());
        EXPECT_TRUE(ixp.pvRegGetKeyValue(c.root, QLatin1String(c.key), QLatin1String(c.value)).isEmpty());
    }
}

TEST_F(RegistryTest, KeyNamesMayHoldSlashesAndPercentSigns)
{
    const QString key = QStringLiteral("MIME\\Database\\Content Type\\text/plain%2F");
    ixp.SetStringValue(ClassesRoot, key, QStringLiteral("Extension"), QStringLiteral(".txt"));
    // A key name holding / and %2F is kept as that exact name, and a value called plain%2F under
    // the key text stays apart from it.
    ixp.SetStringValue(ClassesRoot, QStringLiteral("MIME\\Database\\Content Type\\text"), QStringLiteral("plain%2F"),
                       QStringLiteral("other"));
    EXPECT_EQ(ixp.pvRegGetKeyValue(ClassesRoot, key, QStringLiteral("Extension")), QStringLiteral(".txt"));
    EXPECT_EQ(ixp.pvRegGetKeyValue(ClassesRoot, QStringLiteral("MIME\\Database\\Content Type\\text"),
                                   QStringLiteral("plain%2F")),
              QStringLiteral("other"));
}

TEST_F(RegistryTest, DeleteKeyRemovesTheKeyButNotOneWithSubkeys)
{
    ixp.SetStringValue(ClassesRoot, QStringLiteral("Parent\\Child"), QStringLiteral("V"), QStringLiteral("1"));
    ixp.SetStringValue(ClassesRoot, QStringLiteral("Parent"), QStringLiteral("P"), QStringLiteral("2"));
    // A key with a subkey cannot be deleted, and the failed call keeps its values.
    EXPECT_FALSE(ixp.DeleteKey(ClassesRoot, QStringLiteral("Parent")));
    EXPECT_EQ(ixp.pvRegGetKeyValue(ClassesRoot, QStringLiteral("Parent"), QStringLiteral("P")), QStringLiteral("2"));
    // Key names ignore case here too. Deleting Child takes its value V with it, after which Parent
    // has no subkey and can go.
    EXPECT_TRUE(ixp.DeleteKey(ClassesRoot, QStringLiteral("parent\\CHILD")));
    EXPECT_TRUE(ixp.pvRegGetKeyValue(ClassesRoot, QStringLiteral("Parent\\Child"), QStringLiteral("V")).isEmpty());
    EXPECT_TRUE(ixp.DeleteKey(ClassesRoot, QStringLiteral("Parent")));
    // A key already gone and an empty key name both answer false.
    EXPECT_FALSE(ixp.DeleteKey(ClassesRoot, QStringLiteral("Parent")));
    EXPECT_FALSE(ixp.DeleteKey(ClassesRoot, QString()));
}

TEST_F(RegistryTest, AValueAndASubkeyOfOneNameAreSeparate)
{
    const auto setString = [&](const char* key, const char* value, const char* text) {
        callByName(QStringLiteral("SetStringValue"), {ClassesRoot, QLatin1String(key), QLatin1String(value), QLatin1String(text)});
    };
    const auto read = [&](const char* key, const char* value) {
        return callByName(QStringLiteral("pvRegGetKeyValue"), {ClassesRoot, QLatin1String(key), QLatin1String(value)})
            .toString();
    };
    const auto deleteKey = [&](const char* key) {
        return callByName(QStringLiteral("DeleteKey"), {ClassesRoot, QLatin1String(key)}).toBool();
    };
    // The subkey holds only its default value, and is still a subkey.
    setString("Parent\\Child", "", "subkey");
    setString("Parent", "Child", "value");
    setString("Parent\\Other", "Child", "x");
    // Parent\Child counts as a subkey though it holds only a default value, so Parent still
    // refuses deletion.
    EXPECT_FALSE(deleteKey("Parent"));
    EXPECT_EQ(read("Parent\\Child", ""), QStringLiteral("subkey"));
    EXPECT_EQ(read("Parent", "Child"), QStringLiteral("value"));
    EXPECT_EQ(read("Parent\\Other", "Child"), QStringLiteral("x"));

    // Writing one again leaves the other as it was.
    setString("parent\\child", "", "subkey 2");
    EXPECT_EQ(read("Parent", "Child"), QStringLiteral("value"));
    // Value names ignore case, so this DWORD replaces the string Child, and the subkey's default
    // value stays.
    callByName(QStringLiteral("SetDwordValue"), {ClassesRoot, QStringLiteral("Parent"), QStringLiteral("CHILD"), 7});
    EXPECT_EQ(read("Parent\\Child", ""), QStringLiteral("subkey 2"));

    // Deleting the subkey keeps the parent's value of its name; a value is no key.
    EXPECT_TRUE(deleteKey("Parent\\Child"));
    EXPECT_EQ(read("Parent\\Child", ""), QString());
    EXPECT_EQ(read("Parent", "Child"), QStringLiteral("7"));
    // Child under Parent\Other is only a value, so no key of that path exists to delete; deleting
    // Parent last removes its values too.
    EXPECT_FALSE(deleteKey("Parent\\Other\\Child"));
    EXPECT_TRUE(deleteKey("Parent\\Other"));
    EXPECT_TRUE(deleteKey("Parent"));
    EXPECT_EQ(read("Parent", "Child"), QString());
}

TEST_F(RegistryTest, RegistryFilesAndFolderAreReadableByTheirOwnerOnly)
{
    // ZW_REGISTRY_ROOT redirects the store to a subfolder named new; the setting and the
    // LocalMachine write must each leave a file there.
    qputenv("ZW_REGISTRY_ROOT", QFile::encodeName(registryFolder() + QStringLiteral("/new")));
    ixp.SetMySetting(QStringLiteral("App"), 2, QStringLiteral("secret"));
    ixp.SetStringValue(LocalMachine, QStringLiteral("Software\\X"), QStringLiteral("V"), QStringLiteral("x"));
    const QString folder = registryFolder() + QStringLiteral("/new");
    // Masking with 0x0777 keeps Qt's user, group and other flags; 0x0700 is read, write and
    // execute for the user alone, and 0x0600 is read and write alone.
    EXPECT_EQ(QFileInfo(folder).permissions() & 0x0777, QFile::Permissions(0x0700));
    for (const char* name : {"HKEY_CURRENT_USER.ini", "HKEY_LOCAL_MACHINE.ini"}) {
        const QFileInfo file(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.exists()) << name;
        EXPECT_EQ(file.permissions() & 0x0777, QFile::Permissions(0x0600)) << name;
    }
    EXPECT_EQ(ixp.GetLastSetting(QStringLiteral("App"), 2), QStringLiteral("secret"));
}

using SettingsTest = FilesFixture;

TEST_F(SettingsTest, DefaultsOfBothGroups)
{
    const QString app = QStringLiteral("Client");
    struct Case {
        QVariant index;
        const char* mySql;
        const char* msSql;
    };
    // These are read from both groups with nothing stored. Indices 0 and 1 give localhost and
    // root, 11 gives 1 for MySQL but 0 for MSSQL, 7 gives empty against 0, and -1 gives SQLNCLI.1
    // for MSSQL only. The text "11" and the double 11.0 act as 11; a name such as Theme or an
    // index such as 99 gives 0.
    const Case cases[] = {
        {0, "localhost", "localhost"}, {1, "root", "root"},   {2, "", ""},     {3, "", ""},
        {4, "", ""},                   {5, "0", "0"},         {6, "0", "0"},   {7, "", "0"},
        {11, "1", "0"},                {QStringLiteral("11"), "1", "0"},      {11.0, "1", "0"},
        {-1, "0", "SQLNCLI.1"},        {QStringLiteral("Theme"), "0", "0"},   {99, "0", "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ixp.GetLastSetting(app, c.index), QLatin1String(c.mySql)) << c.index.toString().toStdString();
        EXPECT_EQ(ixp.fGetMSSQLSetting(app, c.index), QLatin1String(c.msSql)) << c.index.toString().toStdString();
    }
}

TEST_F(SettingsTest, StoredValuesPerGroupApplicationAndIndex)
{
    ixp.SetMySetting(QStringLiteral("One"), QStringLiteral("Theme"), QStringLiteral("dark"));
    // The text "5" reaches the same slot as the integer 5, and index 6 reads that slot too.
    ixp.SetMySetting(QStringLiteral("One"), QStringLiteral("5"), QStringLiteral("3"));
    // The MSSQL group is separate, so index 0 stays localhost for MySQL below, while the int 42
    // reads back as text.
    ixp.fSetMSSQLSetting(QStringLiteral("One"), 0, QVariant(42));
    EXPECT_EQ(ixp.GetLastSetting(QStringLiteral("One"), QStringLiteral("Theme")), QStringLiteral("dark"));
    EXPECT_EQ(ixp.GetLastSetting(QStringLiteral("One"), 5), QStringLiteral("3"));
    EXPECT_EQ(ixp.GetLastSetting(QStringLiteral("One"), 6), QStringLiteral("3")); // 5 and 6 share "ColorScheme"
    EXPECT_EQ(ixp.GetLastSetting(QStringLiteral("Two"), QStringLiteral("Theme")), QStringLiteral("0"));
    EXPECT_EQ(ixp.fGetMSSQLSetting(QStringLiteral("One"), 0), QStringLiteral("42"));
    EXPECT_EQ(ixp.GetLastSetting(QStringLiteral("One"), 0), QStringLiteral("localhost"));
    EXPECT_EQ(ixp.fGetMSSQLSetting(QStringLiteral("One"), QStringLiteral("Theme")), QStringLiteral("0"));
}

TEST_F(SettingsTest, ConnectionStringsFromDefaultsAndStoredValues)
{
    // With defaults alone, index 0 fills SERVER, 1 fills UID, 2 fills PWD and 4 fills PORT. MSSQL
    // has no PORT and fills DATABASE from index 3, as its second check shows.
    EXPECT_EQ(ixp.GetMySQLConnStr(QStringLiteral("App")),
              QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver};SERVER=localhost;UID=root;PWD=;DATABASE=;PORT=;"));
    EXPECT_EQ(ixp.fGetMSSQLConnStr(QStringLiteral("App")),
              QStringLiteral("PROVIDER=SQLNCLI.1;SERVER=localhost;UID=root;PWD=;DATABASE=;"));

    ixp.SetMySetting(QStringLiteral("App"), 0, QStringLiteral("db.example"));
    // A password holding ; and } is wrapped in braces with each } doubled, giving {a;b}}c}, so its
    // semicolon cannot end the field.
    ixp.SetMySetting(QStringLiteral("App"), 2, QStringLiteral("a;b}c"));
    ixp.SetMySetting(QStringLiteral("App"), 4, QStringLiteral("3306"));
    EXPECT_EQ(ixp.GetMySQLConnStr(QStringLiteral("App")),
              QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver};SERVER=db.example;UID=root;PWD={a;b}}c};DATABASE=;PORT=3306;"));
    // MSSQL uses double quotes instead and doubles each one, so x;"y becomes "x;""y".
    ixp.fSetMSSQLSetting(QStringLiteral("App"), 2, QStringLiteral("x;\"y"));
    ixp.fSetMSSQLSetting(QStringLiteral("App"), 3, QStringLiteral("Books"));
    EXPECT_EQ(ixp.fGetMSSQLConnStr(QStringLiteral("App")),
              QStringLiteral("PROVIDER=SQLNCLI.1;SERVER=localhost;UID=root;PWD=\"x;\"\"y\";DATABASE=Books;"));
}

using RegistrationTest = FilesFixture;

TEST_F(RegistrationTest, RegistersAndUnregistersTheLibraryItself)
{
    Dl_info info{};
    // dladdr maps DllGetClassObject to the file of the library that holds it, and that library
    // then registers itself.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&DllGetClassObject), &info), 0);
    const QString self = QFile::decodeName(info.dli_fname);
    const QString classId = QStringLiteral("zeltwerk2010.clsImageMMX\\CLSID");

    EXPECT_EQ(ixp.DLLRegisterService(self, true), IXPFiles::regSuccess);
    QString id;
    // Registering leaves a braced class id as the default value of the ProgID's CLSID key, and
    // CLSID\{id}\ProgID points back at the ProgID name; unregistering removes the first.
    ASSERT_TRUE(ixp.GetKeyValue(ClassesRoot, classId, QString(), id));
    EXPECT_TRUE(id.startsWith(QLatin1Char('{')));
    EXPECT_EQ(ixp.pvRegGetKeyValue(ClassesRoot, QStringLiteral("CLSID\\") + id + QStringLiteral("\\ProgID"), QString()),
              QStringLiteral("zeltwerk2010.clsImageMMX"));

    EXPECT_EQ(ixp.DLLRegisterService(self, false), IXPFiles::regSuccess);
    EXPECT_FALSE(ixp.GetKeyValue(ClassesRoot, classId, QString(), id));
}

// A registration still running when the wait ends is left to finish on its own thread.
TEST_F(RegistrationTest, SlowAndFailingEntryPoints)
{
    using zw::util::RegistrationResult;
    using zw::util::runSelfRegistration;
    const QString library = QStringLiteral(ZW_SELFREGISTRATION_LIBRARY);
    // The library's registration outlasts 20 ms but ends within 5000 ms, so the first wait runs
    // out and the second succeeds.
    EXPECT_EQ(runSelfRegistration(library, true, std::chrono::milliseconds(20)), RegistrationResult::ThreadTimedOut);
    EXPECT_EQ(runSelfRegistration(library, true, std::chrono::milliseconds(5000)), RegistrationResult::Success);
    EXPECT_EQ(ixp.DLLRegisterService(library, false), IXPFiles::regFailEntryPoint);
    // The abandoned thread ends and lets the library go; loading it again works.
    QThread::msleep(400);
    EXPECT_EQ(runSelfRegistration(library, true, std::chrono::milliseconds(5000)), RegistrationResult::Success);
}

TEST_F(RegistrationTest, AMissingLibraryAnswersLoadFailure)
{
    // A path with no file and a text file both fail at loading, for registering and unregistering
    // alike.
    EXPECT_EQ(ixp.DLLRegisterService(root() + QStringLiteral("missing.so"), true), IXPFiles::regFailLoadLib);
    EXPECT_EQ(ixp.DLLRegisterService(makeFile(QStringLiteral("not-a-library.so"), "text"), false),
              IXPFiles::regFailLoadLib);
}

} // namespace
