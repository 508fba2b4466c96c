#pragma once
// Number and date conversions of the running locale, and the arithmetic of
// the classic conversions (halves round to even, integer division).
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

#include <optional>

qint64 roundHalfEven(double value);
qint64 intDiv(qint64 dividend, qint64 divisor);  // truncates toward zero; divisor 0 raises

// Numbers as the user types them in the locale (decimal comma, grouping).
std::optional<double> parseLocaleNumber(const QString& text);
bool isLocaleNumber(const QString& text);
// Whole number of a value: numbers round half to even; raises a type
// mismatch when the value is not a number.
int toWholeNumber(const QVariant& value);

// Dates as the user types them (day before month in Italian) or as the
// database stores them ("YYYY-MM-DD HH:MM:SS"), with an optional time.
std::optional<QDateTime> parseLocaleDate(const QString& text);
bool isLocaleDate(const QString& text);

// The system's "short date" (always with a four-digit year) and "long
// time" texts.
QString shortDateText(const QDate& date);
QString longTimeText(const QTime& time);
