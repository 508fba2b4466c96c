/*
 * Drives a drag image from an image list across the owner's window. StartDrag begins the drag.
 * Each DragDrop call moves the image to the cursor, and the first call after a start or a hide
 * also shows it. CompleteDrag ends the drag. Positions are taken relative to the lock window,
 * which Private::position picks from the owner's parent or else the owner itself. The lock window
 * chosen when the image is shown is kept in Private, so the leave call later uses that same
 * window.
 */
#include <zeltwerk2010/clsDragDrop.h>

#include "platform/windowsystem/Window.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

using namespace zw::win;

namespace {

// The window an owner-like object stands for: its "hwnd", or the widget itself.
HWND windowOfObject(QObject* object)
{
    // parentOfObject may yield null, and its result comes straight here, so a null object means no
    // window.
    if (!object)
        return 0;
    const QVariant hwnd = object->property("hwnd");
    if (hwnd.isValid())
        return HWND(hwnd.toLongLong());
    return object->isWidgetType() ? handleOf(static_cast<QWidget*>(object)) : 0;
}

QObject* parentOfObject(QObject* object)
{
    const QVariant parent = object->property("Parent");
    if (parent.isValid())
        return qvariant_cast<QObject*>(parent);
    return object->isWidgetType() ? static_cast<QWidget*>(object)->parentWidget() : nullptr;
}

} // namespace

struct clsDragDrop::Private {
    HIMAGELIST imageList = 0;
    QPointer<QObject> owner;
    bool dragging = false;
    bool enterNeeded = false;
    HWND lock = 0;

    // The cursor relative to the lock window (the owner's parent, else the owner; the screen without an owner).
    POINT position(HWND& lockWindow) const
    {
        POINT cursor;
        GetCursorPos(&cursor);
        lockWindow = 0;
        if (!owner)
            return cursor;
        lockWindow = windowOfObject(parentOfObject(owner));
        // With no usable parent window, the owner's own window becomes the lock window.
        if (!IsWindow(lockWindow))
            lockWindow = windowOfObject(owner);
        RECT bounds;
        // Screen coordinates are turned into window coordinates: a cursor at (300, 200) over a
        // window at (100, 50) gives (200, 150). If the rectangle fails, the screen coordinates
        // stay and the lock window is cleared.
        if (GetWindowRect(lockWindow, &bounds))
            cursor = {cursor.x - bounds.left, cursor.y - bounds.top};
        else
            lockWindow = 0;
        return cursor;
    }
};

clsDragDrop::clsDragDrop(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {}

clsDragDrop::~clsDragDrop() { CompleteDrag(); }

qintptr clsDragDrop::hImagelist() const { return d->imageList; }

void clsDragDrop::sethImagelist(qintptr value) { d->imageList = value; }

QObject* clsDragDrop::Owner() const { return d->owner; }

void clsDragDrop::setOwner(QObject* value) { d->owner = value; }

void clsDragDrop::StartDrag(int iImageIndex, int xOffset, int yOffset)
{
    // Any running drag is ended first, so each begin call is paired with one end call.
    CompleteDrag();
    if (ImageList_BeginDrag(d->imageList, iImageIndex, xOffset, yOffset)) {
        d->dragging = true;
        d->enterNeeded = true;
    }
}

void clsDragDrop::DragDrop()
{
    if (!d->dragging)
        return;
    HWND lock = 0;
    const POINT at = d->position(lock);
    if (d->enterNeeded) {
        ImageList_DragEnter(lock, at.x, at.y);
        d->lock = lock;
        d->enterNeeded = false;
    }
    ImageList_DragMove(at.x, at.y);
}

void clsDragDrop::CompleteDrag()
{
    if (!d->dragging)
        return;
    ImageList_EndDrag();
    // Leaves the window remembered when the image was shown, not one computed anew.
    ImageList_DragLeave(d->lock);
    d->lock = 0;
    d->dragging = false;
}

void clsDragDrop::HideDragImage(bool bState)
{
    // false shows and moves the image again through DragDrop. true takes it off the lock window
    // but keeps the drag running.
    if (!bState) {
        DragDrop();
    } else if (d->dragging) {
        ImageList_DragLeave(d->lock);
        d->enterNeeded = true;
    }
}
