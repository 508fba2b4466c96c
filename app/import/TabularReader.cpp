/*
 * Turns CSV text or sheet rows into statement entries using a TabularMapping, either given by the
 * caller or detected from the rows. readDelimitedText first normalises the bytes: the BOM is
 * dropped, UTF-16 is converted to UTF-8, and NUL bytes or bad UTF-8 are refused. readSheet starts
 * from rows whose cells are already UTF-8. Both then go through readWithMapping, or through
 * refuseUnknownColumns when no layout is found. TabularBuilder makes one pass over the rows: rows
 * above the header are searched for an IBAN, the header row becomes the preview header, and each
 * later row becomes either an entry or a skipped-row note. Entries stay in the statement, or, when
 * a batch callback is given, are passed to it every BatchSize entries and once more at the end.
 */
#include "import/TabularReader.h"

#include "core/Iban.h"
#include "import/AmountText.h"
#include "import/CsvSheet.h"
#include "import/DateText.h"
#include "import/TabularDetection.h"

#include <QStringDecoder>

#include <algorithm>

namespace {
// Number of rows decoded into the preview, counted from the header row on, header included.
constexpr qsizetype PreviewRows = 50;
// Entry count after which, with no batch callback, the number of remaining entries is estimated
// and reserved.
constexpr size_t EstimateAfterRows = 1000;
constexpr size_t BatchSize = 10000;  // movements handed over at once
constexpr qint64 EstimateMargin = 20;  // 5% more than the estimate

// Lower-case phrases matched as substrings in a row's lower-cased text. Each one contains one of
// the TotalsWords, so a closing-balance row also passes the totals test that this check is nested
// in.
const char* const ClosingWords[] = {"saldo finale", "saldo contabile", "saldo al", "closing balance", "saldo disponibile"};
const char* const TotalsWords[] = {"saldo", "totale", "totali", "total", "balance", "subtotale"};

// Column index for each role, -1 when no column has it. Description may span several columns, kept
// in file order.
struct Columns {
    int bookingDate = -1;
    int valueDate = -1;
    int amount = -1;
    int debit = -1;
    int credit = -1;
    int mark = -1;
    int currency = -1;
    int reference = -1;
    std::vector<int> description;
};

// When two columns carry the same single-column role, the later index overwrites the earlier one:
// Amount at 2 and 5 gives amount = 5. Ignore columns leave no trace.
Columns columnsOf(const std::vector<ColumnRole>& roles)
{
    Columns columns;
    for (int i = 0; i < int(roles.size()); ++i) {
        switch (roles[size_t(i)]) {
        case ColumnRole::BookingDate: columns.bookingDate = i; break;
        case ColumnRole::ValueDate: columns.valueDate = i; break;
        case ColumnRole::Amount: columns.amount = i; break;
        case ColumnRole::Debit: columns.debit = i; break;
        case ColumnRole::Credit: columns.credit = i; break;
        case ColumnRole::DebitCreditMark: columns.mark = i; break;
        case ColumnRole::Currency: columns.currency = i; break;
        case ColumnRole::Reference: columns.reference = i; break;
        case ColumnRole::Description: columns.description.push_back(i); break;
        case ColumnRole::Ignore: break;
        }
    }
    return columns;
}

// A -1 index, or a column past the end of a short row, reads as an empty cell, so ragged rows
// never index out of range. Cells come back trimmed of surrounding whitespace.
QByteArrayView cellAt(const SheetRow& row, int column)
{
    return column >= 0 && size_t(column) < row.cells.size() ? row.cells[size_t(column)].trimmed() : QByteArrayView();
}

// The sign a debit/credit column gives: D, Dare, Addebito, DR, - are debits.
std::optional<int> signOfMark(QByteArrayView mark)
{
    // Lower-casing makes the match case-insensitive: "DR", "Dr" and "dr" all give -1. Anything not
    // listed, an empty cell included, gives nullopt, and amountOf then skips the row.
    const QByteArray word = mark.toByteArray().toLower();
    if (word == "d" || word == "dare" || word == "addebito" || word == "dr" || word == "debit" || word == "-" || word == "db")
        return -1;
    if (word == "c" || word == "a" || word == "avere" || word == "accredito" || word == "cr" || word == "credit"
        || word == "+")
        return 1;
    return std::nullopt;
}

// This is a substring test, not a word test: "totale" and "totali" both match "total".
bool containsAnyWord(const QString& text, const char* const* words, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (text.contains(QLatin1StringView(words[i])))
            return true;
    return false;
}

// Holds references to the mapping, context, result and batch callback, so it must not outlive the
// call that builds it; readWithMapping uses it as a temporary for a single read.
class TabularBuilder {
public:
    TabularBuilder(const TabularMapping& mapping, bool windows1252, ReadContext& context, ReadResult& result,
                   const EntryBatches& batches)
        : m_mapping(mapping), m_windows1252(windows1252), m_context(context), m_result(result), m_batches(batches),
          m_columns(columnsOf(mapping.roles)), m_decimal(mapping.decimalMark.toLatin1()), m_dates(mapping.dateFormat)
    {
    }

    void read(SheetRows& rows)
    {
        // Kept for reserveForTheRest, which needs the rows' size and current position.
        m_rows = &rows;
        // Reading starts at the first row even when the rows were already walked, as detectLayout
        // in readSheet does with the same rows.
        rows.rewind();
        m_context.restartProgress(rows.size());
        // All entries go into this single statement.
        Statement& statement = m_result.file.statements.emplace_back();
        SheetRow row;
        int index = 0;
        // index counts rows from 0, matching the 0-based headerRow.
        while (rows.next(row)) {
            if (index < m_mapping.headerRow)
                lookForAccount(row, statement.account);
            else if (index == m_mapping.headerRow) {
                m_result.preview.header = decodedRow(row);
                // The position just past the header row is the starting point for the size
                // estimate in reserveForTheRest.
                m_firstMovementAt = rows.position();
            }
            else
                readMovementRow(row, statement);
            // The preview takes the header and the rows after it whether or not they became
            // entries, so skipped rows can be seen too.
            if (index >= m_mapping.headerRow && qsizetype(m_result.preview.firstRows.size()) < PreviewRows)
                m_result.preview.firstRows.push_back(decodedRow(row));
            ++index;
            m_context.reportProgress(rows.position());
        }
        // The file has fewer rows than the header index needs: headerRow 3 on a two-row file
        // reports row 4, the 1-based number.
        if (index <= m_mapping.headerRow)
            m_context.fail(QStringLiteral("la riga d'intestazione %1 non c'è").arg(m_mapping.headerRow + 1));
        // readNonMovement is only reached when the booking date is unreadable, so a closing row
        // never carries a valid date. Its date falls back to the latest booking seen, which stays
        // invalid when no entry was read.
        if (statement.closing.present && !statement.closing.date.isValid())
            statement.closing.date = m_latestBooking;
        // Hands over the last partial batch; without a callback handOver does nothing and the
        // entries stay in the statement.
        handOver(statement);
    }

private:
    QStringList decodedRow(const SheetRow& row) const
    {
        QStringList cells;
        for (QByteArrayView cell : row.cells)
            cells.append(decodeCell(cell, m_windows1252));
        return cells;
    }

    // Decoded and whitespace-collapsed, for matching and messages; decodedRow keeps inner spacing
    // for the preview.
    QString text(QByteArrayView cell) const { return decodeCell(cell, m_windows1252).simplified(); }

    // An IBAN above the header: a cell of its own, "IBAN: ...", or a word
    // of a longer text ("Conto IT60X...").
    void lookForAccount(const SheetRow& row, StatementAccount& account) const
    {
        for (QByteArrayView cell : row.cells) {
            // The first IBAN found wins, across rows as well, because account persists for the
            // whole read.
            if (!account.iban.isEmpty())
                return;
            const QString upper = text(cell).toUpper();
            // Joins an IBAN written in spaced groups, with or without an "IBAN" label and colon,
            // into one candidate. That candidate is tried before the cell's single words.
            QString whole = upper;
            whole.remove(QLatin1Char(' ')).remove(QLatin1StringView("IBAN")).remove(QLatin1Char(':'));
            QStringList candidates = upper.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            candidates.prepend(whole);
            for (const QString& candidate : candidates)
                if (isValidIban(candidate)) {
                    account.iban = candidate;
                    break;
                }
        }
    }

    void skip(const SheetRow& row, const QString& why)
    {
        // row.line is the line in the source, so messages point at the file and not at a row
        // index.
        m_result.skippedRows.push_back({QStringLiteral("Riga %1 non importata: %2").arg(row.line).arg(why), row.line});
    }

    bool isBlank(const SheetRow& row) const
    {
        // A row with no cells at all also counts as blank.
        return std::all_of(row.cells.begin(), row.cells.end(), [](QByteArrayView c) { return c.trimmed().isEmpty(); });
    }

    // The first amount in the amount columns, as a balance is written.
    std::optional<Cents> balanceOf(const SheetRow& row) const
    {
        // Checks amount, then credit, then debit. A debit figure is made negative, so "120,00" in
        // the debit column gives -|value|. Unmapped columns read as empty and are passed over.
        for (int column : {m_columns.amount, m_columns.credit, m_columns.debit}) {
            const QByteArrayView cell = cellAt(row, column);
            if (cell.isEmpty())
                continue;
            const std::optional<Cents> value = parseTabularAmount(cell, m_decimal);
            if (value)
                return column == m_columns.debit ? -qAbs(*value) : *value;
        }
        return std::nullopt;
    }

    // Reached only for rows after the header whose booking date is unreadable. Blank rows, total
    // or balance rows and all other rows are each recorded as skipped, with their own reason.
    void readNonMovement(const SheetRow& row, Statement& statement)
    {
        if (isBlank(row)) {
            skip(row, QStringLiteral("riga vuota"));
            return;
        }
        QString words;
        // Lower-cased text of all cells, separated by spaces, so phrases can be matched across the
        // whole row.
        for (QByteArrayView cell : row.cells)
            words += text(cell).toLower() + QLatin1Char(' ');
        if (containsAnyWord(words, TotalsWords, std::size(TotalsWords))) {
            const std::optional<Cents> balance = balanceOf(row);
            // Only a row with both a closing phrase and a readable amount sets the closing
            // balance; a later such row overwrites an earlier one.
            if (balance && containsAnyWord(words, ClosingWords, std::size(ClosingWords))) {
                statement.closing = {true, m_dates.read(cellAt(row, m_columns.bookingDate)), *balance};
            }
            skip(row, QStringLiteral("riga di saldo o di totale «%1»").arg(words.simplified()));
            return;
        }
        skip(row, QStringLiteral("data non leggibile «%1»").arg(text(cellAt(row, m_columns.bookingDate))));
    }

    // With an amount column, a mark column overrides the amount's own sign: "-12,50" with mark "A"
    // gives +|value|. Without an amount column, debit is forced negative and credit positive, and
    // both are summed when both are filled: debit "10,00" with credit "3,00" gives the value of
    // -7,00. When nullopt is returned, why holds the reason.
    std::optional<Cents> amountOf(const SheetRow& row, QString& why) const
    {
        if (m_columns.amount >= 0) {
            const QByteArrayView cell = cellAt(row, m_columns.amount);
            std::optional<Cents> value = parseTabularAmount(cell, m_decimal);
            if (!value) {
                why = QStringLiteral("importo non leggibile «%1»").arg(text(cell));
                return std::nullopt;
            }
            if (m_columns.mark >= 0) {
                const std::optional<int> sign = signOfMark(cellAt(row, m_columns.mark));
                if (!sign) {
                    why = QStringLiteral("segno non leggibile «%1»").arg(text(cellAt(row, m_columns.mark)));
                    return std::nullopt;
                }
                value = *sign * qAbs(*value);
            }
            return value;
        }
        Cents total = 0;
        bool any = false;
        for (int column : {m_columns.debit, m_columns.credit}) {
            const QByteArrayView cell = cellAt(row, column);
            if (cell.isEmpty())
                continue;
            const std::optional<Cents> value = parseTabularAmount(cell, m_decimal);
            if (!value) {
                why = QStringLiteral("importo non leggibile «%1»").arg(text(cell));
                return std::nullopt;
            }
            total += column == m_columns.debit ? -qAbs(*value) : qAbs(*value);
            any = true;
        }
        // Both debit and credit are empty: the row has no amount and is skipped.
        if (!any) {
            why = QStringLiteral("importo mancante");
            return std::nullopt;
        }
        return total;
    }

    // A single description column keeps its cell even when it is empty. Several columns are joined
    // with one space, leaving out empty cells, and then whitespace is collapsed.
    QString description(const SheetRow& row) const
    {
        if (m_columns.description.size() == 1)
            return decodeCell(cellAt(row, m_columns.description.front()), m_windows1252).simplified();
        QString joined;
        for (int column : m_columns.description) {
            const QByteArrayView cell = cellAt(row, column);
            if (cell.isEmpty())
                continue;
            if (!joined.isEmpty())
                joined += QLatin1Char(' ');
            joined += decodeCell(cell, m_windows1252);
        }
        return std::move(joined).simplified();
    }

    // Equal currency codes share one string.
    QString currency(const SheetRow& row)
    {
        const QByteArrayView cell = cellAt(row, m_columns.currency);
        // The cache compares raw bytes, so only a run of consecutive rows with the same code
        // reuses one string; a different code in between replaces it.
        if (cell != QByteArrayView(m_lastCurrencyBytes)) {
            m_lastCurrencyBytes = cell.toByteArray();
            m_lastCurrency = text(cell).toUpper();
        }
        return m_lastCurrency;
    }

    // The assignment after the move gives the moved-from vector a known empty state, so the next
    // batch starts from zero entries.
    void handOver(Statement& statement)
    {
        if (m_batches && !statement.entries.empty()) {
            m_batches(0, std::move(statement.entries));
            statement.entries = {};
        }
    }

    // Room for the movements the rest of the file will hold, judged from the
    // first ones, so that a large file does not grow the list by doubling.
    void reserveForTheRest(Statement& statement)
    {
        // Positions are in whatever unit the rows report; readSoFar is at least 1 so the division
        // never divides by zero. For example, 1000 entries spanning 40,000 units of a 400,000-unit
        // body estimate 10,000 entries; adding 1/20 gives 10,500, capped at
        // ReadContext::MostEntries.
        const qint64 readSoFar = qMax<qint64>(1, m_rows->position() - m_firstMovementAt);
        const qint64 expected = qint64(EstimateAfterRows) * (m_rows->size() - m_firstMovementAt) / readSoFar;
        statement.entries.reserve(size_t(qMin<qint64>(ReadContext::MostEntries, expected + expected / EstimateMargin)));
    }

    // A readable booking date is what makes a row a movement; without one the row goes to
    // readNonMovement.
    void readMovementRow(const SheetRow& row, Statement& statement)
    {
        const QDate booking = m_dates.read(cellAt(row, m_columns.bookingDate));
        if (!booking.isValid()) {
            readNonMovement(row, statement);
            return;
        }
        QString why;
        const std::optional<Cents> amount = amountOf(row, why);
        if (!amount) {
            skip(row, why);
            return;
        }
        // The room check runs before the entry is added. With a callback, the list is handed over
        // when it reaches BatchSize, so no batch is larger. Without one, the reservation happens
        // once, at EstimateAfterRows.
        m_context.checkRoomForEntry(statement, row.line);
        if (statement.entries.size() == BatchSize && m_batches)
            handOver(statement);
        else if (statement.entries.size() == EstimateAfterRows && !m_batches)
            reserveForTheRest(statement);
        StatementEntry& entry = statement.entries.emplace_back();
        entry.bookingDate = booking;
        // Value date, reference and currency are read only when a column is mapped to them; the
        // value date is stored as the date reader returns it.
        if (m_columns.valueDate >= 0)
            entry.valueDate = m_dates.read(cellAt(row, m_columns.valueDate));
        entry.amount = *amount;
        entry.text = description(row);
        if (m_columns.reference >= 0)
            entry.bankReference = text(cellAt(row, m_columns.reference));
        if (m_columns.currency >= 0)
            entry.currency = currency(row);
        entry.sourceLine = row.line;
        // Tracks the latest booking date, which becomes the closing balance's date in read.
        m_latestBooking = qMax(m_latestBooking, booking);
    }

    const TabularMapping& m_mapping;
    bool m_windows1252;
    ReadContext& m_context;
    ReadResult& m_result;
    const EntryBatches& m_batches;
    QDate m_latestBooking;
    Columns m_columns;
    char m_decimal;
    TabularDateReader m_dates;
    SheetRows* m_rows = nullptr;
    qint64 m_firstMovementAt = 0;
    QByteArray m_lastCurrencyBytes;
    QString m_lastCurrency;
};

// Only given mappings go through this check; detected layouts are not passed through it.
void checkGivenMapping(const TabularMapping& mapping, ReadContext& context)
{
    if (!namesMovements(mapping.roles))
        context.fail(QStringLiteral("le colonne scelte non indicano la data e l'importo dei movimenti"));
}

void readWithMapping(SheetRows& rows, const TabularMapping& mapping, bool windows1252, ReadContext& context,
                     ReadResult& result, const EntryBatches& batches)
{
    result.mapping = mapping;
    TabularBuilder(mapping, windows1252, context, result, batches).read(rows);
    // The header is replaced by the one actually read from this file, so a mapping saved from this
    // result has a signature matching this file.
    result.mapping->header = result.preview.header;
}

// Columns no header word names: the file is refused, but with its first rows
// and a layout of Ignore roles, so the user can set the roles by hand.
void refuseUnknownColumns(SheetRows& rows, TabularMapping layout, bool windows1252, ReadContext& context,
                          ReadResult& result)
{
    // refusal records the error in the result instead of failing, which leaves the preview free to
    // be filled.
    result.error = context.refusal(QStringLiteral("non riconosco le colonne (data, importo, descrizione): indicale a mano"));
    rows.rewind();
    SheetRow row;
    // Takes up to PreviewRows rows, from the header row on, decoded without collapsing spaces.
    for (int index = 0; qsizetype(result.preview.firstRows.size()) < PreviewRows && rows.next(row); ++index) {
        if (index < layout.headerRow)
            continue;
        QStringList cells;
        for (QByteArrayView cell : row.cells)
            cells.append(decodeCell(cell, windows1252));
        result.preview.firstRows.push_back(cells);
    }
    // The preview header is the header cells the role-less layout found.
    result.preview.header = layout.header;
    result.mapping = std::move(layout);
}

// The text without NUL bytes: a NUL in a file that is not UTF-16 means it is
// not text at all.
void checkIsText(QByteArrayView text, ReadContext& context)
{
    // The reported line is the number of newlines before the first NUL plus one, so a NUL on the
    // third line follows two '\n'.
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0)
        context.fail(QStringLiteral("non è un file di testo (contiene byte nulli)"), int(text.first(nul).count('\n')) + 1);
}

QByteArray utf8FromUtf16(QByteArrayView bytes, QStringConverter::Encoding encoding, ReadContext& context)
{
    // Decodes the whole buffer at once without carrying state; a malformed sequence sets hasError.
    // The result is re-encoded so that everything afterwards works on UTF-8 bytes.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        context.fail(QStringLiteral("il testo UTF-16 è danneggiato"));
    return text.toUtf8();
}
}  // namespace

void readDelimitedText(QByteArrayView bytes, const std::optional<TabularMapping>& given, ReadContext& context,
                       ReadResult& result, const EntryBatches& batches)
{
    result.file.format = StatementFormat::Tabular;
    result.file.formatName = QStringLiteral("CSV");
    // Detection runs even when a mapping is given, because its BOM length decides what is
    // stripped.
    const TextEncoding detected = detectEncoding(bytes);
    const QString encoding = given ? given->encoding : detected.name;
    QByteArrayView text = bytes.sliced(detected.bomLength);
    // Owns the converted bytes. It is declared in this scope because text points into it until the
    // function ends.
    QByteArray converted;
    // UTF-16 is converted before the NUL check, since its ASCII characters carry zero bytes.
    if (encoding.startsWith(QLatin1StringView("UTF-16"))) {
        converted = utf8FromUtf16(text, encoding == QLatin1StringView("UTF-16LE") ? QStringConverter::Utf16LE
                                                                                   : QStringConverter::Utf16BE,
                                  context);
        text = converted;
    }
    checkIsText(text, context);
    // windows-1252 decodes any byte, so only the other encodings are checked for invalid UTF-8.
    const bool windows1252 = encoding == QLatin1StringView("windows-1252");
    if (!windows1252) {
        const qsizetype invalid = firstInvalidUtf8(text);
        if (invalid >= 0)
            context.fail(QStringLiteral("il testo non è nella codifica %1").arg(encoding),
                         int(text.first(invalid).count('\n')) + 1);
    }
    if (given) {
        checkGivenMapping(*given, context);
        CsvSheet sheet(text, given->separator.toLatin1(), context);
        readWithMapping(sheet, *given, windows1252, context, result, batches);
        return;
    }
    // Detection gets a factory so it can try each separator on a fresh sheet over the same text.
    std::optional<TabularMapping> layout = detectDelimitedLayout(
        [&](char separator) { return std::make_unique<CsvSheet>(text, separator, context); }, windows1252);
    if (!layout) {
        // Detection found no roles: a layout with separator and header but all roles Ignore is
        // refused, with a preview.
        TabularMapping unnamed = delimitedLayoutWithoutRoles(
            [&](char separator) { return std::make_unique<CsvSheet>(text, separator, context); }, windows1252);
        unnamed.encoding = encoding;
        CsvSheet sheet(text, unnamed.separator.toLatin1(), context);
        refuseUnknownColumns(sheet, std::move(unnamed), windows1252, context, result);
        return;
    }
    layout->encoding = encoding;
    CsvSheet sheet(text, layout->separator.toLatin1(), context);
    readWithMapping(sheet, *layout, windows1252, context, result, batches);
}

// Sheet cells are already UTF-8, so windows1252 is false on every path here.
void readSheet(SheetRows& rows, const std::optional<TabularMapping>& given, ReadContext& context, ReadResult& result,
               const EntryBatches& batches)
{
    if (given) {
        checkGivenMapping(*given, context);
        readWithMapping(rows, *given, false, context, result, batches);
        return;
    }
    std::optional<TabularMapping> layout = detectLayout(rows, false);
    // Encoding and separator are ignored for sheets, but they are set to values fromJson accepts,
    // so a saved sheet mapping loads back.
    const auto asSheet = [](TabularMapping mapping) {
        mapping.encoding = QStringLiteral("UTF-8");
        mapping.separator = QLatin1Char(';');
        return mapping;
    };
    if (!layout) {
        refuseUnknownColumns(rows, asSheet(layoutWithoutRoles(rows, false)), false, context, result);
        return;
    }
    readWithMapping(rows, asSheet(std::move(*layout)), false, context, result, batches);
}
