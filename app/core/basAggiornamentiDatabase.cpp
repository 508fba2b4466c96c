/*
 * Builds the list of upgrade statements in gAggiornamenti, filled from slot 1, with
 * gNumAggiornamenti holding the last filled slot; slot 0 is cleared and never filled. Each
 * statement is rejected once its change exists: the table or index is already there, the column is
 * a duplicate, or the primary key is taken. SqliteConnection::execute ignores such rejections, so
 * running the list again applies only what is missing. tablesCreatedByUpgradeList reads the same
 * list and leaves it as it found it.
 */
#include "core/basAggiornamentiDatabase.h"

#include "core/Diagnostics.h"
#include "core/LocaleConversions.h"

#include <QDate>
#include <QRegularExpression>

std::array<QString, MaxAggiornamenti + 1> gAggiornamenti;
int gNumAggiornamenti = 0;

namespace {
// The tables and columns of the import of bank statements; each statement
// is refused (silently) once its change is there.
void addStatementImportSchema()
{
    // Order matters: Importazioni must exist before Pagamenti gets a column referencing it, and
    // PagamentiPerIdentita needs the IdentitaImport column added just before it.
    for (const char* statement : {
             "create table Importazioni (ImportazioneID integer primary key autoincrement, "
             "ANAGRAFICAID integer not null references Anagrafica (ANAGRAFICAID) on delete cascade, NomeFile text not null, "
             "Formato text not null, ImprontaFile text not null, DataOra text not null, Righe integer not null, Totale real not null)",
             "create index ImportazioniPerFile on Importazioni (ImprontaFile)",
             "ALTER TABLE Pagamenti ADD COLUMN ImportazioneID integer references Importazioni (ImportazioneID)",
             "ALTER TABLE Pagamenti ADD COLUMN IdentitaImport text",
             "ALTER TABLE Pagamenti ADD COLUMN ImprontaImport text",
             "create unique index PagamentiPerIdentita on Pagamenti (ANAGRAFICAID, IdentitaImport) where IdentitaImport is not null",
             "create index PagamentiPerImportazione on Pagamenti (ImportazioneID) where ImportazioneID is not null",
             "create table MappatureImport (Nome text primary key, FirmaIntestazione text not null, Mappatura text not null, "
             "DateTimeCreated text)",
             "create index MappatureImportPerFirma on MappatureImport (FirmaIntestazione)"})
        aggiungiAggiornamentoDatabase(QString::fromLatin1(statement));
}
}  // namespace

void inizializzaAggiornamentiDatabase()
{
    runReported(basAggiornamentiDatabase, "inizializzaAggiornamentiDatabase", [] {
        // Resetting the count makes a second call rebuild the list rather than append to it.
        gNumAggiornamenti = 0;
        gAggiornamenti[0].clear();
        const QString today = shortDateText(QDate::currentDate());
        aggiungiAggiornamentoDatabase(QStringLiteral("create table settings (mnemocode text primary key, value text)"));
        // mnemocode is the primary key, so each of these inserts succeeds only once; later runs
        // are rejected, and PRIMOLAN keeps the first date.
        aggiungiAggiornamentoDatabase(QStringLiteral("insert into settings (mnemocode,value) values ('PRIMOLAN','") + today + QStringLiteral("')"));
        aggiungiAggiornamentoDatabase(QStringLiteral("insert into settings (mnemocode,value) values ('INTESTAZ','Vantrelo')"));
        aggiungiAggiornamentoDatabase(QStringLiteral("insert into settings (mnemocode,value) values ('PRTCSIZE','7')"));
        aggiungiAggiornamentoDatabase(QStringLiteral("insert into settings (mnemocode,value) values ('ULTIMLAN','") + today + QStringLiteral("')"));
        aggiungiAggiornamentoDatabase(QStringLiteral("insert into settings (mnemocode,value) values ('NUMERLAN','1')"));
        // An existing row does not stop these updates. Run in order, ULTIMLAN gets today's date
        // each time. NUMERLAN is inserted as '1' and raised to '2' on the first run, then grows by
        // 1 on each later run.
        aggiungiAggiornamentoDatabase(QStringLiteral("update settings set  value ='") + today + QStringLiteral("' where mnemocode='ULTIMLAN'"));
        aggiungiAggiornamentoDatabase(QStringLiteral("update settings set  value = cast((cast(value as integer)+1) as text) where mnemocode='NUMERLAN'"));
        aggiungiAggiornamentoDatabase(QStringLiteral("insert into settings (mnemocode,value) values ('LOGSTATUS','OFF')"));
        aggiungiAggiornamentoDatabase(QStringLiteral("insert into settings (mnemocode,value) values ('SPECIALFUNCTIONS','OFF')"));
        // Each ALTER fails with a duplicate column once that column exists.
        aggiungiAggiornamentoDatabase(QStringLiteral("ALTER TABLE Anagrafica ADD COLUMN Documento text"));
        aggiungiAggiornamentoDatabase(QStringLiteral("ALTER TABLE Anagrafica ADD COLUMN LuogoNascita text"));
        aggiungiAggiornamentoDatabase(QStringLiteral("ALTER TABLE Anagrafica ADD COLUMN ProvinciaNascita text"));
        addStatementImportSchema();
    });
}

void aggiungiAggiornamentoDatabase(const QString& statement)
{
    runReported(basAggiornamentiDatabase, "aggiungiAggiornamentoDatabase", [&] {
        // With the pre-increment below, slots run from 1 to MaxAggiornamenti, which is why the
        // array has one extra element; one statement more throws.
        if (gNumAggiornamenti >= MaxAggiornamenti)
            throw AppError(ErrorNumber::SubscriptOutOfRange);
        gAggiornamenti[size_t(++gNumAggiornamenti)] = statement;
    });
}

QStringList tablesCreatedByUpgradeList()
{
    // An unbuilt list is built for the scan and its count set back to 0 afterwards.
    const bool wasBuilt = gNumAggiornamenti != 0;
    if (!wasBuilt)
        inizializzaAggiornamentiDatabase();
    // Only statements starting with create table, in any case, match; the list above yields
    // settings, Importazioni and MappatureImport.
    static const QRegularExpression createTable(QStringLiteral("^create table (\\w+)"), QRegularExpression::CaseInsensitiveOption);
    QStringList tables;
    for (int slot = 1; slot <= gNumAggiornamenti; ++slot)
        if (const QRegularExpressionMatch match = createTable.match(gAggiornamenti[size_t(slot)]); match.hasMatch())
            tables << match.captured(1);
    if (!wasBuilt)
        gNumAggiornamenti = 0;
    return tables;
}
