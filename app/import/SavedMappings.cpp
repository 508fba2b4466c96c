/*
 * Stores user-confirmed column layouts as JSON text in MappatureImport under a name, and finds
 * them again by name or by the header signature they were made for.
 */
#include "import/SavedMappings.h"

#include "core/storage/SqliteConnection.h"
#include "core/basRegistering.h"

#include <QDateTime>

std::vector<SavedMapping> savedMappingsFor(SqliteConnection& db, const QString& headerSignature)
{
    PreparedStatement query = db.prepare(QStringLiteral(
        "select Nome, Mappatura from MappatureImport where FirmaIntestazione = ? order by DateTimeCreated desc, Nome"));
    query.bind(1, headerSignature);
    std::vector<SavedMapping> found;
    // Rows whose JSON no longer parses are skipped without notice.
    while (query.step())
        if (auto mapping = TabularMapping::fromJson(query.textAt(1)))
            found.push_back({query.textAt(0), std::move(*mapping)});
    return found;
}

std::optional<TabularMapping> savedMapping(SqliteConnection& db, const QString& name)
{
    PreparedStatement query = db.prepare(QStringLiteral("select Mappatura from MappatureImport where Nome = ?"));
    query.bind(1, name);
    // A missing row and an unreadable layout both give nullopt.
    return query.step() ? TabularMapping::fromJson(query.textAt(0)) : std::nullopt;
}

void saveMapping(SqliteConnection& db, const QString& name, const TabularMapping& mapping)
{
    PreparedStatement save = db.prepare(QStringLiteral(
        "insert or replace into MappatureImport (Nome, FirmaIntestazione, Mappatura, DateTimeCreated) values (?, ?, ?, ?)"));
    // The signature stored is computed from the mapping itself, so savedMappingsFor with that
    // header finds it again; the creation time is stamped now.
    save.bind(1, name).bind(2, mapping.headerSignature()).bind(3, mapping.toJson()).bind(4, FormattaData(QDateTime::currentDateTime()));
    save.run();
}
