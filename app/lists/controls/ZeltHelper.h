#pragma once
// The global helper of the control suite: message and input boxes (through
// the prompt service), window fades, waits that keep the interface alive,
// and dragging a frameless window with the mouse.
#include <QPoint>
#include <QString>
#include <Qt>

class QWidget;

class ZeltHelper {
public:
    static int ShowMessageBox(const QString& prompt, int style, const QString& title);
    static QString InputText(const QString& prompt, const QString& title, const QString& defaultText = QString());

    // interval: milliseconds between the steps of the fade.
    static void FadeWindowIn(QWidget* window, int interval);
    static void FadeWindowOut(QWidget* window, int interval);
    static void WaitMilliseconds(int milliseconds);

    // Moves the window with the mouse until the button is released; the
    // press happened at pressPosition (global coordinates).
    static void DragWindow(QWidget* window, Qt::MouseButton button, QPoint pressPosition);

    // Tests switch the fades and waits off: they then complete at once.
    static void setInstantEffects(bool instant);

private:
    static void fade(QWidget* window, int interval, double from, double to);
    static void setOpacity(QWidget* window, double opacity);
};
