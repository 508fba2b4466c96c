/*
 * Reads delimited rows as byte views into the text, without copying. next scans from m_position
 * and records each field as a CellRange, either into the text or into m_scratch, then turns the
 * ranges into the row's views. Only a quoted field with doubled quotes is copied, and m_scratch is
 * cleared at each row, so a row's views stay valid only until the next call. m_line counts
 * physical lines, including newlines inside quoted fields, so each row is numbered where it
 * starts. rewind lets the same text be read again from the top.
 */
#include "import/CsvSheet.h"

#include <cstring>

namespace {
constexpr char Quote = '"';
}

CsvSheet::CsvSheet(QByteArrayView text, char separator, ReadContext& context)
    : m_text(text), m_separator(separator), m_context(context)
{
}

void CsvSheet::rewind()
{
    m_position = 0;
    m_line = 1;
}

void CsvSheet::checkRowSize(qsizetype rowStart, qsizetype at, int line) const
{
    // Called at each quote and after each field, so an oversized row or field count is reported as
    // soon as it passes the limit, not at the row's end.
    if (at - rowStart > LongestRow)
        m_context.fail(QStringLiteral("la riga è troppo lunga (più di %1 byte): non è un estratto conto").arg(LongestRow), line);
    if (qsizetype(m_ranges.size()) > MostCells)
        m_context.fail(QStringLiteral("la riga ha più di %1 colonne").arg(MostCells), line);
}

// A quoted field from its opening quote; returns the index after the closing
// one. Only a field with doubled quotes is copied (without them).
qsizetype CsvSheet::readQuoted(qsizetype open, qsizetype rowStart, CellRange& cell)
{
    const char* text = m_text.data();
    const qsizetype end = m_text.size();
    // The cell points into the text until a doubled quote is met; then it moves to m_scratch.
    // Because from is still the field's start, the text before that quote is copied as well.
    qsizetype from = open + 1;
    cell = {false, from, from};
    for (;;) {
        const void* found = std::memchr(text + from, Quote, size_t(end - from));
        const qsizetype quote = found ? static_cast<const char*>(found) - text : end;
        for (qsizetype i = from; i < quote; ++i)
            m_line += text[i] == '\n';
        checkRowSize(rowStart, quote, m_line);
        // Example: for "a""b" the first quote found is doubled, so "a" plus one quote go to
        // scratch; scanning resumes after the pair, "b" is appended at the closing quote, and the
        // cell reads a"b.
        const bool doubled = quote + 1 < end && text[quote + 1] == Quote;
        if (doubled && !cell.unescaped)
            cell = {true, qsizetype(m_scratch.size()), qsizetype(m_scratch.size())};
        if (cell.unescaped) {
            m_scratch.append(text + from, size_t(quote - from));
            if (doubled)
                m_scratch.push_back(Quote);
            cell.end = qsizetype(m_scratch.size());
        } else {
            cell.end = quote;
        }
        if (!doubled)
            return qMin(quote + 1, end);
        from = quote + 2;
    }
}

bool CsvSheet::next(SheetRow& row)
{
    const char* text = m_text.data();
    const qsizetype end = m_text.size();
    // An empty text yields no row, and a final newline yields no empty last row; a last row
    // without a newline is still returned.
    if (m_position >= end)
        return false;
    m_ranges.clear();
    m_scratch.clear();
    row.line = m_line;
    const qsizetype rowStart = m_position;
    qsizetype at = m_position;
    const auto endOfField = [&] {
        while (at < end && text[at] != m_separator && text[at] != '\n')
            ++at;
    };
    for (;;) {
        CellRange cell;
        if (at < end && text[at] == Quote) {
            at = readQuoted(at, rowStart, cell);
            endOfField();  // stray text after the closing quote is dropped
        } else {
            cell = {false, at, at};
            endOfField();
            cell.end = at;
            // Only unquoted fields lose a CRLF's '\r'. After a quoted field, the '\r' is skipped
            // as text after the closing quote.
            if (cell.end > cell.begin && text[cell.end - 1] == '\r')
                --cell.end;
        }
        m_ranges.push_back(cell);
        checkRowSize(rowStart, at, row.line);
        // A blank line gives one row with a single empty cell.
        if (at >= end || text[at] == '\n')
            break;
        ++at;
    }
    if (at < end) {
        ++at;
        ++m_line;
    }
    m_position = at;
    row.cells.clear();
    for (const CellRange& range : m_ranges)
        row.cells.push_back(range.unescaped
            ? QByteArrayView(m_scratch.data() + range.begin, range.end - range.begin)
            : m_text.sliced(range.begin, range.end - range.begin));
    return true;
}
