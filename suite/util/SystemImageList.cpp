/*
 * Keeps one process-wide list of icon names, whose positions are the indices listings use, and
 * mirrors it into a window-layer image list. indexOf and handle both take the mutex and, on the
 * GUI thread, run addMissingImages. That call appends images for every name past the image list's
 * count, so image index and name index stay equal. Off the GUI thread, names are still recorded,
 * but their images wait for a later GUI-thread call.
 */
#include "util/SystemImageList.h"

#include "Invariant.h"

#include "platform/windowsystem/Window.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QStyle>
#include <QThread>

namespace zw::util {

namespace {

constexpr int SmallIconSize = 16;

// False without a QGuiApplication, so in a console-only process no images are made and handle
// stays 0.
bool onGuiThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return qobject_cast<const QGuiApplication*>(application) && QThread::currentThread() == application->thread();
}

// The style's picture for the icons the listings name themselves, when the desktop theme has none.
QStyle::StandardPixmap standardPixmapFor(const QString& iconName)
{
    if (iconName == QLatin1String("folder"))
        return QStyle::SP_DirIcon;
    if (iconName == QLatin1String("computer"))
        return QStyle::SP_ComputerIcon;
    if (iconName == QLatin1String("drive-harddisk"))
        return QStyle::SP_DriveHDIcon;
    return QStyle::SP_FileIcon;
}

// The small icon of a theme name; transparent when neither the theme nor a style has one.
QImage smallIcon(const QString& iconName)
{
    QIcon icon = QIcon::fromTheme(iconName);
    // The style fallback needs a QApplication; otherwise an unknown theme name leaves the image
    // fully transparent.
    if (icon.isNull() && qobject_cast<QApplication*>(QCoreApplication::instance()))
        icon = QApplication::style()->standardIcon(standardPixmapFor(iconName));
    QImage image(SmallIconSize, SmallIconSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (!icon.isNull()) {
        QPainter painter(&image);
        icon.paint(&painter, image.rect());
    }
    return image;
}

} // namespace

SystemImageList& SystemImageList::instance()
{
    static SystemImageList list;
    return list;
}

int SystemImageList::indexOf(const QString& iconName)
{
    const std::lock_guard lock(m_mutex);
    // A repeated name returns its existing index, so each name occupies one slot.
    qsizetype found = m_names.indexOf(iconName);
    if (found < 0) {
        m_names.append(iconName);
        found = m_names.size() - 1;
    }
    if (onGuiThread())
        addMissingImages();
    return int(found);
}

qintptr SystemImageList::handle()
{
    const std::lock_guard lock(m_mutex);
    if (!onGuiThread())
        return 0;
    addMissingImages();
    return m_list;
}

void SystemImageList::addMissingImages()
{
    // The image list is created on first need, empty, and grows as images are appended.
    if (!m_list)
        m_list = win::ImageList_Create(SmallIconSize, SmallIconSize, win::ILC_COLOR32 | win::ILC_MASK, 0, 0);
    for (int index = win::ImageList_GetImageCount(m_list); index < m_names.size(); ++index) {
        [[maybe_unused]] const int added = win::imageListAppend(m_list, smallIcon(m_names[index]));
        // Images are appended strictly in name order, so each append must land at its own name's
        // index.
        ZW_INVARIANT(added == index);
    }
}

} // namespace zw::util
