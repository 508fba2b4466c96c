/*
 * Reads settings, tests whether records exist, and brings the database up to date at start: first
 * the statement list of basAggiornamentiDatabase, once per process, then the report script
 * nuovireport.sql next to the program. Every query goes through the shared connection and gRs of
 * basGeneral; each helper calls OpenDb, resets gRs, opens its query and ends with CloseDb. The
 * report script runs under LimitedChanges over reportistica and settings. Each line it refuses is
 * collected and shown in one message after CloseDb.
 */
#include "core/basGeneralCustom.h"

#include "core/Ansi.h"
#include "core/Diagnostics.h"
#include "core/ProgramDirectory.h"
#include "core/PromptService.h"
#include "core/basAggiornamentiDatabase.h"
#include "core/basGeneral.h"

#include <QFile>
#include <QRegularExpression>

namespace {
bool countAboveZero(const QString& countQuery)
{
    OpenDb();
    gRs = Recordset();
    gRsOpen(countQuery);
    // The count query must name its column conteggio; count(*) always yields one row, so Eof is
    // not tested.
    const bool found = gRs.Fields()[QStringLiteral("conteggio")].Value().toLongLong() > 0;
    CloseDb();
    return found;
}

// One message for every refused line of the report script, the first few named.
QString refusedScriptMessage(const QStringList& refused)
{
    constexpr int NamedLines = 5;
    QString message = QStringLiteral("Istruzioni di nuovireport.sql non eseguite: lo script può modificare soltanto le tabelle "
                                     "reportistica e settings.");
    for (const QString& line : refused.mid(0, NamedLines))
        message += QLatin1Char('\n') + line;
    if (refused.size() > NamedLines)
        message += QStringLiteral("\n(e altre %1)").arg(refused.size() - NamedLines);
    return message;
}

// One statement per line; CR LF, CR alone and LF alone all end a line.
QStringList scriptLines(const QByteArray& bytes)
{
    QString text = fromAnsi(bytes);
    if (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(text.endsWith(QLatin1String("\r\n")) ? 2 : 1);
    // An empty file gives no lines, while a file holding only a line ending gives one empty line.
    if (text.isEmpty() && bytes.isEmpty())
        return {};
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    return text.split(lineEnd);
}
}  // namespace

QString getSetting(const QString& key)
{
    return runReported(basGeneralCustom, "getSetting", [&] {
        OpenDb();
        gRs = Recordset();
        gRsOpen(QStringLiteral("select value from settings where mnemocode='") + key + QStringLiteral("'"));
        // No matching row gives an empty string; with several rows, the first one's value is
        // returned.
        const QString value = gRs.Eof() ? QString() : gRs.Fields()[QStringLiteral("value")].Value().toString();
        CloseDb();
        return value;
    });
}

namespace {
QString existenceQuery(const QString& table, const QString& column, const QString& value, const QString& kind,
                       const QString& excludedColumn, const QString& excludedValue)
{
    QString query = QStringLiteral("select count(*) as conteggio from ") + table + QStringLiteral(" where ") + column;
    // Kind N puts the value in unquoted as a number; any other kind quotes it with doubled
    // apostrophes, so l'una becomes 'l''una'.
    if (kind == QLatin1String("N"))
        query += QStringLiteral(" = ") + value;
    else
        query += QStringLiteral(" = '") + QString(value).replace(QLatin1Char('\''), QLatin1String("''")) + QStringLiteral("'");
    if (!excludedColumn.isEmpty())
        query += QStringLiteral("  and ") + excludedColumn + QStringLiteral(" <>") + excludedValue;
    return query;
}
}  // namespace

bool esisteRecord(const QString& table, const QString& column, const QString& value, const QString& kind,
                  const QString& excludedColumn, const QString& excludedValue)
{
    return runReported(basGeneralCustom, "esisteRecord", [&] {
        return countAboveZero(existenceQuery(table, column, value, kind, excludedColumn, excludedValue));
    });
}

bool esisteRecordSQL(const QString& countQuery)
{
    return recordExistsSQL(countQuery).value_or(false);
}

std::optional<bool> recordExists(const QString& table, const QString& column, const QString& value, const QString& kind)
{
    return runReported(basGeneralCustom, "esisteRecord", [&] {
        return std::optional<bool>(countAboveZero(existenceQuery(table, column, value, kind, QString(), QString())));
    });
}

std::optional<bool> recordExistsSQL(const QString& countQuery)
{
    return runReported(basGeneralCustom, "esisteRecordSQL", [&] { return std::optional<bool>(countAboveZero(countQuery)); });
}

void AggiornaDatabase()
{
    runReported(basGeneralCustom, "AggiornaDatabase", [] {
        // The list is built only once per process: a later call finds it filled and returns.
        if (gNumAggiornamenti != 0)
            return;
        inizializzaAggiornamentiDatabase();
        OpenDb();
        // Each statement runs through its own gDbExecute, so one that fails is reported and the
        // rest still run.
        for (int slot = 1; slot <= gNumAggiornamenti; ++slot)
            gDbExecute(gAggiornamenti[size_t(slot)]);
        CloseDb();
    });
}

bool databaseLacksUpgradeTables()
{
    return runReported(basGeneralCustom, "databaseLacksUpgradeTables", [] {
        OpenDb();
        // When the file could not be opened, no table is reported missing.
        if (!gDbConnection || !gDbConnection->isOpen())
            return false;
        PreparedStatement exists =
            gDbConnection->prepare(QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = ? collate nocase"));
        for (const QString& table : tablesCreatedByUpgradeList()) {
            exists.bind(1, table);
            const bool found = exists.step() && exists.int64At(0) > 0;
            exists.reset();
            // The prepared query is reset after each table so it can be bound again; the first
            // missing table ends the search.
            if (!found)
                return true;
        }
        return false;
    });
}

QString reportScriptPath() { return programDirectory() + QStringLiteral("nuovireport.sql"); }

QStringList reportScriptTables() { return {QStringLiteral("reportistica"), QStringLiteral("settings")}; }

void AggiornaReportistica()
{
    runReported(basGeneralCustom, "AggiornaReportistica", [] {
        gAppPath = programDirectory();
        const QString path = reportScriptPath();
        // A missing script means nothing to do, with no message.
        if (!esisteFile(path))
            return;
        QFile script(path);
        if (!script.open(QIODevice::ReadOnly))
            throw AppError(ErrorNumber::PathFileAccess);
        const QByteArray bytes = script.readAll();
        if (script.error() != QFileDevice::NoError)
            throw AppError(ErrorNumber::PathFileAccess);
        script.close();
        OpenDb();
        // The script delivers reports and settings; any other change is
        // refused, so a stray line cannot touch the user's data.
        QStringList refused;
        {
            // The limit lives in this block so it ends before CloseDb and before the message is
            // shown.
            const LimitedChanges limit(gDbConnection.get(), reportScriptTables());
            const QStringList lines = scriptLines(bytes);
            for (int i = 0; i < lines.size(); ++i) {
                // A line counts as refused when the limit's counter grew while it ran; lines are
                // numbered from 1 in the message.
                const int refusedBefore = limit.refused();
                gDbExecute(lines[i]);
                if (limit.refused() > refusedBefore)
                    refused << QStringLiteral("riga %1: %2").arg(i + 1).arg(lines[i]);
            }
        }
        CloseDb();
        if (!refused.isEmpty())
            MyMsgBox(refusedScriptMessage(refused), MsgBoxStyle::Exclamation, QStringLiteral("Vantrelo"));
    });
}

bool isSpecialFunction(const QString& code)
{
    const QString functions = QStringLiteral("[") + getSetting(QStringLiteral("SPECIALFUNCTIONS")) + QStringLiteral("]");
    // This is a plain case-sensitive substring test: with the setting X1][X2 the text is [X1][X2],
    // so both [X2] and X1 are found.
    return functions.contains(code, Qt::CaseSensitive);
}
