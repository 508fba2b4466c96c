#include "core/storage/QueryPass.h"

#include "Invariant.h"

#include "core/AppError.h"
#include "core/storage/PagedRows.h"
#include "core/storage/SqliteConnection.h"
#include "core/storage/SqliteErrors.h"
#include "core/storage/SqliteHandles.h"

#include <sqlite3.h>

#include <algorithm>

namespace {
constexpr int KeyColumn = 0;
// A page query that steps through more rows than this per page row does not
// seek by key: the copy serves such a query better.
constexpr int ScanStepsPerPageRow = 4;
// Keys whose rows one run of the page query gives while every row is
// visited: runs long enough to cost nothing, short enough not to hold the
// database's read lock for the whole visit.
constexpr int VisitedKeysPerRun = 16384;

using Statement = SqliteStatement;

using Database = SqliteDatabase;

AppError connectionClosed()
{
    return AppError(ErrorNumber::ObjectClosed);
}

// Leaves a statement reset, so that no read stays open between pages.
struct ResetOnExit {
    sqlite3_stmt* statement;
    ~ResetOnExit() { sqlite3_reset(statement); }
};

RowValues readRow(sqlite3_stmt* statement, int columns)
{
    RowValues row;
    row.reserve(size_t(columns));
    for (int c = 0; c < columns; ++c)
        row.push_back(sqliteValue(statement, c));
    return row;
}

// Sums of the columns that hold numbers, kept while a query is stepped
// through; a column stops being added up at its first other value.
class ColumnSums {
public:
    // Columns before firstColumn are left to the caller (see setTotal).
    explicit ColumnSums(int columns, int firstColumn = 0) : m_sums(size_t(columns), ColumnSum{0, -1})
    {
        for (int c = firstColumn; c < columns; ++c)
            m_adding.push_back(Adding{c, c});
    }

    // Each value is fetched once: this runs for every row of a long result.
    void add(sqlite3_stmt* statement, int row)
    {
        for (size_t i = 0; i < m_adding.size();) {
            const Adding a = m_adding[i];
            sqlite3_value* value = sqlite3_column_value(statement, a.statementColumn);
            const int type = sqlite3_value_type(value);
            if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
                m_sums[size_t(a.column)].total += sqlite3_value_double(value);
                ++i;
            } else {
                m_sums[size_t(a.column)].firstOther = row;
                m_adding.erase(m_adding.begin() + qsizetype(i));
            }
        }
    }

    // The columns still added up, in order.
    std::vector<int> adding() const
    {
        std::vector<int> columns;
        for (const Adding& a : m_adding)
            columns.push_back(a.column);
        return columns;
    }

    // From now on the columns still added up are read from a statement that
    // gives them in order from firstStatementColumn on.
    void readFrom(int firstStatementColumn)
    {
        for (size_t i = 0; i < m_adding.size(); ++i)
            m_adding[i].statementColumn = firstStatementColumn + int(i);
    }

    void setTotal(int column, double total) { m_sums[size_t(column)] = ColumnSum{total, -1}; }

    std::vector<ColumnSum> take() { return std::move(m_sums); }

private:
    struct Adding {
        int column;
        int statementColumn;
    };
    std::vector<ColumnSum> m_sums;
    std::vector<Adding> m_adding;
};

// Pages read again from the database by the range of their keys.
class KeyedRows : public PagedRows {
public:
    KeyedRows(std::vector<qint64> keys, int pageRows, Statement pageQuery, int columns, std::weak_ptr<void> connectionAlive)
        : PagedRows(int(keys.size()), pageRows), m_keys(std::move(keys)), m_pageQuery(std::move(pageQuery)), m_columns(columns),
          m_connectionAlive(std::move(connectionAlive))
    {
    }

    // Whether reading the second page seeks rather than scans the tables.
    bool seeksByKey()
    {
        ZW_INVARIANT(rowCount() > pageRows());
        std::vector<RowValues> rows;
        const int before = sqlite3_stmt_status(m_pageQuery.get(), SQLITE_STMTSTATUS_FULLSCAN_STEP, 0);
        readPage(pageRows(), std::min(pageRows(), rowCount() - pageRows()), rows);
        const int steps = sqlite3_stmt_status(m_pageQuery.get(), SQLITE_STMTSTATUS_FULLSCAN_STEP, 0) - before;
        return steps <= ScanStepsPerPageRow * pageRows();
    }

    void visitRows(int first, int count, const RowVisitor& visit) override
    {
        for (int from = first; from < first + count; from += VisitedKeysPerRun)
            visitKeys(from, std::min(VisitedKeysPerRun, first + count - from), visit);
    }

protected:
    void readPage(int first, int count, std::vector<RowValues>& rows) override
    {
        rows.resize(size_t(count));
        visitKeys(first, count, [&](int row, std::span<const RowCell> cells) {
            RowValues& values = rows[size_t(row - first)];
            values.resize(cells.size());
            for (size_t c = 0; c < cells.size(); ++c)
                values[c] = cells[c].toVariant();
        });
    }

private:
    // The rows of the keys from first on, from one run of the page query,
    // which gives them in the order of their keys: a row deleted since reads
    // as nulls, a row that matches only now is not listed, and of a key met
    // twice the first row counts.
    void visitKeys(int first, int count, const RowVisitor& visit)
    {
        if (m_connectionAlive.expired())
            throw connectionClosed();
        ZW_INVARIANT(count > 0);
        sqlite3_stmt* query = m_pageQuery.get();
        const ResetOnExit reset{query};
        sqlite3_bind_int64(query, 1, m_keys[size_t(first)]);
        sqlite3_bind_int64(query, 2, m_keys[size_t(first + count - 1)]);
        const std::vector<RowCell> deleted(static_cast<size_t>(m_columns));
        std::vector<RowCell> cells(static_cast<size_t>(m_columns));
        const int end = first + count;
        int next = first;
        int rc = SQLITE_ROW;
        while (next < end && (rc = sqlite3_step(query)) == SQLITE_ROW) {
            if (sqlite3_column_type(query, KeyColumn) != SQLITE_INTEGER)
                continue;
            const qint64 key = sqlite3_column_int64(query, KeyColumn);
            for (; next < end && m_keys[size_t(next)] < key; ++next)
                visit(next, deleted);
            if (next < end && m_keys[size_t(next)] == key) {
                for (int c = 0; c < m_columns; ++c)
                    cells[size_t(c)] = RowCell::fromStatement(query, c);
                visit(next++, cells);
            }
        }
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            raiseSqliteError(sqlite3_db_handle(query));
        for (; next < end; ++next)
            visit(next, deleted);
    }

    std::vector<qint64> m_keys;
    Statement m_pageQuery;
    int m_columns;
    std::weak_ptr<void> m_connectionAlive;
};

// Pages read from a copy of the rows in a temporary database file, which
// SQLite deletes when it is closed.
class CopiedRows : public PagedRows {
public:
    static std::unique_ptr<CopiedRows> copy(sqlite3_stmt* query, int columns, int pageRows, ColumnSums& sums)
    {
        sqlite3* raw = nullptr;
        const int opened = sqlite3_open_v2("", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        Database copy(raw);
        if (opened != SQLITE_OK) {
            if (raw)
                raiseSqliteError(raw);
            throw AppError(opened, QString::fromUtf8(sqlite3_errstr(opened)));
        }
        QStringList names;
        QStringList placeholders;
        for (int c = 0; c < columns; ++c) {
            names << QStringLiteral("c%1").arg(c);
            placeholders << QStringLiteral("?");
        }
        execute(raw, QStringLiteral("create table r (") + names.join(QLatin1Char(',')) + QStringLiteral(")"));
        execute(raw, QStringLiteral("begin"));
        const Statement insert = prepare(raw, QStringLiteral("insert into r values (") + placeholders.join(QLatin1Char(',')) + QLatin1Char(')'));
        int rows = 0;
        int rc;
        while ((rc = sqlite3_step(query)) == SQLITE_ROW) {
            sums.add(query, rows);
            for (int c = 0; c < columns; ++c)
                sqlite3_bind_value(insert.get(), c + 1, sqlite3_column_value(query, c));
            if (sqlite3_step(insert.get()) != SQLITE_DONE)
                raiseSqliteError(raw);
            sqlite3_reset(insert.get());
            ++rows;
        }
        if (rc != SQLITE_DONE)
            raiseSqliteError(sqlite3_db_handle(query));
        execute(raw, QStringLiteral("commit"));
        Statement pageQuery = prepare(raw, QStringLiteral("select * from r where rowid between ?1 and ?2 order by rowid"));
        return std::unique_ptr<CopiedRows>(new CopiedRows(std::move(copy), std::move(pageQuery), rows, pageRows, columns));
    }

protected:
    void readPage(int first, int count, std::vector<RowValues>& rows) override
    {
        sqlite3_stmt* query = m_pageQuery.get();
        const ResetOnExit reset{query};
        rows.clear();
        sqlite3_bind_int64(query, 1, first + 1);  // rowids count from 1 in the order copied
        sqlite3_bind_int64(query, 2, first + count);
        int rc;
        while ((rc = sqlite3_step(query)) == SQLITE_ROW)
            rows.push_back(readRow(query, m_columns));
        if (rc != SQLITE_DONE || rows.size() != size_t(count))
            raiseSqliteError(m_copy.get());
    }

private:
    CopiedRows(Database copy, Statement pageQuery, int rows, int pageRows, int columns)
        : PagedRows(rows, pageRows), m_copy(std::move(copy)), m_pageQuery(std::move(pageQuery)), m_columns(columns)
    {
    }

    static void execute(sqlite3* db, const QString& sql)
    {
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            raiseSqliteError(db);
    }

    static Statement prepare(sqlite3* db, const QString& sql)
    {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &raw, nullptr) != SQLITE_OK)
            raiseSqliteError(db);
        return Statement(raw);
    }

    Database m_copy;  // declared first: closed after its statement is finalized
    Statement m_pageQuery;
    int m_columns;
};

// The query's text, ready to go inside brackets.
QByteArray innerText(sqlite3_stmt* query)
{
    QByteArray text(sqlite3_sql(query));
    while (!text.isEmpty() && (QChar::isSpace(uchar(text.back())) || text.back() == ';'))
        text.chop(1);  // a semicolon would end the inner query early
    // Line breaks end a comment closing the query before the bracket.
    return "(\n" + text + "\n)";
}

QByteArray quotedName(const QString& name)
{
    return (QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"')).toUtf8();
}

Statement prepareReading(sqlite3* db, const QByteArray& sql, int columns)
{
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, nullptr);
    Statement statement(raw);
    if (!statement || sqlite3_column_count(raw) != columns || !sqlite3_stmt_readonly(raw))
        return nullptr;
    return statement;
}

// The query again, narrowed to a range of its keys and in their order,
// which is the order it gave them in (SQLite sorts nothing for a query
// ordered by its key); none when SQLite does not take it that way.
Statement keyRangeQuery(sqlite3* db, sqlite3_stmt* query, const QString& keyName, int columns)
{
    const QByteArray key = quotedName(keyName);
    return prepareReading(db, "SELECT * FROM " + innerText(query) + " WHERE " + key + " BETWEEN ?1 AND ?2 ORDER BY " + key,
                          columns);
}

// The query giving only its key and the columns named, which SQLite steps
// through faster than whole rows; none when it does not take it or a name
// is not the column's alone.
Statement narrowQuery(sqlite3* db, sqlite3_stmt* query, const QStringList& names, const std::vector<int>& columns)
{
    std::vector<int> wanted{KeyColumn};
    wanted.insert(wanted.end(), columns.begin(), columns.end());
    QByteArrayList picked;
    for (const int c : wanted) {
        const auto sameName = [&](const QString& name) { return name.compare(names[c], Qt::CaseInsensitive) == 0; };
        if (std::count_if(names.begin(), names.end(), sameName) != 1)
            return nullptr;
        picked << quotedName(names[c]);
    }
    return prepareReading(db, "SELECT " + picked.join(", ") + " FROM " + innerText(query), int(picked.size()));
}

// Adds the current row's key; false once the keys stop being rising integers.
bool addKey(sqlite3_stmt* query, std::vector<qint64>& keys)
{
    sqlite3_value* value = sqlite3_column_value(query, KeyColumn);
    if (sqlite3_value_type(value) != SQLITE_INTEGER)
        return false;
    const qint64 key = sqlite3_value_int64(value);
    if (!keys.empty() && key <= keys.back())
        return false;
    keys.push_back(key);
    return true;
}

// The keys added up in order, as the pass would have added their column.
double keyTotal(const std::vector<qint64>& keys)
{
    double total = 0;
    for (const qint64 key : keys)
        total += double(key);
    return total;
}

Recordset copiedResult(sqlite3_stmt* query, const QStringList& names, int pageRows)
{
    sqlite3_reset(query);
    ColumnSums sums(int(names.size()));
    std::unique_ptr<PagedRows> rows = CopiedRows::copy(query, int(names.size()), pageRows, sums);
    return Recordset(names, std::move(rows), sums.take());
}

enum class NarrowPass { Done, NotNarrowed, KeysNotRising };

// Whether the narrow query's current row gives the keys and values the query
// gave for its row (values of the rows kept only).
bool sameAsQuery(sqlite3_stmt* narrow, const std::vector<qint64>& keys, const std::vector<RowValues>& firstRows,
                 const std::vector<int>& summed, int row)
{
    if (sqlite3_column_type(narrow, KeyColumn) != SQLITE_INTEGER || sqlite3_column_int64(narrow, KeyColumn) != keys[size_t(row)])
        return false;
    if (size_t(row) >= firstRows.size())
        return true;
    for (size_t i = 0; i < summed.size(); ++i)
        if (sqliteValue(narrow, KeyColumn + 1 + int(i)) != firstRows[size_t(row)][size_t(summed[i])])
            return false;
    return true;
}

// Steps the rest of a long result through its narrow query, after the
// first rows of the query itself, which it must give again alike;
// otherwise nothing is added (NotNarrowed). Both statements read the same
// state of the database, the query being still open.
NarrowPass stepNarrow(sqlite3_stmt* narrow, std::vector<qint64>& keys, const std::vector<RowValues>& firstRows, ColumnSums& sums,
                      int& count)
{
    const std::vector<int> summed = sums.adding();
    for (int row = 0; row < count; ++row)
        if (sqlite3_step(narrow) != SQLITE_ROW || !sameAsQuery(narrow, keys, firstRows, summed, row))
            return NarrowPass::NotNarrowed;
    sums.readFrom(KeyColumn + 1);
    int rc;
    for (; (rc = sqlite3_step(narrow)) == SQLITE_ROW; ++count) {
        if (!addKey(narrow, keys))
            return NarrowPass::KeysNotRising;
        sums.add(narrow, count);
    }
    if (rc != SQLITE_DONE)
        raiseSqliteError(sqlite3_db_handle(narrow));
    return NarrowPass::Done;
}
}  // namespace

QVariant sqliteValue(sqlite3_stmt* statement, int column)
{
    return RowCell::fromStatement(statement, column).toVariant();
}

Recordset runQueryPass(sqlite3* db, sqlite3_stmt* query, const QStringList& names, int pageRows, std::weak_ptr<void> connectionAlive)
{
    ZW_INVARIANT(pageRows > 0);
    const int columns = int(names.size());
    // Only a query that reads can run again for its pages.
    const bool pageable = columns > 0 && sqlite3_stmt_readonly(query) && sqlite3_bind_parameter_count(query) == 0;
    std::vector<RowValues> rows;
    std::vector<qint64> keys;
    // The key column is added up from the keys at the end; the sums serve
    // only a result read by keys, whose keys are all integers.
    ColumnSums sums(columns, KeyColumn + 1);
    bool keyed = pageable;
    int count = 0;
    int rc;
    while ((rc = sqlite3_step(query)) == SQLITE_ROW) {
        const int row = count++;
        if (!pageable) {
            rows.push_back(readRow(query, columns));
            continue;
        }
        keyed = keyed && addKey(query, keys);
        if (row < pageRows)
            rows.push_back(readRow(query, columns));
        else if (!keyed)
            return copiedResult(query, names, pageRows);
        sums.add(query, row);
        if (row == pageRows) {  // one row past the first page: a long result
            NarrowPass narrowed = NarrowPass::NotNarrowed;
            if (const Statement narrow = narrowQuery(db, query, names, sums.adding()))
                narrowed = stepNarrow(narrow.get(), keys, rows, sums, count);
            if (narrowed == NarrowPass::KeysNotRising)
                return copiedResult(query, names, pageRows);
            if (narrowed == NarrowPass::Done) {
                rc = SQLITE_DONE;
                break;
            }
        }
    }
    if (rc != SQLITE_DONE)
        raiseSqliteError(db);
    if (!pageable || count <= pageRows)
        return Recordset(names, std::move(rows));
    Statement pageQuery = keyRangeQuery(db, query, names[KeyColumn], columns);
    if (!pageQuery)
        return copiedResult(query, names, pageRows);
    sums.setTotal(KeyColumn, keyTotal(keys));
    auto pages = std::make_unique<KeyedRows>(std::move(keys), pageRows, std::move(pageQuery), columns, std::move(connectionAlive));
    if (!pages->seeksByKey())
        return copiedResult(query, names, pageRows);
    return Recordset(names, std::move(pages), sums.take());
}
