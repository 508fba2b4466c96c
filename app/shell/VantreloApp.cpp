#include "shell/VantreloApp.h"

#include "core/TemporaryFiles.h"
#include "shell/frmMain.h"
#include "shell/frmSplash.h"

VantreloApp::VantreloApp() = default;
// The program ends with this object: what it handed to other programs goes.
VantreloApp::~VantreloApp() { removeTemporaryFiles(); }

void VantreloApp::start()
{
    m_splash = std::make_unique<frmSplash>();
    connect(m_splash.get(), &frmSplash::startupFinished, this, &VantreloApp::showMainWindow);
    m_splash->show();
}

void VantreloApp::showMainWindow()
{
    m_main = std::make_unique<frmMain>();
    connect(m_main.get(), &frmMain::closed, this, &VantreloApp::finished);
    m_main->show();
}
