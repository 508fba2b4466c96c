/*
 * Keeps the state behind a result set and lets Recordset, Fields and Field work on it through one
 * shared pointer, so every copy and every Field sees the same cursor, rows and written cells. A
 * result is either held in full in rows or read through PagedRows. On a paged result, cells
 * written later go into a side map that cell and visitRows lay over what is read. Most public
 * methods first check, through the require helpers, that the result is open and that the row or
 * column exists. Close empties everything, so later calls raise ObjectClosed.
 */
#include "core/storage/Recordset.h"

#include "core/AppError.h"
#include "core/storage/PagedRows.h"

#include <map>

struct RecordsetState {
    bool open = false;
    QStringList names;
    std::vector<std::vector<QVariant>> rows;  // every row, unless paged
    std::unique_ptr<PagedRows> pages;
    // Keyed by (row, column), so the cells written on one row lie next to each other in column
    // order; visitRows relies on this.
    std::map<std::pair<int, int>, QVariant> written;  // cells written on a paged result
    std::vector<ColumnSum> sums;                     // empty: nothing added up yet
    int cursor = 0;

    int rowCount() const { return pages ? pages->rowCount() : int(rows.size()); }
    void requireRow(int row) const
    {
        if (row < 0 || row >= rowCount())
            throw AppError::about(ErrorNumber::SubscriptOutOfRange, QString::number(row));
    }
    QVariant cell(int row, int column) const
    {
        if (!pages)
            return rows[size_t(row)][size_t(column)];
        // The emptiness test spares a map lookup for every cell read when nothing has been
        // written, which is the usual case.
        if (!written.empty())
            if (const auto w = written.find({row, column}); w != written.end())
                return w->second;
        return pages->row(row)[size_t(column)];
    }
    void setCell(int row, int column, const QVariant& value)
    {
        if (!pages) {
            rows[size_t(row)][size_t(column)] = value;
        } else {
            // Written cells are kept apart from the pages, which are only read, and take
            // precedence over them in cell.
            written[{row, column}] = value;
            if (size_t(column) < sums.size())
                sums[size_t(column)] = ColumnSum{};  // added up again from the first row
        }
    }

    void requireOpen() const
    {
        if (!open)
            throw AppError(ErrorNumber::ObjectClosed);
    }
    void requireCurrentRow() const
    {
        requireOpen();
        if (cursor < 0 || cursor >= rowCount())
            throw AppError(ErrorNumber::NoCurrentRecord);
    }
    int columnIndex(const QString& name) const
    {
        requireOpen();
        // The first match wins when two columns share a name.
        for (int i = 0; i < names.size(); ++i)
            if (names[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        throw AppError::about(ErrorNumber::ItemNotFound, name);
    }
    void requireColumn(int column) const
    {
        requireOpen();
        if (column < 0 || column >= names.size())
            throw AppError::about(ErrorNumber::SubscriptOutOfRange, QString::number(column));
    }
};

QString Field::Name() const
{
    m_state->requireColumn(m_column);
    return m_state->names[m_column];
}

QVariant Field::Value() const
{
    m_state->requireColumn(m_column);
    m_state->requireCurrentRow();
    return m_state->cell(m_state->cursor, m_column);
}

void Field::setValue(const QVariant& value)
{
    m_state->requireColumn(m_column);
    m_state->requireCurrentRow();
    m_state->setCell(m_state->cursor, m_column, value);
}

int Fields::Count() const
{
    m_state->requireOpen();
    return int(m_state->names.size());
}

Field Fields::operator[](int position) const
{
    m_state->requireColumn(position);
    return Field(m_state, position);
}

Field Fields::operator[](const QString& name) const
{
    return Field(m_state, m_state->columnIndex(name));
}

Recordset::Recordset() : m_state(std::make_shared<RecordsetState>()) {}

Recordset::Recordset(QStringList columnNames, std::vector<std::vector<QVariant>> rows)
    : m_state(std::make_shared<RecordsetState>())
{
    m_state->open = true;
    m_state->names = std::move(columnNames);
    m_state->rows = std::move(rows);
}

Recordset::Recordset(QStringList columnNames, std::unique_ptr<PagedRows> pages, std::vector<ColumnSum> sums)
    : m_state(std::make_shared<RecordsetState>())
{
    m_state->open = true;
    m_state->names = std::move(columnNames);
    m_state->pages = std::move(pages);
    m_state->sums = std::move(sums);
}

Fields Recordset::Fields() const
{
    m_state->requireOpen();
    return ::Fields(m_state);
}

bool Recordset::Eof() const
{
    m_state->requireOpen();
    return m_state->cursor >= m_state->rowCount();
}

void Recordset::MoveNext()
{
    // Moving from the last row makes Eof true; moving again raises NoCurrentRecord, since the
    // cursor is then past the rows.
    m_state->requireCurrentRow();
    ++m_state->cursor;
}

int Recordset::RecordCount() const
{
    m_state->requireOpen();
    return m_state->rowCount();
}

void Recordset::Close()
{
    // Dropping pages releases the paged reader; Field and Fields objects still holding this state
    // then raise ObjectClosed.
    m_state->requireOpen();
    m_state->open = false;
    m_state->rows.clear();
    m_state->pages.reset();
    m_state->written.clear();
    m_state->sums.clear();
    m_state->cursor = 0;
}

bool Recordset::isOpen() const { return m_state->open; }

const QStringList& Recordset::columnNames() const
{
    m_state->requireOpen();
    return m_state->names;
}

QVariant Recordset::cell(int row, int column) const
{
    // The column check comes first because it also checks that the result is open; requireRow
    // alone does not.
    m_state->requireColumn(column);
    m_state->requireRow(row);
    return m_state->cell(row, column);
}

void Recordset::visitRows(int first, int count, const RowVisitor& visit) const
{
    // Checked before count, so a closed result raises even for an empty range.
    m_state->requireOpen();
    const RecordsetState& state = *m_state;
    if (count <= 0)
        return;
    // Checking both ends covers every row in between.
    state.requireRow(first);
    state.requireRow(first + count - 1);
    std::vector<RowCell> cells;
    if (!state.pages) {
        for (int row = first; row < first + count; ++row) {
            // The cells point at the held values rather than copies, and the vector is reused from
            // row to row.
            RowCell::holdRow(state.rows[size_t(row)], cells);
            visit(row, cells);
        }
        return;
    }
    // With nothing written, the pages' own cells go to visit unchanged, with no copy.
    if (state.written.empty()) {
        state.pages->visitRows(first, count, visit);
        return;
    }
    state.pages->visitRows(first, count, [&](int row, std::span<const RowCell> read) {
        // Finds the first written cell of this row, since (row, 0) sorts before any (row, column).
        auto w = state.written.lower_bound({row, 0});
        if (w == state.written.end() || w->first.first != row) {
            visit(row, read);
            return;
        }
        // Only rows with written cells are copied. Each written value replaces its column as a
        // held cell pointing into the map, which stays put while visit runs.
        cells.assign(read.begin(), read.end());
        for (; w != state.written.end() && w->first.first == row; ++w)
            cells[size_t(w->first.second)] = RowCell::held(w->second);
        visit(row, cells);
    });
}

void Recordset::setCell(int row, int column, const QVariant& value)
{
    m_state->requireColumn(column);
    m_state->requireRow(row);
    m_state->setCell(row, column, value);
}

int Recordset::currentRow() const { return m_state->cursor; }

void Recordset::moveTo(int row)
{
    m_state->requireOpen();
    // There is no range check: a row at or past rowCount makes Eof true, and Field access raises
    // until the cursor is moved back.
    m_state->cursor = row;
}

double Recordset::columnTotal(int column, const std::function<double(const QVariant&)>& toNumber) const
{
    m_state->requireColumn(column);
    // Without a sum for the column, ColumnSum{} gives total 0 and firstOther 0, so every row is
    // added.
    const ColumnSum added = size_t(column) < m_state->sums.size() ? m_state->sums[size_t(column)] : ColumnSum{};
    double total = added.total;
    // Example: total 10 and firstOther 3 over five rows give 10 plus rows 3 and 4 made numbers;
    // firstOther -1 returns 10 without reading a row.
    if (added.firstOther >= 0)
        for (int row = added.firstOther; row < m_state->rowCount(); ++row)
            total += toNumber(m_state->cell(row, column));
    return total;
}
