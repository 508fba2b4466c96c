/*
 * Reads OFX by scanning its tags in order. A start tag is turned by valueAfter into either a
 * value, which readValue stores, or an aggregate pushed on m_stack; an end tag pops the stack
 * through closeAggregate. The innermost open aggregate decides where a value goes. STMTRS or
 * CCSTMTRS opens a statement, and STMTTRN collects its parts in m_entry until it is popped, when
 * finishEntry turns them into an entry. Of the balances, only the ledger balance is read, as the
 * closing one.
 */
#include "import/OfxReader.h"

#include "core/Ansi.h"
#include "import/AmountText.h"
#include "import/IsoDate.h"
#include "import/TabularDetection.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {
// Aggregates nested deeper than this refuse the file, which bounds m_stack.
constexpr size_t DeepestAggregate = 64;
constexpr qsizetype LongestTagName = 64;

struct Tag {
    QByteArray name;  // upper case
    bool closing = false;
};

// The raw parts of one STMTTRN, kept until it ends. Date and amount stay as bytes and are parsed
// only when the transaction is complete, while texts are decoded at once.
struct EntryParts {
    QByteArray posted;
    QByteArray amount;
    QString fitId;
    QString name;
    QString memo;
    int line = 0;
};

class OfxParser {
public:
    OfxParser(QByteArrayView bytes, ReadContext& context)
        : m_bytes(bytes), m_context(context), m_utf8(firstInvalidUtf8(bytes) < 0)
    {
    }

    StatementFile parse()
    {
        m_file.format = StatementFormat::Ofx;
        // The name only reflects a header found anywhere in the data; both versions are read the
        // same way.
        m_file.formatName = m_bytes.indexOf("<?OFX") >= 0 ? QStringLiteral("OFX 2")
                          : m_bytes.indexOf("OFXHEADER:") >= 0 ? QStringLiteral("OFX 1")
                                                               : QStringLiteral("OFX");
        // openElement may consume the value and end tag that follow, so the next tag read belongs
        // to the next element.
        while (std::optional<Tag> tag = nextTag()) {
            if (tag->closing)
                closeAggregate(tag->name);
            else
                openElement(tag->name);
            m_context.reportProgress(m_at);
        }
        if (m_file.statements.empty())
            m_context.fail(QStringLiteral("non contiene alcun estratto conto (STMTRS o CCSTMTRS)"));
        return std::move(m_file);
    }

private:
    // Lines are counted once, forwards: callers ask about ever later places.
    int lineAt(qsizetype at) const
    {
        // Counts newlines only in the stretch not yet counted, which keeps the total cost linear;
        // the result is 1-based.
        if (at > m_countedTo) {
            m_lines += int(m_bytes.sliced(m_countedTo, at - m_countedTo).count('\n'));
            m_countedTo = at;
        }
        return m_lines + 1;
    }
    [[noreturn]] void fail(const QString& what, qsizetype at) const { m_context.fail(what, lineAt(at)); }

    // Skips processing instructions, comments and declarations; returns the
    // next tag, with m_at just after it.
    std::optional<Tag> nextTag()
    {
        for (;;) {
            const qsizetype open = m_bytes.indexOf('<', m_at);
            if (open < 0)
                return std::nullopt;
            const QByteArrayView rest = m_bytes.sliced(open);
            // Skips processing instructions, comments and declarations: a comment ends at "-->",
            // the others at the first ">".
            if (rest.startsWith("<?") || rest.startsWith("<!--") || rest.startsWith("<!")) {
                const char* terminator = rest.startsWith("<!--") ? "-->" : ">";
                const qsizetype end = m_bytes.indexOf(terminator, open);
                if (end < 0)
                    fail(QStringLiteral("dichiarazione non chiusa"), open);
                m_at = end + qsizetype(qstrlen(terminator));
                continue;
            }
            const qsizetype close = m_bytes.indexOf('>', open);
            if (close < 0)
                fail(QStringLiteral("marcatore non chiuso"), open);
            QByteArrayView inside = m_bytes.sliced(open + 1, close - open - 1);
            Tag tag;
            tag.closing = inside.startsWith('/');
            if (tag.closing)
                inside = inside.sliced(1);
            // Attributes after a blank are dropped and the name is upper-cased, so "<stmttrn>" and
            // "<STMTTRN>" match.
            const qsizetype blank = inside.indexOf(' ');
            if (blank >= 0)
                inside = inside.first(blank);
            if (inside.isEmpty() || inside.size() > LongestTagName)
                fail(QStringLiteral("marcatore non valido"), open);
            tag.name = inside.toByteArray().toUpper();
            m_at = close + 1;
            return tag;
        }
    }

    // The text after a start tag up to the next tag (CDATA sections kept
    // whole); an end tag of the same element right after it is consumed.
    std::optional<QByteArray> valueAfter(const QByteArray& name)
    {
        QByteArray value;
        qsizetype at = m_at;
        for (;;) {
            // Gathers raw text up to the next "<" and appends the contents of each CDATA section,
            // going on after it, so a "<" inside CDATA does not end the value.
            const qsizetype open = m_bytes.indexOf('<', at);
            const qsizetype end = open < 0 ? m_bytes.size() : open;
            value += m_bytes.sliced(at, end - at);
            at = end;
            if (open >= 0 && m_bytes.sliced(open).startsWith("<![CDATA[")) {
                const qsizetype cdataEnd = m_bytes.indexOf("]]>", open);
                if (cdataEnd < 0)
                    fail(QStringLiteral("sezione CDATA non chiusa"), open);
                // 9 is the length of "<![CDATA[" and 3 that of "]]>".
                value += m_bytes.sliced(open + 9, cdataEnd - open - 9);
                at = cdataEnd + 3;
                continue;
            }
            break;
        }
        const QByteArray closing = "</" + name + ">";
        const QByteArrayView next = m_bytes.sliced(at).first(qMin(closing.size(), m_bytes.size() - at));
        const bool closed = next.compare(closing, Qt::CaseInsensitive) == 0;
        // "<TRNAMT>-12.50\n<FITID>" gives "-12.50", with m_at left at "<FITID".
        // "<TRNAMT>-12.50</TRNAMT>" also consumes the end tag, "<MEMO></MEMO>" is an empty value,
        // and blank text before another tag means an aggregate.
        if (value.trimmed().isEmpty() && !closed)
            return std::nullopt;  // an aggregate
        m_at = closed ? at + closing.size() : at;
        return value.trimmed();
    }

    QString text(const QByteArray& raw) const
    {
        QString decoded = m_utf8 ? QString::fromUtf8(raw) : fromAnsi(raw);
        static const std::pair<const char*, const char*> Entities[] = {
            {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&nbsp;", " "}, {"&amp;", "&"}};
        for (const auto& [entity, character] : Entities)
            decoded.replace(QLatin1StringView(entity), QLatin1StringView(character));
        return decoded.simplified();
    }

    void openElement(const QByteArray& name)
    {
        // m_at is just past the start tag here. valueAfter may move it further, so the
        // transaction's line is taken from this earlier place.
        const qsizetype tagStart = m_at;
        if (const std::optional<QByteArray> value = valueAfter(name)) {
            readValue(name, *value);
            return;
        }
        if (m_stack.size() >= DeepestAggregate)
            fail(QStringLiteral("struttura troppo annidata"), m_at);
        m_stack.push_back(name);
        if (name == "STMTRS" || name == "CCSTMTRS")
            m_file.statements.emplace_back();
        else if (name == "STMTTRN" && !m_file.statements.empty()) {
            m_entry.emplace();
            m_entry->line = lineAt(tagStart);
        }
    }

    // Only the innermost open aggregate counts, so a NAME inside a PAYEE aggregate of a
    // transaction is not the transaction's NAME.
    bool inside(const char* aggregate) const { return !m_stack.empty() && m_stack.back() == aggregate; }

    void readValue(const QByteArray& name, const QByteArray& value)
    {
        // While a transaction is open, the values directly in it go only to its parts, and values
        // of other names are dropped.
        if (m_entry && inside("STMTTRN")) {
            if (name == "DTPOSTED")
                m_entry->posted = value;
            else if (name == "TRNAMT")
                m_entry->amount = value;
            else if (name == "FITID")
                m_entry->fitId = text(value);
            else if (name == "NAME")
                m_entry->name = text(value);
            else if (name == "MEMO")
                m_entry->memo = text(value);
            return;
        }
        if (m_file.statements.empty())
            return;
        Statement& statement = m_file.statements.back();
        // Account and currency are taken only from these parents, so an ACCTID in any other
        // aggregate is ignored.
        if (name == "ACCTID" && (inside("BANKACCTFROM") || inside("CCACCTFROM")))
            statement.account.accountNumber = text(value);
        else if (name == "CURDEF" && (inside("STMTRS") || inside("CCSTMTRS")))
            statement.account.currency = text(value);
        else if (inside("LEDGERBAL"))
            readLedgerBalance(name, value, statement);
    }

    void readLedgerBalance(const QByteArray& name, const QByteArray& value, Statement& statement)
    {
        if (name == "BALAMT") {
            const std::optional<Cents> amount = parsePlainAmount(value, decimalMarkOf(value));
            // An unreadable BALAMT leaves the statement without a closing balance instead of
            // refusing the file.
            if (amount) {
                statement.closing.present = true;
                statement.closing.amount = *amount;
            }
        } else if (name == "DTASOF") {
            statement.closing.date = parseCompactDate(value);
        }
    }

    // A comma is the decimal mark only when there is no dot: "-12,50" uses ',', while "-12.50" and
    // "1,234.50" use '.'.
    static char decimalMarkOf(const QByteArray& amount) { return amount.contains(',') && !amount.contains('.') ? ',' : '.'; }

    void closeAggregate(const QByteArray& name)
    {
        const auto open = std::find(m_stack.rbegin(), m_stack.rend(), name);
        if (open == m_stack.rend())
            return;  // an end tag of a value, or a stray one
        // Every aggregate above the named one is closed too, as SGML files leave aggregates open,
        // and each STMTTRN popped finishes its transaction. For example, "</BANKTRANLIST>" with an
        // STMTTRN still on top first finishes the transaction.
        while (!m_stack.empty()) {
            const QByteArray closed = m_stack.back();
            m_stack.pop_back();
            if (closed == "STMTTRN" && m_entry)
                finishEntry();
            if (closed == name)
                break;
        }
    }

    void finishEntry()
    {
        // The parts are moved out and m_entry is cleared first, so values after the transaction
        // cannot reach it.
        const EntryParts parts = std::move(*m_entry);
        m_entry.reset();
        StatementEntry entry;
        entry.sourceLine = parts.line;
        entry.bookingDate = parseCompactDate(parts.posted);
        if (!entry.bookingDate.isValid())
            m_context.fail(QStringLiteral("data del movimento non valida «%1»").arg(QString::fromLatin1(parts.posted)), parts.line);
        const std::optional<Cents> amount = parsePlainAmount(parts.amount, decimalMarkOf(parts.amount));
        if (!amount)
            m_context.fail(QStringLiteral("importo non valido «%1»").arg(QString::fromLatin1(parts.amount)), parts.line);
        entry.amount = *amount;
        // NAME is the text; MEMO is used only when NAME is missing or empty.
        entry.text = parts.name.isEmpty() ? parts.memo : parts.name;
        entry.bankReference = parts.fitId;
        // A transaction is only started inside a statement, so back() exists; the currency is the
        // statement's CURDEF as read so far.
        Statement& statement = m_file.statements.back();
        entry.currency = statement.account.currency;
        m_context.checkRoomForEntry(statement, parts.line);
        statement.entries.push_back(std::move(entry));
    }

    QByteArrayView m_bytes;
    ReadContext& m_context;
    bool m_utf8;
    qsizetype m_at = 0;
    mutable qsizetype m_countedTo = 0;
    mutable int m_lines = 0;
    std::vector<QByteArray> m_stack;
    std::optional<EntryParts> m_entry;
    StatementFile m_file;
};
}  // namespace

StatementFile readOfx(QByteArrayView bytes, ReadContext& context)
{
    return OfxParser(bytes, context).parse();
}
