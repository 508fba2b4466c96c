/*
 * Tests the Recordset result type built from column names and rows. Its cursor starts on the first
 * row and reaches Eof after the last. Fields are looked up by index or by name without regard to
 * case. Reads of a closed, past-the-end or unknown field raise AppError, and copies share one
 * state, so one copy sees another's Close and writes.
 */
#include "core/AppError.h"
#include "core/storage/Recordset.h"

#include <gtest/gtest.h>

TEST(Recordset, CursorStartsOnFirstRowAndCountIsKnown)
{
    Recordset rs({"Id", "Nome"}, {{1, "a"}, {2, QVariant()}});
    EXPECT_EQ(rs.RecordCount(), 2);
    EXPECT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Fields().Count(), 2);
    EXPECT_EQ(rs.Fields()[0].Value().toInt(), 1);
    EXPECT_EQ(rs.Fields()["nome"].Name(), "Nome");  // names match without regard to case
    rs.MoveNext();
    EXPECT_TRUE(rs.Fields()["Nome"].Value().isNull());
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    EXPECT_THROW(rs.Fields()[0].Value(), AppError);  // no current row after the last
}

TEST(Recordset, EmptyResultIsAtEofAtOnce)
{
    Recordset rs({"conteggio"}, {});
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(rs.RecordCount(), 0);
}

TEST(Recordset, ClosedResultRaisesOnReadsAndOnSecondClose)
{
    Recordset fresh;
    // A default-constructed Recordset counts as closed, so even Eof and a first Close raise.
    EXPECT_THROW(fresh.Eof(), AppError);
    EXPECT_THROW(fresh.Close(), AppError);

    Recordset rs({"a"}, {{1}});
    Recordset holder = rs;  // every holder sees the same result set
    rs.Close();
    EXPECT_FALSE(holder.isOpen());
    EXPECT_THROW(holder.Close(), AppError);
    EXPECT_THROW(rs.Fields()["zzz"], AppError);
}

TEST(Recordset, UnknownColumnRaises)
{
    Recordset rs({"a"}, {{1}});
    EXPECT_THROW(rs.Fields()["b"], AppError);
    // Index 1 is past the single column, so index lookups are range-checked like name lookups.
    EXPECT_THROW(rs.Fields()[1], AppError);
}

TEST(Recordset, WrittenValueIsSeenByEveryHolder)
{
    Recordset rs({"a"}, {{1}});
    Recordset holder = rs;
    rs.Fields()["a"].setValue(QStringLiteral("nuovo"));
    EXPECT_EQ(holder.Fields()[0].Value().toString(), "nuovo");
}
