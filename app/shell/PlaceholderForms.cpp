// The report chooser arrives with its own class; until then its name opens
// an empty window so the main window's buttons work.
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

const FormRegistration reportsRegistration("frmSplashReports", [] { return emptyWindow(QStringLiteral("Scegli Report")); });
}  // namespace
