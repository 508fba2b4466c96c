/*
 * Converts command-line words into call arguments and call results into compact JSON text.
 * fromWord tries the hex form first, then reads the word as a standalone JSON value, and lets the
 * parameter's declared type decide between that reading and the raw word. toJson maps each variant
 * type to a JSON value, recursing into sequences, and unwraps the single-element array the JSON
 * writer needs.
 */
#include "CallValues.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QObject>
#include <QRegularExpression>
#include <QSequentialIterable>

namespace CallValues {
namespace {

const QString HexPrefix = QStringLiteral("hex:");

// A JSON value standing alone: wrapped in an array, since the parser wants a document.
std::optional<QVariant> jsonWord(const QString& word)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + word.toUtf8() + "]", &error);
    // Anything but exactly one parsed element, such as "1, 2" or an empty word, counts as no JSON
    // value.
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return std::nullopt;
    return document.array().first().toVariant();
}

// A whole number that fits stays whole; JSON reads every number as a double.
QVariant numberValue(double value)
{
    // For example, 42.0 becomes the integer 42, while 2.5 fails the round trip and stays a double.
    const auto whole = qint64(value);
    return double(whole) == value ? QVariant(whole) : QVariant(value);
}

bool isList(QMetaType type)
{
    // Texts and byte arrays are excluded before the sequence check, so they keep their own string
    // forms instead of being written as arrays.
    return type != QMetaType::fromType<QString>() && type != QMetaType::fromType<QByteArray>()
           && QVariant(type).canView<QSequentialIterable>();
}

QJsonValue jsonValue(const QVariant& value);

QJsonArray jsonArray(const QVariant& value)
{
    QJsonArray array;
    for (const QVariant& element : value.value<QSequentialIterable>())
        array.append(jsonValue(element));
    return array;
}

QJsonValue jsonValue(const QVariant& value)
{
    const QMetaType type = value.metaType();
    switch (type.id()) {
    case QMetaType::UnknownType:
        return QJsonValue::Null;
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return value.toLongLong();
    case QMetaType::QByteArray:
        return HexPrefix + QString::fromLatin1(value.toByteArray().toHex());
    case QMetaType::QString:
        return value.toString();
    default:
        break;
    }
    if (type.flags().testFlag(QMetaType::PointerToQObject)) {
        const QObject* object = value.value<QObject*>();
        // An object is shown by its class name, and a null object as JSON null.
        return object ? QJsonValue(QLatin1String(object->metaObject()->className())) : QJsonValue::Null;
    }
    if (isList(type))
        return jsonArray(value);
    // Any other type falls back to its string conversion.
    return value.toString();
}

} // namespace

std::optional<QVariant> fromWord(const QString& word, QMetaType parameterType)
{
    if (word.startsWith(HexPrefix)) {
        static const QRegularExpression HexBytes(QStringLiteral("^(?:[0-9A-Fa-f]{2})*$"));
        const QString digits = word.mid(HexPrefix.size());
        if (!HexBytes.match(digits).hasMatch())
            return std::nullopt;
        // For example, "hex:0A1B" gives two bytes. A bare "hex:" matches the empty pattern and
        // gives an empty byte array.
        return QByteArray::fromHex(digits.toLatin1());
    }
    const auto json = jsonWord(word);
    // A quoted word wins over the parameter type, so "\"007\"" stays the text 007 even for a
    // numeric parameter.
    if (json && json->metaType() == QMetaType::fromType<QString>())
        return *json; // an explicit text
    if (parameterType == QMetaType::fromType<QString>())
        return word;
    if (parameterType == QMetaType::fromType<QByteArray>())
        return word.toUtf8();
    // A word that is not JSON, such as abc, is passed on as its own text.
    if (!json)
        return word;
    if (json->metaType() == QMetaType::fromType<double>())
        return numberValue(json->toDouble());
    return *json;
}

QString toJson(const QVariant& value)
{
    QJsonArray wrapper{jsonValue(value)};
    const QByteArray text = QJsonDocument(wrapper).toJson(QJsonDocument::Compact);
    // The compact writer emits "[...]", so dropping the first and last characters leaves the bare
    // value; for a string x that is "x" with its quotes.
    return QString::fromUtf8(text.mid(1, text.size() - 2));
}

} // namespace CallValues
