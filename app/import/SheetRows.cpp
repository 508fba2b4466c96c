/*
 * Decodes a raw cell through UTF-8 when it is all ASCII or the file is not Windows-1252, otherwise
 * through fromAnsi.
 */
#include "import/SheetRows.h"

#include "core/Ansi.h"

#include <algorithm>

QString decodeCell(QByteArrayView cell, bool windows1252)
{
    if (!windows1252 || std::all_of(cell.begin(), cell.end(), [](char c) { return uchar(c) < 0x80; }))
        return QString::fromUtf8(cell);
    return fromAnsi(cell.toByteArray());
}
