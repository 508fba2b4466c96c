#pragma once
// How the grid shows a stored value: dates stored as "YYYY-MM-DD" or
// "YYYY-MM-DD HH:MM:SS" read "dd-mm-yyyy" (and "dd-mm-yyyy hh:mm:ss" when
// the time is not midnight), numbers in the user's locale without grouping.
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

// The date-time of a text in the database's storage form, when it is one.
std::optional<QDateTime> storedDateTime(const QString& text);
bool hasTimeOfDay(const QDateTime& moment);

QString cellDisplayText(const QVariant& value);
