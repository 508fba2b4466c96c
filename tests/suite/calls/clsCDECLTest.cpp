/*
 * Tests clsCDECL, which loads a shared library by name, looks up a function, calls it with a list
 * of QVariant arguments and converts the result by a chosen return type. Pointers travel as
 * integer addresses. The bridge caches the library and function it resolved and exposes counts of
 * loads and lookups. It raises a ZeltError on each failure.
 */
#include "calls/clsCDECL.h"

#include <zeltwerk2010/ZeltError.h>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Library names as the dynamic loader resolves them on a glibc system.
const QString zlib = QStringLiteral("libz.so.1");
const QString libc = QStringLiteral("libc.so.6");

QVariant address(const void* p)
{
    // Passes a pointer as an unsigned integer, the form in which the bridge hands it to the C
    // function.
    return QVariant::fromValue(reinterpret_cast<quintptr>(p));
}

// Runs the call and returns the error it raised; fails when nothing is raised.
ZeltError raised(clsCDECL& bridge, const QString& dll, int returnType, const QString& function,
                 const QVariantList& params)
{
    try {
        bridge.CallFunc(dll, returnType, function, params);
    } catch (const ZeltError& error) {
        return error;
    }
    ADD_FAILURE() << "no error raised by " << function.toStdString();
    // Returns an error numbered 0 only after recording the failure, so the caller's comparisons
    // fail too.
    return ZeltError(0, {}, {});
}

} // namespace

TEST(clsCDECL, Crc32OfZlibGivesTheStandardChecksumAsLong)
{
    static const char data[] = "123456789";
    clsCDECL bridge;
    const QVariant crc = bridge.CallFunc(zlib, clsCDECL::retLong, QStringLiteral("crc32"),
                                         {0, address(data), 9});
    // A Long result is a 32-bit signed int, so this checksum reads as negative and is compared
    // through quint32.
    EXPECT_EQ(crc.metaType().id(), QMetaType::Int);
    EXPECT_EQ(static_cast<quint32>(crc.toInt()), 0xCBF43926u);

    // A running checksum goes back in as the Long it came out as, negative or not.
    QVariant running = 0;
    // Feeding each result back as crc32's first argument, over 1234 and then 56789, must give the
    // same value as one pass over all nine bytes.
    for (const char* part : {"1234", "56789"})
        running = bridge.CallFunc(zlib, clsCDECL::retLong, QStringLiteral("crc32"),
                                  {running, address(part), qint64(qstrlen(part))});
    EXPECT_EQ(running, crc);
}

TEST(clsCDECL, ReturnTypesConvertTheResult)
{
    static const char number[] = "2.5";
    clsCDECL bridge;
    // Each return type picks the QVariant type: Byte gives quint8, Integer qint16, Currency
    // qint64, Double double, and None an invalid QVariant.
    EXPECT_EQ(bridge.CallFunc(libc, clsCDECL::retByte, QStringLiteral("toupper"), {int('a')}),
              QVariant::fromValue(quint8('A')));
    EXPECT_EQ(bridge.CallFunc(libc, clsCDECL::retInteger, QStringLiteral("abs"), {-300}),
              QVariant::fromValue(qint16(300)));
    EXPECT_EQ(bridge.CallFunc(libc, clsCDECL::retCurrency, QStringLiteral("llabs"), {qint64(-5000000000)}),
              QVariant::fromValue(qint64(5000000000)));
    EXPECT_EQ(bridge.CallFunc(libc, clsCDECL::retDouble, QStringLiteral("atof"), {address(number)}),
              QVariant::fromValue(2.5));
    EXPECT_FALSE(bridge.CallFunc(libc, clsCDECL::retNone, QStringLiteral("srand"), {1}).isValid());
}

TEST(clsCDECL, LastErrorIsTheErrnoOfTheLastCall)
{
    static const char huge[] = "99999999999999999999999";
    static const char small[] = "12";
    clsCDECL bridge;
    // strtol sets errno to ERANGE when the number overflows.
    bridge.CallFunc(libc, clsCDECL::retLong, QStringLiteral("strtol"), {address(huge), 0, 10});
    EXPECT_EQ(bridge.LastError(), ERANGE);
    // strtol leaves errno untouched on success, so the 0 here shows that LastError does not carry
    // over from the earlier call.
    EXPECT_EQ(bridge.CallFunc(libc, clsCDECL::retLong, QStringLiteral("strtol"), {address(small), 0, 10}), 12);
    EXPECT_EQ(bridge.LastError(), 0);
}

TEST(clsCDECL, RepeatedCallsReuseTheCachedLibraryAndFunction)
{
    static const char data[] = "Wikipedia";
    clsCDECL bridge;
    bridge.CallFunc(zlib, clsCDECL::retLong, QStringLiteral("crc32"), {0, address(data), 9});
    // The upper-case name hits the cached library, so library names compare without regard to
    // case.
    bridge.CallFunc(QStringLiteral("LIBZ.SO.1"), clsCDECL::retLong, QStringLiteral("crc32"), {0, address(data), 9});
    EXPECT_EQ(bridge.LibraryLoadCount(), 1);
    EXPECT_EQ(bridge.FunctionResolveCount(), 1);

    const QVariant adler = bridge.CallFunc(zlib, clsCDECL::retLong, QStringLiteral("adler32"), {1, address(data), 9});
    EXPECT_EQ(adler.toInt(), 0x11E60398);
    EXPECT_EQ(bridge.LibraryLoadCount(), 1);
    EXPECT_EQ(bridge.FunctionResolveCount(), 2);

    // Another library loads and resolves again, even under a name seen before.
    bridge.CallFunc(libc, clsCDECL::retLong, QStringLiteral("abs"), {-1});
    bridge.CallFunc(zlib, clsCDECL::retLong, QStringLiteral("abs"), {-1});
    EXPECT_EQ(bridge.LibraryLoadCount(), 3);
    EXPECT_EQ(bridge.FunctionResolveCount(), 4);
}

TEST(clsCDECL, FailuresRaiseTheirErrors)
{
    clsCDECL bridge;
    // Each row pairs a bad call with the number, source and description of the error it raises.
    // The rows cover an unloadable library, names that are not found (#1 among them), 17 arguments
    // and return type 7.
    struct Case {
        QString dll;
        int returnType;
        QString function;
        int paramCount;
        qint32 number;
        QString source;
        QString description;
    } cases[] = {
        {QStringLiteral("libno-such-library.so"), 2, QStringLiteral("crc32"), 0, -2147221504,
         QStringLiteral("cCallFunc2.CallFunc"), QStringLiteral("DLL failed load")},
        {zlib, 2, QStringLiteral("no_such_function"), 0, -2147221503, QStringLiteral("cCallFunc2.CallFunc"),
         QStringLiteral("Function not found")},
        {zlib, 2, QStringLiteral("#1"), 0, -2147221503, QStringLiteral("cCallFunc2.CallFunc"),
         QStringLiteral("Function not found")},
        {zlib, 2, QStringLiteral("crc32"), 17, -2147221502, QStringLiteral("cCallFunc2.CallFunc"),
         QStringLiteral("Too many parameters")},
        {zlib, 7, QStringLiteral("crc32"), 3, -2147221500, QStringLiteral("cCallFunc2.CallCommon"),
         QStringLiteral("Unknown return type")},
    };
    // Each case passes paramCount zeros. The source tells the step that failed: CallFunc for
    // loading, lookup and argument count, and CallCommon for the return type.
    for (const Case& c : cases) {
        const ZeltError error = raised(bridge, c.dll, c.returnType, c.function, QVariantList(c.paramCount, 0));
        EXPECT_EQ(error.number(), c.number) << c.function.toStdString();
        EXPECT_EQ(error.source(), c.source);
        EXPECT_EQ(error.description(), c.description);
    }
}

TEST(clsCDECL, SixteenArgumentsAreAccepted)
{
    clsCDECL bridge;
    // Sixteen is the most arguments accepted, and abs reads only the first, -7.
    EXPECT_EQ(bridge.CallFunc(libc, clsCDECL::retLong, QStringLiteral("abs"), QVariantList(16, -7)), 7);
}

TEST(clsCDECL, FailedLoadKeepsTheCachedLibrary)
{
    static const char data[] = "123456789";
    clsCDECL bridge;
    bridge.CallFunc(zlib, clsCDECL::retLong, QStringLiteral("crc32"), {0, address(data), 9});
    // A failed load from another path must not evict the zlib handle cached by the first call.
    EXPECT_EQ(raised(bridge, QStringLiteral("/nonexistent/libz.so"), 2, QStringLiteral("crc32"), {}).number(),
              -2147221504);
    const QVariant crc = bridge.CallFunc(zlib, clsCDECL::retLong, QStringLiteral("crc32"), {0, address(data), 9});
    EXPECT_EQ(static_cast<quint32>(crc.toInt()), 0xCBF43926u);
    // Both counts stay at 1, so neither the failed load nor the second crc32 call loaded or
    // resolved anything again.
    EXPECT_EQ(bridge.LibraryLoadCount(), 1);
    EXPECT_EQ(bridge.FunctionResolveCount(), 1);
}
