/*
 * Draws a custom title bar and drives the window it sits in. paintEvent fills the background and
 * draws the icon and caption. layoutButtons packs the visible tool buttons against the right edge
 * on every resize or visibility change. The fade flags are only read later: m_fadeIn on the first
 * show, and m_fadeOut when the close button is clicked. Pressing on the bar hands the window to
 * ZeltHelper::DragWindow for dragging.
 */
#include "lists/controls/ZeltXPForm.h"

#include "lists/controls/ZeltHelper.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

namespace {
constexpr int FadeInInterval = 10;
constexpr int FadeOutInterval = 15;

QToolButton* titleButton(QWidget* parent, const QString& text, const QString& tip)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    // NoFocus keeps a click on a title button from taking the keyboard focus away from the
    // window's fields.
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QToolButton { color: white; font-weight: bold; border: none; }"
                                         "QToolButton:hover { background: rgba(255,255,255,60); }"));
    return button;
}
}  // namespace

ZeltXPForm::ZeltXPForm(QWidget* parent)
    : QWidget(parent),
      m_minimise(titleButton(this, QStringLiteral("\u2013"), QStringLiteral("Riduci a icona"))),
      m_maximise(titleButton(this, QStringLiteral("\u25A1"), QStringLiteral("Ingrandisci"))),
      m_close(titleButton(this, QStringLiteral("\u2715"), QStringLiteral("Chiudi")))
{
    // The buttons are sized from this height: each is height() - 4 tall, set 2 pixels from the
    // top.
    setFixedHeight(28);
    connect(m_minimise, &QToolButton::clicked, this, [this] { window()->showMinimized(); });
    connect(m_maximise, &QToolButton::clicked, this,
            [this] { window()->isMaximized() ? window()->showNormal() : window()->showMaximized(); });
    connect(m_close, &QToolButton::clicked, this, &ZeltXPForm::closeWindow);
}

void ZeltXPForm::setCaption(const QString& caption)
{
    m_caption = caption;
    update();
}

void ZeltXPForm::setDrawGradientForm(bool gradient)
{
    m_gradient = gradient;
    update();
}

void ZeltXPForm::setIcon(const QIcon& icon)
{
    m_icon = icon;
    update();
}

void ZeltXPForm::setMinButton(bool visible)
{
    m_minimise->setVisible(visible);
    layoutButtons();
}

void ZeltXPForm::setMaxButton(bool visible)
{
    m_maximise->setVisible(visible);
    layoutButtons();
}

void ZeltXPForm::closeWindow()
{
    if (m_fadeOut)
        ZeltHelper::FadeWindowOut(window(), FadeOutInterval);
    window()->close();
}

void ZeltXPForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor dark(28, 58, 128);
    if (m_gradient) {
        QLinearGradient gradient(0, 0, width(), 0);
        gradient.setColorAt(0, dark);
        gradient.setColorAt(1, QColor(110, 150, 215));
        painter.fillRect(rect(), gradient);
    } else {
        painter.fillRect(rect(), dark);
    }
    // The caption starts at x 6, or at x 30 when an icon is drawn. It stops 80 pixels short of the
    // right edge, which leaves room for the three 26-pixel button slots.
    int x = 6;
    if (!m_icon.isNull()) {
        m_icon.paint(&painter, QRect(x, (height() - 18) / 2, 18, 18));
        x += 24;
    }
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(Qt::white);
    painter.drawText(QRect(x, 0, width() - x - 80, height()), Qt::AlignVCenter | Qt::AlignLeft, m_caption);
}

void ZeltXPForm::mousePressEvent(QMouseEvent* event)
{
    ZeltHelper::DragWindow(window(), event->button(), event->globalPosition().toPoint());
}

void ZeltXPForm::resizeEvent(QResizeEvent*) { layoutButtons(); }

void ZeltXPForm::showEvent(QShowEvent*)
{
    // m_shown limits the fade to the first showing. The zero-delay timer starts it only after the
    // show event has been handled.
    if (m_shown || !m_fadeIn)
        return;
    m_shown = true;
    QTimer::singleShot(0, this, [this] { ZeltHelper::FadeWindowIn(window(), FadeInInterval); });
}

void ZeltXPForm::layoutButtons()
{
    // The buttons are placed from right to left (close, maximise, minimise), each 24 wide with a
    // 2-pixel gap. Hidden buttons are skipped, so the others close up. Example at width 300: close
    // at x 274, maximise at 248, minimise at 222.
    int right = width() - 2;
    for (QToolButton* button : {m_close, m_maximise, m_minimise}) {
        if (button->isHidden())
            continue;
        button->setGeometry(right - 24, 2, 24, height() - 4);
        right -= 26;
    }
}
