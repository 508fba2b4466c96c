#pragma once
// Printing through an HTML document: a fixed style sheet sized by the
// PRTCSIZE setting, the INTESTAZ heading, subtitles, tables, and the print
// preview opened on the finished document.
#include <QString>
#include <QVariant>

class QWidget;
class WebBrowser;
class ZeltXPListBox;

void initPrintPreview(WebBrowser& web);
void printWebTitle(WebBrowser& web);
void printWebSubtitle(WebBrowser& web, const QString& text);
void printString(const QString& text, WebBrowser& web);
// The grid as a table, leaving out gPrintSkipColumns and hidden columns;
// the heading row carries the raw field names.
void printZeltGrid(const ZeltXPListBox& grid, WebBrowser& web);
// A receipt of an editor window: one row per visible field in tab order,
// headed by the caption of its label; then the preview opens.
void printThisForm(const QWidget& form, WebBrowser& web);
QString formattaPerStampa(const QVariant& value);
void endPrintPreview(WebBrowser& web);
void goPrintPreview(WebBrowser& web);

// The document head written by initPrintPreview for a character size.
QString printPreviewHead(int charSize);
