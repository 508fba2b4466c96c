#pragma once
// The pieces of a search filter: conditions on the list's table alias a,
// joined by " AND " or " OR ". Typed values are escaped or converted so that
// no text changes what the SQL does.
#include <QString>

// Column Like '%text%', or column IN ('x', 'y') when the text holds a comma.
QString textCondition(const QString& column, const QString& typed);
// prefix + "YYYY-MM-DD HH:MM:SS" + "')", from a date typed in the locale.
QString dateBoundCondition(const QString& prefix, const QString& typed);
// prefix + the typed amount written with a decimal point + " ".
QString amountBoundCondition(const QString& prefix, const QString& typed);
// Appends a condition, with the joiner when the fragment already has one.
void appendCondition(QString& fragment, const QString& joiner, const QString& condition);
