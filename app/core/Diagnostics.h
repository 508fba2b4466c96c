#pragma once
// Procedure trace, log file and error reports. Every procedure runs its body
// through runReported, naming itself once; a failure inside it is shown as
// one error report and the procedure returns the empty value of its type.
#include "core/AppError.h"

#include <QString>

#include <type_traits>
#include <utility>

extern QString gCurrentProcedure;
extern QString gLogStatus;
extern bool gErrorTrapping;

bool isLogOn();  // gLogStatus is exactly "ON"

void traceProcedure(const QString& owner, const QString& procedure);
void addToLog(const QString& message);
int MyMsgBox(const QString& prompt, int style, const QString& title);

QString logFilePath();

// Which of the four report wordings a module or window uses.
enum class ReportWording {
    Modulo,       // "... nalla procedura P del Modulo M"
    Form,         // "... nalla procedura P del Form F"
    MainForm,     // "Error ... in procedure P of Form frmMain"
    PrintModule,  // "Error ... in procedure P of Modulo basPrintPreview"
};

struct ProcedureOwner {
    const char* name;
    ReportWording wording;
};

// Windows whose every procedure reports its failures even before error
// trapping is switched on, and procedures that do the same on their own.
enum class Arming { WhileTrapping, Always };

QString errorReportText(const ProcedureOwner& owner, const QString& procedure, int number, const QString& description);

// Shows the report for the exception being handled. A failure while a report
// is being shown (the log or the message box itself failing) is dropped, so
// reporting never feeds on itself. A query the user cancelled is no failure
// and shows nothing.
void reportCurrentException(const ProcedureOwner& owner, const QString& procedure);

// The report without the entry trace, for the one procedure that cannot
// trace itself: addToLog, which the trace calls.
template <class Body>
auto runReportedUntraced(const ProcedureOwner& owner, const char* procedure, Body&& body,
                         Arming arming = Arming::WhileTrapping) -> std::invoke_result_t<Body>
{
    using Result = std::invoke_result_t<Body>;
    if (!gErrorTrapping && arming != Arming::Always)
        return body();
    try {
        return body();
    } catch (...) {
        reportCurrentException(owner, QString::fromLatin1(procedure));
    }
    if constexpr (!std::is_void_v<Result>)
        return Result{};
}

template <class Body>
auto runReported(const ProcedureOwner& owner, const char* procedure, Body&& body, Arming arming = Arming::WhileTrapping)
    -> std::invoke_result_t<Body>
{
    traceProcedure(QString::fromLatin1(owner.name), QString::fromLatin1(procedure));
    return runReportedUntraced(owner, procedure, std::forward<Body>(body), arming);
}

// Owners shared by several files.
inline constexpr ProcedureOwner basGeneral{"basGeneral", ReportWording::Modulo};
inline constexpr ProcedureOwner basGeneralCustom{"basGeneralCustom", ReportWording::Modulo};
inline constexpr ProcedureOwner basRegistering{"basRegistering", ReportWording::Modulo};
inline constexpr ProcedureOwner basAggiornamentiDatabase{"basAggiornamentiDatabase", ReportWording::Modulo};
