/*
 * One-line text field that also offers Text() as another name for text().
 */
#pragma once
// One-line text field.
#include <QLineEdit>

class ZeltXPTextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit ZeltXPTextBox(QWidget* parent = nullptr) : QLineEdit(parent) {}
    QString Text() const { return text(); }
};
