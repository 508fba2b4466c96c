#pragma once

#include <zeltwerk2010/Export.h>

#include <QByteArray>
#include <QMetaType>

namespace zw {

// A byte array of one or two dimensions, as block members exchange pixel data.
// Two-dimensional arrays are (columns, rows) with each row's bytes contiguous,
// so the bytes are always consecutive rows from the first element.
struct ZW_EXPORT ByteArray2D {
    QByteArray bytes;
    int columns = 0;
    int rows = 0; // 0 for a one-dimensional array

    ByteArray2D() = default;
    // A one-dimensional array over the given bytes.
    ByteArray2D(const QByteArray& oneDimensional) : bytes(oneDimensional), columns(int(oneDimensional.size())) {}

    static ByteArray2D zeroed(int columns, int rows)
    {
        ByteArray2D array;
        array.bytes = QByteArray(qsizetype(columns) * qMax(rows, 1), '\0');
        array.columns = columns;
        array.rows = rows;
        return array;
    }

    bool isAllocated() const { return !bytes.isNull(); }
    bool isTwoDimensional() const { return rows > 0; }
    uchar at(int column, int row = 0) const { return uchar(bytes[qsizetype(row) * columns + column]); }
};

} // namespace zw

Q_DECLARE_METATYPE(zw::ByteArray2D)
