#pragma once
// The rows of a tabular file (a CSV text or an xlsx sheet) one at a time, as
// raw cells that are decoded only when needed: a million-row file is read
// without keeping its cells.
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <vector>

struct SheetRow {
    int line = 0;                       // 1-based line (xlsx: row number) where the row starts
    std::vector<QByteArrayView> cells;  // valid until the next row is read
};

class SheetRows {
public:
    virtual ~SheetRows() = default;
    virtual bool next(SheetRow& row) = 0;  // false after the last row
    virtual void rewind() = 0;
    virtual qint64 position() const = 0;   // for progress: how much of size() is read
    virtual qint64 size() const = 0;
};

// A cell's text: UTF-8, or Windows-1252 when the file is in that code page.
QString decodeCell(QByteArrayView cell, bool windows1252);
