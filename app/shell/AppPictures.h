#pragma once
// The program's own pictures, drawn in code: the icons of the main
// window's buttons (lent to other windows), the application icon, the banner
// and the splash picture.
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace AppPictures {
constexpr int IconSize = 32;

QPixmap accounts();   // cmdAnagrafica
QPixmap movements();  // cmdContiCorrenti
QPixmap reports();    // cmdReportistica
QPixmap heading();    // cmdCambiaIntestazione
QPixmap backup();     // cmdBackup
QPixmap info();       // cmdInfo
QPixmap exit();       // cmdEsci
QPixmap appPicture(int size);  // the program's own picture, size x size
QIcon appIcon();

QPixmap banner(const QSize& size, const QString& title);
QPixmap splash(const QSize& size);
QPixmap aboutBackground(const QSize& size);
}
