// Statement files come from outside: damaged, truncated, binary, empty or
// enormous input gets one message naming the file (and the line where it
// helps), never a crash or a hang; long reads report progress and stop when
// told to.
#include "StatementFiles.h"

#include <numeric>

namespace {

// An empty subclass, so these cases run under their own suite name on the StatementFiles fixture.
class BadStatementInput : public StatementFiles {};

// Wraps the given entries in a one-account camt.053 statement, so the cases built on it differ
// only in their entries.
QByteArray camtDocument(const QByteArray& entries)
{
    return "<?xml version=\"1.0\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><BkToCstmrStmt>"
           "<Stmt><Acct><Id><IBAN>IT60X0542811101000000123456</IBAN></Id></Acct>"
        + entries + "</Stmt></BkToCstmrStmt></Document>\n";
}

// A semicolon CSV with a header and count rows, count+1 lines in all; row i reads "Movimento
// numero i" with amount minus (i mod 1000) euros and 25 cents, e.g. row 1234 is -234,25.
QByteArray csvRows(int count)
{
    QByteArray bytes = "Data;Descrizione;Importo\n";
    for (int i = 0; i < count; ++i)
        bytes += "01/02/2024;Movimento numero " + QByteArray::number(i) + ";-" + QByteArray::number(i % 1000) + ",25\n";
    return bytes;
}

TEST_F(BadStatementInput, EachDamageIsOneMessageNamingTheFile)
{
    // The length 16 is passed because the literal holds NUL bytes that would otherwise end it
    // early.
    QByteArray binary("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
    binary += QByteArray(4000, '\0');
    const QByteArray entry = "<Ntry><Amt Ccy=\"EUR\">1.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><BookgDt><Dt>2024-01-02</Dt></BookgDt></Ntry>";
    // Each case gives the file name, its bytes and the line the error must name; the name is also
    // what the message has to contain.
    const struct {
        const char* name;
        QByteArray bytes;
        int line;  // 0: any
    } cases[] = {
        {"vuoto.csv", QByteArray(), 0},
        {"spazi.csv", "  \r\n\n  ", 0},
        {"binario.dat", binary, 0},
        {"nul.csv", QByteArray("Data;Importo\n01/01/2024;1") + '\0' + QByteArray(",00\n"), 0},
        {"troncato.xml", camtDocument(entry + entry).left(300), 0},
        {"dtd.xml", "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
                    "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><BkToCstmrStmt>&b;</BkToCstmrStmt></Document>", 0},
        {"senza_segno.xml", camtDocument("<Ntry><Amt Ccy=\"EUR\">1.00</Amt><BookgDt><Dt>2024-01-02</Dt></BookgDt></Ntry>"), 0},
        {"importo_enorme.xml", camtDocument("<Ntry><Amt Ccy=\"EUR\">100000000000.01</Amt><CdtDbtInd>CRDT</CdtDbtInd></Ntry>"), 0},
        {"troncato.xlsx", QByteArray("PK\x03\x04\x14\0\0\0\x08\0", 10) + QByteArray(200, 'x'), 0},
        {"ofx_data.ofx", "OFXHEADER:100\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKTRANLIST>\n<STMTTRN><DTPOSTED>2024xx01"
                         "<TRNAMT>1.00</STMTTRN></BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>", 3},
        {"mt940.sta", ":20:X\n:25:CONTO\n:60F:C240101EUR1,00\n:61:2401X1C1,00NTRFNONREF\n:62F:C240101EUR2,00\n", 4},
        {"mt940_enorme.sta", ":20:X\n:25:CONTO\n:60F:C240101EUR1,00\n:61:240101C99999999999999,00NTRFNONREF\n", 4},
        {"cbi.txt", QByteArray(" RH0000000000").leftJustified(120) + "\n 62000000100104032404032" + QByteArray(96, ' ') + "\n", 2},
        {"riga_lunga.csv", "Data;Descrizione;Importo\n01/02/2024;" + QByteArray(5 << 20, 'x') + ";1,00\n", 2},
    };
    for (const auto& c : cases) {
        // Labels any failure with the case's file name, since all cases share one loop.
        SCOPED_TRACE(c.name);
        const ReadResult result = read(c.bytes, QString::fromLatin1(c.name));
        // An ASSERT returns from the whole test, so the first case that reads without error stops
        // the loop, and the error is never dereferenced while empty.
        ASSERT_TRUE(result.error);
        EXPECT_TRUE(result.error->message.contains(QLatin1StringView(c.name))) << result.error->message.toStdString();
        // A failed read keeps no statements, even when rows before the damage parsed.
        EXPECT_TRUE(result.file.statements.empty());
        if (c.line > 0) {
            EXPECT_EQ(result.error->line, c.line) << result.error->message.toStdString();
        }
    }
}

TEST_F(BadStatementInput, AMissingFileIsAMessageToo)
{
    // The file is never written, so opening it fails; the second and third fields are left empty.
    const ReadResult result = readStatementFile({dir.filePath(QStringLiteral("assente.csv")), std::nullopt, {}});
    ASSERT_TRUE(result.error);
    EXPECT_TRUE(result.error->message.contains(QStringLiteral("assente.csv")));
}

TEST_F(BadStatementInput, ProgressIsReportedAndCancelStopsTheRead)
{
    const QString path = write(QStringLiteral("grande.csv"), csvRows(50000));
    qint64 lastDone = -1;
    int calls = 0;
    // Progress must never go back and never pass the total; returning true lets the read go on.
    const ReadResult full = readStatementFile({path, std::nullopt, [&](qint64 done, qint64 total) {
                                                   EXPECT_GE(done, lastDone);
                                                   EXPECT_LE(done, total);
                                                   lastDone = done;
                                                   ++calls;
                                                   return true;
                                               }});
    ASSERT_FALSE(full.error);
    EXPECT_EQ(full.file.statements[0].entries.size(), 50000u);
    EXPECT_GT(calls, 10);

    int before = 0;
    // The callback returns true on its first two calls and false on the third, since ++before
    // reaches 3 there; the read must stop with the cancel message and no statements.
    const ReadResult cancelled = readStatementFile({path, std::nullopt, [&](qint64, qint64) { return ++before < 3; }});
    ASSERT_TRUE(cancelled.error);
    EXPECT_EQ(cancelled.error->message, QStringLiteral("Importazione annullata."));
    EXPECT_TRUE(cancelled.file.statements.empty());
}

TEST_F(BadStatementInput, ALargeFileIsReadWhole)
{
    const int rows = 200000;
    const ReadResult result = read(csvRows(rows));
    const Statement& statement = only(result);
    ASSERT_EQ(statement.entries.size(), size_t(rows));
    Cents sum = 0;
    for (const StatementEntry& entry : statement.entries)
        sum += entry.amount;
    Cents expected = 0;
    // Mirrors csvRows in cents: row i adds -((i mod 1000) * 100 + 25), e.g. i = 1234 gives -23425.
    for (int i = 0; i < rows; ++i)
        expected -= (i % 1000) * 100 + 25;
    EXPECT_EQ(sum, expected);
    // The last row keeps its own number, so the tail of the file is not lost.
    EXPECT_EQ(statement.entries.back().text, QStringLiteral("Movimento numero 199999"));
    // The preview is capped at 50 rows, however many the file holds.
    EXPECT_EQ(result.preview.firstRows.size(), 50u);
}

TEST_F(BadStatementInput, MovementsCanBeHandedOverInBatches)
{
    const int rows = 25000;
    const QString csv = write(QStringLiteral("lotti.csv"), csvRows(rows));
    std::vector<int> batchSizes;
    int lastLine = 0;
    bool inOrder = true;
    // With the fourth field given, entries reach it as a statement index and a moved batch instead
    // of going into the result, which is why the statement ends empty.
    const ReadResult result = readStatementFile({csv, std::nullopt, {}, [&](size_t statement, std::vector<StatementEntry>&& batch) {
                                                     EXPECT_EQ(statement, 0u);
                                                     for (const StatementEntry& entry : batch) {
                                                         inOrder = inOrder && entry.sourceLine > lastLine;
                                                         lastLine = entry.sourceLine;
                                                     }
                                                     batchSizes.push_back(int(batch.size()));
                                                 }});
    ASSERT_FALSE(result.error);
    EXPECT_TRUE(result.file.statements.at(0).entries.empty());
    // More than one batch shows the rows were split, and the sizes must still add up to every row.
    EXPECT_GT(batchSizes.size(), 1u);
    EXPECT_EQ(std::accumulate(batchSizes.begin(), batchSizes.end(), 0), rows);
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(lastLine, rows + 1);

    std::vector<size_t> statements;
    const ReadResult camt = readStatementFile({QStringLiteral(ZW_CORPUS_DIR "/statements/camt/camt053.v2.multi.statement.xml"),
                                               std::nullopt, {}, [&](size_t statement, std::vector<StatementEntry>&& batch) {
                                                   // Records one statement index per entry, so the
                                                   // expected {0, 1} means one entry from each of two
                                                   // statements, in that order.
                                                   statements.insert(statements.end(), batch.size(), statement);
                                               }});
    ASSERT_FALSE(camt.error);
    EXPECT_EQ(statements, (std::vector<size_t>{0, 1}));
    // The second statement keeps its closing data even though its entries went to the sink.
    EXPECT_TRUE(camt.file.statements.at(1).entries.empty());
    EXPECT_TRUE(camt.file.statements.at(1).closing.present);
}

}  // namespace
