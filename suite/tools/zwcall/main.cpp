// zwcall: a scripting host for the library on the command line.
//   zwcall CLASS METHOD [ARG...]   create CLASS by name, call METHOD late-bound, print
//                                  {"result": R, "args": [A1, ...]} (arguments after the call)
//   zwcall --list CLASS            the class's methods, events and properties
// A raised error prints {"error": NUMBER, "description": TEXT} and exits 1; a usage error exits 2.
#include "CallValues.h"

#include <ToolConsole.h>

#include <zeltwerk2010/LateBound.h>
#include <zeltwerk2010/ZeltError.h>
#include <zeltwerk2010/zeltwerk2010.h>

#include <QGuiApplication>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QStringList>

#include <memory>

namespace {

using namespace ToolConsole;

// The error number raised when the library returns no object for a class name.
constexpr qint32 CannotCreateObject = 429;

// Reports the problem and the accepted forms on stderr and returns exit code 2. The JSON result is
// never printed in this case.
int usage(const QString& problem)
{
    printProblem(problem);
    printLine(stderr, QStringLiteral(
                      "usage: zwcall CLASS METHOD [ARG...]\n"
                      "       zwcall --list CLASS\n"
                      "  ARG: hex:0A1B (byte array), [1, 2] (array), true | false, a number,\n"
                      "       \"text\" (a JSON string: always text), otherwise the text itself"));
    return ExitUsage;
}

int raised(qint32 number, const QString& description)
{
    // The error goes to stdout as JSON, like a result. The description passes through toJson so
    // quotes and control characters are escaped.
    printLine(stdout, QStringLiteral("{\"error\": %1, \"description\": %2}")
                      .arg(number)
                      .arg(CallValues::toJson(description)));
    return ExitFailure;
}

std::unique_ptr<QObject> create(const QString& className)
{
    // The unique_ptr takes ownership of whatever the library returns. A null pointer becomes a
    // ZeltError, which main reports as a raised error.
    std::unique_ptr<QObject> object(DllGetClassObject(className.toUtf8().constData()));
    if (!object)
        throw ZeltError(CannotCreateObject, className, QStringLiteral("ActiveX component can't create object"));
    return object;
}

// Methods that the meta-object adds for omitted optional arguments are not listed;
// their counts show which parameters may be left out.
int requiredArguments(const QMetaObject& type, const QMetaMethod& method)
{
    // Starts from the full count and lowers it to the smallest cloned overload of the same name.
    // For example, f(int a, int b) with a clone f(int a) gives 1.
    int required = method.parameterCount();
    for (int i = 0; i < type.methodCount(); ++i) {
        const QMetaMethod other = type.method(i);
        if ((other.attributes() & QMetaMethod::Cloned) && other.name() == method.name()
            && other.parameterCount() < required && other.methodSignature().startsWith(method.name() + '('))
            required = std::min(required, other.parameterCount());
    }
    return required;
}

QString signature(const QMetaObject& type, const QMetaMethod& method)
{
    const int required = requiredArguments(type, method);
    QStringList parameters;
    for (int i = 0; i < method.parameterCount(); ++i) {
        const QString parameter = QStringLiteral("%1 %2").arg(QString::fromLatin1(method.parameterTypeName(i)),
                                                               QString::fromLatin1(method.parameterNames().at(i)));
        // Parameters from the required count on are bracketed, as in "int a, [int b]".
        parameters << (i >= required ? QLatin1Char('[') + parameter + QLatin1Char(']') : parameter);
    }
    return QStringLiteral("%1 %2(%3)").arg(QLatin1String(method.typeName()), QString::fromLatin1(method.name()),
                                           parameters.join(QStringLiteral(", ")));
}

int runList(const QString& className)
{
    const std::unique_ptr<QObject> object = create(className);
    const QMetaObject& type = *object->metaObject();
    // Counting starts after QObject's own methods, so only the class's additions appear. Cloned
    // overloads are skipped because the brackets already show them. Signals are labelled as
    // events.
    for (int i = QObject::staticMetaObject.methodCount(); i < type.methodCount(); ++i) {
        const QMetaMethod method = type.method(i);
        if (method.access() != QMetaMethod::Public || (method.attributes() & QMetaMethod::Cloned))
            continue;
        const bool event = method.methodType() == QMetaMethod::Signal;
        printLine(stdout, (event ? QStringLiteral("event ") : QStringLiteral("method ")) + signature(type, method));
    }
    // Properties likewise skip QObject's own.
    for (int i = QObject::staticMetaObject.propertyCount(); i < type.propertyCount(); ++i) {
        const QMetaProperty property = type.property(i);
        printLine(stdout, QStringLiteral("property %1 %2%3")
                          .arg(QLatin1String(property.typeName()), QLatin1String(property.name()),
                               property.isWritable() ? QString() : QStringLiteral(" (read-only)")));
    }
    return ExitOk;
}

// Members that read memory at an address the caller gives, as their class names them.
bool readsRawAddress(const QMetaObject& type, const QString& methodName)
{
    const int info = type.indexOfClassInfo("RawAddressMembers");
    if (info < 0)
        return false;
    // The class info value is a space-separated list of member names, matched here without regard
    // to case.
    const QStringList members = QString::fromLatin1(type.classInfo(info).value()).split(QLatin1Char(' '));
    return members.contains(methodName, Qt::CaseInsensitive);
}

int runCall(const QString& className, const QString& methodName, const QStringList& words)
{
    const std::unique_ptr<QObject> object = create(className);
    // Refused as a usage error with exit code 2, before any argument is parsed or the method is
    // called.
    if (readsRawAddress(*object->metaObject(), methodName))
        return usage(QStringLiteral("%1 reads memory at an address, which a command line cannot give").arg(methodName));
    // The method is chosen by name and argument count. If none matches, each word is converted
    // with an unknown type, under fromWord's generic rules.
    const QMetaMethod method = zw::latebound::findMethod(*object->metaObject(), methodName, int(words.size()));
    QVariantList arguments;
    for (int i = 0; i < words.size(); ++i) {
        const std::optional<QVariant> argument =
            CallValues::fromWord(words[i], method.isValid() ? zw::latebound::parameterType(method, i) : QMetaType());
        if (!argument)
            return usage(QStringLiteral("%1 is not hexadecimal bytes (two digits each)").arg(words[i]));
        arguments << *argument;
    }
    const QVariant result = zw::latebound::call(object.get(), methodName, arguments);
    QStringList after;
    // The argument list is converted only after the call returns, in the same order as the words.
    for (const QVariant& argument : arguments)
        after << CallValues::toJson(argument);
    printLine(stdout, QStringLiteral("{\"result\": %1, \"args\": [%2]}")
                      .arg(CallValues::toJson(result), after.join(QStringLiteral(", "))));
    return ExitOk;
}

} // namespace

int main(int argc, char** argv)
{
    // The library measures and draws text through Qt; no window is ever shown.
    setUp("zwcall");
    // A platform set by the user is kept. Otherwise offscreen is chosen, and it must be in place
    // before QGuiApplication is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    // Drops the program name.
    QStringList words = app.arguments().mid(1);
    if (words.isEmpty())
        return usage(QStringLiteral("no class given"));
    // --list is recognised only as the first word. Any other leading "--" word is an unknown
    // option.
    const bool list = words.first() == QLatin1String("--list");
    if (list)
        words.removeFirst();
    else if (words.first().startsWith(QLatin1String("--")))
        return usage(unknownOption(words.first()));
    if (list && words.size() != 1)
        return usage(QStringLiteral("--list takes one class name"));
    if (!list && words.size() < 2)
        return usage(QStringLiteral("no method given"));
    // A ZeltError from create, the method lookup or the call becomes the JSON error with exit code
    // 1. Other exceptions are not caught here.
    try {
        return list ? runList(words.first()) : runCall(words[0], words[1], words.mid(2));
    } catch (const ZeltError& error) {
        return raised(error.number(), error.description());
    }
}
