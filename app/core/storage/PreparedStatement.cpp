/*
 * Wraps one prepared SQLite statement, checks each bind and column read against what the statement
 * has, and raises SQLite failures through raiseSqliteError. SavepointTransaction opens a savepoint
 * and undoes it from its destructor unless commit released it. It reads SQLite's autocommit state
 * to tell whether it is the outermost, whose undoing rolls back the whole transaction.
 */
#include "core/storage/PreparedStatement.h"

#include "Invariant.h"

#include "core/storage/SqliteConnection.h"
#include "core/storage/SqliteErrors.h"

#include <sqlite3.h>

namespace {
void execOrRaise(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        raiseSqliteError(db);
}

// One name for every savepoint: SQLite stacks savepoints of the same name.
constexpr const char* SavepointName = "vantrelo_work";
}  // namespace

PreparedStatement::PreparedStatement(sqlite3* db, const QString& sql) : m_db(db)
{
    ZW_INVARIANT(db);
    sqlite3_stmt* raw = nullptr;
    const int prepared = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &raw, nullptr);
    // The statement is owned before the check, so one that SQLite made is finalized even when this
    // raises; text holding no SQL gives SQLITE_OK with no statement, and it is refused too.
    m_statement.reset(raw);
    if (prepared != SQLITE_OK || !raw)
        raiseSqliteError(db);
}

// SQLite ignores a value bound past the last mark: a caller counting wrong would go unnoticed.
void PreparedStatement::requireSlot(int slot) const
{
    ZW_INVARIANT(slot >= 1 && slot <= sqlite3_bind_parameter_count(m_statement.get()));
}

// A column is read only while a row is current, and only one the row has.
void PreparedStatement::requireColumn(int column) const
{
    // No row is current before the first step or after the last, so the count is 0 and every
    // column is refused.
    ZW_INVARIANT(column >= 0 && column < sqlite3_data_count(m_statement.get()));
}

PreparedStatement& PreparedStatement::bind(int slot, qint64 value)
{
    requireSlot(slot);
    sqlite3_bind_int64(m_statement.get(), slot, value);
    return *this;
}

PreparedStatement& PreparedStatement::bind(int slot, double value)
{
    requireSlot(slot);
    sqlite3_bind_double(m_statement.get(), slot, value);
    return *this;
}

PreparedStatement& PreparedStatement::bind(int slot, const QString& value)
{
    if (value.isNull())
        return bindNull(slot);
    requireSlot(slot);
    const QByteArray text = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since text is freed when the method returns.
    sqlite3_bind_text(m_statement.get(), slot, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    return *this;
}

PreparedStatement& PreparedStatement::bindUtf8(int slot, QByteArrayView text)
{
    // A null view is bound as an empty text rather than as NULL, which a null pointer would give.
    sqlite3_bind_text64(m_statement.get(), slot, text.isNull() ? "" : text.data(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
}

PreparedStatement& PreparedStatement::bindNull(int slot)
{
    requireSlot(slot);
    sqlite3_bind_null(m_statement.get(), slot);
    return *this;
}

bool PreparedStatement::step()
{
    const int rc = sqlite3_step(m_statement.get());
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Resetting before raising leaves the statement ready to run again after a failed step.
    sqlite3_reset(m_statement.get());
    raiseSqliteError(m_db);
}

void PreparedStatement::run()
{
    while (step()) {
    }
    reset();
}

void PreparedStatement::reset() { sqlite3_reset(m_statement.get()); }

qint64 PreparedStatement::int64At(int column) const
{
    requireColumn(column);
    return sqlite3_column_int64(m_statement.get(), column);
}

double PreparedStatement::doubleAt(int column) const
{
    requireColumn(column);
    return sqlite3_column_double(m_statement.get(), column);
}

QString PreparedStatement::textAt(int column) const
{
    requireColumn(column);
    // The text is fetched before its length, so the byte count is that of the UTF-8 form.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement.get(), column));
    if (!text)
        return QString();
    return QString::fromUtf8(text, sqlite3_column_bytes(m_statement.get(), column));
}

bool PreparedStatement::isNullAt(int column) const
{
    requireColumn(column);
    return sqlite3_column_type(m_statement.get(), column) == SQLITE_NULL;
}

// Autocommit is read before the SAVEPOINT, which itself begins a transaction when none is open.
SavepointTransaction::SavepointTransaction(sqlite3* db) : m_db(db), m_outermost(sqlite3_get_autocommit(db) != 0)
{
    ZW_INVARIANT(db);
    execOrRaise(db, (QByteArray("SAVEPOINT ") + SavepointName).constData());
}

SavepointTransaction::~SavepointTransaction()
{
    if (!m_open)
        return;
    // Undone whole, the outermost work leaves the file as it was: releasing
    // a savepoint rolled back to would still commit, and stamp the file.
    const QByteArray rollback =
        m_outermost ? QByteArray("ROLLBACK") : QByteArray("ROLLBACK TO ") + SavepointName + "; RELEASE " + SavepointName;
    // Errors are not raised here, because a destructor also runs while another error unwinds.
    sqlite3_exec(m_db, rollback.constData(), nullptr, nullptr, nullptr);
}

void SavepointTransaction::commit()
{
    ZW_INVARIANT(m_open);
    execOrRaise(m_db, (QByteArray("RELEASE ") + SavepointName).constData());
    // The flag is cleared only after RELEASE succeeds: if RELEASE raises, the destructor still
    // undoes the work.
    m_open = false;
}
