#pragma once
// How a CSV/TSV file or an xlsx sheet maps onto movements. The user confirms
// it, the import saves it under a name and offers it again for a file whose
// header has the same signature.
#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

enum class ColumnRole { Ignore, BookingDate, ValueDate, Description, Amount, Debit, Credit, DebitCreditMark, Currency, Reference };

struct TabularMapping {
    QString encoding;        // "UTF-8", "UTF-16LE", "UTF-16BE", "windows-1252" (ignored for xlsx)
    QChar separator;         // ';' ',' '\t' '|' (ignored for xlsx)
    int headerRow = 0;       // 0-based index of the header line; lines above it are skipped
    QString dateFormat;      // "dd/MM/yyyy", "dd/MM/yy", "dd.MM.yyyy", "dd-MM-yyyy", "yyyy-MM-dd"
    QChar decimalMark;       // ',' or '.'
    std::vector<ColumnRole> roles;  // one per header column
    QStringList header;             // the header cells as the file writes them

    QString headerSignature() const;  // identifies a header (normalised cells) to offer a saved mapping again
    QString toJson() const;
    static std::optional<TabularMapping> fromJson(const QString& json);  // refuses anything malformed

    bool operator==(const TabularMapping&) const = default;
};
