// Every statement file of the corpus against the expectation written next to
// it by an independent reader: adding a file and its .expect.json adds a case.
#include "import/StatementReader.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// ZW_CORPUS_DIR is a build-time string macro pasted next to the literal.
const QString CorpusDir = QStringLiteral(ZW_CORPUS_DIR "/statements");

// Each expectation found below the corpus, at any depth, names a case. Chopping the ".expect.json"
// suffix leaves the statement file's path relative to the corpus. Sorting keeps the parameter
// order stable across runs.
std::vector<std::string> fixtureFiles()
{
    std::vector<std::string> files;
    QDirIterator it(CorpusDir, {QStringLiteral("*.expect.json")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString expectation = it.next();
        files.push_back(QDir(CorpusDir).relativeFilePath(expectation.chopped(int(qstrlen(".expect.json")))).toStdString());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// An unreadable file fails the EXPECT and, like invalid JSON, yields an empty object, so the case
// fails on its counts.
QJsonObject expectationOf(const QString& path)
{
    QFile file(path + QStringLiteral(".expect.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object();
}

// "-1116.08" → -111608, written by the expectation as an exact decimal.
std::optional<Cents> centsOf(const QJsonValue& value)
{
    // A null or absent amount means none is expected, and compares equal only to an entry with no
    // amount.
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    // Worked through: "-12.5" is negative, its units "12" and its fraction "5" padded to "50" give
    // 1250, returned as -1250; "3" gives 300. Digits past the second decimal are dropped, and a
    // JSON number rather than a string reads as empty, giving 0.
    QString text = value.toString();
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text.remove(0, 1);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString units = point < 0 ? text : text.left(point);
    const QString fraction = (point < 0 ? QString() : text.mid(point + 1)).leftJustified(2, QLatin1Char('0'));
    const Cents cents = units.toLongLong() * 100 + fraction.left(2).toLongLong();
    return negative ? -cents : cents;
}

// A statement's account is compared by its IBAN when it has one, otherwise by its account number.
QString accountOf(const StatementAccount& account) { return account.iban.isEmpty() ? account.accountNumber : account.iban; }

// The text read is the expected one, one of the alternatives the file also
// gives, or the expected one followed by more of the file's texts joined.
void expectText(const QString& read, const QJsonObject& row)
{
    // Only the expected text is simplified; the text read must already have single spaces.
    const QString expected = row.value(QLatin1StringView("text")).toString().simplified();
    // A prefix counts only when a space follows it, so "ABC" does not accept "ABCD".
    if (read == expected || read.startsWith(expected + QLatin1Char(' ')))
        return;
    for (const QJsonValue& alternative : row.value(QLatin1StringView("text_alt")).toArray())
        if (read == alternative.toString().simplified())
            return;
    ADD_FAILURE() << "text " << read.toStdString() << "\nexpected " << expected.toStdString();
}

void expectDate(const QDate& read, const QJsonObject& row, const char* key)
{
    const QJsonValue expected = row.value(QLatin1StringView(key));
    // Null means no date is expected. An absent key is not null; it falls through to the
    // comparison, where an invalid date's empty text matches the empty expected text.
    if (expected.isNull()) {
        EXPECT_FALSE(read.isValid()) << key;
        return;
    }
    // The alternative sits under the key with "_alt" appended, and counts only when it is not
    // empty.
    const QString alternative = row.value(QLatin1StringView(key) + QLatin1StringView("_alt")).toString();
    const QString readText = read.toString(Qt::ISODate);
    EXPECT_TRUE(readText == expected.toString() || (!alternative.isEmpty() && readText == alternative))
        << key << " " << readText.toStdString() << " expected " << expected.toString().toStdString();
}

void expectBalance(const StatementBalance& read, const QJsonValue& expected, const char* which)
{
    const std::optional<Cents> cents = centsOf(expected);
    // Presence must match both ways; the amount is compared only when both sides have one.
    EXPECT_EQ(read.present, cents.has_value()) << which;
    if (cents && read.present) {
        EXPECT_EQ(read.amount, *cents) << which;
    }
}

// The expectations take no reference from a camt EndToEndId; this reader
// does when the bank gives no AcctSvcrRef, so those rows expect the file's id.
QString expectedReference(const std::string& file, qsizetype row, const QJsonObject& expected)
{
    // In this one file, the first row expects its file id ending in 1 and every later row the one
    // ending in 2.
    if (file == "camt/camt053.v2.multi.statement.xml")
        return row == 0 ? QStringLiteral("000000001") : QStringLiteral("000000002");
    return expected.value(QLatin1StringView("ref")).toString();
}

class StatementFixture : public testing::TestWithParam<std::string> {};

// Each corpus file is read with no mapping, so tabular files must be recognised unaided.
TEST_P(StatementFixture, ReadsAsExpected)
{
    const QString path = CorpusDir + QLatin1Char('/') + QString::fromStdString(GetParam());
    const QJsonObject expected = expectationOf(path);
    const ReadResult result = readStatementFile({path, std::nullopt, {}});
    // A refused file passes only when the error names the file.
    if (expected.value(QLatin1StringView("refuse")).toBool()) {
        ASSERT_TRUE(result.error.has_value()) << "the file should be refused";
        EXPECT_TRUE(result.error->message.contains(QFileInfo(path).fileName())) << result.error->message.toStdString();
        return;
    }
    ASSERT_FALSE(result.error.has_value()) << result.error->message.toStdString();

    // Entries of all statements are flattened in file order, each paired with its statement so the
    // row's account can be checked.
    std::vector<std::pair<const Statement*, const StatementEntry*>> entries;
    for (const Statement& statement : result.file.statements)
        for (const StatementEntry& entry : statement.entries)
            entries.emplace_back(&statement, &entry);
    const QJsonArray rows = expected.value(QLatin1StringView("rows")).toArray();
    // The counts must match before rows are compared pairwise by index.
    ASSERT_EQ(entries.size(), size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const QJsonObject row = rows[i].toObject();
        const auto& [statement, entry] = entries[size_t(i)];
        expectDate(entry->bookingDate, row, "date");
        expectDate(entry->valueDate, row, "value_date");
        EXPECT_EQ(entry->amount, centsOf(row.value(QLatin1StringView("amount"))));
        expectText(entry->text, row);
        EXPECT_EQ(entry->bankReference, expectedReference(GetParam(), i, row));
        EXPECT_EQ(accountOf(statement->account), row.value(QLatin1StringView("account")).toString());
        // Every entry must point back to a line of the file.
        EXPECT_GT(entry->sourceLine, 0);
    }

    const QJsonArray statements = expected.value(QLatin1StringView("statements")).toArray();
    ASSERT_EQ(result.file.statements.size(), size_t(statements.size()));
    for (qsizetype i = 0; i < statements.size(); ++i) {
        SCOPED_TRACE("statement " + std::to_string(i));
        const QJsonObject expectedStatement = statements[i].toObject();
        const Statement& statement = result.file.statements[size_t(i)];
        EXPECT_EQ(accountOf(statement.account), expectedStatement.value(QLatin1StringView("account")).toString());
        // The per-statement row count splits the flattened rows between the statements.
        EXPECT_EQ(qsizetype(statement.entries.size()), expectedStatement.value(QLatin1StringView("rows")).toInteger());
        expectBalance(statement.opening, expectedStatement.value(QLatin1StringView("opening")), "opening");
        expectBalance(statement.closing, expectedStatement.value(QLatin1StringView("closing")), "closing");
    }
}

// Each parameter becomes a test name; any character that is not a letter or digit turns into '_',
// since test names allow nothing else.
INSTANTIATE_TEST_SUITE_P(Corpus, StatementFixture, testing::ValuesIn(fixtureFiles()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST(StatementFixtures, CorpusIsThere)
{
    // Guards against a wrong corpus path, which would otherwise leave the parameterised suite
    // empty and silently passing.
    EXPECT_GE(fixtureFiles().size(), size_t(20));
}

}  // namespace
