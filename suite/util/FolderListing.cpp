/*
 * Reads folders through the POSIX directory calls and turns their entries into text records or
 * paths. listFolderLevel reads one level and derives each entry's attributes from its status and
 * any stored DOS attributes. It keeps folders and files by exact attribute tests, sorts both lists
 * without regard to case, and then appends type descriptions to the files. It raises the
 * listing-running flag only once the folder has opened, and stops early when that flag is lowered
 * elsewhere. listFilesRecursively walks breadth first through a growing folder list and tracks
 * device and inode pairs so that each folder is entered once.
 */
#include "util/FolderListing.h"

#include "Invariant.h"

#include "platform/files/RegularFile.h"

#include "util/FileAttributes.h"
#include "util/FileTypes.h"
#include "util/ListingFlag.h"
#include "util/SystemImageList.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace zw::util {
namespace {

const QChar FieldSeparator = QLatin1Char('*');
const QChar PathSeparator = QLatin1Char('/');
const QString FolderIconName = QStringLiteral("folder");
constexpr quint32 BytesPerKilobyte = 1024;
constexpr int ExtensionLength = 3;
constexpr int EpochYear = 1900;

// Closes the directory stream when a DirHandle leaves scope, so every early return and break
// releases it.
struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool isDotEntry(const char* name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// The name as text, when it names the entry again once encoded.
std::optional<QString> decodedName(const char* name)
{
    const QByteArray bytes = QByteArray::fromRawData(name, qsizetype(std::strlen(name)));
    // Pure ASCII names are taken as Latin-1 without a round trip. Other names are decoded with the
    // file-name encoding and refused if encoding the text again gives different bytes, because a
    // path built from that text would not reach the same entry.
    const bool plain = std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
    QString text = plain ? QString::fromLatin1(bytes) : QFile::decodeName(bytes);
    if (!plain && QFile::encodeName(text) != bytes)
        return std::nullopt;
    return text;
}

QString withSeparator(const QString& folder)
{
    return folder.endsWith(PathSeparator) ? folder : folder + PathSeparator;
}

bool takenAsFolder(quint32 attributes, bool showHiddenFolders)
{
    // The comparisons are exact: any further bit makes an entry fail these tests even when it is a
    // folder.
    constexpr quint32 ReadOnlyFolder = AttrDirectory | AttrReadOnly;
    constexpr quint32 ArchivedFolder = AttrDirectory | AttrArchive;
    constexpr quint32 HiddenSystemFolder = AttrDirectory | AttrSystem | AttrHidden;
    return attributes == AttrDirectory || attributes == ReadOnlyFolder || attributes == ArchivedFolder
           || (attributes == HiddenSystemFolder && showHiddenFolders);
}

bool takenAsFile(quint32 attributes)
{
    // The caller tests for a folder first, so this decides only entries that failed that test.
    return attributes == AttrNormal || (attributes & AttrArchive);
}

// The record's fields after the path: icon, attributes, size and date of last change.
class RecordFormat {
public:
    // Clearing OmitGroupSeparator makes sizes show the locale's group separator, for example 1,234
    // KB in an English locale.
    RecordFormat() { m_locale.setNumberOptions(m_locale.numberOptions() & ~QLocale::OmitGroupSeparator); }

    QString size(off_t bytes) const
    {
        // Only the low 32 bits of the size count, and kilobytes are rounded to the nearest: 1536
        // bytes give (1536 + 512) / 1024 = 2 KB, while 511 bytes give 0 KB.
        const quint32 low = quint32(quint64(bytes));
        const quint64 kilobytes = (quint64(low) + BytesPerKilobyte / 2) / BytesPerKilobyte;
        return m_locale.toString(qulonglong(kilobytes)) + QStringLiteral(" KB");
    }

    // The change time as stored (UTC): month/day/year hours:minutes:seconds.
    static QString date(const struct timespec& changed)
    {
        struct tm parts {};
        const time_t seconds = changed.tv_sec;
        // When gmtime_r cannot convert the seconds, the date field is empty.
        if (!::gmtime_r(&seconds, &parts))
            return {};
        // tm_mon counts from 0 and tm_year from 1900, hence the +1 and EpochYear; every field
        // except the year is zero-padded to two digits.
        return QString::asprintf("%02d/%02d/%d %02d:%02d:%02d", parts.tm_mon + 1, parts.tm_mday,
                                 parts.tm_year + EpochYear, parts.tm_hour, parts.tm_min, parts.tm_sec);
    }

private:
    QLocale m_locale;
};

// Sorts records by their text without regard to case.
QStringList sortedRecords(const QStringList& records, const Pump& pump)
{
    // Each record's case-folded text is computed once and paired with its index, so the comparator
    // does not fold again and no strings move while sorting.
    std::vector<std::pair<QString, qsizetype>> keys;
    keys.reserve(size_t(records.size()));
    for (qsizetype i = 0; i < records.size(); ++i)
        keys.emplace_back(records.at(i).toCaseFolded(), i);
    std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        const int folded = a.first.compare(b.first);
        // Records that are equal when folded fall back to plain comparison, so "A.txt" comes
        // before "a.txt" whatever order readdir gave them in.
        return folded != 0 ? folded < 0 : records.at(a.second) < records.at(b.second);
    });
    QStringList sorted;
    sorted.reserve(records.size());
    for (const auto& key : keys) {
        sorted.append(records.at(key.second));
        pump();
    }
    return sorted;
}

// Adds "*" and the type description to each record while the listing runs;
// records it did not reach are left out rather than returned incomplete.
void addDescriptions(QStringList& records, FileTypes& types)
{
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (!listingRunning()) {
            // Truncating at i drops the undescribed rest, so every file record returned has the
            // same number of fields.
            records.resize(i);
            return;
        }
        // The name is the first field, and names holding "*" were skipped while listing, so this
        // split cannot cut a name short.
        const QString name = records.at(i).section(FieldSeparator, 0, 0);
        ZW_INVARIANT(!name.isEmpty());
        records[i] += FieldSeparator + types.description(FileTypes::extensionOf(name));
    }
}

} // namespace

FolderLevel listFolderLevel(const QString& folder, bool showHiddenFolders, bool showFiles, const Pump& pump)
{
    // Lowered first, so that an early return leaves no listing marked as running.
    setListingRunning(false);
    FolderLevel level;
    const QString folderPath = withSeparator(folder);
    // The native form is not used further; it only decides whether the folder name is accepted at
    // all.
    const std::optional<QByteArray> native = zw::files::nativePath(folder);
    if (!native)
        return level;
    const QByteArray folderBytes = QFile::encodeName(folderPath);
    const DirHandle dir(::opendir(folderBytes.constData()));
    if (!dir)
        return level;
    setListingRunning(true);

    FileTypes types;
    const RecordFormat format;
    // The folder icon index is fetched once, and every folder record carries it.
    const int folderIcon = SystemImageList::instance().indexOf(FolderIconName);
    const QString field(FieldSeparator);
    while (listingRunning()) {
        const dirent* entry = ::readdir(dir.get());
        if (!entry)
            break;
        const char* rawName = entry->d_name;
        // A "*" in a name would break the record's field split.
        if (isDotEntry(rawName) || std::strchr(rawName, '*'))
            continue;
        const std::optional<QString> name = decodedName(rawName);
        struct stat status {};
        // A flags value of 0 makes fstatat follow symbolic links, so a link reports its target and
        // a dangling link is skipped.
        if (!name || ::fstatat(::dirfd(dir.get()), rawName, &status, 0) != 0)
            continue;
        const QByteArray fullBytes = folderBytes + rawName;
        const quint32 attributes =
            withNormal(attributesFromStatus(status, rawName) | storedDosAttributes(fullBytes.constData()));
        const QString path = folderPath + *name;
        const QString tail = field + QString::number(attributes) + field + format.size(status.st_size) + field
                             + RecordFormat::date(status.st_mtim);
        if (takenAsFolder(attributes, showHiddenFolders))
            level.folders.append(*name + field + path + PathSeparator + field + QString::number(folderIcon) + tail);
        else if (showFiles && takenAsFile(attributes))
            level.files.append(*name + field + path + field
                               + QString::number(types.iconIndex(FileTypes::extensionOf(*name))) + tail);
        pump();
    }

    // Sorting comes before descriptions, so when addDescriptions stops part way the files it keeps
    // are still a sorted prefix.
    level.folders = sortedRecords(level.folders, pump);
    level.files = sortedRecords(level.files, pump);
    addDescriptions(level.files, types);
    setListingRunning(false);
    return level;
}

QStringList listFilesRecursively(const QString& folder, quint32 attributeMask, const QString& defaultExt,
                                 QStringList* visited, const Pump& pump)
{
    constexpr quint32 SpecialBits = AttrHidden | AttrSystem | AttrDirectory;
    const QString start = withSeparator(folder);
    struct stat startStatus {};
    // An empty name would walk the whole file system from its root.
    if (!zw::files::nativePath(folder) || ::stat(QFile::encodeName(start).constData(), &startStatus) != 0
        || !S_ISDIR(startStatus.st_mode)) {
        if (visited)
            visited->clear();
        return {QString()};
    }
    // Stored DOS bits are read for each entry only when the mask leaves out hidden or system; when
    // the mask allows both, those bits cannot exclude anything.
    const bool needStoredBits = (attributeMask & (AttrHidden | AttrSystem)) != (AttrHidden | AttrSystem);
    // The start folder goes in first, so a link leading back to it is not walked again.
    std::set<std::pair<dev_t, ino_t>> seen{{startStatus.st_dev, startStatus.st_ino}};
    QStringList folders{start};
    // Element 0 is the empty placeholder; it survives the extension filter and is checked by the
    // invariant below.
    QStringList files{QString()};

    // The folders list doubles as the queue: the index walks it while new subfolders are appended
    // at the end, which gives breadth-first order.
    for (qsizetype next = 0; next < folders.size(); ++next) {
        const QString current = folders.at(next);
        const QByteArray currentBytes = QFile::encodeName(current);
        const DirHandle dir(::opendir(currentBytes.constData()));
        while (dir) {
            const dirent* entry = ::readdir(dir.get());
            if (!entry)
                break;
            const char* rawName = entry->d_name;
            if (isDotEntry(rawName))
                continue;
            const std::optional<QString> name = decodedName(rawName);
            if (!name)
                continue;
            struct stat status {};
            // d_type spares a stat for plain files and folders; other types, such as links or
            // unknown, need fstatat to learn what they lead to.
            const bool known = entry->d_type == DT_DIR || entry->d_type == DT_REG;
            if (!known && ::fstatat(::dirfd(dir.get()), rawName, &status, 0) != 0)
                continue; // a dangling link
            const bool isFolder = known ? entry->d_type == DT_DIR : S_ISDIR(status.st_mode);
            // Names starting with "." count as hidden even without stored attributes.
            quint32 marks = (rawName[0] == '.' ? quint32(AttrHidden) : 0u) | (isFolder ? quint32(AttrDirectory) : 0u);
            if (needStoredBits)
                marks |= storedDosAttributes((currentBytes + rawName).constData()) & (AttrHidden | AttrSystem);
            // An entry is dropped when it has any hidden, system or folder mark that the mask
            // lacks; for example, with no folder bit in the mask no subfolder is listed or
            // entered.
            if (marks & SpecialBits & ~attributeMask)
                continue;
            if (!isFolder) {
                files.append(current + *name);
            } else if ((known && ::fstatat(::dirfd(dir.get()), rawName, &status, 0) != 0)
                       || !seen.insert({status.st_dev, status.st_ino}).second) {
                continue;
            } else {
                folders.append(current + *name + PathSeparator);
            }
            pump();
        }
        pump();
    }

    if (!defaultExt.isEmpty()) {
        QStringList kept{QString()};
        // Starts at 1 to pass over the placeholder. The test compares the last three characters,
        // so "txt" keeps "a.TXT" and also "notxt", while ".txt" matches nothing.
        for (qsizetype i = 1; i < files.size(); ++i)
            if (files.at(i).right(ExtensionLength).compare(defaultExt, Qt::CaseInsensitive) == 0)
                kept.append(files.at(i));
        files = kept;
    }
    ZW_INVARIANT(!files.isEmpty() && files.first().isEmpty());
    // visited receives every folder entered, in the order they were entered.
    if (visited)
        *visited = folders;
    return files;
}

} // namespace zw::util
