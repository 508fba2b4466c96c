#pragma once
// Option button: one of a group, Value true when chosen.
#include <QRadioButton>

class ZeltXPOptionButton : public QRadioButton {
    Q_OBJECT
public:
    explicit ZeltXPOptionButton(QWidget* parent = nullptr) : QRadioButton(parent) {}
    QString Caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
    bool Value() const { return isChecked(); }
    void setValue(bool value) { setChecked(value); }
};
