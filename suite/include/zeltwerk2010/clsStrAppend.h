#pragma once

#include <zeltwerk2010/Export.h>

#include <QObject>
#include <QString>

#include <algorithm>

// Builds a long text from many appended pieces, writing each piece in place.
// Capacity: BufferPages pages of BufferPageSize bytes (BufferPageSize / 2
// UTF-16 characters each); text beyond it is dropped. The pages are laid end
// to end in one buffer that grows a page at a time (never on an append that
// fits) and is kept across Flush, so reading Value hands the text over
// without copying it.
class ZW_EXPORT clsStrAppend : public QObject {
    Q_OBJECT
    Q_CLASSINFO("DefaultProperty", "Value")
    Q_PROPERTY(qint32 BufferPages READ BufferPages WRITE setBufferPages)
    Q_PROPERTY(qint32 BufferPageSize READ BufferPageSize WRITE setBufferPageSize)
    Q_PROPERTY(QString Value READ Value)
    Q_PROPERTY(qint64 Length READ Length)

public:
    explicit clsStrAppend(QObject* parent = nullptr);
    ~clsStrAppend() override;

    Q_INVOKABLE void Append(const QString& StrNew)
    {
        const qsizetype count = StrNew.size();
        const char16_t* text = reinterpret_cast<const char16_t*>(StrNew.constData());
        if (count <= m_free) {
            std::copy_n(text, count, m_cursor);
            m_cursor += count;
            m_free -= count;
        } else {
            appendBeyondPage(text, count);
        }
    }

    Q_INVOKABLE void Flush();
    Q_INVOKABLE void ReleaseMemory();

    qint32 BufferPages() const { return m_pageCount; }
    // Raises ZeltError 7776 for fewer than one page.
    void setBufferPages(qint32 pages);
    qint32 BufferPageSize() const { return m_pageBytes; }
    // Raises ZeltError 7777 when a page would hold no character (fewer than 2 bytes).
    void setBufferPageSize(qint32 bytes);

    QString Value() const;
    qint64 Length() const { return m_cursor - m_base; }

private:
    void appendBeyondPage(const char16_t* text, qsizetype count);
    bool addPage();
    void reopen(qsizetype length);
    void fitToCapacity();
    qsizetype capacityChars() const { return qsizetype(m_pageCount) * m_pageChars; }

    // The pages in use, end to end: m_buffer's size is m_allocated characters
    // (whole pages) while appending. Value shrinks it to the text and shares
    // it, then m_free is 0 so the next append takes the buffer back first.
    mutable QString m_buffer;
    qsizetype m_allocated = 0;
    char16_t* m_base = nullptr;
    char16_t* m_cursor = nullptr;  // end of the text
    mutable qsizetype m_free = 0;  // characters the fast path may still write
    qint32 m_pageCount = 0;
    qint32 m_pageBytes = 0;
    qsizetype m_pageChars = 0;
};
