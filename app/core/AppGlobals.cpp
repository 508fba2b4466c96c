/*
 * Defines the process-wide values that windows read and write to hand results to one another, with
 * their start values, and resets them.
 */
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
// resetProcessValues leaves gReports and gPrintCharSize alone, so both keep what was set after
// start-up.
int gPrintCharSize = 7;
QList<int> gPrintSkipColumns;

void resetProcessValues()
{
    gListMode.clear();
    gListTitle.clear();
    gSelectedId = -1;
    gNewRecord = false;
    gEditorOpen = false;
    gSelectedAccountId = 0;
    gSelectedAccountName.clear();
    gWhereAnagrafica.clear();
    gWherePagamenti.clear();
    gReportIndex = 0;
    gExportChoice.clear();
    gPrintSkipColumns.clear();
}
