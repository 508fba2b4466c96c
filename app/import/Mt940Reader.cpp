/*
 * Reads an MT940 file in two passes. splitFields first cuts the bytes into lines and groups them
 * into tagged fields, each field keeping views into the caller's bytes. readField then turns those
 * fields, in file order, into statements, balances and entries. A :20: field, or any field after a
 * closing balance, opens a new statement, and a :86: text is attached to the entry of the :61:
 * right before it. A malformed balance or entry refuses the whole file through ReadContext::fail,
 * which throws.
 */
#include "import/Mt940Reader.h"

#include "core/Ansi.h"
#include "import/AmountText.h"
#include "import/DateText.h"
#include "import/TabularDetection.h"

#include <optional>
#include <vector>

namespace {
constexpr qsizetype FullTextLine = 65;  // :86: lines are at most 65 characters; a full one was cut mid-word
// A field that reaches this many lines refuses the file at its next line, so one endless text
// cannot grow without bound.
constexpr qsizetype MostFieldLines = 1000;

// One tagged field: the tag is copied out, its lines are views into the file's bytes (which must
// outlive the parser), and line is the 1-based line of its tag, used for messages.
struct Field {
    QByteArray tag;                  // "61", "60F"...
    std::vector<QByteArrayView> lines;  // the first without its tag
    int line = 0;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }

// ":NN:" or ":NNa:" at the start of a line.
qsizetype tagLength(QByteArrayView line)
{
    // Returns the tag's length with both colons, or 0 when the line does not start a field: 4 for
    // ":20:" and 5 for ":60F:". The caller keeps the characters between the colons as the tag.
    if (line.size() >= 4 && line[0] == ':' && isDigit(line[1]) && isDigit(line[2])) {
        if (line[3] == ':')
            return 4;
        if (line.size() >= 5 && isUpper(line[3]) && line[4] == ':')
            return 5;
    }
    return 0;
}

// "-" alone, "-XXX", or "-}" with the envelope's trailer: the end of a message.
bool isTerminator(QByteArrayView line)
{
    // A line opening with "-}" ends the message whatever follows. Otherwise only "-" plus at most
    // three upper-case letters or braces does, such as "-" or "-ABC", so a longer line that merely
    // starts with a dash stays text.
    if (line.startsWith("-}"))
        return true;
    if (line.isEmpty() || line[0] != '-' || line.size() > 4)
        return false;
    for (char c : line.sliced(1))
        if (!isUpper(c) && c != '}')
            return false;
    return true;
}

// Strips control characters and DEL from both ends, which also removes the carriage return of CRLF
// lines; inner ones stay.
QByteArrayView withoutControls(QByteArrayView line)
{
    while (!line.isEmpty() && (uchar(line.front()) < ' ' || line.front() == '\x7F'))
        line = line.sliced(1);
    while (!line.isEmpty() && (uchar(line.back()) < ' ' || line.back() == '\x7F'))
        line.chop(1);
    return line;
}

// A day past the month's end (30 February of 30/360 bookings) is its last day.
QDate clampedDate(int year, int month, int day)
{
    // An out-of-range month or day gives an invalid date, which callers report. Day 30 of February
    // becomes 29 February in 2024 and 28 February in 2023.
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return {};
    const QDate first(year, month, 1);
    return QDate(year, month, qMin(day, first.daysInMonth()));
}

class Mt940Parser {
public:
    // A file that is entirely valid UTF-8 is decoded as UTF-8, otherwise every text goes through
    // fromAnsi; the choice is made once for the whole file.
    Mt940Parser(QByteArrayView bytes, ReadContext& context)
        : m_bytes(bytes), m_context(context), m_utf8(firstInvalidUtf8(bytes) < 0)
    {
    }

    StatementFile parse()
    {
        m_file.format = StatementFormat::Mt940;
        m_file.formatName = QStringLiteral("MT940");
        // All fields are split before any is read, so readField can look at the previous field to
        // tie a :86: to its :61:.
        splitFields();
        for (size_t i = 0; i < m_fields.size(); ++i)
            readField(m_fields[i], i > 0 ? &m_fields[i - 1] : nullptr);
        if (m_file.statements.empty())
            m_context.fail(QStringLiteral("non contiene alcun estratto conto MT940"));
        return std::move(m_file);
    }

private:
    QString text(QByteArrayView raw) const { return m_utf8 ? QString::fromUtf8(raw) : fromAnsi(raw.toByteArray()); }

    void splitFields()
    {
        qsizetype at = 0;
        int lineNumber = 0;
        bool inField = false;
        while (at < m_bytes.size()) {
            // The last line may lack a newline; it then runs to the end of the data.
            qsizetype end = m_bytes.indexOf('\n', at);
            if (end < 0)
                end = m_bytes.size();
            QByteArrayView line = withoutControls(m_bytes.sliced(at, end - at));
            at = end + 1;
            ++lineNumber;
            m_context.reportProgress(at);
            // The text block of a SWIFT envelope can begin mid-line, as in "{1:...}{2:...}{4:".
            // What follows "{4:" is read as an ordinary line, while lines of other blocks starting
            // with "{" are skipped.
            const qsizetype envelope = line.indexOf("{4:");
            if (envelope >= 0)
                line = line.sliced(envelope + 3);
            else if (line.startsWith('{'))
                continue;  // other envelope blocks
            if (isTerminator(line)) {
                inField = false;
                continue;
            }
            if (const qsizetype length = tagLength(line)) {
                // For ":61:2305220522C1,00NTRF" the tag kept is "61" and the first line is
                // "2305220522C1,00NTRF".
                m_fields.push_back({line.sliced(1, length - 2).toByteArray(), {line.sliced(length)}, lineNumber});
                inField = true;
            } else if (inField) {
                if (qsizetype(m_fields.back().lines.size()) >= MostFieldLines)
                    m_context.fail(QStringLiteral("campo troppo lungo"), lineNumber);
                m_fields.back().lines.push_back(line);
            }
        }
    }

    // Fields after a closing balance without a new :20: begin another statement.
    Statement& currentStatement()
    {
        if (m_file.statements.empty() || m_file.statements.back().closing.present)
            m_file.statements.emplace_back();
        return m_file.statements.back();
    }

    void readField(const Field& field, const Field* previous)
    {
        const QByteArray& tag = field.tag;
        // A :20: always starts a statement, even when the previous one has no closing balance yet.
        if (tag == "20") {
            m_file.statements.emplace_back();
        } else if (tag == "25") {
            currentStatement().account.accountNumber = text(field.lines.front()).trimmed();
        } else if (tag == "60F" || tag == "60M") {
            Statement& statement = currentStatement();
            statement.opening = balance(field, statement.account.currency);
        } else if (tag == "62F" || tag == "62M") {
            Statement& statement = currentStatement();
            statement.closing = balance(field, statement.account.currency);
        } else if (tag == "61") {
            Statement& statement = currentStatement();
            // The cap is checked before the push, so a statement never exceeds
            // ReadContext::MostEntries entries.
            m_context.checkRoomForEntry(statement, field.line);
            // The entry takes the statement's currency as set so far, which comes from the first
            // balance read.
            statement.entries.push_back(entry(field, statement.account.currency));
        } else if (tag == "86" && previous && previous->tag == "61" && !m_file.statements.empty()
                   && !m_file.statements.back().entries.empty()) {
            // A :86: is kept only right after a :61:, replacing the text of the last entry;
            // anywhere else it is dropped.
            m_file.statements.back().entries.back().text = joinedText(field);
        }
    }

    // C or D, yymmdd, currency, amount: "C110522EUR3236,28".
    StatementBalance balance(const Field& field, QString& currency)
    {
        // The layout is by position: sign at 0, date at 1 to 6, currency at 7 to 9 and amount from
        // 10. A value of 10 characters or less has no amount and is refused as an invalid balance.
        const QByteArrayView value = field.lines.front().trimmed();
        const QDate date = value.size() > 10 ? shortDate(value.sliced(1, 6)) : QDate();
        if (!date.isValid() || (value.front() != 'C' && value.front() != 'D'))
            m_context.fail(QStringLiteral("saldo non valido «%1»").arg(text(value)), field.line);
        // The amount must be unsigned, because the sign comes only from the leading letter:
        // "D110522EUR3236,28" gives minus the amount read from "3236,28".
        const std::optional<Cents> amount = parsePlainAmount(value.sliced(10), ',');
        if (!amount || value.sliced(10).startsWith('-'))
            m_context.fail(QStringLiteral("importo del saldo non valido «%1»").arg(text(value)), field.line);
        // Only the first balance read sets the currency; a later balance never changes it.
        if (currency.isEmpty())
            currency = text(value.sliced(7, 3));
        return {true, date, value.front() == 'D' ? -*amount : *amount};
    }

    static QDate shortDate(QByteArrayView yymmdd)
    {
        const std::optional<int> yy = digitsValue(yymmdd.first(2));
        const std::optional<int> mm = digitsValue(yymmdd.sliced(2, 2));
        const std::optional<int> dd = digitsValue(yymmdd.sliced(4, 2));
        if (!yy || !mm || !dd)
            return {};
        // The current year is read once per process and anchors the conversion of two-digit years.
        static const int thisYear = QDate::currentDate().year();
        return clampedDate(yearFromTwoDigits(*yy, thisYear), *mm, *dd);
    }

    // The entry date's year is the one that puts it nearest the value date.
    static QDate entryDate(QByteArrayView mmdd, const QDate& valueDate)
    {
        const std::optional<int> mm = digitsValue(mmdd.first(2));
        const std::optional<int> dd = digitsValue(mmdd.sliced(2, 2));
        if (!mm || !dd)
            return {};
        QDate best;
        // With a value date of 30 December and "0102", it tries 2 January of the previous, same
        // and next year; the next year's date is 3 days away and wins.
        for (int year : {valueDate.year() - 1, valueDate.year(), valueDate.year() + 1}) {
            const QDate candidate = clampedDate(year, *mm, *dd);
            if (candidate.isValid()
                && (!best.isValid() || qAbs(candidate.daysTo(valueDate)) < qAbs(best.daysTo(valueDate))))
                best = candidate;
        }
        return best;
    }

    // yymmdd [mmdd] C|D|RC|RD [funds code] amount type reference [//bank reference]
    StatementEntry entry(const Field& field, const QString& currency)
    {
        const QByteArrayView value = field.lines.front();
        // fail throws, so each bad() call ends the parse and the code after it can rely on what
        // was checked.
        const auto bad = [&](const char* what) {
            m_context.fail(QStringLiteral("movimento :61: non valido (%1) «%2»").arg(QLatin1StringView(what), text(value)),
                           field.line);
        };
        StatementEntry entry;
        entry.sourceLine = field.line;
        entry.currency = currency;
        if (value.size() < 6)
            bad("data");
        entry.valueDate = shortDate(value.first(6));
        if (!entry.valueDate.isValid())
            bad("data valuta");
        qsizetype at = 6;
        entry.bookingDate = entry.valueDate;
        // The entry date is taken only when the four characters after the value date read as
        // digits; otherwise the booking date equals the value date.
        if (value.size() >= at + 4 && digitsValue(value.sliced(at, 4))) {
            entry.bookingDate = entryDate(value.sliced(at, 4), entry.valueDate);
            if (!entry.bookingDate.isValid())
                bad("data di registrazione");
            at += 4;
        }
        int sign = 0;
        // RC and RD are reversals: a reversed credit counts as a debit and a reversed debit as a
        // credit.
        for (const auto& [mark, markSign] : {std::pair{"RC", -1}, {"RD", 1}, {"C", 1}, {"D", -1}}) {
            if (value.sliced(at).startsWith(mark)) {
                sign = markSign;
                at += qsizetype(qstrlen(mark));
                break;
            }
        }
        if (sign == 0)
            bad("segno");
        if (at < value.size() && isUpper(value[at]))
            ++at;  // funds code
        const qsizetype amountStart = at;
        while (at < value.size() && (isDigit(value[at]) || value[at] == ','))
            ++at;
        const std::optional<Cents> amount = parsePlainAmount(value.sliced(amountStart, at - amountStart), ',');
        if (!amount)
            bad("importo");
        entry.amount = sign * *amount;
        // Skips the four-character transaction type such as "NTRF"; the start is clamped, so a
        // short line gives empty references. Only the field's first line is read here.
        const QByteArrayView references = value.sliced(qMin(at + 4, value.size()));
        const qsizetype slashes = references.indexOf("//");
        const QString customer = text(slashes < 0 ? references : references.first(slashes)).trimmed();
        const QString bank = slashes < 0 ? QString() : text(references.sliced(slashes + 2)).trimmed();
        // The bank reference after "//" wins, then the customer reference, and "NONREF" means
        // none. "NONREF//B123" gives "B123", "INV77" gives "INV77", and "NONREF" gives an empty
        // reference.
        entry.bankReference = !bank.isEmpty() ? bank : customer == u"NONREF" ? QString() : customer;
        return entry;
    }

    // Lines of a text with ?nn sub-fields (German banks) are cut anywhere
    // and join directly; other texts were cut at a word unless the line is full.
    QString joinedText(const Field& field) const
    {
        const QByteArrayView first = field.lines.front().trimmed();
        const bool subFields = first.size() > 3 && digitsValue(first.first(3)) && first[3] == '?';
        QString joined;
        for (size_t i = 0; i < field.lines.size(); ++i) {
            // Outside sub-field texts a space joins the lines unless the previous line was 65
            // characters long. So "ABC" then "DEF" gives "ABC DEF", while a full line runs
            // straight into the next.
            if (i > 0 && !subFields && field.lines[i - 1].size() < FullTextLine)
                joined += QLatin1Char(' ');
            joined += text(field.lines[i]);
        }
        return joined.simplified();
    }

    QByteArrayView m_bytes;
    ReadContext& m_context;
    bool m_utf8;
    std::vector<Field> m_fields;
    StatementFile m_file;
};
}  // namespace

StatementFile readMt940(QByteArrayView bytes, ReadContext& context)
{
    return Mt940Parser(bytes, context).parse();
}
