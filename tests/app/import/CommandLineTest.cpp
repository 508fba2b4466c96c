// The real program, run as a scheduled job would: no display, no platform
// named, the database next to a copy of the program.
#include "../../support/ListFixture.h"

#include "import/StatementReader.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

namespace {
const QString Corpus = QStringLiteral(ZW_SOURCE_DIR "/tests/corpus/statements");

struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// What a fixture's expectations say: refused, or rows per account.
struct Expected {
    bool refused = false;
    QMap<QString, int> rowsByAccount;  // an empty account: the file names none
};

Expected expectationsOf(const QString& file)
{
    QFile json(file + QStringLiteral(".expect.json"));
    if (!json.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject object = QJsonDocument::fromJson(json.readAll()).object();
    Expected expected;
    expected.refused = object.value(QStringLiteral("refuse")).toBool();
    for (const QJsonValue row : object.value(QStringLiteral("rows")).toArray())
        ++expected.rowsByAccount[row.toObject().value(QStringLiteral("account")).toString()];
    return expected;
}

QStringList fixtures()
{
    QStringList files;
    QDirIterator it(Corpus, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (QFile::exists(file + QStringLiteral(".expect.json")))
            files << file;
    }
    files.sort();
    return files;
}
}  // namespace

class CommandLine : public ListFixture {
protected:
    void SetUp() override
    {
        ReleaseDbConnection();  // the program alone uses the database
        const QString program = path(QStringLiteral("vantrelo"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANTRELO_PATH), program));
    }

    ProgramRun vantrelo(const QStringList& arguments, QProcessEnvironment environment = QProcessEnvironment::systemEnvironment()) const
    {
        QProcess process;
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
            environment.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(environment);
        process.start(path(QStringLiteral("vantrelo")), arguments);
        process.waitForFinished(60000);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromLocal8Bit(process.readAllStandardOutput()),
                QString::fromLocal8Bit(process.readAllStandardError())};
    }
    ProgramRun import(const QString& file, const QStringList& more = {}) const
    {
        return vantrelo(QStringList{QStringLiteral("--import"), file} + more);
    }

    QByteArray databaseHash() const
    {
        QFile file(dbPath());
        return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256) : QByteArray();
    }

    // "N nuovi, M già presenti, K possibili doppioni esclusi" of a summary line.
    static QString counts(const ProgramRun& run)
    {
        static const QRegularExpression pattern(QStringLiteral("(\\d+ nuovi, \\d+ già presenti, \\d+ possibili doppioni esclusi)"));
        return pattern.match(run.out).captured(1);
    }
};

// Every fixture: a dry run reports what would come in and leaves the file's
// bytes as they were; the import brings in each account's rows; doing it
// again brings nothing. Files to refuse exit non-zero with the database
// untouched.
TEST_F(CommandLine, ImportsEveryFixture)
{
    const QStringList files = fixtures();
    ASSERT_GE(files.size(), 20);
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        sql("delete from Pagamenti; delete from Importazioni; delete from Anagrafica;");
        const Expected expected = expectationsOf(file);
        int key = 0;
        for (const QString& account : expected.rowsByAccount.keys())
            sql(QStringLiteral("insert into Anagrafica (ANAGRAFICAID, Cognome, Nome) values (%1, 'Conto %1', '%2')")
                    .arg(++key).arg(account).toUtf8().constData());
        if (expected.rowsByAccount.isEmpty())
            sql("insert into Anagrafica (ANAGRAFICAID, Cognome) values (1, 'Conto 1')");
        // The file's account is found by the number it carries; a file naming none goes where --account says.
        const auto accountArguments = [&](const QString& account) {
            return expected.rowsByAccount.size() > 1 || account.isEmpty() ? QStringList{QStringLiteral("--account"), account.isEmpty() ? QStringLiteral("1") : account}
                                                                          : QStringList();
        };

        const QByteArray before = databaseHash();
        if (expected.refused) {
            const ProgramRun refused = import(file);
            EXPECT_NE(refused.exitCode, 0);
            EXPECT_FALSE(refused.err.trimmed().isEmpty());
            EXPECT_EQ(refused.err.count(QLatin1Char('\n')), 1) << refused.err.toStdString();
            EXPECT_EQ(databaseHash(), before);
            continue;
        }
        const QString first = expected.rowsByAccount.firstKey();
        const ProgramRun dry = import(file, accountArguments(first) + QStringList{QStringLiteral("--dry-run")});
        EXPECT_EQ(dry.exitCode, 0) << dry.err.toStdString();
        EXPECT_EQ(counts(dry), QStringLiteral("%1 nuovi, 0 già presenti, 0 possibili doppioni esclusi").arg(expected.rowsByAccount[first]))
            << dry.out.toStdString();
        EXPECT_EQ(databaseHash(), before);

        for (auto account = expected.rowsByAccount.cbegin(); account != expected.rowsByAccount.cend(); ++account) {
            const ProgramRun run = import(file, accountArguments(account.key()));
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
            EXPECT_EQ(run.out.count(QLatin1Char('\n')), 1) << run.out.toStdString();
            EXPECT_EQ(counts(run), QStringLiteral("%1 nuovi, 0 già presenti, 0 possibili doppioni esclusi").arg(account.value()));
            const ProgramRun again = import(file, accountArguments(account.key()));
            EXPECT_EQ(counts(again), QStringLiteral("0 nuovi, %1 già presenti, 0 possibili doppioni esclusi").arg(account.value()));
            EXPECT_TRUE(again.out.contains(QStringLiteral("file già importato il ")));
        }
        int total = 0;
        for (const int rows : expected.rowsByAccount)
            total += rows;
        EXPECT_EQ(scalar("select count(*) from Pagamenti"), QString::number(total));
    }
}

// What the program cannot do, it says in one line and leaves undone.
TEST_F(CommandLine, RefusalsSayWhyAndTouchNothing)
{
    const QString csv = Corpus + QStringLiteral("/csv/01_punto_e_virgola_utf8.csv");  // names no account
    const QString unknownColumns = path(QStringLiteral("ignote.csv"));
    QFile unknown(unknownColumns);
    ASSERT_TRUE(unknown.open(QIODevice::WriteOnly));
    unknown.write("Giorno;Cosa;Quanto\n01/04/2024;Affitto;-500,00\n");
    unknown.close();
    addAccount(1, "Conto principale", "Mario Rossi");
    const QByteArray before = databaseHash();
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* says;
    };
    const Case cases[] = {
        {{QStringLiteral("--import"), csv}, 1, "Non riesco a stabilire il conto del file 01_punto_e_virgola_utf8.csv"},
        {{QStringLiteral("--import"), csv, QStringLiteral("--account"), QStringLiteral("IT00X000")}, 1, "Il conto IT00X000 non è tra i conti correnti."},
        {{QStringLiteral("--import"), csv, QStringLiteral("--account"), QStringLiteral("1"), QStringLiteral("--mapping"), QStringLiteral("Banca")},
         1, "Non esiste una disposizione di colonne salvata con il nome Banca."},
        {{QStringLiteral("--import"), unknownColumns, QStringLiteral("--account"), QStringLiteral("1")},
         1, "Impossibile importare il file «ignote.csv»: non riconosco le colonne"},
        {{QStringLiteral("--import"), path(QStringLiteral("assente.csv")), QStringLiteral("--account"), QStringLiteral("1")}, 1, "assente.csv"},
        {{QStringLiteral("--import")}, 2, "uso: vantrelo --import FILE"},
        {{QStringLiteral("--import"), csv, QStringLiteral("--bogus")}, 2, "uso: vantrelo --import FILE"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = vantrelo(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.says;
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.says))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        if (c.exitCode == 1) {  // a refusal is one line; the usage may be more
            EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
        }
        EXPECT_EQ(databaseHash(), before) << c.says;
    }
}

// A database made before imports existed: a dry run leaves its bytes as
// they were (the upgrade included); the import upgrades it and brings the
// rows in beside the movements typed by hand.
TEST_F(CommandLine, DatabaseOfTheEarlierVersionIsUpgradedByTheImportOnly)
{
    QFile::remove(dbPath());
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZW_SOURCE_DIR "/tests/app/import/data/vantrelo-1.0.db3"), dbPath()));
    QFile::setPermissions(dbPath(), QFile::ReadOwner | QFile::WriteOwner);
    const QString csv = Corpus + QStringLiteral("/csv/01_punto_e_virgola_utf8.csv");
    const QByteArray before = databaseHash();
    const ProgramRun dry = vantrelo({QStringLiteral("--import"), csv, QStringLiteral("--account"), QStringLiteral("IT60 X054 2811 1010 0000 0123 456"),
                              QStringLiteral("--dry-run")});
    EXPECT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    EXPECT_EQ(databaseHash(), before);
    const ProgramRun run = vantrelo({QStringLiteral("--import"), csv, QStringLiteral("--account"), QStringLiteral("1")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(counts(run), "32 nuovi, 0 già presenti, 0 possibili doppioni esclusi");
    EXPECT_EQ(scalar("select count(*) from Pagamenti"), "34");
    EXPECT_EQ(scalar("pragma integrity_check"), "ok");
}

// A CSV whose header has a saved layout is read again with it after the
// detection (the movements that pass in batches start over with it), and
// the total is written in the program's Italian form whatever the locale
// the program runs in.
TEST_F(CommandLine, SavedLayoutRereadsTheFileAndTheTotalIsItalianUnderTheCLocale)
{
    const QString csv = path(QStringLiteral("banca.csv"));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Data;Descrizione;Importo;Note\n02/04/2024;Affitto;-5.000,00;aprile\n03/04/2024;Bolletta;-592,60;gas\n");
    file.close();
    const ReadResult detected = readStatementFile({csv, std::nullopt, {}});
    ASSERT_FALSE(detected.error);
    ASSERT_TRUE(detected.mapping);
    TabularMapping saved = *detected.mapping;
    ASSERT_EQ(saved.roles.size(), 4u);
    saved.roles[3] = ColumnRole::Description;  // the notes join the text
    addAccount(1, "Conto principale", "Mario Rossi");
    sql(QStringLiteral("insert into MappatureImport (Nome, FirmaIntestazione, Mappatura, DateTimeCreated) values ('Banca', '%1', '%2', "
                       "'2024-04-01 10:00:00')")
            .arg(saved.headerSignature(), saved.toJson().replace(QLatin1Char('\''), QStringLiteral("''")))
            .toUtf8()
            .constData());

    QProcessEnvironment cLocale = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANG", "LC_ALL", "LC_NUMERIC"})
        cLocale.insert(QString::fromLatin1(name), QStringLiteral("C"));
    const ProgramRun run = vantrelo({QStringLiteral("--import"), csv, QStringLiteral("--account"), QStringLiteral("1")}, cLocale);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("2 nuovi, 0 già presenti, 0 possibili doppioni esclusi, totale -5.592,60 €"))) << run.out.toStdString();
    EXPECT_EQ(scalar("select group_concat(Causale || ' ' || Importo, '|') from Pagamenti"), "Affitto aprile -5000.0|Bolletta gas -592.6");
}
