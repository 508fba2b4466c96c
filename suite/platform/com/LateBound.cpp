/*
 * Calls methods and reads or writes properties of a QObject by name at run time, as a script host
 * would, turning each failure into a Basic run-time error. call finds a public method by name,
 * ignoring case, and by argument count. It converts each argument to the parameter's type, keeps
 * it in an ArgumentSlot and invokes the method through qt_metacall with an array of addresses. It
 * then copies every slot back into the caller's list, so by-reference parameters return their new
 * values.
 */
#include <zeltwerk2010/LateBound.h>

#include "Invariant.h"

#include "platform/com/RuntimeErrors.h"

#include <zeltwerk2010/ByteArray2D.h>
#include <zeltwerk2010/StdFont.h>
#include <zeltwerk2010/StdPicture.h>

#include <QMetaProperty>
#include <QMimeData>
#include <QObject>
#include <QSequentialIterable>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zw::latebound {
namespace {

const QString Source = QStringLiteral("LateBound");

// Takes the first property whose name matches without case, or an invalid QMetaProperty when none
// does; that one is neither readable nor writable, and the callers rely on this.
QMetaProperty findProperty(const QMetaObject& type, const QString& name)
{
    for (int i = 0; i < type.propertyCount(); ++i)
        if (name.compare(QLatin1String(type.property(i).name()), Qt::CaseInsensitive) == 0)
            return type.property(i);
    return {};
}

// Used only to tell a wrong argument count from a missing member, so it ignores access and
// parameter count.
bool hasMethodNamed(const QMetaObject& type, const QString& name)
{
    for (int i = 0; i < type.methodCount(); ++i)
        if (name.compare(QLatin1String(type.method(i).name()), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void requireObject(const QObject* object)
{
    if (!object)
        raise(com::RuntimeError::ObjectNotSet, Source);
}

// A list value poured into an empty container of the list type, element by element.
bool convertSequence(QVariant& value, QMetaType type)
{
    // A default-constructed value of the target type, e.g. an empty QList<int>, which receives the
    // converted elements.
    QVariant container(type);
    if (!container.canView<QSequentialIterable>())
        return false;
    QSequentialIterable target = container.view<QSequentialIterable>();
    const QMetaType elementType = target.metaContainer().valueMetaType();
    // Each element is converted on its own, so a list of texts "1", "2" becomes the QList<int> {1,
    // 2}; one failing element abandons the whole conversion and leaves value unchanged.
    for (QVariant element : value.toList()) {
        if (!convert(element, elementType))
            return false;
        target.addValue(element);
    }
    value = container;
    return true;
}

// Parameters taken by reference or by pointer are recorded by their type's
// name alone, which the meta-object system knows only for registered types:
// these are the ones the library's members take so, and its handle type.
void registerParameterTypeNames()
{
    // A static initialised by a lambda runs the registrations once, however many calls reach here.
    static const bool registered = [] {
        qRegisterMetaType<qintptr>("qintptr");
        qRegisterMetaType<QList<int>>();
        qRegisterMetaType<QList<QList<int>>>();
        qRegisterMetaType<QList<QList<qint32>>>("QList<QList<qint32>>");
        qRegisterMetaType<zw::StdFont>();
        qRegisterMetaType<zw::StdPicture>();
        qRegisterMetaType<zw::ByteArray2D>();
        qRegisterMetaType<QMimeData*>();
        return true;
    }();
    ZW_INVARIANT(registered);
}

// A pointer to a value (not to an object) is an optional by-reference
// parameter: the call hands it storage of the value's type.
bool takesValuePointer(const QMetaMethod& method, int index)
{
    const QByteArray name = method.parameterTypeName(index);
    if (!name.endsWith('*'))
        return false;
    registerParameterTypeNames();
    const QMetaType declared = method.parameterMetaType(index);
    // An unregistered type gives an invalid declared meta type, so the name is looked up after the
    // registrations above.
    const QMetaType type = declared.isValid() ? declared : QMetaType::fromName(name);
    // A pointer to a QObject is passed as an object, not as storage for a value, so it is not a
    // by-reference parameter.
    return !type.flags().testFlag(QMetaType::PointerToQObject);
}

template <class T>
constexpr std::pair<qint64, qint64> rangeOf()
{
    return {qint64(std::numeric_limits<T>::min()), qint64(std::numeric_limits<T>::max())};
}

// The range of a whole-number parameter narrower than 64 bits; none for other types.
std::optional<std::pair<qint64, qint64>> narrowIntegerRange(QMetaType type)
{
    // Char and SChar both get the signed 8-bit range; 64-bit and non-integer types get none and
    // are never range-checked here.
    switch (type.id()) {
    case QMetaType::Char:
    case QMetaType::SChar:
        return rangeOf<qint8>();
    case QMetaType::UChar:
        return rangeOf<quint8>();
    case QMetaType::Short:
        return rangeOf<qint16>();
    case QMetaType::UShort:
        return rangeOf<quint16>();
    case QMetaType::Int:
        return rangeOf<qint32>();
    case QMetaType::UInt:
        return rangeOf<quint32>();
    default:
        return std::nullopt;
    }
}

// A number (or a text holding one) beyond a whole-number parameter's range
// overflows, as it does for a script host, rather than wrapping. Numbers
// round to the nearest whole one first.
bool overflows(const QVariant& value, QMetaType type)
{
    const std::optional<std::pair<qint64, qint64>> range = narrowIntegerRange(type);
    // Booleans are never reported as overflowing.
    if (!range || value.metaType() == QMetaType::fromType<bool>())
        return false;
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    if (!isNumber)
        return false;
    // Uses the current rounding mode, ties to even by default: 32767.4 rounds to 32767 and fits a
    // short, while 32767.5 rounds to 32768 and overflows.
    const double rounded = std::nearbyint(number);
    // Written as a negated in-range test so that a NaN, which fails both comparisons, also counts
    // as overflowing.
    return !(rounded >= double(range->first) && rounded <= double(range->second));
}

// Storage for one argument of the declared type, handed to the call by
// address (or by the address of a pointer to it).
class ArgumentSlot {
public:
    ArgumentSlot(QMetaType type, const QVariant& value, bool throughPointer)
        : m_type(type), m_throughPointer(throughPointer)
    {
        // A QVariant parameter holds the value as it is; any other type is copy-constructed from
        // the already converted value, or default-constructed when the value is invalid, as for
        // the return slot.
        m_data = isVariant() ? new QVariant(value) : type.create(value.isValid() ? value.constData() : nullptr);
    }
    ~ArgumentSlot()
    {
        if (isVariant())
            delete static_cast<QVariant*>(m_data);
        else
            m_type.destroy(m_data);
    }
    ArgumentSlot(const ArgumentSlot&) = delete;
    ArgumentSlot& operator=(const ArgumentSlot&) = delete;

    // For a pointer parameter the call receives the address of m_data, so the callee sees a
    // pointer to the storage; otherwise it receives the storage's own address.
    void* data() { return m_throughPointer ? static_cast<void*>(&m_data) : m_data; }
    // Reads back whatever the callee left in the storage; this is how by-reference arguments and
    // the return value reach the caller.
    QVariant value() const { return isVariant() ? *static_cast<QVariant*>(m_data) : QVariant(m_type, m_data); }

private:
    bool isVariant() const { return m_type == QMetaType::fromType<QVariant>(); }

    QMetaType m_type;
    bool m_throughPointer;
    void* m_data;
};

} // namespace

QMetaMethod findMethod(const QMetaObject& type, const QString& name, int argumentCount)
{
    // Returns the first public method in meta-object order whose name matches without case and
    // whose parameter count equals argumentCount; overloads with the same count are not told apart
    // by type.
    for (int i = 0; i < type.methodCount(); ++i) {
        const QMetaMethod method = type.method(i);
        if (method.access() == QMetaMethod::Public && method.parameterCount() == argumentCount
            && name.compare(QLatin1String(method.name()), Qt::CaseInsensitive) == 0)
            return method;
    }
    return {};
}

// Gives the declared type when the meta-object knows it. Otherwise it looks the type up by name
// with a trailing '&', or the '*' of a value pointer, removed; e.g. "QList<int>*" yields
// QList<int>. An unknown name gives an invalid type.
QMetaType parameterType(const QMetaMethod& method, int index)
{
    const bool throughPointer = takesValuePointer(method, index);
    const QMetaType declared = method.parameterMetaType(index);
    if (declared.isValid() && !throughPointer)
        return declared;
    registerParameterTypeNames();
    QByteArray name = method.parameterTypeName(index);
    if (name.endsWith('&') || throughPointer)
        name.chop(1);
    return QMetaType::fromName(name);
}

bool convert(QVariant& value, QMetaType type)
{
    // A QVariant parameter accepts anything, and an exact type match needs no work.
    if (type == QMetaType::fromType<QVariant>() || value.metaType() == type)
        return true;
    // A list is first tried element by element; if that fails, the general conversion still gets a
    // try.
    if (value.metaType() == QMetaType::fromType<QVariantList>() && convertSequence(value, type))
        return true;
    return value.canConvert(type) && value.convert(type);
}

QVariant call(QObject* object, const QString& name, QVariantList& arguments)
{
    requireObject(object);
    const QMetaMethod method = findMethod(*object->metaObject(), name, int(arguments.size()));
    // A name that exists only with another argument count is error 450; an unknown name is 438.
    if (!method.isValid())
        raise(hasMethodNamed(*object->metaObject(), name) ? com::RuntimeError::WrongArgumentCount
                                                          : com::RuntimeError::MemberNotSupported,
              Source);

    std::vector<std::unique_ptr<ArgumentSlot>> argumentSlots;
    // qt_metacall expects entry 0 for the return value and entries 1 to n for the arguments; entry
    // 0 stays null for a void method.
    std::vector<void*> addresses{nullptr};
    std::unique_ptr<ArgumentSlot> result;
    if (method.returnMetaType().isValid() && method.returnMetaType() != QMetaType::fromType<void>()) {
        result = std::make_unique<ArgumentSlot>(method.returnMetaType(), QVariant(), false);
        addresses[0] = result->data();
    }
    for (int i = 0; i < method.parameterCount(); ++i) {
        const QMetaType type = parameterType(method, i);
        QVariant value = arguments[i];
        // Range is checked on the caller's value before conversion, so 70000 passed to a short
        // raises Overflow (6) instead of being converted.
        if (overflows(value, type))
            raise(com::RuntimeError::Overflow, Source);
        // An unknown parameter type or a failed conversion is Type mismatch (13); slots made so
        // far are freed by their unique_ptr owners as the exception unwinds.
        if (!type.isValid() || !convert(value, type))
            raise(com::RuntimeError::TypeMismatch, Source);
        argumentSlots.push_back(std::make_unique<ArgumentSlot>(type, value, takesValuePointer(method, i)));
        addresses.push_back(argumentSlots.back()->data());
    }
    // methodIndex is the absolute index over the class and its bases, which is what qt_metacall
    // dispatches on.
    object->qt_metacall(QMetaObject::InvokeMetaMethod, method.methodIndex(), addresses.data());
    // Every argument is written back, not only by-reference ones, so afterwards the caller's list
    // holds the converted values.
    for (int i = 0; i < method.parameterCount(); ++i)
        arguments[i] = argumentSlots[size_t(i)]->value();
    return result ? result->value() : QVariant();
}

QVariant property(const QObject* object, const QString& name)
{
    requireObject(object);
    const QMetaProperty found = findProperty(*object->metaObject(), name);
    // An unknown name gives an invalid property, which is not readable, so it too is error 438.
    if (!found.isReadable())
        raise(com::RuntimeError::MemberNotSupported, Source);
    return found.read(object);
}

void setProperty(QObject* object, const QString& name, const QVariant& value)
{
    requireObject(object);
    const QMetaProperty found = findProperty(*object->metaObject(), name);
    if (!found.isWritable())
        raise(com::RuntimeError::MemberNotSupported, Source);
    // write returns false when the value cannot be converted to the property's type.
    if (!found.write(object, value))
        raise(com::RuntimeError::TypeMismatch, Source);
}

} // namespace zw::latebound
