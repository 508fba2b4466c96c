/*
 * Shows one list window whose rows, buttons and title depend on gListMode: accounts, movements, or
 * the rows of a stored report. The constructor builds the widgets in twips and then runs
 * Form_Load, which fills the grid through the shared result set gRs from SQL built out of globals
 * such as gWhereAnagrafica, gWherePagamenti and gReports. Clicking or moving on the grid keeps the
 * row's key in gSelectedId, and every refill resets it to -1; delete and "Visualizza movimenti"
 * act on that key. Editor and search windows open by class name, which is a prefix plus the mode.
 * Every handler runs inside runReported under this form's owner.
 */
#include "lists/frmGeneralGrid.h"

#include "core/AppError.h"
#include "core/AppGlobals.h"
#include "core/Diagnostics.h"
#include "core/FormRunner.h"
#include "core/LocaleConversions.h"
#include "core/MoneyText.h"
#include "core/PromptService.h"
#include "core/basGeneral.h"
#include "core/basGeneralCustom.h"
#include "lists/TypedAmount.h"
#include "lists/controls/CellText.h"
#include "lists/controls/Twips.h"
#include "lists/controls/ZeltXPButton.h"
#include "lists/controls/ZeltXPForm.h"
#include "lists/controls/ZeltXPLabel.h"
#include "lists/controls/ZeltXPListBox.h"
#include "export/ListExport.h"
#include "reports/QueryProgressWindow.h"
#include "reports/basPrintPreview.h"
#include "shell/AppPictures.h"
#include "shell/DisattivaTabstop.h"

#include <QApplication>
#include <QLocale>
#include <QPointer>
#include <QResizeEvent>
#include <QSizeGrip>

namespace {
// Identifies this form to runReported, which wraps each handler below.
constexpr ProcedureOwner frmGeneralGridOwner{"frmGeneralGrid", ReportWording::Form};
// Registers a factory under the class name, so ShowForm("frmGeneralGrid") in
// cmdApriPagamenti_Click can create a new list.
const FormRegistration registration("frmGeneralGrid", [] { return std::make_unique<frmGeneralGrid>(); });
const QString Title = QStringLiteral("Vantrelo");

// These are the values gListMode takes. openWindowOfMode also appends them to a prefix to build a
// class name, e.g. "frmEdit" + "Pagamenti" gives "frmEditPagamenti", so they must match window
// names.
const QString Anagrafica = QStringLiteral("Anagrafica");
const QString Pagamenti = QStringLiteral("Pagamenti");
const QString Reportistica = QStringLiteral("Reportistica");

// Layout constants are in twips and converted by twipsSize, twipsRect and twips. Buttons stand
// 1620 twips apart (1500 wide plus a 120 gap).
constexpr int MinimumWidth = 6500;  // twips
constexpr int MinimumHeight = 4000;
constexpr int ButtonTop = 600;
constexpr int ButtonWidth = 1500;
constexpr int ButtonHeight = 435;
constexpr int GridLeft = 120;
// Form_Resize keeps a bottom margin of half this top. That leaves room for the total label placed
// 500 twips above the bottom.
constexpr int GridTop = 1200;
// A print preview of a longer list takes long enough to ask first.
constexpr int PrintRowsWithoutAsking = 10000;

// A QPointer clears itself when its window is destroyed. So openList returns null once the most
// recently constructed list is gone.
QPointer<frmGeneralGrid>& currentList()
{
    static QPointer<frmGeneralGrid> list;
    return list;
}

// An empty fragment adds nothing. The movements query already has " WHERE ", so its filter goes in
// as " AND (fragment)". The parentheses stop OR-joined conditions from escaping the join
// condition. The accounts query has no WHERE, so it gets " WHERE fragment".
void appendFilter(QString& sql, const QString& fragment)
{
    if (fragment.isEmpty())
        return;
    if (sql.contains(QLatin1String(" WHERE "), Qt::CaseInsensitive))
        sql += QStringLiteral(" AND (") + fragment + QStringLiteral(")");
    else
        sql += QStringLiteral(" WHERE ") + fragment;
}

// Runs a list query into the shared result set; false when it failed (and
// was reported), so the grid never shows an earlier query's rows.
bool openListQuery(const QString& sql)
{
    // gRs is reset first, so isOpen reflects only this query and never a result set left open
    // earlier.
    gRs = Recordset();
    gRsOpen(sql);
    return gRs.isOpen();
}

// A key as read from the grid; -1 when the text is no positive number.
qint64 keyOf(const QString& text)
{
    // For example " 42 " gives 42, while "0", "-3", "" and "12a" all give -1.
    bool ok = false;
    const qint64 key = text.trimmed().toLongLong(&ok);
    return ok && key > 0 ? key : -1;
}

// An amount cell as a number, the way a classic conversion takes it.
double amountOf(const QVariant& value)
{
    // A null cell throws InvalidUseOfNull. A text that parseLocaleNumber rejects throws
    // TypeMismatch. Either exception leaves columnTotal and skips the rest of the fill step, so
    // the total caption is not updated.
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        throw AppError(ErrorNumber::InvalidUseOfNull);
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
        return value.toDouble();
    default:
        if (const auto number = parseLocaleNumber(value.toString()))
            return *number;
        throw AppError(ErrorNumber::TypeMismatch);
    }
}

bool confirmLongPrint(int rows)
{
    // The row count is written with the current locale's grouping. Only Yes lets the print go
    // ahead.
    return MyMsgBox(QStringLiteral("L'elenco da stampare contiene ") + QLocale().toString(rows)
                        + QStringLiteral(" righe: la preparazione dell'anteprima di stampa può richiedere molto tempo. Vuoi continuare?"),
                    MsgBoxStyle::YesNo, Title)
        == MsgBoxResult::Yes;
}

// The amount field is the last "Import*" one; "*ID" fields are hidden.
int amountFieldHidingKeys(ZeltXPListBox& grid)
{
    // Names are 0-based, but the grid's column widths are 1-based, hence i + 1. The "ID" test is
    // case-sensitive, so both "pagamentiID" and "ANAGRAFICAID" are hidden.
    int amountField = -1;
    const QStringList& names = grid.BoundRecordset().columnNames();
    for (int i = 0; i < names.size(); ++i) {
        if (isAmountField(names[i]))
            amountField = i;
        if (names[i].endsWith(QLatin1String("ID")))
            grid.setColWidth(i + 1, 0);
    }
    return amountField;
}

// The first row of a query into the shared result set; empty without one.
std::vector<QVariant> firstRow(const QString& sql)
{
    // The shared gRs is replaced and CloseDb runs before returning. The row is empty when the
    // query failed or found nothing.
    gRs = Recordset();
    gRsOpen(sql);
    std::vector<QVariant> row;
    if (gRs.isOpen() && !gRs.Eof())
        for (int i = 0; i < gRs.Fields().Count(); ++i)
            row.push_back(gRs.Fields()[i].Value());
    CloseDb();
    return row;
}

// Empty when the record is no longer there.
std::optional<QString> accountDescription(qint64 key)
{
    // Cognome is the column the account list shows as Denominazione.
    const auto row = firstRow(QStringLiteral("select Cognome from Anagrafica where ANAGRAFICAID = ") + QString::number(key));
    if (row.empty())
        return std::nullopt;
    return row[0].toString();
}

// Date, amount and causale of a movement, as the user reads them.
std::optional<QString> movementDescription(qint64 key)
{
    // A stored date or amount that doesn't convert is shown as its raw text. The result reads
    // "dd/MM/yyyy - amount € - causale".
    const auto row = firstRow(QStringLiteral("select DataPagamento, Importo, Causale from Pagamenti where PagamentiID = ")
                              + QString::number(key));
    if (row.empty())
        return std::nullopt;
    const auto date = storedDateTime(row[0].toString());
    const auto amount = storedAmount(row[1]);
    return QStringList{date ? date->toString(QStringLiteral("dd/MM/yyyy")) : row[0].toString(),
                       amount ? moneyText(*amount) + QStringLiteral(" €") : row[1].toString(), row[2].toString()}
        .join(QStringLiteral(" - "));
}

// field is the 0-based index returned by amountFieldHidingKeys. Each cell goes through amountOf,
// so one unreadable cell throws instead of giving a partial total.
double columnTotal(const ZeltXPListBox& grid, int field) { return grid.BoundRecordset().columnTotal(field, amountOf); }
}  // namespace

frmGeneralGrid::frmGeneralGrid(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint), m_title(new ZeltXPForm(this)), m_grid(new ZeltXPListBox(this)),
      m_lblTotaleImporti(new ZeltXPLabel(this))
{
    // The window registers itself before Form_Load runs, so editors opened during loading already
    // find it through openList.
    currentList() = this;
    setWindowTitle(QStringLiteral("Albo dei Soci"));
    setWindowIcon(AppPictures::appIcon());
    setMinimumSize(twipsSize(MinimumWidth, MinimumHeight));
    // The initial size is 14880 x 8550 twips. The grid geometry below is derived from these same
    // numbers.
    resize(twipsSize(14880, 8550));

    m_title->setObjectName(QStringLiteral("ZeltXPForm1"));
    m_title->setCaption(QStringLiteral("Albo dei Soci"));
    m_title->setMinButton(true);
    m_title->setMaxButton(false);
    m_title->setGeometry(0, 0, width(), m_title->height());

    addButton("cmdAdd", "Aggiungi", 120, &frmGeneralGrid::cmdAdd_Click);
    addButton("cmdDelete", "Elimina", 1740, &frmGeneralGrid::cmdDelete_Click);
    addButton("cmdSelect", "Cerca", 3360, &frmGeneralGrid::cmdSelect_Click);
    addButton("cmdPrintGrid", "Stampa", 4980, &frmGeneralGrid::cmdPrintGrid_Click);
    addButton("cmdEsportaDati", "Esp&orta", 6600, &frmGeneralGrid::cmdEsportaDati_Click);
    addButton("cmdApriPagamenti", "&Visualizza movimenti", 8220, &frmGeneralGrid::cmdApriPagamenti_Click)
        ->resize(twipsSize(2400, ButtonHeight));
    // Bank statements come into the movements; the button takes the place
    // that "Visualizza movimenti" has in the account list.
    addButton("cmdImporta", "&Importa", 8220, &frmGeneralGrid::cmdImporta_Click);
    // "Esci" starts at the left edge, and Form_Resize moves it 1600 twips from the right edge.
    addButton("cmdClose", "Esci", 0, &frmGeneralGrid::cmdClose_Click);

    m_grid->setObjectName(QStringLiteral("grid"));
    // The height follows Form_Resize's rule: 8550 - 1800 = 6750 twips, and the width is 14880 -
    // 240 = 14640.
    m_grid->setGeometry(twipsRect(GridLeft, GridTop, 14880 - 2 * GridLeft, 8550 - 3 * GridTop / 2));
    connect(m_grid, &ZeltXPListBox::Click, this, &frmGeneralGrid::grid_Click);
    connect(m_grid, &ZeltXPListBox::DblClick, this, &frmGeneralGrid::grid_DblClick);
    connect(m_grid, &ZeltXPListBox::RowColChange, this, &frmGeneralGrid::grid_RowColChange);
    connect(m_grid, &ZeltXPListBox::KeyDown, this, &frmGeneralGrid::grid_KeyDown);

    m_lblTotaleImporti->setObjectName(QStringLiteral("lblTotaleImporti"));
    m_lblTotaleImporti->setCaption(QStringLiteral("Importo Totale"));
    QFont bold = m_lblTotaleImporti->font();
    bold.setBold(true);
    m_lblTotaleImporti->setFont(bold);
    m_lblTotaleImporti->setGeometry(twipsRect(GridLeft, 8550 - 500, 10000, 300));

    // The window is frameless, so this grip is what lets the user resize it. Form_Resize keeps it
    // in the bottom-right corner.
    auto* grip = new QSizeGrip(this);
    grip->setObjectName(QStringLiteral("sizeGrip"));
    grip->resize(grip->sizeHint());

    // The layout comes first. Form_Load may then open the add editor modally when the list is
    // empty, and that happens before the caller ever shows this window.
    Form_Resize();
    Form_Load();
}

frmGeneralGrid* frmGeneralGrid::openList() { return currentList().data(); }

ZeltXPButton* frmGeneralGrid::addButton(const char* name, const char* caption, int left, void (frmGeneralGrid::*command)())
{
    auto* button = new ZeltXPButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setCaption(QString::fromUtf8(caption));
    button->setGeometry(twipsRect(left, ButtonTop, ButtonWidth, ButtonHeight));
    button->setAutoDefault(false);  // Enter belongs to the grid's current row
    connect(button, &ZeltXPButton::clicked, this, command);
    return button;
}

// Returns null for a name that addButton never created. Every caller dereferences the result, so
// names must match exactly.
ZeltXPButton* frmGeneralGrid::button(const char* name) const { return findChild<ZeltXPButton*>(QString::fromLatin1(name)); }

QString frmGeneralGrid::titleCaption() const { return m_title->Caption(); }

void frmGeneralGrid::Form_Load()
{
    runReported(frmGeneralGridOwner, "Form_Load", [this] {
        DisattivaTabstop(findChildren<QWidget*>());
        CenterForm(this);
        FillGrid();
        // An empty account or movement list goes straight to the add editor, but an empty report
        // does not, since reports can't be edited.
        if (m_grid->RowCount() == 0 && gListMode != Reportistica)
            cmdAdd_Click();
        m_title->setCaption(gListTitle);
        if (gListMode == Pagamenti) {
            const bool oneAccount = !gSelectedAccountName.isEmpty();
            m_title->setCaption(oneAccount ? QStringLiteral("Movimenti del conto ") + gSelectedAccountName : QStringLiteral("Movimenti"));
            // A search would replace gWherePagamenti and drop the one-account filter that
            // cmdApriPagamenti put there, so search is disabled while that filter holds.
            button("cmdSelect")->setEnabled(!oneAccount);
        }
        // cmdApriPagamenti and cmdImporta share the same position. Each mode shows at most one of
        // them, and reports show neither.
        button("cmdApriPagamenti")->setVisible(gListMode == Anagrafica);
        button("cmdImporta")->setVisible(gListMode == Pagamenti);
        setWindowTitle(m_title->Caption());
    });
}

void frmGeneralGrid::ReFillGrid()
{
    runReported(frmGeneralGridOwner, "ReFillGrid", [this] {
        // This is called by editors and search windows after they change data or the filter. The
        // old selection may point at a row that no longer exists.
        gSelectedId = -1;
        ClearGrid();
        FillGrid();
    });
}

void frmGeneralGrid::ClearGrid()
{
    runReported(frmGeneralGridOwner, "ClearGrid", [this] { m_grid->ClearRows(); });
}

void frmGeneralGrid::FillGrid()
{
    runReported(frmGeneralGridOwner, "FillGrid", [this] {
        // An unknown mode loads no rows, but the headings are still reworked on whatever the grid
        // holds.
        gSelectedId = -1;
        if (gListMode == Anagrafica)
            FillGridAnagrafica();
        else if (gListMode == Pagamenti)
            FillGridPagamenti();
        else if (gListMode == Reportistica)
            FillGridReportistica();
        MiglioraIntestazioni();
    });
}

void frmGeneralGrid::FillGridAnagrafica()
{
    runReported(frmGeneralGridOwner, "FillGridAnagrafica", [this] {
        // The aliases give the list its headings: Cognome appears as Denominazione, Nome as
        // CodiceIban and Indirizzo as Intestatari.
        QString sql = QStringLiteral("SELECT  a.ANAGRAFICAID, a.cogNome as Denominazione, a.Nome as CodiceIban,  ")
            + QStringLiteral("a.Indirizzo as Intestatari, a.NoteAnagrafica as Note, DateTimeCreated as DataCreazione,  ")
            + QStringLiteral("a.DateTimeLastUpdated as DataUltimaModifica ") + QStringLiteral("FROM Anagrafica a ");
        appendFilter(sql, gWhereAnagrafica);
        m_lblTotaleImporti->setVisible(false);
        if (!openListQuery(sql))
            return;
        m_grid->LoadRecordset(gRs, QStringLiteral("Nessun conto corrente presente nel database"));
        // Column 1 holds ANAGRAFICAID and is hidden. Accounts show no total.
        m_grid->setColWidth(1, 0);
        m_grid->Redraw();
    });
}

void frmGeneralGrid::FillGridPagamenti()
{
    runReported(frmGeneralGridOwner, "FillGridPagamenti", [this] {
        // The join to Anagrafica adds the account name. The trailing "WHERE" makes appendFilter
        // add the user's filter with AND.
        QString sql = QStringLiteral("SELECT ") + QStringLiteral(" a.pagamentiID, a.ANAGRAFICAID, b.cognome as ContoCorrente, ")
            + QStringLiteral("a.DataPagamento as DataMovimento, a.DataValuta as DataValuta,a.Causale, a.Importo,  ")
            + QStringLiteral("a.NotePagamento as Note, a.DateTimeCreated as DataCreazione, a.DateTimeLastUpdated as DataUltimaModifica ")
            + QStringLiteral("FROM pagamenti a, Anagrafica b ") + QStringLiteral("WHERE a.ANAGRAFICAID = b.ANAGRAFICAID  ");
        appendFilter(sql, gWherePagamenti);
        sql += QStringLiteral(" order by a.PagamentiID ");
        if (!openListQuery(sql))
            return;
        m_grid->LoadRecordset(gRs, QStringLiteral("Nessun movimento presente nel database"));
        // The two key columns are hidden right away, and amountFieldHidingKeys hides them again
        // along with any other "*ID" column.
        m_grid->setColWidth(1, 0);
        m_grid->setColWidth(2, 0);
        m_grid->Redraw();
        const int amountField = amountFieldHidingKeys(*m_grid);
        // Without an amount column the label still shows, with a total of 0.
        const double total = amountField < 0 ? 0.0 : columnTotal(*m_grid, amountField);
        m_lblTotaleImporti->setCaption(QStringLiteral("Importo complessivo dei movimenti visualizzati: ") + moneyText(total)
                                       + QStringLiteral(" €"));
        m_lblTotaleImporti->setVisible(true);
    });
}

void frmGeneralGrid::FillGridReportistica()
{
    runReported(frmGeneralGridOwner, "FillGridReportistica", [this] {
        // Refuses an index outside gReports before using it as a subscript.
        if (gReportIndex < 0 || gReportIndex >= ReportSlotCount)
            throw AppError(ErrorNumber::SubscriptOutOfRange);
        const QString sql = QStringLiteral("SELECT  ") + gReports[size_t(gReportIndex)].sqlreport + QStringLiteral(" ");
        m_lblTotaleImporti->setVisible(false);
        // A report can't be added to, searched or deleted, so those buttons are hidden. Print and
        // export move into the freed spots of Aggiungi and Elimina (120 and 1740 twips). Repeating
        // this on each refill gives the same layout.
        for (const char* name : {"cmdAdd", "cmdSelect", "cmdDelete", "cmdApriPagamenti"})
            button(name)->setVisible(false);
        button("cmdPrintGrid")->move(button("cmdAdd")->x(), button("cmdPrintGrid")->y());
        button("cmdEsportaDati")->move(button("cmdDelete")->x(), button("cmdEsportaDati")->y());
        {
            const ReadOnlyQueries readOnly(gDbConnection.get());  // a report only reads, whatever it stores
            const QueryProgressWindow progress(gDbConnection.get(), QApplication::activeWindow());
            if (!openListQuery(sql))
                return;  // failed (reported) or cancelled: the grid keeps what it showed
        }
        m_grid->LoadRecordset(gRs, QStringLiteral("Nessun record"));
        m_grid->Redraw();
        const int amountField = amountFieldHidingKeys(*m_grid);
        // The label stays hidden, as set above, when the report has no amount column.
        if (amountField < 0)
            return;
        const double total = columnTotal(*m_grid, amountField);
        m_lblTotaleImporti->setCaption(QStringLiteral("Totale complessivo degli importi visualizzati: ") + moneyText(total)
                                       + QStringLiteral(" €"));
        m_lblTotaleImporti->setVisible(true);
    });
}

void frmGeneralGrid::MiglioraIntestazioni()
{
    traceProcedure(QStringLiteral("frmGeneralGrid"), QStringLiteral("MiglioraIntestazioni"));
    // A closed recordset gives no names, so no heading is changed.
    const QStringList& names = m_grid->BoundRecordset().isOpen() ? m_grid->BoundRecordset().columnNames() : QStringList();
    const int columns = qMin(int(names.size()), m_grid->ColCount());
    for (int n = 1; n <= columns; ++n) {
        const QString current = m_grid->ColHeader(n);
        // Headings come from the recordset's field names. The special cases test the grid's
        // current header text and override that result.
        QString heading = PutSpacesInLabels(names[n - 1]);
        if (current == QLatin1String("CognomeRagioneSociale"))
            heading = QStringLiteral("Cognome / Ragione Sociale");
        if (current == QLatin1String("CFIva"))
            heading = QStringLiteral("Codice Fiscale / Partita IVA");
        if (current.startsWith(QLatin1String("Note")))
            heading = QStringLiteral("Note");
        if (current.startsWith(QLatin1String("Email")))
            heading = QStringLiteral("E-mail");
        m_grid->setColHeader(n, heading);
    }
    m_grid->Redraw();
    for (int n = 1; n <= columns; ++n) {
        const QString heading = m_grid->ColHeader(n);
        // "Data" columns are widened by 1 + length/35. For example, an 11-character heading gets
        // 1.314 times its width, rounded half to even.
        if (heading.startsWith(QLatin1String("Data")))
            m_grid->setColWidth(n, int(roundHalfEven(m_grid->ColWidth(n) * (1.0 + heading.size() / 35.0))));
    }
    m_grid->Redraw();
}

void frmGeneralGrid::grid_Click()
{
    runReported(frmGeneralGridOwner, "grid_Click", [this] { selectCurrentRow(); });
}

void frmGeneralGrid::grid_RowColChange()
{
    runReported(frmGeneralGridOwner, "grid_RowColChange", [this] { selectCurrentRow(); });
}

void frmGeneralGrid::selectCurrentRow()
{
    // While gEditorOpen is set, gSelectedId stays as it was when the editor opened.
    if (gEditorOpen)
        return;
    gSelectedId = keyOf(m_grid->SelectedText(0));
}

// Enter opens the current row as a double-click does; Delete asks to delete it.
void frmGeneralGrid::grid_KeyDown(int key)
{
    runReported(frmGeneralGridOwner, "grid_KeyDown", [this, key] {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            grid_DblClick();
        else if (key == Qt::Key_Delete && !button("cmdDelete")->isHidden())
            cmdDelete_Click();
    });
}

void frmGeneralGrid::grid_DblClick()
{
    runReported(frmGeneralGridOwner, "grid_DblClick", [this] {
        if (gEditorOpen || m_grid->RowCount() == 0)
            return;
        // A double-click always means editing an existing record, never a new one.
        gNewRecord = false;
        gSelectedId = keyOf(m_grid->SelectedText(0));
        // Reports open no editor. A row without a positive key opens nothing either.
        if (gListMode == Reportistica || gSelectedId <= 0)
            return;
        gEditorOpen = true;
        openWindowOfMode(QStringLiteral("frmEdit"));
        gEditorOpen = false;  // the editor is modal: it has unloaded by now
    });
}

// The mode completes the class name, e.g. "frmSelect" + "Anagrafica" gives "frmSelectAnagrafica".
void frmGeneralGrid::openWindowOfMode(const QString& prefix) { ShowForm(prefix + gListMode); }

void frmGeneralGrid::cmdAdd_Click()
{
    runReported(frmGeneralGridOwner, "cmdAdd_Click", [this] {
        gNewRecord = true;
        openWindowOfMode(QStringLiteral("frmEdit"));
    });
}

void frmGeneralGrid::cmdSelect_Click()
{
    runReported(frmGeneralGridOwner, "cmdSelect_Click", [this] { openWindowOfMode(QStringLiteral("frmSelect")); });
}

void frmGeneralGrid::cmdDelete_Click()
{
    runReported(frmGeneralGridOwner, "cmdDelete_Click", [this] {
        if (gSelectedId <= 0) {
            MyMsgBox(QStringLiteral("Selezionare il record da eliminare."), MsgBoxStyle::Exclamation, Title);
            return;
        }
        // In report mode nothing is deleted; the button is hidden there anyway. The refill runs
        // whether or not the user confirmed, and it always clears the selection.
        if (gListMode == Anagrafica)
            EliminaAnagrafica(gSelectedId);
        else if (gListMode == Pagamenti)
            EliminaPagamento(gSelectedId);
        ReFillGrid();
    });
}

// The question names the record on its second line; false without a Yes,
// or when the record is no longer there.
bool frmGeneralGrid::confirmDelete(const std::optional<QString>& description)
{
    if (!description)
        return false;
    return MyMsgBox(QStringLiteral("Sei sicuro di voler eliminare il record?\n") + *description, MsgBoxStyle::YesNo, Title)
        == MsgBoxResult::Yes;
}

void frmGeneralGrid::EliminaAnagrafica(qint64 key)
{
    runReported(frmGeneralGridOwner, "EliminaAnagrafica", [this, key] {
        // A guard that cannot run refuses the delete; its failure was reported.
        const std::optional<bool> hasMovements =
            recordExists(QStringLiteral("Pagamenti"), QStringLiteral("anagraficaID"), QString::number(key), QStringLiteral("N"));
        if (!hasMovements)
            return;
        if (*hasMovements) {
            MyMsgBox(QStringLiteral("Impossibile eliminare il record. Esistono movimenti collegati."), MsgBoxStyle::Exclamation, Title);
            return;
        }
        // The account is read again for the question, so an account deleted meanwhile is not
        // deleted a second time.
        if (confirmDelete(accountDescription(key)))
            gDbExecute(QStringLiteral("DELETE From Anagrafica WHERE ANAGRAFICAID = ") + QString::number(key));
    });
}

void frmGeneralGrid::EliminaPagamento(qint64 key)
{
    runReported(frmGeneralGridOwner, "EliminaPagamento", [this, key] {
        // The movement is read again for the question, so a movement deleted meanwhile is not
        // deleted a second time.
        if (confirmDelete(movementDescription(key)))
            gDbExecute(QStringLiteral("DELETE From Pagamenti WHERE PagamentiID = ") + QString::number(key));
    });
}

void frmGeneralGrid::cmdApriPagamenti_Click()
{
    runReported(frmGeneralGridOwner, "cmdApriPagamenti_Click", [this] {
        if (gSelectedId <= 0) {
            MyMsgBox(QStringLiteral("Selezionare il conto corrente di cui si vogliono visualizzare i movimenti."),
                     MsgBoxStyle::Exclamation, Title);
            return;
        }
        const qint64 key = gSelectedId;
        // Only accounts that have movements open a movement list.
        if (!esisteRecord(QStringLiteral("pagamenti"), QStringLiteral("anagraficaID"), QString::number(key), QStringLiteral("N"))) {
            MyMsgBox(QStringLiteral("Non risultano movimenti per questo conto corrente."), MsgBoxStyle::Exclamation, Title);
            return;
        }
        // These globals must be set before ShowForm, because the new window's Form_Load reads
        // gListMode, gListTitle, gWherePagamenti and gSelectedAccountName. This window closes
        // first, and the new one replaces it as openList.
        gSelectedAccountId = key;
        gSelectedAccountName = m_grid->SelectedText(3);
        gWherePagamenti = QStringLiteral(" a.anagraficaid=") + QString::number(key);
        gListTitle = QStringLiteral("Movimenti");
        gListMode = Pagamenti;
        done(QDialog::Accepted);
        ShowForm(QStringLiteral("frmGeneralGrid"));
    });
}

void frmGeneralGrid::cmdImporta_Click()
{
    runReported(frmGeneralGridOwner, "cmdImporta_Click", [] { ShowForm(QStringLiteral("frmImportaEstratto")); });
}

void frmGeneralGrid::cmdPrintGrid_Click()
{
    runReported(frmGeneralGridOwner, "cmdPrintGrid_Click", [this] {
        // Up to 10000 rows print without asking.
        if (m_grid->RowCount() > PrintRowsWithoutAsking && !confirmLongPrint(m_grid->RowCount()))
            return;
        // Column 0 is left out of the printout.
        gPrintSkipColumns = {0};
        initPrintPreview(m_web);
        // The header comes from the INTESTAZ setting, followed by the window title. The total
        // label is printed only while it is shown.
        printWebSubtitle(m_web, getSetting(QStringLiteral("INTESTAZ")));
        printWebSubtitle(m_web, windowTitle());
        printZeltGrid(*m_grid, m_web);
        // isVisibleTo checks the label's own visibility relative to this window, so it answers
        // correctly even when the window itself isn't visible.
        if (m_lblTotaleImporti->isVisibleTo(this))
            printString(m_lblTotaleImporti->Caption(), m_web);
        endPrintPreview(m_web);
        goPrintPreview(m_web);
    });
}

void frmGeneralGrid::cmdEsportaDati_Click()
{
    runReported(frmGeneralGridOwner, "cmdEsportaDati_Click", [this] { exportList(*m_grid); });
}

void frmGeneralGrid::cmdClose_Click()
{
    runReported(frmGeneralGridOwner, "cmdClose_Click", [this] { done(QDialog::Rejected); });
}

void frmGeneralGrid::resizeEvent(QResizeEvent* event)
{
    // The base handler runs first, so width() and height() already hold the new size.
    QDialog::resizeEvent(event);
    Form_Resize();
}

void frmGeneralGrid::Form_Resize()
{
    runReported(frmGeneralGridOwner, "Form_Resize", [this] {
        // A minimized window has no usable size to lay out against.
        if (isMinimized())
            return;
        // The minimum size keeps the window at 6500 x 4000 twips or more.
        const int left = m_grid->x();
        const int top = m_grid->y();
        // The grid keeps its left and top, with equal side margins and a bottom margin of half its
        // top. At 14880 x 8550 twips that gives a grid of 14640 x 6750.
        m_grid->setGeometry(left, top, width() - 2 * left, height() - 3 * top / 2);
        m_title->setGeometry(0, 0, width(), m_title->height());
        m_lblTotaleImporti->move(m_lblTotaleImporti->x(), height() - twips(500));
        button("cmdClose")->move(width() - twips(1600), button("cmdClose")->y());
        if (auto* grip = findChild<QSizeGrip*>(QStringLiteral("sizeGrip")))
            grip->move(width() - grip->width(), height() - grip->height());
    });
}
