#pragma once
// Progress bar with a running animation for work of unknown length.
#include <QProgressBar>
#include <QTimer>

class ZeltXPProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit ZeltXPProgressBar(QWidget* parent = nullptr);

    void setBarColor(const QColor& color);
    void StartAnimation();
    void StopAnimation();
    bool isAnimating() const { return m_timer.isActive(); }

private:
    void advance();
    QTimer m_timer;
};
