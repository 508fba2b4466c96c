// The storage layer's preconditions run in the test build: a caller that
// breaks one stops there, where SQLite would drop the value without a word.
#include "core/storage/SqliteConnection.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {
class StorageChecksDeathTest : public ::testing::Test {
protected:
    StorageChecksDeathTest()
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");  // Qt runs threads of its own
        connection.open(dir.filePath(QStringLiteral("checks.db3")));
    }
    QTemporaryDir dir;
    SqliteConnection connection;
};
}  // namespace

TEST_F(StorageChecksDeathTest, BindingPastTheLastMarkStops)
{
    PreparedStatement statement = connection.prepare(QStringLiteral("select ?"));
    EXPECT_DEATH(statement.bind(2, qint64(1)), "invariant broken: slot >= 1");
}

TEST_F(StorageChecksDeathTest, ReadingAColumnWithNoRowCurrentStops)
{
    PreparedStatement statement = connection.prepare(QStringLiteral("select 1"));
    EXPECT_DEATH(statement.int64At(0), "invariant broken: column >= 0");
}
