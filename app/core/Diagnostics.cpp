/*
 * Keeps the procedure trace and the log file, and turns the exception being handled into one error
 * report shown in a message box. runReported calls traceProcedure, which sets gCurrentProcedure
 * and logs it. A failure in a body reaches reportCurrentException, which classifies the exception
 * with currentError and shows it through MyMsgBox, itself run through runReported and logging
 * through addToLog. A counter of reports in progress stops a failure during a report from
 * producing another report. Logging happens only while gLogStatus is exactly "ON", and a write
 * failure switches it to "OFF".
 */
#include "core/Diagnostics.h"

#include "core/Ansi.h"
#include "core/LocaleConversions.h"
#include "core/ProgramDirectory.h"
#include "core/PromptService.h"
#include "core/storage/SqliteConnection.h"

#include <QDateTime>
#include <QFile>

#include <new>

QString gCurrentProcedure;
QString gLogStatus;
bool gErrorTrapping = false;

namespace {
// ReportInProgress raises this count for its lifetime, also when MyMsgBox throws, so it always
// returns to its earlier value.
int reportsInProgress = 0;

class ReportInProgress {
public:
    ReportInProgress() { ++reportsInProgress; }
    ~ReportInProgress() { --reportsInProgress; }
    ReportInProgress(const ReportInProgress&) = delete;
    ReportInProgress& operator=(const ReportInProgress&) = delete;
};

struct ErrorInfo {
    int number;
    QString description;
};

// A log that cannot be written is given up for the rest of the run, so its
// failure is reported once and not at every line that follows.
[[noreturn]] void giveUpLog()
{
    gLogStatus = QStringLiteral("OFF");
    throw AppError(ErrorNumber::PathFileAccess);
}

// Must be called inside a catch block: the bare rethrow re-raises the exception being handled, and
// with none being handled the language calls std::terminate.
bool cancelledByUser()
{
    try {
        throw;
    } catch (const QueryCancelled&) {
        return true;
    } catch (...) {
        return false;
    }
}

// The bad_alloc handler must stay before std::exception, which would otherwise catch it. bad_alloc
// becomes 7, other standard exceptions become 5 with their what() text, and anything else becomes
// 5 with the standard text.
ErrorInfo currentError()
{
    try {
        throw;
    } catch (const AppError& e) {
        return {e.number(), e.description()};
    } catch (const std::bad_alloc&) {
        return {ErrorNumber::OutOfMemory, errorDescription(ErrorNumber::OutOfMemory)};
    } catch (const std::exception& e) {
        return {ErrorNumber::InvalidProcedureCall, QString::fromLocal8Bit(e.what())};
    } catch (...) {
        return {ErrorNumber::InvalidProcedureCall, errorDescription(ErrorNumber::InvalidProcedureCall)};
    }
}
}  // namespace

bool isLogOn() { return gLogStatus == QLatin1String("ON"); }

QString logFilePath() { return programDirectory() + QStringLiteral("socievo20.log"); }

void traceProcedure(const QString& owner, const QString& procedure)
{
    gCurrentProcedure = owner + QStringLiteral("::") + procedure;
    if (isLogOn())
        addToLog(gCurrentProcedure);
}

void addToLog(const QString& message)
{
    if (!isLogOn())
        return;
    // Runs untraced because traceProcedure calls addToLog, and tracing here would recurse.
    // giveUpLog sets the status to OFF before throwing, so the report of that failure writes
    // nothing more to the log.
    runReportedUntraced(basGeneralCustom, "addToLog", [&] {
        QFile log(logFilePath());
        if (!log.open(QIODevice::Append))
            giveUpLog();
        const QDateTime now = QDateTime::currentDateTime();
        // The line holds the short date, the long time and the message, ends in CR LF, and is
        // converted to Windows-1252 by toAnsi.
        const QString line =
            QStringLiteral("[%1 - %2] %3\r\n").arg(shortDateText(now.date()), longTimeText(now.time()), message);
        const QByteArray bytes = toAnsi(line);
        // A short write or a failed flush also gives up the log.
        if (log.write(bytes) != bytes.size() || !log.flush())
            giveUpLog();
    });
}

int MyMsgBox(const QString& prompt, int style, const QString& title)
{
    return runReported(basRegistering, "MyMsgBox", [&] {
        const int button = promptService().messageBox(prompt, style, title);
        // The message is logged after the box has been answered.
        addToLog(QStringLiteral("Showing message: ") + prompt);
        return button;
    });
}

QString errorReportText(const ProcedureOwner& owner, const QString& procedure, int number, const QString& description)
{
    const QString name = QString::fromLatin1(owner.name);
    // For example, 11 and "Divisione per zero" give "11 (Divisione per zero)".
    const QString head = QStringLiteral("%1 (%2)").arg(number).arg(description);
    switch (owner.wording) {
    case ReportWording::Modulo:
        return QStringLiteral("Errore n. %1 nalla procedura %2 del Modulo %3").arg(head, procedure, name);
    case ReportWording::Form:
        return QStringLiteral("Errore n. %1 nalla procedura %2 del Form %3").arg(head, procedure, name);
    case ReportWording::MainForm:
    case ReportWording::PrintModule:
        break;
    }
    // Only MainForm and PrintModule get here, both in English wording: MainForm names a Form,
    // PrintModule a Modulo.
    const QString kind = owner.wording == ReportWording::MainForm ? QStringLiteral("Form") : QStringLiteral("Modulo");
    return QStringLiteral("Error %1 in procedure %2 of %3 %4").arg(head, procedure, kind, name);
}

void reportCurrentException(const ProcedureOwner& owner, const QString& procedure)
{
    if (cancelledByUser())  // the user stopped it: nothing failed
        return;
    const ErrorInfo error = currentError();
    // While another report is being shown, this one is dropped without a message.
    if (reportsInProgress > 0)
        return;
    // The guard keeps the count above zero while MyMsgBox runs, so MyMsgBox's own failures stop at
    // the check above.
    ReportInProgress guard;
    MyMsgBox(errorReportText(owner, procedure, error.number, error.description), MsgBoxStyle::Exclamation,
             QStringLiteral("Vantrelo"));
}
