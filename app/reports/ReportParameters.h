#pragma once
// The questions a stored report asks before it runs, and the placeholders
// of its SQL that the answers fill in. Answers become SQL values only: text
// with its apostrophes doubled, numbers checked and written with a decimal
// point, dates in the database's own form.
#include "core/AppGlobals.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <optional>

class ReportParameters {
public:
    // Asks the questions of the slot through the input box. False when an
    // answer was empty (cancel, no message) or refused (after its message).
    bool ask(const ReportSlot& slot);

    // The stored SQL with every answered placeholder replaced; placeholders
    // without an answer stay. The inserted answers are not searched again,
    // so an answer cannot bring in a placeholder of its own.
    QString apply(const QString& sql) const;

    const QMap<QString, QString>& values() const { return m_values; }

    // A number typed in the user's locale written as an SQL number
    // ("100,5" becomes 100.5); nothing unless the whole text is a number.
    static std::optional<QString> sqlNumber(const QString& answer);

private:
    bool askParameter(int number, const QString& type, const QString& prompt);
    bool askMonth(const QString& base, const QString& prompt);
    bool askDate(const QString& base, const QString& prompt, const QString& refusal);
    bool askTwoDates();
    bool askText(const QString& base, const QString& prompt);
    bool askNumber(const QString& base, const QString& prompt);
    void setDate(const QString& base, const QDateTime& date);

    QMap<QString, QString> m_values;  // placeholder, e.g. "[P1+1M]" -> its SQL text
};
