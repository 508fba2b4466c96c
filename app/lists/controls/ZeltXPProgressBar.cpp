/*
 * Runs a looping animation: a 40 ms timer advances a 0 to 100 bar with its text hidden. The bar
 * colour is set through the palette's Highlight role.
 */
#include "lists/controls/ZeltXPProgressBar.h"

#include <QPalette>

ZeltXPProgressBar::ZeltXPProgressBar(QWidget* parent) : QProgressBar(parent)
{
    setTextVisible(false);
    setRange(0, 100);
    setValue(0);
    m_timer.setInterval(40);
    connect(&m_timer, &QTimer::timeout, this, &ZeltXPProgressBar::advance);
}

void ZeltXPProgressBar::setBarColor(const QColor& color)
{
    QPalette colours = palette();
    colours.setColor(QPalette::Highlight, color);
    setPalette(colours);
}

void ZeltXPProgressBar::StartAnimation() { m_timer.start(); }

void ZeltXPProgressBar::StopAnimation() { m_timer.stop(); }

// Each tick adds one and wraps from maximum back to minimum. A full sweep is 101 ticks, about four
// seconds.
void ZeltXPProgressBar::advance() { setValue(value() >= maximum() ? minimum() : value() + 1); }
