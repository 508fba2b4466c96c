#pragma once
// The one entry point of the bank statement readers: a file in, a
// StatementFile (or one clear message) out. The format is recognised from
// the content, never from the file name.
#include "import/Statement.h"
#include "import/StatementReadError.h"
#include "import/TabularMapping.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// Receives a statement's movements, a batch at a time, in file order.
using EntryBatches = std::function<void(size_t statementIndex, std::vector<StatementEntry>&& batch)>;

struct ReadRequest {
    QString path;
    std::optional<TabularMapping> mapping;                    // for tabular files: use this instead of detecting
    std::function<bool(qint64 done, qint64 total)> progress;  // may be empty; returning false cancels
    // May be empty. When set, the movements are handed over in file order, a
    // batch at a time, instead of being kept in the result's statements (their
    // account and balances stay there): a million-row file then needs no room
    // for all its movements at once. A tabular file hands them over while it is
    // read, so an error or a cancel may follow batches already handed over.
    EntryBatches entryBatches = {};
};

struct TabularPreview {                  // filled for tabular files only, for the mapping editor
    std::vector<QStringList> firstRows;  // up to 50 rows from the header row on, as cells
    QStringList header;
};

struct ReadResult {
    // Set: nothing else is meaningful (cancelled too: message "Importazione
    // annullata."), except for a tabular file whose columns are not
    // recognised: then mapping (every role Ignore) and preview are filled so
    // the roles can be set by hand.
    std::optional<StatementReadError> error;
    StatementFile file;
    std::optional<TabularMapping> mapping;    // tabular: the mapping used (detected or given)
    TabularPreview preview;
    std::vector<StatementReadError> skippedRows;  // tabular rows that were not movements (totals, blank, unreadable), each with its line
};

ReadResult readStatementFile(const ReadRequest& request);
std::optional<StatementFormat> detectStatementFormat(const QByteArray& head);  // from content, never the extension
