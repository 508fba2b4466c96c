// Importing bank statements: a 1,000,000-row CSV into a database that
// already holds 1,000,000 movements over 500 accounts, and a 100,000-entry
// camt.053 file, each through the program's own command-line import
// (reading, comparing with the account, writing), against the sqlite3
// shell's .import of the same rows as CSV into a plain table in the same
// run. Also the program's peak memory over the 1,000,000-row import,
// measured in a child process and divided by 200 MB.
//
// The database and the files are built once into the build folder; each
// run imports into a fresh copy of the database.
#include "BenchDatabase.h"
#include "BenchRatio.h"
#include "ChildMemory.h"

#include "core/ProgramDirectory.h"
#include "core/basAggiornamentiDatabase.h"
#include "core/basGeneral.h"
#include "import/CommandLineImport.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextStream>

#include <sqlite3.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <random>

namespace {

constexpr int Accounts = 500;
constexpr int Movements = 1000000;
constexpr int CsvRows = 1000000;
constexpr int CamtEntries = 100000;
// Rows are spread over 3652 days. A statement of count rows places row i on day i*3652/count.
constexpr int Days = 3652;
// The child's peak resident memory is divided by this 200 MiB figure.
constexpr double MemoryBudgetBytes = 200.0 * 1024 * 1024;
// When argv[1] equals this flag, the process performs only the single memory-child import and
// returns its result.
const char* const MemoryChildFlag = "--memory-child";
const QString ImportedAccount = QStringLiteral("IT60X0542811101000000000001");

// Ten descriptions, drawn at random for the statement files and for the database movements.
constexpr std::array<const char*, 10> Texts{{"Pagamento POS presso Supermercato Conad", "Bonifico a vostro favore da Rossi S.r.l.",
                                             "Addebito SDD Enel Energia", "Prelievo Bancomat sportello 0452",
                                             "Canone mensile conto corrente", "Bonifico disposto a favore di Studio Verdi",
                                             "Pagamento delega F24", "Ricarica carta prepagata", "Accredito stipendio",
                                             "Commissioni su bonifico"}};

// Files live in the build's cache folder, so they survive between runs and are generated only
// once.
QString cacheDir() { return QStringLiteral(ZW_BENCH_CACHE_DIR "/import"); }
QString cached(const QString& name) { return cacheDir() + QLatin1Char('/') + name; }

// One row of a generated statement.
struct Row {
    QDate date;
    qint64 cents;
    QString text;
    QString reference;
};

template <class Visit>
void generateRows(int count, unsigned seed, Visit visit)
{
    std::mt19937 random(seed);
    const QDate first(2016, 1, 1);
    for (int i = 0; i < count; ++i) {
        // Dates rise evenly with the row. With count 1,000,000, row 500,000 falls 1826 days after
        // the first. qint64 is needed because 999,999 * 3652 is about 3.65e9, which overflows int.
        const QDate date = first.addDays(qint64(i) * Days / count);
        // Amounts run from -250,000 to 249,999 cents. A zero is passed on as 1 cent, so no row has
        // a zero amount.
        const qint64 cents = qint64(random() % 500000) - 250000;
        // The " n. i" suffix makes every description unique. The reference pads i to nine digits,
        // so row 42 gives REF000000042.
        visit(Row{date, cents == 0 ? 1 : cents, QString::fromUtf8(Texts[random() % Texts.size()]) + QStringLiteral(" n. %1").arg(i),
                  QStringLiteral("REF%1").arg(i, 9, 10, QLatin1Char('0'))});
    }
}

// Formats cents with a comma as the decimal separator: -12345 gives -123,45 and 5 gives 0,05. The
// sign is added separately, so the whole part is never negative.
QString italianAmount(qint64 cents)
{
    const qint64 whole = std::llabs(cents) / 100;
    return QStringLiteral("%1%2,%3").arg(cents < 0 ? QStringLiteral("-") : QString()).arg(whole).arg(std::llabs(cents) % 100, 2, 10, QLatin1Char('0'));
}

void writeFile(const QString& path, const std::function<void(QTextStream&)>& body)
{
    // Writes to path.part and renames only after the body finishes. An interrupted build leaves
    // nothing at path, and the next run's existence check starts over.
    QFile file(path + QStringLiteral(".part"));
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QTextStream out(&file);
    body(out);
    // Buffered text must reach the file before it is closed and renamed.
    out.flush();
    file.close();
    if (!QFile::rename(file.fileName(), path))
        qFatal("cannot place %s", qPrintable(path));
}

// The bank's CSV: Italian dates and amounts, ";" separated.
void writeCsv(const QString& path, int rows, unsigned seed)
{
    writeFile(path, [&](QTextStream& out) {
        // Header line; the shell import skips it with --skip 1.
        out << "Data contabile;Data valuta;Descrizione;Importo\n";
        generateRows(rows, seed, [&](const Row& row) {
            const QString date = row.date.toString(QStringLiteral("dd/MM/yyyy"));
            out << date << ';' << date << ';' << row.text << ';' << italianAmount(row.cents) << '\n';
        });
    });
}

// A camt.053.001.02 statement of the imported account, and the same rows
// as CSV for the shell.
void writeCamt(const QString& path, const QString& csvPath)
{
    // Both files are produced in one pass over the same rows. The XML is renamed into place first,
    // inside the CSV's body, and the CSV follows when its own body returns.
    writeFile(csvPath, [&](QTextStream& csv) {
        writeFile(path, [&](QTextStream& out) {
            out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><BkToCstmrStmt>"
                   "<GrpHdr><MsgId>BENCH</MsgId><CreDtTm>2026-01-01T08:00:00</CreDtTm></GrpHdr>"
                   "<Stmt><Id>BENCH-1</Id><CreDtTm>2026-01-01T08:00:00</CreDtTm><Acct><Id><IBAN>"
                << ImportedAccount << "</IBAN></Id><Ccy>EUR</Ccy></Acct>\n";
            csv << "Data;Valuta;Descrizione;Importo;Riferimento\n";
            // The fixed seed 53 gives the XML and its CSV twin identical rows on every build.
            generateRows(CamtEntries, 53, [&](const Row& row) {
                const QString date = row.date.toString(Qt::ISODate);
                // camt amounts are unsigned and use a dot, with the sign carried by CdtDbtInd:
                // -12345 cents becomes 123.45 with DBIT.
                out << "<Ntry><Amt Ccy=\"EUR\">" << std::llabs(row.cents) / 100 << '.'
                    << QStringLiteral("%1").arg(std::llabs(row.cents) % 100, 2, 10, QLatin1Char('0')) << "</Amt><CdtDbtInd>"
                    << (row.cents < 0 ? "DBIT" : "CRDT") << "</CdtDbtInd><Sts>BOOK</Sts><BookgDt><Dt>" << date
                    << "</Dt></BookgDt><ValDt><Dt>" << date << "</Dt></ValDt><AcctSvcrRef>" << row.reference
                    << "</AcctSvcrRef><NtryDtls><TxDtls><RmtInf><Ustrd>" << row.text << "</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>\n";
                // The shell's twin has ISO dates, Italian amounts and the reference as a fifth
                // column.
                csv << date << ';' << date << ';' << row.text << ';' << italianAmount(row.cents) << ';' << row.reference << '\n';
            });
            out << "</Stmt></BkToCstmrStmt></Document>\n";
        });
    });
}

// A million movements over 500 accounts, the first of them the account the
// statements are for.
void buildDatabase(const QString& path)
{
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    sqlite3* db = createWithSchema(partial);
    // With the journal off, synchronous writes off and one transaction, the one-time build goes
    // faster. An interrupted build leaves only the .part file, which the next build removes first.
    exec(db, "pragma journal_mode = off; pragma synchronous = off; begin");
    insertAccounts(db, Accounts);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "insert into Pagamenti (ANAGRAFICAID, DataPagamento, DataValuta, Causale, Importo, NotePagamento, "
                           "DateTimeCreated) values (?, ?, ?, ?, ?, '', '2026-01-01 10:00:00')", -1, &insert, nullptr);
    // A separate fixed seed gives the same database content on every build.
    std::mt19937 random(20260101);
    const QDate first(2016, 1, 1);
    for (int m = 0; m < Movements; ++m) {
        // Dates here are random within the 3652 days, unlike the statements' evenly spread dates.
        const QByteArray date = first.addDays(random() % Days).toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toUtf8();
        const QByteArray text = QByteArray(Texts[random() % Texts.size()]);
        // Account ids 1 to 500 are drawn at random.
        sqlite3_bind_int(insert, 1, 1 + int(random() % Accounts));
        sqlite3_bind_text(insert, 2, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, text.constData(), -1, SQLITE_TRANSIENT);
        // The amount is bound as units with two decimals: 123456 cents minus 250000 is stored as
        // -1265.44.
        sqlite3_bind_double(insert, 5, double(qint64(random() % 500000) - 250000) / 100.0);
        insertRow(insert);
    }
    finishBuild(db, insert);
    if (!QFile::rename(partial, path))
        qFatal("cannot place the database");
}

// Paths are fixed at construction, and the constructor builds any missing input. The first call to
// files() can therefore take a long time.
struct Files {
    QString database = cached(QStringLiteral("base.db3"));
    QString csv = cached(QStringLiteral("movimenti-1m.csv"));
    QString camt = cached(QStringLiteral("camt-100k.xml"));
    QString camtCsv = cached(QStringLiteral("camt-100k.csv"));
    QString work = cached(QStringLiteral("work"));
    Files()
    {
        QDir().mkpath(work);
        if (!QFile::exists(database))
            buildDatabase(database);
        if (!QFile::exists(csv))
            writeCsv(csv, CsvRows, 1);
        if (!QFile::exists(camt))
            writeCamt(camt, camtCsv);
        // The program looks for its database in the work folder, which is where freshDatabase
        // places each copy.
        setProgramDirectory(work);
    }
};

const Files& files()
{
    static const Files instance;
    return instance;
}

// A fresh copy of the database where the program looks for it.
void freshDatabase()
{
    // The connection is released before the file under it is removed and replaced.
    ReleaseDbConnection();
    gNumAggiornamenti = 0;  // as a new process, the upgrade list runs again
    const QString target = files().work + QStringLiteral("/vantrelo.db3");
    QFile::remove(target);
    // A leftover journal is removed too, so the new copy is never paired with a stale one.
    QFile::remove(target + QStringLiteral("-journal"));
    if (!QFile::copy(files().database, target))
        qFatal("cannot copy the database");
}

void runImport(benchmark::State& state, const QString& file)
{
    for (auto _ : state) {
        // Copying the database stays outside the timing; only runCommandLineImport is measured.
        state.PauseTiming();
        freshDatabase();
        state.ResumeTiming();
        // Any result other than Imported marks the benchmark as failed. The loop still continues.
        if (runCommandLineImport({QStringLiteral("vantrelo"), QStringLiteral("--import"), file, QStringLiteral("--account"),
                                  ImportedAccount})
            != CommandLineExit::Imported)
            state.SkipWithError("the import failed");
    }
    // Releasing after the loop means no connection holds the work database into the next
    // benchmark.
    ReleaseDbConnection();
}

void runShellImport(benchmark::State& state, const QString& csv, const char* columns)
{
    // The shell's database is removed before each run, so the create table statement always starts
    // on an empty file.
    const QString target = files().work + QStringLiteral("/shell.db3");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
        // Process start-up is timed, as it is for any shell import. The sqlite3 shell has to be on
        // PATH.
        QProcess shell;
        shell.start(QStringLiteral("sqlite3"), {target});
        // The script creates t with the given columns, sets ';' as separator and imports the file
        // minus its header line. For the large CSV it begins "create table t (DataContabile,
        // DataValuta, Descrizione, Importo);".
        shell.write(QStringLiteral("create table t (%1);\n.separator ;\n.import --skip 1 %2 t\n").arg(QString::fromLatin1(columns), csv).toUtf8());
        shell.closeWriteChannel();
        // waitForFinished(-1) waits with no time limit. A crash or a nonzero exit marks an error.
        if (!shell.waitForFinished(-1) || shell.exitCode() != 0)
            state.SkipWithError("sqlite3 failed");
    }
}

void BM_ImportCsv(benchmark::State& state) { runImport(state, files().csv); }
void BM_ShellImportCsv(benchmark::State& state) { runShellImport(state, files().csv, "DataContabile, DataValuta, Descrizione, Importo"); }
void BM_ImportCamt(benchmark::State& state) { runImport(state, files().camt); }
void BM_ShellImportCamtRows(benchmark::State& state)
{
    runShellImport(state, files().camtCsv, "Data, Valuta, Descrizione, Importo, Riferimento");
}

// The 1,000,000-row import once in this process, which then ends; the
// parent reads its peak resident memory.
int runMemoryChild()
{
    // The child process starts from a fresh copy, just as each timed run does.
    freshDatabase();
    return runCommandLineImport({QStringLiteral("vantrelo"), QStringLiteral("--import"), files().csv, QStringLiteral("--account"),
                                 ImportedAccount});
}


}  // namespace

BENCHMARK(BM_ShellImportCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShellImportCamtRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportCamt)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Builds any missing inputs before the flag check, so the memory child finds them ready and
    // the benchmarks never pay for them.
    files();
    if (argc > 1 && qstrcmp(argv[1], MemoryChildFlag) == 0)
        return runMemoryChild();
    // Starts this executable again as a child with the flag, and reports its peak memory against
    // MemoryBudgetBytes.
    bench::reportRatio("import_1m_csv_memory", childPeakMemoryRatio(argv[0], MemoryChildFlag, MemoryBudgetBytes), 1.0);
    bench::compare("import_1m_csv", "BM_ImportCsv", "BM_ShellImportCsv", 2.0);
    bench::compare("import_100k_camt", "BM_ImportCamt", "BM_ShellImportCamtRows", 2.0);
    return bench::runBenchmarksWithRatios(argc, argv, {1, 0.1});
}
