#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>

// Command-line words to call arguments, and call values to JSON text.
namespace CallValues {

// A word for a parameter of the declared type: "hex:..." a byte array, a
// JSON array a list, true/false a flag, a number a number, a JSON string
// literal ("\"007\"") its text, anything else the word itself. A text or byte
// array parameter takes the word as it is
// (a byte array its UTF-8 bytes) unless it uses the hex: or JSON string form.
// Nothing for a malformed word: "hex:" with an odd count of digits or with
// a character that is no hexadecimal digit.
std::optional<QVariant> fromWord(const QString& word, QMetaType parameterType);

// Compact JSON: byte arrays as "hex:...", texts as strings of their
// characters, lists as arrays, nothing as null.
QString toJson(const QVariant& value);

} // namespace CallValues
