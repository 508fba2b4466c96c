#pragma once
// A bank statement file read for import, the same way for the window and
// the command line: a tabular file whose header matches a saved column
// layout is read with that layout, and the movements are grouped by the
// account they belong to.
#include "import/AccountStatement.h"
#include "import/ImportWriter.h"
#include "import/StatementReader.h"

#include <QString>

#include <optional>
#include <vector>

class SqliteConnection;

struct StatementForImport {
    // Set: the file could not be read; only a tabular file whose columns are
    // not recognised still has its mapping (roles Ignore) and preview.
    std::optional<StatementReadError> error;
    QString path;
    StatementFormat format = StatementFormat::Tabular;
    QString formatName;
    std::optional<TabularMapping> mapping;  // tabular files: the layout used
    QString mappingName;                    // the saved layout used; empty when detected or given
    TabularPreview preview;
    std::vector<StatementReadError> skippedRows;
    std::vector<AccountStatement> accounts;

    bool isTabular() const { return mapping.has_value(); }
    // What the import records of the file.
    ImportSource source() const;
};

// A tabular file's movements handed over while it is read, a batch at a
// time, rather than kept (see ReadRequest::entryBatches). When the file is
// read again with a saved layout, startOver is called first and the batches
// begin again from its first row.
struct EntryStream {
    EntryBatches batches;
    std::function<void()> startOver;
};

// Reads the file. Without a layout given, a tabular file is read with the
// most recent saved layout for its header, and one whose columns are not
// recognised with the first saved layout that reads it.
StatementForImport readForImport(SqliteConnection& db, const QString& path, const std::optional<TabularMapping>& mapping,
                                 const std::function<bool(qint64, qint64)>& progress = {}, const EntryStream& stream = {});
// True when the file holds a table of rows (CSV or a spreadsheet), whose
// movements can be streamed.
bool isTabularFile(const QString& path);
