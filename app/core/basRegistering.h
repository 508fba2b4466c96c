#pragma once
// Date stamps of the database and the product's web page.
#include <QString>
#include <QVariant>

class QWidget;

// "YYYY-MM-DD HH:MM:SS"; a date without a time gives midnight.
QString FormattaData(const QVariant& date);
void LaunchBrowser(QString& address, QWidget* owner);
