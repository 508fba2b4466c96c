#pragma once
// The one error type of the application: a number and a description, as the
// error reports show them.
#include <QString>

#include <stdexcept>

// Error numbers the application raises itself (the classic run-time numbers).
namespace ErrorNumber {
constexpr int InvalidProcedureCall = 5;
constexpr int OutOfMemory = 7;
constexpr int SubscriptOutOfRange = 9;
constexpr int DivisionByZero = 11;
constexpr int TypeMismatch = 13;
constexpr int FileNotFound = 53;
constexpr int PathFileAccess = 75;
constexpr int ObjectNotSet = 91;
constexpr int InvalidUseOfNull = 94;
constexpr int CannotCreateObject = 429;
constexpr int NoCurrentRecord = 3021;
constexpr int OperationNotAllowed = 3251;
constexpr int ItemNotFound = 3265;
constexpr int ObjectClosed = 3704;
}

// The standard text of an error number above; empty for other numbers.
QString errorDescription(int number);

class AppError : public std::runtime_error {
public:
    // The number with its standard text.
    explicit AppError(int number) : AppError(number, errorDescription(number)) {}
    AppError(int number, const QString& description)
        : std::runtime_error(description.toStdString()), m_number(number), m_description(description) {}

    // The standard text followed by what it is about ("...: 12").
    static AppError about(int number, const QString& detail)
    {
        return AppError(number, errorDescription(number) + QStringLiteral(": ") + detail);
    }

    int number() const { return m_number; }
    const QString& description() const { return m_description; }

private:
    int m_number;
    QString m_description;
};
