/*
 * Reads the first worksheet of an xlsx workbook into rows of UTF-8 cell text, holds them in memory
 * and serves them one row at a time through XlsxSheet::next. XlsxPackage opens the zip from memory
 * and unpacks named parts with a size bound. XmlPart wraps a stream reader that refuses DTDs and
 * damaged XML. WorkbookReader reads, in order, the workbook (date system and first sheet id), the
 * shared strings, the cell styles that show dates, and then the sheet whose path the relationships
 * give. Strings and styles must be loaded before the sheet, because its cells refer to them by
 * index. Date-styled numbers become ISO dates; other values keep their stored text.
 */
#include "import/XlsxSheet.h"

#include <QDate>
#include <QString>
#include <QXmlStreamReader>

#include <zip.h>

#include <memory>
#include <optional>

namespace {
// 64 KiB per zip_fread call.
constexpr qsizetype ReadChunk = 64 << 10;
constexpr double LastSerialDay = 2958465;  // 31 December 9999
constexpr int LettersInAlphabet = 26;

// zip_discard closes the read-only archive without writing anything back.
struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipCloser>;
using ZipFile = std::unique_ptr<zip_file_t, ZipFileCloser>;

// Built-in number formats that show dates or times.
bool isBuiltInDateFormat(int id) { return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58); }

// A format code shows a date when, outside quoted text, escapes and
// [colour]/[locale] sections, it holds d, m or y.
bool isDateFormatCode(QStringView code)
{
    // Examples: "dd/mm/yyyy" is a date; "[Red]0.00" is not, because its d sits inside a bracket;
    // "\d0" is not, because the d is escaped; a d inside double quotes does not count. Characters
    // are lower-cased first, so "DD" counts. A stray ']' never drives bracket below zero.
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i].toLower();
        if (c == u'"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == u'\\')
            ++i;
        else if (c == u'[')
            ++bracket;
        else if (c == u']')
            bracket = qMax(0, bracket - 1);
        else if (bracket == 0 && (c == u'd' || c == u'm' || c == u'y'))
            return true;
    }
    return false;
}

// "BC12" → column 54 (0-based); -1 when the reference has no letters or too many.
int columnOf(QStringView reference)
{
    // Base 26 with A=1: "BC12" is 2×26+3 = 55, minus one. The scan stops at the first character
    // that is not a capital letter, so "a1" gives -1, and a fourth letter also gives -1.
    int column = 0;
    qsizetype letters = 0;
    for (QChar c : reference) {
        if (c < u'A' || c > u'Z')
            break;
        column = column * LettersInAlphabet + (c.unicode() - 'A' + 1);
        if (++letters > 3)
            return -1;
    }
    return letters == 0 ? -1 : column - 1;
}

class XlsxPackage {
public:
    // The buffer is neither copied nor owned (freep 0), so bytes must outlive the package.
    // zip_open_from_source takes over the source on success; on failure the source is freed here.
    // ZIP_CHECKCONS asks libzip for archive consistency checks.
    XlsxPackage(QByteArrayView bytes, ReadContext& context) : m_context(context)
    {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(bytes.data(), zip_uint64_t(bytes.size()), 0, &error);
        if (source)
            m_archive.reset(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
        if (source && !m_archive)
            zip_source_free(source);
        zip_error_fini(&error);
        if (!m_archive)
            m_context.fail(QStringLiteral("non è un file Excel (xlsx) leggibile: l'archivio è danneggiato"));
    }

    // A part of the package, refused when it unpacks beyond the bound.
    std::optional<QByteArray> part(const QString& name)
    {
        // A missing part gives nullopt, which callers treat as absent or refuse. The buffer grows
        // by one chunk per read and shrinks back to what arrived. The size is checked after every
        // chunk, so an oversized part is refused as soon as it crosses LargestPart; a read of 0
        // bytes marks the end.
        const QByteArray path = name.toUtf8();
        ZipFile file(zip_fopen(m_archive.get(), path.constData(), 0));
        if (!file)
            return std::nullopt;
        QByteArray data;
        for (;;) {
            const qsizetype used = data.size();
            data.resize(used + ReadChunk);
            const zip_int64_t got = zip_fread(file.get(), data.data() + used, zip_uint64_t(ReadChunk));
            if (got < 0)
                m_context.fail(QStringLiteral("la parte «%1» del file xlsx è danneggiata").arg(name));
            data.resize(used + qsizetype(got));
            if (data.size() > XlsxSheet::LargestPart)
                m_context.fail(QStringLiteral("la parte «%1» del file xlsx supera %2 MB una volta decompressa")
                                   .arg(name)
                                   .arg(XlsxSheet::LargestPart >> 20));
            if (got == 0)
                return data;
        }
    }

private:
    ReadContext& m_context;
    ZipArchive m_archive;
};

class XmlPart {
public:
    XmlPart(const QByteArray& data, const QString& name, ReadContext& context)
        : m_xml(data), m_name(name), m_context(context)
    {
    }

    // Next start element; false at the end. Refuses DTDs and damage.
    bool nextStart()
    {
        // Every token except start elements is skipped. Errors are checked only once the loop
        // ends, since atEnd also turns true on an error.
        while (!m_xml.atEnd()) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::DTD)
                m_context.fail(QStringLiteral("la parte «%1» contiene una DTD, non ammessa").arg(m_name));
            if (token == QXmlStreamReader::StartElement)
                return true;
        }
        if (m_xml.hasError())
            m_context.fail(QStringLiteral("la parte «%1» del file xlsx è danneggiata (%2)").arg(m_name, m_xml.errorString()));
        return false;
    }

    QXmlStreamReader& xml() { return m_xml; }
    QString attribute(const char* name) const { return m_xml.attributes().value(QLatin1StringView(name)).toString(); }

    // All text inside the current element, its children's included.
    QString text()
    {
        // readElementText leaves the reader on the element's end tag, so callers that track depth
        // must not count that end.
        const QString value = m_xml.readElementText(QXmlStreamReader::IncludeChildElements);
        if (m_xml.hasError())
            m_context.fail(QStringLiteral("la parte «%1» del file xlsx è danneggiata (%2)").arg(m_name, m_xml.errorString()));
        return value;
    }

private:
    QXmlStreamReader m_xml;
    QString m_name;
    ReadContext& m_context;
};

class WorkbookReader {
public:
    WorkbookReader(QByteArrayView bytes, ReadContext& context) : m_package(bytes, context), m_context(context) {}

    std::vector<std::vector<QByteArray>> rows()
    {
        readWorkbook();
        readSharedStrings();
        readStyles();
        // The sheet path is resolved only after readWorkbook has set the first sheet id.
        const QString sheetPath = firstSheetPath();
        const std::optional<QByteArray> sheet = m_package.part(sheetPath);
        if (!sheet)
            m_context.fail(QStringLiteral("il file xlsx non contiene fogli di lavoro"));
        return readSheet(*sheet, sheetPath);
    }

private:
    void readWorkbook()
    {
        const std::optional<QByteArray> data = m_package.part(QStringLiteral("xl/workbook.xml"));
        if (!data)
            m_context.fail(QStringLiteral("non è un file Excel (xlsx): manca la cartella di lavoro"));
        XmlPart part(*data, QStringLiteral("xl/workbook.xml"), m_context);
        while (part.nextStart()) {
            const QStringView name = part.xml().name();
            // date1904 is accepted as "1" or "true"; it picks the base date in dateText.
            if (name == u"workbookPr")
                m_date1904 = part.attribute("date1904") == u"1" || part.attribute("date1904") == u"true";
            else if (name == u"sheet" && m_firstSheetId.isEmpty())
                for (const QXmlStreamAttribute& attribute : part.xml().attributes())
                    if (attribute.name() == u"id")
                        m_firstSheetId = attribute.value().toString();
        }
    }

    QString firstSheetPath()
    {
        // Falls back to sheet1.xml when the relationships part or the sheet id is missing, when no
        // relationship matches, or when the target contains "..". An absolute target
        // "/xl/worksheets/sheet2.xml" loses its slash; a relative "worksheets/sheet2.xml" becomes
        // "xl/worksheets/sheet2.xml".
        const QString fallback = QStringLiteral("xl/worksheets/sheet1.xml");
        const std::optional<QByteArray> data = m_package.part(QStringLiteral("xl/_rels/workbook.xml.rels"));
        if (!data || m_firstSheetId.isEmpty())
            return fallback;
        XmlPart part(*data, QStringLiteral("xl/_rels/workbook.xml.rels"), m_context);
        while (part.nextStart()) {
            if (part.xml().name() != u"Relationship" || part.attribute("Id") != m_firstSheetId)
                continue;
            const QString target = part.attribute("Target");
            if (target.contains(QLatin1StringView("..")))
                return fallback;
            return target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
        }
        return fallback;
    }

    void readSharedStrings()
    {
        const std::optional<QByteArray> data = m_package.part(QStringLiteral("xl/sharedStrings.xml"));
        if (!data)
            return;
        XmlPart part(*data, QStringLiteral("xl/sharedStrings.xml"), m_context);
        while (part.nextStart()) {
            // Strings are stored in document order, so an s cell's value indexes this vector.
            if (part.xml().name() == u"si")
                m_sharedStrings.push_back(sharedString(part));
        }
    }

    // The runs' texts of one <si>, without the phonetic guides.
    static QByteArray sharedString(XmlPart& part)
    {
        QString text;
        // depth starts at 1 for the si element already entered. A t outside rPh is read whole by
        // text(), which also consumes its end tag, hence the --depth that undoes the ++depth. A t
        // inside rPh is left to the loop and ignored. The loop ends at the closing si.
        int depth = 1;
        bool phonetic = false;
        while (depth > 0 && !part.xml().atEnd()) {
            const QXmlStreamReader::TokenType token = part.xml().readNext();
            if (token == QXmlStreamReader::StartElement) {
                ++depth;
                if (part.xml().name() == u"rPh")
                    phonetic = true;
                else if (part.xml().name() == u"t" && !phonetic) {
                    text += part.text();
                    --depth;
                }
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
                if (part.xml().name() == u"rPh")
                    phonetic = false;
            }
        }
        return text.toUtf8();
    }

    void readStyles()
    {
        const std::optional<QByteArray> data = m_package.part(QStringLiteral("xl/styles.xml"));
        if (!data)
            return;
        XmlPart part(*data, QStringLiteral("xl/styles.xml"), m_context);
        // Custom formats are collected as they are met, so they only count for xf entries that
        // come after them.
        std::vector<int> customDateFormats;
        // Only xf entries inside cellXfs are the styles a cell's s attribute indexes; cellStyleXfs
        // and dxfs also hold xf entries, so meeting them switches the flag off.
        bool inCellFormats = false;
        while (part.nextStart()) {
            const QStringView name = part.xml().name();
            if (name == u"numFmt" && isDateFormatCode(part.attribute("formatCode")))
                customDateFormats.push_back(part.attribute("numFmtId").toInt());
            else if (name == u"cellXfs")
                inCellFormats = true;
            else if (name == u"cellStyleXfs" || name == u"dxfs")
                inCellFormats = false;
            else if (name == u"xf" && inCellFormats) {
                const int id = part.attribute("numFmtId").toInt();
                // One flag per cellXfs entry, in order: the third xf sets index 2, which a cell
                // with s="2" looks up.
                m_dateStyles.push_back(isBuiltInDateFormat(id)
                                       || std::find(customDateFormats.begin(), customDateFormats.end(), id)
                                              != customDateFormats.end());
            }
        }
    }

    QByteArray dateText(const QString& serial) const
    {
        // A value that is not a number, or lies outside 1..LastSerialDay, is returned as written.
        // The fraction is dropped, so 45000.75 counts as 45000 days. In the 1900 system, serial 2
        // gives 1900-01-01. The ISO form matches the yyyy-MM-dd date format.
        bool ok = false;
        const double days = serial.toDouble(&ok);
        if (!ok || days < 1 || days > LastSerialDay)
            return serial.toUtf8();
        const QDate base = m_date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
        return base.addDays(qint64(days)).toString(Qt::ISODate).toUtf8();
    }

    QByteArray cellValue(const QString& type, const QString& style, const QString& value, const QString& inlineText) const
    {
        // Inline strings give their text. Shared strings are looked up by index and come back
        // empty when the index is bad or out of range. Numbers with a date style become ISO dates.
        // Every other type, and any number without a date style, keeps its raw value text.
        if (type == u"inlineStr")
            return inlineText.toUtf8();
        if (type == u"s") {
            bool ok = false;
            const qsizetype index = value.toLongLong(&ok);
            return ok && index >= 0 && index < qsizetype(m_sharedStrings.size()) ? m_sharedStrings[size_t(index)] : QByteArray();
        }
        if (type.isEmpty() || type == u"n") {
            bool ok = false;
            const qsizetype styleIndex = style.toLongLong(&ok);
            if (ok && styleIndex >= 0 && styleIndex < qsizetype(m_dateStyles.size()) && m_dateStyles[size_t(styleIndex)])
                return dateText(value);
        }
        return value.toUtf8();
    }

    std::vector<std::vector<QByteArray>> readSheet(const QByteArray& data, const QString& name)
    {
        XmlPart part(data, name, m_context);
        // characterOffset is reported against the part's size in bytes.
        m_context.restartProgress(data.size());
        std::vector<std::vector<QByteArray>> rows;
        while (part.nextStart()) {
            if (part.xml().name() == u"row") {
                bool ok = false;
                const qsizetype number = part.attribute("r").toLongLong(&ok);
                // r is 1-based; without it, the row goes right after the last one. Rows may skip
                // numbers but never go back. r="5" after two rows resizes to five, with the rows
                // in between left empty, so index+1 is always the sheet row number. A repeated or
                // smaller r, or one at MostRows or beyond, is refused.
                const qsizetype index = ok ? number - 1 : qsizetype(rows.size());
                if (index < qsizetype(rows.size()) || index >= XlsxSheet::MostRows)
                    m_context.fail(QStringLiteral("riga %1 del foglio fuori posto o oltre il limite di %2 righe")
                                       .arg(number)
                                       .arg(XlsxSheet::MostRows));
                rows.resize(size_t(index) + 1);
            } else if (part.xml().name() == u"c") {
                // A cell met before any row element gets a row of its own.
                if (rows.empty())
                    rows.emplace_back();
                readCell(part, rows.back());
            }
            m_context.reportProgress(part.xml().characterOffset());
        }
        return rows;
    }

    void readCell(XmlPart& part, std::vector<QByteArray>& row)
    {
        const QString reference = part.attribute("r");
        // Without r, a cell takes the column after the row's current last one. With r, the letters
        // decide, and a later cell may overwrite an earlier one in the same column.
        const int column = reference.isEmpty() ? int(row.size()) : columnOf(reference);
        if (column < 0 || column >= XlsxSheet::MostColumns)
            m_context.fail(QStringLiteral("cella «%1» oltre il limite di %2 colonne").arg(reference).arg(XlsxSheet::MostColumns));
        const QString type = part.attribute("t");
        const QString style = part.attribute("s");
        QString value;
        QString inlineText;
        int depth = 1;
        // v and is are read whole by text(), which consumes their end tags, so they leave depth
        // unchanged. Other children raise depth and their end lowers it, and the closing tag of
        // the cell ends the loop.
        while (depth > 0 && !part.xml().atEnd()) {
            const QXmlStreamReader::TokenType token = part.xml().readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (part.xml().name() == u"v")
                    value = part.text();
                else if (part.xml().name() == u"is")
                    inlineText = part.text();
                else
                    ++depth;
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
            }
        }
        // Any gap before the column is filled with empty cells.
        if (row.size() <= size_t(column))
            row.resize(size_t(column) + 1);
        row[size_t(column)] = cellValue(type, style, value, inlineText);
    }

    XlsxPackage m_package;
    ReadContext& m_context;
    bool m_date1904 = false;
    QString m_firstSheetId;
    std::vector<QByteArray> m_sharedStrings;
    std::vector<bool> m_dateStyles;
};
}  // namespace

// The whole sheet is unpacked and parsed here; next only walks the stored rows.
XlsxSheet::XlsxSheet(QByteArrayView bytes, ReadContext& context) : m_rows(WorkbookReader(bytes, context).rows()) {}

bool XlsxSheet::next(SheetRow& row)
{
    if (m_next >= m_rows.size())
        return false;
    // line is the 1-based sheet row number, because readSheet keeps skipped rows as empty entries.
    row.line = int(m_next) + 1;
    row.cells.assign(m_rows[m_next].begin(), m_rows[m_next].end());
    ++m_next;
    return true;
}
