#include "shell/VantreloApp.h"

#include "core/storage/DatabaseFileCheck.h"
#include "core/Diagnostics.h"
#include "core/PromptService.h"
#include "core/TemporaryFiles.h"
#include "core/basGeneral.h"
#include "shell/frmMain.h"
#include "shell/frmSplash.h"

VantreloApp::VantreloApp() = default;
// The program ends with this object: what it handed to other programs goes.
VantreloApp::~VantreloApp() { removeTemporaryFiles(); }

bool VantreloApp::start()
{
    // Checked before anything opens the file: an unusable one gives one
    // message instead of a failure at every step, and stays untouched.
    const QString path = databasePath();
    if (const auto problem = databaseFileProblem(path)) {
        MyMsgBox(unusableDatabaseMessage(path, *problem), MsgBoxStyle::Critical, QStringLiteral("Vantrelo"));
        return false;
    }
    m_splash = std::make_unique<frmSplash>();
    connect(m_splash.get(), &frmSplash::startupFinished, this, &VantreloApp::showMainWindow);
    m_splash->show();
    return true;
}

void VantreloApp::showMainWindow()
{
    m_main = std::make_unique<frmMain>();
    connect(m_main.get(), &frmMain::closed, this, &VantreloApp::finished);
    m_main->show();
}
