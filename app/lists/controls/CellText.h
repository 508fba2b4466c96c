#pragma once
// How the grid shows a stored value: dates stored as "YYYY-MM-DD" or
// "YYYY-MM-DD HH:MM:SS" read "dd-mm-yyyy" (and "dd-mm-yyyy hh:mm:ss" when
// the time is not midnight), numbers in the user's locale without grouping.
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

// Whether a text is a date in the database's storage form; DateTime when
// its time is not midnight.
enum class StoredDate { None, Date, DateTime };
StoredDate storedDateKind(const QString& text);
StoredDate storedDateKind(QLatin1StringView text);  // the same for ASCII text
// A stored date of the kind found above as the grid shows it, added to out.
void appendDisplayedDate(QByteArray& out, QLatin1StringView stored, StoredDate kind);
// A real number's digits as the grid shows them before the locale's point
// replaces ".": the shortest that read back the same, at most 15.
QByteArray realDigits(double number);

// The date-time of a text in the database's storage form, when it is one.
std::optional<QDateTime> storedDateTime(const QString& text);
bool hasTimeOfDay(const QDateTime& moment);

QString cellDisplayText(const QVariant& value);

// A cell as the grid and the printed list show it: amounts of the fields
// named "Import..." as money, anything else as cellDisplayText.
QString shownCellText(const QString& fieldName, const QVariant& value);
// Numbers and amounts stand at the right of their cells.
bool alignsRight(const QString& fieldName, const QVariant& value);
