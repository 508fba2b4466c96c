/*
 * Serialises a TabularMapping to compact JSON and reads it back, refusing the whole mapping when
 * any field is missing, of the wrong JSON type, outside the accepted values or too large. The
 * RoleNames table is the one link between ColumnRole values and their JSON names; nameOf and
 * roleNamed search it in opposite directions. headerSignature joins the normalised header cells
 * with '|', so a saved mapping can be matched to a new file's header.
 */
#include "import/TabularMapping.h"

#include "import/DateText.h"
#include "import/TabularDetection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>

namespace {
constexpr int LastHeaderRow = 1000;   // a header further down is not a header
// Upper bound on the length of the roles and header arrays that fromJson accepts; an empty header
// passes, an empty roles array does not.
constexpr qsizetype MostColumns = 1000;

// Each ColumnRole needs an entry here. A role missing from the table reaches Q_UNREACHABLE in
// nameOf when saved, and roleNamed cannot read it back when loaded.
const std::array<std::pair<ColumnRole, const char*>, 10> RoleNames{{
    {ColumnRole::Ignore, "ignore"},
    {ColumnRole::BookingDate, "bookingDate"},
    {ColumnRole::ValueDate, "valueDate"},
    {ColumnRole::Description, "description"},
    {ColumnRole::Amount, "amount"},
    {ColumnRole::Debit, "debit"},
    {ColumnRole::Credit, "credit"},
    {ColumnRole::DebitCreditMark, "debitCreditMark"},
    {ColumnRole::Currency, "currency"},
    {ColumnRole::Reference, "reference"},
}};

// Linear search of the table; the return after Q_UNREACHABLE only gives the function a value on
// every path.
const char* nameOf(ColumnRole role)
{
    for (const auto& [known, name] : RoleNames)
        if (known == role)
            return name;
    Q_UNREACHABLE();
    return "ignore";
}

// Exact, case-sensitive match on the JSON name: "Amount" or "amount " give nullopt.
std::optional<ColumnRole> roleNamed(const QString& name)
{
    for (const auto& [role, known] : RoleNames)
        if (name == QLatin1StringView(known))
            return role;
    return std::nullopt;
}

// Only these four spellings are accepted, compared exactly, so "utf-8" is refused.
bool isKnownEncoding(const QString& name)
{
    for (const char* known : {"UTF-8", "UTF-16LE", "UTF-16BE", "windows-1252"})
        if (name == QLatin1StringView(known))
            return true;
    return false;
}

// Exactly one character out of ';', ',', tab and '|': ";" passes, ";;" fails. This length check is
// what makes front() in fromJson valid.
bool isKnownSeparator(const QString& text)
{
    return text.size() == 1 && QStringLiteral(";,\t|").contains(text.front());
}

// Exactly "," or "."; the one-character length likewise guards front() in fromJson.
bool isKnownDecimalMark(const QString& text)
{
    return text == QLatin1StringView(",") || text == QLatin1StringView(".");
}
}  // namespace

QString TabularMapping::headerSignature() const
{
    QStringList cells;
    for (const QString& cell : header)
        cells.append(normalizedHeaderCell(cell));
    return cells.join(QLatin1Char('|'));
}

// QChar fields are written as one-character strings and headerRow as a JSON number, the shapes
// fromJson checks for. Roles are written by name, not by enum value, so saved mappings do not
// depend on the enum's order.
QString TabularMapping::toJson() const
{
    QJsonArray roleArray;
    for (ColumnRole role : roles)
        roleArray.append(QLatin1StringView(nameOf(role)));
    const QJsonObject object{
        {QStringLiteral("encoding"), encoding},
        {QStringLiteral("separator"), QString(separator)},
        {QStringLiteral("headerRow"), headerRow},
        {QStringLiteral("dateFormat"), dateFormat},
        {QStringLiteral("decimalMark"), QString(decimalMark)},
        {QStringLiteral("roles"), roleArray},
        {QStringLiteral("header"), QJsonArray::fromStringList(header)},
    };
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<TabularMapping> TabularMapping::fromJson(const QString& json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &parseError);
    // Malformed JSON, or a top-level array or scalar, is refused.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue encoding = object.value(QLatin1StringView("encoding"));
    const QJsonValue separator = object.value(QLatin1StringView("separator"));
    const QJsonValue headerRow = object.value(QLatin1StringView("headerRow"));
    const QJsonValue dateFormat = object.value(QLatin1StringView("dateFormat"));
    const QJsonValue decimalMark = object.value(QLatin1StringView("decimalMark"));
    const QJsonValue roles = object.value(QLatin1StringView("roles"));
    const QJsonValue header = object.value(QLatin1StringView("header"));
    // A missing key gives an undefined QJsonValue whose toString() is empty and whose isArray()
    // and isDouble() are false, so absent fields fail these same checks.
    if (!isKnownEncoding(encoding.toString()) || !isKnownSeparator(separator.toString())
        || !isTabularDateForm(dateFormat.toString()) || !isKnownDecimalMark(decimalMark.toString()) || !roles.isArray()
        || !header.isArray() || !headerRow.isDouble())
        return std::nullopt;
    const double row = headerRow.toDouble();
    // JSON numbers arrive as double: 2.5 fails because int(2.5) is 2, and -1 and 1001 are out of
    // range; 3 becomes headerRow 3.
    if (row < 0 || row > LastHeaderRow || row != int(row))
        return std::nullopt;
    const QJsonArray roleArray = roles.toArray();
    const QJsonArray headerArray = header.toArray();
    // A mapping must assign at least one role.
    if (roleArray.isEmpty() || roleArray.size() > MostColumns || headerArray.size() > MostColumns)
        return std::nullopt;
    TabularMapping mapping;
    mapping.encoding = encoding.toString();
    mapping.separator = separator.toString().front();
    mapping.headerRow = int(row);
    mapping.dateFormat = dateFormat.toString();
    mapping.decimalMark = decimalMark.toString().front();
    // One unknown or non-string role refuses the whole mapping instead of dropping that column, so
    // the remaining roles keep their column positions.
    for (const QJsonValue& value : roleArray) {
        const std::optional<ColumnRole> role = value.isString() ? roleNamed(value.toString()) : std::nullopt;
        if (!role)
            return std::nullopt;
        mapping.roles.push_back(*role);
    }
    for (const QJsonValue& value : headerArray) {
        if (!value.isString())
            return std::nullopt;
        mapping.header.append(value.toString());
    }
    return mapping;
}
