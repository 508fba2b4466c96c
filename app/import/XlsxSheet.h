#pragma once
// The first worksheet of an xlsx workbook as rows of UTF-8 cells: shared and
// inline strings as text, numbers as written, numbers with a date style as
// "yyyy-MM-dd". The zip container is opened with libzip from memory; every
// part read is bounded in size, and the sheet in rows and columns.
#include "import/ReadContext.h"
#include "import/SheetRows.h"

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

class XlsxSheet : public SheetRows {
public:
    XlsxSheet(QByteArrayView bytes, ReadContext& context);

    bool next(SheetRow& row) override;
    void rewind() override { m_next = 0; }
    qint64 position() const override { return qint64(m_next); }
    qint64 size() const override { return qint64(m_rows.size()); }

    static constexpr qint64 LargestPart = 128 << 20;  // uncompressed bytes of one part
    static constexpr int MostRows = 2'000'000;
    static constexpr int MostColumns = 1000;

private:
    std::vector<std::vector<QByteArray>> m_rows;
    size_t m_next = 0;
};
