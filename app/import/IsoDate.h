#pragma once
// Dates of the structured formats: "yyyy-mm-dd" (camt, with or without a
// time after it), "yyyymmdd" (OFX, time and zone after it ignored).
#include <QByteArrayView>
#include <QDate>

QDate parseIsoDate(QByteArrayView text);
QDate parseCompactDate(QByteArrayView text);
