#pragma once
// Command button with a picture above its caption on a vertical gradient.
#include <QPixmap>
#include <QPushButton>

class ZeltXPButton : public QPushButton {
    Q_OBJECT
public:
    explicit ZeltXPButton(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
    QPixmap Picture() const { return m_picture; }
    void setPicture(const QPixmap& picture);
    void setGradient(const QColor& top, const QColor& bottom);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
    QColor m_top{Qt::white};
    QColor m_bottom{129, 169, 226};
};
