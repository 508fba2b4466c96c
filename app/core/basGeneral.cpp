/*
 * Holds the single process-wide SQLite connection and the shared result set gRs, together with
 * text, file and window helpers used to build SQL and place forms. OpenDb creates the connection
 * on first use and keeps it; later calls return at once, and CloseDb only closes gRs, so the
 * connection stays open between uses. Callers follow the pattern OpenDb, then gRsOpen or
 * gDbExecute, then read gRs, then CloseDb. AprieAggiornaDb opens first and then runs the schema
 * upgrades and the report script, in that order. Each public routine runs inside runReported under
 * its module and routine name.
 */
#include "core/basGeneral.h"

#include "core/Diagnostics.h"
#include "core/LocaleConversions.h"
#include "core/NoReplaceFile.h"
#include "core/ProgramDirectory.h"
#include "core/PromptService.h"
#include "core/basGeneralCustom.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QWidget>

#include <cstdio>

std::unique_ptr<SqliteConnection> gDbConnection;
Recordset gRs;
QString gAppPath;
QString gDbFileName;
QString gDbPath;

namespace {
const QString DbFileName = QStringLiteral("vantrelo.db3");

void requireConnection()
{
    // Raises ObjectNotSet before any use of the connection, so a query issued before OpenDb fails
    // as a reported error rather than a null dereference.
    if (!gDbConnection)
        throw AppError(ErrorNumber::ObjectNotSet);
}

void unloadMainWindow()
{
    // Closes every top-level window named frmMain; a failed database open ends the main window
    // this way.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("frmMain"))
            window->close();
}
}  // namespace

QString databasePath() { return programDirectory() + DbFileName; }

void OpenDb()
{
    runReported(basGeneral, "OpenDb", [] { OpenSqlLiteDb(); });
}

void OpenSqlLiteDb()
{
    runReported(basGeneral, "OpenSqlLiteDb", [] {
        // Only the first call builds the connection; the object stays set even when the open below
        // fails, so later calls do not retry within the process.
        if (gDbConnection)
            return;
        gDbConnection = std::make_unique<SqliteConnection>();
        gAppPath = programDirectory();
        gDbFileName = DbFileName;
        gDbPath = databasePath();
        try {
            // An AppError from open is shown to the user and closes the main window; it is not
            // passed on to the caller.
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
        // Only the result set is closed; the connection remains open for the next query.
        gRs.Close();
    } catch (const AppError&) {
        // closing an empty or already closed result set is normal
    }
}

void gRsOpen(const QString& query)
{
    runReported(basGeneral, "gRsOpen", [&] {
        requireConnection();
        // Replaces whatever gRs held, so a caller still reading an earlier result must finish with
        // it first.
        gRs = gDbConnection->openRecordset(query);
        addToLog(QStringLiteral("Opening Recordset: ") + query);
    });
}

QStringList gRsFieldNames(const QString& query)
{
    return runReported(basGeneral, "gRsFieldNames", [&] {
        requireConnection();
        return gDbConnection->columnNames(query);
    });
}

bool gDbExecute(const QString& statement, qint64* rowsAffected)
{
    // Zeroed before running, so the caller reads 0 when the statement fails or raises.
    if (rowsAffected)
        *rowsAffected = 0;
    return runReported(basGeneral, "gDbExecute", [&] {
        requireConnection();
        const bool ran = gDbConnection->execute(statement);
        if (ran && rowsAffected)
            *rowsAffected = gDbConnection->changes();
        // Logged after running, whether or not SQLite accepted the statement.
        addToLog(QStringLiteral("Executing: ") + statement);
        return ran;
    });
}

void AprieAggiornaDb()
{
    runReported(basGeneral, "AprieAggiornaDb", [] {
        // The connection must exist before the upgrade list and then the report script run against
        // it.
        OpenDb();
        AggiornaDatabase();
        AggiornaReportistica();
    });
}

void ReleaseDbConnection()
{
    // The result set is emptied before the connection goes, so none outlives it.
    gRs = Recordset();
    gDbConnection.reset();
}

bool BackupDatabase(const QString& targetPath)
{
    return runReported(basGeneral, "BackupDatabase", [&] {
        requireConnection();
        return writeWithoutReplacing(targetPath, [](const QString& temporaryPath) { return gDbConnection->backupTo(temporaryPath); });
    });
}

QString backupFilePath(const QString& folder, const QDateTime& moment)
{
    const QString plain = folder + gDbFileName;
    if (!QFileInfo::exists(plain))
        return plain;
    const QFileInfo name(gDbFileName);
    // Example: with vantrelo.db3 already in the folder, the name becomes
    // vantrelo-yyyyMMdd-HHmmss.db3 filled from moment, then the same with -2, -3 and so on until a
    // free one is found.
    const QString stamped = folder + name.completeBaseName() + moment.toString(QStringLiteral("-yyyyMMdd-HHmmss"));
    const QString suffix = QLatin1Char('.') + name.suffix();
    QString path = stamped + suffix;
    for (int copy = 2; QFileInfo::exists(path); ++copy)
        path = stamped + QLatin1Char('-') + QString::number(copy) + suffix;
    return path;
}

QString Pad(const QString& text)
{
    // Doubles every apostrophe for a quoted SQL literal: l'una becomes l''una.
    return runReported(basGeneral, "Pad", [&] { return StringReplace(text, QStringLiteral("'"), QStringLiteral("''")); });
}

QString PutTicksIn(QString& list)
{
    return runReported(basGeneral, "PutTicksIn", [&] {
        // Example: a,b, c becomes a, b,  c, then a, b, c once the double space is cut, then a',
        // 'b', 'c, and finally 'a', 'b', 'c'; the argument itself is overwritten with the result.
        QString quoted = StringReplace(list, QStringLiteral(","), QStringLiteral(", "));
        quoted = StringReplace(quoted, QStringLiteral("  "), QStringLiteral(" "));
        quoted = StringReplace(quoted, QStringLiteral(", "), QStringLiteral("', '"));
        list = QLatin1Char('\'') + quoted + QLatin1Char('\'');
        return list;
    });
}

QString StringReplace(const QString& source, const QString& find, const QString& replacement)
{
    return runReported(basGeneral, "StringReplace", [&] {
        QString s = source;
        if (find.isEmpty())
            return s;
        // Matching ignores case, and the next search starts after the inserted text, so a
        // replacement that contains find, as ' to '', does not loop.
        qsizetype p = s.indexOf(find, 0, Qt::CaseInsensitive);
        while (p >= 0) {
            s = s.left(p) + replacement + s.mid(p + find.size());
            p = s.indexOf(find, p + replacement.size(), Qt::CaseInsensitive);
        }
        return s;
    });
}

QString Punto(const QVariant& value)
{
    // Every comma becomes a point, so 3,5 gives 3.5.
    return runReported(basGeneral, "Punto", [&] { return value.toString().replace(QLatin1Char(','), QLatin1Char('.')); });
}

QString PutSpacesInLabels(const QString& name)
{
    return runReported(basGeneral, "PutSpacesInLabels", [&] {
        // Capitals are the codes 65 to 96 of the code page: A to Z and the six signs after Z.
        const auto isCapital = [](QChar c) { return c.unicode() >= 65 && c.unicode() <= 96; };
        QString spaced;
        for (qsizetype i = 0; i < name.size(); ++i) {
            // A space goes before a capital only when the previous character is not one:
            // NomeCliente gives Nome Cliente, while IDCliente stays whole.
            if (i > 0 && isCapital(name[i]) && !isCapital(name[i - 1]))
                spaced += QLatin1Char(' ');
            spaced += name[i];
        }
        return spaced;
    });
}

bool esisteFile(const QString& path)
{
    const QFileInfo info(path);
    // A folder at the path counts as no file.
    return info.exists() && !info.isDir();
}

bool APIFileCopy(const QString& existingPath, const QString& newPath, bool failIfExists)
{
    return runReported(basGeneral, "APIFileCopy", [&] {
        if (!esisteFile(existingPath))
            return false;
        const auto copyInto = [&](const QString& temporaryPath) {
            // The temporary file is removed first because QFile::copy does not overwrite an
            // existing file.
            QFile::remove(temporaryPath);
            return QFile::copy(existingPath, temporaryPath);
        };
        if (failIfExists)
            return writeWithoutReplacing(newPath, copyInto);
        // Without failIfExists the copy goes to newPath.copy and is renamed to newPath only once
        // complete; a failed copy removes the staging file.
        const QString staging = newPath + QStringLiteral(".copy");
        if (!copyInto(staging)) {
            QFile::remove(staging);
            return false;
        }
        return std::rename(QFile::encodeName(staging).constData(), QFile::encodeName(newPath).constData()) == 0;
    });
}

void CenterForm(QWidget* form)
{
    runReported(basGeneral, "CenterForm", [&] {
        const QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
        const QRect area = screen->geometry();
        // Half the spare space goes on each side: a 1920 wide screen and an 800 wide frame give
        // 560; a frame wider than the screen gives a negative offset.
        const qint64 left = intDiv(area.width() - form->frameGeometry().width(), 2);
        const qint64 top = intDiv(area.height() - form->frameGeometry().height(), 2);
        form->move(area.left() + int(left), area.top() + int(top));
    });
}
