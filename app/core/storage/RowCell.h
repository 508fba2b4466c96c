#pragma once
// One value of a row as it is read, without a copy: SQLite's own value,
// valid only while its row is being visited, or a value the result set
// holds (rows kept in memory, cells written since the query ran).
#include <QByteArrayView>
#include <QVariant>

#include <functional>
#include <span>
#include <vector>

struct sqlite3_stmt;

class RowCell {
public:
    enum class Kind { Null, Integer, Real, Text, Blob, Held };

    RowCell() = default;  // a null value
    static RowCell fromStatement(sqlite3_stmt* statement, int column);
    static RowCell held(const QVariant& value);
    // Every value of a row the result set holds, into cells (kept from row to row).
    static void holdRow(const std::vector<QVariant>& values, std::vector<RowCell>& cells);

    Kind kind() const { return m_kind; }
    qint64 integer() const;
    double real() const;
    QByteArrayView bytes() const;  // text (UTF-8) or blob

    // The value as the result set gives it: null for NULL, text as QString.
    QVariant toVariant() const;

private:
    Kind m_kind = Kind::Null;
    union {
        qint64 m_integer;
        double m_real;
        const QVariant* m_held;
    };
    QByteArrayView m_bytes;
};

// Called with each row in order and its values, valid only during the call.
using RowVisitor = std::function<void(int row, std::span<const RowCell> cells)>;
