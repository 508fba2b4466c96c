#pragma once

#include <QString>

// The run-time errors the library raises to clients, with the numbers and
// texts of the Basic run time, so that late-bound clients see familiar ones.
namespace zw::com {

enum class RuntimeError : qint32 {
    InvalidArgument = 5,
    Overflow = 6,
    SubscriptOutOfRange = 9,
    TypeMismatch = 13,
    ObjectNotSet = 91,
    CannotCreateObject = 429,
    MemberNotSupported = 438,
    WrongArgumentCount = 450,
};

// Throws ZeltError with the error's number and text, `source` naming the raiser.
[[noreturn]] void raise(RuntimeError error, const QString& source);

} // namespace zw::com
