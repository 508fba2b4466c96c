#pragma once

#include <QObject>
#include <QString>

#include <span>

// The classes a client may create by name through DllGetClassObject.
namespace zw::com {

struct CreatableClass {
    const char* name;
    QObject* (*create)();
};

std::span<const CreatableClass> creatableClasses();

// The class named `name` or by its program id "zeltwerk2010.<name>", any case; null when none.
const CreatableClass* findCreatableClass(const QString& name);

QString programId(const CreatableClass& creatable);

} // namespace zw::com
