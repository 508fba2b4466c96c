/*
 * Owns the one SQLite connection and the shared result set gRs. OpenDb builds the connection on
 * first use and keeps it, and CloseDb closes only gRs. gRsOpen and gDbExecute reach the connection
 * through openDbConnection, which raises ObjectNotSet until the connection exists. AprieAggiornaDb
 * opens and then applies the upgrade list and the report script, in that order.
 */
#include "core/basGeneral.h"

#include "core/Diagnostics.h"
#include "core/ProgramDirectory.h"
#include "core/PromptService.h"
#include "core/basGeneralCustom.h"

#include <QApplication>
#include <QWidget>

std::unique_ptr<SqliteConnection> gDbConnection;
Recordset gRs;
QString gAppPath;
QString gDbFileName;
QString gDbPath;

namespace {
const QString DbFileName = QStringLiteral("vantrelo.db3");

void unloadMainWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("frmMain"))
            window->close();
}
}  // namespace

QString databasePath() { return programDirectory() + DbFileName; }

SqliteConnection& openDbConnection()
{
    if (!gDbConnection)
        throw AppError(ErrorNumber::ObjectNotSet);
    return *gDbConnection;
}

void OpenDb()
{
    runReported(basGeneral, "OpenDb", [] { OpenSqlLiteDb(); });
}

void OpenSqlLiteDb()
{
    runReported(basGeneral, "OpenSqlLiteDb", [] {
        if (gDbConnection)
            return;
        gDbConnection = std::make_unique<SqliteConnection>();
        gAppPath = programDirectory();
        gDbFileName = DbFileName;
        gDbPath = databasePath();
        try {
            // An AppError from a failed open is shown and closes the frmMain window; the caller
            // gets no error.
            gDbConnection->open(gDbPath);
        } catch (const AppError&) {
            MyMsgBox(QStringLiteral("Impossibile connettersi al database"), MsgBoxStyle::Critical, QStringLiteral("Vantrelo"));
            unloadMainWindow();
        }
    }, Arming::Always);
}

void CloseDb()
{
    traceProcedure(QStringLiteral("basGeneral"), QStringLiteral("CloseDb"));
    try {
        // The connection itself stays open.
        gRs.Close();
    } catch (const AppError&) {
        // closing an empty or already closed result set is normal
    }
}

void gRsOpen(const QString& query)
{
    runReported(basGeneral, "gRsOpen", [&] {
        gRs = openDbConnection().openRecordset(query);
        addToLog(QStringLiteral("Opening Recordset: ") + query);
    });
}

QStringList gRsFieldNames(const QString& query)
{
    return runReported(basGeneral, "gRsFieldNames", [&] {
        return openDbConnection().columnNames(query);
    });
}

bool gDbExecute(const QString& statement, qint64* rowsAffected)
{
    // Zeroed first, so a failed or raising statement leaves 0.
    if (rowsAffected)
        *rowsAffected = 0;
    return runReported(basGeneral, "gDbExecute", [&] {
        SqliteConnection& connection = openDbConnection();
        const bool ran = connection.execute(statement);
        if (ran && rowsAffected)
            *rowsAffected = connection.changes();
        addToLog(QStringLiteral("Executing: ") + statement);
        return ran;
    });
}

void AprieAggiornaDb()
{
    runReported(basGeneral, "AprieAggiornaDb", [] {
        OpenDb();
        AggiornaDatabase();
        AggiornaReportistica();
    });
}

void ReleaseDbConnection()
{
    // gRs is emptied before the connection goes, so no result set outlives it.
    gRs = Recordset();
    gDbConnection.reset();
}
