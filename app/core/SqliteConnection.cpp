#include "core/SqliteConnection.h"

#include "core/AppError.h"

#include <QFile>

#include <sqlite3.h>

#include <cstring>
#include <memory>

namespace {
constexpr int LockWaitMilliseconds = 2000;

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

AppError sqliteError(sqlite3* db)
{
    // Reads the handle's latest error, so it must be built right after the failing call.
    return AppError(sqlite3_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

// Outcomes of a statement that SQLite refused on its merits, as opposed to
// one it could not carry out.
bool isRejection(int rc)
{
    // The mask drops the extended part of a result code. SQLITE_CONSTRAINT_UNIQUE, 2067, becomes
    // 19, SQLITE_CONSTRAINT, and counts as rejected. SQLITE_BUSY, SQLITE_FULL, SQLITE_READONLY and
    // SQLITE_IOERR fall to the default and raise.
    switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ERROR:
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_RANGE:
    case SQLITE_TOOBIG:
        return true;
    default:
        return false;
    }
}

AppError readOnlyViolation()
{
    return AppError(SQLITE_AUTH, QStringLiteral("Istruzione non consentita: la query può soltanto leggere i dati"));
}

// Lets a statement read tables and call functions, nothing else: no
// writes, schema changes, pragmas, attachments or transactions.
int readOnlyAuthorizer(void*, int action, const char*, const char*, const char*, const char*)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

QVariant columnValue(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_NULL: return QVariant();
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(statement, column)));
    }
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(statement, column)));
    }
    }
}

// Binds each value to its "?" mark, slots counted from 1.
void bindValues(sqlite3_stmt* statement, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& value = values[i];
        const int slot = i + 1;
        // Anything other than null, Int, LongLong or Double is bound as its text; a bool becomes
        // 'true' or 'false'. SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because
        // text dies at the end of each pass.
        switch (value.typeId()) {
        case QMetaType::UnknownType:
            sqlite3_bind_null(statement, slot);
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
            sqlite3_bind_int64(statement, slot, value.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(statement, slot, value.toDouble());
            break;
        default: {
            const QByteArray text = value.toString().toUtf8();
            sqlite3_bind_text(statement, slot, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        }
    }
}

struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;

// SQLite's own check of every page, index and constraint: one row "ok".
bool passesIntegrityCheck(sqlite3* db)
{
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &raw, nullptr);
    const Statement check(raw);
    if (!check || sqlite3_step(raw) != SQLITE_ROW)
        return false;
    const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
    // Passing needs exactly one row reading ok. Any other first row, or a second row, fails.
    return first && std::strcmp(first, "ok") == 0 && sqlite3_step(raw) == SQLITE_DONE;
}
}  // namespace

SqliteConnection::~SqliteConnection() { sqlite3_close_v2(m_db); }

void SqliteConnection::executeBound(const QString& sql, const QVariantList& values)
{
    requireOpen();
    sqlite3_stmt* raw = nullptr;
    // Without a tail pointer only the first statement of sql is compiled and run.
    const int prepared = sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &raw, nullptr);
    const Statement statement(raw);
    if (prepared == SQLITE_AUTH && m_readOnly)
        throw readOnlyViolation();
    if (prepared != SQLITE_OK)
        throw sqliteError(m_db);
    bindValues(raw, values);
    if (sqlite3_step(raw) != SQLITE_DONE)
        throw sqliteError(m_db);
}

qint64 SqliteConnection::lastInsertRowId() const
{
    requireOpen();
    return sqlite3_last_insert_rowid(m_db);
}

bool SqliteConnection::backupTo(const QString& path) const
{
    requireOpen();
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const Database target(raw);
    if (opened != SQLITE_OK)
        return false;
    sqlite3_backup* backup = sqlite3_backup_init(raw, "main", m_db, "main");
    // A step of -1 copies every page at once. Finish is called even when init returned null, where
    // it returns SQLITE_OK. Its result is checked too because it reports errors from the step.
    bool copied = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
    copied = sqlite3_backup_finish(backup) == SQLITE_OK && copied;
    return copied && passesIntegrityCheck(raw);
}

void SqliteConnection::open(const QString& path)
{
    sqlite3* db = nullptr;
    // The new handle is opened before the old one is closed, so a failed open leaves the previous
    // database in use.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const AppError error(rc, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc)));
        sqlite3_close_v2(db);
        throw error;
    }
    sqlite3_busy_timeout(db, LockWaitMilliseconds);
    sqlite3_close_v2(m_db);
    m_db = db;
}

void SqliteConnection::requireOpen() const
{
    if (!m_db)
        throw AppError(ErrorNumber::ObjectClosed);
}

void SqliteConnection::execute(const QString& sql)
{
    requireOpen();
    // sqlite3_exec runs the statements in turn and stops at the first error, so statements before
    // a rejected one stay applied.
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (!isRejection(rc))
        throw sqliteError(m_db);
}

Recordset SqliteConnection::openRecordset(const QString& sql)
{
    requireOpen();
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    const int prepared = sqlite3_prepare_v2(m_db, text.constData(), -1, &raw, &tail);
    Statement statement(raw);
    if (prepared == SQLITE_AUTH && m_readOnly)
        throw readOnlyViolation();
    if (prepared != SQLITE_OK)
        throw sqliteError(m_db);
    if (m_readOnly)
        requireReadOnly(raw, tail);
    // A null statement with SQLITE_OK means the text held no SQL. The result is an open recordset
    // with no columns or rows, whose Eof is true at once.
    if (!statement)  // empty text or only a comment
        return Recordset(QStringList(), {});
    const int columns = sqlite3_column_count(raw);
    QStringList names;
    for (int c = 0; c < columns; ++c)
        names << QString::fromUtf8(sqlite3_column_name(raw, c));
    std::vector<std::vector<QVariant>> rows;
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        std::vector<QVariant> row;
        row.reserve(size_t(columns));
        for (int c = 0; c < columns; ++c)
            row.push_back(columnValue(raw, c));
        rows.push_back(std::move(row));
    }
    // A failure after some rows were fetched discards them and raises.
    if (rc != SQLITE_DONE)
        throw sqliteError(m_db);
    return Recordset(std::move(names), std::move(rows));
}

void SqliteConnection::requireReadOnly(sqlite3_stmt* statement, const char* tail) const
{
    if (statement && !sqlite3_stmt_readonly(statement))
        throw readOnlyViolation();
    // A statement after the query would go unseen; it is refused instead.
    while (tail && *tail) {
        sqlite3_stmt* raw = nullptr;
        const char* rest = nullptr;
        const int prepared = sqlite3_prepare_v2(m_db, tail, -1, &raw, &rest);
        const Statement next(raw);
        // Whitespace or comments compile to no statement. Anything that compiles, or that the
        // authorizer refuses, is a second statement: "select 1; delete from t" raises here on the
        // delete.
        if (prepared == SQLITE_AUTH || next)
            throw readOnlyViolation();
        if (prepared != SQLITE_OK)
            throw sqliteError(m_db);
        // A prepare that consumed nothing would repeat forever, so the scan stops.
        if (rest == tail)
            break;
        tail = rest;
    }
}

void SqliteConnection::setReadOnly(bool readOnly)
{
    if (readOnly == m_readOnly || !m_db)
        return;
    if (readOnly) {
        if (sqlite3_exec(m_db, "PRAGMA query_only = 1", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw sqliteError(m_db);
        sqlite3_set_authorizer(m_db, readOnlyAuthorizer, nullptr);
    } else {
        sqlite3_set_authorizer(m_db, nullptr, nullptr);
        sqlite3_exec(m_db, "PRAGMA query_only = 0", nullptr, nullptr, nullptr);
    }
    m_readOnly = readOnly;
}

ReadOnlyQueries::ReadOnlyQueries(SqliteConnection* connection)
    : m_connection(connection && connection->isOpen() ? connection : nullptr),
      m_wasReadOnly(m_connection && m_connection->isReadOnly())
{
    if (m_connection)
        m_connection->setReadOnly(true);
}

ReadOnlyQueries::~ReadOnlyQueries()
{
    // Only a guard that found the mode off switches it off, so an inner guard leaves it on for the
    // outer one.
    if (m_connection && !m_wasReadOnly)
        m_connection->setReadOnly(false);  // switching off does not raise
}
