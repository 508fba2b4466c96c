#pragma once
// The pieces the editor and search windows share: a frameless window with
// its title bar, the header panel, labelled fields on a grid and the command
// buttons.
#include <QPixmap>
#include <QString>

class QDialog;
class QGridLayout;
class QVBoxLayout;
class QWidget;
class ZeltXPButton;
class ZeltXPLabel;

// Title bar and header panel, with a picture beside the header's texts when
// one is given; returns the layout the window's fields go in.
QVBoxLayout* buildWindowFrame(QDialog& window, const QString& caption, const QString& headerTitle,
                              const QString& headerDescription, const QPixmap& headerPicture = QPixmap());
// A label "lbl" + the control's name less its three-letter kind, then the control.
ZeltXPLabel* addLabelledRow(QGridLayout& grid, QWidget* control, const QString& caption);
// A command button that does not take Enter when it has the focus.
ZeltXPButton* makeButton(QWidget& window, const char* name, const QString& caption);
