#pragma once
// The program's life: the splash window, then the main window until it closes.
#include <QObject>

#include <memory>

class frmMain;
class frmSplash;

class VantreloApp : public QObject {
    Q_OBJECT
public:
    VantreloApp();
    ~VantreloApp() override;
    // False when the database file cannot be used: the cause has been
    // shown and the program ends.
    bool start();

signals:
    void finished();

private:
    void showMainWindow();
    std::unique_ptr<frmSplash> m_splash;
    std::unique_ptr<frmMain> m_main;
};
