// The program's connection reads the database file in chunks; what it reads
// must always be what the file holds now, whoever changed it.
#include "core/storage/ReadAheadVfs.h"
#include "core/storage/SqliteConnection.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>

namespace {
// Rows enough for the table to span several read-ahead chunks.
constexpr int TableRows = 4000;
constexpr int TextBytes = 300;
constexpr int Tail = 50;
constexpr int HeldRows = TableRows * 2;  // the whole result kept in memory, read once

class ReadAhead : public ::testing::Test {
protected:
    ReadAhead()
    {
        file = dir.filePath(QStringLiteral("big.db3"));
        other = openOther();
        exec("create table big (id integer primary key, v integer, t text)");
        exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                            "insert into big select i, i, printf('%%0%2d', i) from n")
                 .arg(TableRows)
                 .arg(TextBytes));
    }
    ~ReadAhead() override { sqlite3_close(other); }

    sqlite3* openOther() const
    {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        return db;
    }

    // A change made by another program's connection.
    void exec(const QString& sql) const
    {
        ASSERT_EQ(sqlite3_exec(other, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sql.toStdString();
    }

    // What the other connection finds: the values of the rows from first on, in order.
    std::vector<qint64> valuesFound(int first = 1) const
    {
        std::vector<qint64> values;
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(other, query(first).constData(), -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW)
            values.push_back(sqlite3_column_int64(statement, 0) * 1000 + sqlite3_column_int64(statement, 1));
        sqlite3_finalize(statement);
        return values;
    }

    static QByteArray query(int first) { return "select v, length(t) from big where id >= " + QByteArray::number(first) + " order by id"; }

    static std::vector<qint64> valuesRead(SqliteConnection& connection, int first = 1)
    {
        const Recordset rows = connection.openRecordset(QString::fromLatin1(query(first)));
        std::vector<qint64> values;
        for (int r = 0; r < rows.RecordCount(); ++r)
            values.push_back(rows.cell(r, 0).toLongLong() * 1000 + rows.cell(r, 1).toLongLong());
        return values;
    }

    QTemporaryDir dir;
    QString file;
    sqlite3* other = nullptr;
};
}  // namespace

TEST_F(ReadAhead, ReadsWhatOthersChangedBetweenQueries)
{
    for (const char* journal : {"pragma journal_mode = delete", "pragma journal_mode = wal"}) {
        exec(QString::fromLatin1(journal));
        SqliteConnection connection;
        connection.open(file);
        connection.setPageRows(HeldRows);
        ASSERT_EQ(valuesRead(connection), valuesFound()) << journal;
        // Changes at the start, the middle and the end of the file (the log
        // copied into it while the connection keeps it open); the last rows
        // are read first, where the last chunk read was.
        exec(QStringLiteral("update big set v = -v where id % 997 = 1 or id > %1").arg(TableRows - Tail));
        exec(QStringLiteral("delete from big where id between 1500 and 1600"));
        exec(QStringLiteral("pragma wal_checkpoint(truncate)"));
        EXPECT_EQ(valuesRead(connection, TableRows - Tail), valuesFound(TableRows - Tail)) << journal;
        EXPECT_EQ(valuesRead(connection), valuesFound()) << journal;
        // And its own changes, read back at once.
        connection.execute(QStringLiteral("update big set v = 7 where id % 3 = 0"));
        EXPECT_EQ(valuesRead(connection), valuesFound()) << journal;
    }
}

namespace {
constexpr int Page = 4096;
constexpr int FilePages = 3 * ReadAheadVfs::ChunkBytes / Page + 5;  // the last chunk is a short one

QByteArray pageOf(int number, char fill) { return QByteArray(Page, fill) + QByteArray::number(number); }

// The database file itself, opened through the program's file access as
// SQLite opens it, with another program writing to it directly.
class ReadAheadFile : public ::testing::Test {
protected:
    ReadAheadFile()
    {
        path = dir.filePath(QStringLiteral("raw.db3"));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        for (int p = 0; p < FilePages; ++p)
            out.write(pageOf(p, 'a').left(Page));
        out.close();
        vfs = sqlite3_vfs_find(ReadAheadVfs::name());
        EXPECT_NE(vfs, nullptr);
        name = sqlite3_create_filename(QFile::encodeName(path).constData(), "", "", 0, nullptr);
        memory.resize(size_t(vfs->szOsFile));
        file = reinterpret_cast<sqlite3_file*>(memory.data());
        int flags = 0;
        EXPECT_EQ(vfs->xOpen(vfs, name, file, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READWRITE, &flags), SQLITE_OK);
    }
    ~ReadAheadFile() override
    {
        if (file->pMethods)
            file->pMethods->xClose(file);
        sqlite3_free_filename(name);
    }

    QByteArray readPage(int number) const
    {
        QByteArray page(Page, '\0');
        EXPECT_EQ(file->pMethods->xRead(file, page.data(), Page, sqlite3_int64(number) * Page), SQLITE_OK);
        return page;
    }

    void otherProgramWrites(int number, char fill) const
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::ReadWrite));
        out.seek(qint64(number) * Page);
        out.write(pageOf(number, fill).left(Page));
    }

    QTemporaryDir dir;
    QString path;
    sqlite3_vfs* vfs = nullptr;
    sqlite3_filename name = nullptr;
    std::vector<char> memory;
    sqlite3_file* file = nullptr;
};
}  // namespace

TEST_F(ReadAheadFile, ReadsGiveTheFileBytesInAnyOrder)
{
    ASSERT_EQ(file->pMethods->xLock(file, SQLITE_LOCK_SHARED), SQLITE_OK);
    for (const int p : {0, 1, 2, 3, 70, 5, 4, FilePages - 3, FilePages - 2, FilePages - 1, 64, 65, 66})
        EXPECT_EQ(readPage(p), pageOf(p, 'a').left(Page)) << p;
    // Past the end SQLite expects a short read filled with zeros.
    QByteArray beyond(Page, 'x');
    EXPECT_EQ(file->pMethods->xRead(file, beyond.data(), Page, sqlite3_int64(FilePages) * Page), SQLITE_IOERR_SHORT_READ);
    EXPECT_EQ(beyond, QByteArray(Page, '\0'));
}

TEST_F(ReadAheadFile, ChunksDoNotOutliveTheLockTheyWereReadUnderNorAWrite)
{
    ASSERT_EQ(file->pMethods->xLock(file, SQLITE_LOCK_SHARED), SQLITE_OK);
    readPage(1);
    readPage(2);  // runs on: the pages after it are read ahead
    ASSERT_EQ(file->pMethods->xUnlock(file, SQLITE_LOCK_NONE), SQLITE_OK);
    otherProgramWrites(3, 'b');
    ASSERT_EQ(file->pMethods->xLock(file, SQLITE_LOCK_SHARED), SQLITE_OK);
    EXPECT_EQ(readPage(3), pageOf(3, 'b').left(Page));

    const QByteArray written = pageOf(4, 'w').left(Page);
    ASSERT_EQ(file->pMethods->xWrite(file, written.constData(), Page, sqlite3_int64(4) * Page), SQLITE_OK);
    EXPECT_EQ(readPage(4), written);
}

TEST_F(ReadAheadFile, NothingIsReadAheadOnceTheFileSharesMemory)
{
    ASSERT_EQ(file->pMethods->xLock(file, SQLITE_LOCK_SHARED), SQLITE_OK);
    void volatile* shared = nullptr;
    ASSERT_EQ(file->pMethods->xShmMap(file, 0, 32768, 1, &shared), SQLITE_OK);
    readPage(1);
    readPage(2);
    otherProgramWrites(3, 'c');  // a checkpoint of another connection, under our lock
    EXPECT_EQ(readPage(3), pageOf(3, 'c').left(Page));
    file->pMethods->xShmUnmap(file, 1);
}
