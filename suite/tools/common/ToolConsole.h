#pragma once
// What the command-line tools share on the console: their exit codes, how a
// line reaches a standard stream, how a failure is reported.
#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace ToolConsole {

enum ExitCode { ExitOk = 0, ExitFailure = 1, ExitUsage = 2 };

// A line of text on a standard stream (UTF-8, as Qt's local encoding is here).
inline void printLine(FILE* stream, const QString& text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stream);
}

// The tool's name before every message of its own on stderr.
inline const char* toolName = "";

inline void printProblem(const QString& message)
{
    printLine(stderr, QLatin1String(toolName) + QStringLiteral(": ") + message);
}

inline int fail(const QString& message, ExitCode code = ExitFailure)
{
    printProblem(message);
    return code;
}

inline QString unknownOption(const QString& option)
{
    return QStringLiteral("unknown option %1").arg(option);
}

// Names the tool in its messages. Qt's own notices (platform set-up) are not
// the user's concern; failures still show.
inline void setUp(const char* name)
{
    toolName = name;
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            printProblem(message);
    });
}

} // namespace ToolConsole
