/*
 * Lists the recorded statement imports, newest first, and undoes the selected one after a question
 * that names the movements edited since the import. The constructor builds the frame, the grid and
 * the button row, then runs Form_Load, which fills the grid from Importazioni joined to Anagrafica
 * for the account's name. The undo click reads the import key from the selected row, looks the
 * import up, counts and describes its movements, removes them through undoImport, and then refills
 * this grid and the open list, if there is one. Every handler runs inside runReported under the
 * same owner.
 */
#include "import/frmImportazioni.h"

#include "core/Diagnostics.h"
#include "core/FormRunner.h"
#include "core/MoneyText.h"
#include "core/PromptService.h"
#include "core/basGeneral.h"
#include "import/ImportHistory.h"
#include "import/ImportWriter.h"
#include "lists/WindowParts.h"
#include "lists/controls/ZeltXPButton.h"
#include "lists/controls/ZeltXPListBox.h"
#include "lists/frmGeneralGrid.h"
#include "shell/AppPictures.h"
#include "shell/DisattivaTabstop.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
constexpr ProcedureOwner frmImportazioniOwner{"frmImportazioni", ReportWording::Form};
const FormRegistration registration("frmImportazioni", [] { return std::make_unique<frmImportazioni>(); });
const QString Title = QStringLiteral("Vantrelo");
// Edited movements named in the question; the rest are counted.
constexpr int NamedEditedMovements = 10;

// Formats one movement as date, amount and text. Only the first ten characters of the stored date
// are read as an ISO date, so a value shaped like YYYY-MM-DDThh:mm shows as dd/MM/yyyy. When those
// characters are no valid date, the stored text is shown unchanged. The amount passes through
// amountOfCents before moneyText.
QString describe(const ImportedMovement& movement)
{
    const QDate date = QDate::fromString(movement.date.left(10), Qt::ISODate);
    return QStringLiteral("%1  %2 €  %3")
        .arg(date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : movement.date, moneyText(amountOfCents(movement.amount)),
             movement.text);
}

// Names the file and the import time and gives the number of movements to remove. When some were
// edited after the import, it lists at most NamedEditedMovements of them and counts the rest: with
// 13 edited, 10 are named and "(e altri 3)" follows.
QString undoQuestion(const RecordedImport& recorded, int movements, const std::vector<ImportedMovement>& edited)
{
    // The count gets its own arg call because the two-argument form takes only strings; that call
    // fills %3.
    QString question = QStringLiteral("Annullare l'importazione del file %1 del %2? Verranno eliminati %3 movimenti.")
                           .arg(recorded.fileName, recorded.time.toString(QStringLiteral("dd/MM/yyyy HH:mm")))
                           .arg(movements);
    if (edited.empty())
        return question;
    question += QStringLiteral("\n\n%1 di questi movimenti sono stati modificati dopo l'importazione:").arg(edited.size());
    for (size_t i = 0; i < edited.size() && i < size_t(NamedEditedMovements); ++i)
        question += QLatin1Char('\n') + describe(edited[i]);
    if (edited.size() > size_t(NamedEditedMovements))
        question += QStringLiteral("\n(e altri %1)").arg(edited.size() - size_t(NamedEditedMovements));
    return question;
}
}  // namespace

// The grid is created in the initializer list, so it exists when the body adds it. Form_Load runs
// at the end, so the window is filled before the constructor returns.
frmImportazioni::frmImportazioni(QWidget* parent) : QDialog(parent), m_grid(new ZeltXPListBox(this))
{
    setObjectName(QStringLiteral("frmImportazioni"));
    QVBoxLayout* body = buildWindowFrame(*this, QStringLiteral("Importazioni"), QStringLiteral("Importazioni di estratti conto"),
                                         QStringLiteral("Annullando un'importazione se ne eliminano i movimenti"), AppPictures::movements());
    m_grid->setObjectName(QStringLiteral("grid"));
    body->addWidget(m_grid, 1);
    auto* buttons = new QHBoxLayout;
    ZeltXPButton* undo = makeButton(*this, "cmdAnnullaImportazione", QStringLiteral("&Annulla importazione"));
    ZeltXPButton* close = makeButton(*this, "cmdChiudi", QStringLiteral("&Chiudi"));
    buttons->addWidget(undo);
    buttons->addStretch();
    buttons->addWidget(close);
    body->addLayout(buttons);
    connect(undo, &ZeltXPButton::clicked, this, &frmImportazioni::cmdAnnullaImportazione_Click);
    connect(close, &ZeltXPButton::clicked, this, &frmImportazioni::cmdChiudi_Click);
    resize(860, 480);
    Form_Load();
}

void frmImportazioni::Form_Load()
{
    runReported(frmImportazioniOwner, "Form_Load", [this] {
        CenterForm(this);
        DisattivaTabstop(findChildren<QWidget*>());
        FillGrid();
    }, Arming::Always);
}

void frmImportazioni::FillGrid()
{
    runReported(frmImportazioniOwner, "FillGrid", [this] {
        // gRs is replaced by a fresh recordset before the query. When the query leaves it
        // unopened, the function returns and the grid keeps what it showed.
        gRs = Recordset();
        gRsOpen(QStringLiteral("select i.ImportazioneID, i.DataOra as DataImportazione, a.Cognome as ContoCorrente, i.NomeFile as File, "
                               "i.Formato, i.Righe as Movimenti, i.Totale as Importo from Importazioni i "
                               "left join Anagrafica a on a.ANAGRAFICAID = i.ANAGRAFICAID order by i.ImportazioneID desc"));
        if (!gRs.isOpen())
            return;
        m_grid->LoadRecordset(gRs, QStringLiteral("Nessuna importazione"));
        // Column 1 is given zero width, so it stays loaded but is not seen.
        m_grid->setColWidth(1, 0);
        m_grid->Redraw();
    });
}

void frmImportazioni::cmdAnnullaImportazione_Click()
{
    runReported(frmImportazioniOwner, "cmdAnnullaImportazione_Click", [this] {
        bool isKey = false;
        // The key is the selected row's first column. With no selection or non-numeric text, isKey
        // stays false, no lookup is made and the user is asked to select an import.
        const qint64 importId = m_grid->SelectedText(0).trimmed().toLongLong(&isKey);
        OpenDb();
        // A missing connection after OpenDb gives the same "select" message as a missing key.
        const auto recorded = isKey && gDbConnection ? findImport(*gDbConnection, importId) : std::nullopt;
        if (!recorded) {
            MyMsgBox(QStringLiteral("Selezionare l'importazione da annullare."), MsgBoxStyle::Exclamation, Title);
            return;
        }
        // The movements are counted before asking, so the question can state how many will go.
        const int movements = movementsOfImport(*gDbConnection, importId);
        if (MyMsgBox(undoQuestion(*recorded, movements, movementsEditedSinceImport(*gDbConnection, importId)), MsgBoxStyle::YesNo, Title)
            != MsgBoxResult::Yes)
            return;
        // The closing message reports the count that undoImport returns.
        const int removed = undoImport(*gDbConnection, importId);
        // This grid is refilled so the undone import leaves it, and the open list reads its table
        // again so it no longer shows the removed rows.
        FillGrid();
        if (frmGeneralGrid* list = frmGeneralGrid::openList())
            list->ReFillGrid();
        MyMsgBox(QStringLiteral("Importazione annullata: eliminati %1 movimenti.").arg(removed), MsgBoxStyle::Information, Title);
    });
}

void frmImportazioni::cmdChiudi_Click()
{
    // Closing counts as a rejected dialog.
    runReported(frmImportazioniOwner, "cmdChiudi_Click", [this] { done(QDialog::Rejected); });
}
