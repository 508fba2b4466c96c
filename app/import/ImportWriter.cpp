#include "import/ImportWriter.h"

#include "Invariant.h"

#include "core/storage/SqliteConnection.h"
#include "core/basRegistering.h"

#include <QDateTime>

namespace {
constexpr double CentsPerUnit = 100.0;
constexpr int RowsBetweenProgress = 4096;

qint64 insertImportRecord(SqliteConnection& db, const ImportSource& source, qint64 accountId, const QString& now)
{
    PreparedStatement insert = db.prepare(QStringLiteral(
        "insert into Importazioni (ANAGRAFICAID, NomeFile, Formato, ImprontaFile, DataOra, Righe, Totale) values (?, ?, ?, ?, ?, 0, 0)"));
    insert.bind(1, accountId).bind(2, source.fileName).bind(3, source.format).bind(4, source.fileHash).bind(5, now);
    insert.run();
    return db.lastInsertRowId();
}
}  // namespace

QString storedDate(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00") : QString();
}

double amountOfCents(Cents amount) { return double(amount) / CentsPerUnit; }

ImportResult writeImport(SqliteConnection& db, const ImportSource& source, const std::vector<StatementEntry>& entries,
                         const ImportPlan& plan, const ImportProgress& progress)
{
    ZW_INVARIANT(entries.size() == plan.rows.size() && entries.size() == plan.identities.size());
    const QString now = FormattaData(QDateTime::currentDateTime());
    const qint64 toWrite = plan.tickedCount();
    SavepointTransaction work = db.beginWork();
    ImportResult result;
    result.importId = insertImportRecord(db, source, plan.accountId, now);
    PreparedStatement insert = db.prepare(QStringLiteral(
        "insert into Pagamenti (ANAGRAFICAID, DataPagamento, DataValuta, Causale, Importo, NotePagamento, DateTimeCreated, "
        "ImportazioneID, IdentitaImport, ImprontaImport) values (?, ?, ?, ?, ?, '', ?, ?, ?, ?)"));
    insert.bind(1, plan.accountId).bind(6, now).bind(7, result.importId);
    for (size_t row = 0; row < entries.size(); ++row) {
        if (!plan.rows[row].ticked)
            continue;
        const StatementEntry& entry = entries[row];
        const MovementIdentity& identity = plan.identities[row];
        insert.bind(2, storedDate(entry.bookingDate)).bind(3, storedDate(entry.valueDate)).bind(4, entry.text);
        insert.bind(5, amountOfCents(entry.amount)).bind(8, identityKey(entry, identity)).bind(9, fingerprintText(identity.fingerprint));
        insert.run();
        ++result.written;
        result.total += entry.amount;
        if (progress && result.written % RowsBetweenProgress == 0 && !progress(result.written, toWrite))
            throw QueryCancelled();
    }
    PreparedStatement totals = db.prepare(QStringLiteral("update Importazioni set Righe = ?, Totale = ? where ImportazioneID = ?"));
    totals.bind(1, qint64(result.written)).bind(2, amountOfCents(result.total)).bind(3, result.importId);
    totals.run();
    work.commit();
    return result;
}
