#include "core/storage/SqliteConnection.h"
#include "core/storage/SqliteErrors.h"
#include "Invariant.h"

#include "core/AppError.h"
#include "core/storage/QueryPass.h"
#include "core/storage/ReadAheadVfs.h"
#include "core/storage/SqliteHandles.h"

#include <QFile>

#include <sqlite3.h>

#include <cstring>
#include <memory>

namespace {
// How long a statement waits for another connection's lock before failing with SQLITE_BUSY.
constexpr int LockWaitMilliseconds = 2000;
constexpr int ProgressInstructions = 10000;  // virtual machine steps between progress checks

using Statement = SqliteStatement;

// Outcomes of a statement that SQLite refused on its merits, as opposed to
// one it could not carry out.
bool isRejection(int rc)
{
    // Masking keeps the primary code, so an extended code such as a unique-constraint failure
    // counts as SQLITE_CONSTRAINT. SQLITE_OK is listed so that success never raises in execute.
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

QStringList columnNamesOf(sqlite3_stmt* statement)
{
    QStringList names;
    for (int c = 0; c < sqlite3_column_count(statement); ++c)
        names << QString::fromUtf8(sqlite3_column_name(statement, c));
    return names;
}

AppError readOnlyViolation()
{
    return AppError(SQLITE_AUTH, QStringLiteral("Istruzione non consentita: la query può soltanto leggere i dati"));
}

// Reading tables and calling functions.
bool reads(int action)
{
    return action == SQLITE_SELECT || action == SQLITE_READ || action == SQLITE_FUNCTION || action == SQLITE_RECURSIVE;
}

// Lets a statement read tables and call functions, nothing else: no
// writes, schema changes, pragmas, attachments or transactions.
int readOnlyAuthorizer(void*, int action, const char*, const char*, const char*, const char*)
{
    return reads(action) ? SQLITE_OK : SQLITE_DENY;
}

// Binds each value to its "?" mark, slots counted from 1.
void bindValues(sqlite3_stmt* statement, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& value = values[i];
        const int slot = i + 1;
        // Int and LongLong go as 64-bit integers, Double as a real and an invalid QVariant as
        // NULL; every other type is bound as its toString text.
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
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since text is freed at the end of this
            // case.
            sqlite3_bind_text(statement, slot, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        }
    }
}

using Database = SqliteDatabase;

// SQLite's own check of every page, index and constraint: one row "ok".
bool passesIntegrityCheck(sqlite3* db)
{
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &raw, nullptr);
    const Statement check(raw);
    if (!check || sqlite3_step(raw) != SQLITE_ROW)
        return false;
    const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
    // Any problem yields rows other than a single ok, so a second row also fails the check.
    return first && std::strcmp(first, "ok") == 0 && sqlite3_step(raw) == SQLITE_DONE;
}
}  // namespace

SqliteConnection::~SqliteConnection()
{
    m_alive.reset();  // result sets still open stop reading from here
    sqlite3_close_v2(m_db);
}

void SqliteConnection::executeBound(const QString& sql, const QVariantList& values)
{
    requireOpen();
    sqlite3_stmt* raw = nullptr;
    const int prepared = sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &raw, nullptr);
    const Statement statement(raw);
    // In read-only mode the authorizer refuses at prepare time; its plain SQLite message is
    // replaced by the application's own.
    if (prepared == SQLITE_AUTH && m_readOnly)
        throw readOnlyViolation();
    if (prepared != SQLITE_OK)
        raiseSqliteError(m_db);
    bindValues(raw, values);
    if (sqlite3_step(raw) != SQLITE_DONE)
        raiseSqliteError(m_db);
}

PreparedStatement SqliteConnection::prepare(const QString& sql)
{
    requireOpen();
    return PreparedStatement(m_db, sql);
}

SavepointTransaction SqliteConnection::beginWork()
{
    requireOpen();
    return SavepointTransaction(m_db);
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
    // QFile::encodeName gives the path in the file system's encoding. The target uses SQLite's
    // default file access and is closed by Database on return.
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const Database target(raw);
    if (opened != SQLITE_OK)
        return false;
    sqlite3_backup* backup = sqlite3_backup_init(raw, "main", m_db, "main");
    // A step of -1 copies every page at once. Finish is called even when init failed, and the copy
    // counts only when the step is done and the finish is clean.
    bool copied = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
    copied = sqlite3_backup_finish(backup) == SQLITE_OK && copied;
    // The copy is checked only after finish, when all of it is written; any failure returns false
    // rather than raising.
    return copied && passesIntegrityCheck(raw);
}

void SqliteConnection::open(const QString& path)
{
    sqlite3* db = nullptr;
    // One thread uses the connection: SQLite need not lock it on every call.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   ReadAheadVfs::name());
    // SQLite usually hands back a handle even when opening fails, so its message is read before
    // the handle is closed and the error thrown.
    if (rc != SQLITE_OK) {
        const AppError error(rc, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc)));
        sqlite3_close_v2(db);
        throw error;
    }
    sqlite3_busy_timeout(db, LockWaitMilliseconds);
    sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    // A fresh token replaces the old one, so result sets of the previous database stop reading
    // from it, as they do on destruction.
    m_alive = std::make_shared<int>(0);
    sqlite3_close_v2(m_db);
    m_db = db;
    // A progress check set before opening is installed now, since the handler belongs to each
    // handle.
    if (m_progressCheck)
        sqlite3_progress_handler(m_db, ProgressInstructions, progressCallback, this);
}

void SqliteConnection::requireOpen() const
{
    if (!m_db)
        throw AppError(ErrorNumber::ObjectClosed);
}

bool SqliteConnection::execute(const QString& sql)
{
    requireOpen();
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    // Under limited changes, a refused statement is counted and reported as false rather than
    // raised; LimitedChanges::refused reads the count.
    if ((rc & 0xFF) == SQLITE_AUTH && !m_writableTables.isEmpty()) {
        ++m_refusedChanges;
        return false;
    }
    if (!isRejection(rc))
        raiseSqliteError(m_db);
    // sqlite3_exec stops at the first failing statement, so false also means later statements in
    // the text did not run.
    return rc == SQLITE_OK;
}

qint64 SqliteConnection::changes() const
{
    requireOpen();
    return qint64(sqlite3_changes64(m_db));
}

void SqliteConnection::setProgressCheck(ProgressCheck check)
{
    m_progressCheck = std::move(check);
    // An empty check removes the handler; before open, the check is only stored.
    if (m_db)
        sqlite3_progress_handler(m_db, m_progressCheck ? ProgressInstructions : 0, m_progressCheck ? progressCallback : nullptr,
                                 this);
}

int SqliteConnection::progressCallback(void* connection)
{
    const auto* self = static_cast<const SqliteConnection*>(connection);
    // A nonzero return makes SQLite interrupt the statement with SQLITE_INTERRUPT, which
    // raiseSqliteError turns into QueryCancelled. For example, a check returning false gives 1.
    return self->m_progressCheck && !self->m_progressCheck() ? 1 : 0;
}

void SqliteConnection::limitChangesTo(const QStringList& tables)
{
    ZW_INVARIANT(!m_readOnly);  // one authorizer at a time
    m_writableTables = tables;
    // An empty list removes the authorizer, which is how LimitedChanges ends its limits.
    if (m_db)
        sqlite3_set_authorizer(m_db, tables.isEmpty() ? nullptr : limitedChangesAuthorizer, this);
}

// Reading is free; inserting, updating and deleting only in the tables
// allowed; everything else (schema, pragmas, attachments, transactions) is
// refused.
int SqliteConnection::limitedChangesAuthorizer(void* connection, int action, const char* table, const char*, const char*,
                                               const char*)
{
    const auto* self = static_cast<const SqliteConnection*>(connection);
    if (reads(action))
        return SQLITE_OK;
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        return table && self->m_writableTables.contains(QString::fromUtf8(table), Qt::CaseInsensitive) ? SQLITE_OK : SQLITE_DENY;
    default:
        return SQLITE_DENY;
    }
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
        raiseSqliteError(m_db);
    if (m_readOnly)
        requireReadOnly(raw, tail);
    if (!statement)  // empty text or only a comment
        return Recordset(QStringList(), {});
    // m_pageRows sets the page size, and m_alive is the token whose loss stops the result set
    // reading.
    return runQueryPass(m_db, raw, columnNamesOf(raw), m_pageRows, m_alive);
}

QStringList SqliteConnection::columnNames(const QString& sql)
{
    requireOpen();
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    // Preparing alone compiles the query and names its columns without running it or reading a
    // row.
    const int prepared = sqlite3_prepare_v2(m_db, text.constData(), -1, &raw, nullptr);
    const Statement statement(raw);
    if (prepared != SQLITE_OK)
        raiseSqliteError(m_db);
    return columnNamesOf(raw);
}

void SqliteConnection::setPageRows(int rows)
{
    ZW_INVARIANT(rows > 0);
    m_pageRows = rows;
}

void SqliteConnection::requireReadOnly(sqlite3_stmt* statement, const char* tail) const
{
    if (statement && !sqlite3_stmt_readonly(statement))
        throw readOnlyViolation();
    // A statement after the query would go unseen; it is refused instead.
    while (tail && *tail) {
        sqlite3_stmt* raw = nullptr;
        const char* rest = nullptr;
        // Each following statement is prepared but not run; a real one, or one the authorizer
        // refuses, raises. Example: SELECT 1; DELETE FROM t raises on the DELETE, while SELECT 1;
        // -- note gives no statement and ends the loop.
        const int prepared = sqlite3_prepare_v2(m_db, tail, -1, &raw, &rest);
        const Statement next(raw);
        if (prepared == SQLITE_AUTH || next)
            throw readOnlyViolation();
        if (prepared != SQLITE_OK)
            raiseSqliteError(m_db);
        // Stops once preparing no longer moves forward, so the loop cannot spin.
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
            raiseSqliteError(m_db);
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
    // A null or closed connection makes the guard do nothing. The earlier state is kept so that a
    // nested guard leaves read-only mode on for the outer one.
    if (m_connection)
        m_connection->setReadOnly(true);
}

ReadOnlyQueries::~ReadOnlyQueries()
{
    if (m_connection && !m_wasReadOnly)
        m_connection->setReadOnly(false);  // switching off does not raise
}

void raiseSqliteError(sqlite3* db)
{
    if ((sqlite3_errcode(db) & 0xFF) == SQLITE_INTERRUPT)
        throw QueryCancelled();
    throw AppError(sqlite3_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

QueryCancelled::QueryCancelled() : AppError(SQLITE_INTERRUPT, QStringLiteral("Operazione annullata dall'utente")) {}

BulkWriteSettings::BulkWriteSettings(SqliteConnection& connection, qint64 cacheKiB) : m_connection(connection)
{
    const auto setting = [&](const char* name) {
        PreparedStatement value = connection.prepare(QStringLiteral("pragma ") + QLatin1StringView(name));
        return value.step() ? value.int64At(0) : 0;
    };
    m_previousCache = setting("cache_size");
    m_previousTempStore = setting("temp_store");
    // A negative cache_size counts KiB rather than pages: cacheKiB 65536 gives -65536, a 64 MiB
    // cache.
    connection.execute(QStringLiteral("pragma cache_size = %1").arg(-cacheKiB));
    // Refused inside a transaction that already holds temporary tables: the
    // undo records then stay where they are.
    connection.execute(QStringLiteral("pragma temp_store = memory"));
}

BulkWriteSettings::~BulkWriteSettings()
{
    try {
        m_connection.execute(QStringLiteral("pragma cache_size = %1").arg(m_previousCache));
        m_connection.execute(QStringLiteral("pragma temp_store = %1").arg(m_previousTempStore));
    } catch (const AppError&) {
        // A connection that cannot take the pragmas keeps the settings: harmless.
    }
}

LimitedChanges::LimitedChanges(SqliteConnection* connection, const QStringList& tables)
    : m_connection(connection && connection->isOpen() ? connection : nullptr),
      m_refusedBefore(m_connection ? m_connection->refusedChanges() : 0)
{
    // The refusal count is taken before limiting, so refused reports only this guard's refusals: 5
    // before and 8 now give 3.
    if (m_connection)
        m_connection->limitChangesTo(tables);
}

LimitedChanges::~LimitedChanges()
{
    if (m_connection)
        m_connection->limitChangesTo({});
}

int LimitedChanges::refused() const { return m_connection ? m_connection->refusedChanges() - m_refusedBefore : 0; }
