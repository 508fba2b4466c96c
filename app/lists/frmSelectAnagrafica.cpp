/*
 * Builds the account search filter. Each of four text fields that isn't blank becomes a text
 * condition on its column, and the conditions are joined with the joiner passed in by
 * SearchWindow. The resulting fragment goes into gWhereAnagrafica, which FillGridAnagrafica then
 * appends to its query.
 */
#include "lists/frmSelectAnagrafica.h"

#include "core/AppGlobals.h"
#include "core/FormRunner.h"
#include "lists/SearchFilter.h"
#include "lists/controls/ZeltXPTextBox.h"

namespace {
// Lets frmGeneralGrid open this window by the name "frmSelect" + "Anagrafica".
const FormRegistration registration("frmSelectAnagrafica", [] { return std::make_unique<frmSelectAnagrafica>(); });
}  // namespace

frmSelectAnagrafica::frmSelectAnagrafica(QWidget* parent)
    : SearchWindow("frmSelectAnagrafica", QStringLiteral("Cerca in Anagrafica conti correnti"), parent)
{
    addText("txtCognome", QStringLiteral("Denominazione"));
    addText("txtNome", QStringLiteral("Codice Iban"));
    addText("txtIndirizzo", QStringLiteral("Intestatari"));
    addText("txtNote", QStringLiteral("Note"));
    finishWindow();
}

QString frmSelectAnagrafica::buildFragment(const QString& joiner) const
{
    // Blank fields are skipped, so no typed text gives an empty fragment and no filter at all.
    static const std::pair<const char*, const char*> criteria[] = {
        {"txtNome", "a.Nome"},
        {"txtCognome", "a.Cognome"},
        {"txtIndirizzo", "a.Indirizzo"},
        {"txtNote", "a.NoteAnagrafica"},
    };
    QString fragment;
    for (const auto& [control, column] : criteria) {
        const QString typed = text(control)->text();
        if (!typed.trimmed().isEmpty())
            appendCondition(fragment, joiner, textCondition(QString::fromLatin1(column), typed));
    }
    return fragment;
}

void frmSelectAnagrafica::storeFragment(const QString& fragment) { gWhereAnagrafica = fragment; }
