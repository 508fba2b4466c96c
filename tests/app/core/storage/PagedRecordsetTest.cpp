// A result set larger than a page, read a page at a time, against the same
// query read whole by a plain loop over SQLite.
#include "core/AppError.h"
#include "core/storage/SqliteConnection.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {
constexpr int PageRows = 4;  // with 8 pages kept, 60 rows make a scroll drop and read pages again
// 60 rows at 4 per page make 15 pages, more than the 8 kept. Reading from the end to the start and
// back therefore drops pages and reads them again.
constexpr int TableRows = 60;

using Rows = std::vector<std::vector<QVariant>>;

// The column names and every row as plain sqlite3 calls return them. Every paged read is compared
// with this.
struct Reference {
    QStringList names;
    Rows rows;
};

class PagedRecordset : public ::testing::Test {
protected:
    // The file is filled through separate raw SQLite connections before the connection under test
    // opens it. The page size is set before any recordset is opened.
    PagedRecordset()
    {
        file = dir.filePath(QStringLiteral("paged.db3"));
        // Table u holds one row per row of t, for the join query. For i = 1 the t row is (1, 'nome
        // 059', -28.75, null). For i = 9 it is (9, 'nome 051', -18.75, x'00ff'). i = 7 stores 7,
        // and i = 35 stores a null amount because the fifth-row rule is checked first.
        run("create table t (id integer primary key, name text, amount real, note blob);"
            "create table u (id integer primary key, t_id integer);");
        // Names run against the key order; every fifth amount is missing, every seventh a whole number.
        for (int i = 1; i <= TableRows; ++i)
            run(QStringLiteral("insert into t values (%1, 'nome %2', %3, %4); insert into u (t_id) values (%1);")
                    .arg(i)
                    .arg(TableRows - i, 3, 10, QLatin1Char('0'))
                    .arg(i % 5 == 0 ? QStringLiteral("null") : i % 7 == 0 ? QString::number(i) : QString::number(i * 1.25 - 30))
                    .arg(i % 9 == 0 ? QStringLiteral("x'00ff'") : QStringLiteral("null")));
        connection.open(file);
        connection.setPageRows(PageRows);
    }

    // Opens a raw connection for each call and closes it before checking the result. A failed
    // ASSERT ends only this helper, not the calling test.
    void run(const QString& statements) const
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        const int rc = sqlite3_exec(db, statements.toUtf8().constData(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << statements.toStdString();
    }

    // Every row at once, as SQLite gives it.
    Reference readWhole(const char* query) const
    {
        // Each SQLite storage class maps to the QVariant type the recordset must give: integer to
        // qlonglong, float to double, null to an invalid QVariant, blob to QByteArray and text to
        // QString. The type is taken per cell, so a column mixing types keeps each one.
        Reference whole;
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(file).constData(), &db);
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, query, -1, &statement, nullptr), SQLITE_OK);
        // Names come from the prepared statement before the first step, so an empty result still
        // has its columns.
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            whole.names << QString::fromUtf8(sqlite3_column_name(statement, c));
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::vector<QVariant> row;
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                switch (sqlite3_column_type(statement, c)) {
                case SQLITE_INTEGER: row.emplace_back(qlonglong(sqlite3_column_int64(statement, c))); break;
                case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(statement, c)); break;
                case SQLITE_NULL: row.emplace_back(); break;
                case SQLITE_BLOB:
                    row.emplace_back(QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, c)), sqlite3_column_bytes(statement, c)));
                    break;
                default: row.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, c))));
                }
            }
            whole.rows.push_back(std::move(row));
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return whole;
    }

    // Every row visited in order, as an export reads them.
    static void expectSameVisit(const Recordset& paged, const Reference& whole, const std::string& what)
    {
        // The whole range is visited starting at row 0. The callback must see rows in rising
        // order, once each, with one cell per column.
        size_t visited = 0;
        paged.visitRows(0, paged.RecordCount(), [&](int row, std::span<const RowCell> cells) {
            ASSERT_EQ(size_t(row), visited) << what;
            ASSERT_LT(visited, whole.rows.size()) << what;
            ASSERT_EQ(cells.size(), whole.names.size()) << what;
            for (size_t c = 0; c < cells.size(); ++c)
                ASSERT_EQ(cells[c].toVariant(), whole.rows[visited][c]) << what << " row " << row << " column " << c;
            ++visited;
        });
        // The final count catches a visit that stops early, which the checks inside the callback
        // cannot see.
        EXPECT_EQ(visited, whole.rows.size()) << what;
    }

    // Reads the cells backwards, then forwards (pages dropped and read again), then by the cursor.
    static void expectSame(Recordset paged, const Reference& whole, const std::string& what)
    {
        // Count and names are checked first, then a full visit, then random access backwards and
        // forwards, then the cursor through Fields and MoveNext until Eof.
        ASSERT_EQ(paged.RecordCount(), int(whole.rows.size())) << what;
        ASSERT_EQ(paged.columnNames(), whole.names) << what;
        expectSameVisit(paged, whole, what);
        const int columns = int(whole.names.size());
        // Going back from the last row and then forward again passes over more pages than are
        // kept, so early pages are dropped and must be read again correctly.
        for (int row = paged.RecordCount() - 1; row >= 0; --row)
            for (int c = 0; c < columns; ++c)
                ASSERT_EQ(paged.cell(row, c), whole.rows[size_t(row)][size_t(c)]) << what << " row " << row << " column " << c;
        for (int row = 0; row < paged.RecordCount(); ++row)
            for (int c = 0; c < columns; ++c)
                ASSERT_EQ(paged.cell(row, c), whole.rows[size_t(row)][size_t(c)]) << what << " row " << row << " column " << c;
        // The cursor starts at the first row. Eof must stay false for every expected row and
        // become true only after the last MoveNext.
        for (const std::vector<QVariant>& row : whole.rows) {
            ASSERT_FALSE(paged.Eof()) << what;
            for (int c = 0; c < columns; ++c)
                ASSERT_EQ(paged.Fields()[c].Value(), row[size_t(c)]) << what;
            paged.MoveNext();
        }
        EXPECT_TRUE(paged.Eof()) << what;
    }

    QTemporaryDir dir;
    QString file;
    SqliteConnection connection;
};

// The converter handed to columnTotal. A null throws error 94, a value that is not a number throws
// error 13, and anything else gives its double.
double plainNumber(const QVariant& value)
{
    if (value.isNull())
        throw AppError(94, QStringLiteral("Uso non valido di Null"));
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        throw AppError(13, QStringLiteral("Tipo non corrispondente"));
    return number;
}
}  // namespace

TEST_F(PagedRecordset, EveryCellEqualsTheWholeReadInOrder)
{
    const char* const queries[] = {
        "select id, name, amount, note from t order by id",                       // keys rising: pages by key range
        "select t.id, name, u.id as u_id from t, u where u.t_id = t.id and t.id % 3 <> 0 order by t.id",
        "select id, name, amount from t order by name",                           // keys falling: copied
        "select name, id from t order by id",                                     // first column not a key: copied
        "select distinct id, name from t order by id;  -- a comment at the end",
        "select id % 7 as g, count(*) as n, total(amount) as s from t group by g order by g",  // fits one page
        "select id, name from t where id > 1000",                                 // no row at all
        "select * from t order by id desc limit 9",
    };
    // Each query is read both through the connection and through readWhole, and every cell must
    // match, whichever way the recordset chose to hold its rows.
    for (const char* query : queries)
        expectSame(connection.openRecordset(QString::fromUtf8(query)), readWhole(query), query);
}

TEST_F(PagedRecordset, RowsChangedBetweenPagesShowAsTheyAreNowWithoutMoving)
{
    const char* const query = "select id, name, amount, note from t order by id";
    Recordset paged = connection.openRecordset(QString::fromUtf8(query));
    // Reading cell 0 loads the first page before the changes. id 1 carries 'nome 059'.
    ASSERT_EQ(paged.cell(0, 1), QVariant(QStringLiteral("nome 059")));  // the first page is read before the changes
    connection.execute(QStringLiteral("update t set name = 'cambiato', amount = 1 where id = 21"));
    connection.execute(QStringLiteral("delete from t where id = 31"));
    connection.execute(QStringLiteral("insert into t (id, name) values (1000, 'nuovo')"));

    // id 1000 was inserted after the query ran and lies outside the rows it found, so the expected
    // rows leave it out.
    Reference expected = readWhole("select id, name, amount, note from t where id < 1000 order by id");
    // Row index 30 is id 31, since ids start at 1. Its deleted place stays as four null cells
    // rather than closing up.
    expected.rows.insert(expected.rows.begin() + 30, std::vector<QVariant>(4));  // the deleted row keeps its place, empty
    expectSame(paged, expected, query);
    // Row 20 is id 21. Its page is read after the update, so the new name shows.
    EXPECT_EQ(paged.cell(20, 1), QVariant(QStringLiteral("cambiato")));
}

TEST_F(PagedRecordset, CopiedRowsStayAsTheQueryFoundThem)
{
    // Ordered by name rather than by key, the rows are copied when the recordset opens. The
    // expected rows are therefore read before the changes, which must not show.
    const char* const query = "select id, name, amount from t order by name";
    const Reference before = readWhole(query);
    Recordset paged = connection.openRecordset(QString::fromUtf8(query));
    connection.execute(QStringLiteral("update t set name = 'cambiato' where id = 21"));
    connection.execute(QStringLiteral("delete from t where id = 31"));
    expectSame(paged, before, query);
}

TEST_F(PagedRecordset, TotalsEqualTheSumOfTheCells)
{
    for (const char* query : {"select id, name, amount from t where amount is not null order by id",
                              "select id, name, amount from t where amount is not null order by name"}) {
        const Recordset paged = connection.openRecordset(QString::fromUtf8(query));
        // Both the key-ordered and the name-ordered recordset must give the same sums for amount
        // and for id as a plain loop over readWhole.
        double expected = 0;
        double keys = 0;
        for (const std::vector<QVariant>& row : readWhole(query).rows) {
            expected += row[2].toDouble();
            keys += row[0].toDouble();
        }
        EXPECT_EQ(paged.columnTotal(2, plainNumber), expected) << query;
        EXPECT_EQ(paged.columnTotal(0, plainNumber), keys) << query;
    }
    // Two columns of one name each keep their own total.
    const char* const twoNames = "select id, amount as v, id * 2 as v from t where amount is not null order by id";
    double doubledKeys = 0;
    for (const std::vector<QVariant>& row : readWhole(twoNames).rows)
        doubledKeys += row[2].toDouble();
    EXPECT_EQ(connection.openRecordset(QString::fromUtf8(twoNames)).columnTotal(2, plainNumber), doubledKeys);
    // A value that is no number is converted from its row on; a missing one stops the total.
    run(QStringLiteral("update t set amount = '2,5' where id = 40"));
    const Recordset withText = connection.openRecordset(QStringLiteral("select id, amount from t where amount is not null order by id"));
    const auto commaNumber = [](const QVariant& value) { return plainNumber(value.toString().replace(QLatin1Char(','), QLatin1Char('.'))); };
    double expected = 0;
    for (const std::vector<QVariant>& row : readWhole("select id, amount from t where amount is not null order by id").rows)
        expected += commaNumber(row[1]);
    EXPECT_DOUBLE_EQ(withText.columnTotal(1, commaNumber), expected);
    // Without the filter, nulls from ids 5, 10 and so on are present, so plainNumber throws error
    // 94 and columnTotal lets it through.
    const Recordset withNull = connection.openRecordset(QStringLiteral("select id, amount from t order by id"));
    EXPECT_THROW(withNull.columnTotal(1, plainNumber), AppError);
}

TEST_F(PagedRecordset, PagesAreNotReadAfterTheConnectionCloses)
{
    auto owner = std::make_unique<SqliteConnection>();
    owner->open(file);
    owner->setPageRows(PageRows);
    const Recordset paged = owner->openRecordset(QStringLiteral("select id, name from t order by id"));
    // The recordset outlives its connection. The row count is kept, but the last row's page was
    // never read, so reading it throws AppError.
    owner.reset();
    EXPECT_EQ(paged.RecordCount(), TableRows);
    EXPECT_THROW(paged.cell(TableRows - 1, 1), AppError);
}

TEST_F(PagedRecordset, StatementsThatWriteRunOnceAndKeepTheirRows)
{
    // A statement with returning writes once when opened. Every name ends in exactly one '!', so
    // reading its 60 rows does not run it again.
    const Recordset returned = connection.openRecordset(QStringLiteral("update t set name = name || '!' returning id, name"));
    EXPECT_EQ(returned.RecordCount(), TableRows);
    EXPECT_EQ(readWhole("select count(*) from t where name like '%!' and name not like '%!!'").rows[0][0].toInt(), TableRows);
}

TEST_F(PagedRecordset, ColumnNamesComeWithoutRunningTheQuery)
{
    // columnNames only prepares the statement. Aliases appear as written, a delete with returning
    // removes nothing so the count stays 60, and an unknown table throws.
    EXPECT_EQ(connection.columnNames(QStringLiteral("select id, name as Nome from t")), (QStringList{"id", "Nome"}));
    // A statement that would write is only prepared.
    EXPECT_EQ(connection.columnNames(QStringLiteral("delete from t returning id")), QStringList{"id"});
    EXPECT_EQ(readWhole("select count(*) from t").rows[0][0].toInt(), TableRows);
    EXPECT_THROW(connection.columnNames(QStringLiteral("select * from nessuna")), AppError);
}

TEST_F(PagedRecordset, WrittenValuesOutliveTheirPageAndCountInTheTotal)
{
    Recordset paged = connection.openRecordset(QStringLiteral("select id, amount from t where amount is not null order by id"));
    // The total and old value are taken before the write, so the new total can be derived as
    // before - old + 1000.
    const double before = paged.columnTotal(1, plainNumber);
    const double old = paged.cell(30, 1).toDouble();
    // Row 30 is id 31, whose amount is 31 * 1.25 - 30 = 8.75. The written value must survive every
    // page being dropped and read again, appear in a visit, and replace the old value in the
    // total.
    paged.setCell(30, 1, 1000.0);
    for (int row = paged.RecordCount() - 1; row >= 0; --row)  // every page read again
        paged.cell(row, 0);
    EXPECT_EQ(paged.cell(30, 1).toDouble(), 1000.0);
    int visited = 0;
    // A visit from row 30 covering one row calls the callback exactly once, with the written
    // value.
    paged.visitRows(30, 1, [&](int row, std::span<const RowCell> cells) {
        EXPECT_EQ(row, 30);
        EXPECT_EQ(cells[1].toVariant().toDouble(), 1000.0);
        ++visited;
    });
    EXPECT_EQ(visited, 1);
    EXPECT_DOUBLE_EQ(paged.columnTotal(1, plainNumber), before - old + 1000.0);
}

// A visit longer than one run of the page query: rows deleted and changed
// after the query ran, in every run, keep their places.
TEST_F(PagedRecordset, VisitingALongResultReadsItInRunsOfKeys)
{
    // 40000 rows are far more than the page query covers in one run.
    constexpr int LongRows = 40000;
    run(QStringLiteral("create table long (id integer primary key, v text);"
                       "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1)"
                       " insert into long select i, 'riga ' || i from n;").arg(LongRows));
    const char* const query = "select id, v from long order by id";
    const Recordset paged = connection.openRecordset(QString::fromUtf8(query));
    // The ids with id % 5000 = 1 are 1, 5001 and so on up to 35001, eight rows, plus id 40000.
    // Their zero-based rows are the multiples of 5000 and row 39999, which the loop below matches.
    connection.execute(QStringLiteral("delete from long where id % 5000 = 1 or id = %1").arg(LongRows));
    connection.execute(QStringLiteral("update long set v = 'cambiata' where id % 7000 = 3"));
    // The current rows, with an empty two-cell row put back at each deleted place, so the indices
    // line up with the 40000 rows found when the query ran.
    Reference expected = readWhole("select id, v from long order by id");
    for (int row = 0; row < LongRows; ++row)
        if (row % 5000 == 0 || row == LongRows - 1)
            expected.rows.insert(expected.rows.begin() + row, std::vector<QVariant>(2));
    // RecordCount keeps the count from when the query ran, despite the nine deletions.
    ASSERT_EQ(paged.RecordCount(), LongRows);
    expectSameVisit(paged, expected, query);
}
