#pragma once
// Writes the ticked rows of a plan into the account, all in one unit of
// work together with the record of the import that can undo them: either
// every row is there afterwards or none is.
#include "import/ImportPlan.h"

#include <QString>

#include <functional>

class SqliteConnection;

struct ImportSource {
    QString fileName;  // as shown in the list of imports, without the folder
    QString format;    // the format's name as shown to the user
    QString fileHash;  // SHA-256 of the file's bytes, hex
};

struct ImportResult {
    qint64 importId = 0;
    int written = 0;
    Cents total = 0;
};

// Called every so often with the rows written and the rows to write;
// returning false stops the import, which then raises QueryCancelled with
// nothing written.
using ImportProgress = std::function<bool(qint64 done, qint64 total)>;

// Raises when the database refuses the work (nothing is written then).
ImportResult writeImport(SqliteConnection& db, const ImportSource& source, const std::vector<StatementEntry>& entries,
                         const ImportPlan& plan, const ImportProgress& progress = {});

// Dates and amounts as the movement editor stores them: "YYYY-MM-DD
// 00:00:00" (null for no date) and a number with two decimals.
QString storedDate(const QDate& date);
double amountOfCents(Cents amount);
