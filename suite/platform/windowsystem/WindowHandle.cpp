/*
 * Public wrappers that pass straight through to handleOf and widgetOf.
 */
#include <zeltwerk2010/WindowHandle.h>

#include "platform/windowsystem/Window.h"

namespace zw {

qintptr windowHandle(QWidget* widget) { return win::handleOf(widget); }

QWidget* widgetFromHandle(qintptr hwnd) { return win::widgetOf(hwnd); }

} // namespace zw
