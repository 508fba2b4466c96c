/*
 * Edit window for one movement of the pagamenti table. The constructor builds the named controls,
 * the direction options and a print button, sets the tab order and runs Form_Load. Form_Load fills
 * the account combo, binds the controls by object name and opens a new row or the row with
 * gSelectedId. Form_Activate then defaults the dates of a new row. On leaving, the date pickers
 * validate through their Validate hooks. saveRow re-runs every check through refusal, rewrites the
 * amount with its sign and updates the row.
 */
#include "lists/frmEditPagamenti.h"

#include "core/AppGlobals.h"
#include "core/Diagnostics.h"
#include "core/FormRunner.h"
#include "core/PromptService.h"
#include "core/basGeneral.h"
#include "core/basGeneralCustom.h"
#include "core/basRegistering.h"
#include "lists/EditorBinding.h"
#include "lists/TypedAmount.h"
#include "lists/WindowParts.h"
#include "lists/controls/ZeltXPButton.h"
#include "lists/controls/ZeltXPComboBox.h"
#include "lists/controls/ZeltXPDTPicker.h"
#include "lists/controls/ZeltXPOptionButton.h"
#include "lists/controls/ZeltXPTextBox.h"
#include "reports/basPrintPreview.h"
#include "shell/AppPictures.h"
#include "shell/DisattivaTabstop.h"

#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {
const FormRegistration registration("frmEditPagamenti", [] { return std::make_unique<frmEditPagamenti>(); });
const QString Title = QStringLiteral("Vantrelo");
const QString InvalidMovementDate = QStringLiteral("Formato della data del movimento non valido");
const QString InvalidValueDate = QStringLiteral("Formato della data valuta non valido");

// Creates the control with its parent and an object name; the binding in Form_Load matches
// controls by that name.
template <class Control>
Control* named(QWidget* window, const char* name)
{
    auto* control = new Control(window);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}
}  // namespace

frmEditPagamenti::frmEditPagamenti(QWidget* parent)
    : EditorWindow("frmEditPagamenti", parent), m_cboAnagrafica(named<ZeltXPComboBox>(this, "cboAnagrafica")),
      m_txtDataPagamento(named<ZeltXPDTPicker>(this, "txtDataPagamento")), m_txtImporto(named<ZeltXPTextBox>(this, "txtImporto")),
      m_txtDataValuta(named<ZeltXPDTPicker>(this, "txtDataValuta")), m_txtCausale(named<ZeltXPTextBox>(this, "txtCausale")),
      m_txtNotePagamento(named<ZeltXPTextBox>(this, "txtNotePagamento")), m_optEntrata(nullptr), m_optUscita(nullptr)
{
    QVBoxLayout* body = buildWindowFrame(*this, QStringLiteral("Movimenti"), QStringLiteral("Movimenti"),
                                         QStringLiteral("Aggiungi o modifica i movimenti di un conto corrente"),
                                         AppPictures::movements());
    auto* grid = new QGridLayout;
    addLabelledRow(*grid, m_cboAnagrafica, QStringLiteral("Conto corrente"));
    addLabelledRow(*grid, m_txtDataPagamento, QStringLiteral("Data movimento"));
    addLabelledRow(*grid, m_txtImporto, QStringLiteral("Importo (€)"));
    addLabelledRow(*grid, m_txtDataValuta, QStringLiteral("Data valuta"));
    addLabelledRow(*grid, m_txtCausale, QStringLiteral("Causale"));
    addLabelledRow(*grid, m_txtNotePagamento, QStringLiteral("Note"));
    m_txtDataPagamento->setTodayButton(true);
    m_txtDataValuta->setTodayButton(true);
    // These hooks run when the focus leaves a date field; setting cancel keeps the focus there.
    m_txtDataPagamento->Validate = [this](bool& cancel) { txtDataPagamento_Validate(cancel); };
    m_txtDataValuta->Validate = [this](bool& cancel) { txtDataValuta_Validate(cancel); };

    auto* direction = new QGroupBox(QStringLiteral("Tipo di movimento"), this);
    direction->setObjectName(QStringLiteral("fraTipoMovimento"));
    m_optEntrata = named<ZeltXPOptionButton>(direction, "optEntrata");
    m_optEntrata->setCaption(QStringLiteral("Entrata"));
    m_optUscita = named<ZeltXPOptionButton>(direction, "optUscita");
    m_optUscita->setCaption(QStringLiteral("Uscita"));
    auto* directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(m_optEntrata);
    directionLayout->addWidget(m_optUscita);
    // The direction box goes on a new row of the grid, in column 1.
    grid->addWidget(direction, grid->rowCount(), 1);
    body->addLayout(grid);

    ZeltXPButton* print = makeButton(*this, "cmdPrint", QStringLiteral("S&tampa riepilogo"));
    // The print button is inserted at the front of the command button row.
    addCommandButtons(*body)->insertWidget(0, print);
    connect(print, &ZeltXPButton::clicked, this, &frmEditPagamenti::cmdPrint_Click);

    // The receipt lists the fields in this order.
    QWidget::setTabOrder(m_cboAnagrafica, m_txtDataPagamento);
    QWidget::setTabOrder(m_txtDataPagamento, m_txtImporto);
    QWidget::setTabOrder(m_txtImporto, m_txtDataValuta);
    QWidget::setTabOrder(m_txtDataValuta, m_txtCausale);
    QWidget::setTabOrder(m_txtCausale, m_txtNotePagamento);
    resize(560, 400);

    Form_Load();
}

void frmEditPagamenti::Form_Load()
{
    runReported(owner(), "Form_Load", [this] {
        CenterForm(this);
        DisattivaTabstop(findChildren<QWidget*>());
        m_data.DatabaseFile(gDbPath);
        m_data.TableName(QStringLiteral("pagamenti"));
        // The combo is filled before the binding and before the preselection below, so a key set
        // on it finds its row.
        loadAccounts();
        bindControlsByName(*this, gRsFieldNames(QStringLiteral("select * from pagamenti")), m_data);
        if (gNewRecord) {
            m_data.DoAction(MyADODC::AddNew);
            // A new movement starts as Entrata.
            m_optEntrata->setValue(true);
        } else {
            m_data.Locate(QStringLiteral("pagamentiid=") + QString::number(gSelectedId));
            m_data.DoAction(MyADODC::Edit);
            // setDateText shows an accepted stored date as dd/mm/yyyy and any other stored text
            // unchanged.
            m_txtDataValuta->setDateText(m_data.CurrentRow().value(QStringLiteral("DataValuta")).toString());
            showAmount();
        }
        // The combo is locked only when the window was opened for a named account. A new movement
        // then preselects that account by key; otherwise it starts with nothing selected, and
        // refusal asks for an account.
        m_cboAnagrafica->setLocked(!gSelectedAccountName.isEmpty());
        if (gNewRecord) {
            if (gSelectedAccountName.isEmpty())
                m_cboAnagrafica->setListIndex(-1);
            else
                m_cboAnagrafica->setBoundValue(gSelectedAccountId);
        }
    });
    rememberShownValues();
}

void frmEditPagamenti::loadAccounts()
{
    // Column 0 is the key in both queries. The special function shows numerotessera, cognome and
    // nome together instead of cognome alone.
    const QString query = isSpecialFunction(QStringLiteral("COMBOSOCIOCONNUMEROTESSERA"))
        ? QStringLiteral("select anagraficaid,numerotessera|| ' - ' ||cognome||' '||nome from anagrafica")
        : QStringLiteral("select  anagraficaid,cognome  from anagrafica");
    gRsOpen(query);
    m_cboAnagrafica->LoadRecordset(gRs);
    // Width 0 is only stored by the combo. Text column 1 makes the second column the shown text.
    m_cboAnagrafica->setColWidth(1, 0);
    m_cboAnagrafica->setTextColumn(1);
}

// The stored amount carries the sign; the field shows its absolute value.
void frmEditPagamenti::showAmount()
{
    const std::optional<double> amount = storedAmount(m_data.CurrentRow().value(QStringLiteral("Importo")));
    // Only a positive amount counts as Entrata. Zero or an unreadable value selects Uscita.
    // Example: -25.5 selects Uscita, and the field shows amountForEditing(25.5).
    const bool incoming = amount && *amount > 0;
    m_optEntrata->setValue(incoming);
    m_optUscita->setValue(!incoming);
    // An unreadable stored amount leaves the amount field as it is.
    if (amount)
        m_txtImporto->setText(amountForEditing(std::fabs(*amount)));
}

void frmEditPagamenti::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())  // not when the window comes back from being minimised
        Form_Activate();
}

void frmEditPagamenti::Form_Activate()
{
    runReported(owner(), "Form_Activate", [this] {
        // Only a new movement is defaulted: today as the movement date and an empty value date.
        // These defaults are then remembered as the shown values.
        if (!gNewRecord)
            return;
        m_txtDataPagamento->setValue(QDate::currentDate());
        m_txtDataValuta->setDateText(QString());
        rememberShownValues();
    });
}

void frmEditPagamenti::txtDataPagamento_Validate(bool& cancel)
{
    runReported(owner(), "txtDataPagamento_Validate", [&] {
        // Any accepted date passes. Otherwise the message is shown and cancel keeps the focus in
        // the field.
        if (m_txtDataPagamento->holdsDate())
            return;
        MyMsgBox(InvalidMovementDate, MsgBoxStyle::Exclamation, Title);
        cancel = true;
    });
}

// The value date may stay empty; anything typed must be a date.
void frmEditPagamenti::txtDataValuta_Validate(bool& cancel)
{
    runReported(owner(), "txtDataValuta_Validate", [&] {
        if (!valueDateRefused())
            return;
        MyMsgBox(InvalidValueDate, MsgBoxStyle::Exclamation, Title);
        cancel = true;
    });
}

bool frmEditPagamenti::valueDateRefused() const
{
    // Refused only when something non-blank is typed that does not parse as a date.
    return !m_txtDataValuta->DateText().trimmed().isEmpty() && !m_txtDataValuta->holdsDate();
}

// The first check the movement fails, empty when it passes them all.
QString frmEditPagamenti::refusal() const
{
    // The checks run in the order of the fields on the window. A blank amount is caught before
    // parsing, so it gets its own message rather than the format message.
    if (m_cboAnagrafica->ListIndex() < 0)
        return QStringLiteral("Selezionare il conto corrente");
    if (m_txtDataPagamento->DateText().trimmed().isEmpty())
        return QStringLiteral("Inserire la data del movimento");
    if (!m_txtDataPagamento->holdsDate())
        return InvalidMovementDate;
    if (valueDateRefused())
        return InvalidValueDate;
    const QString typed = m_txtImporto->text();
    if (typed.trimmed().isEmpty())
        return QStringLiteral("Inserire l'importo del movimento");
    const std::optional<double> amount = parseTypedAmount(typed);
    if (!amount)
        return QStringLiteral("Formato dell'importo del movimento non valido");
    if (*amount < 0)
        return QStringLiteral("Impossibile inserire importi negativi");
    if (*amount == 0)
        return QStringLiteral("Impossibile inserire importi nulli");
    return QString();
}

bool frmEditPagamenti::saveRow()
{
    if (const QString refused = refusal(); !refused.isEmpty()) {
        MyMsgBox(refused, MsgBoxStyle::Exclamation, Title);
        return false;
    }
    // Written with a decimal point whatever the locale the user typed it in.
    const QString typed = m_txtImporto->text();
    // The dereference relies on refusal having already confirmed that the text parses. The sign
    // comes from the Uscita option, and the typed value itself was already refused if negative.
    m_txtImporto->setText((m_optUscita->Value() ? QStringLiteral("-") : QString()) + sqlNumberText(*parseTypedAmount(typed)));
    const QString now = FormattaData(QDateTime::currentDateTime());
    m_data.CurrentRow().setValue(gNewRecord ? QStringLiteral("DateTimeCreated") : QStringLiteral("DateTimeLastUpdated"), now);
    try {
        m_data.DoAction(MyADODC::Update);
    } catch (...) {
        m_txtImporto->setText(typed);  // the window stays open showing what the user typed
        // The failure is rethrown after restoring the field, so the caller still sees it and does
        // not treat the save as done.
        throw;
    }
    return true;
}

void frmEditPagamenti::cmdPrint_Click()
{
    // Prints this window through printThisForm, passing m_web.
    runReported(owner(), "cmdPrint_Click", [this] { printThisForm(*this, m_web); });
}
