#pragma once
// The system's 8-bit code page of the files the program reads and writes
// (log file, report script, CSV): Windows-1252.
#include <QByteArray>
#include <QString>
#include <QStringView>

QByteArray toAnsi(const QString& text);        // characters outside the code page become "?"
void appendAnsi(QByteArray& out, QStringView text);  // the same, added to out
QString fromAnsi(const QByteArray& bytes);
