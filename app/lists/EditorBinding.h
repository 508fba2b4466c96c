#pragma once
// The editors bind their controls to the columns named after them: a text
// box or date field "txt" + column, a drop-down list "cbo" + column without
// its trailing "id" (cboAnagrafica binds to ANAGRAFICAID).
#include <QStringList>

class MyADODC;
class QWidget;

void bindControlsByName(const QWidget& form, const QStringList& fieldNames, MyADODC& data);
