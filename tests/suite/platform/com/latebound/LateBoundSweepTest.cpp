// Every member of every creatable class, called by name as a script host calls
// it, with harmless arguments of the declared parameter types: a member whose
// parameter types the late-bound path cannot build (error 13 from the type
// look-up, or a missing conversion) fails here.
#include <zeltwerk2010/IXP.h>
#include <zeltwerk2010/LateBound.h>
#include <zeltwerk2010/StdFont.h>
#include <zeltwerk2010/WindowHandle.h>
#include <zeltwerk2010/ZeltError.h>
#include <zeltwerk2010/ZeltPrompt.h>

#include "platform/com/CreatableClasses.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace {

const QString LateBoundSource = QStringLiteral("LateBound");

// What the late-bound path raises when it cannot reach a member: a parameter
// type it cannot build or convert to, a member it cannot find by its name and
// number of arguments. (A null object handed on raises 91: the member's answer.)
bool cannotReach(const ZeltError& error)
{
    constexpr qint32 TypeMismatch = 13;
    constexpr qint32 MemberNotSupported = 438;
    constexpr qint32 WrongArgumentCount = 450;
    return error.source() == LateBoundSource
           && (error.number() == TypeMismatch || error.number() == MemberNotSupported
               || error.number() == WrongArgumentCount);
}

// Members left out of the sweep, each with its reason.
struct LeftOut {
    const char* className;
    const char* member;
    const char* reason;
};
constexpr LeftOut LeftOutMembers[] = {
    {"IXP", "StartSysInfo", "starts the system-information program, a process outside the test"},
};

bool isLeftOut(const QMetaObject& type, const QMetaMethod& method)
{
    for (const LeftOut& entry : LeftOutMembers)
        if (qstrcmp(type.className(), entry.className) == 0 && method.name() == entry.member)
            return true;
    return false;
}

// Questions are declined and folder pickers cancelled, so no member waits for a person.
class DecliningPrompts : public zw::PromptService {
public:
    int messageBox(const QString&, int, const QString&) override { return zw::PromptResultNo; }
    QString chooseFolder(const QString&, QWidget*) override { return {}; }
};

bool namesWindow(const QByteArray& parameterName)
{
    return parameterName.toLower().contains("wnd") || parameterName.toLower() == "hwindow";
}

bool namesPath(const QByteArray& parameterName)
{
    static const QRegularExpression Path(QStringLiteral("file|path|folder|location"),
                                         QRegularExpression::CaseInsensitiveOption);
    return Path.match(QString::fromLatin1(parameterName)).hasMatch();
}

// The arguments of one call: empty texts, zeros and empty lists, a fresh
// widget's handle for a window, a fresh temporary file for a path.
class HarmlessArguments {
public:
    explicit HarmlessArguments(const QTemporaryDir& folder)
        : m_file(folder.filePath(QStringLiteral("harmless.txt")))
    {
        QFile file(m_file);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("harmless");
    }

    QVariantList forMethod(const QMetaMethod& method)
    {
        QVariantList arguments;
        for (int i = 0; i < method.parameterCount(); ++i)
            arguments << forParameter(zw::latebound::parameterType(method, i), method.parameterNames().at(i));
        return arguments;
    }

private:
    QVariant forParameter(QMetaType type, const QByteArray& name)
    {
        if (type == QMetaType::fromType<qintptr>() && namesWindow(name))
            return zw::windowHandle(&m_window);
        if (type == QMetaType::fromType<QString>() && namesPath(name))
            return m_file;
        return type.isValid() ? QVariant(type) : QVariant();
    }

    QWidget m_window;
    QString m_file;
};

QString memberName(const QMetaObject& type, const QMetaMethod& method)
{
    return QString::fromLatin1(type.className()) + QLatin1Char('.') + QString::fromLatin1(method.methodSignature());
}

} // namespace

TEST(LateBoundSweep, EveryMemberOfEveryCreatableClassCanBeCalledByName)
{
    zw::installPromptService(std::make_shared<DecliningPrompts>());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    int calls = 0;
    for (const zw::com::CreatableClass& creatable : zw::com::creatableClasses()) {
        const std::unique_ptr<QObject> probe(creatable.create());
        const QMetaObject& type = *probe->metaObject();
        for (int i = QObject::staticMetaObject.methodCount(); i < type.methodCount(); ++i) {
            const QMetaMethod method = type.method(i);
            if (method.methodType() == QMetaMethod::Signal || method.access() != QMetaMethod::Public
                || isLeftOut(type, method))
                continue;
            HarmlessArguments harmless(folder);
            QVariantList arguments = harmless.forMethod(method);
            const std::unique_ptr<QObject> object(creatable.create());
            try {
                zw::latebound::call(object.get(), QString::fromLatin1(method.name()), arguments);
            } catch (const ZeltError& error) {
                // The member's own errors (a number that is no number, say) are its answer.
                EXPECT_FALSE(cannotReach(error))
                    << memberName(type, method).toStdString() << ": error " << error.number();
            }
            ++calls;
        }
        for (int i = QObject::staticMetaObject.propertyCount(); i < type.propertyCount(); ++i)
            EXPECT_NO_THROW(zw::latebound::property(probe.get(), QLatin1String(type.property(i).name())))
                << type.className() << "." << type.property(i).name();
    }
    EXPECT_GT(calls, 300);
    zw::installPromptService(nullptr);
}

// Members that write a handle back reach the window they were given, and say which.
TEST(LateBoundSweep, ByReferenceHandlesAndListsComeBack)
{
    IXP ixp;
    QPlainTextEdit edit;
    edit.setPlainText(QStringLiteral("one\ntwo\nthree"));
    const qintptr hwnd = zw::windowHandle(&edit);

    QVariantList lines{hwnd};
    EXPECT_EQ(zw::latebound::call(&ixp, QStringLiteral("GetLinesCount"), lines).toInt(), 3);
    EXPECT_EQ(lines, QVariantList{hwnd});
    QVariantList first{hwnd};
    EXPECT_EQ(zw::latebound::call(&ixp, QStringLiteral("GetFirstVisibleLine"), first).toInt(), 0);

    QVariantList fade{hwnd};
    zw::latebound::call(&ixp, QStringLiteral("FadeInX"), fade);
    EXPECT_LT(edit.windowOpacity(), 0.1);

    QVariantList font{0, 0, QVariant::fromValue(zw::StdFont())};
    zw::latebound::call(&ixp, QStringLiteral("XP_SetFont"), font);
    EXPECT_NE(font.at(1).value<qintptr>(), 0) << "the new font's handle is written back";

    QTemporaryDir tree;
    ASSERT_TRUE(tree.isValid());
    ASSERT_TRUE(QDir(tree.path()).mkdir(QStringLiteral("sub")));
    QFile(tree.filePath(QStringLiteral("sub/a.jpg"))).open(QIODevice::WriteOnly);
    QVariantList walk{tree.path(), QStringList(), 55, QStringLiteral("JPG")};
    const QVariant files = zw::latebound::call(&ixp, QStringLiteral("xGetAllFiles"), walk);
    EXPECT_EQ(files.toStringList(), (QStringList{QString(), tree.filePath(QStringLiteral("sub/a.jpg"))}));
    EXPECT_EQ(walk.at(1).toStringList(),
              (QStringList{tree.path() + QLatin1Char('/'), tree.filePath(QStringLiteral("sub")) + QLatin1Char('/')}));
}
