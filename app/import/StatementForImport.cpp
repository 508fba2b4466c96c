#include "import/StatementForImport.h"

#include "core/storage/SqliteConnection.h"
#include "import/ImportHistory.h"
#include "import/SavedMappings.h"

#include <QFile>
#include <QFileInfo>

namespace {
// Enough of a file for the readers to recognise its format.
constexpr qint64 FormatProbeBytes = 4096;

// Each read of the file hands its movements to the stream from the start.
class StreamedReads {
public:
    StreamedReads(QString path, std::function<bool(qint64, qint64)> progress, const EntryStream& stream)
        : m_path(std::move(path)), m_progress(std::move(progress)), m_stream(stream)
    {
    }

    ReadResult read(const std::optional<TabularMapping>& mapping)
    {
        if (m_reads++ > 0 && m_stream.startOver)
            m_stream.startOver();
        return readStatementFile({m_path, mapping, m_progress, m_stream.batches});
    }

    bool streams() const { return bool(m_stream.batches); }

private:
    QString m_path;
    std::function<bool(qint64, qint64)> m_progress;
    const EntryStream& m_stream;
    int m_reads = 0;
};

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
std::optional<std::pair<SavedMapping, ReadResult>> firstSavedLayoutReading(SqliteConnection& db, StreamedReads& reads)
{
    PreparedStatement names = db.prepare(QStringLiteral("select Nome from MappatureImport order by DateTimeCreated desc, Nome"));
    QStringList all;
    while (names.step())
        all << names.textAt(0);
    for (const QString& name : all) {
        const auto mapping = savedMapping(db, name);
        if (!mapping)
            continue;
        ReadResult result = reads.read(mapping);
        if (!result.error && result.mapping && result.mapping->headerSignature() == mapping->headerSignature())
            return std::make_pair(SavedMapping{name, *mapping}, std::move(result));
    }
    return std::nullopt;
}
}  // namespace

ImportSource StatementForImport::source() const { return {QFileInfo(path).fileName(), formatName, fileHash(path)}; }

bool isTabularFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const auto format = detectStatementFormat(file.read(FormatProbeBytes));
    return format == StatementFormat::Tabular || format == StatementFormat::Xlsx;
}

StatementForImport readForImport(SqliteConnection& db, const QString& path, const std::optional<TabularMapping>& mapping,
                                 const std::function<bool(qint64, qint64)>& progress, const EntryStream& stream)
{
    StreamedReads reads(path, progress, stream);
    ReadResult result = reads.read(mapping);
    QString mappingName;
    if (!mapping) {
        if (auto saved = savedLayoutFor(db, result)) {
            // A saved layout that no longer reads the file leaves the detected one.
            if (saved->mapping == *result.mapping) {
                mappingName = saved->name;
            } else if (ReadResult again = reads.read(saved->mapping); !again.error) {
                result = std::move(again);
                mappingName = saved->name;
            } else if (reads.streams()) {
                result = reads.read(result.mapping);  // the stream had the failed reading's rows
            }
        } else if (result.error && isTabularFile(path)) {
            if (auto reading = firstSavedLayoutReading(db, reads)) {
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
