// Checksums and numbers in text and bytes.
#include <zeltwerk2010/IXP.h>

#include "platform/files/RegularFile.h"
#include "platform/text/Ansi.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <functional>
#include <optional>

#include <zlib.h>

namespace {

// One chunk, 1 MiB, sizes both file reads and the parts fed to zlib.
constexpr qint64 ChunkBytes = 1 << 20;
constexpr int HexBase = 16;
// Added to a negative 16-bit value to give its unsigned reading.
constexpr qint32 Unsigned16 = 65536;
constexpr qsizetype LongBytes = 4;

QString crcText(quint32 crc)
{
    // Uppercase hex without leading zeros, e.g. 0x0A1B gives "A1B".
    return QString::number(crc, HexBase).toUpper();
}

quint32 crcOf(QByteArrayView bytes, quint32 crc = 0)
{
    // zlib counts lengths in unsigned int; feed larger buffers in parts.
    while (!bytes.isEmpty()) {
        const qsizetype part = std::min<qsizetype>(bytes.size(), ChunkBytes);
        // Each part continues the CRC of the parts before it, so the result equals one CRC over
        // the whole buffer.
        crc = quint32(crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), uInt(part)));
        bytes = bytes.sliced(part);
    }
    return crc;
}

// Feeds a regular file to `consume` in chunks; false when it cannot be read.
bool readInChunks(const QString& path, const std::function<void(QByteArrayView)>& consume)
{
    zw::files::RegularFile file(path);
    if (!file.isOpen())
        return false;
    QByteArray chunk(ChunkBytes, Qt::Uninitialized);
    qint64 read = 0;
    while ((read = file.read(chunk.data(), ChunkBytes)) > 0)
        consume(QByteArrayView(chunk.constData(), read));
    // True only when reading ended at end of file; a negative read count gives false.
    return read == 0;
}

// The file's CRC-32; none when it cannot be read.
std::optional<quint32> fileCrc(const QString& path)
{
    quint32 crc = 0;
    if (!readInChunks(path, [&](QByteArrayView chunk) { crc = crcOf(chunk, crc); }))
        return std::nullopt;
    return crc;
}

QString md5Text(const QByteArray& digest)
{
    return QString::fromLatin1(digest.toHex().toUpper());
}

} // namespace

QString IXP::StringChecksum(const QString& Str)
{
    // Empty input gives empty text here, while My_crc32 gives "0" for it.
    return Str.isEmpty() ? QString() : crcText(crcOf(zw::ansi::fromUnicode(Str)));
}

QString IXP::My_crc32(const QString& strDigest, bool IsFileChecksum)
{
    if (!IsFileChecksum)
        return crcText(crcOf(zw::ansi::fromUnicode(strDigest)));
    const auto crc = fileCrc(strDigest);
    return crc ? crcText(*crc) : QString();
}

QString IXP::FileChecksum(const QString& file)
{
    return My_crc32(file, true);
}

QString IXP::zMD5(const QString& strDigest, bool IsFile)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!IsFile) {
        hash.addData(zw::ansi::fromUnicode(strDigest));
        return md5Text(hash.result());
    }
    // An unreadable file gives empty text rather than a digest of the bytes read so far.
    if (!readInChunks(strDigest, [&](QByteArrayView chunk) { hash.addData(chunk); }))
        return {};
    return md5Text(hash.result());
}

// Sums the digit values and skips everything else, e.g. "a1b23" gives 6.
qint32 IXP::CalcAngka(const QString& Data)
{
    qint32 sum = 0;
    for (const QChar c : Data)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            sum += c.unicode() - u'0';
    return sum;
}

bool IXP::IsAngkaX(const QString& Data)
{
    int stops = 0;
    for (const QChar c : Data) {
        if (c == QLatin1Char('.'))
            ++stops;
        else if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    // Only digits and at most one '.' are allowed, so "" and "1." give true and "1.2.3" gives
    // false.
    return stops <= 1;
}

qint32 IXP::IntegerToUnsigned(qint16 Value)
{
    // e.g. -1 gives 65535.
    return Value < 0 ? qint32(Value) + Unsigned16 : Value;
}

qint32 IXP::Byte2Long(const QByteArray& inByte)
{
    // The first four bytes are read little-endian; a shorter array gives 0.
    return inByte.size() < LongBytes ? 0 : qFromLittleEndian<qint32>(inByte.constData());
}

void IXP::Long2Byte2(qint32 inLong, QByteArray& inByte)
{
    // A shorter array is left unchanged.
    if (inByte.size() >= LongBytes)
        qToLittleEndian(inLong, inByte.data());
}

QString IXP::Long2String(qint32 inLong)
{
    char bytes[LongBytes];
    qToLittleEndian(inLong, bytes);
    // The four little-endian bytes are decoded as ANSI text.
    return zw::ansi::toUnicode(QByteArrayView(bytes, LongBytes));
}

qint32 IXP::String2Long(const QString& strData)
{
    // Only the first four characters are encoded; if they give fewer than four bytes the result is
    // 0.
    return Byte2Long(zw::ansi::fromUnicode(strData.left(LongBytes)));
}
