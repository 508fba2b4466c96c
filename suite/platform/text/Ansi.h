#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The 8-bit "ANSI" code page of the library: Windows-1252. Every byte maps to
// one character and back; the five bytes the code page leaves unassigned
// (81, 8D, 8F, 90, 9D) stand for the control characters of the same value,
// so any byte string survives a round trip through text.
namespace zw::ansi {

// One byte per character; a character the code page lacks becomes "?".
QByteArray fromUnicode(const QString& text);
// One character per byte.
QString toUnicode(QByteArrayView bytes);

} // namespace zw::ansi
