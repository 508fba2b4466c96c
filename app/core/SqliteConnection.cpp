#include "core/SqliteConnection.h"

#include "core/AppError.h"

#include <sqlite3.h>

#include <memory>

namespace {
constexpr int LockWaitMilliseconds = 2000;

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

AppError sqliteError(sqlite3* db)
{
    return AppError(sqlite3_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

// Outcomes of a statement that SQLite refused on its merits, as opposed to
// one it could not carry out.
bool isRejection(int rc)
{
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
}  // namespace

SqliteConnection::~SqliteConnection() { sqlite3_close_v2(m_db); }

void SqliteConnection::open(const QString& path)
{
    sqlite3* db = nullptr;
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
        throw AppError(ErrorNumber::ObjectClosed, QStringLiteral("Operazione non consentita se l'oggetto è chiuso."));
}

void SqliteConnection::execute(const QString& sql)
{
    requireOpen();
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (!isRejection(rc))
        throw sqliteError(m_db);
}

Recordset SqliteConnection::openRecordset(const QString& sql)
{
    requireOpen();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &raw, nullptr) != SQLITE_OK)
        throw sqliteError(m_db);
    Statement statement(raw);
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
    if (rc != SQLITE_DONE)
        throw sqliteError(m_db);
    return Recordset(std::move(names), std::move(rows));
}
