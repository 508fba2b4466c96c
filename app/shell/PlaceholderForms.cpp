// The list window and the report chooser arrive with their own classes; until
// then their names open an empty window so the main window's buttons work.
// Remove an entry here when its real window registers itself.
#include "core/FormRunner.h"

#include <QDialog>

namespace {
std::unique_ptr<QDialog> emptyWindow(const QString& caption)
{
    auto window = std::make_unique<QDialog>();
    window->setWindowTitle(caption);
    window->resize(480, 320);
    return window;
}

const FormRegistration gridRegistration("frmGeneralGrid", [] { return emptyWindow(QStringLiteral("Vantrelo")); });
const FormRegistration reportsRegistration("frmSplashReports", [] { return emptyWindow(QStringLiteral("Scegli Report")); });
}  // namespace
