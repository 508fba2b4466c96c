/*
 * Keeps the fixed table of classes a client may create by name, and resolves a name or program id
 * to its entry. Each entry pairs the class's meta-object name with a factory that allocates a new
 * object. Lookup strips an optional "zeltwerk2010." prefix and compares without case, and
 * programId rebuilds that prefixed form.
 */
#include "platform/com/CreatableClasses.h"

#include <zeltwerk2010/IXP.h>
#include <zeltwerk2010/clsDIB.h>
#include <zeltwerk2010/clsDIBSurface.h>
#include <zeltwerk2010/clsDragDrop.h>
#include <zeltwerk2010/clsFields.h>
#include <zeltwerk2010/clsGIF.h>
#include <zeltwerk2010/clsImageMMX.h>
#include <zeltwerk2010/clsStrAppend.h>
#include <zeltwerk2010/clsSubClass.h>
#include <zeltwerk2010/clsToolTip.h>

namespace zw::com {
namespace {

const QString LibraryName = QStringLiteral("zeltwerk2010");

template <class T>
CreatableClass creatable()
{
    // The name comes from the class's meta-object, so it matches the C++ class name; the
    // captureless lambda converts to the plain function pointer.
    return {T::staticMetaObject.className(), []() -> QObject* { return new T; }};
}

} // namespace

// Built on first use, so no static initialisation order is involved.
// A new creatable class is one line here.
std::span<const CreatableClass> creatableClasses()
{
    static const CreatableClass table[] = {
        creatable<clsImageMMX>(),
        creatable<clsGIF>(),
        creatable<clsDIB>(),
        creatable<clsStrAppend>(),
        creatable<clsSubClass>(),
        creatable<clsToolTip>(),
        creatable<clsDragDrop>(),
        creatable<clsFields>(),
        creatable<IXP>(),
        creatable<clsDIBSurface>(),
    };
    return table;
}

const CreatableClass* findCreatableClass(const QString& name)
{
    const QString prefix = LibraryName + QLatin1Char('.');
    // E.g. "ZELTWERK2010.clsgif" becomes "clsgif", which matches "clsGIF"; a name without the
    // prefix is compared whole.
    const QString className = name.startsWith(prefix, Qt::CaseInsensitive) ? name.mid(prefix.size()) : name;
    for (const CreatableClass& candidate : creatableClasses())
        if (className.compare(QLatin1String(candidate.name), Qt::CaseInsensitive) == 0)
            return &candidate;
    return nullptr;
}

QString programId(const CreatableClass& creatable)
{
    return LibraryName + QLatin1Char('.') + QLatin1String(creatable.name);
}

} // namespace zw::com
