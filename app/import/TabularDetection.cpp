/*
 * Works out a tabular file's layout from its bytes. detectEncoding picks the encoding from a byte
 * order mark or from UTF-8 validity. detectLayout scans up to 40 rows for a header naming a
 * booking date and an amount, then samples up to 200 rows below it to choose the date form and
 * decimal mark. detectDelimitedLayout repeats this for each separator through the sheetFor factory
 * and keeps the one naming the most roles. When no header is recognised, layoutWithoutRoles takes
 * the widest early row as the header, with every role Ignore; the SheetRows cursor is shared, so
 * each detection rewinds it and sampling continues from the row after the header.
 */
#include "import/TabularDetection.h"

#include "import/AmountText.h"
#include "import/DateText.h"


#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

namespace {
constexpr int HeaderSearchRows = 40;  // account information above the header is a few lines
constexpr int SampleRows = 200;       // rows below the header that decide date form and decimal mark
// Separators are tried in this order, and the strict comparisons in both delimited detections keep
// the earlier one on a tie, so ';' wins ties.
constexpr std::array<char, 4> Separators{';', ',', '\t', '|'};
// A single mark followed by exactly three digits could be either a thousands or a decimal mark.
constexpr qsizetype ThousandsGroup = 3;

struct RoleWords {
    ColumnRole role;
    std::initializer_list<const char*> words;
};

// Normalised header words; a cell that is one of them, or starts with one
// followed by a blank, has that role. Longer words are tried first.
const std::array<RoleWords, 9> HeaderWords{{
    {ColumnRole::ValueDate, {"data valuta", "valuta", "value date", "data val", "valuedate"}},
    {ColumnRole::BookingDate,
     {"data contabile", "data operazione", "data registrazione", "data contabilizzazione", "data movimento", "data op",
      "data cont", "data", "booking date", "transaction date", "posting date", "date", "bookingdate"}},
    {ColumnRole::Description,
     {"descrizione operazione", "descrizione", "causale", "description", "details", "dettagli", "dettaglio", "memo",
      "narrative", "operazione", "descr"}},
    {ColumnRole::Debit,
     {"importo dare", "dare", "addebiti", "addebito", "uscite", "uscita", "debit", "debits", "debito", "withdrawal",
      "withdrawals", "money out", "paid out"}},
    {ColumnRole::Credit,
     {"importo avere", "avere", "accrediti", "accredito", "entrate", "entrata", "credit", "credits", "credito",
      "deposit", "deposits", "money in", "paid in"}},
    {ColumnRole::DebitCreditMark,
     {"segno", "d/c", "dc", "c/d", "+/-", "dare/avere", "cr/dr", "dr/cr", "debit/credit", "credit/debit", "segno movimento"}},
    {ColumnRole::Amount, {"importo", "amount", "movimento", "importo movimento", "valore"}},
    {ColumnRole::Currency, {"divisa", "currency", "moneta"}},
    {ColumnRole::Reference,
     {"riferimento", "rif", "reference", "id operazione", "numero operazione", "codice operazione", "cro", "trn",
      "id transazione", "transaction id", "riferimento banca", "ref"}},
}};

// One multiple role is allowed: several description columns are joined.
bool mayRepeat(ColumnRole role) { return role == ColumnRole::Description; }

// Returns the byte length of a valid multi-byte sequence at p, or 0. Leads C0 and C1 (overlong
// two-byte forms) and F5 and above are refused. 0x7F >> length masks the lead's payload: 0x1F,
// 0x0F or 0x07. Example: E2 82 AC gives code 0x20AC, at least 0x800, so the length is 3.
qsizetype validUtf8Length(const uchar* p, qsizetype left)
{
    const uchar lead = p[0];
    qsizetype length = 0;
    uint lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        lowest = 0x10000;
    } else {
        return 0;
    }
    // The length is checked against the bytes left before any continuation byte is read, so a
    // sequence cut short at the end is not read past.
    if (left < length)
        return 0;
    uint code = lead & (0x7F >> length);
    for (qsizetype i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    // The code-point checks refuse overlong three- and four-byte forms, UTF-16 surrogates, and
    // values above 0x10FFFF.
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// Which mark is the decimal one in one amount, when the amount tells.
std::optional<char> decimalMarkOf(QByteArrayView amount)
{
    // When both marks appear, the later one is decimal: "1.234,56" gives ','. A single kind
    // repeated is a thousands mark, so "1.234.567" gives ','. Otherwise the digits after the mark
    // decide: "12,5" gives ',' and "1.234" gives nothing.
    const qsizetype dot = amount.lastIndexOf('.');
    const qsizetype comma = amount.lastIndexOf(',');
    if (dot >= 0 && comma >= 0)
        return dot > comma ? '.' : ',';
    const qsizetype mark = qMax(dot, comma);
    if (mark < 0)
        return std::nullopt;
    const char c = amount[mark];
    if (amount.count(c) > 1)
        return c == '.' ? ',' : '.';
    qsizetype digitsAfter = 0;
    while (mark + 1 + digitsAfter < amount.size() && amount[mark + 1 + digitsAfter] >= '0'
           && amount[mark + 1 + digitsAfter] <= '9')
        ++digitsAfter;
    if (digitsAfter == ThousandsGroup)
        return std::nullopt;  // "1.234" or "1,234": either
    return c;
}

struct Samples {
    std::vector<QByteArray> dates;
    std::vector<QByteArray> amounts;
};

// Sampling continues from the rows' current position, the row after the header detectLayout just
// read. Cells beyond the roles are ignored, and empty cells add no sample.
void collectSamples(SheetRows& rows, const std::vector<ColumnRole>& roles, Samples& samples)
{
    SheetRow row;
    for (int taken = 0; taken < SampleRows && rows.next(row); ++taken) {
        for (size_t column = 0; column < row.cells.size() && column < roles.size(); ++column) {
            const QByteArrayView cell = row.cells[column].trimmed();
            if (cell.isEmpty())
                continue;
            switch (roles[column]) {
            case ColumnRole::BookingDate:
            case ColumnRole::ValueDate:
                samples.dates.push_back(cell.toByteArray());
                break;
            case ColumnRole::Amount:
            case ColumnRole::Debit:
            case ColumnRole::Credit:
                samples.amounts.push_back(cell.toByteArray());
                break;
            default:
                break;
            }
        }
    }
}

// Picks the form that parses the most samples. Because the test is strictly greater, a tie keeps
// the earlier form in tabularDateForms order, and with no samples or no parse the first form is
// returned.
QString dateFormOf(const std::vector<QByteArray>& dates)
{
    const QStringList forms = tabularDateForms();
    QString best = forms.front();
    qsizetype bestCount = 0;
    for (const QString& form : forms) {
        const qsizetype count = std::count_if(dates.begin(), dates.end(),
                                              [&](const QByteArray& d) { return parseTabularDate(d, form).isValid(); });
        if (count > bestCount) {
            best = form;
            bestCount = count;
        }
    }
    return best;
}

// Amounts whose mark does not tell add no vote. A tie, no votes included, gives the comma.
QChar decimalMarkOfAll(const std::vector<QByteArray>& amounts)
{
    int commas = 0;
    int points = 0;
    for (const QByteArray& amount : amounts) {
        const std::optional<char> mark = decimalMarkOf(amount);
        commas += mark == ',';
        points += mark == '.';
    }
    return points > commas ? QLatin1Char('.') : QLatin1Char(',');
}
qsizetype filledCells(const SheetRow& row)
{
    return std::count_if(row.cells.begin(), row.cells.end(), [](QByteArrayView c) { return !c.trimmed().isEmpty(); });
}

// Digits with at most signs, marks and blanks: a cell that may be an amount.
bool looksNumeric(QByteArrayView cell)
{
    // At least one digit is needed, so "-" alone is refused. A date written with dots still
    // passes, which is why layoutWithoutRoles also drops cells that parse as dates.
    bool digit = false;
    for (char c : cell) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (!QByteArrayView("+-., ").contains(c))
            return false;
    }
    return digit;
}

// The widest of the first rows, and how many filled cells it has.
std::pair<int, qsizetype> widestRow(SheetRows& rows)
{
    // widestRow rewinds the rows itself. The strict comparison keeps the first of equally wide
    // rows, and it returns {0, 0} for no rows.
    rows.rewind();
    SheetRow row;
    std::pair<int, qsizetype> widest{0, 0};
    for (int index = 0; index < HeaderSearchRows && rows.next(row); ++index)
        if (filledCells(row) > widest.second)
            widest = {index, filledCells(row)};
    return widest;
}
}  // namespace

// ASCII bytes advance by one and valid sequences by their whole length, so the offset returned is
// always that of a sequence's first byte.
qsizetype firstInvalidUtf8(QByteArrayView bytes)
{
    const uchar* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const qsizetype length = validUtf8Length(p + i, size - i);
        if (length == 0)
            return i;
        i += length;
    }
    return -1;
}

TextEncoding detectEncoding(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {QStringLiteral("UTF-8"), 3};
    if (bytes.startsWith("\xFF\xFE"))
        return {QStringLiteral("UTF-16LE"), 2};
    if (bytes.startsWith("\xFE\xFF"))
        return {QStringLiteral("UTF-16BE"), 2};
    // Without a byte order mark, one invalid byte anywhere in the bytes is enough to choose
    // windows-1252.
    if (firstInvalidUtf8(bytes) < 0)
        return {QStringLiteral("UTF-8"), 0};
    return {QStringLiteral("windows-1252"), 0};
}

QString normalizedHeaderCell(const QString& cell)
{
    if (cell.trimmed().isEmpty())
        return {};
    const bool ascii = std::all_of(cell.begin(), cell.end(), [](QChar c) { return c.unicode() < 0x80; });
    // NFD splits accented letters into a base letter plus combining marks, which the loop then
    // drops. NFD is only applied when a non-ASCII character is present.
    const QString text = (ascii ? cell : cell.normalized(QString::NormalizationForm_D)).toLower();
    QString kept;
    kept.reserve(text.size());
    // Text in parentheses is dropped, and an unmatched ')' cannot push the depth below 0. "Importo
    // (EUR)" gives "importo", and "Data_Valuta:" becomes "data valuta" after underscores turn to
    // blanks and the trailing ':' is chopped.
    int parentheses = 0;
    for (QChar c : text) {
        if (c == QLatin1Char('('))
            ++parentheses;
        else if (c == QLatin1Char(')'))
            parentheses = qMax(0, parentheses - 1);
        else if (parentheses == 0 && c.category() != QChar::Mark_NonSpacing)
            kept.append(c == QLatin1Char('_') ? QLatin1Char(' ') : c);
    }
    kept = kept.simplified();
    while (kept.endsWith(QLatin1Char(':')) || kept.endsWith(QLatin1Char('.')))
        kept.chop(1);
    return kept.trimmed();
}

ColumnRole roleOfHeader(const QString& cell)
{
    const QString name = normalizedHeaderCell(cell);
    if (name.isEmpty())
        return ColumnRole::Ignore;
    // Exact matches over every role come before any prefix match, so a cell equal to a word never
    // takes the role of an earlier entry's shorter prefix.
    for (const RoleWords& entry : HeaderWords)
        for (const char* word : entry.words)
            if (name == QLatin1StringView(word))
                return entry.role;
    // Prefixes are tried in table order and must be followed by a blank, so "data contabile
    // operazione" is a BookingDate. A word directly followed by '/' or a letter does not match.
    for (const RoleWords& entry : HeaderWords)
        for (const char* word : entry.words) {
            const QLatin1StringView start(word);
            if (name.size() > start.size() && name.startsWith(start) && name[start.size()] == QLatin1Char(' '))
                return entry.role;
        }
    return ColumnRole::Ignore;
}

std::vector<ColumnRole> rolesOfHeader(const QStringList& header)
{
    std::vector<ColumnRole> roles;
    for (const QString& cell : header) {
        ColumnRole role = roleOfHeader(cell);
        // The first column with a non-repeatable role keeps it, and later ones become Ignore. The
        // result stays index-aligned with the header.
        if (!mayRepeat(role) && std::find(roles.begin(), roles.end(), role) != roles.end())
            role = ColumnRole::Ignore;
        roles.push_back(role);
    }
    return roles;
}

bool namesMovements(const std::vector<ColumnRole>& roles)
{
    const auto has = [&](ColumnRole role) { return std::find(roles.begin(), roles.end(), role) != roles.end(); };
    return has(ColumnRole::BookingDate) && (has(ColumnRole::Amount) || has(ColumnRole::Debit) || has(ColumnRole::Credit));
}

// The first row within 40 that names movements is taken, not the best one. collectSamples then
// reads on from it, so the function returns straight after.
std::optional<TabularMapping> detectLayout(SheetRows& rows, bool windows1252)
{
    rows.rewind();
    SheetRow row;
    for (int index = 0; index < HeaderSearchRows && rows.next(row); ++index) {
        QStringList header;
        for (QByteArrayView cell : row.cells)
            header.append(decodeCell(cell, windows1252));
        std::vector<ColumnRole> roles = rolesOfHeader(header);
        if (!namesMovements(roles))
            continue;
        Samples samples;
        collectSamples(rows, roles, samples);
        TabularMapping mapping;
        mapping.headerRow = index;
        mapping.roles = std::move(roles);
        mapping.dateFormat = dateFormOf(samples.dates);
        mapping.decimalMark = decimalMarkOfAll(samples.amounts);
        return mapping;
    }
    return std::nullopt;
}

// sheetFor builds fresh rows for each separator. Only non-Ignore roles are counted, and the
// separator is written only on a layout that is kept. The result is nullopt when no separator
// yields a recognised header.
std::optional<TabularMapping> detectDelimitedLayout(const std::function<std::unique_ptr<SheetRows>(char)>& sheetFor,
                                                    bool windows1252)
{
    std::optional<TabularMapping> best;
    qsizetype bestRoles = 0;
    for (char separator : Separators) {
        const std::unique_ptr<SheetRows> sheet = sheetFor(separator);
        std::optional<TabularMapping> layout = detectLayout(*sheet, windows1252);
        if (!layout)
            continue;
        const qsizetype named = std::count_if(layout->roles.begin(), layout->roles.end(),
                                              [](ColumnRole role) { return role != ColumnRole::Ignore; });
        if (named > bestRoles) {
            layout->separator = QLatin1Char(separator);
            best = std::move(layout);
            bestRoles = named;
        }
    }
    return best;
}

TabularMapping layoutWithoutRoles(SheetRows& rows, bool windows1252)
{
    TabularMapping mapping;
    // After widestRow the rows are rewound again, and the header row is read a second time to
    // decode its cells.
    mapping.headerRow = widestRow(rows).first;
    rows.rewind();
    SheetRow row;
    for (int index = 0; index <= mapping.headerRow && rows.next(row); ++index)
        if (index == mapping.headerRow)
            for (QByteArrayView cell : row.cells)
                mapping.header.append(decodeCell(cell, windows1252));
    mapping.roles.assign(size_t(mapping.header.size()), ColumnRole::Ignore);
    // Every non-empty cell below the header, in any column, samples the date form, because no
    // column has a role. The cells that look numeric and do not parse as that date form then vote
    // on the decimal mark.
    std::vector<QByteArray> cells;
    for (int taken = 0; taken < SampleRows && rows.next(row); ++taken)
        for (QByteArrayView cell : row.cells)
            if (!cell.trimmed().isEmpty())
                cells.push_back(cell.trimmed().toByteArray());
    mapping.dateFormat = dateFormOf(cells);
    std::vector<QByteArray> amounts;
    std::copy_if(cells.begin(), cells.end(), std::back_inserter(amounts), [&](const QByteArray& cell) {
        return looksNumeric(cell) && !parseTabularDate(cell, mapping.dateFormat).isValid();
    });
    mapping.decimalMark = decimalMarkOfAll(amounts);
    return mapping;
}

TabularMapping delimitedLayoutWithoutRoles(const std::function<std::unique_ptr<SheetRows>(char)>& sheetFor,
                                           bool windows1252)
{
    // The widest row decides the separator, and sheetFor is called again for best so that
    // layoutWithoutRoles reads rows that no earlier measurement has consumed. When every width is
    // 0, ';' is kept.
    char best = Separators.front();
    qsizetype bestWidth = 0;
    for (char separator : Separators) {
        const qsizetype width = widestRow(*sheetFor(separator)).second;
        if (width > bestWidth) {
            best = separator;
            bestWidth = width;
        }
    }
    TabularMapping mapping = layoutWithoutRoles(*sheetFor(best), windows1252);
    mapping.separator = QLatin1Char(best);
    return mapping;
}
