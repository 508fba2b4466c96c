// Calls a script host may make on purpose or by mistake, run through zwcall:
// each is refused or answered with the member's failure value, promptly, and
// never touches a file other than the one named.
#include "ZwCallRun.h"

#include "platform/files/RegularFile.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// A JSON string word for zwcall: the text exactly, NUL included.
QString jsonText(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    escaped.replace(QChar(u'\0'), QStringLiteral("\\u0000"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

struct Expected {
    QStringList arguments;
    QJsonValue result;
};

// Runs zwcall once per case and requires exit code 0 and a result field equal to the expected
// value. The joined call and the raw output are attached to each failure.
void expectResults(const std::vector<Expected>& cases)
{
    for (const Expected& c : cases) {
        const CallRun run = zwcall(c.arguments);
        const std::string call = c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(run.exitCode, 0) << call << "\n" << run.out.toStdString();
        EXPECT_EQ(run.json.value(QStringLiteral("result")), c.result) << call << "\n" << run.out.toStdString();
    }
}

class HostileCalls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a fresh temporary folder holding a three-byte file, so lFileSize on it
        // answers 3.
        ASSERT_TRUE(m_folder.isValid());
        QFile file(named());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("abc");
    }

    // The file that exists; a path with a NUL names it before the NUL.
    QString named() const { return m_folder.filePath(QStringLiteral("name")); }
    QString folder() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
};

} // namespace

TEST_F(HostileCalls, PathsWithANulAreRefused)
{
    // The path is the existing file's name followed by NUL and .bak. A member that cut the path at
    // the NUL would reach the real file, and the checks after the calls rule that out.
    const QString withNul = jsonText(named() + QChar(u'\0') + QStringLiteral(".bak"));
    const QString folderWithNul = jsonText(folder() + QStringLiteral("/") + QChar(u'\0') + QStringLiteral("x/"));
    // This is recorded before the calls, so a stamp written by zSetFileStampInfo would show even
    // though the file still exists.
    const QDateTime changed = QFileInfo(named()).lastModified();
    // Each member must answer its own failure value. Procedures give null, text readers an empty
    // string, and the byte reader hex:. The size query gives -1, the loaders false, the listings
    // an empty or one-empty-entry array, and DLLRegisterService 1.
    expectResults({
        {{"IXP", "zRemoveFileInUsed", withNul}, QJsonValue::Null},
        {{"IXP", "zSetFileStampInfo", withNul, "01/01/2001", "10:00:00.000"}, QJsonValue::Null},
        {{"IXP", "EncodeAttToBase64", withNul}, QString()},
        {{"IXP", "GetStringFromFile", withNul}, QString()},
        {{"IXP", "RBinF", withNul}, QStringLiteral("hex:")},
        {{"IXP", "lFileSize", withNul}, -1},
        {{"IXP", "My_crc32", withNul, "true"}, QString()},
        {{"IXP", "zMD5", withNul, "true"}, QString()},
        {{"IXP", "GetDosFileName", withNul}, QString()},
        {{"IXP", "GetAllFilesX", folderWithNul}, QJsonArray()},
        {{"IXP", "xGetAllFiles", folderWithNul}, QJsonArray{QString()}},
        {{"clsGIF", "LoadFromFile", withNul}, false},
        {{"clsImageMMX", "LoadPicFromFile", withNul}, false},
        {{"IXP", "DLLRegisterService", withNul, "true"}, 1},
    });
    EXPECT_TRUE(QFileInfo::exists(named())) << "the file before the NUL is kept";
    EXPECT_EQ(QFileInfo(named()).lastModified(), changed);
    // The same file by its own name is reached.
    expectResults({{{"IXP", "lFileSize", named()}, 3}});
}

TEST_F(HostileCalls, WholeFileReadsAreBoundedAndRefuseDevices)
{
    const QString huge = folder() + QStringLiteral("/huge");
    QFile sparse(huge);
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    // The file is one byte past the whole-file limit, so readers that load a whole file must
    // refuse it by its size.
    ASSERT_TRUE(sparse.resize(zw::files::MaximumWholeFileBytes + 1)); // sparse: no disk space taken
    sparse.close();
    const QString fifo = folder() + QStringLiteral("/fifo");
    // A FIFO with no writer would block an open or a read. zwcall's 60-second wait turns such a
    // hang into exit -1, which fails the exit-code check.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // The oversized file, an endless device, the FIFO and a directory must all be refused by the
    // members that read a whole file.
    for (const QString& path : {huge, QStringLiteral("/dev/zero"), fifo, folder()}) {
        expectResults({
            {{"IXP", "EncodeAttToBase64", path}, QString()},
            {{"IXP", "GetStringFromFile", path}, QString()},
            {{"IXP", "RBinF", path}, QStringLiteral("hex:")},
            {{"clsGIF", "LoadFromFile", path}, false},
        });
    }
    // Checksums stream the file, so only what never ends or blocks is refused.
    for (const QString& path : {QStringLiteral("/dev/zero"), fifo, folder()}) {
        // lFileSize and LoadPicFromFile sit with the checksums here, so they too are only required
        // to refuse the device, the FIFO and the folder.
        expectResults({
            {{"IXP", "My_crc32", path, "true"}, QString()},
            {{"IXP", "zMD5", path, "true"}, QString()},
            {{"IXP", "lFileSize", path}, -1},
            {{"clsImageMMX", "LoadPicFromFile", path}, false},
        });
    }
}

TEST(HostileCallNumbers, NumbersBeyondTheirParameterOverflow)
{
    // Each number is one past its parameter's range. 70000 and -32769 leave a 16-bit integer, and
    // a quoted 32768 overflows as well. 2147483648, -2147483649 and 1e300 leave a 32-bit integer.
    for (const QStringList& arguments : {QStringList{"IXP", "IntegerToUnsigned", "70000"},
                                         QStringList{"IXP", "IntegerToUnsigned", "-32769"},
                                         QStringList{"IXP", "IntegerToUnsigned", "\"32768\""},
                                         QStringList{"IXP", "WinSockEvent", "2147483648"},
                                         QStringList{"IXP", "WinSockEvent", "-2147483649"},
                                         QStringList{"IXP", "WinSockEvent", "1e300"}}) {
        const CallRun run = zwcall(arguments);
        // Exit 1 with error 6 is the runtime-error path, distinct from exit 2 for refused words.
        EXPECT_EQ(run.exitCode, 1) << arguments.join(' ').toStdString();
        EXPECT_EQ(run.out, QStringLiteral("{\"error\": 6, \"description\": \"Overflow\"}\n"))
            << arguments.join(' ').toStdString();
    }
}

TEST(HostileCallWords, MalformedHexAndRawAddressesAreRefused)
{
    struct Case {
        QStringList arguments;
        const char* message;
    };
    // After the prefix, a hex word needs pairs of hex digits with no separators. Members that read
    // memory at a raw address are refused whatever the number.
    const Case cases[] = {
        {{"IXP", "mByteArrayToHex", "hex:0g"}, "hex:0g is not hexadecimal bytes"},
        {{"IXP", "mByteArrayToHex", "hex:abc"}, "hex:abc is not hexadecimal bytes"},
        {{"IXP", "mByteArrayToHex", "hex:0a ff"}, "hex:0a ff is not hexadecimal bytes"},
        {{"IXP", "ptr2str", "4096"}, "ptr2str reads memory at an address"},
        {{"IXP", "StringFromPointer", "0"}, "StringFromPointer reads memory at an address"},
        {{"IXP", "mysqlstringpointertovbstring", "1"}, "mysqlstringpointertovbstring reads memory at an address"},
    };
    for (const Case& c : cases) {
        const CallRun run = zwcall(c.arguments);
        // Exit 2 with nothing on standard output means the word was rejected before any call; the
        // reason goes to standard error.
        EXPECT_EQ(run.exitCode, 2) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << run.err.toStdString();
    }
}
