/*
 * Edit window for one row of the anagrafica table. The constructor builds four named text fields.
 * Form_Load binds them by object name to the table's columns and opens either a new row or the row
 * matching gSelectedId, depending on gNewRecord. saveRow runs its checks in order, and the first
 * one that fails stops the save: a non-empty denomination, no other row with the same cognome, and
 * an IBAN that passes or that the user keeps. Only then does it stamp the time and write the row.
 */
#include "lists/frmEditAnagrafica.h"

#include "core/AppGlobals.h"
#include "core/Diagnostics.h"
#include "core/FormRunner.h"
#include "core/Iban.h"
#include "core/PromptService.h"
#include "core/basGeneral.h"
#include "core/basGeneralCustom.h"
#include "core/basRegistering.h"
#include "lists/EditorBinding.h"
#include "lists/WindowParts.h"
#include "lists/controls/ZeltXPTextBox.h"
#include "shell/DisattivaTabstop.h"

#include <QDateTime>
#include <QGridLayout>
#include <QVBoxLayout>

namespace {
// Registers a factory under the window's name, so the window can be created from that name.
const FormRegistration registration("frmEditAnagrafica", [] { return std::make_unique<frmEditAnagrafica>(); });
const QString Title = QStringLiteral("Vantrelo");
}  // namespace

frmEditAnagrafica::frmEditAnagrafica(QWidget* parent) : EditorWindow("frmEditAnagrafica", parent)
{
    QVBoxLayout* body = buildWindowFrame(*this, QStringLiteral("Anagrafica conti correnti"), QStringLiteral("Anagrafica conti correnti"),
                                         QStringLiteral("Aggiungi o modifica conti correnti"));
    auto* grid = new QGridLayout;
    // The object name is what bindControlsByName in Form_Load pairs with a field name of the
    // query.
    m_txtCognome = addField(*grid, "txtCognome", QStringLiteral("Denominazione"));
    m_txtNome = addField(*grid, "txtNome", QStringLiteral("Codice Iban"));
    // These two fields are not kept as members; they are reached only through the data binding.
    addField(*grid, "txtIndirizzo", QStringLiteral("Intestatari"));
    addField(*grid, "txtNoteAnagrafica", QStringLiteral("Note"));
    body->addLayout(grid);
    addCommandButtons(*body);
    resize(520, 300);

    Form_Load();
}

ZeltXPTextBox* frmEditAnagrafica::addField(QGridLayout& grid, const char* name, const QString& caption)
{
    auto* field = new ZeltXPTextBox(this);
    field->setObjectName(QString::fromLatin1(name));
    addLabelledRow(grid, field, caption);
    return field;
}

void frmEditAnagrafica::Form_Load()
{
    runReported(owner(), "Form_Load", [this] {
        // The row is opened only after the binding, so the bound fields show the new or located
        // row.
        DisattivaTabstop(findChildren<QWidget*>());
        CenterForm(this);
        m_data.DatabaseFile(gDbPath);
        m_data.TableName(QStringLiteral("anagrafica"));
        bindControlsByName(*this, gRsFieldNames(QStringLiteral("select * from anagrafica")), m_data);
        if (gNewRecord) {
            m_data.DoAction(MyADODC::AddNew);
        } else {
            m_data.Locate(QStringLiteral("anagraficaid=") + QString::number(gSelectedId));
            m_data.DoAction(MyADODC::Edit);
        }
    });
    rememberShownValues();
}

bool frmEditAnagrafica::saveRow()
{
    if (m_txtCognome->text().trimmed().isEmpty()) {
        MyMsgBox(QStringLiteral("Inserire la denominazione"), MsgBoxStyle::Exclamation, Title);
        return false;
    }
    const QString literal = QStringLiteral("='") + Pad(m_txtCognome->text()) + QStringLiteral("'");
    QString query = QStringLiteral("select count(*) as conteggio from anagrafica where cognome ") + literal;
    QString action = QStringLiteral("inserire");
    if (!gNewRecord) {
        // Excluding the row being edited lets a change keep its own name without being taken for a
        // duplicate.
        query += QStringLiteral(" And anagraficaid <> ") + QString::number(gSelectedId);
        action = QStringLiteral("modificare");
    }
    // A duplicate test that cannot run saves nothing; its failure was reported.
    const std::optional<bool> duplicate = recordExistsSQL(query);
    // An empty optional means the count query failed.
    if (!duplicate)
        return false;
    if (*duplicate) {
        MyMsgBox(QStringLiteral("Impossibile ") + action + QStringLiteral(" il record: denominazione duplicata."),
                 MsgBoxStyle::Exclamation, Title);
        return false;
    }
    if (!ibanAccepted())
        return false;
    const QString now = FormattaData(QDateTime::currentDateTime());
    // A new row gets DateTimeCreated and a changed row gets DateTimeLastUpdated; the other stamp
    // is left as it was.
    m_data.CurrentRow().setValue(gNewRecord ? QStringLiteral("DateTimeCreated") : QStringLiteral("DateTimeLastUpdated"), now);
    m_data.DoAction(MyADODC::Update);
    return true;
}

// An IBAN whose check digits do not match is most likely mistyped; the
// user may still keep it (an account being opened, a foreign form).
bool frmEditAnagrafica::ibanAccepted() const
{
    const QString iban = m_txtNome->text().trimmed();
    // An empty IBAN is accepted without any check.
    if (iban.isEmpty() || isValidIban(iban))
        return true;
    // Only a Yes answer keeps the IBAN; No returns false and the save stops.
    return MyMsgBox(QStringLiteral("Il codice IBAN ") + iban
                        + QStringLiteral(" non è valido: le cifre di controllo non corrispondono. Salvare comunque?"),
                    MsgBoxStyle::YesNo, Title)
        == MsgBoxResult::Yes;
}
