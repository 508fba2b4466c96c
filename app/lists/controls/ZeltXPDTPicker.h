#pragma once
// Date field: a date typed as "dd/mm/yyyy", with an optional "Oggi" button
// that puts today in it. Leaving the field runs its Validate handler, which
// may cancel the leave and keep the focus in the field; moving to a control
// whose property CausesValidation is false does not validate.
#include <QDate>
#include <QVariant>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;

class ZeltXPDTPicker : public QWidget {
    Q_OBJECT
public:
    explicit ZeltXPDTPicker(QWidget* parent = nullptr);

    // The date shown; null when the field shows no date.
    QVariant Value() const;
    void setValue(const QVariant& date);
    // The text shown. A date in any accepted form is shown as "dd/mm/yyyy";
    // other text is shown as it is.
    QString DateText() const;
    void setDateText(const QString& text);
    QString Text() const { return DateText(); }
    bool holdsDate() const { return !Value().isNull(); }

    void setReadOnly(bool readOnly);
    void setTodayButton(bool visible);
    QPushButton* todayButton() const { return m_today; }
    QLineEdit* editor() const { return m_edit; }

    // Called when the focus leaves the field; set cancel to keep it there.
    std::function<void(bool& cancel)> Validate;
    // Runs the Validate handler as leaving the field does; false when it
    // kept the focus in the field.
    bool leave();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* m_edit;
    QPushButton* m_today;
};
