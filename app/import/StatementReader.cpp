/*
 * Reads a whole statement file into memory, recognises its format from its first bytes and passes
 * the bytes to the matching reader, which fills a ReadResult. readStatementFile runs readWhole,
 * read and handOverEntries in that order inside one try block. It catches StatementReadFailure and
 * replaces the whole result with that error alone, so a partly filled result never reaches the
 * caller. With a streaming request, the tabular readers hand batches over while reading, and
 * handOverEntries hands over the other formats' kept movements afterwards.
 */
#include "import/StatementReader.h"

#include "import/CamtReader.h"
#include "import/CbiReader.h"
#include "import/Mt940Reader.h"
#include "import/OfxReader.h"
#include "import/ReadContext.h"
#include "import/TabularReader.h"
#include "import/XlsxSheet.h"

#include <QFile>
#include <QFileInfo>

namespace {
// LargestFile >> 20 gives 1024, the number shown in the too-large message.
constexpr qint64 LargestFile = qint64(1) << 30;  // 1 GB: far beyond any statement
// 64 << 10 is 65536 bytes; files shorter than that are looked at whole.
constexpr qsizetype HeadBytes = 64 << 10;         // what format detection looks at
// looksLikeCbi accepts a first line of at least 100 characters, 20 short of a full record.
constexpr qsizetype CbiRecordLength = 120;

// at == 0 is tested first, so text[at - 1] is never read before the start.
bool isLineStart(QByteArrayView text, qsizetype at) { return at == 0 || text[at - 1] == '\n'; }

// A line of the head that starts with the given text.
bool hasLineStarting(QByteArrayView head, QByteArrayView start)
{
    // The search restarts one byte after each hit, so a match in the middle of a line does not end
    // the search for a later one at a line start.
    for (qsizetype at = head.indexOf(start); at >= 0; at = head.indexOf(start, at + 1))
        if (isLineStart(head, at))
            return true;
    return false;
}

QByteArrayView withoutLeadingBlanks(QByteArrayView head)
{
    if (head.startsWith("\xEF\xBB\xBF"))
        head = head.sliced(3);
    // Any byte up to a space counts as blank: tab, CR, LF and NUL included.
    while (!head.isEmpty() && (uchar(head.front()) <= ' '))
        head = head.sliced(1);
    return head;
}

bool looksLikeCbi(QByteArrayView head)
{
    // Only the first line decides, and the CR of a CRLF ending is dropped so that a full
    // 120-character record measures 120.
    const qsizetype end = head.indexOf('\n');
    QByteArrayView first = end < 0 ? head : head.first(end);
    if (first.endsWith('\r'))
        first.chop(1);
    return first.size() >= CbiRecordLength - 20 && (first.startsWith(" RH") || first.startsWith(" 61"));
}

QString fileNameOf(const QString& path) { return QFileInfo(path).fileName(); }

QByteArray readWhole(const ReadRequest& request, ReadContext& context)
{
    QFile file(request.path);
    if (!file.open(QIODevice::ReadOnly))
        context.fail(QStringLiteral("non si riesce ad aprirlo (%1)").arg(file.errorString()));
    // The size is checked before readAll, so an oversized file is never loaded.
    if (file.size() > LargestFile)
        context.fail(QStringLiteral("è troppo grande (più di %1 MB)").arg(LargestFile >> 20));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        context.fail(QStringLiteral("errore di lettura (%1)").arg(file.errorString()));
    return bytes;
}

void read(const QByteArray& bytes, const ReadRequest& request, ReadContext& context, ReadResult& result)
{
    // A file holding only a byte order mark and blanks is reported as empty before format
    // detection runs.
    if (withoutLeadingBlanks(bytes).isEmpty())
        context.fail(QStringLiteral("il file è vuoto"));
    const std::optional<StatementFormat> format = detectStatementFormat(bytes.first(qMin(bytes.size(), HeadBytes)));
    if (!format)
        context.fail(QStringLiteral("non è un estratto conto in un formato riconosciuto (CSV, Excel, camt, OFX, MT940, CBI)"));
    switch (*format) {
    case StatementFormat::Tabular:
        readDelimitedText(bytes, request.mapping, context, result, request.entryBatches);
        return;
    // The format and its name are set after readSheet, so these values win over any the sheet
    // reader set.
    case StatementFormat::Xlsx: {
        XlsxSheet sheet(bytes, context);
        readSheet(sheet, request.mapping, context, result, request.entryBatches);
        result.file.format = StatementFormat::Xlsx;
        result.file.formatName = QStringLiteral("Excel (xlsx)");
        return;
    }
    case StatementFormat::Camt:
        result.file = readCamt(bytes, context);
        return;
    case StatementFormat::Ofx:
        result.file = readOfx(bytes, context);
        return;
    case StatementFormat::Mt940:
        result.file = readMt940(bytes, context);
        return;
    case StatementFormat::Cbi:
        result.file = readCbi(bytes, context);
        return;
    }
}
// The readers that keep a statement's movements until its end hand them over
// once the whole file is read.
void handOverEntries(const ReadRequest& request, StatementFile& file)
{
    if (!request.entryBatches)
        return;
    for (size_t index = 0; index < file.statements.size(); ++index) {
        std::vector<StatementEntry>& entries = file.statements[index].entries;
        if (!entries.empty())
            request.entryBatches(index, std::move(entries));
        // The vector is emptied explicitly because a moved-from vector's contents are unspecified;
        // the statements keep only account and balances.
        entries = {};
    }
}
}  // namespace

std::optional<StatementFormat> detectStatementFormat(const QByteArray& rawHead)
{
    // The order of the tests matters: the ZIP signature comes first, and the UTF-16 marks come
    // before the NUL test because UTF-16 text is full of NUL bytes.
    if (rawHead.startsWith("PK\x03\x04"))
        return StatementFormat::Xlsx;
    if (rawHead.startsWith("\xFF\xFE") || rawHead.startsWith("\xFE\xFF"))
        return StatementFormat::Tabular;  // UTF-16 text: only the tabular exports come so
    const QByteArrayView head = withoutLeadingBlanks(rawHead);
    // A NUL byte left in 8-bit text is taken as a binary file.
    if (head.contains('\0'))
        return std::nullopt;
    if (head.startsWith('<') && (head.contains("camt.05") || head.contains("BkToCstmr")))
        return StatementFormat::Camt;
    // The head is upper-cased for the second test, so a lower-case ofx tag is matched too.
    if (head.contains("OFXHEADER") || QByteArrayView(head.toByteArray().toUpper()).contains("<OFX>"))
        return StatementFormat::Ofx;
    if (head.startsWith("{1:") || ((hasLineStarting(head, ":20:") || hasLineStarting(head, ":25:"))
                                   && (hasLineStarting(head, ":61:") || hasLineStarting(head, ":60F:"))))
        return StatementFormat::Mt940;
    // CBI is tested on the raw head with only the byte order mark removed, because its records
    // begin with a space that withoutLeadingBlanks would strip.
    if (looksLikeCbi(rawHead.startsWith("\xEF\xBB\xBF") ? QByteArrayView(rawHead).sliced(3) : QByteArrayView(rawHead)))
        return StatementFormat::Cbi;
    // Any other text falls through to the tabular reader, which decides whether it can find a
    // header.
    return StatementFormat::Tabular;
}

ReadResult readStatementFile(const ReadRequest& request)
{
    ReadResult result;
    ReadContext context(fileNameOf(request.path), request.progress, QFileInfo(request.path).size());
    try {
        const QByteArray bytes = readWhole(request, context);
        read(bytes, request, context, result);
        handOverEntries(request, result.file);
    } catch (const StatementReadFailure& failure) {
        // The result is reset so that statements or a mapping filled before the failure are not
        // returned with the error.
        result = ReadResult{};
        result.error = failure.error;
    }
    return result;
}
