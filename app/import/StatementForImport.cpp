#include "import/StatementForImport.h"

#include "core/storage/SqliteConnection.h"
#include "import/ImportHistory.h"
#include "import/SavedMappings.h"

#include <QFile>
#include <QFileInfo>

namespace {
// Enough of a file for the readers to recognise its format.
constexpr qint64 FormatProbeBytes = 4096;

bool looksTabular(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const auto format = detectStatementFormat(file.read(FormatProbeBytes));
    return format == StatementFormat::Tabular || format == StatementFormat::Xlsx;
}

ReadResult readWith(const QString& path, const std::optional<TabularMapping>& mapping, const std::function<bool(qint64, qint64)>& progress)
{
    return readStatementFile({path, mapping, progress});
}

// The saved layout to read the file with instead of the one detected.
std::optional<SavedMapping> savedLayoutFor(SqliteConnection& db, const ReadResult& detected)
{
    if (detected.error || !detected.mapping)
        return std::nullopt;
    std::vector<SavedMapping> saved = savedMappingsFor(db, detected.mapping->headerSignature());
    if (saved.empty())
        return std::nullopt;
    return std::move(saved.front());
}

// A file whose columns the readers do not recognise, tried with each saved
// layout: the first that reads it and was made for its header.
std::optional<std::pair<SavedMapping, ReadResult>> firstSavedLayoutReading(SqliteConnection& db, const QString& path,
                                                                           const std::function<bool(qint64, qint64)>& progress)
{
    PreparedStatement names = db.prepare(QStringLiteral("select Nome from MappatureImport order by DateTimeCreated desc, Nome"));
    QStringList all;
    while (names.step())
        all << names.textAt(0);
    for (const QString& name : all) {
        const auto mapping = savedMapping(db, name);
        if (!mapping)
            continue;
        ReadResult result = readWith(path, mapping, progress);
        if (!result.error && result.mapping && result.mapping->headerSignature() == mapping->headerSignature())
            return std::make_pair(SavedMapping{name, *mapping}, std::move(result));
    }
    return std::nullopt;
}
}  // namespace

ImportSource StatementForImport::source() const { return {QFileInfo(path).fileName(), formatName, fileHash(path)}; }

StatementForImport readForImport(SqliteConnection& db, const QString& path, const std::optional<TabularMapping>& mapping,
                                 const std::function<bool(qint64, qint64)>& progress)
{
    ReadResult result = readWith(path, mapping, progress);
    QString mappingName;
    if (!mapping) {
        if (auto saved = savedLayoutFor(db, result)) {
            // A saved layout that no longer reads the file leaves the detected one.
            if (saved->mapping == *result.mapping) {
                mappingName = saved->name;
            } else if (ReadResult again = readWith(path, saved->mapping, progress); !again.error) {
                result = std::move(again);
                mappingName = saved->name;
            }
        } else if (result.error && looksTabular(path)) {
            if (auto reading = firstSavedLayoutReading(db, path, progress)) {
                mappingName = reading->first.name;
                result = std::move(reading->second);
            }
        }
    }
    StatementForImport read;
    read.path = path;
    read.error = result.error;
    read.format = result.file.format;
    read.formatName = result.file.formatName;
    read.mapping = std::move(result.mapping);
    read.mappingName = mappingName;
    read.preview = std::move(result.preview);
    read.skippedRows = std::move(result.skippedRows);
    read.accounts = statementsByAccount(std::move(result.file));
    return read;
}
