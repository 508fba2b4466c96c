// The bank formats' cases the corpus files do not show: camt.054 and the
// reference rules, OFX credit-card statements, the MT940 envelope and
// reversals, CBI flows without line ends; and recognition by content.
#include "StatementFiles.h"

namespace {

class StructuredReaders : public StatementFiles {};

// A camt.054 notification rather than a statement, with three entries that each test one reference
// rule.
TEST_F(StructuredReaders, CamtNotificationWithItsReferenceRules)
{
    // The first entry is a debit booked at 23:30 with a +02:00 offset, with two unstructured
    // remittance lines and the placeholder NOTPROVIDED as its EndToEndId. The second has both an
    // AcctSvcrRef and an EndToEndId, the third only an EndToEndId.
    const QByteArray document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.054.001.08\"><BkToCstmrDbtCdtNtfctn><GrpHdr><MsgId>1</MsgId></GrpHdr>"
        "<Ntfctn><Acct><Id><Othr><Id>CONTO-7</Id></Othr></Id><Ccy>EUR</Ccy></Acct>\n"
        "<Ntry><Amt Ccy=\"EUR\">1234.50</Amt><CdtDbtInd>DBIT</CdtDbtInd><BookgDt><DtTm>2024-05-31T23:30:00+02:00</DtTm></BookgDt>"
        "<NtryDtls><TxDtls><Refs><EndToEndId>NOTPROVIDED</EndToEndId></Refs>"
        "<RmtInf><Ustrd>FATTURA 12</Ustrd><Ustrd>E 13</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>\n"
        "<Ntry><Amt Ccy=\"EUR\">5</Amt><CdtDbtInd>CRDT</CdtDbtInd><BookgDt><Dt>2024-06-01</Dt></BookgDt>"
        "<ValDt><Dt>2024-06-03</Dt></ValDt><NtryDtls><TxDtls><Refs><AcctSvcrRef>BANCA-1</AcctSvcrRef><EndToEndId>E2E-1</EndToEndId></Refs>"
        "<RltdPties><Dbtr><Pty><Nm>Mario Rossi</Nm></Pty></Dbtr></RltdPties></TxDtls></NtryDtls></Ntry>\n"
        "<Ntry><Amt Ccy=\"EUR\">7</Amt><CdtDbtInd>CRDT</CdtDbtInd><BookgDt><Dt>2024-06-02</Dt></BookgDt>"
        "<NtryDtls><TxDtls><Refs><EndToEndId>E2E-2</EndToEndId></Refs></TxDtls></NtryDtls><AddtlNtryInf>Giroconto</AddtlNtryInf></Ntry>\n"
        "</Ntfctn></BkToCstmrDbtCdtNtfctn></Document>\n";
    const ReadResult result = read(document, QStringLiteral("avviso.xml"));
    const Statement& statement = only(result);
    // The format name is taken from the document's namespace.
    EXPECT_EQ(result.file.formatName, QStringLiteral("camt.054.001.08"));
    EXPECT_EQ(statement.account.accountNumber, QStringLiteral("CONTO-7"));
    ASSERT_EQ(statement.entries.size(), 3u);
    // A DBIT of 1234.50 becomes -123450 cents, booked on 31 May, the day of the given date-time;
    // the two remittance lines are joined with a space.
    EXPECT_EQ(statement.entries[0].amount, -123450);
    EXPECT_EQ(statement.entries[0].bookingDate, QDate(2024, 5, 31));
    EXPECT_EQ(statement.entries[0].text, QStringLiteral("FATTURA 12 E 13"));
    // The NOTPROVIDED placeholder gives no reference, and the entry's line is the third line of
    // the document, where its Ntry starts.
    EXPECT_TRUE(statement.entries[0].bankReference.isEmpty());
    EXPECT_EQ(statement.entries[0].sourceLine, 3);
    // The bank's AcctSvcrRef wins over the EndToEndId, and with no remittance the text comes from
    // the debtor's name.
    EXPECT_EQ(statement.entries[1].bankReference, QStringLiteral("BANCA-1"));
    EXPECT_EQ(statement.entries[1].text, QStringLiteral("Mario Rossi"));
    EXPECT_EQ(statement.entries[1].valueDate, QDate(2024, 6, 3));
    // With no AcctSvcrRef the EndToEndId becomes the reference, and the text comes from the
    // additional entry information.
    EXPECT_EQ(statement.entries[2].bankReference, QStringLiteral("E2E-2"));
    EXPECT_EQ(statement.entries[2].text, QStringLiteral("Giroconto"));
}

TEST_F(StructuredReaders, OfxCreditCardStatement)
{
    // OFX in its SGML form, with unclosed tags, a credit-card account, an escaped ampersand and a
    // single non-ASCII byte that the test expects to read as "è".
    const QByteArray file = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><CREDITCARDMSGSRSV1><CCSTMTTRNRS><CCSTMTRS>\n"
                            "<CURDEF>EUR<CCACCTFROM><ACCTID>4417XXXX</CCACCTFROM>\n<BANKTRANLIST>\n"
                            "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240105120000[+1:CET]<TRNAMT>-12.50<FITID>F1"
                            "<NAME>Bar &amp; Caff\xE8<MEMO>POS</STMTTRN>\n"
                            "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20240106<TRNAMT>+3<FITID>F2<MEMO>Rimborso</STMTTRN>\n"
                            "</BANKTRANLIST><LEDGERBAL><BALAMT>-9.50<DTASOF>20240131</LEDGERBAL></CCSTMTRS></CCSTMTTRNRS>"
                            "</CREDITCARDMSGSRSV1></OFX>\n";
    const ReadResult result = read(file, QStringLiteral("carta.qfx"));
    const Statement& statement = only(result);
    EXPECT_EQ(statement.account.accountNumber, QStringLiteral("4417XXXX"));
    ASSERT_EQ(statement.entries.size(), 2u);
    EXPECT_EQ(statement.entries[0].bookingDate, QDate(2024, 1, 5));
    EXPECT_EQ(statement.entries[0].amount, -1250);
    // NAME gives the text and the MEMO is not appended; the second entry has no NAME, so its MEMO
    // is used.
    EXPECT_EQ(statement.entries[0].text, QString::fromUtf8("Bar & Caffè"));
    EXPECT_EQ(statement.entries[0].bankReference, QStringLiteral("F1"));
    EXPECT_EQ(statement.entries[0].currency, QStringLiteral("EUR"));
    EXPECT_EQ(statement.entries[1].text, QStringLiteral("Rimborso"));
    // A leading plus is accepted: "+3" becomes 300 cents.
    EXPECT_EQ(statement.entries[1].amount, 300);
    EXPECT_TRUE(statement.closing.present);
    // The ledger balance gives the closing balance, dated by its DTASOF.
    EXPECT_EQ(statement.closing.amount, -950);
    EXPECT_EQ(statement.closing.date, QDate(2024, 1, 31));
}

TEST_F(StructuredReaders, Mt940InItsEnvelopeWithReversalsAcrossTheYearEnd)
{
    // MT940 inside its block envelope. The opening balance is a debit, the first entry is a
    // reversal of a credit with a booking date in the next year, and the second is a reversal of a
    // debit with NONREF and a two-line :86: text.
    const QByteArray file = "{1:F01BANKITMMAXXX0000000000}{2:O9401200240102BANKITMMAXXX00000000002401021200N}{4:\r\n"
                            ":20:STMT1\r\n:25:IT60X0542811101000000123456\r\n:28C:1/1\r\n:60F:D231229EUR100,00\r\n"
                            ":61:2312310102RC5,00NTRFREF1//BANK1\r\n:86:STORNO ACCREDITO\r\n"
                            ":61:231231RD2,5NCHKNONREF\r\n:86:STORNO ADDEBITO\r\n  SECONDA RIGA\r\n"
                            ":62F:D240102EUR102,50\r\n-}{5:{CHK:0}}\r\n";
    // Named .csv on purpose: the format is found from the content, not the extension.
    const ReadResult result = read(file, QStringLiteral("estratto.csv"));
    const Statement& statement = only(result);
    EXPECT_EQ(result.file.format, StatementFormat::Mt940);
    EXPECT_EQ(statement.account.accountNumber, QStringLiteral("IT60X0542811101000000123456"));
    // A debit balance is negative: D 100,00 becomes -10000.
    EXPECT_EQ(statement.opening.amount, -10000);
    EXPECT_EQ(statement.closing.amount, -10250);
    EXPECT_EQ(statement.closing.date, QDate(2024, 1, 2));
    ASSERT_EQ(statement.entries.size(), 2u);
    EXPECT_EQ(statement.entries[0].valueDate, QDate(2023, 12, 31));
    // Value date 31 December 2023 with entry date 0102 gives a booking date of 2 January 2024.
    EXPECT_EQ(statement.entries[0].bookingDate, QDate(2024, 1, 2));
    // A reversed credit counts as a debit, -500, and a reversed debit as a credit, +250.
    EXPECT_EQ(statement.entries[0].amount, -500);
    EXPECT_EQ(statement.entries[0].bankReference, QStringLiteral("BANK1"));
    EXPECT_EQ(statement.entries[1].amount, 250);
    // NONREF gives no reference, and the :86: continuation line is joined with a space.
    EXPECT_TRUE(statement.entries[1].bankReference.isEmpty());
    EXPECT_EQ(statement.entries[1].text, QStringLiteral("STORNO ADDEBITO SECONDA RIGA"));
}

TEST_F(StructuredReaders, CbiRecordsWithoutLineEndsAndAnAccountWithoutIban)
{
    // Each record is padded or cut to exactly 120 bytes, and the records are concatenated with no
    // line ends between them; the replace calls write fields at fixed offsets inside them.
    const auto record = [](const QByteArray& text) { return text.leftJustified(120, ' ', true); };
    QByteArray opening = record(" 610000001                  93001CC 12345678     01");
    opening.replace(51, 23, "X0542811101000000123456");
    opening.replace(74, 25, "EUR010224C000000000100,00");
    QByteArray movement = record(" 620000001001010224020224D000000000012,3443");
    movement.replace(61, 16, "RIF-1           ");
    movement.replace(86, 10, "SPESA BAR ");
    const QByteArray closing = record(" 640000001EUR020224C000000000087,66");
    const QByteArray file = record(" RH05428ABCDE010224FLUSSO") + opening + movement
                          + record(" 630000001001SPESA BAR CENTRO") + closing + record(" EF05428ABCDE010224FLUSSO");
    const ReadResult result = read(file, QStringLiteral("flusso.cbi"));
    const Statement& statement = only(result);
    EXPECT_EQ(result.file.format, StatementFormat::Cbi);
    EXPECT_TRUE(statement.account.iban.isEmpty());
    // With no IBAN, the account field of the opening record is kept as the account number.
    EXPECT_EQ(statement.account.accountNumber, QStringLiteral("X0542811101000000123456"));
    EXPECT_EQ(statement.opening.amount, 10000);
    EXPECT_EQ(statement.closing.amount, 8766);
    ASSERT_EQ(statement.entries.size(), 1u);
    // In the movement record the first date is expected as the value date and the second as the
    // booking date; D 12,34 becomes -1234.
    EXPECT_EQ(statement.entries[0].valueDate, QDate(2024, 2, 1));
    EXPECT_EQ(statement.entries[0].bookingDate, QDate(2024, 2, 2));
    EXPECT_EQ(statement.entries[0].amount, -1234);
    EXPECT_EQ(statement.entries[0].bankReference, QStringLiteral("RIF-1"));
    // The text comes from the following record, replacing the shorter one in the movement record,
    // and the reference loses its padding.
    EXPECT_EQ(statement.entries[0].text, QStringLiteral("SPESA BAR CENTRO"));
}

// Each case pairs the head of a file with the format expected from its bytes alone, or none.
TEST(StatementFormatDetection, RecognisesTheFormatFromTheContent)
{
    const struct {
        QByteArray head;
        std::optional<StatementFormat> format;
    } cases[] = {
        {"PK\x03\x04rest", StatementFormat::Xlsx},
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?><Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.08\">", StatementFormat::Camt},
        {"OFXHEADER:100\nDATA:OFXSGML\n", StatementFormat::Ofx},
        {"<?xml version=\"1.0\"?>\n<?OFX OFXHEADER=\"200\"?>\n<OFX>", StatementFormat::Ofx},
        {"\n\n<ofx>\n<signonmsgsrsv1>", StatementFormat::Ofx},
        {"ABNANL2A\n940\n:20:X\n:25:1\n:60F:C110522EUR1,00\n", StatementFormat::Mt940},
        {"{1:F01BANK}{2:O940}{4:\n:20:X\n", StatementFormat::Mt940},
        {QByteArray(" RH05428").leftJustified(120) + "\r\n", StatementFormat::Cbi},
        {"Data;Descrizione;Importo\n01/01/2024;:20: nel testo;1,00\n", StatementFormat::Tabular},
        {"\xFF\xFE" "D\0a\0", StatementFormat::Tabular},
        {QByteArray("\x7F" "ELF\x02\x01\x01\0\0\0", 10), std::nullopt},
    };
    // The first 20 bytes of a failing head go into the message.
    for (const auto& c : cases)
        EXPECT_EQ(detectStatementFormat(c.head), c.format) << c.head.left(20).toStdString();
}

}  // namespace
