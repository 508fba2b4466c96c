#pragma once
// Dates of the structured formats: "yyyy-mm-dd" (camt, with or without a
// time after it), "yyyymmdd" (OFX, time and zone after it ignored).
#include <QByteArray>
#include <QByteArrayView>
#include <QDate>

QDate parseIsoDate(QByteArrayView text);
// The date as Qt::ISODate writes it, "yyyy-mm-dd", without going through
// the calendar's general formatting for the four-digit years.
QByteArray isoDateText(const QDate& date);
QDate parseCompactDate(QByteArrayView text);
