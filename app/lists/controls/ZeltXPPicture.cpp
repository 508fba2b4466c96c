/*
 * Stores the pixmap and repaints. Painting stretches it smoothly over the whole control and draws
 * nothing when there is no picture.
 */
#include "lists/controls/ZeltXPPicture.h"

#include <QPainter>

void ZeltXPPicture::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    update();
}

void ZeltXPPicture::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), m_picture);
}
