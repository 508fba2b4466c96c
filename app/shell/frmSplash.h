#pragma once
// The first window: reads the start-up settings, brings the database up to
// date while its progress bar runs, then gives way to the main window.
#include <QWidget>

class ZeltXPPicture;
class ZeltXPProgressBar;

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);
    ZeltXPProgressBar* progressBar() const { return m_progress; }

signals:
    // The sequence is over and the splash window is gone: show the main window.
    void startupFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Form_Load();
    void Form_Activate();
    bool m_loaded = false;
    ZeltXPPicture* m_picture;
    ZeltXPProgressBar* m_progress;
};
