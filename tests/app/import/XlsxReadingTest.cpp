// xlsx workbooks as a spreadsheet program writes them (here libxlsxwriter):
// shared or inline strings, numbers, dates stored as serial numbers with a
// date style; and packages that would unpack beyond the bounds.
#include "StatementFiles.h"

#include "import/XlsxSheet.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <array>

namespace {

// This fixture builds the input files with two helpers: a real workbook written by libxlsxwriter,
// and a hand-made zip package.
class XlsxReading : public StatementFiles {
protected:
    // The statement a bank's spreadsheet export holds: an account line, a
    // header, two movements (one date as text), a closing balance.
    QString workbook(const QString& name, bool inlineStrings,
                     std::array<const char*, 4> header = {"Data contabile", "Data valuta", "Descrizione", "Importo"})
    {
        // libxlsxwriter rows are zero-based: row 0 is the account line, row 2 the header, rows 3
        // and 4 the movements, and row 5 the closing balance. That gives headerRow 2 and a first
        // sourceLine of 4 below.
        const QString path = dir.filePath(name);
        lxw_workbook_options options{};
        // libxlsxwriter's constant_memory mode writes strings inline in the sheet instead of in
        // the shared string table, so the loop below covers both ways of storing strings.
        options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
        lxw_workbook* book = workbook_new_opt(path.toUtf8().constData(), &options);
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        lxw_format* date = workbook_add_format(book);
        // Dates are stored as serial numbers. The date number format is what marks these cells as
        // dates.
        format_set_num_format(date, "dd/mm/yyyy");
        lxw_datetime first{2024, 3, 1, 0, 0, 0};
        lxw_datetime second{2024, 3, 2, 0, 0, 0};
        worksheet_write_string(sheet, 0, 0, "Conto IT60X0542811101000000123456", nullptr);
        for (lxw_col_t column = 0; column < 4; ++column)
            worksheet_write_string(sheet, 2, column, header[column], nullptr);
        worksheet_write_datetime(sheet, 3, 0, &first, date);
        worksheet_write_datetime(sheet, 3, 1, &first, date);
        worksheet_write_string(sheet, 3, 2, "Caff\xC3\xA8 & brioche", nullptr);
        worksheet_write_number(sheet, 3, 3, -1234.56, nullptr);
        worksheet_write_datetime(sheet, 4, 0, &second, date);
        // Row 4 has no value-date cell, so that entry's valueDate must stay invalid.
        worksheet_write_string(sheet, 4, 2, "Stipendio", nullptr);
        worksheet_write_number(sheet, 4, 3, 2500, nullptr);
        worksheet_write_string(sheet, 5, 0, "Saldo finale", nullptr);
        worksheet_write_number(sheet, 5, 3, 1265.44, nullptr);
        EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
        return path;
    }

    // A package whose one part is the given text, stored under the name.
    QString package(const QString& name, const std::vector<std::pair<const char*, QByteArray>>& parts)
    {
        const QString path = dir.filePath(name);
        int error = 0;
        zip_t* archive = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(archive, nullptr);
        std::vector<QByteArray> kept;
        for (const auto& [partName, data] : parts) {
            // Each buffer is kept alive in kept, because libzip reads source buffers only when
            // zip_close runs.
            kept.push_back(data);
            zip_source_t* source = zip_source_buffer(archive, kept.back().constData(), zip_uint64_t(kept.back().size()), 0);
            const zip_int64_t index = zip_file_add(archive, partName, source, ZIP_FL_OVERWRITE);
            EXPECT_GE(index, 0);
            zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);  // fast: one part is huge
        }
        EXPECT_EQ(zip_close(archive), 0);
        return path;
    }
};

// The workbook is saved as .dat, so the Xlsx format has to be recognised from the content and not
// from the extension.
TEST_F(XlsxReading, ReadsSharedAndInlineStringsNumbersAndDates)
{
    for (bool inlineStrings : {false, true}) {
        SCOPED_TRACE(inlineStrings ? "inline strings" : "shared strings");
        const ReadResult result = readStatementFile({workbook(QStringLiteral("movimenti.dat"), inlineStrings), std::nullopt, {}});
        const Statement& statement = only(result);
        EXPECT_EQ(result.file.format, StatementFormat::Xlsx);
        EXPECT_EQ(statement.account.iban, QStringLiteral("IT60X0542811101000000123456"));
        ASSERT_EQ(statement.entries.size(), 2u);
        EXPECT_EQ(statement.entries[0].bookingDate, QDate(2024, 3, 1));
        EXPECT_EQ(statement.entries[0].valueDate, QDate(2024, 3, 1));
        EXPECT_EQ(statement.entries[0].text, QString::fromUtf8("Caffè & brioche"));
        EXPECT_EQ(statement.entries[0].amount, -123456);
        // The movement is in zero-based row 3, which is row 4 counted from one.
        EXPECT_EQ(statement.entries[0].sourceLine, 4);
        EXPECT_EQ(statement.entries[1].amount, 250000);
        EXPECT_FALSE(statement.entries[1].valueDate.isValid());
        EXPECT_TRUE(statement.closing.present);
        // The "Saldo finale" row's 1265.44 becomes the closing balance of 126544 cents.
        EXPECT_EQ(statement.closing.amount, 126544);
        EXPECT_EQ(result.mapping->headerRow, 2);
        EXPECT_EQ(result.preview.header.first(), QStringLiteral("Data contabile"));
    }
}

// The same workbook with unknown header names must be refused. It keeps the headerRow and preview,
// and has one Ignore role per column.
TEST_F(XlsxReading, UnknownColumnsAreRefusedWithTheirPreviewAndNoRoleSet)
{
    const ReadResult refused
        = readStatementFile({workbook(QStringLiteral("ignote.xlsx"), false, {"Giorno", "Poi", "Cosa", "Quanto"}), std::nullopt, {}});
    ASSERT_TRUE(refused.error);
    EXPECT_TRUE(refused.error->message.contains(QStringLiteral("non riconosco le colonne")));
    ASSERT_TRUE(refused.mapping);
    EXPECT_EQ(refused.mapping->roles, std::vector<ColumnRole>(4, ColumnRole::Ignore));
    EXPECT_EQ(refused.mapping->headerRow, 2);
    EXPECT_EQ(refused.mapping->decimalMark, QLatin1Char('.'));
    EXPECT_EQ(refused.preview.header, (QStringList{"Giorno", "Poi", "Cosa", "Quanto"}));
    ASSERT_EQ(refused.preview.firstRows.size(), 4u);
    EXPECT_EQ(refused.preview.firstRows[1][2], QString::fromUtf8("Caffè & brioche"));
}

// Each package holds only a workbook part and one sheet part. Each breaks one bound: an oversized
// part, a very high row number, a far column, or XML with an unclosed element. Every case must end
// in an error that names its file.
TEST_F(XlsxReading, RefusesPartsBeyondTheBounds)
{
    const QByteArray workbookXml = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets>"
                                   "<sheet name=\"a\" sheetId=\"1\"/></sheets></workbook>";
    const QByteArray sheetHead = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    QByteArray bomb = sheetHead;
    // The run of spaces pushes the unpacked part past LargestPart, while deflate keeps the archive
    // itself small.
    bomb += QByteArray(XlsxSheet::LargestPart, ' ');
    bomb += "</sheetData></worksheet>";
    const struct {
        const char* name;
        QByteArray sheet;
    } cases[] = {
        {"bomba.xlsx", bomb},
        {"righe.xlsx", sheetHead + "<row r=\"3000000\"><c r=\"A3000000\"><v>1</v></c></row></sheetData></worksheet>"},
        {"colonne.xlsx", sheetHead + "<row r=\"1\"><c r=\"ZZZ1\"><v>1</v></c></row></sheetData></worksheet>"},
        {"rotto.xlsx", sheetHead + "<row r=\"1\"><c r=\"A1\"><v>1</c></row>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = package(QString::fromLatin1(c.name), {{"xl/workbook.xml", workbookXml}, {"xl/worksheets/sheet1.xml", c.sheet}});
        const ReadResult result = readStatementFile({path, std::nullopt, {}});
        ASSERT_TRUE(result.error);
        EXPECT_TRUE(result.error->message.contains(QLatin1StringView(c.name))) << result.error->message.toStdString();
    }
}

}  // namespace
