#include <zeltwerk2010/LateBound.h>

#include "platform/com/RuntimeErrors.h"

#include <QMetaProperty>
#include <QObject>
#include <QSequentialIterable>

#include <memory>
#include <vector>

namespace zw::latebound {
namespace {

const QString Source = QStringLiteral("LateBound");

QMetaProperty findProperty(const QMetaObject& type, const QString& name)
{
    for (int i = 0; i < type.propertyCount(); ++i)
        if (name.compare(QLatin1String(type.property(i).name()), Qt::CaseInsensitive) == 0)
            return type.property(i);
    return {};
}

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
    QVariant container(type);
    if (!container.canView<QSequentialIterable>())
        return false;
    QSequentialIterable target = container.view<QSequentialIterable>();
    const QMetaType elementType = target.metaContainer().valueMetaType();
    for (QVariant element : value.toList()) {
        if (!convert(element, elementType))
            return false;
        target.addValue(element);
    }
    value = container;
    return true;
}

// Storage for one argument of the declared type, handed to the call by address.
class ArgumentSlot {
public:
    ArgumentSlot(QMetaType type, const QVariant& value) : m_type(type)
    {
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

    void* data() const { return m_data; }
    QVariant value() const { return isVariant() ? *static_cast<QVariant*>(m_data) : QVariant(m_type, m_data); }

private:
    bool isVariant() const { return m_type == QMetaType::fromType<QVariant>(); }

    QMetaType m_type;
    void* m_data;
};

} // namespace

QMetaMethod findMethod(const QMetaObject& type, const QString& name, int argumentCount)
{
    for (int i = 0; i < type.methodCount(); ++i) {
        const QMetaMethod method = type.method(i);
        if (method.access() == QMetaMethod::Public && method.parameterCount() == argumentCount
            && name.compare(QLatin1String(method.name()), Qt::CaseInsensitive) == 0)
            return method;
    }
    return {};
}

QMetaType parameterType(const QMetaMethod& method, int index)
{
    const QMetaType declared = method.parameterMetaType(index);
    if (declared.isValid())
        return declared;
    QByteArray name = method.parameterTypeName(index);
    if (name.endsWith('&'))
        name.chop(1);
    return QMetaType::fromName(name);
}

bool convert(QVariant& value, QMetaType type)
{
    if (type == QMetaType::fromType<QVariant>() || value.metaType() == type)
        return true;
    if (value.metaType() == QMetaType::fromType<QVariantList>() && convertSequence(value, type))
        return true;
    return value.canConvert(type) && value.convert(type);
}

QVariant call(QObject* object, const QString& name, QVariantList& arguments)
{
    requireObject(object);
    const QMetaMethod method = findMethod(*object->metaObject(), name, int(arguments.size()));
    if (!method.isValid())
        raise(hasMethodNamed(*object->metaObject(), name) ? com::RuntimeError::WrongArgumentCount
                                                          : com::RuntimeError::MemberNotSupported,
              Source);

    std::vector<std::unique_ptr<ArgumentSlot>> argumentSlots;
    std::vector<void*> addresses{nullptr};
    std::unique_ptr<ArgumentSlot> result;
    if (method.returnMetaType().isValid() && method.returnMetaType() != QMetaType::fromType<void>()) {
        result = std::make_unique<ArgumentSlot>(method.returnMetaType(), QVariant());
        addresses[0] = result->data();
    }
    for (int i = 0; i < method.parameterCount(); ++i) {
        const QMetaType type = parameterType(method, i);
        QVariant value = arguments[i];
        if (!type.isValid() || !convert(value, type))
            raise(com::RuntimeError::TypeMismatch, Source);
        argumentSlots.push_back(std::make_unique<ArgumentSlot>(type, value));
        addresses.push_back(argumentSlots.back()->data());
    }
    object->qt_metacall(QMetaObject::InvokeMetaMethod, method.methodIndex(), addresses.data());
    for (int i = 0; i < method.parameterCount(); ++i)
        arguments[i] = argumentSlots[size_t(i)]->value();
    return result ? result->value() : QVariant();
}

QVariant property(const QObject* object, const QString& name)
{
    requireObject(object);
    const QMetaProperty found = findProperty(*object->metaObject(), name);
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
    if (!found.write(object, value))
        raise(com::RuntimeError::TypeMismatch, Source);
}

} // namespace zw::latebound
