/*
 * Reads a camt XML message as a stream, keeping on m_path the name of each open ancestor so that a
 * leaf is read by where it sits. A Stmt, Rpt or Ntfctn directly under one of the three message
 * roots adds a Statement. Inside it, Ntry and Bal open m_entry or m_balance, which gather parts
 * until their end tag. At that point finishEntry or finishBalance checks them and writes into the
 * last statement. A leaf is read together with its text in one call that also consumes its end
 * tag, so it is never pushed on the path. Errors go through fail, which does not return.
 */
#include "import/CamtReader.h"

#include "Invariant.h"
#include "import/AmountText.h"
#include "import/IsoDate.h"

#include <QXmlStreamReader>

#include <cstring>
#include <vector>

namespace {
constexpr int DeepestElement = 64;      // camt nests a dozen levels; deeper is an attack or damage
// An EndToEndId with this value is taken as no reference at all.
const QString NoReference = QStringLiteral("NOTPROVIDED");
// The elements whose children the reader tells apart; any other is kept on
// the path as nameless, so that no element's name is copied.
constexpr const char* ParentNames[] = {"BkToCstmrStmt", "BkToCstmrAcctRpt", "BkToCstmrDbtCdtNtfctn", "Id", "Acct", "Othr",
                                       "CdOrPrtry", "Bal", "Dt", "Ntry", "BookgDt", "ValDt", "Refs", "RmtInf", "Dbtr", "Cdtr", "Pty"};

// Gives back the pointer stored in ParentNames, or null for any other name, so the path holds only
// those pointers.
const char* parentName(QStringView name)
{
    for (const char* known : ParentNames)
        if (name == QLatin1StringView(known))
            return known;
    return nullptr;
}

// Everything one Ntry gives before its end tag; sign stays 0 until a CdtDbtInd is read, and line
// is where the Ntry started, for messages.
struct EntryParts {
    StatementEntry entry;
    bool hasAmount = false;
    int sign = 0;
    QString additionalInfo;
    QString remittance;
    QString debtorName;
    QString creditorName;
    QString servicerReference;
    QString transactionReference;
    QString endToEndId;
    int line = 0;
};

// The same for one Bal: code, unsigned amount, sign and date.
struct BalanceParts {
    QString code;
    Cents amount = 0;
    bool hasAmount = false;
    int sign = 0;
    QDate date;
};

class CamtParser {
public:
    // fromRawData does not copy, so the bytes must outlive the parser; readCamt builds and runs it
    // in one expression.
    CamtParser(QByteArrayView bytes, ReadContext& context)
        : m_xml(QByteArray::fromRawData(bytes.data(), bytes.size())), m_context(context)
    {
    }

    StatementFile parse()
    {
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            // fail does not return, so this case never falls through.
            case QXmlStreamReader::DTD:
                fail(QStringLiteral("contiene una dichiarazione DTD, non ammessa"));
            case QXmlStreamReader::StartElement:
                startElement();
                break;
            case QXmlStreamReader::EndElement:
                endElement();
                break;
            default:
                break;
            }
            // Progress is reported by characters read, after every token.
            m_context.reportProgress(m_xml.characterOffset());
        }
        if (m_xml.hasError())
            fail(QStringLiteral("XML danneggiato (%1)").arg(m_xml.errorString()));
        if (m_file.statements.empty())
            fail(QStringLiteral("non contiene alcun estratto conto (Stmt, Rpt o Ntfctn)"));
        return std::move(m_file);
    }

private:
    [[noreturn]] void fail(const QString& what) const { m_context.fail(what, int(m_xml.lineNumber())); }

    // up 1 is the element's parent and up 2 its grandparent; the invariant checks that name is one
    // of ParentNames, since any other name is never kept on the path.
    bool parentIs(const char* name, int up = 1) const
    {
        ZW_INVARIANT(parentName(QString::fromLatin1(name)));
        if (int(m_path.size()) <= up - 1)
            return false;
        // The element being examined is not yet pushed, so the last path entry is its parent.
        const char* parent = m_path[m_path.size() - size_t(up)];
        return parent && std::strcmp(parent, name) == 0;
    }

    QString leafText()
    {
        // A leaf with a child element sets an error, which is reported rather than returned as
        // text.
        const QString text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError())
            fail(QStringLiteral("XML danneggiato (%1)").arg(m_xml.errorString()));
        return text.simplified();
    }

    void recognizeDocument()
    {
        // A namespace ending in ":camt.053.001.02" gives the name "camt.053.001.02"; one without
        // "camt." gives "camt".
        const QStringView ns = m_xml.namespaceUri();
        const qsizetype at = ns.lastIndexOf(QLatin1StringView("camt."));
        m_file.format = StatementFormat::Camt;
        m_file.formatName = at >= 0 ? ns.sliced(at).toString() : QStringLiteral("camt");
    }

    void startElement()
    {
        // The depth is checked before each push, so the path never grows past DeepestElement.
        if (m_path.size() >= size_t(DeepestElement))
            fail(QStringLiteral("struttura XML troppo annidata"));
        const QStringView name = m_xml.name();
        if (m_path.empty())
            recognizeDocument();
        // m_inStatement keeps a nested Stmt from opening a second statement.
        if (!m_inStatement && (name == u"Stmt" || name == u"Rpt" || name == u"Ntfctn")
            && (parentIs("BkToCstmrStmt") || parentIs("BkToCstmrAcctRpt") || parentIs("BkToCstmrDbtCdtNtfctn"))) {
            m_file.statements.emplace_back();
            m_inStatement = true;
        } else if (m_inStatement && !m_entry && name == u"Ntry") {
            m_entry.emplace();
            m_entry->line = int(m_xml.lineNumber());
        } else if (m_inStatement && !m_entry && name == u"Bal") {
            m_balance.emplace();
        } else if (m_entry ? entryLeaf(name) : (m_balance ? balanceLeaf(name) : statementLeaf(name))) {
            return;  // the leaf's end tag was read with its text
        }
        m_path.push_back(parentName(name));
    }

    void endElement()
    {
        const QStringView name = m_xml.name();
        if (!m_path.empty())
            m_path.pop_back();
        if (m_entry && name == u"Ntry")
            finishEntry();
        else if (m_balance && name == u"Bal")
            finishBalance();
        else if (m_inStatement && !m_entry && (name == u"Stmt" || name == u"Rpt" || name == u"Ntfctn"))
            m_inStatement = false;
    }

    std::optional<Cents> amount()
    {
        // Read before the text, since reading the text moves the reader past the start tag that
        // holds Ccy.
        const QString currency = m_xml.attributes().value(QLatin1StringView("Ccy")).toString();
        const QByteArray text = leafText().toLatin1();
        // Signed text is refused: the sign comes only from CdtDbtInd.
        const std::optional<Cents> cents = text.startsWith('-') || text.startsWith('+') ? std::nullopt
                                                                                        : parsePlainAmount(text, '.');
        if (!cents)
            fail(QStringLiteral("importo non valido «%1»").arg(QString::fromLatin1(text)));
        // Kept for entryLeaf, which copies it as the entry's currency.
        m_lastCurrency = currency;
        return cents;
    }

    int indicator()
    {
        const QString text = leafText();
        if (text == u"CRDT")
            return 1;
        if (text == u"DBIT")
            return -1;
        fail(QStringLiteral("indicazione dare/avere non valida «%1»").arg(text));
    }

    QDate date()
    {
        const QString text = leafText();
        const QDate parsed = parseIsoDate(text.toLatin1());
        if (!parsed.isValid())
            fail(QStringLiteral("data non valida «%1»").arg(text));
        return parsed;
    }

    bool statementLeaf(QStringView name)
    {
        if (!m_inStatement)
            return false;
        StatementAccount& account = m_file.statements.back().account;
        // Acct/Id/IBAN is stored upper case without blanks; Acct/Id/Othr/Id is the account number.
        if (name == u"IBAN" && parentIs("Id") && parentIs("Acct", 2))
            account.iban = leafText().toUpper().remove(QLatin1Char(' '));
        else if (name == u"Id" && parentIs("Othr") && parentIs("Id", 2) && parentIs("Acct", 3))
            account.accountNumber = leafText();
        else if (name == u"Ccy" && parentIs("Acct"))
            account.currency = leafText();
        else if (name == u"Nm" && parentIs("Acct"))
            account.name = leafText();
        else
            return false;
        return true;
    }

    bool balanceLeaf(QStringView name)
    {
        // The balance's type code sits under CdOrPrtry; Amt and CdtDbtInd count only as Bal's own
        // children, and the date is a Dt or DtTm inside Dt.
        if (name == u"Cd" && parentIs("CdOrPrtry"))
            m_balance->code = leafText();
        else if (name == u"Amt" && parentIs("Bal")) {
            m_balance->amount = *amount();
            m_balance->hasAmount = true;
        } else if (name == u"CdtDbtInd" && parentIs("Bal"))
            m_balance->sign = indicator();
        else if ((name == u"Dt" || name == u"DtTm") && parentIs("Dt"))
            m_balance->date = date();
        else
            return false;
        return true;
    }

    bool entryLeaf(QStringView name)
    {
        EntryParts& parts = *m_entry;
        // Amount, sign, servicer reference and additional info count only as Ntry's own children,
        // so same-named elements deeper in the entry are not taken for them.
        const bool direct = parentIs("Ntry");
        if (direct && name == u"Amt") {
            parts.entry.amount = *amount();
            parts.entry.currency = m_lastCurrency;
            parts.hasAmount = true;
        } else if (direct && name == u"CdtDbtInd") {
            parts.sign = indicator();
        } else if ((name == u"Dt" || name == u"DtTm") && parentIs("BookgDt") && parentIs("Ntry", 2)) {
            parts.entry.bookingDate = date();
        } else if ((name == u"Dt" || name == u"DtTm") && parentIs("ValDt") && parentIs("Ntry", 2)) {
            parts.entry.valueDate = date();
        } else if (direct && name == u"AcctSvcrRef") {
            parts.servicerReference = leafText();
        } else if (name == u"AcctSvcrRef" && parentIs("Refs")) {
            // Of several transaction references and party names, appendOnce keeps the first
            // non-empty one.
            appendOnce(parts.transactionReference, leafText());
        } else if (name == u"EndToEndId" && parentIs("Refs")) {
            appendOnce(parts.endToEndId, leafText());
        } else if (direct && name == u"AddtlNtryInf") {
            parts.additionalInfo = leafText();
        } else if (name == u"Ustrd" && parentIs("RmtInf")) {
            // Every Ustrd line of the entry is joined with a blank.
            appendJoined(parts.remittance, leafText());
        } else if (name == u"Nm" && (parentIs("Dbtr") || (parentIs("Pty") && parentIs("Dbtr", 2)))) {
            appendOnce(parts.debtorName, leafText());
        } else if (name == u"Nm" && (parentIs("Cdtr") || (parentIs("Pty") && parentIs("Cdtr", 2)))) {
            appendOnce(parts.creditorName, leafText());
        } else {
            return false;
        }
        return true;
    }

    static void appendJoined(QString& to, const QString& text)
    {
        if (text.isEmpty())
            return;
        if (!to.isEmpty())
            to += QLatin1Char(' ');
        to += text;
    }

    static void appendOnce(QString& to, const QString& text)
    {
        if (to.isEmpty())
            to = text;
    }

    void finishEntry()
    {
        // Moved out and reset, so the next Ntry starts with empty parts.
        EntryParts parts = std::move(*m_entry);
        m_entry.reset();
        StatementEntry& entry = parts.entry;
        entry.sourceLine = parts.line;
        // Failures here name the line where the Ntry began, not its end tag.
        if (!parts.hasAmount || parts.sign == 0)
            m_context.fail(QStringLiteral("movimento senza importo o senza indicazione dare/avere"), parts.line);
        // Without a booking date the value date stands in; with neither, the entry fails.
        if (!entry.bookingDate.isValid())
            entry.bookingDate = entry.valueDate;
        if (!entry.bookingDate.isValid())
            m_context.fail(QStringLiteral("movimento senza data"), parts.line);
        // The parsed amount is unsigned: 12.50 with DBIT gives -1250.
        entry.amount *= parts.sign;
        // On a credit the debtor is the other party, and on a debit the creditor; the text is the
        // first non-empty of additional info, remittance, that party and the remaining one.
        QString* counterparty = parts.sign > 0 ? &parts.debtorName : &parts.creditorName;
        QString* other = parts.sign > 0 ? &parts.creditorName : &parts.debtorName;
        for (const QString* text : {&parts.additionalInfo, &parts.remittance, counterparty, other})
            if (entry.text.isEmpty())
                entry.text = *text;
        if (parts.endToEndId == NoReference)
            parts.endToEndId.clear();
        // The reference is the first non-empty of the entry's servicer reference, a transaction
        // reference and the end-to-end id.
        for (const QString* reference : {&parts.servicerReference, &parts.transactionReference, &parts.endToEndId})
            if (entry.bankReference.isEmpty())
                entry.bankReference = *reference;
        Statement& statement = m_file.statements.back();
        m_context.checkRoomForEntry(statement, parts.line);
        statement.entries.push_back(std::move(entry));
    }

    void finishBalance()
    {
        const BalanceParts parts = *m_balance;
        m_balance.reset();
        if (!parts.hasAmount || parts.sign == 0)
            fail(QStringLiteral("saldo senza importo o senza indicazione dare/avere"));
        const StatementBalance balance{true, parts.date, parts.amount * parts.sign};
        Statement& statement = m_file.statements.back();
        // OPBD always sets the opening, PRCD only while none is set, and an OPBD after a PRCD
        // replaces it; CLBD sets the closing, and other codes are dropped.
        if (parts.code == u"OPBD" || (parts.code == u"PRCD" && !statement.opening.present))
            statement.opening = balance;
        else if (parts.code == u"CLBD")
            statement.closing = balance;
    }

    QXmlStreamReader m_xml;
    ReadContext& m_context;
    StatementFile m_file;
    // One item per open element above the current one.
    std::vector<const char*> m_path;  // entries of ParentNames, or null
    bool m_inStatement = false;
    std::optional<EntryParts> m_entry;
    std::optional<BalanceParts> m_balance;
    QString m_lastCurrency;
};
}  // namespace

StatementFile readCamt(QByteArrayView bytes, ReadContext& context)
{
    return CamtParser(bytes, context).parse();
}
