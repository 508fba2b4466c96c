#include "util/SystemImageList.h"

#include <QAbstractFileIconProvider>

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

QIcon SystemImageList::icon(int index) const
{
    QString name;
    {
        const std::lock_guard lock(m_mutex);
        if (index < 0 || index >= m_names.size())
            return {};
        name = m_names.at(index);
    }
    const bool folder = name == QLatin1String("folder");
    const QIcon fallback = QAbstractFileIconProvider().icon(folder ? QAbstractFileIconProvider::Folder
                                                                   : QAbstractFileIconProvider::File);
    return QIcon::fromTheme(name, fallback);
}

qintptr SystemImageList::handle() const
{
    return reinterpret_cast<qintptr>(this);
}

} // namespace zw::util
