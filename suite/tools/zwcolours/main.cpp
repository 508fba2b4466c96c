// zwcolours OUT.png [--show]: the utility class at work on one surface: the caption
// colours and a light gradient for each colour scheme, a strip of one colour
// shifted from dark to light, and a Code 39 barcode with its label. With
// --show the picture also fades in in a window, stays a moment and fades out.
#include "platform/gdi/Gdi.h"

#include <ToolConsole.h>

#include <zeltwerk2010/IXP.h>
#include <zeltwerk2010/WindowHandle.h>
#include <zeltwerk2010/clsDIBSurface.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTextStream>

namespace {

namespace gdi = zw::gdi;

constexpr int Width = 480;
constexpr int Height = 240;
constexpr int Margin = 12;
constexpr int Gap = 8;
constexpr int SchemeCount = 3;
constexpr int CaptionHeight = 30;
constexpr int LightHeight = 24;
constexpr int LabelWidth = 60;
constexpr qint32 Black = 0x000000;
constexpr qint32 Grey = 0x606060;
constexpr int StripSteps = 15;
constexpr int StripShiftStep = 20; // from -140 to +140
constexpr int StripHeight = 28;
constexpr qint32 StripBase = 0x8C5A2A; // a mid blue-grey (0xBBGGRR)
constexpr int BarHeight = 40;
constexpr int LabelBelowCentre = 5;
constexpr qint32 FadeInInterval = 10;
constexpr qint32 FadeOutInterval = 15;
constexpr qint32 ShownMs = 1000;
constexpr int Horizontal = 0;

const char* const schemeNames[SchemeCount] = {"Blue", "Olive", "Silver"};

void label(IXP& ixp, qintptr dc, const QString& text, int x, int y, int height)
{
    ixp.UtilDrawTextXP(dc, text, x, y, x + LabelWidth, y + height, true, Black, false);
}

// Each scheme: the rows of its active caption, then its light gradient left
// to right.
int drawSchemes(IXP& ixp, qintptr dc, int top)
{
    const int width = Width - 2 * Margin - LabelWidth;
    for (int scheme = 0; scheme < SchemeCount; ++scheme) {
        QList<qint32> caption;
        ixp.InitActive(caption, scheme);
        const int x = Margin + LabelWidth;
        label(ixp, dc, QString::fromLatin1(schemeNames[scheme]), Margin, top, CaptionHeight);
        for (int row = 0; row < CaptionHeight; ++row)
            ixp.DrawXLine(dc, x, top + row, x + width / 2 - Gap / 2, top + row, caption[row]);
        ixp.DrawMyGradientX(dc, x + width / 2 + Gap / 2, top, width / 2 - Gap / 2, CaptionHeight, scheme, Horizontal);
        ixp.DrawRectangle(dc, x, top, width, CaptionHeight, Grey, true);
        top += CaptionHeight + Gap;
    }
    return top;
}

int drawShiftedStrip(IXP& ixp, qintptr dc, int top)
{
    label(ixp, dc, QStringLiteral("Shift"), Margin, top, StripHeight);
    const int x0 = Margin + LabelWidth;
    const int cell = (Width - 2 * Margin - LabelWidth) / StripSteps;
    for (int i = 0; i < StripSteps; ++i) {
        const int shift = (i - StripSteps / 2) * StripShiftStep;
        ixp.DrawRectangle(dc, x0 + i * cell, top, cell, StripHeight, ixp.ShiftColor(StripBase, shift));
    }
    ixp.DrawRectangle(dc, x0, top, cell * StripSteps, StripHeight, Grey, true);
    return top + StripHeight + Gap;
}

void drawBarcode(IXP& ixp, clsDIBSurface& surface, int top)
{
    QString text = QStringLiteral("ZW-2010");
    qint16 endX = 0;
    ixp.GenerateBarcode(&surface, text, QStringLiteral("c"), qint16(top), endX, BarHeight, LabelBelowCentre);
}

void showWithFades(IXP& ixp, const QImage& picture)
{
    QLabel window;
    window.setWindowTitle(QStringLiteral("zwcolours"));
    window.setPixmap(QPixmap::fromImage(picture));
    qintptr handle = zw::windowHandle(&window);
    ixp.FadeInX(handle); // nearly invisible before it first shows
    window.show();
    ixp.FadeIn(handle, FadeInInterval);
    qint32 shown = ShownMs;
    ixp.zWaitTimes(shown);
    ixp.FadeOut(handle, FadeOutInterval);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTextStream err(stderr);
    const bool show = argc == 3 && QString::fromLocal8Bit(argv[2]) == QStringLiteral("--show");
    if (argc != 2 && !show) {
        err << "usage: zwcolours OUT.png [--show]\n";
        return ToolConsole::ExitUsage;
    }
    clsDIBSurface surface;
    if (!surface.Create(Width, Height))
        return ToolConsole::ExitFailure;
    IXP ixp;
    const qintptr dc = surface.hDC();
    int top = drawSchemes(ixp, dc, Margin);
    top = drawShiftedStrip(ixp, dc, top);
    drawBarcode(ixp, surface, top);
    const QImage picture = gdi::ImageFromBitmap(surface.hBitmap()).convertToFormat(QImage::Format_RGB32);
    if (!picture.save(QString::fromLocal8Bit(argv[1]))) {
        err << "cannot write " << argv[1] << "\n";
        return ToolConsole::ExitFailure;
    }
    if (show)
        showWithFades(ixp, picture);
    return ToolConsole::ExitOk;
}
