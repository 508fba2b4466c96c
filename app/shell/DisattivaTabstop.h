#pragma once
// The preparation every window gives its controls when it loads: tab order
// without the passive controls, combo boxes as pure selection lists, title
// bars with gradient and icon, and accelerators on the standard buttons.
#include <QList>

class QWidget;

void DisattivaTabstop(const QList<QWidget*>& controls);
