// The zwcall tool as a person runs it: one JSON line out, exit codes 0, 1 and 2.
#include "ZwCallRun.h"

#include <gtest/gtest.h>

// A plain numeric word becomes a number argument (NumToWordX 0 prints [0]), while a quoted one
// stays text. GetTimeLong gives 1*3600 + 30*60 + 15 = 5415 seconds.
TEST(ZwCall, PrintsResultAndArgumentsAfterTheCall)
{
    struct Case {
        QStringList arguments;
        const char* line;
    };
    // The arguments are printed as they stand after the call, so by-reference parameters show
    // their new values. SwapStrings exchanges its two strings, and SortStringIndexArray reorders
    // the index array. Long2Byte2 writes 258 as 02 01, low byte first, and Valid_Mask_Edit sets
    // its key code from 97 to 0.
    const Case cases[] = {
        {{"IXP", "mByteArrayToHex", "hex:00ff10"}, R"({"result": "00 FF 10", "args": ["hex:00ff10"]})"},
        {{"IXP", "mHexToByteArray", "0a Ff-1"}, R"({"result": "hex:0aff01", "args": ["0a Ff-1"]})"},
        {{"IXP", "SwapStrings", "left", "right"}, R"({"result": null, "args": ["right", "left"]})"},
        {{"IXP", "NumToWordX", "0"}, R"({"result": "zero ", "args": [0]})"},
        {{"IXP", "NumToWordX", "\"1.05\""}, R"({"result": "one  point five ", "args": ["1.05"]})"},
        {{"IXP", "xTerbilang", "2500000"}, R"({"result": "Dua juta lima ratus ribu ", "args": ["2500000"]})"},
        {{"IXP", "SortStringIndexArray", R"(["b","A","c"])", "[0,1,2]"},
         R"({"result": null, "args": [["b","A","c"], [1,0,2]]})"},
        {{"IXP", "GetTimeLong", "01:30:15", "0"}, R"({"result": 5415, "args": ["01:30:15", 0]})"},
        {{"IXP", "Valid_Mask_Edit", "97", "1", "#"}, R"({"result": "", "args": [0, 1, "#"]})"},
        {{"IXP", "Long2Byte2", "258", "hex:00000000ff"}, R"({"result": null, "args": [258, "hex:02010000ff"]})"},
        {{"IXP", "IsAngkaX", "1.2.3"}, R"({"result": false, "args": ["1.2.3"]})"},
        {{"IXP", "StrToUTF8", "\u00E8"}, "{\"result\": \"\u00C3\u00A8\", \"args\": [\"\u00E8\"]}"},
        {{"clsStrAppend", "Append", "x"}, R"({"result": null, "args": ["x"]})"},
        {{"IXP", "ParseName", "/tmp/a/b.txt"}, R"({"result": "b.txt", "args": ["/tmp/a/b.txt"]})"}, // from IXPFiles
        // handles by reference
        {{"IXP", "GetFirstVisibleLine", "0"}, R"({"result": 0, "args": [0]})"},
        {{"IXP", "StartTransparants", "0"}, R"({"result": null, "args": [0]})"},
        // byte arrays as numbers or 8-bit text
        {{"IXP", "mByteArrayToHex", "[0,255,16]"}, R"({"result": "00 FF 10", "args": [[0,255,16]]})"},
        {{"IXP", "mByteArrayToHex", "\u00E9t\u00E9"}, "{\"result\": \"E9 74 E9\", \"args\": [\"\u00E9t\u00E9\"]}"},
        {{"IXP", "mByteArrayToHex", "[1,256]"}, R"({"result": "", "args": [[1,256]]})"},
        // numbers at the edges of their parameter's range
        {{"IXP", "IntegerToUnsigned", "-32768"}, R"({"result": 32768, "args": [-32768]})"},
        {{"IXP", "WinSockEvent", "2147483647"}, R"({"result": -1, "args": [2147483647]})"},
        {{"IXP", "mByteArrayToHex", "hex:"}, R"({"result": "", "args": ["hex:"]})"},
    };
    // The whole line must match, including the trailing newline, so spacing and key order are
    // checked too.
    for (const Case& c : cases) {
        const CallRun run = zwcall(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(run.out, QString::fromUtf8(c.line) + QLatin1Char('\n')) << c.arguments.join(' ').toStdString();
    }
}

TEST(ZwCall, RaisedErrorsPrintNumberAndDescription)
{
    struct Case {
        QStringList arguments;
        int number;
        const char* description;
    };
    // Each failure has its own runtime error number: 13 for a non-number, 5 for a negative amount,
    // 438 for an unknown member, 450 for an extra argument and 429 for an unknown class.
    const Case cases[] = {
        {{"IXP", "NumToWordX", "abc"}, 13, "Type mismatch"},
        {{"IXP", "xTerbilang", "-5"}, 5, "Invalid procedure call or argument"},
        {{"IXP", "NoSuchMethod"}, 438, "Object doesn't support this property or method"},
        {{"IXP", "zMD5", "a", "true", "extra"}, 450, "Wrong number of arguments or invalid property assignment"},
        {{"NoSuchClass", "Anything"}, 429, "ActiveX component can't create object"},
    };
    for (const Case& c : cases) {
        const CallRun run = zwcall(c.arguments);
        EXPECT_EQ(run.exitCode, 1) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(run.json.value(QStringLiteral("error")).toInt(), c.number) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(run.json.value(QStringLiteral("description")).toString(), QString::fromUtf8(c.description));
    }
}

TEST(ZwCall, UsageErrorsExitTwo)
{
    // Exit 2 covers no member named, --list with no class or too many words, and an unknown
    // option.
    for (const QStringList& arguments : {QStringList{}, QStringList{"IXP"}, QStringList{"--list"},
                                         QStringList{"--list", "IXP", "more"}, QStringList{"--verbose", "IXP", "x"}})
        EXPECT_EQ(zwcall(arguments).exitCode, 2) << arguments.join(' ').toStdString();
}

TEST(ZwCall, ListsMethodsEventsAndProperties)
{
    const CallRun run = zwcall({"--list", "IXP"});
    ASSERT_EQ(run.exitCode, 0);
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Optional parameters appear in brackets and by-reference parameters end in &. Exactly two
    // listed lines must contain GenerateBarcode followed by an opening parenthesis.
    EXPECT_TRUE(lines.contains(QStringLiteral("method QString zMD5(QString strDigest, [bool IsFile])")));
    EXPECT_TRUE(lines.contains(QStringLiteral("method void SwapStrings(QString& String1, QString& String2)")));
    EXPECT_EQ(lines.filter(QStringLiteral(" GenerateBarcode(")).size(), 2);

    const CallRun surface = zwcall({"--list", "clsDIBSurface"});
    // A read-only property carries the marker after its type and name.
    EXPECT_TRUE(surface.out.contains(QStringLiteral("property int ScaleWidth (read-only)\n")));
    EXPECT_TRUE(surface.out.contains(QStringLiteral("method void Line(int X1, int Y1, int X2, int Y2, int Color)\n")));
}
