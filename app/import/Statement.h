#pragma once
// What a bank statement file says, whatever its format: the account it is
// for, its balances where it gives them, and its movements in file order.
// Readers fill it; the import compares it with the database and writes it.
#include <QDate>
#include <QString>

#include <cstdint>
#include <vector>

// Money as whole cents, signed: a movement out of the account is negative.
using Cents = std::int64_t;

struct StatementBalance {
    bool present = false;
    QDate date;
    Cents amount = 0;
};

struct StatementEntry {
    QDate bookingDate;      // always valid in a read statement
    QDate valueDate;        // null when the file gives none
    Cents amount = 0;
    QString text;           // description, remittance information, :86: text...
    QString bankReference;  // the bank's own identity of the movement; empty when the file has none
    QString currency;       // ISO 4217 code when the file gives one
    int sourceLine = 0;     // line (or record, or entry) of the file it came from, 1-based
};

struct StatementAccount {
    QString iban;           // upper case, no spaces; empty when the file names none
    QString accountNumber;  // the file's own account identification when it is not an IBAN
    QString currency;
    QString name;           // holder or account name where given
};

struct Statement {
    StatementAccount account;
    StatementBalance opening;
    StatementBalance closing;
    std::vector<StatementEntry> entries;
};

enum class StatementFormat { Tabular, Xlsx, Camt, Ofx, Mt940, Cbi };

struct StatementFile {
    StatementFormat format = StatementFormat::Tabular;
    QString formatName;  // as shown to the user: "CSV", "Excel (xlsx)", "camt.053.001.02", "OFX 2", "MT940", "CBI"
    std::vector<Statement> statements;  // several for camt files with more than one Stmt, MT940 with several :20: blocks
};
