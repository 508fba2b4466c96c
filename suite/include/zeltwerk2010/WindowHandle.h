#pragma once

#include <zeltwerk2010/Export.h>

#include <QtGlobal>

class QWidget;

namespace zw {

// The window handle naming a widget, for the members that take one; handed
// out on first use and invalid once the widget is destroyed. 0 for null.
ZW_EXPORT qintptr windowHandle(QWidget* widget);

// The widget a window handle names; null for an invalid or stale handle.
ZW_EXPORT QWidget* widgetFromHandle(qintptr hwnd);

} // namespace zw
