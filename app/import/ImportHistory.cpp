/*
 * Reads and removes the import records in Importazioni and the movements in Pagamenti that carry
 * the same ImportazioneID. Every lookup of a record goes through RecordColumns and firstRecord, so
 * the column order and the RecordedImport fields stay in step. Amounts are stored as decimal units
 * and turned into cents by rounding. undoImport deletes the movements and the record inside one
 * savepoint.
 */
#include "import/ImportHistory.h"

#include "core/storage/SqliteConnection.h"

#include <QCryptographicHash>
#include <QFile>

#include <cmath>

namespace {
constexpr double CentsPerUnit = 100.0;
const QString RecordColumns = QStringLiteral("select ImportazioneID, ANAGRAFICAID, NomeFile, DataOra, Righe from Importazioni ");

std::optional<RecordedImport> firstRecord(PreparedStatement& query)
{
    if (!query.step())
        return std::nullopt;
    // DataOra must be in the "yyyy-MM-dd HH:mm:ss" form; any other text gives an invalid time, not
    // an error.
    return RecordedImport{query.int64At(0), query.int64At(1), query.textAt(2),
                          QDateTime::fromString(query.textAt(3), QStringLiteral("yyyy-MM-dd HH:mm:ss")), int(query.int64At(4))};
}

qint64 countOf(SqliteConnection& db, const QString& sql, qint64 importId)
{
    PreparedStatement count = db.prepare(sql);
    count.bind(1, importId);
    // count(*) always returns one row; the 0 covers a step that yields none.
    return count.step() ? count.int64At(0) : 0;
}
}  // namespace

QString fileHash(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A file that cannot be opened or read gives an empty hash, not an error.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

std::optional<RecordedImport> findImportOfFile(SqliteConnection& db, const QString& fileHash)
{
    // If the same bytes were imported more than once, the highest id, which is the latest record,
    // is returned.
    PreparedStatement query = db.prepare(RecordColumns + QStringLiteral("where ImprontaFile = ? order by ImportazioneID desc limit 1"));
    query.bind(1, fileHash);
    return firstRecord(query);
}

std::optional<RecordedImport> findImport(SqliteConnection& db, qint64 importId)
{
    PreparedStatement query = db.prepare(RecordColumns + QStringLiteral("where ImportazioneID = ?"));
    query.bind(1, importId);
    return firstRecord(query);
}

int movementsOfImport(SqliteConnection& db, qint64 importId)
{
    return int(countOf(db, QStringLiteral("select count(*) from Pagamenti where ImportazioneID = ?"), importId));
}

std::vector<ImportedMovement> movementsEditedSinceImport(SqliteConnection& db, qint64 importId)
{
    // The import leaves DateTimeLastUpdated empty; the editor stamps it.
    PreparedStatement query = db.prepare(QStringLiteral(
        "select PagamentiID, DataPagamento, Importo, Causale from Pagamenti where ImportazioneID = ? and DateTimeLastUpdated is not null "
        "order by PagamentiID"));
    query.bind(1, importId);
    std::vector<ImportedMovement> edited;
    while (query.step())
        edited.push_back({query.int64At(0), query.textAt(1), Cents(std::llround(query.doubleAt(2) * CentsPerUnit)), query.textAt(3)});
    return edited;
}

int undoImport(SqliteConnection& db, qint64 importId)
{
    SavepointTransaction work = db.beginWork();
    PreparedStatement movements = db.prepare(QStringLiteral("delete from Pagamenti where ImportazioneID = ?"));
    movements.bind(1, importId);
    movements.run();
    // changes() is read right after the first delete, so it counts movements, not the record.
    const int removed = int(db.changes());
    PreparedStatement record = db.prepare(QStringLiteral("delete from Importazioni where ImportazioneID = ?"));
    record.bind(1, importId);
    record.run();
    // Nothing is committed until both deletes have run.
    work.commit();
    return removed;
}
