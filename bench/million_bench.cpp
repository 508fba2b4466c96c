// The movement list at a million movements over 500 accounts, ten years of
// dates: opening it with its total, opening one movement's editor, refilling
// after a save, a search by causale and the CSV export, each against the
// sqlite3 shell running the list's own query into the null device in the
// same run. Also the program's peak memory over those steps, measured in a
// child process and divided by 150 MB.
//
// The database is built once into the build folder and reused by later runs.
#include "BenchDatabase.h"
#include "BenchRatio.h"
#include "ChildMemory.h"

#include "core/AppGlobals.h"
#include "core/Diagnostics.h"
#include "core/FormRunner.h"
#include "core/ProgramDirectory.h"
#include "core/PromptService.h"
#include "core/basGeneral.h"
#include "lists/controls/ZeltXPLabel.h"
#include "lists/controls/ZeltXPListBox.h"
#include "lists/frmEditPagamenti.h"
#include "lists/frmGeneralGrid.h"
#include "export/ExportZeltGridToCSV.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <sqlite3.h>

#include <array>
#include <memory>
#include <random>

namespace {

// Builds or reuses a generated movements database, then times each list step as a Google Benchmark
// function beside a shell benchmark that feeds the same SQL text to the sqlite3 program; main
// pairs them by name through bench::compare with a target per pair. A Setup singleton, built on
// the first call to setup(), opens the database, installs the scripted prompt and form services
// and resets the list globals. Every list benchmark calls showMovements first because the search
// step changes gWherePagamenti. For memory, main starts this program again with MemoryChildFlag,
// where runMemoryChild does every step once and exits.
constexpr int Accounts = 500;
constexpr int Movements = 1000000;
constexpr int Days = 3652;  // ten years
// Half of Movements, 500000: the PagamentiID that the editor opens and the save step updates,
// taken from the middle of the table.
constexpr int EditedMovement = Movements / 2;
// 150 MiB, 157286400 bytes; the child's peak is divided by it and reported against a target of
// 1.0, so 1.0 means the whole budget is used.
constexpr double MemoryBudgetBytes = 150.0 * 1024 * 1024;
const char* const MemoryChildFlag = "--memory-child";

// Ends in spaces and ListOrder starts with one, so the shell benchmarks can append an AND clause
// and the order by without gluing tokens together.
const char* const ListQuery =
    "SELECT  a.pagamentiID, a.ANAGRAFICAID, b.cognome as ContoCorrente, a.DataPagamento as DataMovimento, "
    "a.DataValuta as DataValuta,a.Causale, a.Importo,  a.NotePagamento as Note, a.DateTimeCreated as DataCreazione, "
    "a.DateTimeLastUpdated as DataUltimaModifica FROM pagamenti a, Anagrafica b WHERE a.ANAGRAFICAID = b.ANAGRAFICAID  ";
const char* const ListOrder = " order by a.PagamentiID ";
// What the search window stores for the causale "bonifico".
const char* const SearchFragment = "a.Causale Like '%bonifico%'";

// Causali as a bank statement shows them, with how often each comes up.
struct Causale {
    const char* text;
    // Relative chance for std::discrete_distribution; the sixteen weights sum to 100, so each is a
    // percentage, e.g. 18 of every 100 movements are POS payments. With SQLite's default
    // case-insensitive LIKE, the three causali containing bonifico make about 30 percent of the
    // rows match the search.
    int weight;
    // Set for money leaving the account; buildDatabase then stores the amount negated.
    bool outgoing;
};
constexpr std::array<Causale, 16> Causali{{
    {"Bonifico a vostro favore da", 14, false},
    {"Bonifico disposto a favore di", 12, true},
    {"Pagamento POS presso", 18, true},
    {"Prelievo Bancomat sportello", 8, true},
    {"Addebito SDD utenza", 9, true},
    {"Canone mensile conto corrente", 3, true},
    {"Commissioni su bonifico", 4, true},
    {"Accredito stipendio mese di", 4, false},
    {"Pagamento delega F24", 3, true},
    {"Ricarica carta prepagata", 4, true},
    {"Pagamento avviso PagoPA", 4, true},
    {"Addebito estratto conto carta di credito", 4, true},
    {"Versamento contanti", 3, false},
    {"Giroconto da altro rapporto", 4, false},
    {"Imposta di bollo", 2, true},
    {"Rimborso spese", 4, false},
}};
constexpr std::array<const char*, 8> Parties{
    {"Rossi S.r.l.", "Enel Energia", "Ferramenta Bianchi", "Studio Verdi", "Supermercato Conad", "Condominio Via Roma 12",
     "Farmacia Centrale", "Autostrade per l'Italia"}};
// Three of the six entries are empty, so about half of the notes are empty; %1 is filled with a
// number below 10000.
constexpr std::array<const char*, 6> Notes{{"", "", "", "Fattura n. %1 del mese precedente", "Rif. pratica %1",
                                            "Saldo ordine %1, consegna in due rate"}};

// Midnight of day plus secondOfDay seconds in the yyyy-MM-dd HH:mm:ss form, e.g. 3661 gives
// 01:01:01; callers pass 0 or a value below 86400, so the time never wraps into the next day.
QByteArray stamp(const QDate& day, int secondOfDay)
{
    return QDateTime(day, QTime(0, 0).addSecs(secondOfDay)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
}

// Inserts all rows through one prepared statement inside the transaction begun below, with journal
// and synchronous writes off, since the file is a cache that is rebuilt whenever it is missing.
void buildDatabase(const QString& file)
{
    sqlite3* db = createWithSchema(file);
    exec(db, "pragma journal_mode = off; pragma synchronous = off; begin");
    insertAccounts(db, Accounts);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into Pagamenti (ANAGRAFICAID, DataPagamento, DataValuta, Causale, Importo, NotePagamento, "
                       "DateTimeCreated, DateTimeLastUpdated) values (?, ?, ?, ?, ?, ?, ?, ?)",
                       -1, &insert, nullptr);
    // Fixed seed, so every build draws the same sequence of values.
    std::mt19937 random(20260101);
    std::vector<int> weights;
    for (const Causale& c : Causali)
        weights.push_back(c.weight);
    std::discrete_distribution<int> causale(weights.begin(), weights.end());
    const QDate first(2016, 1, 1);
    for (int m = 0; m < Movements; ++m) {
        const Causale& kind = Causali[size_t(causale(random))];
        // The booking day is 0 to 3651 days after the first day, and the value date below adds 0
        // to 2 more days.
        const QDate day = first.addDays(int(random() % Days));
        const QByteArray date = stamp(day, 0);
        const QByteArray valueDate = stamp(day.addDays(int(random() % 3)), 0);
        const QByteArray text = (QString::fromUtf8(kind.text) + QLatin1Char(' ') + QString::fromUtf8(Parties[random() % Parties.size()])).toUtf8();
        // 100 to 250099 cents, i.e. 1.00 to 2500.99; a draw of 150000 gives 150100 cents, stored
        // as 1501.00 or -1501.00 by the outgoing flag.
        const double cents = double(100 + random() % 250000);
        QString noteText = QString::fromUtf8(Notes[random() % Notes.size()]);
        if (noteText.contains(QLatin1String("%1")))
            noteText = noteText.arg(random() % 10000);
        const QByteArray note = noteText.toUtf8();
        const QByteArray created = stamp(day, int(random() % 86400));
        // Account ids 1 to Accounts, drawn uniformly.
        sqlite3_bind_int(insert, 1, 1 + int(random() % Accounts));
        sqlite3_bind_text(insert, 2, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, valueDate.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, text.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 5, (kind.outgoing ? -cents : cents) / 100.0);
        sqlite3_bind_text(insert, 6, note.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 7, created.constData(), -1, SQLITE_TRANSIENT);
        // About one movement in ten has a last-update stamp, equal to its creation stamp; the
        // others keep NULL.
        if (random() % 10 == 0)
            sqlite3_bind_text(insert, 8, created.constData(), -1, SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(insert, 8);
        insertRow(insert);
    }
    finishBuild(db, insert);
}

// The database of a million movements, built on the first run only.
QString cachedDatabase()
{
    const QString dir = QStringLiteral(ZW_BENCH_CACHE_DIR "/million");
    const QString file = dir + QStringLiteral("/vantrelo.db3");
    // Only existence is checked, so a changed generator takes effect only after the cached file is
    // deleted.
    if (QFile::exists(file))
        return file;
    QDir().mkpath(dir);
    // Building under a .part name and renaming at the end keeps an interrupted build from leaving
    // a file that passes the check above; a leftover part file is removed first.
    const QString partial = file + QStringLiteral(".part");
    QFile::remove(partial);
    buildDatabase(partial);
    if (!QFile::rename(partial, file))
        qFatal("cannot place the database");
    return file;
}

// Lives as a function-local static in setup(), so construction happens once, on the first call
// from whichever benchmark runs first, and the database and warm-up window then stay alive for all
// later benchmarks.
struct Setup {
    QString db;
    QString csv;
    Setup()
    {
        db = cachedDatabase();
        // Export target in the same folder as the cached database; BM_ExportCsv and runMemoryChild
        // remove it after writing.
        csv = QFileInfo(db).dir().filePath(QStringLiteral("movimenti.csv"));
        setProgramDirectory(QFileInfo(db).path());
        setPromptService(std::make_unique<ScriptedPromptService>());
        setFormRunner(std::make_unique<ScriptedFormRunner>());
        gErrorTrapping = true;
        OpenDb();
        showMovements();
        frmGeneralGrid warmUp;  // fonts and styles load with the first window, not with each list
    }
    // Restores the global list state the benchmarks expect: the movements list with no search
    // filter and no selected account, which requireFullList then checks against all Movements
    // rows.
    static void showMovements()
    {
        gListMode = QStringLiteral("Pagamenti");
        gListTitle = QStringLiteral("Movimenti");
        gWherePagamenti.clear();
        gSelectedAccountName.clear();
    }
};

Setup& setup()
{
    static Setup instance;
    return instance;
}

// Passes the database path and the query as two arguments; output goes to the null device, so the
// shell still formats every row but writes nothing. It waits without a time limit, and a start
// failure or non-zero exit aborts the whole program.
void runShell(const QString& query)
{
    QProcess shell;
    shell.setStandardOutputFile(QProcess::nullDevice());
    shell.start(QStringLiteral("sqlite3"), {setup().db, query});
    if (!shell.waitForFinished(-1) || shell.exitCode() != 0)
        qFatal("sqlite3 failed");
}

// Needs both the row count and a non-empty total caption; a mismatch marks the benchmark as
// errored instead of aborting.
void requireFullList(benchmark::State& state, const frmGeneralGrid& list)
{
    if (list.grid()->RowCount() != Movements || list.totalLabel()->Caption().isEmpty())
        state.SkipWithError("the list did not open in full");
}

void BM_ShellListQuery(benchmark::State& state)
{
    const QString query = QString::fromLatin1(ListQuery) + QString::fromLatin1(ListOrder);
    for (auto _ : state)
        runShell(query);
}

void BM_ShellSearchQuery(benchmark::State& state)
{
    const QString query = QString::fromLatin1(ListQuery) + QStringLiteral(" AND (") + QString::fromLatin1(SearchFragment)
        + QStringLiteral(")") + QString::fromLatin1(ListOrder);
    for (auto _ : state)
        runShell(query);
}

void BM_OpenList(benchmark::State& state)
{
    setup().showMovements();
    // Each iteration constructs and destroys a whole window, so the time includes filling the grid
    // and the teardown.
    for (auto _ : state) {
        frmGeneralGrid list;
        requireFullList(state, list);
    }
}

void BM_OpenEditor(benchmark::State& state)
{
    setup().showMovements();
    // An existing record, not a new one, so the editor opens EditedMovement.
    gNewRecord = false;
    gSelectedId = EditedMovement;
    for (auto _ : state) {
        frmEditPagamenti editor;
        // Keeps the construction from being dropped as unused.
        benchmark::DoNotOptimize(editor.isVisible());
    }
}

void BM_SaveAndRefill(benchmark::State& state)
{
    setup().showMovements();
    // The window is built once outside the loop; only the update and the refill are timed.
    frmGeneralGrid list;
    int n = 0;
    for (auto _ : state) {
        // What the editor's Ok does to the database, then the list's refill.
        gDbExecute(QStringLiteral("update Pagamenti set DateTimeLastUpdated = '2026-01-01 10:00:%1' where PagamentiID = %2")
                       .arg(n % 60, 2, 10, QLatin1Char('0')).arg(EditedMovement));
        list.ReFillGrid();
        requireFullList(state, list);
        ++n;
    }
}

void BM_SearchByCausale(benchmark::State& state)
{
    setup().showMovements();
    frmGeneralGrid list;
    for (auto _ : state) {
        // Set in each iteration, so the filter is in place for every refill.
        gWherePagamenti = QString::fromLatin1(SearchFragment);
        list.ReFillGrid();
        if (list.grid()->RowCount() == 0)
            state.SkipWithError("the search found nothing");
    }
    // Matched rows after the last refill, reported beside the time; the filter is then cleared so
    // later steps see the full list.
    state.counters["rows"] = list.grid()->RowCount();
    gWherePagamenti.clear();
}

void BM_ExportCsv(benchmark::State& state)
{
    setup().showMovements();
    frmGeneralGrid list;
    for (auto _ : state)
        if (!ExportZeltGridToCSV(*list.grid(), setup().csv))
            state.SkipWithError("export failed");
    QFile::remove(setup().csv);
}

// The steps above once each in this process, which then ends; the parent
// reads its peak resident memory.
int runMemoryChild()
{
    setup().showMovements();
    frmGeneralGrid list;
    ZeltXPListBox& grid = *list.grid();
    // Scrolling to the end and reading a cell of the last row make reaching the bottom of the list
    // part of the measured peak.
    grid.scrollToBottom();
    benchmark::DoNotOptimize(grid.CellText(grid.RowCount() - 1, 5));
    gNewRecord = false;
    gSelectedId = EditedMovement;
    { frmEditPagamenti editor; }
    list.ReFillGrid();
    gWherePagamenti = QString::fromLatin1(SearchFragment);
    list.ReFillGrid();
    gWherePagamenti.clear();
    list.ReFillGrid();
    const bool exported = ExportZeltGridToCSV(grid, setup().csv);
    QFile::remove(setup().csv);
    // Exit code 0 only when the export succeeded and the list is back to all Movements rows after
    // the filter was cleared; anything else gives 1.
    return exported && grid.RowCount() == Movements ? 0 : 1;
}


}  // namespace

// Registration order puts the list-query shell baseline before the list steps measured against it.
BENCHMARK(BM_ShellListQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenEditor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveAndRefill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShellSearchQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchByCausale)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Offscreen platform unless the caller chose one, so the windows need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The child branch comes after QApplication, since the memory steps open windows, and before
    // any benchmark runs.
    if (argc > 1 && qstrcmp(argv[1], MemoryChildFlag) == 0)
        return runMemoryChild();
    // Builds the database before anything is timed or measured, so the first run's build cost
    // stays out of both.
    cachedDatabase();
    bench::reportRatio("list_1m_memory", childPeakMemoryRatio(argv[0], MemoryChildFlag, MemoryBudgetBytes), 1.0);
    // The last argument is each pair's target; every list step except the search is measured
    // against the plain list query.
    bench::compare("list_1m_open", "BM_OpenList", "BM_ShellListQuery", 0.3);
    bench::compare("list_1m_editor", "BM_OpenEditor", "BM_ShellListQuery", 0.05);
    bench::compare("list_1m_refill", "BM_SaveAndRefill", "BM_ShellListQuery", 0.3);
    bench::compare("list_1m_search", "BM_SearchByCausale", "BM_ShellSearchQuery", 0.5);
    bench::compare("list_1m_csv", "BM_ExportCsv", "BM_ShellListQuery", 1.5);
    return bench::runBenchmarksWithRatios(argc, argv);
}
