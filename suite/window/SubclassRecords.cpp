/*
 * Implements the fixed-size message filter and a live count of window records. A table is either
 * in "all" mode, with m_count at -1, or holds m_count slots. Removed messages leave 0 holes in
 * those slots, which add refills before it grows the count.
 */
#include "window/SubclassRecords.h"

#include <algorithm>

namespace zw::subclass {

namespace {
// Raised by each WindowRecord constructor and lowered by its destructor.
int liveRecords = 0;
}

bool MessageTable::add(qint32 message)
{
    if (message == allMessages) {
        m_count = allMessages;
        return true;
    }
    if (message == 0)
        return true; // 0 marks a hole, never a message
    if (m_count == allMessages)
        m_count = 0; // a single message replaces "all"
    // Adding a message already present changes nothing. Otherwise a hole is refilled before the
    // count grows, so false means 32 distinct messages are held.
    const auto used = m_entries.begin() + m_count;
    if (std::find(m_entries.begin(), used, message) != used)
        return true;
    const auto hole = std::find(m_entries.begin(), used, 0);
    if (hole != used) {
        *hole = message;
        return true;
    }
    if (m_count == capacity)
        return false;
    m_entries[std::size_t(m_count++)] = message;
    return true;
}

void MessageTable::remove(qint32 message)
{
    if (message == allMessages) {
        m_count = 0;
        m_entries.fill(0);
        return;
    }
    // In "all" mode a single message cannot be removed; only allMessages clears the table.
    if (m_count == allMessages || message == 0)
        return;
    const auto used = m_entries.begin() + m_count;
    std::replace(m_entries.begin(), used, message, 0);
}

bool MessageTable::contains(win::UINT message) const
{
    if (m_count == allMessages)
        return true;
    const auto used = m_entries.begin() + m_count;
    // remove never shrinks m_count, so holes stay inside the searched range and 0 must be rejected
    // explicitly.
    return message != 0 && std::find(m_entries.begin(), used, qint32(message)) != used;
}

WindowRecord::WindowRecord(win::HWND handle, clsSubClass* ownerObject) : window(handle), owner(ownerObject)
{
    ++liveRecords;
}

WindowRecord::~WindowRecord() { --liveRecords; }

int WindowRecord::liveCount() { return liveRecords; }

} // namespace zw::subclass
