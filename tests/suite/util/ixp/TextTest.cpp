/*
 * Checks IXP's text helpers: UTF-8 carried as eight-bit text, UTF-8 to UTF-16 bytes, hexadecimal
 * in both directions, quoting of names, access keys from captions, NUL-terminated and pointer-held
 * text, swapping, a string builder and Base64 encoding of files. Several tests pin down per-thread
 * state. The builder is shared by every IXP object on one thread and released when any of them
 * ends, while another thread gets its own builder and hexadecimal routines.
 */
#include "IxpTestSupport.h"

#include <zeltwerk2010/IXP.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>
#include <thread>

TEST(IxpText, Utf8AsEightBitTextAndBack)
{
    IXP ixp;
    const QString text = QStringLiteral("Caff\u00E8 \u20AC5 \u4E2D");
    const QString utf8 = ixp.StrToUTF8(text);
    // Each UTF-8 byte is one Windows-1252 character: e-grave is C3 A8, shown as "Ã¨".
    EXPECT_TRUE(utf8.startsWith(QStringLiteral("Caff\u00C3\u00A8 ")));
    // The euro sign and the CJK character take three UTF-8 bytes each, so the length equals the
    // byte count and not the character count.
    EXPECT_EQ(utf8.size(), text.toUtf8().size());
    // UTF8toStr must undo StrToUTF8 exactly.
    EXPECT_EQ(ixp.UTF8toStr(utf8), text);
    EXPECT_EQ(ixp.StrToUTF8(QString()), QString());
}

TEST(IxpText, Utf8BytesToUtf16LittleEndian)
{
    IXP ixp;
    // Output is UTF-16 with the low byte first: "A" is 41 00 and e-grave, U+00E8, is E8 00.
    EXPECT_EQ(ixp.UTF8toUTF16(QByteArray("A\xC3\xA8")), QByteArray("A\0\xE8\0", 4));
    EXPECT_EQ(ixp.UTF8toUTF16(QByteArray()), QByteArray());
    // Invalid input: replaced by default, refused with the strict flag (8).
    EXPECT_EQ(ixp.UTF8toUTF16(QByteArray("A\xFF")).size(), 4);
    EXPECT_EQ(ixp.UTF8toUTF16(QByteArray("A\xFF"), 8), QByteArray());
}

TEST(IxpText, HexadecimalBothWays)
{
    IXP ixp;
    // Each byte becomes two upper-case digits, with single spaces between them and none at the
    // end.
    EXPECT_EQ(ixp.mByteArrayToHex(QByteArray("\x00\xFF\x10", 3)), QStringLiteral("00 FF 10"));
    EXPECT_EQ(ixp.mByteArrayToHex(QByteArray()), QString());
    // mStringToHex works on the Windows-1252 form of the text, where the euro sign is byte 80.
    EXPECT_EQ(ixp.mStringToHex(QStringLiteral("A\u20AC")), QStringLiteral("41 80"));
    EXPECT_EQ(ixp.mStringToHex(QString()), QString());

    struct Case {
        QString text;
        QByteArray bytes;
    };
    // Digits pair up regardless of case, and hyphens and spaces only separate bytes.
    const Case cases[] = {
        {QStringLiteral("0a Ff-1"), QByteArray("\x0A\xFF\x01", 3)},
        {QStringLiteral("00FF10"), QByteArray("\x00\xFF\x10", 3)},
        {QStringLiteral("a-b"), QByteArray("\x0A\x0B", 2)},      // a separator ends a byte at one digit
        {QStringLiteral("123"), QByteArray("\x12\x03", 2)},      // a lone last digit is a byte
        {QStringLiteral("zz 4G1"), QByteArray("\x04\x01", 2)},   // other characters are ignored
        {QStringLiteral("12\u0000" "34"), QByteArray("\x12", 1)}, // NUL ends the text
        {QString(), QByteArray()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ixp.mHexToByteArray(c.text), c.bytes) << c.text.toStdString();
        // mHexToString gives one character for each decoded byte.
        EXPECT_EQ(ixp.mHexToString(c.text).size(), c.bytes.size());
    }
    // mHexToString is the inverse of mStringToHex, mapping byte 80 back to the euro sign.
    EXPECT_EQ(ixp.mHexToString(QStringLiteral("41 80")), QStringLiteral("A\u20AC"));
}

TEST(IxpText, HexadecimalMethodsWorkAfterAnotherObjectEnded)
{
    IXP survivor;
    // Creates and destroys a second IXP at once; the survivor's hexadecimal methods must still
    // work even though ending an object releases per-thread state such as the builder.
    std::make_unique<IXP>().reset();
    EXPECT_EQ(survivor.mByteArrayToHex(QByteArray("\x01", 1)), QStringLiteral("01"));
    EXPECT_EQ(survivor.mHexToByteArray(QStringLiteral("ab")), QByteArray("\xAB", 1));
}

TEST(IxpText, QuotingNamesAndAccessKeys)
{
    IXP ixp;
    // EscXP wraps a name that contains a space in backticks, and leaves unchanged a name already
    // in brackets or backticks and a name without spaces.
    EXPECT_EQ(ixp.EscXP(QStringLiteral("my table")), QStringLiteral("`my table`"));
    EXPECT_EQ(ixp.EscXP(QStringLiteral("[my table]")), QStringLiteral("[my table]"));
    EXPECT_EQ(ixp.EscXP(QStringLiteral("`my table`")), QStringLiteral("`my table`"));
    EXPECT_EQ(ixp.EscXP(QStringLiteral("table")), QStringLiteral("table"));

    struct Case {
        const char* caption;
        const char* key;
    };
    // SetAccessKey returns the lower-cased character after a single "&"; "&&" is a literal
    // ampersand, so in "&&&X" the pair is skipped and the third "&" marks X, while a trailing "&"
    // or no single one gives empty text.
    for (const Case c : {Case{"Save && E&xit", "x"}, Case{"&File", "f"}, Case{"Fi&LE", "l"}, Case{"None", ""},
                         Case{"End&", ""}, Case{"a && b && c", ""}, Case{"&&&X", "x"}})
        EXPECT_EQ(ixp.SetAccessKey(QString::fromLatin1(c.caption)), QString::fromLatin1(c.key)) << c.caption;
}

TEST(IxpText, NulTerminatedTexts)
{
    IXP ixp;
    // StrZToStr cuts the text at its first NUL; text without one is returned whole.
    EXPECT_EQ(ixp.StrZToStr(QStringLiteral("abc\u0000def")), QStringLiteral("abc"));
    EXPECT_EQ(ixp.StrZToStr(QStringLiteral("abc")), QStringLiteral("abc"));
    // An eight-bit C string whose last byte, E8, is expected to read as e-grave; ptr2str reads it
    // by address up to the terminating NUL.
    const char stored[] = "Caff\xE8";
    const auto address = reinterpret_cast<qintptr>(stored);
    EXPECT_EQ(ixp.ptr2str(address), QStringLiteral("Caff\u00E8"));
    EXPECT_EQ(ixp.StringFromPointer(address), ixp.MySqlStringPointerToVbString(address));
    // Address zero gives empty text.
    EXPECT_EQ(ixp.ptr2str(0), QString());
}

TEST(IxpText, SwapStringsExchangesTheTexts)
{
    IXP ixp;
    QString first = QStringLiteral("one"), second = QStringLiteral("two");
    ixp.SwapStrings(first, second);
    EXPECT_EQ(first, QStringLiteral("two"));
    EXPECT_EQ(second, QStringLiteral("one"));
}

TEST(IxpText, StringBuilderIsSharedByTheThreadAndEndsWithAnObject)
{
    auto first = std::make_unique<IXP>();
    IXP second;
    // The builder is empty before any append, and flushing an empty builder must not fail.
    EXPECT_EQ(second.StrValue(), QString());
    second.StrFlush(); // nothing to flush yet
    first->StrAppendX(QStringLiteral("ab"));
    // Appends from either object go to the single builder of this thread, so first sees "abcd".
    second.StrAppendX(QStringLiteral("cd"));
    EXPECT_EQ(first->StrValue(), QStringLiteral("abcd"));
    // A flush from one object empties the builder for the other as well.
    second.StrFlush();
    EXPECT_EQ(first->StrValue(), QString());
    second.StrAppendX(QStringLiteral("x"));
    first.reset(); // ending any object releases the builder
    // The "x" appended before the reset went with the released builder.
    EXPECT_EQ(second.StrValue(), QString());
    // A fresh builder starts with the next append.
    second.StrAppendX(QStringLiteral("new"));
    EXPECT_EQ(second.StrValue(), QStringLiteral("new"));
}

TEST(IxpText, Base64OfFilesDecodesBackWithLinesOf72)
{
    QTemporaryDir dir;
    IXP ixp;
    // A fixed seed makes the random file contents the same on every run.
    QRandomGenerator random(18);
    // Sizes 0 to 200 cover an empty file, several exact multiples of 54 and every remainder.
    for (int size = 0; size <= 200; ++size) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (char& byte : bytes)
            byte = char(random.bounded(256));
        const QString path = dir.filePath(QStringLiteral("f%1").arg(size));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();

        const QString encoded = ixp.EncodeAttToBase64(path);
        // Lines are split on CRLF; every line but the last must hold exactly 72 characters, which
        // is 54 input bytes.
        QStringList lines = encoded.split(QStringLiteral("\r\n"));
        const QString last = lines.takeLast();
        for (const QString& line : lines)
            EXPECT_EQ(line.size(), 72) << size;
        EXPECT_LE(last.size(), 72) << size;
        // Only full lines end in a line break: the padded group follows without one.
        EXPECT_EQ(encoded.endsWith(QStringLiteral("\r\n")), size > 0 && size % 54 == 0) << size;
        // With the line breaks removed, the text must decode to the file's exact bytes.
        EXPECT_EQ(QByteArray::fromBase64(QString(encoded).remove(QStringLiteral("\r\n")).toLatin1()), bytes) << size;
    }
    // 54 bytes fill one line exactly; a 55th adds a padded group after it.
    EXPECT_EQ(ixp.EncodeAttToBase64(dir.filePath(QStringLiteral("f54"))).size(), 74);
    const QString fiftyFive = ixp.EncodeAttToBase64(dir.filePath(QStringLiteral("f55")));
    EXPECT_EQ(fiftyFive.size(), 78);
    EXPECT_EQ(fiftyFive.mid(72, 2), QStringLiteral("\r\n"));
    EXPECT_TRUE(fiftyFive.endsWith(QStringLiteral("==")));
    // A file that does not exist gives empty text.
    EXPECT_EQ(ixp.EncodeAttToBase64(dir.filePath(QStringLiteral("missing"))), QString());
}

TEST(IxpText, EachThreadHasItsOwnBuilderAndRoutines)
{
    IXP here;
    here.StrAppendX(QStringLiteral("main"));
    QString seenThere, hexThere;
    // The other thread builds "other" in its own builder; "main" must survive both those appends
    // and the end of that thread's object.
    std::thread other([&] {
        IXP there;
        there.StrAppendX(QStringLiteral("other"));
        seenThere = there.StrValue();
        hexThere = there.mByteArrayToHex(QByteArray("\x7F", 1));
    }); // ending `there` releases only its own thread's state
    other.join();
    EXPECT_EQ(seenThere, QStringLiteral("other"));
    EXPECT_EQ(hexThere, QStringLiteral("7F"));
    EXPECT_EQ(here.StrValue(), QStringLiteral("main"));
    // Flushed so that "main" does not remain in this thread's builder for later tests.
    here.StrFlush();
}
