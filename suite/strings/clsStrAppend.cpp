#include <zeltwerk2010/clsStrAppend.h>

#include <zeltwerk2010/ZeltError.h>

namespace {

constexpr qint32 DefaultPages = 4096;
constexpr qint32 DefaultPageBytes = 65536;

} // namespace

clsStrAppend::clsStrAppend(QObject* parent)
    : QObject(parent), m_pageCount(DefaultPages), m_pageBytes(DefaultPageBytes), m_pageChars(DefaultPageBytes / 2)
{
    ReleaseMemory();
}

clsStrAppend::~clsStrAppend() = default;

void clsStrAppend::setBufferPages(qint32 pages)
{
    if (pages <= 0)
        throw ZeltError(7776, QStringLiteral("clsStrAppend"), QStringLiteral("Buffer must contain at least one page"));
    m_pageCount = pages;
    fitToCapacity();
}

void clsStrAppend::setBufferPageSize(qint32 bytes)
{
    if (bytes / 2 <= 0)
        throw ZeltError(7777, QStringLiteral("clsStrAppend"),
                        QStringLiteral("Buffer page size must be larger than zero characters"));
    m_pageBytes = bytes;
    m_pageChars = bytes / 2;
    // The text stays; the buffer is counted again in whole pages of the new size.
    const qsizetype length = Length();
    m_allocated = std::max<qsizetype>(1, (length + m_pageChars - 1) / m_pageChars) * m_pageChars;
    fitToCapacity();
}

// Drops pages, and the text on them, beyond BufferPages pages.
void clsStrAppend::fitToCapacity()
{
    const qsizetype capacity = capacityChars();
    const qsizetype length = std::min(Length(), capacity);
    m_allocated = std::min(m_allocated, capacity);
    reopen(length);
}

void clsStrAppend::Flush()
{
    reopen(0);
}

void clsStrAppend::ReleaseMemory()
{
    m_buffer = QString();
    m_allocated = m_pageChars;
    reopen(0);
}

// Makes the buffer writable, m_allocated characters long, keeping its first
// `length` characters as the text.
void clsStrAppend::reopen(qsizetype length)
{
    if (length == 0 && !m_buffer.isDetached())
        m_buffer = QString(); // a Value still holds the old text; none of it is kept
    if (m_buffer.size() != m_allocated || !m_buffer.isDetached())
        m_buffer.resize(m_allocated);
    m_base = reinterpret_cast<char16_t*>(m_buffer.data());
    m_cursor = m_base + length;
    m_free = m_allocated - length;
}

// The next page in use, when BufferPages allows one.
bool clsStrAppend::addPage()
{
    if (m_allocated + m_pageChars > capacityChars())
        return false;
    m_allocated += m_pageChars;
    reopen(Length());
    return true;
}

void clsStrAppend::appendBeyondPage(const char16_t* text, qsizetype count)
{
    if (m_buffer.size() != m_allocated || !m_buffer.isDetached())
        reopen(Length());
    while (count > 0) {
        if (m_free == 0 && !addPage())
            return; // beyond the capacity: dropped
        const qsizetype piece = std::min(count, m_free);
        m_cursor = std::copy_n(text, piece, m_cursor);
        m_free -= piece;
        text += piece;
        count -= piece;
    }
}

QString clsStrAppend::Value() const
{
    const qsizetype length = Length();
    if (m_buffer.size() != length)
        m_buffer.resize(length);
    m_free = 0;
    return m_buffer;
}
