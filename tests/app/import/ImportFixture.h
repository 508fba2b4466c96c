/*
 * Sets up a database with two accounts and helpers that build entries dated in March 2026, plan an
 * import against the database, and write the rows the plan ticks. Tests build entries with entry,
 * plan or import them, then read an account back with movements, whose "day amount text" rows let
 * a whole account be compared with one list.
 */
#pragma once
// The delivered schema with two accounts, and statements built in the test:
// plan an import against the database and write what it ticks.
#include "../../support/ListFixture.h"

#include "import/ImportPlan.h"
#include "import/ImportWriter.h"

#include <QStringList>

class ImportFixture : public ListFixture {
protected:
    static constexpr qint64 Account = 1;
    static constexpr qint64 OtherAccount = 2;

    void SetUp() override
    {
        addAccount(int(Account), "Conto principale", "Mario Rossi");
        addAccount(int(OtherAccount), "Conto risparmi", "Mario Rossi");
    }

    static StatementEntry entry(int day, Cents amount, const char* text, const char* reference = "")
    {
        StatementEntry e;
        e.bookingDate = QDate(2026, 3, day);
        // The value date is always the day after booking, e.g. day 31 gives 1 April.
        e.valueDate = e.bookingDate.addDays(1);
        e.amount = amount;
        e.text = QString::fromUtf8(text);
        e.bankReference = QString::fromUtf8(reference);
        return e;
    }

    ImportPlan plan(const std::vector<StatementEntry>& entries, qint64 account = Account)
    {
        return planImport(*gDbConnection, account, entries);
    }

    // Plans and writes the ticked rows; the import's id.
    qint64 import(const std::vector<StatementEntry>& entries, qint64 account = Account, const char* file = "estratto.csv")
    {
        const ImportPlan planned = plan(entries, account);
        // The hash is "hash-" plus the file name, so two imports under one name share a hash and
        // different names never do.
        return writeImport(*gDbConnection, {QString::fromUtf8(file), QStringLiteral("CSV"), QStringLiteral("hash-") + QString::fromUtf8(file)},
                           entries, planned)
            .importId;
    }

    // The account's movements as "day amount text", in date order.
    QStringList movements(qint64 account = Account) const
    {
        QStringList rows;
        // substr(…, 9, 2) takes the day from the stored date text, e.g. '2026-03-05 00:00:00'
        // gives 05; the ordering keeps rows of one day stable.
        const QString all = scalar(QStringLiteral("select group_concat(r, '|') from (select substr(DataPagamento, 9, 2) || ' ' || "
                                                  "printf('%.2f', Importo) || ' ' || Causale as r from Pagamenti where ANAGRAFICAID = %1 "
                                                  "order by DataPagamento, Importo, Causale)")
                                       .arg(account)
                                       .toUtf8()
                                       .constData());
        return all == QLatin1String("<none>") || all.isEmpty() ? QStringList() : all.split(QLatin1Char('|'));
    }
    QString count(const char* query) const { return scalar(query); }
};
