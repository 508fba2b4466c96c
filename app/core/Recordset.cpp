/*
 * Field, Fields and Recordset each hold a shared pointer to one RecordsetState, so every copy sees
 * the same rows, open flag and cursor. Each access first checks its preconditions against that
 * state and throws AppError. The error is ObjectClosed when the set is closed, SubscriptOutOfRange
 * or ItemNotFound for a bad column, and NoCurrentRecord when the cursor is off the rows.
 */
#include "core/Recordset.h"

#include "core/AppError.h"

struct RecordsetState {
    bool open = false;
    QStringList names;
    std::vector<std::vector<QVariant>> rows;
    int cursor = 0;

    void requireOpen() const
    {
        if (!open)
            throw AppError(ErrorNumber::ObjectClosed);
    }
    void requireCurrentRow() const
    {
        requireOpen();
        // Valid positions run from 0 to rows.size() minus 1. With 3 rows, a cursor of 3 makes Eof
        // true and any value access raise.
        if (cursor < 0 || cursor >= int(rows.size()))
            throw AppError(ErrorNumber::NoCurrentRecord);
    }
    int columnIndex(const QString& name) const
    {
        requireOpen();
        // The first name that matches without regard to case wins, so of two columns named id and
        // ID only the first can be reached by name.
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
    // The column is checked before the row, so a bad column at Eof reports SubscriptOutOfRange.
    m_state->requireCurrentRow();
    return m_state->rows[size_t(m_state->cursor)][size_t(m_column)];
}

void Field::setValue(const QVariant& value)
{
    m_state->requireColumn(m_column);
    m_state->requireCurrentRow();
    m_state->rows[size_t(m_state->cursor)][size_t(m_column)] = value;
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

Fields Recordset::Fields() const
{
    m_state->requireOpen();
    return ::Fields(m_state);
}

bool Recordset::Eof() const
{
    m_state->requireOpen();
    return m_state->cursor >= int(m_state->rows.size());
}

void Recordset::MoveNext()
{
    // At Eof there is no current row, so MoveNext raises instead of moving further.
    m_state->requireCurrentRow();
    ++m_state->cursor;
}

int Recordset::RecordCount() const
{
    m_state->requireOpen();
    return int(m_state->rows.size());
}

void Recordset::Close()
{
    m_state->requireOpen();
    // No method shown sets open back to true, so a closed recordset stays closed.
    m_state->open = false;
    m_state->rows.clear();
    m_state->cursor = 0;
}

bool Recordset::isOpen() const { return m_state->open; }

const QStringList& Recordset::columnNames() const
{
    m_state->requireOpen();
    return m_state->names;
}

const QVariant& Recordset::cell(int row, int column) const
{
    m_state->requireColumn(column);
    // Only the column is checked against the state. A bad row makes at() throw std::out_of_range
    // rather than AppError.
    return m_state->rows.at(size_t(row)).at(size_t(column));
}

void Recordset::setCell(int row, int column, const QVariant& value)
{
    m_state->requireColumn(column);
    m_state->rows.at(size_t(row)).at(size_t(column)) = value;
}

int Recordset::currentRow() const { return m_state->cursor; }

void Recordset::moveTo(int row)
{
    m_state->requireOpen();
    // There is no range check here: a row out of range shows up as Eof or as NoCurrentRecord on
    // the next access.
    m_state->cursor = row;
}
