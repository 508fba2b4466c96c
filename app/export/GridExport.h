#pragma once
// The grid's own export forms: a spreadsheet opened with the desktop's
// default application, the clipboard, an HTML page and an XML file. Each
// takes the grid's visible columns with their headings, in column order.
#include <QString>

#include <functional>

class ZeltXPListBox;

namespace GridExport {

void toExcel(const ZeltXPListBox& grid);
void toClipboard(const ZeltXPListBox& grid);
void toHtml(const ZeltXPListBox& grid, const QString& path);
void toXml(const ZeltXPListBox& grid, const QString& path);

// The .xlsx written by toExcel, at a path of the caller's choosing.
void writeXlsx(const ZeltXPListBox& grid, const QString& path);

// An element name made from a field name: characters XML does not allow
// become "_", and a name that cannot start an element gets "_" in front.
QString xmlElementName(const QString& fieldName);

// Opens a file with the desktop's default application; false when that
// fails. Tests put a recorder in its place.
using DocumentOpener = std::function<bool(const QString& path)>;
void setDocumentOpener(DocumentOpener opener);  // an empty opener restores the desktop's

}  // namespace GridExport
