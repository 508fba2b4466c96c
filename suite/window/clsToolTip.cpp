/*
 * Builds a tooltip window for an owner widget from flat arguments. Create checks the style and
 * icon, turns the colours, delays and font size into a ToolTipLook, creates the ToolTipWindow,
 * keeps it topmost and gives it a font made through the GDI layer. The window handle, its device
 * context and the font are held until Destroy. Create runs Destroy first, and the destructor runs
 * it last.
 */
#include <zeltwerk2010/clsToolTip.h>

#include "window/ToolTipWindow.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/windowsystem/Window.h"

using namespace zw::win;

namespace {

constexpr int TTS_ALWAYSTIP = 1;
constexpr int TTS_BALLOON = 64;
constexpr int minFontPoints = 8;
constexpr int maxFontPoints = 36;
constexpr int pointsPerInch = 72;
constexpr int FW_NORMAL = 400;
constexpr int DEFAULT_CHARSET = 1;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INFOBK = 24;
constexpr qint32 systemColourIndexMask = 0x7FFFFFFF;
constexpr int shortestHover = 50;
constexpr int defaultHover = 500;
constexpr int popupPerHover = 10; // the pop-up lasts ten initial delays unless set
constexpr int tipWidthDivisor = 3; // a tip is at most a third of the screen wide

bool validStyle(int style)
{
    // Only these four styles pass. TTNone and any other value make Create return 0.
    return style == clsToolTip::TTStandardIfActive || style == clsToolTip::TTStandardAlways
           || style == clsToolTip::TTBalloonIfActive || style == clsToolTip::TTBalloonAlways;
}

COLORREF colourOf(qint32 value)
{
    // A negative value names a system colour: its low 31 bits are the index passed to GetSysColor.
    // Any other value is used directly as the colour.
    return value < 0 ? zw::gdi::GetSysColor(int(value & systemColourIndexMask)) : COLORREF(value);
}

QRgb rgbOf(COLORREF c) { return qRgb(zw::gdi::GetRValue(c), zw::gdi::GetGValue(c), zw::gdi::GetBValue(c)); }

int mulDiv(int number, int numerator, int denominator)
{
    const qint64 product = qint64(number) * numerator;
    // Rounds half away from zero: mulDiv(11, 96, 72) is (1056 + 36) / 72 = 15, where plain
    // division would give 14.
    return int((product + (product >= 0 ? denominator / 2 : -denominator / 2)) / denominator);
}

int screenWidth()
{
    const HDC screen = zw::gdi::GetDC(0);
    const int width = zw::gdi::GetDeviceCaps(screen, zw::gdi::HORZRES);
    zw::gdi::ReleaseDC(0, screen);
    return width;
}

} // namespace

struct clsToolTip::Private {
    QPointer<zw::ToolTipWindow> window;
    HWND handle = 0;
    HDC dc = 0;
    zw::gdi::HFONT font = 0;
    int style = TTNone;
    short index = 0;
};

clsToolTip::clsToolTip(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {}

clsToolTip::~clsToolTip() { Destroy(); }

short clsToolTip::Index() const { return d->index; }

void clsToolTip::setIndex(short value) { d->index = value; }

qintptr clsToolTip::Create(qintptr pHwnd, const QString& Text, int lngFontSize, int Style, bool Centered, int ttiIcon,
                           const QString& Title, qint32 lngForeColor, qint32 lngBackColor, int HoverTime, int PopupTime)
{
    Destroy();
    QWidget* owner = widgetOf(pHwnd);
    if (!validStyle(Style) || ttiIcon < TTIconNone || ttiIcon > TTIconError || !owner)
        return 0;

    zw::ToolTipLook look;
    // A '|' in Text starts a new line, and ToolTipLook expects "\r\n" between lines.
    look.text = QString(Text).replace(QLatin1Char('|'), QStringLiteral("\r\n"));
    look.title = Title;
    look.icon = ttiIcon;
    COLORREF fore = colourOf(lngForeColor);
    COLORREF back = colourOf(lngBackColor);
    // Equal colours would hide the text, so system colours are used for both instead.
    if (fore == back) {
        fore = zw::gdi::GetSysColor(COLOR_BTNTEXT);
        back = zw::gdi::GetSysColor(COLOR_INFOBK);
    }
    look.foreground = rgbOf(fore);
    look.background = rgbOf(back);
    look.balloon = Style & TTS_BALLOON;
    look.always = Style & TTS_ALWAYSTIP;
    look.centred = Centered;
    look.maxWidth = screenWidth() / tipWidthDivisor;
    // A negative HoverTime means 500 ms; any other value is raised to at least 50. A negative
    // PopupTime means ten hovers, so 500 gives 5000 ms; 0 and larger values pass unchanged.
    const int hover = HoverTime < 0 ? defaultHover : std::max(HoverTime, shortestHover);
    look.initialDelay = hover;
    look.popupDelay = PopupTime < 0 ? hover * popupPerHover : PopupTime;

    d->window = new zw::ToolTipWindow(owner, look);
    d->handle = handleOf(d->window);
    d->style = Style;
    d->dc = zw::gdi::GetDC(d->handle);
    SetWindowPos(d->handle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    // Sizes are clamped to 8..36 points. 12 points at 96 pixels per inch gives mulDiv(12, 96, 72)
    // = 16, passed as -16.
    const int points = std::clamp(lngFontSize, minFontPoints, maxFontPoints);
    const int height = -mulDiv(points, zw::gdi::GetDeviceCaps(d->dc, zw::gdi::LOGPIXELSY), pointsPerInch);
    d->font = zw::gdi::CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                                   QStringLiteral("Tahoma"));
    // The Qt window gets the font only if the handle maps to a font object with a Qt font.
    // Otherwise the window keeps its own font.
    if (const auto* object = zw::gdi::HandleTable::get<zw::gdi::FontObject>(d->font)) {
        if (const QFont* qt = zw::gdi::qtFont(*object)) {
            QFont font = *qt;
            font.setStyleHint(QFont::SansSerif); // an installed sans-serif face where Tahoma is missing
            d->window->setTipFont(font);
        }
    }
    return d->handle;
}

void clsToolTip::Destroy()
{
    // Without a handle nothing is held, so Destroy does nothing after a failed Create or when
    // called a second time.
    if (!d->handle)
        return;
    zw::gdi::DeleteObject(d->font);
    zw::gdi::ReleaseDC(d->handle, d->dc);
    // If the window already went with its owner, the QPointer gives null and the delete does
    // nothing.
    delete d->window.data();
    d->font = d->dc = d->handle = 0;
    d->style = TTNone;
}
