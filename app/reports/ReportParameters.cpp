/*
 * Asks a report's one or two questions through the input box and turns each answer into SQL text,
 * stored in m_values under its placeholder names. apply then puts those texts into the stored SQL.
 * ask must run before apply, because apply replaces only names that have an entry. ask clears the
 * map first, so no answer from an earlier report reaches the next one.
 */
#include "reports/ReportParameters.h"

#include "core/Diagnostics.h"
#include "core/LocaleConversions.h"
#include "core/PromptService.h"
#include "core/basGeneral.h"
#include "core/basRegistering.h"
#include "lists/TypedAmount.h"
#include "lists/controls/ZeltHelper.h"

#include <algorithm>

namespace {
const QString Title = QStringLiteral("Vantrelo");
// apply tries these names in this order at each '['. No name here is a prefix of another, because
// each differs before its closing bracket, so at most one can match at any position.
const QStringList Placeholders = {QStringLiteral("[P1]"),   QStringLiteral("[P1+1M]"), QStringLiteral("[P1+1A]"),
                                  QStringLiteral("[P1ARR]"), QStringLiteral("[P2]"),    QStringLiteral("[P2+1M]"),
                                  QStringLiteral("[P2+1A]")};

// The trimmed answer; empty when the user cancelled.
QString answerTo(const QString& prompt) { return ZeltHelper::InputText(prompt, Title).trimmed(); }

void refuse(const QString& message) { MyMsgBox(message, MsgBoxStyle::Exclamation, Title); }

QString placeholder(const QString& base, const char* suffix) { return base + QString::fromLatin1(suffix); }

}  // namespace

bool ReportParameters::ask(const ReportSlot& slot)
{
    m_values.clear();
    // The second question is asked only after the first is answered; an empty or refused first
    // answer ends ask at once.
    if (slot.numparametri > 0 && !askParameter(1, slot.tipopar1, slot.promptpar1))
        return false;
    if (slot.numparametri > 1 && !askParameter(2, slot.tipopar2, slot.promptpar2))
        return false;
    return true;
}

bool ReportParameters::askParameter(int number, const QString& type, const QString& prompt)
{
    // The base has no closing bracket, so placeholder can append "]", "+1M]" or "+1A]" to it. For
    // example, number 2 gives "[P2", and from that "[P2]" and "[P2+1M]".
    const QString base = QStringLiteral("[P%1").arg(number);
    const QString question = QStringLiteral("Inserisci ") + prompt;
    if (type == QLatin1String("DATAMESE"))
        return askMonth(base, question);
    if (type == QLatin1String("DATAPRECISA"))
        return askDate(base, question,
                       number == 1 ? QStringLiteral("Formato data non valida") : QStringLiteral("Formato della data non valido"));
    // This type asks two dates only as the first parameter. As the second it matches no branch and
    // asks nothing. Its two answers fill [P1] and [P1ARR] only, with no +1M or +1A forms.
    if (type == QLatin1String("DUEDATEPRECISE") && number == 1)
        return askTwoDates();
    if (type == QLatin1String("STRINGA"))
        return askText(base, question);
    if (type == QLatin1String("NUMERICO"))
        return askNumber(base, question);
    return true;  // a type of its own asks nothing and leaves its placeholders
}

bool ReportParameters::askMonth(const QString& base, const QString& prompt)
{
    const QString answer = answerTo(prompt);
    if (answer.isEmpty())
        return false;
    // A month typed as MM/AAAA becomes its first day.
    const auto date = parseLocaleDate(QStringLiteral("01/") + answer);
    if (!date) {
        refuse(QStringLiteral("Formato del mese non valido"));
        return false;
    }
    // Stores the first day of the month, along with the same day one month and one year later.
    setDate(base, *date);
    return true;
}

bool ReportParameters::askDate(const QString& base, const QString& prompt, const QString& refusal)
{
    const QString answer = answerTo(prompt);
    if (answer.isEmpty())
        return false;
    const auto date = parseLocaleDate(answer);
    if (!date) {
        refuse(refusal);
        return false;
    }
    setDate(base, *date);
    return true;
}

bool ReportParameters::askTwoDates()
{
    const QString refusal = QStringLiteral("Formato data non valida");
    const QString start = answerTo(QStringLiteral("Inserisci la data di partenza (GG/MM/AAAA)"));
    if (start.isEmpty())
        return false;
    const auto startDate = parseLocaleDate(start);
    if (!startDate) {
        refuse(refusal);
        return false;
    }
    const QString end = answerTo(QStringLiteral("Inserisci la data di arrivo (GG/MM/AAAA)"));
    if (end.isEmpty())
        return false;
    const auto endDate = parseLocaleDate(end);
    if (!endDate) {
        refuse(refusal);
        return false;
    }
    m_values[QStringLiteral("[P1]")] = FormattaData(*startDate);
    m_values[QStringLiteral("[P1ARR]")] = FormattaData(*endDate);
    return true;
}

bool ReportParameters::askText(const QString& base, const QString& prompt)
{
    const QString answer = answerTo(prompt);
    if (answer.isEmpty())
        return false;
    // Text fills only the plain placeholder and gets no +1M or +1A forms.
    m_values[placeholder(base, "]")] = Pad(answer);
    return true;
}

bool ReportParameters::askNumber(const QString& base, const QString& prompt)
{
    const QString answer = answerTo(prompt);
    if (answer.isEmpty())
        return false;
    const auto number = sqlNumber(answer);
    if (!number) {
        refuse(QStringLiteral("Formato numerico non valido"));
        return false;
    }
    // The answer is stored as the text sqlNumber built, not as the user typed it.
    m_values[placeholder(base, "]")] = *number;
    return true;
}

void ReportParameters::setDate(const QString& base, const QDateTime& date)
{
    m_values[placeholder(base, "]")] = FormattaData(date);
    m_values[placeholder(base, "+1M]")] = FormattaData(date.addMonths(1));
    m_values[placeholder(base, "+1A]")] = FormattaData(date.addYears(1));
}

QString ReportParameters::apply(const QString& sql) const
{
    QString result;
    result.reserve(sql.size());
    qsizetype at = 0;
    // Copies the SQL unchanged up to each '['. At each '[' it looks for an answered name starting
    // there. On a match it appends the answer and resumes after the name. Otherwise it copies the
    // '[' alone and searches on from the next character. For example, with [P1] answered,
    // "a[x][P1]" becomes "a[x]" followed by the answer.
    while (at < sql.size()) {
        const qsizetype open = sql.indexOf(QLatin1Char('['), at);
        if (open < 0)
            break;
        result += QStringView(sql).sliced(at, open - at);
        at = open;
        const auto known = std::find_if(Placeholders.begin(), Placeholders.end(), [&](const QString& name) {
            return m_values.contains(name) && QStringView(sql).sliced(open).startsWith(name);
        });
        if (known == Placeholders.end()) {
            result += QLatin1Char('[');
            ++at;
            continue;
        }
        result += m_values.value(*known);
        at += known->size();
    }
    // Copies the rest after the last stop as is; when the text has no '[', this is the whole text.
    result += QStringView(sql).sliced(at);
    return result;
}

std::optional<QString> ReportParameters::sqlNumber(const QString& answer)
{
    // The forms an amount takes in the movement editor, written the same way.
    const auto value = parseTypedAmount(answer);
    // An empty optional when parseTypedAmount finds no amount; otherwise the value as
    // sqlNumberText writes it.
    return value ? std::optional<QString>(sqlNumberText(*value)) : std::nullopt;
}
