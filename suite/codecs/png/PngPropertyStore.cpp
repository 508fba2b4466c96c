/*
 * Keeps the PNG properties an image will write, each named by a single-bit id, with m_flags
 * recording which have been set. set, get and clear all go through resolve, which refuses unknown
 * ids and turns a Miscellaneous request with a standard keyword into that standard property.
 * Standard texts sit in a ten-entry list indexed by bit position, and custom texts in a vector
 * searched by keyword regardless of case.
 */
#include "codecs/png/PngPropertyStore.h"

#include <zeltwerk2010/ImageTypes.h>

#include <array>
#include <bit>

namespace {

constexpr int kStandardTextCount = 10;
constexpr int kMaxTextLength = 32700;
constexpr int kMaxKeywordLength = 79;
constexpr quint32 kColorMask = 0xFFFFFF;

// Entry i is the keyword of the property with bit i, which resolve relies on when it returns 1 <<
// i.
constexpr std::array<const char*, kStandardTextCount> kKeywords = {
    "Title", "Author", "Description", "Copyright", "Creation Time",
    "Software", "Disclaimer", "Warning", "Source", "Comment"};

bool isStandardText(int id)
{
    return id >= zw::pngProp_Title && id <= zw::pngProp_Comment && std::has_single_bit(unsigned(id));
}

bool isKnownProperty(int id)
{
    // has_single_bit refuses ids that combine several property bits.
    return id > 0 && id <= zw::pngProp_FilterMethod && std::has_single_bit(unsigned(id));
}

bool isRefusedValue(const QVariant& value)
{
    // Invalid values, null pointers and QObject pointers are never stored.
    return !value.isValid() || value.metaType() == QMetaType::fromType<std::nullptr_t>()
        || (value.metaType().flags() & QMetaType::PointerToQObject);
}

bool isDateValue(const QVariant& value)
{
    const int type = value.metaType().id();
    return type == QMetaType::QDateTime || type == QMetaType::QDate;
}

QDateTime dateZero()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

} // namespace

PngPropertyStore::PngPropertyStore()
{
    // Ten empty entries exist from the start, so text() can index any standard bit.
    for (int i = 0; i < kStandardTextCount; ++i)
        m_texts << QString();
}

QString PngPropertyStore::standardKeyword(int propertyId)
{
    return isStandardText(propertyId) ? QString::fromLatin1(kKeywords[size_t(std::countr_zero(unsigned(propertyId)))])
                                      : QString();
}

const QString& PngPropertyStore::text(int propertyId) const
{
    return m_texts[std::countr_zero(unsigned(propertyId))];
}

QString PngPropertyStore::cleanText(const QString& text)
{
    QString cleaned = text.left(kMaxTextLength);
    // CRLF is replaced before a lone CR, otherwise each CRLF would become two LFs: a CR LF b CR c
    // becomes a LF b LF c.
    cleaned.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    cleaned.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Any other control character empties the whole text rather than removing only that character.
    for (const QChar c : cleaned)
        if (c.unicode() < 32 && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
            return QString();
    return cleaned;
}

QString PngPropertyStore::cleanKeyword(const QString& keyword)
{
    QString cleaned = keyword.left(kMaxKeywordLength).trimmed();
    // This repeats until no double spaces remain: four spaces become two, then one.
    while (cleaned.contains(QLatin1String("  ")))
        cleaned.replace(QLatin1String("  "), QLatin1String(" "));
    cleaned.replace(QChar(160), QLatin1Char(' '));
    for (const QChar c : cleaned) {
        const ushort u = c.unicode();
        // Only printable ASCII and 161 to 255 are kept; anything else empties the keyword.
        if (!((u >= 32 && u <= 126) || (u >= 161 && u <= 255)))
            return QString();
    }
    return cleaned;
}

int PngPropertyStore::resolve(int propertyId, const QString& keyword, QString& cleanedKeyword) const
{
    if (!isKnownProperty(propertyId))
        return 0;
    if (propertyId != zw::pngProp_Miscellaneous)
        return propertyId;
    cleanedKeyword = cleanKeyword(keyword);
    if (cleanedKeyword.isEmpty())
        return 0;
    for (int i = 0; i < kStandardTextCount; ++i)
        if (cleanedKeyword.compare(QLatin1String(kKeywords[size_t(i)]), Qt::CaseInsensitive) == 0)
            return 1 << i;
    return propertyId;
}

int PngPropertyStore::findCustom(const QString& keyword) const
{
    for (size_t i = 0; i < m_custom.size(); ++i)
        if (m_custom[i].keyword.compare(keyword, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool PngPropertyStore::set(int propertyId, const QVariant& value, const QString& keyword)
{
    QString cleanedKeyword;
    const int id = resolve(propertyId, keyword, cleanedKeyword);
    if (!id || isRefusedValue(value))
        return false;
    if (isStandardText(id)) {
        // A text with forbidden characters is stored empty, yet the property is still marked set.
        m_texts[std::countr_zero(unsigned(id))] = cleanText(value.toString());
    } else if (id == zw::pngProp_Miscellaneous) {
        const QString text = cleanText(value.toString());
        const int index = findCustom(cleanedKeyword);
        // An existing keyword is updated in place, keeping its first spelling.
        if (index >= 0)
            m_custom[size_t(index)].text = text;
        else
            m_custom.push_back({cleanedKeyword, text});
    } else if (id == zw::pngProp_DateTimeModified) {
        if (!isDateValue(value))
            return false;
        m_modified = value.toDateTime();
    } else if (id == zw::pngProp_DefaultBkgColor) {
        bool ok = false;
        const qint64 color = value.toLongLong(&ok);
        if (!ok)
            return false;
        // Only the low 24 bits are kept: 0x12345678 stores 0x345678.
        m_background = quint32(color) & kColorMask;
    } else {
        bool ok = false;
        const int filter = value.toInt(&ok);
        if (!ok)
            return false;
        m_filter = filter;
    }
    // The flag is raised only after the value has been accepted.
    m_flags |= id;
    return true;
}

QVariant PngPropertyStore::get(int propertyId, const QString& keyword) const
{
    QString cleanedKeyword;
    const int id = resolve(propertyId, keyword, cleanedKeyword);
    if (!id)
        return {};
    if (isStandardText(id))
        return text(id);
    switch (id) {
    case zw::pngProp_Miscellaneous: {
        const int index = findCustom(cleanedKeyword);
        return index >= 0 ? m_custom[size_t(index)].text : QString();
    }
    case zw::pngProp_DateTimeModified:
        return isSet(id) ? m_modified : dateZero();
    case zw::pngProp_DefaultBkgColor:
        // When unset this reports -1, which is outside the 24-bit range of any stored colour.
        return isSet(id) ? qint32(m_background) : qint32(-1);
    default:
        return m_filter;
    }
}

bool PngPropertyStore::clear(int propertyId, const QString& keyword)
{
    QString cleanedKeyword;
    const int id = resolve(propertyId, keyword, cleanedKeyword);
    if (!id)
        return false;
    if (id == zw::pngProp_Miscellaneous) {
        const int index = findCustom(cleanedKeyword);
        if (index >= 0) {
            // The last entry moves into the removed slot, so custom order is not kept. The flag
            // drops only when no entries remain, and a missing keyword still returns true.
            m_custom[size_t(index)] = m_custom.back();
            m_custom.pop_back();
        }
        if (m_custom.empty())
            m_flags &= ~id;
        return true;
    }
    if (isStandardText(id))
        m_texts[std::countr_zero(unsigned(id))].clear();
    if (id == zw::pngProp_FilterMethod)
        m_filter = 0;
    // Date and background values stay in their fields; once the flag is cleared, get reports the
    // defaults.
    m_flags &= ~id;
    return true;
}
