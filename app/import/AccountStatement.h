#pragma once
// The movements a file holds for one account: its statements for that
// account joined in file order, with the first opening balance and the
// last closing one. A file with several statements of one account (camt
// with several Stmt, MT940 with several :20: blocks) is one import.
#include "import/Statement.h"

#include <vector>

struct AccountStatement {
    StatementAccount account;
    StatementBalance opening;
    StatementBalance closing;
    std::vector<StatementEntry> entries;

    // The file's own name of the account, for messages: IBAN, else number, else name.
    QString accountLabel() const;
};

// One AccountStatement per account the file names, in order of first
// appearance; the file's statements are moved out of it.
std::vector<AccountStatement> statementsByAccount(StatementFile&& file);
