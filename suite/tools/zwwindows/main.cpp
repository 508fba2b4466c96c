// Shows a button with a balloon tooltip (title, icon, two lines) and a
// frameless window shaped by a picture whose magenta pixels are cut away,
// over the main window, whose text shows through the cuts.
#include "window/clsSkinForm.h"
#include "platform/gdi/Gdi.h"

#include <zeltwerk2010/WindowHandle.h>
#include <zeltwerk2010/clsToolTip.h>

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>

namespace {

constexpr QRgb magenta = 0xFFFF00FF;
constexpr QSize skinSize(320, 200);
constexpr int systemButtonText = -2147483630;
constexpr int systemInfoBackground = -2147483624;
constexpr int hoverMs = 300;

// A pebble with a round window in it, on the key colour. Hard edges, so
// every pixel outside is exactly the key.
QImage skinPicture()
{
    QImage image(skinSize, QImage::Format_ARGB32);
    image.fill(magenta);
    QPainter painter(&image);
    QLinearGradient fill(0, 0, 0, skinSize.height());
    fill.setColorAt(0, QColor(70, 130, 200));
    fill.setColorAt(1, QColor(20, 50, 110));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRect(QPoint(0, 0), skinSize).adjusted(4, 4, -4, -4));
    painter.setBrush(QColor::fromRgb(magenta));
    painter.drawEllipse(QRect(210, 70, 60, 60));
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(20);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(40, 60, 170, 40), Qt::AlignCenter, QStringLiteral("zeltwerk2010"));
    font.setPixelSize(13);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(QRect(40, 100, 170, 30), Qt::AlignCenter, QStringLiteral("clsSkinForm"));
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);

    QWidget main;
    main.setWindowTitle(QStringLiteral("zwwindows"));
    main.setGeometry(20, 20, 720, 330);
    QLabel behind(QStringLiteral("La finestra sottostante si vede attraverso i ritagli. ").repeated(40), &main);
    behind.setWordWrap(true);
    behind.setGeometry(330, 10, 380, 310);
    QPushButton button(QStringLiteral("Passa qui con il mouse"), &main);
    button.setGeometry(20, 20, 220, 40);
    clsToolTip tip;
    tip.Create(zw::windowHandle(&button), QStringLiteral("Il suggerimento appare sopra il pulsante|e va a capo alla barra."),
               9, clsToolTip::TTBalloonAlways, false, clsToolTip::TTIconInfo, QStringLiteral("Suggerimento"),
               systemButtonText, systemInfoBackground, hoverMs);

    QWidget shaped(nullptr, Qt::FramelessWindowHint);
    shaped.setWindowTitle(QStringLiteral("zwwindows shape"));
    shaped.setGeometry(380, 80, skinSize.width(), skinSize.height());
    QPushButton close(QStringLiteral("Chiudi"), &shaped);
    close.setGeometry(95, 140, 80, 28);
    QObject::connect(&close, &QPushButton::clicked, &app, &QApplication::quit);
    clsSkinForm skin;
    const auto picture = zw::StdPicture::fromHandle(zw::gdi::CreateBitmapFromImage(skinPicture()),
                                                    zw::StdPicture::PICTYPE_BITMAP);
    skin.CreateFormPicture(picture, &shaped, 255, 0, 255);

    main.show();
    shaped.show();
    return app.exec();
}
