// Uses the library the two ways a client can: early-bound through its headers,
// and late-bound, creating objects by class name and calling members by name;
// then its window classes as a desktop program does.
#include <zeltwerk2010/IXP.h>
#include <zeltwerk2010/ImageList.h>
#include <zeltwerk2010/WaitableEvent.h>
#include <zeltwerk2010/WindowHandle.h>
#include <zeltwerk2010/ZeltError.h>
#include <zeltwerk2010/clsDragDrop.h>
#include <zeltwerk2010/clsImageMMX.h>
#include <zeltwerk2010/clsSubClass.h>
#include <zeltwerk2010/zeltwerk2010.h>

#include <QApplication>
#include <QMetaObject>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Number of failed checks, which main turns into the exit status.
int failures = 0;

// Reports a failed condition on stderr and counts it, letting the remaining checks run.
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
    // DllGetClassObject creates an object from its class name or, further down, from its program
    // id. The unique_ptr owns the object so that reset can release it.
    std::unique_ptr<QObject> image(DllGetClassObject("clsImageMMX"));
    check(image != nullptr, "clsImageMMX created by name");
    if (!image)
        return;
    // While any created object is alive, the library reports that it cannot be unloaded.
    check(DllCanUnloadNow() == ZW_S_FALSE, "server busy while an object lives");
    bool made = false;
    // Arguments of 10 and -5 are read back below as a width of 10 and a height of 5.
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
    // Each Append is invoked by name with a QString argument, and the pieces join into the Value
    // property.
    for (const char* piece : {"late", "-", "bound"})
        QMetaObject::invokeMethod(builder.get(), "Append", Q_ARG(QString, QString::fromLatin1(piece)));
    check(builder->property("Value").toString() == QStringLiteral("late-bound"), "Value read by name");
    // Setting BufferPages to 0 through the property system raises a ZeltError that reaches the
    // caller with the library's number and source.
    try {
        builder->setProperty("BufferPages", 0);
        check(false, "BufferPages 0 raises");
    } catch (const ZeltError& error) {
        check(error.number() == 7776 && error.source() == QStringLiteral("clsStrAppend"),
              "the library's error reaches the client");
    }
    // Both objects must be destroyed before the library reports that it can be unloaded.
    image.reset();
    builder.reset();
    check(DllCanUnloadNow() == ZW_S_OK, "server idle once the objects are gone");
}

// Values passed to and compared with the library's subclassing and wait calls.
constexpr qint32 WM_CLOSE = 16;
constexpr qint32 WAIT_TIMEOUT = 258;

// "Ask before closing": the subclass answers the close itself, and says no.
void refusedClose()
{
    QWidget window;
    window.show();
    clsSubClass sub;
    check(sub.Start(zw::windowHandle(&window)), "window subclassed");
    // Only WM_CLOSE goes to the handler, before the window sees it.
    sub.AttachBeforeMessages(WM_CLOSE);
    int asked = 0;
    QObject::connect(&sub, &clsSubClass::WinProc,
                     [&](bool&, bool& bHandled, qintptr&, qintptr&, qint32& uMsg, qintptr&, qintptr&, qint32&) {
                         if (uMsg == WM_CLOSE) {
                             ++asked;
                             // Marking the message handled keeps it from the window, so the close
                             // does not happen.
                             bHandled = true;
                         }
                     });
    check(!window.close(), "close() reports the refusal");
    check(asked == 1 && window.isVisible(), "the window stays open");
}

void dragImage()
{
    zw::ImageList images(16, 16);
    QImage square(16, 16, QImage::Format_ARGB32);
    square.fill(Qt::red);
    // Index 0 in a list the client made itself, handed to clsDragDrop by its handle.
    const int index = images.add(square);
    check(index == 0 && zw::ImageList::count(images.handle()) == 1, "an image list of the client's own");
    clsDragDrop drag;
    drag.sethImagelist(images.handle());
    drag.StartDrag(index);
    // DragDrop must show a visible top-level window the size of the 16 x 16 image.
    drag.DragDrop();
    const QWidgetList shown = QApplication::topLevelWidgets();
    check(std::any_of(shown.begin(), shown.end(),
                      [](const QWidget* w) { return w->isVisible() && w->size() == QSize(16, 16); }),
          "the drag image shows");
    drag.CompleteDrag();
}

void waitOnAHandle()
{
    zw::WaitableEvent event;
    // The 10 ms timer can only fire if the wait keeps processing Qt events.
    QTimer::singleShot(10, [&event] { event.set(); });
    IXP ixp;
    // The first wait ends with 0 once the event is set, well before 5000 ms.
    check(ixp.zDoNothing(5000, 1, {event.handle()}) == 0, "the wait ends when the event is set");
    // The same event now times out after 20 ms, because the first wait reset it.
    check(ixp.zDoNothing(20, 1, {event.handle()}) == WAIT_TIMEOUT, "an automatic event is reset by the wait");
}

} // namespace

int main(int argc, char** argv)
{
    // A QApplication must exist before any widget or timer below is created.
    QApplication app(argc, argv);
    earlyBound();
    lateBound();
    refusedClose();
    dragImage();
    waitOnAHandle();
    std::printf("%s\n", failures == 0 ? "client OK" : "client FAILED");
    return failures == 0 ? 0 : 1;
}
