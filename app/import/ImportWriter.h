#pragma once
// Writes the ticked rows of a plan into the account, all in one unit of
// work together with the record of the import that can undo them: either
// every row is there afterwards or none is.
#include "core/storage/SqliteConnection.h"
#include "import/ImportPlan.h"

#include <QString>

#include <functional>
#include <utility>
#include <vector>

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

// The rows of the planned file handed over again in file order, a batch at a
// time (a large file read a second time rather than kept). Each method raises
// when the database refuses the work or the rows are not those planned;
// nothing is written then.
class ImportWriter {
public:
    ImportWriter(SqliteConnection& db, const ImportSource& source, const ImportPlan& plan, ImportProgress progress = {});
    void write(const std::vector<StatementEntry>& batch);
    ImportResult finish();

private:
    void checkPlanned(const StatementEntry& entry) const;
    void writePending();

    SqliteConnection& m_db;
    const ImportPlan& m_plan;
    ImportProgress m_progress;
    BulkWriteSettings m_settings;
    SavepointTransaction m_work;
    qint64 m_toWrite;
    QByteArray m_now;
    ImportResult m_result;
    PreparedStatement m_insertMany;  // a full group of rows at once
    PreparedStatement m_insertOne;   // the rows after the last full group
    std::vector<std::pair<StatementEntry, size_t>> m_pending;  // rows and their index in the plan
    size_t m_nextRow = 0;
};

// The database's settings for writing an import (see BulkWriteSettings). The
// writer makes them itself; work that holds the writer in a transaction of
// its own makes them before it begins, since SQLite fixes where the undo
// records go when a transaction begins.
BulkWriteSettings importWriteSettings(SqliteConnection& db);

// Writes rows held whole (the import window's).
ImportResult writeImport(SqliteConnection& db, const ImportSource& source, const std::vector<StatementEntry>& entries,
                         const ImportPlan& plan, const ImportProgress& progress = {});

// Dates and amounts as the movement editor stores them: "YYYY-MM-DD
// 00:00:00" (null for no date) and a number with two decimals.
QString storedDate(const QDate& date);
double amountOfCents(Cents amount);
