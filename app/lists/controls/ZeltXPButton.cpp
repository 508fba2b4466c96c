/*
 * Paints a push button by hand: a rounded vertical gradient, a picture centred above the caption,
 * and a caption that shrinks to fit. The gradient swaps its ends while pressed and lightens its
 * bottom under the mouse. setGradient and setPicture each store their value and schedule a
 * repaint.
 */
#include "lists/controls/ZeltXPButton.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

ZeltXPButton::ZeltXPButton(QWidget* parent) : QPushButton(parent)
{
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    setCursor(Qt::PointingHandCursor);
}

void ZeltXPButton::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    update();
}

void ZeltXPButton::setGradient(const QColor& top, const QColor& bottom)
{
    m_top = top;
    m_bottom = bottom;
    update();
}

void ZeltXPButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the antialiased outline inside the widget instead of clipped at
    // its edges.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient gradient(frame.topLeft(), frame.bottomLeft());
    const bool pressed = isDown();
    gradient.setColorAt(0, pressed ? m_bottom : m_top);
    gradient.setColorAt(1, pressed ? m_top : (underMouse() ? m_bottom.lighter(108) : m_bottom));
    QPainterPath outline;
    outline.addRoundedRect(frame, 5, 5);
    painter.fillPath(outline, gradient);
    // With focus, the outline is a darker blue and slightly thicker; otherwise it is the bottom
    // colour darkened.
    painter.setPen(QPen(hasFocus() ? QColor(40, 70, 140) : m_bottom.darker(150), hasFocus() ? 1.6 : 1.0));
    painter.drawPath(outline);
    // The opacity applies only to what is painted after it: the picture and caption, not the
    // frame.
    if (!isEnabled())
        painter.setOpacity(0.45);

    const int textHeight = fontMetrics().height();
    // Without a picture, the caption is centred in the button less 4 pixels on each side and 6 at
    // the bottom.
    QRect textRect = rect().adjusted(4, 0, -4, -6);
    if (!m_picture.isNull()) {
        const QSize pictureSize = m_picture.deviceIndependentSize().toSize();
        // Centres the picture, a 4-pixel gap and one text line together: in a 60-pixel-high button
        // with a 32-pixel picture and a 16-pixel line, the picture starts at 4.
        const int top = (height() - pictureSize.height() - textHeight - 4) / 2;
        painter.drawPixmap(QPoint((width() - pictureSize.width()) / 2, top), m_picture);
        textRect.setTop(top + pictureSize.height() + 4);
        textRect.setBottom(textRect.top() + textHeight);
    }
    // A long caption takes a smaller font rather than losing its ends.
    QFont captionFont = font();
    // The width test drops '&' because mnemonic markers are not drawn. The size falls in 0.5-point
    // steps and stops at 6 points even if the caption is still too wide.
    while (captionFont.pointSizeF() > 6 && QFontMetrics(captionFont).horizontalAdvance(QString(text()).remove(QLatin1Char('&'))) > textRect.width())
        captionFont.setPointSizeF(captionFont.pointSizeF() - 0.5);
    painter.setFont(captionFont);
    painter.setPen(QColor(20, 30, 60));
    style()->drawItemText(&painter, textRect, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(), text());
}
