/*
 * Builds the movement search filter from an account choice, date and amount ranges, and two text
 * fields. refusal names the first date or amount that can't be read. buildFragment turns each
 * field that is filled in into a condition, joined with the joiner passed in by SearchWindow.
 * storeFragment puts the result in gWherePagamenti, where FillGridPagamenti adds it to its query
 * with AND.
 */
#include "lists/frmSelectPagamenti.h"

#include "core/AppGlobals.h"
#include "core/FormRunner.h"
#include "core/LocaleConversions.h"
#include "core/basGeneral.h"
#include "lists/SearchFilter.h"
#include "lists/TypedAmount.h"
#include "lists/controls/CellText.h"
#include "lists/controls/ZeltXPComboBox.h"
#include "lists/controls/ZeltXPTextBox.h"

namespace {
const FormRegistration registration("frmSelectPagamenti", [] { return std::make_unique<frmSelectPagamenti>(); });

// Each entry gives the control name, the SQL text before the value, and the message shown when the
// typed value can't be read.
struct Bound {
    const char* control;
    const char* prefix;
    const char* refusal;
};
// Each end of a range is optional: a blank "from" or "to" leaves that side open.
const Bound DateBounds[] = {
    {"txtDataDa", "a.Datapagamento >= ('", "Formato della data movimento di partenza non valido"},
    {"txtDataA", "a.Datapagamento <= ('", "Formato della data movimento di arrivo non valido"},
    {"txtDataValutaDa", "a.datavaluta >= ('", "Formato della data valuta di partenza non valido"},
    {"txtDataValutaA", "a.datavaluta <= ('", "Formato della data valuta di arrivo non valido"},
};
const Bound AmountBounds[] = {
    {"txtImportoDa", "a.Importo >= ", "Formato dell'importo minimo non valido"},
    {"txtImportoA", "a.Importo <= ", "Formato dell'importo massimo non valido"},
};
const std::pair<const char*, const char*> TextCriteria[] = {
    {"txtCausale", "a.Causale"},
    {"txtNotePagamento", "a.notepagamento"},
};
}  // namespace

frmSelectPagamenti::frmSelectPagamenti(QWidget* parent) : SearchWindow("frmSelectPagamenti", QStringLiteral("Cerca Movimenti"), parent)
{
    addCombo("cboSocio", QStringLiteral("Conto corrente"));
    addRange("txtDataDa", "txtDataA", QStringLiteral("Data movimento"));
    addRange("txtDataValutaDa", "txtDataValutaA", QStringLiteral("Data valuta"));
    addRange("txtImportoDa", "txtImportoA", QStringLiteral("Importo (€)"));
    addText("txtCausale", QStringLiteral("Causale"));
    addText("txtNotePagamento", QStringLiteral("Note"));
    finishWindow();
}

void frmSelectPagamenti::loadLists()
{
    ZeltXPComboBox* accounts = combo("cboSocio");
    // Accounts are listed by name, and each item's data holds its ANAGRAFICAID, which
    // buildFragment then reads back. gRs is closed after the list is filled.
    gRsOpen(QStringLiteral("SELECT ANAGRAFICAID, cognome FROM Anagrafica order by cognome, nome "));
    for (Recordset rows = gRs; rows.isOpen() && !rows.Eof(); rows.MoveNext()) {
        accounts->AddItem(cellDisplayText(rows.Fields()[QStringLiteral("cognome")].Value()));
        accounts->setItemData(accounts->NewIndex(), rows.Fields()[QStringLiteral("ANAGRAFICAID")].Value().toInt());
    }
    gRs.Close();
}

QString frmSelectPagamenti::refusal() const
{
    // Blank fields are allowed. Dates are checked before amounts, and the first unreadable one
    // decides the message; an empty result means nothing was refused.
    for (const Bound& bound : DateBounds) {
        const QString typed = text(bound.control)->text();
        if (!typed.trimmed().isEmpty() && !isLocaleDate(typed))
            return QString::fromUtf8(bound.refusal);
    }
    for (const Bound& bound : AmountBounds) {
        const QString typed = text(bound.control)->text();
        if (!typed.trimmed().isEmpty() && !parseTypedAmount(typed))
            return QString::fromUtf8(bound.refusal);
    }
    return QString();
}

QString frmSelectPagamenti::buildFragment(const QString& joiner) const
{
    QString fragment;
    const ZeltXPComboBox* accounts = combo("cboSocio");
    // With no account chosen (ListIndex -1), every account is included.
    if (accounts->ListIndex() >= 0)
        appendCondition(fragment, joiner, QStringLiteral("a.ANAGRAFICAID = ") + QString::number(accounts->ItemData(accounts->ListIndex())));
    for (const Bound& bound : DateBounds)
        if (const QString typed = text(bound.control)->text(); !typed.trimmed().isEmpty())
            appendCondition(fragment, joiner, dateBoundCondition(QString::fromLatin1(bound.prefix), typed));
    for (const Bound& bound : AmountBounds)
        if (const QString typed = text(bound.control)->text(); !typed.trimmed().isEmpty())
            appendCondition(fragment, joiner, amountBoundCondition(QString::fromLatin1(bound.prefix), typed));
    for (const auto& [control, column] : TextCriteria)
        if (const QString typed = text(control)->text(); !typed.trimmed().isEmpty())
            appendCondition(fragment, joiner, textCondition(QString::fromLatin1(column), typed));
    return fragment;
}

// This replaces gWherePagamenti outright, including any one-account filter set by the list's
// "Visualizza movimenti".
void frmSelectPagamenti::storeFragment(const QString& fragment) { gWherePagamenti = fragment; }
