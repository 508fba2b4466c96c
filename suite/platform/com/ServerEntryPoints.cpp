// The library's server entry points: create by class name, tell whether
// objects are alive, and record the classes in the class registry.
#include <zeltwerk2010/zeltwerk2010.h>

#include "platform/com/CreatableClasses.h"
#include "platform/registry/RegistryFiles.h"
#include "platform/registry/RegistryKey.h"

#include <QUuid>

#include <atomic>
#include <functional>
#include <dlfcn.h>

namespace {

// Counts objects handed out by DllGetClassObject and not yet destroyed; being atomic, it stays
// exact when objects are made and destroyed on different threads.
std::atomic<int> liveObjects{0};

// Fixed, so a class keeps its CLSID from one registration to the next.
const QUuid ClassIdNamespace(QStringLiteral("{6d1f3c52-94b0-4f7e-a1d8-2c0b5e7f9a34}"));

// A name-based (version 5) UUID of the program id under the fixed namespace, so the same class
// gets the same braced CLSID at every registration without any stored state.
QString classId(const zw::com::CreatableClass& creatable)
{
    return QUuid::createUuidV5(ClassIdNamespace, zw::com::programId(creatable)).toString(QUuid::WithBraces);
}

QString libraryPath()
{
    Dl_info info{};
    // dladdr on one of the library's own functions gives the path of the shared object holding it;
    // a failure or a missing file name gives an empty path, which DllRegisterServer treats as an
    // error.
    if (dladdr(reinterpret_cast<void*>(&DllGetClassObject), &info) == 0 || !info.dli_fname)
        return {};
    return QString::fromLocal8Bit(info.dli_fname);
}

int32_t storeClassesRoot(const std::function<void(QSettings&, const zw::com::CreatableClass&)>& change)
{
    const auto classesRoot = zw::registry::openRootKey(QStringLiteral("HKEY_CLASSES_ROOT"));
    for (const zw::com::CreatableClass& creatable : zw::com::creatableClasses())
        change(*classesRoot, creatable);
    // Changes are written out before the status is checked, so a failed write becomes
    // ZW_SELFREG_E_CLASS.
    classesRoot->sync();
    return classesRoot->status() == QSettings::NoError ? ZW_S_OK : ZW_SELFREG_E_CLASS;
}

} // namespace

extern "C" {

QObject* DllGetClassObject(const char* className)
{
    // A null or unknown name gives null and leaves the live count untouched.
    if (!className)
        return nullptr;
    const zw::com::CreatableClass* creatable = zw::com::findCreatableClass(QString::fromUtf8(className));
    if (!creatable)
        return nullptr;
    QObject* object = creatable->create();
    ++liveObjects;
    // The count drops when the owner deletes the object; the connection has no receiver, so it
    // lasts as long as the object.
    QObject::connect(object, &QObject::destroyed, [] { --liveObjects; });
    return object;
}

int32_t DllCanUnloadNow(void)
{
    return liveObjects.load() == 0 ? ZW_S_OK : ZW_S_FALSE;
}

int32_t DllRegisterServer(void)
{
    const QString server = libraryPath();
    if (server.isEmpty())
        return ZW_SELFREG_E_CLASS;
    return storeClassesRoot([&](QSettings& classesRoot, const zw::com::CreatableClass& creatable) {
        const QString id = classId(creatable);
        const QString progId = zw::com::programId(creatable);
        // Each is the default value of its own subkey.
        const QString classKey = QStringLiteral("CLSID/") + id;
        // Three links per class: program id to CLSID, CLSID to program id, and CLSID to this
        // library's path under InprocServer32.
        classesRoot.setValue(zw::registry::defaultValueEntry(progId + QStringLiteral("/CLSID")), id);
        classesRoot.setValue(zw::registry::defaultValueEntry(classKey + QStringLiteral("/ProgID")), progId);
        classesRoot.setValue(zw::registry::defaultValueEntry(classKey + QStringLiteral("/InprocServer32")), server);
    });
}

int32_t DllUnregisterServer(void)
{
    return storeClassesRoot([](QSettings& classesRoot, const zw::com::CreatableClass& creatable) {
        // QSettings::remove also removes a key's subkeys, so these two calls undo all three values
        // that registration wrote.
        classesRoot.remove(zw::com::programId(creatable));
        classesRoot.remove(QStringLiteral("CLSID/") + classId(creatable));
    });
}

} // extern "C"
