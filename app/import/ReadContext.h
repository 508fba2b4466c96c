#pragma once
// What every reader needs besides the bytes: the file's name for its
// messages and the caller's progress callback, which may cancel. A reader
// that cannot go on throws StatementReadFailure; the entry point turns it
// into the one error of the result.
#include "import/Statement.h"
#include "import/StatementReadError.h"

#include <QString>
#include <QtGlobal>

#include <functional>

struct StatementReadFailure {
    StatementReadError error;
};

class ReadContext {
public:
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    ReadContext(QString fileName, Progress progress, qint64 total);

    const QString& fileName() const { return m_fileName; }
    // Refuses the file: "Il file «name» ... : what", with the line where it helps.
    [[noreturn]] void fail(const QString& what, int line = 0) const;
    // The same message, for a refusal that still hands back what was read.
    StatementReadError refusal(const QString& what, int line = 0) const;
    // Tells the caller how far the reading is (now and then, not at every
    // call); throws the cancellation when the caller says stop.
    void reportProgress(qint64 done);
    // A reader that goes over its data twice (a sheet: unpacked, then rows)
    // measures the second pass in its own unit.
    void restartProgress(qint64 total);
    // Refuses a file with more movements than any statement holds, before
    // one more is added to the statement.
    void checkRoomForEntry(const Statement& statement, int line) const;

    static constexpr qsizetype MostEntries = 5'000'000;

private:
    QString m_fileName;
    Progress m_progress;
    qint64 m_total;
    qint64 m_nextReport = 0;
};
