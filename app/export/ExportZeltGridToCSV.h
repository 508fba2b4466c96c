#pragma once
// The CSV file of a list: Windows-1252 text, every value in double quotes
// with inner quotes doubled, ";" between values, CR LF after every line; a
// header of the raw field names, then every field of every record.
#include <QString>

class QIODevice;
class ZeltXPListBox;

// False after a reported failure; the file is then left as it was.
bool ExportZeltGridToCSV(const ZeltXPListBox& grid, const QString& path);

// Writes the file's bytes to out as the rows are read.
void writeCsv(const ZeltXPListBox& grid, QIODevice& out);

// The bytes written for a grid.
QByteArray csvBytes(const ZeltXPListBox& grid);
