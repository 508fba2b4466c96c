#pragma once

#include <zeltwerk2010/Export.h>

#include <QMetaMethod>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>

class QObject;

// Calling an object's members by name at run time, as a scripting client
// does: through Qt's meta-object system, names compared without regard to
// case. Failures raise ZeltError: 91 for no object, 438 for a member the
// object lacks, 450 for a method called with a number of arguments it does
// not take, 13 for an argument that cannot take the parameter's type, 6 for a
// number beyond the range of a whole-number parameter narrower than 64 bits.
namespace zw::latebound {

// The invokable method `name` taking exactly `argumentCount` arguments
// (optional parameters count as their own variants); invalid when none.
ZW_EXPORT QMetaMethod findMethod(const QMetaObject& type, const QString& name, int argumentCount);

// The declared type of parameter `index`, without a reference; for a pointer
// to a value (an optional by-reference parameter) the value's type.
ZW_EXPORT QMetaType parameterType(const QMetaMethod& method, int index);

// `value` turned into `type`; lists fill list types element by element, and a
// QVariant parameter takes the value as it is. False when it cannot be.
ZW_EXPORT bool convert(QVariant& value, QMetaType type);

// Calls method `name` with the arguments, each converted to its parameter's
// type; afterwards `arguments` hold the values the method left in them, so
// by-reference results show. The result is invalid for a method without one.
ZW_EXPORT QVariant call(QObject* object, const QString& name, QVariantList& arguments);

ZW_EXPORT QVariant property(const QObject* object, const QString& name);
ZW_EXPORT void setProperty(QObject* object, const QString& name, const QVariant& value);

} // namespace zw::latebound
