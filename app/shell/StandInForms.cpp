// Stand-ins for the list window and the report chooser: until their own
// classes register, the main window's buttons open an empty window.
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

const FormRegistration gridRegistration("frmGeneralGrid", [] { return emptyWindow(QStringLiteral("Vantrelo")); },
                                        FormKind::StandIn);
const FormRegistration reportsRegistration("frmSplashReports", [] { return emptyWindow(QStringLiteral("Scegli Report")); },
                                           FormKind::StandIn);
}  // namespace
