/*
 * Loads the whole archive, finds the end-of-central-directory record, walks the central directory
 * to the entry whose UTF-8 name matches, and returns that entry's bytes, inflating them unless
 * stored. Every failure gives an empty array: an unopenable file, no record, no matching name, or
 * an inflate that does not finish.
 */
#pragma once
// Reads one entry of a zip file (stored or deflated) through its central
// directory: enough to look inside the .xlsx files the export writes.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <zlib.h>

inline QByteArray zipEntry(const QString& zipPath, const QString& entryName)
{
    QFile file(zipPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray zip = file.readAll();
    // Little-endian readers that yield 0 for any offset beyond the data, so a cut archive reads as
    // zeros rather than past the array.
    auto u16 = [&](qsizetype at) { return at + 2 <= zip.size() ? quint16(uchar(zip[at]) | uchar(zip[at + 1]) << 8) : 0u; };
    auto u32 = [&](qsizetype at) { return at + 4 <= zip.size() ? quint32(u16(at) | quint32(u16(at + 2)) << 16) : 0u; };
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0)
        return {};
    qsizetype at = u32(end + 16);
    for (quint32 entry = 0; entry < u16(end + 10) && at + 46 <= zip.size(); ++entry) {
        const quint16 method = u16(at + 10);
        const quint32 packed = u32(at + 20);
        const quint32 size = u32(at + 24);
        const quint16 nameLength = u16(at + 28);
        const QByteArray name = zip.mid(at + 46, nameLength);
        const quint32 local = u32(at + 42);
        // Steps over the 46-byte fixed header, the name, the extra field and the comment, whose
        // lengths sit at offsets 28, 30 and 32.
        at += 46 + nameLength + u16(at + 30) + u16(at + 32);
        if (QString::fromUtf8(name) != entryName)
            continue;
        const QByteArray data = zip.mid(local + 30 + u16(local + 26) + u16(local + 28), packed);
        if (method == 0)
            return data;
        QByteArray out(qsizetype(size), '\0');
        z_stream stream{};
        // Negative window bits select raw deflate with no zlib header, the form zip entries carry.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return {};
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        stream.avail_in = uInt(data.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = uInt(out.size());
        const int rc = inflate(&stream, Z_FINISH);
        inflateEnd(&stream);
        return rc == Z_STREAM_END ? out : QByteArray();
    }
    return {};
}
