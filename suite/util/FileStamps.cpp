/*
 * Reads a file's creation stamp as date and time texts and writes such texts back as its access
 * and modification times. Both work on a descriptor opened read-write, so reading also needs write
 * permission. readCreationStamp writes the dd/mm/yyyy and hh:mm:ss.zzz layout that parseDate and
 * parseTime read.
 */
#include "util/FileStamps.h"

#include "platform/files/RegularFile.h"

#include <QDateTime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zw::util {
namespace {

constexpr qsizetype DateLength = 10;
constexpr qsizetype TimeLength = 12;
constexpr qint64 MillisecondsPerSecond = 1000;
constexpr long NanosecondsPerMillisecond = 1000000;

// A descriptor opened for reading and writing, closed on scope exit.
class ReadWriteFile {
public:
    explicit ReadWriteFile(const QString& fileName)
    {
        if (const std::optional<QByteArray> native = zw::files::nativePath(fileName))
            m_fd = ::open(native->constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    }
    ~ReadWriteFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ReadWriteFile(const ReadWriteFile&) = delete;
    ReadWriteFile& operator=(const ReadWriteFile&) = delete;

    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

// A number of exactly the digits at [from, from + count), or -1.
int digitsAt(const QString& text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const QChar c = text.at(i);
        // QChar::isDigit accepts other scripts' digits, and the check against "9" keeps ASCII ones
        // only. A -1 day, month or time field makes the result invalid.
        if (!c.isDigit() || c.unicode() > '9')
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

QDate parseDate(const QString& text)
{
    if (text.size() != DateLength)
        return {};
    // Day at 0, month at 3, year at 6; the separators at 2 and 5 are not checked.
    return QDate(digitsAt(text, 6, 4), digitsAt(text, 3, 2), digitsAt(text, 0, 2));
}

// Midnight for a text of another length or one that forms no time.
QTime parseTime(const QString& text)
{
    // An hh:mm:ss text without milliseconds has 8 characters and so yields midnight.
    if (text.size() != TimeLength)
        return QTime(0, 0);
    const QTime time(digitsAt(text, 0, 2), digitsAt(text, 3, 2), digitsAt(text, 6, 2), digitsAt(text, 9, 3));
    return time.isValid() ? time : QTime(0, 0);
}

qint64 creationMilliseconds(int fd)
{
    struct statx status {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME | STATX_MTIME, &status) != 0)
        return -1;
    // Falls back to the modification time when the filesystem reports no birth time; milliseconds
    // are truncated.
    const struct statx_timestamp& stamp = (status.stx_mask & STATX_BTIME) ? status.stx_btime : status.stx_mtime;
    return qint64(stamp.tv_sec) * MillisecondsPerSecond + stamp.tv_nsec / NanosecondsPerMillisecond;
}

} // namespace

std::optional<StampTexts> readCreationStamp(const QString& fileName)
{
    const ReadWriteFile file(fileName);
    if (file.fd() < 0)
        return std::nullopt;
    const qint64 milliseconds = creationMilliseconds(file.fd());
    // A stamp before the epoch is negative too and is reported as no stamp.
    if (milliseconds < 0)
        return std::nullopt;
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::LocalTime);
    const QDate d = local.date();
    const QTime t = local.time();
    // The year is not padded, so a year below 1000 gives a date text that parseDate rejects by
    // length.
    return StampTexts{QString::asprintf("%02d/%02d/%d", d.day(), d.month(), d.year()),
                      QString::asprintf("%02d:%02d:%02d.%03d", t.hour(), t.minute(), t.second(), t.msec())};
}

bool writeFileStamp(const QString& fileName, const QString& date, const QString& time)
{
    const QDate day = parseDate(date);
    // The date is checked before the file is opened, so a bad date fails without touching the
    // file.
    if (!day.isValid())
        return false;
    const qint64 milliseconds = QDateTime(day, parseTime(time), Qt::LocalTime).toMSecsSinceEpoch();
    const ReadWriteFile file(fileName);
    if (file.fd() < 0)
        return false;
    struct timespec stamp {};
    stamp.tv_sec = time_t(milliseconds / MillisecondsPerSecond);
    stamp.tv_nsec = long(milliseconds % MillisecondsPerSecond) * NanosecondsPerMillisecond;
    // Division truncates toward zero: -1500 ms gives -1 s and -500000000 ns, corrected here to -2
    // s and 500000000 ns, the range futimens needs.
    if (stamp.tv_nsec < 0) {
        stamp.tv_sec -= 1;
        stamp.tv_nsec += MillisecondsPerSecond * NanosecondsPerMillisecond;
    }
    // Access and modification times both get the stamp; the birth time stays as it is.
    const struct timespec times[2] = {stamp, stamp};
    return ::futimens(file.fd(), times) == 0;
}

} // namespace zw::util
