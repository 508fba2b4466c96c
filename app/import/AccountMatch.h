#pragma once
// Which account of the database a statement is for: the one whose IBAN
// (kept in Anagrafica.Nome) the file names, or whose IBAN ends with the
// account number the file gives. Only a single match counts; otherwise the
// user chooses, or the account is created from the file's data.
#include "import/Statement.h"

#include <QString>

#include <optional>
#include <vector>

class SqliteConnection;

struct KnownAccount {
    qint64 id = 0;
    QString name;  // Cognome, shown as "Denominazione"
    QString iban;  // Nome
};

std::vector<KnownAccount> knownAccounts(SqliteConnection& db);

std::optional<qint64> accountOfStatement(const std::vector<KnownAccount>& accounts, const StatementAccount& account);
// An account named on the command line: its key, its IBAN or its name.
std::optional<qint64> accountOfArgument(const std::vector<KnownAccount>& accounts, const QString& ibanOrKey);

// A new account from what the file says of it; its key.
qint64 createAccountFromStatement(SqliteConnection& db, const StatementAccount& account);
