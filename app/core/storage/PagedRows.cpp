/*
 * Serves rows by index from pages that a subclass reads through readPage, keeping at most
 * CachedPages of them in last-use order. Both row and visitRows go through page, which moves a hit
 * to the front or reads the missing page, giving up the least recently used one to make room.
 */
#include "core/storage/PagedRows.h"

#include "Invariant.h"

#include <algorithm>

PagedRows::PagedRows(int rowCount, int pageRows) : m_rowCount(rowCount), m_pageRows(pageRows)
{
    ZW_INVARIANT(rowCount >= 0 && pageRows > 0);
}

const RowValues& PagedRows::row(int index)
{
    ZW_INVARIANT(index >= 0 && index < m_rowCount);
    return page(index / m_pageRows).rows[size_t(index % m_pageRows)];
}

void PagedRows::visitRows(int first, int count, const RowVisitor& visit)
{
    ZW_INVARIANT(first >= 0 && count >= 0 && first + count <= m_rowCount);
    std::vector<RowCell> cells;
    for (int index = first; index < first + count; ++index) {
        RowCell::holdRow(row(index), cells);
        visit(index, cells);
    }
}

const PagedRows::Page& PagedRows::page(int number)
{
    const auto cached = std::find_if(m_pages.begin(), m_pages.end(), [number](const Page& p) { return p.number == number; });
    // A hit already in front stays where it is; the iterator still differs from end after the
    // rotate, so a hit skips the read.
    if (cached != m_pages.begin() && cached != m_pages.end())
        std::rotate(m_pages.begin(), cached, std::next(cached));
    if (cached == m_pages.end()) {
        const int first = number * m_pageRows;
        Page fresh{number, {}};
        if (m_pages.size() >= size_t(CachedPages)) {
            fresh.rows = std::move(m_pages.back().rows);  // its room serves the new page: a long export reads every page
            m_pages.pop_back();
        }
        // The last page may be short: with 250 rows and 100 a page, page 2 starts at row 200 and
        // holds 50.
        const int count = std::min(m_pageRows, m_rowCount - first);
        readPage(first, count, fresh.rows);
        ZW_INVARIANT(fresh.rows.size() == size_t(count));
        m_pages.push_front(std::move(fresh));
    }
    return m_pages.front();
}
