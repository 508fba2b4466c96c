/*
 * Exercises clsStrAppend, a string builder that keeps appended text in a bounded number of
 * fixed-size pages and joins them when Value is read. The tests drive it through Append, Flush,
 * ReleaseMemory and the two size setters, checking Value and Length after each step. They also
 * check that a Value read earlier keeps its text after later appends. Invalid sizes must raise a
 * ZeltError with source clsStrAppend and leave the sizes and text unchanged. The same members are
 * then reached by name through Qt's meta-object system.
 */
#include <zeltwerk2010/ZeltError.h>
#include <zeltwerk2010/clsStrAppend.h>

#include <gtest/gtest.h>

#include <QMetaClassInfo>
#include <QVariant>

#include <functional>

namespace {

// A builder with pages of four characters, so page boundaries are easy to reach.
struct SmallPages : ::testing::Test {
    // The page size is given in bytes, and 8 bytes hold four 16-bit QChar characters, so the
    // six-character append below already spans two pages.
    SmallPages() { builder.setBufferPageSize(8); }
    clsStrAppend builder;
};

// Runs action and returns the ZeltError it throws. If nothing is thrown, the test is marked failed
// and a ZeltError numbered 0 is returned, so the caller can still compare its fields. Other
// exception types are not caught here.
ZeltError raised(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ZeltError& error) {
        return error;
    }
    ADD_FAILURE() << "no error raised";
    return ZeltError(0, {}, {});
}

} // namespace

TEST(clsStrAppend, FreshBuilderIsEmptyWithDefaultCapacity)
{
    clsStrAppend builder;
    EXPECT_EQ(builder.Length(), 0);
    EXPECT_EQ(builder.Value(), QString());
    // The defaults are 4096 pages and a page size of 65536, in the same byte units that
    // setBufferPageSize takes.
    EXPECT_EQ(builder.BufferPages(), 4096);
    EXPECT_EQ(builder.BufferPageSize(), 65536);
}

TEST_F(SmallPages, AppendsFillPagesAndJoinInValue)
{
    builder.Append(QStringLiteral("abcdef"));
    EXPECT_EQ(builder.Value(), QStringLiteral("abcdef"));
    EXPECT_EQ(builder.Length(), 6);

    // Flush empties the builder, so each block starts from nothing; three two-character appends
    // then fill one and a half four-character pages.
    builder.Flush();
    for (int i = 0; i < 3; ++i)
        builder.Append(QStringLiteral("ab"));
    EXPECT_EQ(builder.Value(), QStringLiteral("ababab"));

    // A piece longer than a page is cut into page-sized pieces.
    builder.Flush();
    builder.Append(QStringLiteral("x"));
    builder.Append(QStringLiteral("0123456789"));
    // An empty piece adds nothing: 1 + 10 + 0 + 2 gives a Length of 13.
    builder.Append(QString());
    builder.Append(QStringLiteral("yz"));
    EXPECT_EQ(builder.Value(), QStringLiteral("x0123456789yz"));
    EXPECT_EQ(builder.Length(), 13);
}

TEST_F(SmallPages, FlushAndReleaseMemoryRewind)
{
    builder.Append(QStringLiteral("abcdefghij"));
    builder.Flush();
    EXPECT_EQ(builder.Value(), QString());
    EXPECT_EQ(builder.Length(), 0);
    builder.Append(QStringLiteral("x"));
    EXPECT_EQ(builder.Value(), QStringLiteral("x"));

    builder.Append(QStringLiteral("abcdefghij"));
    // ReleaseMemory empties the text as Flush does, and the page count stays at its configured
    // 4096.
    builder.ReleaseMemory();
    EXPECT_EQ(builder.Value(), QString());
    builder.Append(QStringLiteral("x"));
    EXPECT_EQ(builder.Value(), QStringLiteral("x"));
    EXPECT_EQ(builder.BufferPages(), 4096);
}

TEST_F(SmallPages, ValueReadEarlierStaysUnchanged)
{
    builder.Append(QStringLiteral("abc"));
    const QString first = builder.Value();
    builder.Append(QStringLiteral("defgh"));
    const QString second = builder.Value();
    builder.Flush();
    builder.Append(QStringLiteral("XYZ"));
    EXPECT_EQ(first, QStringLiteral("abc"));
    EXPECT_EQ(second, QStringLiteral("abcdefgh"));
    EXPECT_EQ(builder.Value(), QStringLiteral("XYZ"));

    // The builder's own text appended to itself.
    builder.Append(builder.Value());
    builder.Append(builder.Value());
    EXPECT_EQ(builder.Value(), QStringLiteral("XYZXYZXYZXYZ"));
}

TEST_F(SmallPages, TextBeyondTheCapacityIsDropped)
{
    // Two pages of four characters cap the text at 8. abc takes 3, only defgh of the next piece
    // fits, and l is dropped entirely.
    builder.setBufferPages(2);
    builder.Append(QStringLiteral("abc"));
    builder.Append(QStringLiteral("defghijk"));
    builder.Append(QStringLiteral("l"));
    EXPECT_EQ(builder.Value(), QStringLiteral("abcdefgh"));
    EXPECT_EQ(builder.Length(), 8);

    // Shrinking below the page being filled keeps the pages that remain.
    builder.setBufferPages(1);
    EXPECT_EQ(builder.Value(), QStringLiteral("abcd"));
    builder.setBufferPages(3);
    builder.Append(QStringLiteral("XY"));
    EXPECT_EQ(builder.Value(), QStringLiteral("abcdXY"));
}

TEST_F(SmallPages, PageSizeChangeKeepsTheText)
{
    builder.Append(QStringLiteral("abcdefghij"));
    builder.setBufferPageSize(6);
    EXPECT_EQ(builder.Value(), QStringLiteral("abcdefghij"));
    // An odd size holds its whole characters only.
    builder.setBufferPageSize(7);
    builder.Append(QStringLiteral("klm"));
    EXPECT_EQ(builder.Value(), QStringLiteral("abcdefghijklm"));
    EXPECT_EQ(builder.Length(), 13);
}

TEST(clsStrAppend, InvalidSizesRaiseAndChangeNothing)
{
    clsStrAppend builder;
    builder.Append(QStringLiteral("kept"));
    struct Case {
        std::function<void()> action;
        qint32 number;
        QString description;
    } cases[] = {
        {[&] { builder.setBufferPages(0); }, 7776, QStringLiteral("Buffer must contain at least one page")},
        {[&] { builder.setBufferPages(-3); }, 7776, QStringLiteral("Buffer must contain at least one page")},
        {[&] { builder.setBufferPageSize(-1); }, 7777,
         QStringLiteral("Buffer page size must be larger than zero characters")},
        {[&] { builder.setBufferPageSize(0); }, 7777,
         QStringLiteral("Buffer page size must be larger than zero characters")},
        // One byte holds no character: a page that could take nothing would never fill.
        {[&] { builder.setBufferPageSize(1); }, 7777,
         QStringLiteral("Buffer page size must be larger than zero characters")},
    };
    // Every invalid call must throw with the expected number, source and description. The checks
    // after the loop show that none of the five changed the sizes or the text.
    for (const Case& c : cases) {
        const ZeltError error = raised(c.action);
        EXPECT_EQ(error.number(), c.number);
        EXPECT_EQ(error.source(), QStringLiteral("clsStrAppend"));
        EXPECT_EQ(error.description(), c.description);
    }
    EXPECT_EQ(builder.BufferPages(), 4096);
    EXPECT_EQ(builder.BufferPageSize(), 65536);
    EXPECT_EQ(builder.Value(), QStringLiteral("kept"));
}

TEST(clsStrAppend, MembersWorkLateBoundByName)
{
    clsStrAppend builder;
    // setProperty returns true here because BufferPageSize is a declared property, written in the
    // same byte units as the setter.
    EXPECT_TRUE(builder.setProperty("BufferPageSize", 8));
    for (const char* piece : {"ab", "cde", "f"})
        QMetaObject::invokeMethod(&builder, "Append", Q_ARG(QString, QString::fromLatin1(piece)));
    EXPECT_EQ(builder.property("Value").toString(), QStringLiteral("abcdef"));
    EXPECT_EQ(builder.property("Length").toLongLong(), 6);
    // The DefaultProperty class-info entry must carry the string Value.
    EXPECT_STREQ(builder.metaObject()->classInfo(builder.metaObject()->indexOfClassInfo("DefaultProperty")).value(),
                 "Value");
}
