/*
 * Label for a window caption, where Caption and setCaption read and write the label's text.
 */
#pragma once
// Caption text of a window.
#include <QLabel>

class ZeltXPLabel : public QLabel {
    Q_OBJECT
public:
    explicit ZeltXPLabel(QWidget* parent = nullptr) : QLabel(parent) {}
    QString Caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
};
