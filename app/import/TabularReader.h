#pragma once
// Movements from a tabular file (CSV text or xlsx sheet) by a mapping, given
// or detected: rows above the header may name the account, rows below it are
// movements, and rows that are not (totals, balances, blank, unreadable) are
// listed with their line.
#include "import/ReadContext.h"
#include "import/SheetRows.h"
#include "import/StatementReader.h"

#include <QByteArrayView>

#include <optional>

// Movements are kept in the statement when batches is empty, else handed
// over to it while the rows are read.
// A CSV/TSV text in any of the supported encodings.
void readDelimitedText(QByteArrayView bytes, const std::optional<TabularMapping>& given, ReadContext& context,
                       ReadResult& result, const EntryBatches& batches = {});

// Rows of a sheet whose cells are UTF-8 (an xlsx sheet).
void readSheet(SheetRows& rows, const std::optional<TabularMapping>& given, ReadContext& context, ReadResult& result,
               const EntryBatches& batches = {});
