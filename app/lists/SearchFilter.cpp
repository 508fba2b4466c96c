/*
 * Builds SQL condition pieces from the values typed in a search window. Each piece is appended to
 * a fragment with the chosen joiner.
 */
#include "lists/SearchFilter.h"

#include "core/AppError.h"
#include "core/basGeneral.h"
#include "core/basRegistering.h"
#include "lists/TypedAmount.h"

QString textCondition(const QString& column, const QString& typed)
{
    // The trimmed text goes through Pad. A comma makes an IN list built by PutTicksIn; otherwise
    // the text is wrapped in % on both sides for a Like match.
    QString value = Pad(typed.trimmed());
    if (value.contains(QLatin1Char(',')))
        return column + QStringLiteral(" IN (") + PutTicksIn(value) + QStringLiteral(")");
    return column + QStringLiteral(" Like '%") + value + QStringLiteral("%'");
}

QString dateBoundCondition(const QString& prefix, const QString& typed)
{
    // The prefix must open the quote and the parenthesis that "')" closes.
    return prefix + FormattaData(typed.trimmed()) + QStringLiteral("')");
}

QString amountBoundCondition(const QString& prefix, const QString& typed)
{
    const std::optional<double> amount = parseTypedAmount(typed);
    // An amount that does not parse throws TypeMismatch instead of reaching the SQL as text.
    if (!amount)
        throw AppError(ErrorNumber::TypeMismatch);
    return prefix + sqlNumberText(*amount) + QStringLiteral(" ");
}

void appendCondition(QString& fragment, const QString& joiner, const QString& condition)
{
    // The first condition goes in without a joiner. Adding "x" and then "y" with " AND " gives "x
    // AND y".
    if (!fragment.isEmpty())
        fragment += joiner;
    fragment += condition;
}
