#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

// One run of the zwcall tool: its exit code (-1 when it crashed or hung),
// its output and the output's JSON object.
struct CallRun {
    int exitCode;
    QString out;
    QString err;
    QJsonObject json;
};

inline CallRun zwcall(const QStringList& arguments)
{
    constexpr int PatienceMs = 60000;
    QProcess process;
    process.start(QStringLiteral(ZWCALL_PATH), arguments);
    if (!process.waitForFinished(PatienceMs)) {
        process.kill();
        process.waitForFinished();
        return {-1, {}, {}, {}};
    }
    const QByteArray out = process.readAllStandardOutput();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(out),
            QString::fromUtf8(process.readAllStandardError()), QJsonDocument::fromJson(out).object()};
}
