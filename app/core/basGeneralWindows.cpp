// basGeneral: placing windows on the screen.
#include "core/basGeneral.h"

#include "core/Diagnostics.h"
#include "core/LocaleConversions.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void CenterForm(QWidget* form)
{
    runReported(basGeneral, "CenterForm", [&] {
        const QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
        const QRect area = screen->geometry();
        // Half the spare space goes on each side: a 1920 wide screen and an 800 wide frame give
        // 560; a frame wider than the screen gives a negative offset.
        const qint64 left = intDiv(area.width() - form->frameGeometry().width(), 2);
        const qint64 top = intDiv(area.height() - form->frameGeometry().height(), 2);
        form->move(area.left() + int(left), area.top() + int(top));
    });
}
