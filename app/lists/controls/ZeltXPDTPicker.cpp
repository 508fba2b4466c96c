/*
 * Date entry built from a line edit and a "Oggi" button that starts hidden, placed side by side by
 * resizeEvent. Text is parsed on demand by parseLocaleDate, so Value and holdsDate reflect what is
 * typed at that moment. Dates are written back as dd/MM/yyyy. An event filter on the edit drives
 * validation: its focus-out calls leave, and a cancelled leave pulls the focus back into the edit.
 */
#include "lists/controls/ZeltXPDTPicker.h"

#include "core/LocaleConversions.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {
const QString ShownFormat = QStringLiteral("dd/MM/yyyy");
constexpr int TodayButtonWidth = 48;
}  // namespace

ZeltXPDTPicker::ZeltXPDTPicker(QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_today(new QPushButton(QStringLiteral("Oggi"), this))
{
    m_edit->setMaxLength(10);
    m_edit->setPlaceholderText(QStringLiteral("gg/mm/aaaa"));
    // Without this filter eventFilter never sees the edit's focus-out, so Validate would never
    // run.
    m_edit->installEventFilter(this);
    setFocusProxy(m_edit);
    // NoFocus lets the button set today's date without taking the focus from the edit, so clicking
    // it does not validate.
    m_today->setFocusPolicy(Qt::NoFocus);
    m_today->setVisible(false);
    connect(m_today, &QPushButton::clicked, this, [this] { setValue(QDate::currentDate()); });
    setMinimumHeight(m_edit->sizeHint().height());
    resize(120, m_edit->sizeHint().height());
}

QVariant ZeltXPDTPicker::Value() const
{
    const auto parsed = parseLocaleDate(m_edit->text());
    return parsed ? QVariant(parsed->date()) : QVariant();
}

void ZeltXPDTPicker::setValue(const QVariant& date)
{
    m_edit->setText(date.isNull() ? QString() : date.toDate().toString(ShownFormat));
}

QString ZeltXPDTPicker::DateText() const { return m_edit->text(); }

void ZeltXPDTPicker::setDateText(const QString& text)
{
    const auto parsed = parseLocaleDate(text);
    m_edit->setText(parsed ? parsed->date().toString(ShownFormat) : text);
}

void ZeltXPDTPicker::setReadOnly(bool readOnly)
{
    m_edit->setReadOnly(readOnly);
    m_today->setEnabled(!readOnly);
}

void ZeltXPDTPicker::setTodayButton(bool visible)
{
    m_today->setVisible(visible);
    resizeEvent(nullptr);
}

bool ZeltXPDTPicker::leave()
{
    bool cancel = false;
    if (Validate)
        Validate(cancel);
    return !cancel;
}

namespace {
// A control that takes the focus without validating the one left, such as a
// Cancel button, carries the property CausesValidation = false.
bool causesValidation(const QWidget* next)
{
    const QVariant causes = next ? next->property("CausesValidation") : QVariant();
    // A control without the property counts as validating; only an explicit false skips
    // validation.
    return !causes.isValid() || causes.toBool();
}
}  // namespace

bool ZeltXPDTPicker::eventFilter(QObject* watched, QEvent* event)
{
    // Losing the focus to another application window is ignored. The refocus is queued rather than
    // done inside the focus-out, so it runs after the current focus change has finished.
    if (watched == m_edit && event->type() == QEvent::FocusOut
        && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason
        && causesValidation(QApplication::focusWidget()) && !leave())
        QTimer::singleShot(0, m_edit, [edit = m_edit] { edit->setFocus(Qt::OtherFocusReason); });
    return QWidget::eventFilter(watched, event);
}

void ZeltXPDTPicker::resizeEvent(QResizeEvent*)
{
    // isVisibleTo is used so the layout is right even before the picker itself is shown.
    const int buttonWidth = m_today->isVisibleTo(this) ? TodayButtonWidth : 0;
    m_edit->setGeometry(0, 0, width() - buttonWidth, height());
    m_today->setGeometry(width() - buttonWidth, 0, buttonWidth, height());
}
