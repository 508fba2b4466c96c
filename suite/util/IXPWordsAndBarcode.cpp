// Numbers in words, and Code 39 barcodes drawn on a late-bound surface.
#include <zeltwerk2010/IXP.h>

#include "Invariant.h"

#include <zeltwerk2010/LateBound.h>

#include "platform/com/RuntimeErrors.h"
#include "platform/gdi/Gdi.h"
#include "util/IXPThreadState.h"
#include "util/NumberWords.h"

#include <cmath>
#include <limits>

namespace {

// The source name given with every error this file raises.
const QString Source = QStringLiteral("IXP");
constexpr qint32 White = 0xFFFFFF;
constexpr qint32 Black = 0;
constexpr qint32 Unencodable = -1;
constexpr int LabelExtra = 10; // the label's box is this much taller than its text

// Positions above AboveRight put the label below the bars; 2 and 5 centre it, 3 and 6 right-align
// it, and any other value left-aligns it.
enum LabelPosition { NoLabel = 0, AboveCentre = 2, AboveRight = 3, BelowCentre = 5, BelowRight = 6 };

// A number's text as Basic writes it; none for a value that is no number.
std::optional<QString> numberText(const QVariant& value)
{
    // An empty variant reads as "0" and true as "-1"; doubles keep 15 significant digits. Strings
    // pass through unchecked, leaving NumberWords to reject them.
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
        return QStringLiteral("0");
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', std::numeric_limits<double>::digits10);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return value.toString();
    default:
        return std::nullopt;
    }
}

// Raises Overflow for anything outside -32768 to 32767 instead of truncating.
qint16 checked16(long long value)
{
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        zw::com::raise(zw::com::RuntimeError::Overflow, Source);
    return qint16(value);
}

// Upper case one character at a time, so no letter turns into two.
QString upperCased(const QString& text)
{
    QString upper = text;
    for (QChar& c : upper)
        c = c.toUpper();
    return upper;
}

// The left edge asked for by a number (its absolute value, rounded), else 0.
long long numericStart(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::llabs(std::llrint(value)) : 0;
}

// Places a barcode W units wide in the middle of the surface, at x = 1 at least.
long long centredStart(QObject* surface, int width)
{
    const double half = (zw::latebound::property(surface, QStringLiteral("ScaleWidth")).toDouble() - width) / 2;
    return half > 1 ? std::llrint(half) : 1;
}

void drawBox(QObject* surface, long long x1, long long y1, long long x2, long long y2, qint32 colour)
{
    QVariantList arguments{qint32(x1), qint32(y1), qint32(x2), qint32(y2), colour};
    zw::latebound::call(surface, QStringLiteral("Line"), arguments);
}

unsigned labelAlignment(qint16 position)
{
    switch (position) {
    case AboveCentre:
    case BelowCentre:
        return zw::gdi::DT_CENTER;
    case AboveRight:
    case BelowRight:
        return zw::gdi::DT_RIGHT;
    default:
        return zw::gdi::DT_LEFT;
    }
}

} // namespace

// TypeMismatch is raised both for variant types that are no number and when NumberWords gives no
// words.
QString IXP::NumToWordX(const QVariant& numstr)
{
    const auto text = numberText(numstr);
    const auto words = text ? NumberWords::english(*text) : std::nullopt;
    if (!words)
        zw::com::raise(zw::com::RuntimeError::TypeMismatch, Source);
    return *words;
}

// An empty result raises InvalidArgument.
QString IXP::xTerbilang(const QString& Numberx)
{
    const QString words = NumberWords::indonesian(Numberx, IXPThreadState::current().numberWordsSpoken);
    if (words.isEmpty())
        zw::com::raise(zw::com::RuntimeError::InvalidArgument, Source);
    return words;
}

// Records this object as a builder, so its end drops the table.
void IXP::InitCharArray()
{
    IXPThreadState::current().buildBarcodeTable(this);
}

// Drops the table for every object on the thread, while the builder set stays as it is.
void IXP::Erasebarcode()
{
    IXPThreadState::current().barcodeTable.reset();
}

qint32 IXP::GenerateBarcode(QObject* oPic, QString& sBarcode, const QString& sStartX, qint16 iStartY)
{
    qint16 endX = 0;
    return GenerateBarcode(oPic, sBarcode, sStartX, iStartY, endX);
}

// Builds the table if it is missing and upper-cases sBarcode in place, so the caller gets the text
// that was encoded.
qint32 IXP::GenerateBarcode(QObject* oPic, QString& sBarcode, const QString& sStartX, qint16 iStartY, qint16& iEndX,
                            qint16 iBarH, qint16 LblPosition)
{
    IXPThreadState& state = IXPThreadState::current();
    if (!state.barcodeTable)
        InitCharArray();
    sBarcode = upperCased(sBarcode);
    QVariantList measured{sBarcode};
    const long long textHeight = std::llrint(zw::latebound::call(oPic, QStringLiteral("TextHeight"), measured).toDouble());

    QString pattern;
    // Any character outside the Code 39 set returns -1 before anything is measured further or
    // drawn.
    for (const QChar c : Code39::StartStop + sBarcode + Code39::StartStop) {
        const int index = Code39::indexOf(c);
        if (index < 0)
            return Unencodable;
        pattern += (*state.barcodeTable)[std::size_t(index)];
    }

    const int width = Code39::patternUnits(pattern);
    const bool centred = sStartX.compare(QLatin1String("c"), Qt::CaseInsensitive) == 0;
    const long long left = centred ? centredStart(oPic, width) : numericStart(sStartX);
    // With left 10 and width 100, the bars end at x 109, the closing white box covers 109 to 110,
    // and iEndX becomes 110.
    const long long right = left + width - 1; // x of the closing white box
    const long long y = iStartY;
    const long long bottom = y + iBarH;
    // A label below starts one unit under the bars; a label above ends one unit over them.
    const long long labelTop = LblPosition > AboveRight ? bottom + 1 : y - textHeight - 1;
    // Every coordinate is checked before anything is drawn.
    checked16(left);
    checked16(right + 1);
    checked16(bottom);
    if (LblPosition != NoLabel) {
        checked16(labelTop);
        checked16(labelTop + textHeight + LabelExtra);
    }

    long long x = left;
    // Each element is a one-unit white gap, followed by nothing for a space, a two-unit bar for
    // '2' and a one-unit bar for anything else.
    for (const QChar element : pattern) {
        drawBox(oPic, x, y, x + 1, bottom, White);
        ++x;
        if (element == QLatin1Char(' '))
            continue;
        const int barWidth = element == QLatin1Char('2') ? 2 : 1;
        drawBox(oPic, x, y, x + barWidth, bottom, Black);
        x += barWidth;
    }
    ZW_INVARIANT(x == right);
    drawBox(oPic, x, y, x + 1, bottom, White);
    iEndX = qint16(x + 1);

    // The label is drawn through the surface's own device context, over the span of the bars.
    if (LblPosition != NoLabel) {
        const auto dc = zw::latebound::property(oPic, QStringLiteral("hDC")).value<qintptr>();
        zw::gdi::RECT box{qint32(left), qint32(labelTop), qint32(x), qint32(labelTop + textHeight + LabelExtra)};
        zw::gdi::DrawTextW(dc, reinterpret_cast<const char16_t*>(sBarcode.utf16()), int(sBarcode.size()), &box,
                           labelAlignment(LblPosition));
    }
    // 0 on success; -1 comes only from an unencodable character, and a coordinate out of range
    // raises Overflow instead.
    return 0;
}
