#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <functional>

namespace windowtest {

constexpr QRgb paintedColour = 0xFFC02020;

// A widget whose own painting fills it with one colour, so its pixels show
// whether its handling ran; it counts the events it saw itself.
class PaintedWidget : public QWidget {
public:
    PaintedWidget()
    {
        resize(60, 40);
        QPalette palette;
        palette.setColor(QPalette::Window, Qt::white);
        setPalette(palette);
    }
    int paints = 0;
    int presses = 0;
    int moves = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), QColor::fromRgb(paintedColour));
    }
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseMoveEvent(QMouseEvent*) override { ++moves; }
};

inline QRgb centrePixel(QWidget& widget)
{
    const QImage image = widget.grab().toImage();
    return image.pixel(image.width() / 2, image.height() / 2);
}

// Lets the event loop run until `done` holds or a generous limit passes; the
// caller asserts on `done` afterwards, so a slow machine only waits longer.
inline bool waitUntil(const std::function<bool()>& done, int limitMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace windowtest
