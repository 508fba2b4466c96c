// Opening the movement list and exporting it as CSV, on a database of
// 100,000 movements over 50 accounts, against the sqlite3 shell running the
// same query (a process of its own, output to the null device or a file).
#include "BenchDatabase.h"
#include "BenchRatio.h"

#include "core/AppGlobals.h"
#include "core/Diagnostics.h"
#include "core/FormRunner.h"
#include "core/ProgramDirectory.h"
#include "core/PromptService.h"
#include "core/basGeneral.h"
#include "lists/controls/ZeltXPListBox.h"
#include "lists/frmGeneralGrid.h"
#include "export/ExportZeltGridToCSV.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int Accounts = 50;
// Movements go to accounts in turn (m % 50), 2,000 per account.
constexpr int Movements = 100000;

// The movement list's query with no filter, as the list window builds it.
const char* const MovementQuery =
    "SELECT  a.pagamentiID, a.ANAGRAFICAID, b.cognome as ContoCorrente, a.DataPagamento as DataMovimento, "
    "a.DataValuta as DataValuta,a.Causale, a.Importo,  a.NotePagamento as Note, a.DateTimeCreated as DataCreazione, "
    "a.DateTimeLastUpdated as DataUltimaModifica FROM pagamenti a, Anagrafica b WHERE a.ANAGRAFICAID = b.ANAGRAFICAID  "
    " order by a.PagamentiID ";

void buildDatabase(const QString& file)
{
    sqlite3* db = createWithSchema(file);
    exec(db, "begin");
    for (int a = 1; a <= Accounts; ++a)
        exec(db, QStringLiteral("insert into Anagrafica (Cognome, Nome, Indirizzo, DateTimeCreated, DateTimeLastUpdated) "
                                "values ('Conto %1', 'IT60X05428111010000001%2', 'Intestatario %1', '2024-01-01 00:00:00', "
                                "'2024-01-01 00:00:00')").arg(a).arg(a, 5, 10, QLatin1Char('0')).toUtf8().constData());
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into Pagamenti (ANAGRAFICAID, DataPagamento, DataValuta, Causale, Importo, NotePagamento, "
                       "DateTimeCreated, DateTimeLastUpdated) values (?, ?, ?, ?, ?, ?, ?, ?)",
                       -1, &insert, nullptr);
    for (int m = 0; m < Movements; ++m) {
        // The month cycles 1 to 12 and the day 1 to 28, so every combination is a real date. For m
        // = 30 that is month 7, day 3.
        const QByteArray day = QStringLiteral("2024-%1-%2 00:00:00").arg(1 + m % 12, 2, 10, QLatin1Char('0')).arg(1 + m % 28, 2, 10, QLatin1Char('0')).toUtf8();
        // The third argument fills the minutes and the fourth the seconds, so m = 125 gives
        // 10:05:02.
        const QByteArray stamp = QStringLiteral("2024-%1-%2 10:%3:%4").arg(1 + m % 12, 2, 10, QLatin1Char('0')).arg(1 + m % 28, 2, 10, QLatin1Char('0'))
                                     .arg(m % 60, 2, 10, QLatin1Char('0')).arg((m / 60) % 60, 2, 10, QLatin1Char('0')).toUtf8();
        const QByteArray causale = QStringLiteral("Movimento n. %1").arg(m).toUtf8();
        sqlite3_bind_int(insert, 1, 1 + m % Accounts);
        sqlite3_bind_text(insert, 2, day.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, day.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, causale.constData(), -1, SQLITE_TRANSIENT);
        // Multiplying by 7919 scatters amounts over -1000.00 to 999.99. 99,999 * 7919 is about
        // 7.9e8, still within int.
        sqlite3_bind_double(insert, 5, ((m * 7919) % 200000 - 100000) / 100.0);
        // One movement in ten has a note.
        sqlite3_bind_text(insert, 6, m % 10 == 0 ? "nota" : "", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 7, stamp.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 8, stamp.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(insert);
        // Resetting lets the same prepared statement take the next row's bindings.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    // A single transaction, so all 100,000 inserts are committed once.
    exec(db, "commit");
    sqlite3_close(db);
}

struct Setup {
    QTemporaryDir dir;
    QString db;
    Setup()
    {
        // The database is built inside the folder just set as the program directory, under the
        // name used in that folder.
        setProgramDirectory(dir.path());
        db = dir.filePath(QStringLiteral("vantrelo.db3"));
        buildDatabase(db);
        setPromptService(std::make_unique<ScriptedPromptService>());
        setFormRunner(std::make_unique<ScriptedFormRunner>());
        gErrorTrapping = true;
        OpenDb();
        gListMode = QStringLiteral("Pagamenti");
        gListTitle = QStringLiteral("Movimenti");
        // Set before the warm-up window, so that window and every timed list use the same mode and
        // title.
        frmGeneralGrid warmUp;  // fonts and styles load with the first window, not with each list
    }
};

Setup& setup()
{
    // Built once, on the first call from any benchmark, including the shell ones, which need the
    // database file.
    static Setup instance;
    return instance;
}

void runShell(const QStringList& arguments, const QString& output)
{
    QProcess shell;
    // The shell's output goes to the null device or the given file, never to this process.
    shell.setStandardOutputFile(output);
    shell.start(QStringLiteral("sqlite3"), arguments);
    if (!shell.waitForFinished(-1) || shell.exitCode() != 0)
        qFatal("sqlite3 failed");
}

void BM_OpenMovementList(benchmark::State& state)
{
    setup();
    for (auto _ : state) {
        // A new window in every iteration, so building and filling the list is what gets timed.
        // The row count check confirms the full list loaded.
        frmGeneralGrid list;
        if (list.grid()->RowCount() != Movements)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(list.totalLabel());
    }
}

void BM_ShellMovementQuery(benchmark::State& state)
{
    const QString db = setup().db;
    for (auto _ : state)
        runShell({db, QString::fromLatin1(MovementQuery)}, QProcess::nullDevice());
}

void BM_ExportCsv(benchmark::State& state)
{
    setup();
    // The window is built once outside the loop, so only the export is timed. It writes to the
    // same path in every iteration.
    frmGeneralGrid list;
    const QString file = setup().dir.filePath(QStringLiteral("movimenti.csv"));
    for (auto _ : state)
        if (!ExportZeltGridToCSV(*list.grid(), file))
            state.SkipWithError("export failed");
}

void BM_ShellCsv(benchmark::State& state)
{
    const QString db = setup().db;
    const QString file = setup().dir.filePath(QStringLiteral("shell.csv"));
    // -csv and -header make the shell write CSV with a header line, like the export.
    for (auto _ : state)
        runShell({QStringLiteral("-csv"), QStringLiteral("-header"), db, QString::fromLatin1(MovementQuery)}, file);
}

}  // namespace

BENCHMARK(BM_OpenMovementList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShellMovementQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShellCsv)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Runs offscreen unless a platform is already chosen in the environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::compare("list_open", "BM_OpenMovementList", "BM_ShellMovementQuery", 1.5);
    bench::compare("list_csv", "BM_ExportCsv", "BM_ShellCsv", 1.5);
    return bench::runBenchmarksWithRatios(argc, argv);
}
