/*
 * Builds a database from the delivered schema plus one settings row, opens it and sets
 * gPrintCharSize; tests then add account and movement rows as raw SQL, open the list window after
 * setting the gListMode and gListTitle globals, and read back the queries the log records.
 */
#pragma once
// A program directory with the delivered schema and settings, the database
// open, and the list window's process-wide values at their start state.
#include "AppFixture.h"

#include "core/AppGlobals.h"
#include "lists/frmGeneralGrid.h"

#include <QFile>

#include <memory>

class ListFixture : public AppFixture {
protected:
    ListFixture()
    {
        QFile schema(QStringLiteral(ZW_SOURCE_DIR "/app/data/schema.sql"));
        // EXPECT rather than ASSERT: if the schema cannot be opened the test is marked failed, but
        // the constructor goes on and runs whatever readAll returns.
        EXPECT_TRUE(schema.open(QIODevice::ReadOnly));
        sql(schema.readAll().constData());
        sql("insert into settings (mnemocode, value) values ('INTESTAZ', 'Studio Rossi');");
        OpenDb();
        gPrintCharSize = 7;
    }

    void addAccount(int id, const char* name, const char* holders)
    {
        // Name and holders go into quoted SQL literals as given, so they must contain no single
        // quote; Nome and both timestamps are the same fixed text for every account.
        sql(QStringLiteral("insert into Anagrafica (ANAGRAFICAID, Cognome, Nome, Indirizzo, NoteAnagrafica, DateTimeCreated, "
                           "DateTimeLastUpdated) values (%1, '%2', 'IT60X0542811101000000123456', '%3', 'nota', "
                           "'2024-01-02 00:00:00', '2024-03-05 14:07:09')")
                .arg(id).arg(QString::fromUtf8(name), QString::fromUtf8(holders)).toUtf8().constData());
    }
    void addMovement(int id, int account, const char* amount, const char* causale = "Bonifico")
    {
        // The amount is inserted unquoted, so it must be a numeric SQL literal such as "-12.50";
        // causale is quoted like the account's text.
        sql(QStringLiteral("insert into Pagamenti (PagamentiID, ANAGRAFICAID, DataPagamento, DataValuta, Causale, Importo, "
                           "NotePagamento, DateTimeCreated, DateTimeLastUpdated) values (%1, %2, '2024-03-05 00:00:00', "
                           "'2024-03-06 00:00:00', '%3', %4, '', '2024-03-05 10:00:00', '2024-03-05 10:00:00')")
                .arg(id).arg(account).arg(QString::fromUtf8(causale), QString::fromUtf8(amount)).toUtf8().constData());
    }

    std::unique_ptr<frmGeneralGrid> openList(const QString& mode, const QString& title = QStringLiteral("Elenco"))
    {
        // Both globals are set before the window is constructed and stay set after it is gone.
        gListMode = mode;
        gListTitle = title;
        return std::make_unique<frmGeneralGrid>();
    }

    // True when a window of the class was really shown.
    bool opened(const QString& className) { return forms->shown.contains(className); }

    QStringList queriesLogged() const
    {
        QStringList queries;
        for (const QByteArray& line : logBytes().split('\n')) {
            // 19 is the length of the marker, so "10:00 Opening Recordset: select 1\r" yields
            // "select 1", with the trailing carriage return of a CRLF log chopped off.
            const qsizetype at = line.indexOf("Opening Recordset: ");
            if (at >= 0)
                queries << QString::fromLatin1(line.mid(at + 19)).chopped(line.endsWith('\r') ? 1 : 0);
        }
        return queries;
    }
};
