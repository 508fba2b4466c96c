#pragma once
// Process-wide values through which the windows hand results to each other.
#include <QList>
#include <QString>

#include <array>

extern QString gListMode;   // "Anagrafica", "Pagamenti" or "Reportistica"
extern QString gListTitle;
extern qint64 gSelectedId;  // -1 when nothing is selected
extern bool gNewRecord;
extern bool gEditorOpen;
extern qint64 gSelectedAccountId;
extern QString gSelectedAccountName;
extern QString gWhereAnagrafica;
extern QString gWherePagamenti;

struct ReportSlot {
    int ordine = 0;
    QString titolo;
    QString sqlreport;
    int numparametri = 0;
    QString tipopar1;
    QString tipopar2;
    QString promptpar1;
    QString promptpar2;
};
constexpr int ReportSlotCount = 36;
extern std::array<ReportSlot, ReportSlotCount> gReports;
extern int gReportIndex;

extern QString gExportChoice;  // "excel", "appunti", "filecsv", "filehtm", "filexml" or empty
extern int gPrintCharSize;
extern QList<int> gPrintSkipColumns;

// The values the windows hand each other back at their start state: no
// list, no selection, no filter, no report or export choice, nothing left
// out of print. The print size, read from the settings at start-up, stays.
void resetProcessValues();
