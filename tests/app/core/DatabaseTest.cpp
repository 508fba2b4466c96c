/*
 * Tests the application's database helpers against a SQLite file in the fixture's folder. They
 * cover opening and closing the shared connection, reading rows through the global recordset,
 * reporting failures through the recorded prompts, backups and their file names, read-only scopes
 * and foreign keys. Tests that need tables create them with sql before OpenDb and check the stored
 * data with scalar.
 */
#include "../../support/AppFixture.h"

#include "core/basGeneralCustom.h"

#include <QDateTime>
#include <QDir>

class Database : public AppFixture {};

TEST_F(Database, OpenDbTwiceKeepsOneConnection)
{
    OpenDb();
    SqliteConnection* first = gDbConnection.get();
    ASSERT_NE(first, nullptr);
    // A second OpenDb keeps the same connection object. The path is the application folder, ending
    // in exactly one slash, plus the database file name.
    OpenDb();
    EXPECT_EQ(gDbConnection.get(), first);
    EXPECT_EQ(gDbPath, dbPath());
    EXPECT_EQ(gDbPath, gAppPath + "vantrelo.db3");
    EXPECT_TRUE(gAppPath.endsWith('/'));
    EXPECT_FALSE(gAppPath.endsWith("//"));
}

TEST_F(Database, CloseDbBeforeAnyQueryOrTwiceIsSilent)
{
    // CloseDb with nothing open, and again after a close, must show no prompt.
    CloseDb();
    OpenDb();
    gRsOpen("select 1 as uno");
    CloseDb();
    CloseDb();
    EXPECT_TRUE(prompts->prompts().empty());
}

TEST_F(Database, QueryReadsRowsColumnsAndNulls)
{
    sql("create table t (id integer primary key, nome text); insert into t (nome) values ('a'), (null);");
    OpenDb();
    // Resetting gRs makes the rows come from this query alone. The alias becomes the field name,
    // fields are reached by index or by name, and a SQL null reads as a null value. Two MoveNext
    // calls over two rows reach Eof.
    gRs = Recordset();
    gRsOpen("select id, nome as Denominazione from t order by id");
    ASSERT_EQ(gRs.RecordCount(), 2);
    EXPECT_EQ(gRs.Fields()[1].Name(), "Denominazione");
    EXPECT_EQ(gRs.Fields()["Denominazione"].Value().toString(), "a");
    gRs.MoveNext();
    EXPECT_TRUE(gRs.Fields()["Denominazione"].Value().isNull());
    gRs.MoveNext();
    EXPECT_TRUE(gRs.Eof());
}

TEST_F(Database, QueryOnMissingTableReportsOnceAndKeepsResultSet)
{
    OpenDb();
    gRsOpen("select 7 as x");
    // The failing query is reported once, with its error number, the SQLite text and the procedure
    // name. gRs still holds the row of the query before it.
    gRsOpen("select * from tabella_assente");
    ASSERT_EQ(prompts->messages().size(), 1);
    EXPECT_EQ(prompts->messages()[0],
              "Errore n. 1 (no such table: tabella_assente) nalla procedura gRsOpen del Modulo basGeneral");
    EXPECT_EQ(prompts->prompts()[0].style, 48);
    EXPECT_EQ(prompts->prompts()[0].title, "Vantrelo");
    EXPECT_EQ(gRs.Fields()["x"].Value().toInt(), 7);
}

TEST_F(Database, RejectedStatementIsSilentAndChangesNothing)
{
    sql("create table t (a text); insert into t values ('x');");
    OpenDb();
    // Both statements fail, one on an existing table and one on a missing table, yet neither shows
    // a prompt. The existing table keeps its single column a.
    gDbExecute("create table t (b integer)");
    gDbExecute("insert into tabella_assente values (1)");
    EXPECT_TRUE(prompts->prompts().empty());
    EXPECT_EQ(scalar("select group_concat(name) from pragma_table_info('t')"), "a");
}

TEST_F(Database, StatementWithoutConnectionIsReported)
{
    // Without OpenDb there is no connection, and the statement is reported with number 91.
    gDbExecute("create table t (a)");
    ASSERT_EQ(prompts->messages().size(), 1);
    EXPECT_TRUE(prompts->messages()[0].startsWith("Errore n. 91 ("));
    EXPECT_TRUE(prompts->messages()[0].endsWith(") nalla procedura gDbExecute del Modulo basGeneral"));
}

TEST_F(Database, UnopenableFileShowsConnectionMessage)
{
    // A folder with the database's name makes the file impossible to open, and the failure shows
    // exactly one prompt with the connection message.
    QDir(m_dir.path()).mkdir("vantrelo.db3");  // a folder where the file should be
    OpenDb();
    ASSERT_EQ(prompts->prompts().size(), 1);
    EXPECT_EQ(prompts->prompts()[0].text, "Impossibile connettersi al database");
    EXPECT_EQ(prompts->prompts()[0].style, 16);
    OpenDb();  // the object exists: no second attempt, no second message
    EXPECT_EQ(prompts->prompts().size(), 1);
}

TEST_F(Database, BackupIsACompleteCopyThatNeverReplaces)
{
    sql("create table t (a integer); insert into t values (1), (2), (3);");
    OpenDb();
    QTemporaryDir target;
    const QString copy = target.filePath("vantrelo.db3");
    // The backup holds all three rows. A second backup onto the existing file fails, and the old
    // copy keeps three rows with no other file left beside it.
    ASSERT_TRUE(BackupDatabase(copy));
    EXPECT_EQ(scalar(copy, "select count(*) from t"), "3");

    gDbExecute("insert into t values (4)");
    EXPECT_FALSE(BackupDatabase(copy));
    EXPECT_EQ(scalar(copy, "select count(*) from t"), "3");
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files), QStringList{"vantrelo.db3"});  // no temporary left
}

TEST_F(Database, DamagedCopyIsNeverPutInPlace)
{
    // Pages of a table and its index that SQLite copies without reading them.
    sql("create table t (a integer, b text); create index tb on t (b);"
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000) "
        "insert into t select i, printf('riga %05d', i) from n;");
    // Page size and page count locate the page before the last at offset (pages - 2) * pageSize,
    // which is then overwritten with one repeated byte.
    const qint64 pageSize = scalar("pragma page_size").toLongLong();
    const qint64 pages = scalar("pragma page_count").toLongLong();
    ASSERT_GT(pages, 4);
    QFile file(dbPath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek((pages - 2) * pageSize));
    file.write(QByteArray(pageSize, '\xA5'));
    file.close();

    OpenDb();
    QTemporaryDir target;
    // The backup must notice the damage and fail, even though the connection opened.
    EXPECT_FALSE(BackupDatabase(target.filePath("vantrelo.db3")));
    EXPECT_TRUE(QDir(target.path()).entryList(QDir::Files).isEmpty()) << "neither the copy nor a temporary is left";
}

TEST_F(Database, BackupNamesNeverRepeat)
{
    OpenDb();
    QTemporaryDir target;
    const QString folder = target.path() + '/';
    const QDateTime moment(QDate(2026, 12, 13), QTime(14, 30, 5));
    // The plain name is used while it is free. After that comes a name with the moment's date and
    // time, then the same name with -2 and then -3. After each name is created, the next call must
    // return one that does not exist yet.
    EXPECT_EQ(backupFilePath(folder, moment), folder + "vantrelo.db3");
    for (const char* taken : {"vantrelo.db3", "vantrelo-20261213-143005.db3", "vantrelo-20261213-143005-2.db3"}) {
        QFile(folder + taken).open(QIODevice::WriteOnly);
        EXPECT_FALSE(QFile::exists(backupFilePath(folder, moment))) << taken;
    }
    EXPECT_EQ(backupFilePath(folder, moment), folder + "vantrelo-20261213-143005-3.db3");
}

TEST_F(Database, BackupIntoMissingFolderFailsWithoutFiles)
{
    OpenDb();
    // A missing target folder is not created, so the backup fails.
    EXPECT_FALSE(BackupDatabase(path("assente/vantrelo.db3")));
    EXPECT_FALSE(QDir(path("assente")).exists());
}

TEST_F(Database, StatementThatCannotRunIsReported)
{
    sql("create table t (a integer);");
    OpenDb();
    sqlite3* other = nullptr;
    // A second connection holds an exclusive transaction, so the insert fails as locked. The
    // failure is reported once with number 5, and no row is added.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(dbPath()).constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
    gDbExecute("insert into t values (1)");
    sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(prompts->messages(),
              QStringList{"Errore n. 5 (database is locked) nalla procedura gDbExecute del Modulo basGeneral"});
    EXPECT_EQ(scalar("select count(*) from t"), "0");
}

TEST_F(Database, ReadOnlyQueriesRefuseEveryChangeUntilTheScopeEnds)
{
    sql("create table t (id integer primary key, nome text); insert into t (nome) values ('a'), ('b');");
    OpenDb();
    SqliteConnection& connection = *gDbConnection;
    {
        const ReadOnlyQueries readOnly(&connection);
        EXPECT_EQ(connection.openRecordset("select count(*) from t").cell(0, 0).toInt(), 2);
        for (const char* query : {"delete from t", "update t set nome = 'x' returning id", "insert into t (nome) values ('c')",
                                  "select 1; delete from t", "select 1;; select 2", "drop table t", "pragma query_only = 0",
                                  "attach ':memory:' as altro", "begin", "create temp table u (x)"}) {
            try {
                connection.openRecordset(query);
                ADD_FAILURE() << "ran: " << query;
            } catch (const AppError& error) {
                EXPECT_EQ(error.number(), 23) << query;
            }
        }
        EXPECT_EQ(connection.openRecordset("select 1 -- nota finale\n ;  ").RecordCount(), 1);
    }
    EXPECT_EQ(scalar("select group_concat(nome) from t"), "a,b");
    connection.execute("insert into t (nome) values ('c')");  // writes again after the scope
    EXPECT_EQ(scalar("select count(*) from t"), "3");
}

TEST_F(Database, ForeignKeysKeepMovementsWithTheirAccount)
{
    sql("create table Anagrafica (ANAGRAFICAID integer primary key, Cognome text);"
        "create table Pagamenti (PagamentiID integer primary key, ANAGRAFICAID integer references Anagrafica (ANAGRAFICAID));"
        "insert into Anagrafica values (1, 'Banca Uno'), (2, 'Banca Due'); insert into Pagamenti values (1, 1);");
    OpenDb();
    qint64 rows = -1;
    // Deleting an account that payments reference fails with zero rows changed, and a payment for
    // a missing account is refused. An account with no payments deletes with one row. None of
    // these refusals shows a message.
    EXPECT_FALSE(gDbExecute("DELETE From Anagrafica WHERE ANAGRAFICAID = 1", &rows));
    EXPECT_EQ(rows, 0);
    EXPECT_FALSE(gDbExecute("insert into Pagamenti values (2, 9)"));
    EXPECT_TRUE(gDbExecute("DELETE From Anagrafica WHERE ANAGRAFICAID = 2", &rows));
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(scalar("select group_concat(ANAGRAFICAID) from Anagrafica"), "1");
    EXPECT_EQ(scalar("select group_concat(PagamentiID) from Pagamenti"), "1");
    EXPECT_TRUE(prompts->messages().isEmpty());
}
