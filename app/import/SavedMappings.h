#pragma once
// Column layouts of tabular bank files confirmed by the user, saved under
// a name with the signature of the header they were made for.
#include "import/TabularMapping.h"

#include <QString>

#include <optional>
#include <vector>

class SqliteConnection;

struct SavedMapping {
    QString name;
    TabularMapping mapping;
};

// The saved layouts made for this header, the most recent first; a stored
// layout that no longer reads is left out.
std::vector<SavedMapping> savedMappingsFor(SqliteConnection& db, const QString& headerSignature);
std::optional<TabularMapping> savedMapping(SqliteConnection& db, const QString& name);
// Saves under the name, replacing a layout of that name.
void saveMapping(SqliteConnection& db, const QString& name, const TabularMapping& mapping);
