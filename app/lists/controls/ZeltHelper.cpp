/*
 * Passes message and input boxes to the prompt service, and runs fades, waits and window drags
 * without blocking events. Fades step the window opacity through nested event loops. A
 * WindowDragger installed on the application moves a window until the mouse is released. The
 * instantEffects flag, set by tests, turns fades and opacity changes off and reduces each wait to
 * one pass over pending events.
 */
#include "lists/controls/ZeltHelper.h"

#include "core/PromptService.h"

#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {
// Shared by every fade and wait; while false, effects run at their real speed.
bool instantEffects = false;
constexpr int FadeSteps = 20;

// Follows the mouse from a press to its release and moves the window along.
class WindowDragger : public QObject {
public:
    WindowDragger(QWidget* window, QPoint pressPosition)
        : QObject(window), m_window(window), m_offset(pressPosition - window->pos())
    {
        // Filters the whole application, because move and release events go to whichever child
        // widget has the mouse.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only events for widgets in the dragged window are handled; all others pass on.
        if (!widget || widget->window() != m_window)
            return false;
        if (event->type() == QEvent::MouseMove) {
            m_window->move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - m_offset);
            // The move is consumed, so the child under the cursor does not also react to it.
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            qApp->removeEventFilter(this);
            // The release itself still goes on to the widget.
            deleteLater();
        }
        return false;
    }

private:
    QWidget* m_window;
    QPoint m_offset;
};
}  // namespace

int ZeltHelper::ShowMessageBox(const QString& prompt, int style, const QString& title)
{
    return promptService().messageBox(prompt, style, title);
}

QString ZeltHelper::InputText(const QString& prompt, const QString& title, const QString& defaultText)
{
    return promptService().inputBox(prompt, title, defaultText);
}

void ZeltHelper::FadeWindowIn(QWidget* window, int interval)
{
    setOpacity(window, 0.0);
    window->show();
    fade(window, interval, 0.0, 1.0);
}

void ZeltHelper::FadeWindowOut(QWidget* window, int interval)
{
    QPointer<QWidget> guarded(window);
    // Fading runs nested event loops, during which the window can be destroyed; the guard then
    // skips the hide.
    fade(window, interval, 1.0, 0.0);
    if (guarded) {
        guarded->hide();
        setOpacity(guarded, 1.0);  // shown again later at full opacity
    }
}

void ZeltHelper::setOpacity(QWidget* window, double opacity)
{
    if (!instantEffects)
        window->setWindowOpacity(opacity);
}

void ZeltHelper::fade(QWidget* window, int interval, double from, double to)
{
    if (instantEffects)
        return;
    QPointer<QWidget> guarded(window);
    // Each of the 20 steps waits interval ms and then sets a proportional opacity. A fade-in at 25
    // ms takes about 500 ms, with step 5 giving 0.25. The loop stops early if the window is
    // destroyed.
    for (int step = 1; step <= FadeSteps && guarded; ++step) {
        WaitMilliseconds(interval);
        if (guarded)
            setOpacity(guarded, from + (to - from) * step / FadeSteps);
    }
}

void ZeltHelper::WaitMilliseconds(int milliseconds)
{
    if (instantEffects || milliseconds <= 0) {
        // Even with no wait, pending events are processed once.
        QCoreApplication::processEvents();
        return;
    }
    // A local event loop keeps the interface responsive until the timer quits it; other events,
    // including reentrant calls, run in the meantime.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void ZeltHelper::DragWindow(QWidget* window, Qt::MouseButton button, QPoint pressPosition)
{
    if (button == Qt::LeftButton)
        new WindowDragger(window, pressPosition);  // owned by the window; ends itself on release
}

void ZeltHelper::setInstantEffects(bool instant) { instantEffects = instant; }
