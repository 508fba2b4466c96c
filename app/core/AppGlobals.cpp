#include "core/AppGlobals.h"

QString gListMode;
QString gListTitle;
qint64 gSelectedId = -1;
bool gNewRecord = false;
bool gEditorOpen = false;
qint64 gSelectedAccountId = 0;
QString gSelectedAccountName;
QString gWhereAnagrafica;
QString gWherePagamenti;
std::array<ReportSlot, ReportSlotCount> gReports;
int gReportIndex = 0;
QString gExportChoice;
int gPrintCharSize = 7;
QList<int> gPrintSkipColumns;
