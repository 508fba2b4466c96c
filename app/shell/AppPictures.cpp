/*
 * Draws the program's pictures at run time with QPainter. Each button icon goes through drawIcon,
 * which hands its drawing lambda a painter scaled so that coordinates 0 to 32 cover the whole
 * pixmap, whatever its pixel size. drawArrow and drawCylinder are shared pieces that those lambdas
 * reuse. appPicture draws the program's own picture at any size, and appIcon gathers three sizes
 * of it into one QIcon. banner, splash and aboutBackground paint that icon onto larger backgrounds
 * drawn directly in pixels. The four colours at the top give all these pictures a common palette.
 */
#include "shell/AppPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {
const QColor Navy(28, 58, 128);
const QColor Sky(129, 169, 226);
const QColor Green(40, 160, 60);
const QColor Red(200, 50, 50);

// A transparent square canvas with antialiasing and a 32-unit coordinate system.
template <class Draw>
QPixmap drawIcon(int size, Draw draw)
{
    // A new QPixmap's content is undefined, so it is filled with transparent first; without this,
    // the area around the shapes would show leftover pixels.
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Scaling by size/32 lets every lambda draw in the same 32-unit space. For size 64 each unit
    // is two pixels, so a point at x=16 lands on pixel 32.
    painter.scale(size / 32.0, size / 32.0);
    draw(painter);
    return pixmap;
}

// The width is in the painter's current units, so inside drawIcon it grows with the icon. Round
// caps and joins keep line ends and corners soft.
QPen outline(const QColor& colour, double width = 1.6)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void drawArrow(QPainter& p, QPointF from, QPointF to, const QColor& colour)
{
    p.setPen(outline(colour, 3));
    p.drawLine(from, to);
    // direction is the unit vector from tail to tip, and normal is that vector turned a quarter
    // turn. The head's point sits 3 units beyond the tip, and its base is 4 units behind the tip
    // and 4 units to each side. Example: from (10,27) to (10,8) gives direction (0,-1) and normal
    // (1,0), so the head is (10,5), (14,12), (6,12).
    const QPointF direction = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF normal(-direction.y(), direction.x());
    QPolygonF head{to + direction * 3, to - direction * 4 + normal * 4, to - direction * 4 - normal * 4};
    // The shaft is stroked with the pen, while the head is filled with no outline, so it keeps
    // exactly the triangle's size.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(head);
}

// The side path runs straight down each edge and closes along the lower half of a 6-unit-high
// ellipse, shaded from light at the left to dark at the right. The full lid ellipse is painted
// last at the same width, so its widest points meet the sides at body.top()+3.
void drawCylinder(QPainter& p, QRectF body)
{
    QLinearGradient shade(body.topLeft(), body.topRight());
    shade.setColorAt(0, Sky.lighter(115));
    shade.setColorAt(1, Navy);
    p.setPen(outline(Navy.darker(120), 1.2));
    p.setBrush(shade);
    QPainterPath path;
    path.moveTo(body.left(), body.top() + 3);
    path.lineTo(body.left(), body.bottom() - 3);
    path.arcTo(QRectF(body.left(), body.bottom() - 6, body.width(), 6), 180, 180);
    path.lineTo(body.right(), body.top() + 3);
    p.drawPath(path);
    p.setBrush(Sky.lighter(130));
    p.drawEllipse(QRectF(body.left(), body.top(), body.width(), 6));
}
}  // namespace

namespace AppPictures {

QPixmap accounts()
{
    return drawIcon(IconSize, [](QPainter& p) {
        p.setPen(outline(Navy));
        p.setBrush(Sky.lighter(120));
        p.drawPolygon(QPolygonF{{3, 12}, {16, 4}, {29, 12}});
        p.setBrush(Navy);
        // The columns start at x 7, 14 and 21 and are each 3.5 wide, which leaves 3.5-unit gaps
        // between them.
        for (int x : {7, 14, 21})
            p.drawRect(QRectF(x, 14, 3.5, 10));
        p.drawRect(QRectF(4, 25, 24, 3));
    });
}

QPixmap movements()
{
    return drawIcon(IconSize, [](QPainter& p) {
        drawArrow(p, {10, 27}, {10, 8}, Green);
        drawArrow(p, {22, 5}, {22, 24}, Red);
    });
}

QPixmap reports()
{
    return drawIcon(IconSize, [](QPainter& p) {
        p.setPen(outline(Navy));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(5, 3, 22, 26), 2, 2);
        p.setPen(Qt::NoPen);
        const QColor bars[] = {Sky, Green, Navy};
        const double heights[] = {8, 14, 18};
        for (int i = 0; i < 3; ++i) {
            p.setBrush(bars[i]);
            // The bars stand on y=25 and grow upward. Bar i starts at x 9+5.5i, giving 9, 14.5 and
            // 20, each 4 wide, with tops at 17, 11 and 7.
            p.drawRect(QRectF(9 + i * 5.5, 25 - heights[i], 4, heights[i]));
        }
    });
}

QPixmap heading()
{
    return drawIcon(IconSize, [](QPainter& p) {
        p.setPen(outline(Navy));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(4, 5, 20, 24), 2, 2);
        p.setPen(outline(Navy, 2.4));
        p.drawLine(QPointF(8, 10), QPointF(20, 10));
        p.setPen(outline(Sky.darker(110), 1.2));
        for (int y : {15, 19, 23})
            p.drawLine(QPointF(8, y), QPointF(19, y));
        p.setPen(outline(QColor(120, 80, 20), 1.0));
        p.setBrush(QColor(240, 190, 60));
        // The five-point polygon is drawn after the page and its lines, so it lies across the
        // page's lower right corner.
        p.drawPolygon(QPolygonF{{17, 25}, {27, 11}, {30, 13}, {20, 27}, {16, 28}});
    });
}

QPixmap backup()
{
    return drawIcon(IconSize, [](QPainter& p) {
        // The cylinder comes first, so the lower arrow, which starts at x 16, is drawn over its
        // right side.
        drawCylinder(p, QRectF(3, 4, 16, 22));
        drawArrow(p, {16, 22}, {27, 22}, Green);
        drawArrow(p, {22, 14}, {29, 14}, Green);
    });
}

QPixmap info()
{
    return drawIcon(IconSize, [](QPainter& p) {
        // The gradient's centre (12,10) lies above and left of the circle's centre (16,16), so the
        // light side is the upper left.
        QRadialGradient shade(QPointF(12, 10), 18);
        shade.setColorAt(0, Sky.lighter(120));
        shade.setColorAt(1, Navy);
        p.setPen(outline(Navy.darker(120), 1.2));
        p.setBrush(shade);
        p.drawEllipse(QRectF(3, 3, 26, 26));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // The dot and the bar are both centred on x=16: 14.3+1.7 and 14.5+1.5.
        p.drawEllipse(QRectF(14.3, 8, 3.4, 3.4));
        p.drawRoundedRect(QRectF(14.5, 13.5, 3, 11), 1.2, 1.2);
    });
}

QPixmap exit()
{
    return drawIcon(IconSize, [](QPainter& p) {
        p.setPen(outline(QColor(110, 70, 30)));
        p.setBrush(QColor(190, 140, 80));
        p.drawRect(QRectF(4, 4, 14, 25));
        p.setBrush(QColor(110, 70, 30));
        p.drawEllipse(QRectF(14, 16, 2, 2));
        drawArrow(p, {17, 16}, {28, 16}, Red);
    });
}

QPixmap appPicture(int size)
{
    return drawIcon(size, [](QPainter& p) {
        // The gradient is given in the 32-unit space, so it runs from top to bottom at any pixel
        // size.
        QLinearGradient shade(0, 0, 0, 32);
        shade.setColorAt(0, Sky);
        shade.setColorAt(1, Navy);
        p.setPen(Qt::NoPen);
        p.setBrush(shade);
        p.drawRoundedRect(QRectF(1, 1, 30, 30), 7, 7);
        p.setPen(outline(Qt::white, 4));
        p.drawPolyline(QPolygonF{{8, 8}, {16, 25}, {24, 8}});
    });
}

QIcon appIcon()
{
    QIcon icon;
    // Each size is drawn afresh by appPicture at its own pixel size, so QIcon can take the nearest
    // one rather than scaling a single picture.
    for (int size : {16, 32, 64})
        icon.addPixmap(appPicture(size));
    return icon;
}

QPixmap banner(const QSize& size, const QString& title)
{
    // No transparent fill is needed here, because the gradient fillRect below covers every pixel.
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(0, 0, size.width(), 0);
    shade.setColorAt(0, Qt::white);
    shade.setColorAt(1, Sky);
    p.fillRect(pixmap.rect(), shade);
    // The icon is a square with 8 pixels clear above and below. For a banner 70 pixels high it is
    // 54 pixels at x 12, and the title starts 12 pixels after it, at x 78.
    const int iconSide = size.height() - 16;
    appIcon().paint(&p, QRect(12, 8, iconSide, iconSide));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(14.25);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Navy);
    // The title box ends 14 pixels above the bottom, so vertical centring raises the title above
    // the middle. That leaves room for the subtitle, which starts just below the middle.
    p.drawText(QRect(iconSide + 24, 0, size.width(), size.height() - 14), Qt::AlignVCenter | Qt::AlignLeft, title);
    QFont small = font;
    small.setPointSizeF(8.25);
    small.setBold(false);
    p.setFont(small);
    p.drawText(QRect(iconSide + 25, size.height() / 2 + 2, size.width(), size.height() / 2 - 4), Qt::AlignTop | Qt::AlignLeft,
               QStringLiteral("Conti correnti e movimenti"));
    p.setPen(QPen(Sky.darker(120), 1));
    // The line lies on the pixmap's bottom row, at height-1.
    p.drawLine(0, size.height() - 1, size.width(), size.height() - 1);
    return pixmap;
}

QPixmap splash(const QSize& size)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(0, 0, 0, size.height());
    shade.setColorAt(0, Qt::white);
    shade.setColorAt(0.55, Sky.lighter(115));
    shade.setColorAt(1, Navy);
    p.fillRect(pixmap.rect(), shade);
    // The 72-pixel icon is centred horizontally, and the title box starts at y 112, just under the
    // icon's bottom at 106.
    appIcon().paint(&p, QRect((size.width() - 72) / 2, 34, 72, 72));
    QFont title(QStringLiteral("Tahoma"));
    title.setPointSize(26);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Navy);
    p.drawText(QRect(0, 112, size.width(), 48), Qt::AlignCenter, QStringLiteral("Vantrelo 1.0"));
    QFont subtitle = title;
    subtitle.setPointSize(10);
    subtitle.setBold(false);
    p.setFont(subtitle);
    p.drawText(QRect(0, 158, size.width(), 24), Qt::AlignCenter, QStringLiteral("Conti correnti e movimenti"));
    p.setPen(Qt::white);
    p.drawText(QRect(12, size.height() - 34, size.width() / 2, 24), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Avvio in corso..."));
    p.setPen(QPen(Navy, 2));
    p.setBrush(Qt::NoBrush);
    // The rectangle is shrunk by one pixel on each side so that the 2-pixel pen, which is centred
    // on the path, stays inside the pixmap.
    p.drawRect(pixmap.rect().adjusted(1, 1, -1, -1));
    return pixmap;
}

QPixmap aboutBackground(const QSize& size)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    QLinearGradient shade(0, 0, size.width(), size.height());
    shade.setColorAt(0, Qt::white);
    shade.setColorAt(1, Sky.lighter(125));
    p.fillRect(pixmap.rect(), shade);
    p.setRenderHint(QPainter::Antialiasing);
    // Low opacity makes the icon a faint mark on the background. It sits 10 pixels in from the
    // right edge and 30 pixels up from the bottom.
    p.setOpacity(0.12);
    appIcon().paint(&p, QRect(size.width() - 150, size.height() - 170, 140, 140));
    return pixmap;
}

}  // namespace AppPictures
