/*
 * Reads a CBI statement file of fixed-width records of 120 characters, one line at a time. The
 * whole file is decoded as Windows-1252 when its bytes are not valid UTF-8. Record 61 opens a
 * statement, 62 adds a movement to it, 63 adds text to that movement and 64 gives the closing
 * balance. RH, EF and 65 are passed over, and any other type fails. Records 62, 63 and 64 need a
 * 61 before them, which current() checks.
 */
#include "import/CbiReader.h"

#include "import/AmountText.h"
#include "import/DateText.h"
#include "import/SheetRows.h"
#include "import/TabularDetection.h"

#include <optional>

namespace {
constexpr qsizetype RecordLength = 120;

// A record's field by its 1-based, inclusive positions.
class Record {
public:
    Record(QString text, int line) : m_text(std::move(text)), m_line(line) {}
    // Positions are 1-based and inclusive: field(2, 3) is the second and third characters. Every
    // record is exactly 120 long, so fields up to 120 exist.
    QStringView field(int from, int to) const { return QStringView(m_text).sliced(from - 1, to - from + 1); }
    QString trimmed(int from, int to) const { return field(from, to).trimmed().toString(); }
    QStringView type() const { return field(2, 3); }
    int line() const { return m_line; }

private:
    QString m_text;
    int m_line;
};

class CbiParser {
public:
    // The encoding is chosen once, for the whole file.
    CbiParser(QByteArrayView bytes, ReadContext& context)
        : m_bytes(bytes), m_context(context), m_windows1252(firstInvalidUtf8(bytes) >= 0)
    {
    }

    StatementFile parse()
    {
        m_file.format = StatementFormat::Cbi;
        m_file.formatName = QStringLiteral("CBI");
        qsizetype at = 0;
        int line = 0;
        while (at < m_bytes.size()) {
            // A last line without a line end is read too, and a CR before the LF is dropped.
            qsizetype end = m_bytes.indexOf('\n', at);
            if (end < 0)
                end = m_bytes.size();
            QByteArrayView text = m_bytes.sliced(at, end - at);
            at = end + 1;
            ++line;
            if (text.endsWith('\r'))
                text.chop(1);
            readLine(text, line);
            m_context.reportProgress(at);
        }
        if (m_file.statements.empty())
            m_context.fail(QStringLiteral("non contiene alcun estratto conto (record 61)"));
        return std::move(m_file);
    }

private:
    // A line holds one record, or several run together without line ends.
    void readLine(QByteArrayView text, int line)
    {
        if (text.trimmed().isEmpty())
            return;
        const QString decoded = decodeCell(text, m_windows1252);
        // A line of 240 characters is two records; one of 200 fails; a shorter one is padded with
        // blanks to 120, so every field position exists.
        if (decoded.size() > RecordLength && decoded.size() % RecordLength == 0) {
            for (qsizetype i = 0; i < decoded.size(); i += RecordLength)
                readRecord(Record(decoded.sliced(i, RecordLength), line));
            return;
        }
        if (decoded.size() > RecordLength)
            m_context.fail(QStringLiteral("record più lungo di %1 caratteri").arg(RecordLength), line);
        readRecord(Record(decoded.leftJustified(RecordLength, QLatin1Char(' ')), line));
    }

    [[noreturn]] void fail(const QString& what, const Record& record) const { m_context.fail(what, record.line()); }

    QDate date(const Record& record, int from) const
    {
        // Six digits at from: day, month and a two-digit year.
        const QByteArray text = record.field(from, from + 5).toLatin1();
        const std::optional<int> day = digitsValue(QByteArrayView(text).first(2));
        const std::optional<int> month = digitsValue(QByteArrayView(text).sliced(2, 2));
        const std::optional<int> year = digitsValue(QByteArrayView(text).sliced(4, 2));
        // Static: the current year is read once per run.
        static const int thisYear = QDate::currentDate().year();
        // A day or month out of range makes an invalid QDate, which fails.
        const QDate parsed = day && month && year ? QDate(yearFromTwoDigits(*year, thisYear), *month, *day) : QDate();
        if (!parsed.isValid())
            fail(QStringLiteral("data non valida «%1»").arg(text), record);
        return parsed;
    }

    // Sign C or D at one position, the 15-character amount right after it.
    Cents signedAmount(const Record& record, int signAt) const
    {
        const QStringView sign = record.field(signAt, signAt);
        const QByteArray text = record.field(signAt + 1, signAt + 15).toLatin1();
        // The sign is its own field, so a '-' inside the amount is refused; "D" with
        // "000000000012,50" gives 1250, then -1250.
        const std::optional<Cents> amount = text.trimmed().startsWith('-') ? std::nullopt : parsePlainAmount(text, ',');
        if (amount && (sign == u"C" || sign == u"D"))
            return sign == u"D" ? -*amount : *amount;
        fail(QStringLiteral("importo non valido «%1%2»").arg(sign).arg(QString::fromLatin1(text)), record);
    }

    Statement& current(const Record& record)
    {
        if (m_file.statements.empty())
            fail(QStringLiteral("record %1 prima del record 61").arg(record.type()), record);
        return m_file.statements.back();
    }

    void readRecord(const Record& record)
    {
        const QStringView type = record.type();
        if (type == u"61")
            readOpening(record);
        else if (type == u"62")
            readMovement(record);
        else if (type == u"63")
            readMoreText(record);
        else if (type == u"64")
            readClosing(record);
        else if (type != u"RH" && type != u"EF" && type != u"65")
            fail(QStringLiteral("tipo di record sconosciuto «%1»").arg(type), record);
    }

    void readOpening(const Record& record)
    {
        Statement& statement = m_file.statements.emplace_back();
        // Four trimmed fields make the BBAN; a four-character field at 100 to 103 is put before it
        // to make the IBAN, and otherwise the BBAN is kept as the account number.
        const QString bban = record.trimmed(52, 52) + record.trimmed(53, 57) + record.trimmed(58, 62) + record.trimmed(63, 74);
        const QString country = record.trimmed(100, 103);
        if (country.size() == 4)
            statement.account.iban = (country + bban).toUpper();
        else
            statement.account.accountNumber = bban;
        statement.account.currency = record.trimmed(75, 77);
        // Opening date at 78 to 83, sign at 84, amount at 85 to 99.
        statement.opening = {true, date(record, 78), signedAmount(record, 84)};
    }

    void readMovement(const Record& record)
    {
        Statement& statement = current(record);
        // Checked before the record is read into an entry.
        m_context.checkRoomForEntry(statement, record.line());
        StatementEntry entry;
        // Value date at 14 to 19, booking date at 20 to 25, sign at 26 and amount at 27 to 41,
        // reference at 62 to 77, text at 87 to 120; the currency is the statement's.
        entry.valueDate = date(record, 14);
        entry.bookingDate = date(record, 20);
        entry.amount = signedAmount(record, 26);
        entry.bankReference = record.trimmed(62, 77);
        entry.text = record.field(87, 120).toString().simplified();
        entry.currency = statement.account.currency;
        entry.sourceLine = record.line();
        statement.entries.push_back(std::move(entry));
    }

    // The text a 63 record adds: the ordering party of a transfer, the
    // remittance information, or free text; payment details are left out.
    static QString textOf(const Record& record)
    {
        const QStringView flag = record.field(14, 16);
        // YYY takes 41 to 80, and RI1 and RI2 take everything from 17. The listed structured flags
        // give nothing, and any other flag keeps the whole text from 14, the flag included.
        if (flag == u"YYY")
            return record.field(41, 80).toString().simplified();
        if (flag == u"RI1" || flag == u"RI2")
            return record.field(17, 120).toString().simplified();
        for (const char* structured : {"YY2", "ID1", "KKK", "ZZ1", "ZZ2", "ZZ3"})
            if (flag == QLatin1StringView(structured))
                return {};
        return record.field(14, 120).toString().simplified();
    }

    void readMoreText(const Record& record)
    {
        Statement& statement = current(record);
        if (statement.entries.empty())
            fail(QStringLiteral("record 63 senza il movimento 62"), record);
        QString& text = statement.entries.back().text;
        const QString more = textOf(record);
        // Text already present is not added twice; an empty movement text is replaced, since any
        // text starts with an empty one.
        if (more.isEmpty() || text.contains(more))
            return;
        if (more.startsWith(text))  // the 62 description cut short
            text = more;
        else
            text += QLatin1Char(' ') + more;
    }

    void readClosing(const Record& record)
    {
        // Closing date at 14 to 19, sign at 20, amount at 21 to 35.
        current(record).closing = {true, date(record, 14), signedAmount(record, 20)};
    }

    QByteArrayView m_bytes;
    ReadContext& m_context;
    bool m_windows1252;
    StatementFile m_file;
};
}  // namespace

StatementFile readCbi(QByteArrayView bytes, ReadContext& context)
{
    return CbiParser(bytes, context).parse();
}
