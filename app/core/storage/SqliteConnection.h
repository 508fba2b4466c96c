#pragma once
// The program's access to SQLite: open a file, execute a statement, run a
// query into a result set.
#include "core/AppError.h"
#include "core/storage/PreparedStatement.h"
#include "core/storage/Recordset.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// Rows read in one go from a large result; a screen of the grid is far less.
constexpr int DefaultPageRows = 512;

class SqliteConnection {
public:
    SqliteConnection() = default;
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Raises when the file cannot be opened; SQLite creates a missing file.
    // A lock held by another program is waited for a moment. Foreign keys
    // are enforced, so no movement can lose its account.
    void open(const QString& path);
    bool isOpen() const { return m_db != nullptr; }

    // Runs one statement. A statement SQLite rejects (bad SQL, an object or
    // key that already exists) changes nothing and raises nothing: the
    // upgrade list relies on that. A statement that could not run (database
    // locked, disk full, read-only, I/O error) raises, so that no lost change
    // passes for done. True when the statement ran, false when SQLite
    // rejected it.
    bool execute(const QString& sql);
    qint64 changes() const;  // rows changed by the last statement that ran

    // Runs a query to its end and makes its result set (see QueryPass);
    // raises on a rejected query.
    // While the connection only reads, a query that would change anything,
    // or a second statement after the first, raises before it runs.
    Recordset openRecordset(const QString& sql);

    // Runs one statement with the values bound to its "?" marks in order
    // (null, integer, real or text); raises when SQLite refuses it or cannot
    // run it. While the connection only reads, a change is refused.
    void executeBound(const QString& sql, const QVariantList& values);
    qint64 lastInsertRowId() const;

    // A statement to run many times with bound values (see PreparedStatement);
    // raises when SQLite refuses it.
    PreparedStatement prepare(const QString& sql);
    // Work that happens whole or not at all (see SavepointTransaction).
    SavepointTransaction beginWork();

    // Copies the database into a new file at path with SQLite's online
    // backup, consistent while the program runs, and then runs SQLite's
    // integrity check on the copy. False when either fails; the caller
    // removes what is left at path.
    bool backupTo(const QString& path) const;

    // The columns a query would give, without running it.
    QStringList columnNames(const QString& sql);

    // Rows a large result set reads at a time.
    void setPageRows(int rows);

    // Switches read-only querying on or off (see ReadOnlyQueries).
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    // Called every so often while a statement runs; returning false
    // interrupts it, and the statement raises QueryCancelled. Empty: none.
    using ProgressCheck = std::function<bool()>;
    void setProgressCheck(ProgressCheck check);

    // Lets statements change only the tables named (ignoring case); any other
    // change is refused before it runs and counted (see LimitedChanges).
    // An empty list lifts the limit.
    void limitChangesTo(const QStringList& tables);
    int refusedChanges() const { return m_refusedChanges; }


private:
    static int progressCallback(void* connection);
    static int limitedChangesAuthorizer(void* connection, int action, const char* table, const char*, const char*,
                                        const char*);
    void requireOpen() const;
    void requireReadOnly(sqlite3_stmt* statement, const char* tail) const;
    sqlite3* m_db = nullptr;
    bool m_readOnly = false;
    ProgressCheck m_progressCheck;
    QStringList m_writableTables;
    int m_refusedChanges = 0;
    int m_pageRows = DefaultPageRows;
    std::shared_ptr<int> m_alive;  // result sets reading pages hold it weakly
};

// A statement the user stopped while it ran.
class QueryCancelled : public AppError {
public:
    QueryCancelled();
};

// For its lifetime the connection may change only the tables named; the
// statements refused meanwhile are counted.
class LimitedChanges {
public:
    LimitedChanges(SqliteConnection* connection, const QStringList& tables);  // null: nothing to guard
    ~LimitedChanges();
    LimitedChanges(const LimitedChanges&) = delete;
    LimitedChanges& operator=(const LimitedChanges&) = delete;
    int refused() const;  // statements refused since the guard began

private:
    SqliteConnection* m_connection;
    int m_refusedBefore;
};

// For its lifetime SQLite keeps up to `kib` KiB of the database's pages in
// memory rather than its default, and each statement's own undo record in
// memory rather than in a temporary file: a long series of inserts into
// indexed tables then reads and writes far fewer pages.
class BulkWriteSettings {
public:
    BulkWriteSettings(SqliteConnection& connection, qint64 cacheKiB);
    ~BulkWriteSettings();
    BulkWriteSettings(const BulkWriteSettings&) = delete;
    BulkWriteSettings& operator=(const BulkWriteSettings&) = delete;

private:
    SqliteConnection& m_connection;
    qint64 m_previousCache;  // as the pragma gives it: pages, or KiB when negative
    qint64 m_previousTempStore;
};

// For its lifetime the connection runs queries that can only read: an
// authorizer refuses every action but reading, SQLite's query_only guard
// is on, and each query must be one statement that SQLite itself calls
// read-only. Stored SQL that is meant to read (the reports) runs this way.
class ReadOnlyQueries {
public:
    explicit ReadOnlyQueries(SqliteConnection* connection);  // null: nothing to guard
    ~ReadOnlyQueries();
    ReadOnlyQueries(const ReadOnlyQueries&) = delete;
    ReadOnlyQueries& operator=(const ReadOnlyQueries&) = delete;

private:
    SqliteConnection* m_connection;
    bool m_wasReadOnly;
};
