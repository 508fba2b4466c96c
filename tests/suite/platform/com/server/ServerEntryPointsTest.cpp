/*
 * Tests the library's exported server entry points through the settings-backed registry.
 * DllGetClassObject creates library classes by class name or program id, and the caller owns each
 * object it returns. DllCanUnloadNow reports whether any created object is still alive.
 * DllRegisterServer and DllUnregisterServer write and remove the class entries in the
 * HKEY_CLASSES_ROOT.ini file under the folder that ZW_REGISTRY_ROOT names.
 */
#include <zeltwerk2010/IXP.h>
#include <zeltwerk2010/zeltwerk2010.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

TEST(ServerEntryPoints, CreatesEachClassByNameOrProgramId)
{
    // Lookup ignores case and accepts an optional "zeltwerk2010." prefix, so the expected class
    // name is the part after the last dot, lower-cased: "CLSSTRAPPEND" must give clsStrAppend.
    for (const char* name : {"clsImageMMX", "clsGIF", "clsStrAppend", "zeltwerk2010.clsImageMMX", "CLSSTRAPPEND"}) {
        const std::unique_ptr<QObject> object(DllGetClassObject(name));
        ASSERT_TRUE(object) << name;
        EXPECT_EQ(QString::fromLatin1(object->metaObject()->className()).toLower(),
                  QString::fromLatin1(name).section(QLatin1Char('.'), -1).toLower());
    }
    // A class the library does not export, such as QObject, is refused just like an unknown name,
    // and so is the bare prefix with nothing after it.
    for (const char* name : {"", "clsNoSuchClass", "QObject", "zeltwerk2010."})
        EXPECT_EQ(DllGetClassObject(name), nullptr) << name;
    EXPECT_EQ(DllGetClassObject(nullptr), nullptr);
}

TEST(ServerEntryPoints, CanUnloadOnlyWhenNoCreatedObjectIsAlive)
{
    // This assumes no object from an earlier test is still alive; the first test frees each of its
    // objects before the next name is tried.
    EXPECT_EQ(DllCanUnloadNow(), ZW_S_OK);
    auto first = std::unique_ptr<QObject>(DllGetClassObject("clsImageMMX"));
    auto second = std::unique_ptr<QObject>(DllGetClassObject("clsStrAppend"));
    EXPECT_EQ(DllCanUnloadNow(), ZW_S_FALSE);
    // One freed object is not enough, because the count only allows unloading when it drops to
    // zero.
    first.reset();
    EXPECT_EQ(DllCanUnloadNow(), ZW_S_FALSE);
    second.reset();
    EXPECT_EQ(DllCanUnloadNow(), ZW_S_OK);
}

constexpr qint64 ClassesRootNumber = 2147483648LL;

TEST(ServerEntryPoints, RegisterRecordsTheClassesAndUnregisterRemovesThem)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    qputenv("ZW_REGISTRY_ROOT", root.path().toLocal8Bit());
    const QString file = root.path() + QStringLiteral("/HKEY_CLASSES_ROOT.ini");

    // The first assertion checks that the ProgID's CLSID is not empty. The next checks that the
    // CLSID key points back to the same ProgID. The last accepts versioned server file names,
    // because it only tests the start of the name.
    ASSERT_EQ(DllRegisterServer(), ZW_S_OK);
    // As a client reads them: each the default value of its key.
    IXP client;
    const auto defaultValue = [&](const QString& key) {
        return client.pvRegGetKeyValue(ClassesRootNumber, key, QString());
    };
    for (const char* name : {"clsImageMMX", "clsGIF", "clsStrAppend"}) {
        const QString progId = QStringLiteral("zeltwerk2010.") + QLatin1String(name);
        const QString id = defaultValue(progId + QStringLiteral("\\CLSID"));
        ASSERT_FALSE(id.isEmpty()) << name;
        EXPECT_EQ(defaultValue(QStringLiteral("CLSID\\") + id + QStringLiteral("\\ProgID")), progId);
        const QString server = defaultValue(QStringLiteral("CLSID\\") + id + QStringLiteral("\\InprocServer32"));
        EXPECT_TRUE(QFileInfo(server).fileName().startsWith(QStringLiteral("libzeltwerk2010.so"))) << server.toStdString();
    }
    // A key from some other class is planted so that unregistering can be shown to remove only
    // this library's keys.
    QSettings(file, QSettings::IniFormat).setValue(QStringLiteral("Other.Class/CLSID"), QStringLiteral("{kept}"));

    ASSERT_EQ(DllUnregisterServer(), ZW_S_OK);
    QSettings classesRoot(file, QSettings::IniFormat);
    EXPECT_EQ(classesRoot.allKeys(), QStringList{QStringLiteral("Other.Class/CLSID")});
    qunsetenv("ZW_REGISTRY_ROOT");
}

TEST(ServerEntryPoints, RegisterReportsAnUnwritableRegistry)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // A folder where the registry file should be cannot be written as one.
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("HKEY_CLASSES_ROOT.ini")));
    qputenv("ZW_REGISTRY_ROOT", root.path().toLocal8Bit());
    // Creating the folder makes the settings file impossible to write, so registration must report
    // the class error rather than ZW_S_OK.
    EXPECT_EQ(DllRegisterServer(), ZW_SELFREG_E_CLASS);
    qunsetenv("ZW_REGISTRY_ROOT");
}
