#pragma once
// Title bar of a frameless window: icon, caption, minimise and close
// buttons, an optional gradient, and dragging the window by it. Closing
// through it fades the window out, and its first showing fades the window
// in, when asked to.
#include <QIcon>
#include <QWidget>

class QToolButton;

class ZeltXPForm : public QWidget {
    Q_OBJECT
public:
    explicit ZeltXPForm(QWidget* parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);
    bool DrawGradientForm() const { return m_gradient; }
    void setDrawGradientForm(bool gradient);
    QIcon Icon() const { return m_icon; }
    void setIcon(const QIcon& icon);
    void setMinButton(bool visible);
    void setMaxButton(bool visible);
    void setFadeIn(bool fade) { m_fadeIn = fade; }
    void setFadeOut(bool fade) { m_fadeOut = fade; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void closeWindow();
    void layoutButtons();
    QString m_caption;
    QIcon m_icon;
    bool m_gradient = false;
    bool m_fadeIn = false;
    bool m_fadeOut = false;
    bool m_shown = false;
    QToolButton* m_minimise;
    QToolButton* m_maximise;
    QToolButton* m_close;
};
