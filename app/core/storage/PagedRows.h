#pragma once
// Rows of a large result set read a page at a time, as they are asked for,
// with the last few pages kept; the rest stay in the database.
#include "core/storage/RowCell.h"

#include <QVariant>

#include <deque>
#include <vector>

using RowValues = std::vector<QVariant>;

class PagedRows {
public:
    PagedRows(int rowCount, int pageRows);
    virtual ~PagedRows() = default;
    PagedRows(const PagedRows&) = delete;
    PagedRows& operator=(const PagedRows&) = delete;

    int rowCount() const { return m_rowCount; }
    // The row's values; valid until the next call, which may drop its page.
    const RowValues& row(int index);
    // The rows from first on, in order, handed to visit as they are read:
    // an export reads every row once and keeps none.
    virtual void visitRows(int first, int count, const RowVisitor& visit);

    // Pages kept at once: enough for a screen and a scroll either way.
    static constexpr int CachedPages = 8;

protected:
    // Makes rows the count rows from first on, in order; rows may come
    // holding an earlier page.
    virtual void readPage(int first, int count, std::vector<RowValues>& rows) = 0;
    int pageRows() const { return m_pageRows; }

private:
    struct Page {
        int number;
        std::vector<RowValues> rows;
    };
    const Page& page(int number);

    int m_rowCount;
    int m_pageRows;
    std::deque<Page> m_pages;  // the most recently used first
};
