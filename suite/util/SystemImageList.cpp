#include "util/SystemImageList.h"

namespace zw::util {

SystemImageList& SystemImageList::instance()
{
    static SystemImageList list;
    return list;
}

int SystemImageList::indexOf(const QString& iconName)
{
    const std::lock_guard lock(m_mutex);
    const qsizetype found = m_names.indexOf(iconName);
    if (found >= 0)
        return int(found);
    m_names.append(iconName);
    return int(m_names.size() - 1);
}

qintptr SystemImageList::handle() const
{
    return reinterpret_cast<qintptr>(this);
}

} // namespace zw::util
