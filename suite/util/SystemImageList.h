#pragma once

#include <QString>
#include <QStringList>

#include <mutex>

// The library's list of small icons that listings refer to by index: one
// entry per desktop-theme icon name (a MIME type's icon, "folder",
// "drive-harddisk"), added the first time a listing needs it and kept for
// the process.
namespace zw::util {

class SystemImageList {
public:
    static SystemImageList& instance();

    int indexOf(const QString& iconName);
    // An opaque handle naming this list.
    qintptr handle() const;

private:
    SystemImageList() = default;

    std::mutex m_mutex;
    QStringList m_names;
};

} // namespace zw::util
