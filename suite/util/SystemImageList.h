#pragma once

#include <QString>
#include <QStringList>

#include <mutex>

// The library's list of small icons that listings refer to by index: one
// entry per desktop-theme icon name (a MIME type's icon, "folder",
// "drive-harddisk"), added the first time a listing needs it and kept for
// the process. The entries' images live in an image list of the window
// layer, which a client reaches through its handle; images are made on the
// GUI thread, so an entry added on another thread gets its image there later.
namespace zw::util {

class SystemImageList {
public:
    static SystemImageList& instance();

    int indexOf(const QString& iconName);
    // The image list whose images the indices name; 0 off the GUI thread.
    qintptr handle();

private:
    SystemImageList() = default;
    void addMissingImages(); // GUI thread, under the lock

    std::mutex m_mutex;
    QStringList m_names;
    qintptr m_list = 0;
};

} // namespace zw::util
