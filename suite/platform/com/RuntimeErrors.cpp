/*
 * Maps each RuntimeError to its Basic run-time message and throws it as a ZeltError. That error
 * carries the number, the name of whoever raised it, and the message.
 */
#include "platform/com/RuntimeErrors.h"

#include <zeltwerk2010/ZeltError.h>

namespace zw::com {
namespace {

QString description(RuntimeError error)
{
    // The switch lists every enumerator and has no default, so a compiler can warn when a new
    // enumerator is left without a text.
    switch (error) {
    case RuntimeError::InvalidArgument:
        return QStringLiteral("Invalid procedure call or argument");
    case RuntimeError::Overflow:
        return QStringLiteral("Overflow");
    case RuntimeError::SubscriptOutOfRange:
        return QStringLiteral("Subscript out of range");
    case RuntimeError::TypeMismatch:
        return QStringLiteral("Type mismatch");
    case RuntimeError::ObjectNotSet:
        return QStringLiteral("Object variable or With block variable not set");
    case RuntimeError::CannotCreateObject:
        return QStringLiteral("ActiveX component can't create object");
    case RuntimeError::MemberNotSupported:
        return QStringLiteral("Object doesn't support this property or method");
    case RuntimeError::WrongArgumentCount:
        return QStringLiteral("Wrong number of arguments or invalid property assignment");
    }
    Q_UNREACHABLE();
}

} // namespace

void raise(RuntimeError error, const QString& source)
{
    // The number is the enumerator's value, e.g. 13 for TypeMismatch, with the matching text as
    // the description.
    throw ZeltError(qint32(error), source, description(error));
}

} // namespace zw::com
