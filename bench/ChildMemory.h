#pragma once
// Peak memory of a piece of work, measured in a child process: the bench
// program runs itself again with a flag, the child does the work once and
// ends, and the parent reads the child's peak resident memory. Call it
// before any other child process has run (the reading is the largest child
// so far).
#include <QProcess>
#include <QString>

#include <sys/resource.h>

// The child's peak resident memory divided by budgetBytes; ends the run
// when the child fails.
inline double childPeakMemoryRatio(const char* program, const char* childFlag, double budgetBytes)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QString::fromLocal8Bit(program), {QString::fromLatin1(childFlag)});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        qFatal("memory run failed");
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_maxrss) * 1024 / budgetBytes;
}
