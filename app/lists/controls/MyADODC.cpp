/*
 * Loads, shows and saves one row of a table through bound widgets. TableName must come first: it
 * reads the columns and primary key, then resets the rows, bindings and mode. BindField then ties
 * widgets to field positions, and Locate copies a matching row into m_located and records its key.
 * DoAction starts an add or an edit by filling m_row and pushing it into the controls; Update
 * reads the controls back and inserts or updates with bound parameters. m_located holds the last
 * row read or saved, which Edit and CancelUpdate copy back into m_row.
 */
#include "lists/controls/MyADODC.h"

#include "core/AppError.h"
#include "core/basGeneral.h"
#include "lists/controls/ZeltXPComboBox.h"
#include "lists/controls/ZeltXPDTPicker.h"
#include "lists/controls/ZeltXPTextBox.h"

namespace {
// Wraps a name in double quotes and doubles any quote inside it, so a"b becomes "a""b".
QString quotedName(const QString& name) { return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"'); }

SqliteConnection& openConnection()
{
    // Raises ObjectNotSet when the global connection is missing or closed.
    if (!gDbConnection || !gDbConnection->isOpen())
        throw AppError(ErrorNumber::ObjectNotSet);
    return *gDbConnection;
}

void showValue(QWidget* control, const QVariant& value)
{
    // Only the three known control kinds are filled; any other widget is left as it is.
    if (auto* text = qobject_cast<ZeltXPTextBox*>(control))
        text->setText(value.toString());
    else if (auto* date = qobject_cast<ZeltXPDTPicker*>(control))
        date->setDateText(value.toString());
    else if (auto* combo = qobject_cast<ZeltXPComboBox*>(control))
        combo->setBoundValue(value);
}

// What a control gives back to its field: dates in the stored form
// "YYYY-MM-DD HH:MM:SS", nothing for an empty date field or list.
QVariant readValue(const QWidget* control)
{
    if (const auto* text = qobject_cast<const ZeltXPTextBox*>(control))
        return text->text();
    if (const auto* date = qobject_cast<const ZeltXPDTPicker*>(control)) {
        if (date->holdsDate())
            return date->Value().toDate().startOfDay().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // Without a held date, blank text gives a null value and any other text is stored as
        // typed.
        return date->DateText().trimmed().isEmpty() ? QVariant() : QVariant(date->DateText());
    }
    if (const auto* combo = qobject_cast<const ZeltXPComboBox*>(control))
        return combo->BoundValue();
    // An unsupported control raises here, whereas showValue simply leaves such a control
    // untouched.
    throw AppError::about(ErrorNumber::OperationNotAllowed, QStringLiteral("controllo non associabile a un campo"));
}
}  // namespace

int EditRow::indexOf(const QString& name) const
{
    // A linear, case-insensitive search in which the first match wins when two names differ only
    // in case.
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant EditRow::value(int index) const
{
    // The bound is the name count; the values vector was sized from the same list.
    if (index < 0 || index >= m_names.size())
        throw AppError::about(ErrorNumber::SubscriptOutOfRange, QString::number(index));
    return m_values[size_t(index)];
}

QVariant EditRow::value(const QString& name) const
{
    const int index = indexOf(name);
    // An unknown name raises ItemNotFound rather than returning an empty value.
    if (index < 0)
        throw AppError::about(ErrorNumber::ItemNotFound, name);
    return value(index);
}

void EditRow::setValue(int index, const QVariant& value)
{
    if (index < 0 || index >= m_names.size())
        throw AppError::about(ErrorNumber::SubscriptOutOfRange, QString::number(index));
    m_values[size_t(index)] = value;
}

void EditRow::setValue(const QString& name, const QVariant& value)
{
    const int index = indexOf(name);
    if (index < 0)
        throw AppError::about(ErrorNumber::ItemNotFound, name);
    setValue(index, value);
}

SqliteConnection& MyADODC::connection() const
{
    // The program keeps one connection; a data control edits its database only.
    if (!m_databaseFile.isEmpty() && m_databaseFile != gDbPath)
        throw AppError::about(ErrorNumber::FileNotFound, m_databaseFile);
    return openConnection();
}

void MyADODC::TableName(const QString& name)
{
    const Recordset columns = connection().openRecordset(QStringLiteral("pragma table_info(") + quotedName(name) + QLatin1Char(')'));
    if (columns.RecordCount() == 0)
        throw AppError::about(ErrorNumber::OperationNotAllowed, QStringLiteral("tabella inesistente ") + name);
    QStringList names;
    m_keyColumn.clear();
    for (Recordset row = columns; !row.Eof(); row.MoveNext()) {
        names << row.Fields()[QStringLiteral("name")].Value().toString();
        // Only a pk value of 1 is taken, so with a composite key the first key column becomes the
        // key.
        if (row.Fields()[QStringLiteral("pk")].Value().toInt() == 1)
            m_keyColumn = names.last();
    }
    // A table without a declared primary key is refused, because updates select their row by the
    // key column.
    if (m_keyColumn.isEmpty())
        throw AppError::about(ErrorNumber::OperationNotAllowed, QStringLiteral("tabella senza chiave ") + name);
    m_table = name;
    // Both rows start with every value null. Earlier bindings are dropped because their field
    // positions belonged to the old table.
    m_row = EditRow(names);
    m_located = EditRow(names);
    m_bindings.clear();
    m_key = QVariant();
    m_mode = Mode::Idle;
}

void MyADODC::BindField(QWidget* control, int fieldIndex)
{
    if (!control || fieldIndex < 0 || fieldIndex >= m_row.names().size())
        throw AppError::about(ErrorNumber::SubscriptOutOfRange, QString::number(fieldIndex));
    m_bindings.append({control, fieldIndex});
}

void MyADODC::Locate(const QString& condition)
{
    // Only the form "name = integer" is accepted, with spaces around both parts trimmed. A name
    // outside the fields or a non-integer key raises.
    const qsizetype equals = condition.indexOf(QLatin1Char('='));
    const int field = equals < 0 ? -1 : m_row.indexOf(condition.left(equals).trimmed());
    bool numeric = false;
    const qint64 key = condition.mid(equals + 1).trimmed().toLongLong(&numeric);
    if (field < 0 || !numeric)
        throw AppError::about(ErrorNumber::OperationNotAllowed, QStringLiteral("condizione di ricerca ") + condition);
    // The key is printed back from the parsed integer, so only digits reach the query; the column
    // name comes from the field list and is quoted.
    const Recordset found = connection().openRecordset(QStringLiteral("select * from ") + quotedTable() + QStringLiteral(" where ")
                                                       + quotedName(m_row.names()[field]) + QStringLiteral(" = ") + QString::number(key));
    if (found.RecordCount() == 0)
        throw AppError(ErrorNumber::NoCurrentRecord);
    // Only the first matching row is copied; m_row stays untouched until Edit or CancelUpdate.
    for (int i = 0; i < m_located.names().size(); ++i)
        m_located.setValue(i, found.cell(0, i));
    m_key = m_located.value(keyField());
}

void MyADODC::DoAction(int code)
{
    switch (code) {
    case AddNew:
        // A new row starts all null with the same field names, and the controls are cleared to
        // match it.
        m_row = EditRow(m_row.names());
        m_mode = Mode::Adding;
        showRow();
        break;
    case Edit:
        // Edit needs a row that was located or saved earlier.
        if (m_key.isNull())
            throw AppError(ErrorNumber::NoCurrentRecord);
        m_row = m_located;
        m_mode = Mode::Editing;
        showRow();
        break;
    case Update:
        // The controls are read back first, so the row written holds what is on screen.
        readControls();
        if (m_mode == Mode::Adding)
            insertRow();
        else if (m_mode == Mode::Editing)
            updateRow();
        else
            throw AppError::about(ErrorNumber::OperationNotAllowed, QStringLiteral("nessuna modifica in corso"));
        // The mode returns to Idle only after a successful write; an exception leaves the add or
        // edit in progress.
        m_mode = Mode::Idle;
        break;
    case CancelUpdate:
        // Discards the unsaved changes in m_row; the controls are not refreshed here.
        m_row = m_located;
        m_mode = Mode::Idle;
        break;
    default:
        // Any other code raises InvalidProcedureCall.
        throw AppError(ErrorNumber::InvalidProcedureCall);
    }
}

void MyADODC::showRow()
{
    // A binding's QPointer becomes null once its widget is destroyed, and the binding is then
    // skipped.
    for (const Binding& binding : m_bindings)
        if (binding.control)
            showValue(binding.control, m_row.value(binding.field));
}

void MyADODC::readControls()
{
    for (const Binding& binding : m_bindings)
        if (binding.control)
            m_row.setValue(binding.field, readValue(binding.control));
}

void MyADODC::insertRow()
{
    QStringList columns;
    QStringList placeholders;
    QVariantList values;
    for (int i = 0; i < m_row.names().size(); ++i) {
        // A key the user did fill in is inserted as given.
        if (i == keyField() && m_row.value(i).isNull())
            continue;  // the database gives the key
        columns << quotedName(m_row.names()[i]);
        placeholders << QStringLiteral("?");
        values << m_row.value(i);
    }
    // Values are passed as bound parameters in column order, matching the placeholders one for
    // one.
    connection().executeBound(QStringLiteral("insert into ") + quotedTable() + QStringLiteral(" (") + columns.join(QStringLiteral(", "))
                     + QStringLiteral(") values (") + placeholders.join(QStringLiteral(", ")) + QLatin1Char(')'),
                 values);
    // The new row's id becomes the current key and is written into the row, which then becomes the
    // located row.
    m_key = connection().lastInsertRowId();
    m_row.setValue(keyField(), m_key);
    m_located = m_row;
}

void MyADODC::updateRow()
{
    QStringList assignments;
    QVariantList values;
    for (int i = 0; i < m_row.names().size(); ++i) {
        // The key column is not assigned; instead its value is bound last, for the where clause.
        if (i == keyField())
            continue;
        assignments << quotedName(m_row.names()[i]) + QStringLiteral(" = ?");
        values << m_row.value(i);
    }
    values << m_key;
    connection().executeBound(QStringLiteral("update ") + quotedTable() + QStringLiteral(" set ") + assignments.join(QStringLiteral(", "))
                     + QStringLiteral(" where ") + quotedName(m_keyColumn) + QStringLiteral(" = ?"),
                 values);
    m_located = m_row;
}

// Recomputed from the name on each call; it is -1 before TableName has run.
int MyADODC::keyField() const { return m_row.indexOf(m_keyColumn); }

QString MyADODC::quotedTable() const
{
    // Raises when no table has been set.
    if (m_table.isEmpty())
        throw AppError::about(ErrorNumber::OperationNotAllowed, QStringLiteral("tabella non impostata"));
    return quotedName(m_table);
}
