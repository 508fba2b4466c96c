/*
 * Builds the refusal messages shown to the user and throws them, and throttles the progress
 * callback, whose false answer cancels the read.
 */
#include "import/ReadContext.h"

#include <utility>

namespace {
constexpr int ReportsPerFile = 100;  // progress is told about once per percent
}

ReadContext::ReadContext(QString fileName, Progress progress, qint64 total)
    : m_fileName(std::move(fileName)), m_progress(std::move(progress)), m_total(total)
{
}

StatementReadError ReadContext::refusal(const QString& what, int line) const
{
    // A line of 0 or less leaves the line number out of the message.
    const QString message = line > 0
        ? QStringLiteral("Impossibile importare il file «%1»: riga %2, %3").arg(m_fileName).arg(line).arg(what)
        : QStringLiteral("Impossibile importare il file «%1»: %2").arg(m_fileName, what);
    return {message, line};
}

void ReadContext::fail(const QString& what, int line) const { throw StatementReadFailure{refusal(what, line)}; }

void ReadContext::reportProgress(qint64 done)
{
    if (!m_progress || done < m_nextReport)
        return;
    // The next report comes a hundredth of the total later, and at least one unit on. With
    // 1,000,000 bytes the callback runs about every 10,000; with a total under 100 it runs at
    // every unit.
    m_nextReport = done + qMax<qint64>(1, m_total / ReportsPerFile);
    if (!m_progress(done, m_total))
        throw StatementReadFailure{StatementReadError{QStringLiteral("Importazione annullata."), 0}};
}

void ReadContext::restartProgress(qint64 total)
{
    m_total = total;
    // Resetting to 0 makes the next reportProgress call report at once.
    m_nextReport = 0;
}

void ReadContext::checkRoomForEntry(const Statement& statement, int line) const
{
    // The cap counts the entries of one statement and is checked before each push.
    if (qsizetype(statement.entries.size()) >= MostEntries)
        fail(QStringLiteral("più di %1 movimenti in un file").arg(MostEntries), line);
}
