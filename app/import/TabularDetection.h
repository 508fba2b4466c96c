#pragma once
// What a tabular file does not say and the reader must find out: its
// encoding, and from its first rows the separator, the header row, what each
// column holds, the date form and the decimal mark.
#include "import/SheetRows.h"
#include "import/TabularMapping.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct TextEncoding {
    QString name;            // as in TabularMapping::encoding
    qsizetype bomLength = 0;
};

// UTF-8 or UTF-16 by their byte order mark, UTF-8 when the bytes are valid
// UTF-8, otherwise Windows-1252.
TextEncoding detectEncoding(QByteArrayView bytes);
// Offset of the first byte that is not valid UTF-8, or -1.
qsizetype firstInvalidUtf8(QByteArrayView bytes);

// The role a header cell names, from Italian and English header words.
ColumnRole roleOfHeader(const QString& cell);
std::vector<ColumnRole> rolesOfHeader(const QStringList& header);
// A header names at least a booking date and an amount (signed, or debit/credit).
bool namesMovements(const std::vector<ColumnRole>& roles);
// Header cells compared without case, accents, punctuation or extra blanks.
QString normalizedHeaderCell(const QString& cell);

// Header row, roles, date form and decimal mark from the first rows; the
// caller fills encoding and separator. Nullopt when no header is recognised.
std::optional<TabularMapping> detectLayout(SheetRows& rows, bool windows1252);

// The best layout over the separators a CSV file may use.
std::optional<TabularMapping> detectDelimitedLayout(const std::function<std::unique_ptr<SheetRows>(char)>& sheetFor,
                                                    bool windows1252);

// For a header no word of which is known: the widest of the first rows is
// taken as the header, the date form and decimal mark come from the cells
// below it, and every role is Ignore for the user to set. The caller fills
// the encoding; the separator is the one giving the widest header.
TabularMapping layoutWithoutRoles(SheetRows& rows, bool windows1252);
TabularMapping delimitedLayoutWithoutRoles(const std::function<std::unique_ptr<SheetRows>(char)>& sheetFor,
                                           bool windows1252);
