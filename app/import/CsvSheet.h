#pragma once
// A delimited text (CSV, TSV...) read row by row straight from its bytes:
// fields may be quoted with ", a doubled "" inside stands for one, and a
// quoted field may span lines. The text is UTF-8 or single-byte; a UTF-16
// file is converted before.
#include "import/ReadContext.h"
#include "import/SheetRows.h"

#include <QByteArrayView>

#include <string>

class CsvSheet : public SheetRows {
public:
    CsvSheet(QByteArrayView text, char separator, ReadContext& context);

    bool next(SheetRow& row) override;
    void rewind() override;
    qint64 position() const override { return m_position; }
    qint64 size() const override { return m_text.size(); }

    static constexpr qsizetype LongestRow = 1 << 20;   // bytes; a longer row is damage, not a statement
    static constexpr qsizetype MostCells = 1000;

private:
    struct CellRange {
        bool unescaped;  // in m_scratch, not in the text
        qsizetype begin;
        qsizetype end;
    };
    qsizetype readQuoted(qsizetype open, qsizetype rowStart, CellRange& cell);
    void checkRowSize(qsizetype rowStart, qsizetype at, int line) const;

    QByteArrayView m_text;
    char m_separator;
    ReadContext& m_context;
    qsizetype m_position = 0;
    int m_line = 1;
    std::vector<CellRange> m_ranges;
    std::string m_scratch;
};
