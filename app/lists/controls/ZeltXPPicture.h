/*
 * Widget that holds one pixmap. Setting the pixmap repaints the widget, and painting stretches it
 * over the widget's full rectangle.
 */
#pragma once
// A picture that fills the control.
#include <QPixmap>
#include <QWidget>

class ZeltXPPicture : public QWidget {
    Q_OBJECT
public:
    explicit ZeltXPPicture(QWidget* parent = nullptr) : QWidget(parent) {}
    QPixmap Picture() const { return m_picture; }
    void setPicture(const QPixmap& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
};
