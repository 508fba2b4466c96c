/*
 * Runs a statement import from the command line with no windows. The arguments become Options, the
 * database is opened, and importInto reads the file, picks one statement and account, plans the
 * rows, writes the ticked ones unless it is a dry run, and commits. Any failure is thrown as a
 * Refusal, or comes from below as an AppError, and runCommandLineImport turns it into one message
 * on standard error and an exit code. Import owns the ImportPlanner that both reading modes fill,
 * so read must come before plan and plan before write. ConsolePrompts stands in for dialogs, so
 * code that asks the user is answered without waiting.
 */
#include "import/CommandLineImport.h"

#include "core/storage/DatabaseFileCheck.h"
#include "core/Diagnostics.h"
#include "core/MoneyText.h"
#include "core/PromptService.h"
#include "core/basGeneral.h"
#include "core/basGeneralCustom.h"
#include "import/AccountMatch.h"
#include "import/ImportHistory.h"
#include "import/ImportPlan.h"
#include "import/SavedMappings.h"
#include "import/ImportWriter.h"
#include "import/StatementForImport.h"

#include <QFileInfo>

#include <cstdio>
#include <cstring>

namespace {
// isCommandLineImport and parseOptions both use this spelling, so the program takes the
// command-line path exactly when the parser will accept the flag.
const char* const ImportFlag = "--import";
const QString Usage = QStringLiteral("uso: vantrelo --import FILE [--account IBAN-o-chiave] [--mapping NOME] [--dry-run]");

// An empty account or mapping means the flag was not given; file is required and parseOptions
// refuses the run without it.
struct Options {
    QString file;
    QString account;
    QString mapping;
    bool dryRun = false;
};

// A failure that ends the run with one message.
struct Refusal {
    QString message;
    int exitCode = CommandLineExit::Failed;
};

void printLine(FILE* stream, const QString& text)
{
    // The text is converted to the local 8-bit encoding and flushed at once, so each line is out
    // before the next message or the process exit.
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// Without windows every message goes to standard error; questions are
// answered No and input boxes left empty.
class ConsolePrompts : public PromptService {
public:
    int messageBox(const QString& prompt, int style, const QString&) override
    {
        printLine(stderr, QStringLiteral("vantrelo: ") + prompt);
        // Only the low four bits of style are compared, so other bits do not change the answer: a
        // Yes/No question gets No, anything else gets Ok.
        return (style & 0x0F) == MsgBoxStyle::YesNo ? MsgBoxResult::No : MsgBoxResult::Ok;
    }
    QString inputBox(const QString&, const QString&, const QString&) override { return QString(); }
    QString openFileName(const QString&, const QString&, const QString&) override { return QString(); }
    QString saveFileName(const QString&, const QString&, const QString&) override { return QString(); }
};

Options parseOptions(const QStringList& arguments)
{
    Options options;
    // Index 0 is the program name. A flag given twice keeps its last value.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Takes the next argument as this flag's value. A value flag with nothing after it, such
        // as a trailing "--account", is a usage error with exit code 2.
        const auto value = [&]() -> QString {
            if (i + 1 >= arguments.size())
                throw Refusal{Usage, CommandLineExit::Usage};
            return arguments[++i];
        };
        if (argument == QLatin1String(ImportFlag))
            options.file = value();
        else if (argument == QLatin1String("--account"))
            options.account = value();
        else if (argument == QLatin1String("--mapping"))
            options.mapping = value();
        else if (argument == QLatin1String("--dry-run"))
            options.dryRun = true;
        else
            throw Refusal{Usage, CommandLineExit::Usage};
    }
    // The run needs "--import FILE"; other flags alone are a usage error.
    if (options.file.isEmpty())
        throw Refusal{Usage, CommandLineExit::Usage};
    return options;
}

SqliteConnection& openDatabase()
{
    const QString path = databasePath();
    // The file is checked before OpenDb, so an unusable database gives its own message instead of
    // a failed connection.
    if (const auto problem = databaseFileProblem(path))
        throw Refusal{unusableDatabaseMessage(path, *problem)};
    OpenDb();
    if (!gDbConnection || !gDbConnection->isOpen())
        throw Refusal{QStringLiteral("Impossibile connettersi al database ") + path};
    return *gDbConnection;
}

// The file's statement and the account it goes into.
std::pair<const AccountStatement*, qint64> chooseAccount(SqliteConnection& db, const StatementForImport& read, const Options& options)
{
    // Picks the file's statement and the account id; either can come from --account or from
    // matching the file against the known accounts.
    const std::vector<KnownAccount> accounts = knownAccounts(db);
    std::optional<qint64> named;
    if (!options.account.isEmpty()) {
        // An --account that names no known account refuses the run, even when the file itself
        // names one.
        named = accountOfArgument(accounts, options.account);
        if (!named)
            throw Refusal{QStringLiteral("Il conto %1 non è tra i conti correnti.").arg(options.account)};
    }
    const AccountStatement* chosen = nullptr;
    for (const AccountStatement& statement : read.accounts) {
        const auto matched = accountOfStatement(accounts, statement.account);
        // A statement qualifies if it is the file's only one, or matches the named account, or,
        // with no name given, matches any known account. With a single statement and --account,
        // the named account is used whatever the file says.
        if (read.accounts.size() == 1 || (named && matched == named) || (!named && matched)) {
            // Two qualifying statements, such as a file with two recognised accounts and no
            // --account, cannot be told apart, so the run is refused.
            if (chosen)
                throw Refusal{QStringLiteral("Il file %1 contiene movimenti di più conti: indicare quale con --account.")
                                  .arg(QFileInfo(read.path).fileName())};
            chosen = &statement;
        }
    }
    if (!chosen)
        throw Refusal{QStringLiteral("Il file %1 non contiene movimenti del conto indicato.").arg(QFileInfo(read.path).fileName())};
    // The named account wins. Without it, the chosen statement's own match is used, which can only
    // be missing when the file holds a single unrecognised statement.
    const auto account = named ? named : accountOfStatement(accounts, chosen->account);
    if (!account)
        throw Refusal{QStringLiteral("Non riesco a stabilire il conto del file %1 (%2): indicarlo con --account.")
                          .arg(QFileInfo(read.path).fileName(), chosen->accountLabel().isEmpty() ? QStringLiteral("nessun IBAN") : chosen->accountLabel())};
    return {chosen, *account};
}

QString summary(const Options& options, const ImportPlan& plan, const std::optional<RecordedImport>& earlier)
{
    // "Nuovi" counts the ticked rows, and the total is their summed cents. Rows already present
    // and possible duplicates are counted separately and are not written.
    QString line = QStringLiteral("%1: %2 nuovi, %3 già presenti, %4 possibili doppioni esclusi, totale %5 €")
                       .arg(QFileInfo(options.file).fileName())
                       .arg(plan.tickedCount())
                       .arg(plan.count(RowState::Present))
                       .arg(plan.count(RowState::PossibleDuplicate))
                       .arg(italianMoneyText(amountOfCents(plan.tickedTotal())));
    // An earlier import of the same bytes is only reported here; it does not stop this one.
    if (earlier)
        line += QStringLiteral("; file già importato il %1").arg(earlier->time.toString(QStringLiteral("dd/MM/yyyy 'alle' HH:mm")));
    if (options.dryRun)
        line += QStringLiteral(" (prova: nulla è stato scritto)");
    return line;
}

// The file's movements pass twice in batches: once to plan, once to write. A
// tabular file, which may hold a million rows, is read a second time rather
// than kept; the other formats keep theirs from the one reading.
class Import {
public:
    // m_streamed is fixed from the file once and decides how both read and write get the
    // movements.
    Import(SqliteConnection& db, const Options& options) : m_db(db), m_options(options), m_streamed(isTabularFile(options.file)) {}

    StatementForImport read(const std::optional<TabularMapping>& mapping)
    {
        EntryStream stream;
        // For a streamed file, each batch goes to the planner as it is read. The second callback
        // re-creates the planner empty, dropping any rows added before it.
        if (m_streamed)
            stream = {[this](size_t, std::vector<StatementEntry>&& batch) { m_planner->add(batch); },
                      [this] { m_planner.emplace(); }};
        StatementForImport read = readForImport(m_db, m_options.file, mapping, {}, stream);
        if (read.error)
            throw Refusal{read.error->message};
        return read;
    }

    // The planner is consumed by its rvalue plan, so this is called once per Import.
    ImportPlan plan(const AccountStatement& statement, qint64 account)
    {
        // A non-streamed file adds only the chosen statement's entries, now that chooseAccount has
        // picked it.
        if (!m_streamed)
            m_planner->add(statement.entries);
        return std::move(*m_planner).plan(m_db, account);
    }

    void write(const StatementForImport& read, const ImportSource& source, const AccountStatement& statement, const ImportPlan& plan)
    {
        ImportWriter writer(m_db, source, plan);
        if (!m_streamed) {
            writer.write(statement.entries);
        } else if (ReadResult again = readStatementFile({read.path, read.mapping, {}, [&](size_t, std::vector<StatementEntry>&& batch) {
                                                             writer.write(batch);
                                                         }});
                   again.error) {
            throw Refusal{again.error->message};
        }
        // finish runs only after every batch has been written.
        writer.finish();
    }

private:
    SqliteConnection& m_db;
    const Options& m_options;
    const bool m_streamed;
    // The planner starts constructed, so a non-streamed file can add its entries without any
    // callback creating it first.
    std::optional<ImportPlanner> m_planner{std::in_place};
};

QString importInto(SqliteConnection& db, const Options& options)
{
    // Everything, the schema's own upgrade included, is one unit of work:
    // a refusal or a dry run leaves the database as it was.
    const BulkWriteSettings settings = importWriteSettings(db);
    SavepointTransaction work = db.beginWork();
    AggiornaDatabase();
    std::optional<TabularMapping> mapping;
    if (!options.mapping.isEmpty()) {
        mapping = savedMapping(db, options.mapping);
        if (!mapping)
            throw Refusal{QStringLiteral("Non esiste una disposizione di colonne salvata con il nome %1.").arg(options.mapping)};
    }
    Import import(db, options);
    const StatementForImport read = import.read(mapping);
    const auto [statement, account] = chooseAccount(db, read, options);
    const ImportPlan plan = import.plan(*statement, account);
    const ImportSource source = read.source();
    // The lookup runs before anything is written, so a record it finds can only come from an
    // earlier import.
    const auto earlier = findImportOfFile(db, source.fileHash);
    // With nothing ticked no writer is made. The commit below still runs, so the schema upgrade is
    // kept.
    if (!options.dryRun && plan.tickedCount() > 0)
        import.write(read, source, *statement, plan);
    if (!options.dryRun)
        work.commit();
    return summary(options, plan, earlier);
}
}  // namespace

bool isCommandLineImport(int argc, char** argv)
{
    // Any argument equal to the flag counts, wherever it stands; its value is checked later by
    // parseOptions.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], ImportFlag) == 0)
            return true;
    return false;
}

int runCommandLineImport(const QStringList& arguments)
{
    // Installed first, so anything that asks the user during parsing or import gets a console
    // answer.
    setPromptService(std::make_unique<ConsolePrompts>());
    try {
        const Options options = parseOptions(arguments);
        gErrorTrapping = true;
        // The database is opened only after the options are valid, so a usage error never touches
        // it.
        printLine(stdout, importInto(openDatabase(), options));
        return CommandLineExit::Imported;
    } catch (const Refusal& refusal) {
        printLine(stderr, QStringLiteral("vantrelo: ") + refusal.message);
        return refusal.exitCode;
    } catch (const AppError& error) {
        printLine(stderr, QStringLiteral("vantrelo: ") + error.description());
        return CommandLineExit::Failed;
    }
}
