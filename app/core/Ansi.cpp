#include "core/Ansi.h"

#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>

#include <iconv.h>

namespace {

// One conversion with iconv; an unconvertible input character is replaced
// by the fallback and the conversion goes on.
QByteArray convert(const char* to, const char* from, QByteArray input, int inputUnit, const QByteArray& fallback)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray out;
    char buffer[4096];
    char* in = input.data();
    size_t inLeft = size_t(input.size());
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, qsizetype(sizeof buffer - outLeft));
        if (rc == size_t(-1) && errno != E2BIG) {
            const size_t skip = std::min(inLeft, size_t(inputUnit));
            in += skip;
            inLeft -= skip;
            out.append(fallback);
        }
    }
    iconv_close(cd);
    return out;
}

}  // namespace

namespace {
// Characters that are the same byte in Windows-1252 and need no converter.
bool isDirect(char16_t u) { return u < 0x80 || (u >= 0xA0 && u <= 0xFF); }

QByteArray convertRun(QStringView run)
{
    const QList<uint> ucs4 = run.toUcs4();
    const QByteArray utf32(reinterpret_cast<const char*>(ucs4.constData()), ucs4.size() * 4);
    const char* hostUtf32 = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "UTF-32LE" : "UTF-32BE";
    return convert("CP1252", hostUtf32, utf32, 4, "?");
}
}  // namespace

void appendAnsi(QByteArray& out, QStringView text)
{
    // Large texts (a CSV export) are mostly direct characters: those are
    // copied, and only the runs between them go through the converter. A
    // character gives at most one byte, so the text's length is room enough.
    qsizetype used = out.size();
    out.resize(used + text.size());
    char* bytes = out.data();
    const char16_t* chars = text.utf16();
    qsizetype i = 0;
    while (i < text.size()) {
        if (isDirect(chars[i])) {
            bytes[used++] = char(uchar(chars[i++]));
            continue;
        }
        qsizetype end = i + 1;
        while (end < text.size() && !isDirect(chars[end]))
            ++end;
        const QByteArray converted = convertRun(text.mid(i, end - i));
        if (used + converted.size() + (text.size() - end) > out.size()) {
            out.resize(used + converted.size() + (text.size() - end));
            bytes = out.data();
        }
        std::copy(converted.begin(), converted.end(), bytes + used);
        used += converted.size();
        i = end;
    }
    out.truncate(used);
}

QByteArray toAnsi(const QString& text)
{
    QByteArray out;
    appendAnsi(out, text);
    return out;
}

QString fromAnsi(const QByteArray& bytes)
{
    const QByteArray utf8 = convert("UTF-8", "CP1252", bytes, 1, "\xEF\xBF\xBD");
    return QString::fromUtf8(utf8);
}
