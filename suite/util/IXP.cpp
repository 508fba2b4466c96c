// The utility object, its per-thread state, and its text and encoding methods.
#include <zeltwerk2010/IXP.h>

#include "platform/files/RegularFile.h"
#include "platform/text/Ansi.h"
#include "util/IXPThreadState.h"

#include <zeltwerk2010/clsStrAppend.h>

#include <QSequentialIterable>
#include <QStringDecoder>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace {

// The flag bit that makes UTF8toUTF16 return nothing when the input holds invalid UTF-8.
constexpr qint32 MB_ERR_INVALID_CHARS = 8;
// Characters per line in the EncodeAttToBase64 output; it is a multiple of four, so each line
// holds whole groups.
constexpr int Base64LineLength = 72;
constexpr int Base64BytesPerGroup = 3;
constexpr int Base64CharsPerGroup = 4;
constexpr QChar GraveAccent = QLatin1Char('`');
const QString CrLf = QStringLiteral("\r\n");

// Each thread keeps its own routines in its state; the constructor installs them, and this
// function builds them again when they are missing.
const HexRoutines& hexRoutines()
{
    // Built again when an ended object took the thread's routines with it.
    IXPThreadState& state = IXPThreadState::current();
    if (!state.hexRoutines)
        state.hexRoutines = std::make_unique<HexRoutines>();
    return *state.hexRoutines;
}

// The bytes a variant holds: a byte array, 8-bit text, or an array of whole
// numbers 0 to 255; nothing for anything else.
std::optional<QByteArray> bytesIn(const QVariant& value)
{
    // Types are matched exactly. A byte array is taken as it is and a string is converted to 8-bit
    // text. Any other iterable must hold only whole numbers from 0 to 255, so [65, 66] gives the
    // bytes "AB" while [1.5] or [256] gives nothing.
    if (value.metaType() == QMetaType::fromType<QByteArray>())
        return value.toByteArray();
    if (value.metaType() == QMetaType::fromType<QString>())
        return zw::ansi::fromUnicode(value.toString());
    if (!value.canView<QSequentialIterable>())
        return std::nullopt;
    QByteArray bytes;
    for (const QVariant& element : value.value<QSequentialIterable>()) {
        bool isNumber = false;
        const double number = element.toDouble(&isNumber);
        if (!isNumber || number != std::trunc(number) || number < 0 || number > std::numeric_limits<quint8>::max())
            return std::nullopt;
        bytes.append(char(quint8(number)));
    }
    return bytes;
}

QString stringAt(qintptr address)
{
    if (!address)
        return {};
    const char* text = reinterpret_cast<const char*>(address);
    // Reads the address as a NUL-terminated 8-bit string and converts it to Unicode; an address of
    // zero gives empty text.
    return zw::ansi::toUnicode(QByteArrayView(text, qsizetype(std::strlen(text))));
}

} // namespace

IXP::IXP(QObject* parent) : IXPFiles(parent)
{
    // Registering the list type lets late-bound callers fill it from a list of values.
    qRegisterMetaType<QList<int>>();
    qRegisterMetaType<QList<QList<int>>>();
    // Each new object replaces the thread's hex routines with fresh tables.
    IXPThreadState::current().hexRoutines = std::make_unique<HexRoutines>();
}

IXP::~IXP()
{
    // The thread state is told which object ended, and hexRoutines() rebuilds the routines if they
    // went with it.
    IXPThreadState::current().objectEnded(this);
}

QString IXP::StrToUTF8(const QString& Text)
{
    // The UTF-8 encoding is passed through the 8-bit text conversion; UTF8toStr takes the same
    // path backward.
    return zw::ansi::toUnicode(Text.toUtf8());
}

QString IXP::UTF8toStr(const QString& Text)
{
    return QString::fromUtf8(zw::ansi::fromUnicode(Text));
}

QByteArray IXP::UTF8toUTF16(const QByteArray& Text, qint32 lFlags)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(Text);
    // Without the flag, invalid sequences are decoded anyway and the result is returned.
    if (decoder.hasError() && (lFlags & MB_ERR_INVALID_CHARS))
        return {};
    // Each UTF-16 unit is written low byte first, so U+00E9 becomes the bytes E9 00.
    QByteArray bytes(text.size() * qsizetype(sizeof(char16_t)), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        bytes[2 * i] = char(unit & 0xFF);
        bytes[2 * i + 1] = char(unit >> 8);
    }
    return bytes;
}

QString IXP::mByteArrayToHex(const QVariant& bArr)
{
    const std::optional<QByteArray> bytes = bytesIn(bArr);
    return bytes ? hexRoutines().toSpacedHex(*bytes) : QString();
}

QString IXP::mStringToHex(const QString& StrInput)
{
    return hexRoutines().toSpacedHex(zw::ansi::fromUnicode(StrInput));
}

QByteArray IXP::mHexToByteArray(const QString& sText)
{
    return hexRoutines().fromHexText(sText);
}

QString IXP::mHexToString(const QString& sText)
{
    return zw::ansi::toUnicode(mHexToByteArray(sText));
}

QString IXP::EncodeAttToBase64(const QString& sFile)
{
    const std::optional<QByteArray> bytes = zw::files::readWholeFile(sFile);
    if (!bytes)
        return {};
    const QByteArray encoded = bytes->toBase64();
    // Lines count whole groups only: the padded group never ends a line.
    const qsizetype wholeGroupChars = bytes->size() / Base64BytesPerGroup * Base64CharsPerGroup;
    QString text;
    text.reserve(encoded.size() + encoded.size() / Base64LineLength * CrLf.size());
    for (qsizetype at = 0; at < encoded.size(); at += Base64LineLength) {
        const qsizetype length = std::min<qsizetype>(Base64LineLength, encoded.size() - at);
        text += QLatin1String(encoded.constData() + at, length);
        // A full line breaks only if it ends within the whole groups. With 216 input bytes every
        // 72-character line gets a CRLF, the last one included. With 215 bytes the last full line
        // reaches into the padded group and gets none.
        if (length == Base64LineLength && at + length <= wholeGroupChars)
            text += CrLf;
    }
    return text;
}

QString IXP::EscXP(const QString& s)
{
    // Only names holding a space get backquotes, and not when they already start with "[" or a
    // backquote; "my table" becomes "`my table`".
    if (s.contains(QLatin1Char(' ')) && !s.startsWith(QLatin1Char('[')) && !s.startsWith(GraveAccent))
        return GraveAccent + s + GraveAccent;
    return s;
}

QString IXP::SetAccessKey(const QString& sCaption)
{
    const QChar amp = QLatin1Char('&');
    qsizetype at = sCaption.indexOf(amp);
    // When the first "&" is doubled, the search moves past it to the next "&": "Save && &Close"
    // yields "c". If that one is doubled too, there is no key.
    if (at >= 0 && at + 1 < sCaption.size() && sCaption[at + 1] == amp) {
        at = sCaption.indexOf(amp, at + 2); // a doubled "&" is a literal one
        if (at >= 0 && at + 1 < sCaption.size() && sCaption[at + 1] == amp)
            return {};
    }
    // An "&" as the last character gives no key either.
    if (at < 0 || at + 1 >= sCaption.size())
        return {};
    return sCaption.mid(at + 1, 1).toLower();
}

QString IXP::StrZToStr(const QString& s)
{
    // Everything from the first NUL on is dropped; text without a NUL is returned whole.
    const qsizetype nul = s.indexOf(QChar(u'\0'));
    return nul < 0 ? s : s.left(nul);
}

// These three names all share stringAt.
QString IXP::ptr2str(qintptr lpString) { return stringAt(lpString); }
QString IXP::StringFromPointer(qintptr lpString) { return stringAt(lpString); }
QString IXP::MySqlStringPointerToVbString(qintptr lpString) { return stringAt(lpString); }

void IXP::SwapStrings(QString& String1, QString& String2)
{
    String1.swap(String2);
}

void IXP::StrAppendX(const QString& StrNew)
{
    IXPThreadState& state = IXPThreadState::current();
    // The thread's builder is made on the first append and kept for later StrFlush and StrValue
    // calls on the same thread.
    if (!state.builder)
        state.builder = std::make_unique<clsStrAppend>();
    state.builder->Append(StrNew);
}

void IXP::StrFlush()
{
    // Before any append on this thread there is nothing to flush, and StrValue gives empty text.
    if (IXPThreadState& state = IXPThreadState::current(); state.builder)
        state.builder->Flush();
}

QString IXP::StrValue()
{
    const IXPThreadState& state = IXPThreadState::current();
    return state.builder ? state.builder->Value() : QString();
}
