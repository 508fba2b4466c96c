// Stand-in for the report chooser: until its own class registers, the main
// window's button opens an empty window.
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

const FormRegistration reportsRegistration("frmSplashReports", [] { return emptyWindow(QStringLiteral("Scegli Report")); },
                                           FormKind::StandIn);
}  // namespace
