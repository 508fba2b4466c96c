#pragma once

#include <QByteArrayView>
#include <QString>

// Bytes as text of the 8-bit code page the library's texts use (Windows-1252),
// one character per byte: the bytes that code page leaves undefined become
// the control characters of the same value.
namespace zw::util {

QString ansiToString(QByteArrayView bytes);

} // namespace zw::util
