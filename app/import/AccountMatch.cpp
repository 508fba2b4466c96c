/*
 * Finds which Anagrafica row a statement or a command-line argument names, reading each row's key,
 * Cognome as the name and Nome as the IBAN. Comparisons go through compact(), so blanks, dashes
 * and case do not matter. A statement with an IBAN matches only that IBAN. One with just an
 * account number matches an IBAN equal to it or, from six characters up, an IBAN ending with it.
 * onlyMatch turns any ambiguity into no answer, and createAccountFromStatement stores the code in
 * Nome, so a later knownAccounts reads it back as the IBAN.
 */
#include "import/AccountMatch.h"

#include "core/storage/SqliteConnection.h"
#include "core/basRegistering.h"

#include <QDateTime>

namespace {
// Account numbers shorter than this are too likely to end some other IBAN.
constexpr int ShortestAccountNumber = 6;

// Letters and digits only, upper case: "it60 x054-2811" reads "IT60X0542811".
QString compact(const QString& text)
{
    QString kept;
    for (const QChar c : text)
        if (c.isLetterOrNumber())
            kept += c.toUpper();
    return kept;
}

bool accountMatches(const KnownAccount& known, const StatementAccount& account)
{
    // An account with no IBAN stored never matches anything.
    const QString iban = compact(known.iban);
    if (iban.isEmpty())
        return false;
    if (!account.iban.isEmpty())
        return iban == compact(account.iban);
    const QString number = compact(account.accountNumber);
    // A number of five characters must equal the IBAN; "0542811" (seven characters) also matches
    // an IBAN ending in it.
    return number == iban || (number.size() >= ShortestAccountNumber && iban.endsWith(number));
}

template <class Matches>
std::optional<qint64> onlyMatch(const std::vector<KnownAccount>& accounts, Matches matches)
{
    // No fitting account and two fitting accounts both give nullopt, so the caller cannot tell
    // them apart.
    std::optional<qint64> found;
    for (const KnownAccount& known : accounts) {
        if (!matches(known))
            continue;
        if (found)
            return std::nullopt;  // two accounts fit: the user must say which
        found = known.id;
    }
    return found;
}
}  // namespace

std::vector<KnownAccount> knownAccounts(SqliteConnection& db)
{
    // The column order gives the KnownAccount fields: key, name, IBAN.
    PreparedStatement query = db.prepare(QStringLiteral("select ANAGRAFICAID, Cognome, Nome from Anagrafica order by Cognome"));
    std::vector<KnownAccount> accounts;
    while (query.step())
        accounts.push_back({query.int64At(0), query.textAt(1), query.textAt(2)});
    return accounts;
}

std::optional<qint64> accountOfStatement(const std::vector<KnownAccount>& accounts, const StatementAccount& account)
{
    if (account.iban.isEmpty() && account.accountNumber.isEmpty())
        return std::nullopt;
    return onlyMatch(accounts, [&](const KnownAccount& known) { return accountMatches(known, account); });
}

std::optional<qint64> accountOfArgument(const std::vector<KnownAccount>& accounts, const QString& ibanOrKey)
{
    bool isKey = false;
    // A whole number is tried as a key first; if no row has that key, the text still goes on to
    // the IBAN and name tests.
    const qint64 key = ibanOrKey.trimmed().toLongLong(&isKey);
    if (isKey)
        if (const auto byKey = onlyMatch(accounts, [&](const KnownAccount& known) { return known.id == key; }))
            return byKey;
    const QString wanted = compact(ibanOrKey);
    if (wanted.isEmpty())
        return std::nullopt;
    if (const auto byIban = onlyMatch(accounts, [&](const KnownAccount& known) { return compact(known.iban) == wanted; }))
        return byIban;
    // The name is compared trimmed and without regard to case, but not compacted.
    return onlyMatch(accounts, [&](const KnownAccount& known) { return known.name.trimmed().compare(ibanOrKey.trimmed(), Qt::CaseInsensitive) == 0; });
}

qint64 createAccountFromStatement(SqliteConnection& db, const StatementAccount& account)
{
    const QString code = account.iban.isEmpty() ? account.accountNumber : account.iban;
    // Without a name in the file, the account is called "Conto " plus its code.
    const QString name = account.name.trimmed().isEmpty() ? QStringLiteral("Conto ") + code : account.name.trimmed();
    PreparedStatement insert = db.prepare(QStringLiteral(
        "insert into Anagrafica (Cognome, Nome, Indirizzo, NoteAnagrafica, TIPOLOGIAID, DateTimeCreated) "
        "values (?, ?, ?, ?, (select min(TIPOLOGIAID) from TipologiaPersone), ?)"));
    insert.bind(1, name).bind(2, code).bind(3, account.name.trimmed()).bind(4, QStringLiteral("Creato dall'importazione di un estratto conto"));
    insert.bind(5, FormattaData(QDateTime::currentDateTime()));
    insert.run();
    // Read right after the insert, so it is the key of the row just added.
    return db.lastInsertRowId();
}
