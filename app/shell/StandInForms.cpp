// Stand-ins for the windows whose classes arrive later: the editors and the
// search windows. Until a real class registers under the same name, opening
// one shows an empty window.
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

const FormRegistration accountEditor("frmEditAnagrafica", [] { return emptyWindow(QStringLiteral("Conto corrente")); },
                                     FormKind::StandIn);
const FormRegistration movementEditor("frmEditPagamenti", [] { return emptyWindow(QStringLiteral("Movimento")); },
                                      FormKind::StandIn);
const FormRegistration accountSearch("frmSelectAnagrafica", [] { return emptyWindow(QStringLiteral("Cerca conti correnti")); },
                                     FormKind::StandIn);
const FormRegistration movementSearch("frmSelectPagamenti", [] { return emptyWindow(QStringLiteral("Cerca movimenti")); },
                                      FormKind::StandIn);
}  // namespace
