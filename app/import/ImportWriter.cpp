/*
 * Writes a plan's ticked rows as Pagamenti rows together with one Importazioni record, inside a
 * unit of work the constructor opens and only finish commits. Rows come in file order, and each is
 * checked against the plan row at the same position. Ticked rows are queued and written 64 at a
 * time through one multi-row insert. finish writes the remainder one at a time, sets the record's
 * row count and total, and then commits. An exception thrown before that point leaves the work
 * uncommitted.
 */
#include "import/ImportWriter.h"

#include "Invariant.h"

#include "core/storage/SqliteConnection.h"
#include "core/basRegistering.h"
#include "import/IsoDate.h"

#include <QDateTime>

namespace {
// Amounts are stored in units, so 1999 cents is stored as 19.99.
constexpr double CentsPerUnit = 100.0;
// Progress is reported after every 4096 written rows.
constexpr int RowsBetweenProgress = 4096;
// Keeps the index pages a long series of inserts goes back to in memory;
// more buys little, since the rows' own pages are written once.
constexpr qint64 WriteCacheKiB = 16 * 1024;
const QByteArray StoredTime = QByteArrayLiteral(" 00:00:00");

// Rows one insert statement writes: far fewer statements to run, each
// with its own bookkeeping, for a long series of rows.
constexpr int RowsPerInsert = 64;
// The insert's marks: those every row shares, then each row's own.
enum SharedSlot { AccountSlot = 1, CreatedSlot, ImportSlot, FirstRowSlot };
enum RowColumn { DateColumn, ValueDateColumn, TextColumn, AmountColumn, KeyColumn, FingerprintColumn, RowColumns };

// Builds one "(...)" group per row. Row 0 reads (?1, ?4, ?5, ?6, ?7, '', ?2, ?3, ?8, ?9) and row 1
// starts at ?10. Numbered marks let every group reuse ?1 to ?3, so the shared values are bound
// once for all rows.
PreparedStatement prepareInsert(SqliteConnection& db, int rows)
{
    QString sql = QStringLiteral(
        "insert into Pagamenti (ANAGRAFICAID, DataPagamento, DataValuta, Causale, Importo, NotePagamento, DateTimeCreated, "
        "ImportazioneID, IdentitaImport, ImprontaImport) values ");
    const auto mark = [](int slot) { return QStringLiteral("?") + QString::number(slot); };
    for (int row = 0; row < rows; ++row) {
        const int first = FirstRowSlot + row * RowColumns;
        sql += (row > 0 ? QStringLiteral(", (") : QStringLiteral("(")) + mark(AccountSlot);
        for (int column = DateColumn; column <= AmountColumn; ++column)
            sql += QStringLiteral(", ") + mark(first + column);
        // NotePagamento is always written as an empty string.
        sql += QStringLiteral(", '', ") + mark(CreatedSlot) + QStringLiteral(", ") + mark(ImportSlot);
        sql += QStringLiteral(", ") + mark(first + KeyColumn) + QStringLiteral(", ") + mark(first + FingerprintColumn) + QStringLiteral(")");
    }
    return db.prepare(sql);
}

// Righe and Totale start at 0 and finish fills them in. The new row's id becomes the import's id.
qint64 insertImportRecord(SqliteConnection& db, const ImportSource& source, qint64 accountId, const QByteArray& now)
{
    PreparedStatement insert = db.prepare(QStringLiteral(
        "insert into Importazioni (ANAGRAFICAID, NomeFile, Formato, ImprontaFile, DataOra, Righe, Totale) values (?, ?, ?, ?, ?, 0, 0)"));
    insert.bind(1, accountId).bind(2, source.fileName).bind(3, source.format).bind(4, source.fileHash).bindUtf8(5, now);
    insert.run();
    return db.lastInsertRowId();
}

// An invalid date gives empty bytes. bindDate binds null instead for that case.
QByteArray storedDateBytes(const QDate& date) { return date.isValid() ? isoDateText(date) + StoredTime : QByteArray(); }

void bindDate(PreparedStatement& insert, int slot, const QDate& date)
{
    if (date.isValid())
        insert.bindUtf8(slot, storedDateBytes(date));
    else
        insert.bindNull(slot);
}

// One row's own values into the marks of the index-th row of an insert.
void bindRow(PreparedStatement& insert, int index, const StatementEntry& entry, const MovementIdentity& identity)
{
    // For example, index 1 puts its amount at 4 + 1 * 6 + 3 = 13.
    const int first = FirstRowSlot + index * RowColumns;
    bindDate(insert, first + DateColumn, entry.bookingDate);
    bindDate(insert, first + ValueDateColumn, entry.valueDate);
    insert.bind(first + TextColumn, entry.text).bind(first + AmountColumn, amountOfCents(entry.amount));
    insert.bind(first + KeyColumn, identityKey(entry.bankReference, entry.amount, identity));
    insert.bind(first + FingerprintColumn, fingerprintText(identity.fingerprint));
}
}  // namespace

// The cache is 16 * 1024 KiB, that is 16 MiB.
BulkWriteSettings importWriteSettings(SqliteConnection& db) { return BulkWriteSettings(db, WriteCacheKiB); }

QString storedDate(const QDate& date) { return QString::fromLatin1(storedDateBytes(date)); }

double amountOfCents(Cents amount) { return double(amount) / CentsPerUnit; }

// Members are initialised in declaration order, so m_settings is made before m_work begins the
// transaction, as SQLite requires. m_toWrite, the ticked count, is the total passed to progress.
ImportWriter::ImportWriter(SqliteConnection& db, const ImportSource& source, const ImportPlan& plan, ImportProgress progress)
    : m_db(db), m_plan(plan), m_progress(std::move(progress)), m_settings(importWriteSettings(db)), m_work(db.beginWork()),
      m_toWrite(plan.tickedCount()), m_now(FormattaData(QDateTime::currentDateTime()).toUtf8()),
      m_insertMany(prepareInsert(db, RowsPerInsert)), m_insertOne(prepareInsert(db, 1))
{
    ZW_INVARIANT(plan.rows.size() == plan.identities.size());
    // The record is written inside the same uncommitted work, so its id can be bound into every
    // row.
    m_result.importId = insertImportRecord(db, source, plan.accountId, m_now);
    // The shared marks are bound here once. Each run binds only the row slots.
    for (PreparedStatement* insert : {&m_insertMany, &m_insertOne})
        insert->bind(AccountSlot, plan.accountId).bindUtf8(CreatedSlot, m_now).bind(ImportSlot, m_result.importId);
    m_pending.reserve(RowsPerInsert);
}

void ImportWriter::writePending()
{
    // A full group goes through the 64-row statement. The else branch runs only from finish, for
    // the fewer than 64 rows left over.
    if (m_pending.size() == size_t(RowsPerInsert)) {
        for (int index = 0; index < RowsPerInsert; ++index)
            bindRow(m_insertMany, index, m_pending[size_t(index)].first, m_plan.identities[m_pending[size_t(index)].second]);
        m_insertMany.run();
    } else {
        for (const auto& [entry, row] : m_pending) {
            bindRow(m_insertOne, 0, entry, m_plan.identities[row]);
            m_insertOne.run();
        }
    }
    m_pending.clear();
}

void ImportWriter::checkPlanned(const StatementEntry& entry) const
{
    // Rejects a row past the end of the plan, or one whose amount differs from the plan row at the
    // same position. For example, a planned 1000 met by 1050 raises and names the row's source
    // line.
    if (m_nextRow >= m_plan.rows.size() || m_plan.rows[m_nextRow].amount != entry.amount)
        throw AppError(ErrorNumber::OperationNotAllowed,
                       QStringLiteral("Il file è cambiato dopo la lettura (riga %1): nulla è stato importato.").arg(entry.sourceLine));
}

void ImportWriter::write(const std::vector<StatementEntry>& batch)
{
    for (const StatementEntry& entry : batch) {
        checkPlanned(entry);
        // The position advances for every row, ticked or not, so it stays aligned with the plan.
        const size_t row = m_nextRow++;
        if (!m_plan.rows[row].ticked)
            continue;
        m_pending.emplace_back(entry, row);
        if (m_pending.size() == size_t(RowsPerInsert))
            writePending();
        // written counts rows as they are queued. Up to 63 of them may reach the database only in
        // finish.
        ++m_result.written;
        m_result.total += entry.amount;
        // At written 4096, 8192 and so on, progress gets (written, ticked count). A false answer
        // throws QueryCancelled before any commit.
        if (m_progress && m_result.written % RowsBetweenProgress == 0 && !m_progress(m_result.written, m_toWrite))
            throw QueryCancelled();
    }
}

ImportResult ImportWriter::finish()
{
    // A file that ended early raises here, before anything is committed.
    if (m_nextRow != m_plan.rows.size())
        throw AppError(ErrorNumber::OperationNotAllowed, QStringLiteral("Il file è cambiato dopo la lettura: nulla è stato importato."));
    writePending();
    PreparedStatement totals = m_db.prepare(QStringLiteral("update Importazioni set Righe = ?, Totale = ? where ImportazioneID = ?"));
    totals.bind(1, qint64(m_result.written)).bind(2, amountOfCents(m_result.total)).bind(3, m_result.importId);
    totals.run();
    // The only commit: the record and all rows become visible together.
    m_work.commit();
    return m_result;
}

ImportResult writeImport(SqliteConnection& db, const ImportSource& source, const std::vector<StatementEntry>& entries,
                         const ImportPlan& plan, const ImportProgress& progress)
{
    // The whole vector goes to the writer as a single batch.
    ImportWriter writer(db, source, plan, progress);
    writer.write(entries);
    return writer.finish();
}
