/*
 * Shows a tip window for one owner widget: text wrapped to a maximum width and an optional bold
 * title with a style icon. It is drawn as a plain box or as a rounded balloon with a stem on top.
 * The event filter on the owner starts the single-shot hover timer, whose timeout calls popUp at
 * the cursor, and the popup timer hides the tip again. Leaving, clicking, scrolling, typing or
 * hiding the owner stops both timers and hides it. layOut fixes the size, stem position and mask
 * that popUp and paintEvent read, so it reruns when the font changes.
 */
#include "window/ToolTipWindow.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>

namespace zw {

namespace {

constexpr int standardMargin = 4;
constexpr int balloonMargin = 10;
constexpr int balloonRadius = 8;
constexpr int stemHeight = 12;
constexpr int stemWidth = 14;
constexpr int stemOffset = 16; // from the balloon's left edge
constexpr int iconSize = 16;
constexpr int iconGap = 6;
constexpr int headerGap = 4; // between the title line and the text
constexpr int cursorGap = 20; // a standard tip sits below the cursor

QFont titleFont(QFont font)
{
    font.setBold(true);
    return font;
}

// 2 and 3 pick the warning and critical pictures and any other value the information one; a value
// of 0 draws no icon at all.
QStyle::StandardPixmap iconPixmap(int icon)
{
    switch (icon) {
    case 2: return QStyle::SP_MessageBoxWarning;
    case 3: return QStyle::SP_MessageBoxCritical;
    default: return QStyle::SP_MessageBoxInformation;
    }
}

// Breaks a paragraph at spaces so no line is wider than `limit` (a longer word keeps a line of its own).
QStringList wrapped(const QString& paragraph, const QFontMetrics& metrics, int limit)
{
    QStringList lines;
    QString line;
    for (const QString& word : paragraph.split(QLatin1Char(' '))) {
        const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // The check skips an empty line, so a single word wider than the limit is still placed on
        // a line of its own.
        if (!line.isEmpty() && metrics.horizontalAdvance(candidate) > limit) {
            lines << line;
            line = word;
        } else {
            line = candidate;
        }
    }
    lines << line;
    return lines;
}

} // namespace

// owner is dereferenced to install the filter, so it must not be null.
ToolTipWindow::ToolTipWindow(QWidget* owner, ToolTipLook look)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_owner(owner)
    , m_look(std::move(look))
{
    setObjectName(QStringLiteral("zwToolTip"));
    // The tip appears without taking focus from the owner's window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(m_look.font);
    m_hover.setSingleShot(true);
    m_popup.setSingleShot(true);
    connect(&m_hover, &QTimer::timeout, this, [this] {
        // The tip appears only while the owner is visible and, unless always is set, while its
        // window is active.
        if (m_owner && m_owner->isVisible() && (m_look.always || m_owner->window()->isActiveWindow()))
            popUp(QCursor::pos());
    });
    connect(&m_popup, &QTimer::timeout, this, &QWidget::hide);
    m_hover.setInterval(m_look.initialDelay);
    m_popup.setInterval(m_look.popupDelay);
    owner->installEventFilter(this);
    layOut();
}

void ToolTipWindow::setTipFont(const QFont& font)
{
    m_look.font = font;
    setFont(font);
    layOut();
}

// Zero without a title; with one, the taller of the bold title font and the icon, plus the gap
// before the text.
int ToolTipWindow::headerHeight() const
{
    if (m_look.title.isEmpty())
        return 0;
    const int title = QFontMetrics(titleFont(m_look.font)).height();
    return std::max(title, m_look.icon ? iconSize : 0) + headerGap;
}

// A balloon's content starts below the stem, which takes the top stemHeight pixels.
QRect ToolTipWindow::contentRect() const
{
    const int margin = m_look.balloon ? balloonMargin : standardMargin;
    const int top = margin + (m_look.balloon ? stemHeight : 0);
    return QRect(margin, top, width() - 2 * margin, height() - top - margin);
}

void ToolTipWindow::layOut()
{
    const QFontMetrics metrics(m_look.font);
    const int margin = m_look.balloon ? balloonMargin : standardMargin;
    // Kept at least 1, so a maxWidth below the margins still wraps one word per line instead of
    // using a negative limit.
    const int limit = std::max(1, m_look.maxWidth - 2 * margin);
    m_lines.clear();
    // Paragraphs split only at CR LF pairs; a lone line feed stays inside a line.
    for (const QString& paragraph : m_look.text.split(QStringLiteral("\r\n")))
        m_lines << wrapped(paragraph, metrics, limit);
    int contentWidth = 0;
    for (const QString& line : std::as_const(m_lines))
        contentWidth = std::max(contentWidth, metrics.horizontalAdvance(line));
    if (!m_look.title.isEmpty()) {
        const int header = QFontMetrics(titleFont(m_look.font)).horizontalAdvance(m_look.title)
                           + (m_look.icon ? iconSize + iconGap : 0);
        contentWidth = std::max(contentWidth, header);
    }
    const int contentHeight = headerHeight() + int(m_lines.size()) * metrics.lineSpacing();
    setFixedSize(contentWidth + 2 * margin, contentHeight + 2 * margin + (m_look.balloon ? stemHeight : 0));
    // Keeps the stem within the left half of a narrow balloon.
    m_stemX = std::min(stemOffset, width() / 2);
    if (m_look.balloon) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(0, stemHeight, width(), height() - stemHeight), balloonRadius, balloonRadius);
        QPainterPath stem;
        stem.moveTo(m_stemX, 0);
        // The stem reaches one pixel into the body, so the united mask has no gap at the join.
        stem.lineTo(m_stemX, stemHeight + 1);
        stem.lineTo(m_stemX + stemWidth, stemHeight + 1);
        stem.closeSubpath();
        // Only balloons get a mask; box mode keeps the plain rectangular window.
        setMask(QRegion(shape.united(stem).toFillPolygon().toPolygon()));
    }
}

void ToolTipWindow::popUp(QPoint cursor)
{
    QPoint at;
    if (m_look.centred && m_owner) {
        const QRect owner(m_owner->mapToGlobal(QPoint(0, 0)), m_owner->size());
        const int centre = owner.x() + owner.width() / 2;
        // A centred tip hangs just below the owner, with its stem tip, or its middle in box mode,
        // under the owner's centre.
        at = QPoint(centre - (m_look.balloon ? m_stemX : width() / 2), owner.bottom() + 1);
    } else {
        // A balloon puts its stem tip on the cursor; a box sits cursorGap pixels below it.
        at = m_look.balloon ? cursor - QPoint(m_stemX, 0) : cursor + QPoint(0, cursorGap);
    }
    if (const QScreen* screen = QGuiApplication::screenAt(cursor) ? QGuiApplication::screenAt(cursor) : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The upper bound is held at least at the left edge, so a tip wider than the area is
        // pinned there. With an area 0 to 1919 and width 300, x 1800 becomes 1620.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - height())));
    }
    move(at);
    show();
    // A negative popupDelay leaves the tip up until an owner event hides it.
    if (m_look.popupDelay >= 0)
        m_popup.start();
}

bool ToolTipWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_owner)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove:
        if (!isVisible() && !m_hover.isActive())
            m_hover.start();
        break;
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::Hide:
        m_hover.stop();
        m_popup.stop();
        hide();
        break;
    default:
        break;
    }
    // Always passes the event on, so the owner handles it as usual.
    return false;
}

void ToolTipWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, m_look.balloon);
    const QColor foreground = QColor::fromRgb(m_look.foreground);
    const QColor background = QColor::fromRgb(m_look.background);
    if (m_look.balloon) {
        painter.fillRect(rect(), background);
        QPainterPath outline;
        // Half-pixel offsets centre the antialiased one-pixel pen on pixel rows, keeping the
        // outline sharp and inside the window.
        outline.addRoundedRect(QRectF(0.5, stemHeight + 0.5, width() - 1, height() - stemHeight - 1), balloonRadius, balloonRadius);
        painter.setPen(foreground);
        painter.drawPath(outline);
        // Two lines trace the stem's upright and slanted sides from its tip.
        painter.drawLine(QPointF(m_stemX + 0.5, 0), QPointF(m_stemX + 0.5, stemHeight + 0.5));
        painter.drawLine(QPointF(m_stemX + 0.5, 0), QPointF(m_stemX + stemWidth, stemHeight + 0.5));
    } else {
        painter.fillRect(rect(), background);
        painter.setPen(foreground);
        // Shrunk by one so the right and bottom edges fall inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    const QRect content = contentRect();
    int y = content.top();
    if (!m_look.title.isEmpty()) {
        int x = content.left();
        if (m_look.icon) {
            const QIcon icon = style()->standardIcon(iconPixmap(m_look.icon));
            icon.paint(&painter, QRect(x, y, iconSize, iconSize));
            x += iconSize + iconGap;
        }
        painter.setFont(titleFont(m_look.font));
        painter.drawText(QRect(x, y, content.right() - x + 1, headerHeight() - headerGap), Qt::AlignLeft | Qt::AlignVCenter,
                         m_look.title);
        y += headerHeight();
    }
    painter.setFont(m_look.font);
    const QFontMetrics metrics(m_look.font);
    for (const QString& line : std::as_const(m_lines)) {
        // Text is placed by baseline, so adding the ascent moves it down from each line's top.
        painter.drawText(content.left(), y + metrics.ascent(), line);
        y += metrics.lineSpacing();
    }
}

} // namespace zw
