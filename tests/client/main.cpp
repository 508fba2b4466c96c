// Uses the library the two ways a client can: early-bound through its headers,
// and late-bound, creating objects by class name and calling members by name.
#include <zeltwerk2010/ZeltError.h>
#include <zeltwerk2010/clsImageMMX.h>
#include <zeltwerk2010/zeltwerk2010.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QVariant>

#include <cstdio>
#include <memory>

namespace {

int failures = 0;

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

void earlyBound()
{
    clsImageMMX image;
    check(image.InitializeDIB(4, 3), "InitializeDIB through the header");
    check(image.Width() == 4 && image.Height() == 3 && image.scanWidth() == 16, "size through the header");
}

void lateBound()
{
    std::unique_ptr<QObject> image(DllGetClassObject("clsImageMMX"));
    check(image != nullptr, "clsImageMMX created by name");
    if (!image)
        return;
    check(DllCanUnloadNow() == ZW_S_FALSE, "server busy while an object lives");
    bool made = false;
    check(QMetaObject::invokeMethod(image.get(), "InitializeDIB", Q_RETURN_ARG(bool, made), Q_ARG(int, 10),
                                    Q_ARG(int, -5)),
          "InitializeDIB invoked by name");
    check(made, "InitializeDIB answered true");
    check(image->property("Width").toInt() == 10 && image->property("Height").toInt() == 5,
          "Width and Height read by name");
    check(image->property("Alpha").toBool(), "Alpha read by name");

    std::unique_ptr<QObject> builder(DllGetClassObject("zeltwerk2010.clsStrAppend"));
    check(builder != nullptr, "clsStrAppend created by program id");
    if (!builder)
        return;
    for (const char* piece : {"late", "-", "bound"})
        QMetaObject::invokeMethod(builder.get(), "Append", Q_ARG(QString, QString::fromLatin1(piece)));
    check(builder->property("Value").toString() == QStringLiteral("late-bound"), "Value read by name");
    try {
        builder->setProperty("BufferPages", 0);
        check(false, "BufferPages 0 raises");
    } catch (const ZeltError& error) {
        check(error.number() == 7776 && error.source() == QStringLiteral("clsStrAppend"),
              "the library's error reaches the client");
    }
    image.reset();
    builder.reset();
    check(DllCanUnloadNow() == ZW_S_OK, "server idle once the objects are gone");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    earlyBound();
    lateBound();
    std::printf("%s\n", failures == 0 ? "client OK" : "client FAILED");
    return failures == 0 ? 0 : 1;
}
