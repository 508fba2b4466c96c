#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// One run of the zwimage tool: its exit code (-1 when it did not exit
// normally) and what it printed.
struct ToolRun {
    int exitCode;
    QString out;
    QString err;
};

inline ToolRun zwimage(const QStringList& arguments, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ZWIMAGE_PATH), arguments);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}
