/*
 * Merges a file's statements into one group per account, two statements sharing an account when
 * both their IBAN and account number are equal; the groups keep the order in which each account
 * first appears.
 */
#include "import/AccountStatement.h"

#include <algorithm>

namespace {
bool sameAccount(const StatementAccount& a, const StatementAccount& b)
{
    return a.iban == b.iban && a.accountNumber == b.accountNumber;
}
}  // namespace

QString AccountStatement::accountLabel() const
{
    if (!account.iban.isEmpty())
        return account.iban;
    if (!account.accountNumber.isEmpty())
        return account.accountNumber;
    return account.name;
}

std::vector<AccountStatement> statementsByAccount(StatementFile&& file)
{
    std::vector<AccountStatement> groups;
    for (Statement& statement : file.statements) {
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const AccountStatement& g) { return sameAccount(g.account, statement.account); });
        if (group == groups.end()) {
            // The first statement's opening balance is the group's; a later present closing
            // replaces the earlier one, so the last one stays.
            groups.push_back({statement.account, statement.opening, {}, {}});
            group = std::prev(groups.end());
        }
        if (group->account.name.isEmpty())
            group->account.name = statement.account.name;
        if (statement.closing.present)
            group->closing = statement.closing;
        // An empty group takes the whole vector; otherwise entries are moved to its end, keeping
        // file order.
        if (group->entries.empty())
            group->entries = std::move(statement.entries);
        else
            std::move(statement.entries.begin(), statement.entries.end(), std::back_inserter(group->entries));
    }
    file.statements.clear();
    return groups;
}
