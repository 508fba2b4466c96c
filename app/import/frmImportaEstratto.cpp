/*
 * Imports a bank statement file into one account, as a dialog. The user picks a file. loadFile
 * reads it, warns if the same file was imported before, picks the target account and builds a
 * plan. planImport marks each row as new, already present or a possible duplicate, and writeImport
 * writes only the ticked rows. The read file lives in m_read, the chosen statement in
 * m_statementIndex, a layout being edited in m_editedMapping and the plan in m_plan. m_model holds
 * pointers into m_read's entries and into m_plan, so it is detached with show(nullptr, nullptr)
 * before either is replaced or destroyed. For tabular files a column editor is shown, and each
 * change in it reads the file again with the edited layout.
 */
#include "import/frmImportaEstratto.h"

#include "core/AppGlobals.h"
#include "core/Diagnostics.h"
#include "core/FormRunner.h"
#include "core/MoneyText.h"
#include "core/PromptService.h"
#include "core/basGeneral.h"
#include "core/basGeneralCustom.h"
#include "import/AccountMatch.h"
#include "import/ImportHistory.h"
#include "import/ImportProgressWindow.h"
#include "import/ImportRowsModel.h"
#include "import/SavedMappings.h"
#include "lists/WindowParts.h"
#include "lists/controls/ZeltXPButton.h"
#include "lists/controls/ZeltXPComboBox.h"
#include "lists/controls/ZeltXPLabel.h"
#include "lists/controls/ZeltXPTextBox.h"
#include "lists/frmGeneralGrid.h"
#include "shell/AppPictures.h"
#include "shell/DisattivaTabstop.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Passed to each runReported call below, so that what it reports is attributed to this dialog and
// to the handler named beside it.
constexpr ProcedureOwner frmImportaEstrattoOwner{"frmImportaEstratto", ReportWording::Form};
// Registers a factory under the dialog's name, so the dialog can be created by name.
const FormRegistration registration("frmImportaEstratto", [] { return std::make_unique<frmImportaEstratto>(); });
const QString Title = QStringLiteral("Vantrelo");
// Key of the setting holding the folder of the last chosen file; cmdSfoglia_Click reads it as the
// starting folder and writes it after each choice.
const QString FolderSetting = QStringLiteral("CARTELLAIMPORT");
const QString ShownDate = QStringLiteral("dd/MM/yyyy");
// Fixed height of the column preview grid, so that a file with many preview rows does not push the
// movements grid off the window.
constexpr int PreviewHeight = 170;

// Pairs each column role with the text shown in the role combos of the column editor.
struct RoleName {
    ColumnRole role;
    const char* name;
};
// The order here is the order of the items in each role combo; each item's data is int(role), so
// findData maps a mapping's role back to its item.
constexpr RoleName RoleNames[] = {
    {ColumnRole::Ignore, "Ignora"},          {ColumnRole::BookingDate, "Data contabile"}, {ColumnRole::ValueDate, "Data valuta"},
    {ColumnRole::Description, "Descrizione"}, {ColumnRole::Amount, "Importo"},           {ColumnRole::Debit, "Addebito (uscita)"},
    {ColumnRole::Credit, "Accredito (entrata)"}, {ColumnRole::DebitCreditMark, "Segno D/A"}, {ColumnRole::Currency, "Divisa"},
    {ColumnRole::Reference, "Riferimento"},
};
// The index of each format in the date combo equals its index here: showColumns selects with
// indexOf, and cboFormatoData_Click reads back by index. A mapping whose format is not listed
// gives -1, which leaves the combo with no current item.
const QStringList DateFormats{QStringLiteral("dd/MM/yyyy"), QStringLiteral("dd/MM/yy"), QStringLiteral("dd.MM.yyyy"),
                              QStringLiteral("dd-MM-yyyy"), QStringLiteral("yyyy-MM-dd")};
// Kept in the same order as the two labels added in buildColumnEditor, so the combo index and the
// index into this list agree.
const QList<QChar> DecimalMarks{QLatin1Char(','), QLatin1Char('.')};

// Opens the database if needed and throws ObjectNotSet when no open connection results, so callers
// never receive a closed connection.
SqliteConnection& database()
{
    OpenDb();
    if (!gDbConnection || !gDbConnection->isOpen())
        throw AppError(ErrorNumber::ObjectNotSet);
    return *gDbConnection;
}

// Formats a cent amount as money text followed by the euro sign.
QString money(Cents amount) { return moneyText(amountOfCents(amount)) + QStringLiteral(" €"); }

// Word wrap lets long captions, such as the two balance lines, wrap instead of widening the
// window.
ZeltXPLabel* makeLabel(QWidget* window, const char* name)
{
    auto* label = new ZeltXPLabel(window);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    return label;
}

// The account's balance in the database once the ticked rows are written,
// counting the movements dated before `before`.
Cents balanceAfterImport(SqliteConnection& db, qint64 account, const QDate& before, const std::vector<StatementEntry>& entries,
                         const ImportPlan& plan)
{
    // Starts from what accountBalanceBefore gives for the date, then adds the ticked entries
    // booked strictly before it. For example, 100000 cents, a ticked row on 28/02 of +5000 and one
    // on 01/03 of -2000, with `before` 01/03, give 105000. plan.rows is indexed in step with
    // entries.
    Cents balance = accountBalanceBefore(db, account, before);
    for (size_t row = 0; row < entries.size(); ++row)
        if (plan.rows[row].ticked && entries[row].bookingDate < before)
            balance += entries[row].amount;
    return balance;
}

// "Saldo ... dell'estratto al D: X €, in Vantrelo dopo l'importazione: Y €", with the difference when there is one.
QString balanceLine(const QString& which, const QDate& date, Cents statement, Cents ours)
{
    QString line = QStringLiteral("Saldo %1 dell'estratto al %2: %3; in Vantrelo dopo l'importazione: %4")
                       .arg(which, date.toString(ShownDate), money(statement), money(ours));
    // The difference is ours minus the statement's: a statement balance of 50000 cents and ours of
    // 48000 shows a difference of -2000 cents.
    if (statement != ours)
        line += QStringLiteral(" (differenza %1)").arg(money(ours - statement));
    return line;
}
}  // namespace

// m_cmdImporta stays null until buildSummary creates it. Form_Load calls showTotals, which enables
// that button, so the build steps must run before Form_Load.
frmImportaEstratto::frmImportaEstratto(QWidget* parent)
    : QDialog(parent), m_model(new ImportRowsModel(this)), m_txtFile(new ZeltXPTextBox(this)), m_lblFormato(makeLabel(this, "lblFormato")),
      m_cboEstratto(new ZeltXPComboBox(this)), m_cboConto(new ZeltXPComboBox(this)), m_lblConto(makeLabel(this, "lblConto")),
      m_fraColonne(new QGroupBox(QStringLiteral("Colonne del file"), this)), m_grdColonne(new QTableWidget(m_fraColonne)),
      m_cboFormatoData(new QComboBox(m_fraColonne)), m_cboSeparatoreDecimale(new QComboBox(m_fraColonne)),
      m_lblMappatura(makeLabel(m_fraColonne, "lblMappatura")), m_grdMovimenti(new QTableView(this)),
      m_lblTotali(makeLabel(this, "lblTotali")), m_lblSaldi(makeLabel(this, "lblSaldi")), m_cmdImporta(nullptr)
{
    setObjectName(QStringLiteral("frmImportaEstratto"));
    QVBoxLayout* body = buildWindowFrame(*this, QStringLiteral("Importa estratto conto"), QStringLiteral("Importa estratto conto"),
                                         QStringLiteral("Movimenti dal file della banca: si scrivono soltanto le righe spuntate"),
                                         AppPictures::movements());
    buildFileRow(*body);
    buildColumnEditor(*body);
    m_grdMovimenti->setObjectName(QStringLiteral("grdMovimenti"));
    m_grdMovimenti->setModel(m_model);
    m_grdMovimenti->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grdMovimenti->verticalHeader()->setDefaultSectionSize(m_grdMovimenti->fontMetrics().height() + 6);
    m_grdMovimenti->horizontalHeader()->setStretchLastSection(true);
    body->addWidget(m_grdMovimenti, 1);
    buildSummary(*body);
    // Ticking or unticking a row changes only the totals and the balances; the plan itself is not
    // rebuilt.
    connect(m_model, &ImportRowsModel::tickedChanged, this, [this] {
        showTotals();
        showBalances();
    });
    resize(1000, 720);
    // Runs last because it fills and reads the widgets built above.
    Form_Load();
}

// m_model is a child object and is deleted only after m_read and m_plan are destroyed, so it is
// detached here to keep it from pointing at them.
frmImportaEstratto::~frmImportaEstratto() { m_model->show(nullptr, nullptr); }

void frmImportaEstratto::buildFileRow(QVBoxLayout& body)
{
    auto* grid = new QGridLayout;
    m_txtFile->setObjectName(QStringLiteral("txtFile"));
    m_txtFile->setReadOnly(true);
    addLabelledRow(*grid, m_txtFile, QStringLiteral("File"));
    ZeltXPButton* browse = makeButton(*this, "cmdSfoglia", QStringLiteral("&Sfoglia..."));
    // rowCount() - 1 is the row addLabelledRow has just added, so the button sits beside the file
    // box in column 2.
    grid->addWidget(browse, grid->rowCount() - 1, 2);
    connect(browse, &ZeltXPButton::clicked, this, &frmImportaEstratto::cmdSfoglia_Click);
    // The format caption goes on a new row of its own, under the file box in column 1.
    grid->addWidget(m_lblFormato, grid->rowCount(), 1);
    m_cboEstratto->setObjectName(QStringLiteral("cboEstratto"));
    addLabelledRow(*grid, m_cboEstratto, QStringLiteral("Conto nel file"));
    // activated is emitted only on a user's choice, not on setCurrentIndex, so showStatementChoice
    // refilling the combo does not re-enter cboEstratto_Click.
    connect(m_cboEstratto, &QComboBox::activated, this, &frmImportaEstratto::cboEstratto_Click);
    m_cboConto->setObjectName(QStringLiteral("cboConto"));
    addLabelledRow(*grid, m_cboConto, QStringLiteral("Conto corrente"));
    grid->addWidget(m_lblConto, grid->rowCount() - 1, 2);
    // As with the statement combo, choices made in code raise no click, which is why
    // chooseAccount's callers run replan themselves.
    connect(m_cboConto, &QComboBox::activated, this, &frmImportaEstratto::cboConto_Click);
    grid->setColumnStretch(1, 1);
    body.addLayout(grid);
}

void frmImportaEstratto::buildColumnEditor(QVBoxLayout& body)
{
    m_fraColonne->setObjectName(QStringLiteral("fraColonne"));
    auto* layout = new QVBoxLayout(m_fraColonne);
    auto* options = new QHBoxLayout;
    m_cboFormatoData->setObjectName(QStringLiteral("cboFormatoData"));
    m_cboFormatoData->addItems(DateFormats);
    m_cboSeparatoreDecimale->setObjectName(QStringLiteral("cboSeparatoreDecimale"));
    // One label per mark, in DecimalMarks order, so the combo index is the list index.
    for (const QChar mark : DecimalMarks)
        m_cboSeparatoreDecimale->addItem(mark == QLatin1Char(',') ? QStringLiteral("virgola (1.234,56)") : QStringLiteral("punto (1,234.56)"));
    options->addWidget(new QLabel(QStringLiteral("Formato delle date"), m_fraColonne));
    options->addWidget(m_cboFormatoData);
    options->addWidget(new QLabel(QStringLiteral("Separatore dei decimali"), m_fraColonne));
    options->addWidget(m_cboSeparatoreDecimale);
    options->addWidget(m_lblMappatura, 1);
    layout->addLayout(options);
    m_grdColonne->setObjectName(QStringLiteral("grdColonne"));
    // Preview cells cannot be edited; the user changes only the roles, through the combos in row
    // 0.
    m_grdColonne->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grdColonne->setFixedHeight(PreviewHeight);
    layout->addWidget(m_grdColonne);
    connect(m_cboFormatoData, &QComboBox::activated, this, &frmImportaEstratto::cboFormatoData_Click);
    connect(m_cboSeparatoreDecimale, &QComboBox::activated, this, &frmImportaEstratto::cboSeparatoreDecimale_Click);
    // Stays hidden until showColumns finds a tabular file.
    m_fraColonne->setVisible(false);
    body.addWidget(m_fraColonne);
}

void frmImportaEstratto::buildSummary(QVBoxLayout& body)
{
    body.addWidget(m_lblTotali);
    body.addWidget(m_lblSaldi);
    auto* buttons = new QHBoxLayout;
    ZeltXPButton* history = makeButton(*this, "cmdImportazioni", QStringLiteral("Importa&zioni..."));
    buttons->addWidget(history);
    buttons->addStretch();
    // Kept as a member because showTotals enables it only while some row is ticked.
    m_cmdImporta = makeButton(*this, "cmdImporta", QStringLiteral("&Importa"));
    ZeltXPButton* close = makeButton(*this, "cmdChiudi", QStringLiteral("&Chiudi"));
    buttons->addWidget(m_cmdImporta);
    buttons->addWidget(close);
    body.addLayout(buttons);
    connect(history, &ZeltXPButton::clicked, this, &frmImportaEstratto::cmdImportazioni_Click);
    connect(m_cmdImporta, &ZeltXPButton::clicked, this, &frmImportaEstratto::cmdImporta_Click);
    connect(close, &ZeltXPButton::clicked, this, &frmImportaEstratto::cmdChiudi_Click);
}

void frmImportaEstratto::Form_Load()
{
    runReported(frmImportaEstrattoOwner, "Form_Load", [this] {
        CenterForm(this);
        DisattivaTabstop(findChildren<QWidget*>());
        loadAccounts();
        // A selected account name means the dialog was opened for that account, which is then
        // preselected before any file is read.
        if (!gSelectedAccountName.isEmpty())
            m_cboConto->setBoundValue(gSelectedAccountId);
        // With no file read, this empties the statement choice and hides it, and showTotals asks
        // for a file.
        showStatementChoice();
        showTotals();
    }, Arming::Always);
}

void frmImportaEstratto::loadAccounts()
{
    // Saves the current choice so that reloading the list keeps it; with no choice the list is
    // left with nothing selected.
    const QVariant chosen = m_cboConto->BoundValue();
    gRs = Recordset();
    gRsOpen(QStringLiteral("select ANAGRAFICAID, Cognome from Anagrafica order by Cognome"));
    m_cboConto->LoadRecordset(gRs);
    CloseDb();
    m_cboConto->setColWidth(1, 0);
    m_cboConto->setTextColumn(1);
    if (chosen.isNull())
        m_cboConto->setListIndex(-1);
    else
        m_cboConto->setBoundValue(chosen);
}

void frmImportaEstratto::cmdSfoglia_Click()
{
    runReported(frmImportaEstrattoOwner, "cmdSfoglia_Click", [this] {
        // The filter is a list of description and pattern pairs separated by "|"; the dialog opens
        // in the folder of the last import.
        const QString path = promptService().openFileName(QStringLiteral("Scegli l'estratto conto da importare"),
                                                          QStringLiteral("Tutti i file|*|Estratti conto|*.csv *.txt *.tsv *.xlsx *.xml "
                                                                         "*.ofx *.qfx *.sta *.940 *.cbi"),
                                                          getSetting(FolderSetting));
        // A cancelled dialog returns an empty path and leaves the form as it was.
        if (path.isEmpty())
            return;
        // The folder is stored before the file is read, so it is remembered even when the file
        // turns out unreadable.
        PreparedStatement remember =
            database().prepare(QStringLiteral("insert or replace into settings (mnemocode, value) values (?, ?)"));
        remember.bind(1, FolderSetting).bind(2, QFileInfo(path).absolutePath());
        remember.run();
        loadFile(path);
    });
}

void frmImportaEstratto::loadFile(const QString& path)
{
    runReported(frmImportaEstrattoOwner, "loadFile", [&] {
        // Clearing first means a failed read leaves an empty form rather than the previous file's
        // rows under the new file's name.
        forgetStatement();
        m_txtFile->setText(QDir::toNativeSeparators(path));
        // readFile takes the path from m_read, so m_read must exist and hold it before the call.
        m_read = StatementForImport{};
        m_read->path = path;
        // No layout is given, so the detected or saved one is used; on failure m_read is dropped
        // and the form stays empty.
        if (!readFile(std::nullopt)) {
            m_read.reset();
            return;
        }
        tellEarlierImport();
        chooseAccount();
        replan();
    });
}

// Reads the current file with the layout given (none: as detected or saved);
// false, after saying why, when it cannot be read.
bool frmImportaEstratto::readFile(const std::optional<TabularMapping>& mapping)
{
    const QString path = m_read->path;
    // The progress window lives only for the read and closes when the lambda returns; report's
    // return value is handed back to readForImport.
    StatementForImport read = [&] {
        ImportProgressWindow progress(QStringLiteral("Lettura del file in corso..."), this);
        return readForImport(database(), path, mapping, [&](qint64 done, qint64 total) { return progress.report(done, total); });
    }();
    // Columns not recognised: shown with no role set, for the user to choose.
    const bool rolesToChoose = read.error && read.mapping && !mapping;
    // Any other error leaves m_read as it was and returns false.
    if (read.error && !rolesToChoose) {
        if (mapping) {  // a layout being edited: the message stays beside the columns
            m_lblMappatura->setCaption(read.error->message);
            return false;
        }
        MyMsgBox(read.error->message, MsgBoxStyle::Exclamation, Title);
        return false;
    }
    // The model points into the current m_read, so it is detached before m_read is replaced.
    m_model->show(nullptr, nullptr);
    m_read = std::move(read);
    // A new read may hold a different list of statements, so the choice returns to the first one.
    m_statementIndex = 0;
    // Records the layout this read used: none for a fresh read, or the edited layout when
    // rereading.
    m_editedMapping = mapping;
    showStatement();
    if (rolesToChoose)
        m_lblMappatura->setCaption(m_read->error->message);
    return true;
}

void frmImportaEstratto::forgetStatement()
{
    m_model->show(nullptr, nullptr);
    m_read.reset();
    m_editedMapping.reset();
    m_plan = ImportPlan();
    m_fraColonne->setVisible(false);
    showStatementChoice();
}

void frmImportaEstratto::showStatement()
{
    const StatementForImport& read = *m_read;
    QString format = QStringLiteral("Formato: ") + read.formatName;
    if (!read.skippedRows.empty())
        format += QStringLiteral(" (%1 righe non sono movimenti e sono state saltate)").arg(read.skippedRows.size());
    m_lblFormato->setCaption(format);
    showColumns();
    showStatementChoice();
}

void frmImportaEstratto::showStatementChoice()
{
    m_cboEstratto->clear();
    const size_t statements = m_read ? m_read->accounts.size() : 0;
    for (size_t i = 0; i < statements; ++i) {
        const AccountStatement& statement = m_read->accounts[i];
        m_cboEstratto->addItem(QStringLiteral("%1 (%2 movimenti)").arg(statement.accountLabel()).arg(statement.entries.size()));
    }
    m_cboEstratto->setCurrentIndex(int(m_statementIndex));
    // The choice is offered only when the file holds more than one statement.
    m_cboEstratto->setVisible(statements > 1);
    // A widget named lblEstratto, if one exists, is shown and hidden together with the combo.
    if (auto* label = findChild<QWidget*>(QStringLiteral("lblEstratto")))
        label->setVisible(statements > 1);
}

void frmImportaEstratto::showColumns()
{
    const bool tabular = m_read && m_read->isTabular();
    m_fraColonne->setVisible(tabular);
    if (!tabular)
        return;
    // Dereferences the mapping; tabular reads are taken to carry one.
    const TabularMapping& mapping = *m_read->mapping;
    const TabularPreview& preview = m_read->preview;
    // The grid is as wide as the larger of the role list and the header: 5 header names and 7
    // roles give 7 columns, and rows.value(column) leaves missing cells empty.
    const int columns = int(std::max<size_t>(mapping.roles.size(), size_t(preview.header.size())));
    std::vector<QStringList> rows = preview.firstRows;
    // When the first preview row is the header itself, it is dropped so that it does not appear
    // twice.
    if (!rows.empty() && rows.front() == preview.header)
        rows.erase(rows.begin());
    m_grdColonne->clear();
    m_grdColonne->setColumnCount(columns);
    // One extra row: row 0 holds the role combos, and the data rows follow from row 1.
    m_grdColonne->setRowCount(int(rows.size()) + 1);
    m_grdColonne->setHorizontalHeaderLabels(preview.header);
    m_grdColonne->setVerticalHeaderItem(0, new QTableWidgetItem(QStringLiteral("Ruolo")));
    for (int column = 0; column < columns; ++column) {
        auto* role = new QComboBox(m_grdColonne);
        role->setObjectName(QStringLiteral("cboRuolo%1").arg(column));
        for (const RoleName& name : RoleNames)
            role->addItem(QString::fromUtf8(name.name), int(name.role));
        // Columns beyond the mapping's role list show as ignored.
        const ColumnRole current = size_t(column) < mapping.roles.size() ? mapping.roles[size_t(column)] : ColumnRole::Ignore;
        role->setCurrentIndex(role->findData(int(current)));
        connect(role, &QComboBox::activated, this,
                [this, role, column](int) { cboRuolo_Click(column, ColumnRole(role->currentData().toInt())); });
        m_grdColonne->setCellWidget(0, column, role);
        for (size_t row = 0; row < rows.size(); ++row)
            m_grdColonne->setItem(int(row) + 1, column, new QTableWidgetItem(rows[row].value(column)));
    }
    m_cboFormatoData->setCurrentIndex(int(DateFormats.indexOf(mapping.dateFormat)));
    m_cboSeparatoreDecimale->setCurrentIndex(int(DecimalMarks.indexOf(mapping.decimalMark)));
    // The caption names the saved layout the read used, or is cleared when there is none.
    m_lblMappatura->setCaption(m_read->mappingName.isEmpty() ? QString()
                                                             : QStringLiteral("Disposizione salvata: ") + m_read->mappingName);
}

const AccountStatement* frmImportaEstratto::currentStatement() const
{
    // Null when no file is read or the index is past the list; every caller checks before using
    // it.
    if (!m_read || m_statementIndex >= m_read->accounts.size())
        return nullptr;
    return &m_read->accounts[m_statementIndex];
}

// The account named by the file's IBAN; else the one the list was opened
// for; else, after asking, a new one made from the file's data; else the
// user chooses.
void frmImportaEstratto::chooseAccount()
{
    const AccountStatement* statement = currentStatement();
    if (!statement)
        return;
    SqliteConnection& db = database();
    // The first choice is an account matched against the statement's own account data.
    if (const auto matched = accountOfStatement(knownAccounts(db), statement->account)) {
        m_cboConto->setBoundValue(*matched);
        m_lblConto->setCaption(QStringLiteral("riconosciuto dal file"));
        return;
    }
    // Falls back to the account the dialog was opened for, when there is one.
    if (!gSelectedAccountName.isEmpty()) {
        m_cboConto->setBoundValue(gSelectedAccountId);
        m_lblConto->setCaption(QString());
        return;
    }
    const QString label = statement->accountLabel();
    // The user is asked only when the file names its account; the list is reloaded so that the new
    // account can be selected.
    if (!label.isEmpty()
        && MyMsgBox(QStringLiteral("Il conto %1 del file non è tra i conti correnti. Crearlo con i dati del file?").arg(label),
                    MsgBoxStyle::YesNo, Title)
            == MsgBoxResult::Yes) {
        const qint64 created = createAccountFromStatement(db, statement->account);
        loadAccounts();
        m_cboConto->setBoundValue(created);
        m_lblConto->setCaption(QStringLiteral("creato dai dati del file"));
        return;
    }
    // With nothing selected, replan builds no plan, and showTotals asks for an account.
    m_cboConto->setListIndex(-1);
    m_lblConto->setCaption(QStringLiteral("scegliere il conto in cui importare"));
}

void frmImportaEstratto::replan()
{
    // The model is detached before m_plan is reset; a plan is built only when both a statement and
    // an account are chosen.
    m_model->show(nullptr, nullptr);
    m_plan = ImportPlan();
    const AccountStatement* statement = currentStatement();
    const QVariant account = m_cboConto->BoundValue();
    if (statement && !account.isNull()) {
        m_plan = planImport(database(), account.toLongLong(), statement->entries);
        m_model->show(&statement->entries, &m_plan);
        m_grdMovimenti->resizeColumnsToContents();
    }
    showTotals();
    showBalances();
}

void frmImportaEstratto::showTotals()
{
    const AccountStatement* statement = currentStatement();
    // Import is possible only while at least one row is ticked.
    m_cmdImporta->setEnabled(m_plan.tickedCount() > 0);
    if (!statement || m_plan.rows.empty()) {
        m_lblTotali->setCaption(m_read ? QStringLiteral("Scegliere il conto corrente.") : QStringLiteral("Scegliere il file da importare."));
        return;
    }
    m_lblTotali->setCaption(QStringLiteral("Da importare: %1 movimenti, totale %2 (nuovi %3, già presenti %4, possibili doppioni %5)")
                                .arg(m_plan.tickedCount())
                                .arg(money(m_plan.tickedTotal()))
                                .arg(m_plan.count(RowState::New))
                                .arg(m_plan.count(RowState::Present))
                                .arg(m_plan.count(RowState::PossibleDuplicate)));
}

void frmImportaEstratto::showBalances()
{
    const AccountStatement* statement = currentStatement();
    // Nothing is shown without a plan, or when the statement states neither an opening nor a
    // closing balance.
    if (!statement || m_plan.rows.empty() || (!statement->opening.present && !statement->closing.present)) {
        m_lblSaldi->setCaption(QString());
        return;
    }
    SqliteConnection& db = database();
    QStringList lines;
    // The opening balance is compared with the balance at the start of its date, counting only
    // earlier movements.
    if (statement->opening.present)
        lines << balanceLine(QStringLiteral("iniziale"), statement->opening.date, statement->opening.amount,
                             balanceAfterImport(db, m_plan.accountId, statement->opening.date, statement->entries, m_plan));
    // Passing the next day includes the closing date's own movements: a closing balance on 31/03
    // counts everything up to and including 31/03.
    if (statement->closing.present)
        lines << balanceLine(QStringLiteral("finale"), statement->closing.date, statement->closing.amount,
                             balanceAfterImport(db, m_plan.accountId, statement->closing.date.addDays(1), statement->entries, m_plan));
    m_lblSaldi->setCaption(lines.join(QLatin1Char('\n')));
}

void frmImportaEstratto::cboConto_Click()
{
    runReported(frmImportaEstrattoOwner, "cboConto_Click", [this] {
        // A choice made by the user clears the caption explaining how the account was chosen.
        m_lblConto->setCaption(QString());
        replan();
    });
}

void frmImportaEstratto::cboEstratto_Click()
{
    runReported(frmImportaEstrattoOwner, "cboEstratto_Click", [this] {
        // The statement combo is empty when no file is read, so its index is -1.
        if (!m_read || m_cboEstratto->currentIndex() < 0)
            return;
        m_statementIndex = size_t(m_cboEstratto->currentIndex());
        chooseAccount();
        replan();
    });
}

void frmImportaEstratto::cboRuolo_Click(int column, ColumnRole role)
{
    runReported(frmImportaEstrattoOwner, "cboRuolo_Click", [&] {
        if (column < 0)
            return;
        editMapping([&](TabularMapping& mapping) {
            // A role set on a column past the list grows it with ignored columns: with 3 roles,
            // setting column 5 gives 6 roles, and columns 3 and 4 are ignored.
            if (size_t(column) >= mapping.roles.size())
                mapping.roles.resize(size_t(column) + 1, ColumnRole::Ignore);
            mapping.roles[size_t(column)] = role;
        });
    });
}

void frmImportaEstratto::cboFormatoData_Click()
{
    runReported(frmImportaEstrattoOwner, "cboFormatoData_Click", [this] {
        const int chosen = m_cboFormatoData->currentIndex();
        if (chosen >= 0)
            editMapping([&](TabularMapping& mapping) { mapping.dateFormat = DateFormats[chosen]; });
    });
}

void frmImportaEstratto::cboSeparatoreDecimale_Click()
{
    runReported(frmImportaEstrattoOwner, "cboSeparatoreDecimale_Click", [this] {
        const int chosen = m_cboSeparatoreDecimale->currentIndex();
        if (chosen >= 0)
            editMapping([&](TabularMapping& mapping) { mapping.decimalMark = DecimalMarks[chosen]; });
    });
}

void frmImportaEstratto::editMapping(const std::function<void(TabularMapping&)>& change)
{
    // Only tabular reads have a layout to edit.
    if (!m_read || !m_read->mapping)
        return;
    // The change is made to a copy; rereadWithEditedMapping takes it from m_editedMapping.
    TabularMapping mapping = *m_read->mapping;
    change(mapping);
    m_editedMapping = mapping;
    rereadWithEditedMapping();
}

// The preview is read again with the layout as the user has set it; a
// layout that reads nothing leaves the rows empty and says why.
void frmImportaEstratto::rereadWithEditedMapping()
{
    // Copied before readFile, which overwrites m_editedMapping and, on success, m_read as well.
    const TabularMapping edited = *m_editedMapping;
    // Saved before the read, so after a successful reread the account is chosen again only if the
    // user had not chosen one.
    const QVariant account = m_cboConto->BoundValue();
    // On failure readFile has kept the old read and written the reason beside the columns. The old
    // rows are dropped here, and the edited layout is kept in m_read so that the next edit starts
    // from it.
    if (!readFile(edited)) {
        m_model->show(nullptr, nullptr);
        m_plan = ImportPlan();
        m_read->mapping = edited;
        m_editedMapping = edited;
        showTotals();
        showBalances();
        m_lblTotali->setCaption(QStringLiteral("Nessun movimento letto con questa disposizione delle colonne."));
        return;
    }
    // After a successful reread the layout differs from any saved one, so the name is cleared and
    // offerToSaveMapping will ask to save it.
    m_read->mappingName.clear();  // no longer the saved layout as it was
    showColumns();
    if (account.isNull())
        chooseAccount();
    replan();
}

void frmImportaEstratto::tellEarlierImport()
{
    // Looks the file up by a hash of its contents, so a renamed copy is found too; the message
    // only informs and does not stop the import.
    const auto earlier = findImportOfFile(database(), fileHash(m_read->path));
    if (!earlier)
        return;
    MyMsgBox(QStringLiteral("Il file %1 è già stato importato il %2 alle %3.")
                 .arg(QFileInfo(m_read->path).fileName(), earlier->time.toString(ShownDate), earlier->time.toString(QStringLiteral("HH:mm"))),
             MsgBoxStyle::Information, Title);
}

// A layout the user set or confirmed is kept under the name given, to be
// offered again for the same header; an empty name keeps nothing.
void frmImportaEstratto::offerToSaveMapping()
{
    // Asks only for tabular files whose layout was set by the user or recognised under no saved
    // name; a saved layout used unchanged is not asked about again.
    if (!m_read->isTabular() || (!m_read->mappingName.isEmpty() && !m_editedMapping))
        return;
    const QString name = promptService()
                             .inputBox(QStringLiteral("Nome con cui salvare la disposizione delle colonne di questo file "
                                                      "(lasciare vuoto per non salvarla)"),
                                       Title, m_read->mappingName)
                             .trimmed();
    if (name.isEmpty())
        return;
    saveMapping(database(), name, *m_read->mapping);
    m_read->mappingName = name;
}

void frmImportaEstratto::cmdImporta_Click()
{
    runReported(frmImportaEstrattoOwner, "cmdImporta_Click", [this] {
        const AccountStatement* statement = currentStatement();
        if (!statement || m_plan.tickedCount() == 0) {
            MyMsgBox(QStringLiteral("Nessun movimento da importare."), MsgBoxStyle::Exclamation, Title);
            return;
        }
        // The save is offered before the write, so the layout is kept even if the import itself
        // then fails.
        offerToSaveMapping();
        const ImportResult result = [&] {
            ImportProgressWindow progress(QStringLiteral("Importazione in corso..."), this);
            return writeImport(database(), m_read->source(), statement->entries, m_plan,
                               [&](qint64 done, qint64 total) { return progress.report(done, total); });
        }();
        // The counts shown come from what writeImport reports, not from the plan.
        MyMsgBox(QStringLiteral("Importati %1 movimenti nel conto %2, totale %3.").arg(result.written).arg(m_cboConto->Text(), money(result.total)),
                 MsgBoxStyle::Information, Title);
        // Refreshes the open list, when there is one, so that it shows the new movements.
        if (frmGeneralGrid* list = frmGeneralGrid::openList())
            list->ReFillGrid();
        // Closes the dialog after a successful import.
        done(QDialog::Accepted);
    });
}

void frmImportaEstratto::cmdImportazioni_Click()
{
    runReported(frmImportaEstrattoOwner, "cmdImportazioni_Click", [this] {
        ShowForm(QStringLiteral("frmImportazioni"));
        if (m_read)
            replan();  // an undone import changes what is already present
    });
}

void frmImportaEstratto::cmdChiudi_Click()
{
    // Closes without writing anything.
    runReported(frmImportaEstrattoOwner, "cmdChiudi_Click", [this] { done(QDialog::Rejected); });
}
