/*
 * Reads dates of a fixed set of forms from raw bytes. A form name is looked up once in Forms; read
 * then keeps the first blank-free word, splits it at exactly two separators, checks field widths
 * and digits, and builds a QDate. The result is null for any mismatch and for impossible days such
 * as the 31st of a 30-day month. Two-digit years go through yearFromTwoDigits around the current
 * year.
 */
#include "import/DateText.h"

#include <array>

namespace {
constexpr int YearsAhead = 20;  // a two-digit year up to this far in the future is this century's
constexpr int Century = 100;

struct DateForm {
    const char* name;
    char separator;
    bool yearFirst;
    int yearDigits;
};
constexpr std::array<DateForm, 5> Forms{{
    {"dd/MM/yyyy", '/', false, 4},
    {"dd/MM/yy", '/', false, 2},
    {"dd.MM.yyyy", '.', false, 4},
    {"dd-MM-yyyy", '-', false, 4},
    {"yyyy-MM-dd", '-', true, 4},
}};

const DateForm* formNamed(const QString& name)
{
    for (const DateForm& form : Forms)
        if (name == QLatin1StringView(form.name))
            return &form;
    return nullptr;
}

}  // namespace

std::optional<int> digitsValue(QByteArrayView text)
{
    // Empty text and any non-digit, a sign or blank included, give nullopt.
    if (text.isEmpty())
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool isTabularDateForm(const QString& form) { return formNamed(form) != nullptr; }

QStringList tabularDateForms()
{
    QStringList names;
    for (const DateForm& form : Forms)
        names.append(QLatin1StringView(form.name));
    return names;
}

int yearFromTwoDigits(int twoDigits, int thisYear)
{
    // Years fall in the window from thisYear−80 to thisYear+20. With thisYear 2025, 40 gives 2040
    // and 46 gives 2046, which is more than 20 ahead, so it becomes 1946.
    int year = thisYear - thisYear % Century + twoDigits;
    if (year > thisYear + YearsAhead)
        year -= Century;
    else if (year <= thisYear + YearsAhead - Century)
        year += Century;
    return year;
}

QDate parseTabularDate(QByteArrayView text, const QString& formName)
{
    return TabularDateReader(formName).read(text);
}

TabularDateReader::TabularDateReader(const QString& form) : m_form(formNamed(form)) {}

QDate TabularDateReader::read(QByteArrayView text) const
{
    const DateForm* form = static_cast<const DateForm*>(m_form);
    if (!form)
        return {};
    // Leading blanks are skipped and everything from the next blank on is dropped, so a trailing
    // time such as " 10:30" does not stop the date.
    while (!text.isEmpty() && text.front() == ' ')
        text = text.sliced(1);
    const qsizetype blank = text.indexOf(' ');
    if (blank >= 0)
        text = text.first(blank);
    const qsizetype first = text.indexOf(form->separator);
    const qsizetype second = first < 0 ? -1 : text.indexOf(form->separator, first + 1);
    // Exactly two separators: fewer, or a third one, gives a null date.
    if (second < 0 || text.indexOf(form->separator, second + 1) >= 0)
        return {};
    const QByteArrayView parts[] = {text.first(first), text.sliced(first + 1, second - first - 1), text.sliced(second + 1)};
    const QByteArrayView yearText = form->yearFirst ? parts[0] : parts[2];
    const QByteArrayView dayText = form->yearFirst ? parts[2] : parts[0];
    // The year needs its exact digit count, while a day or month may have one or two digits, so a
    // single-digit day is accepted.
    if (yearText.size() != form->yearDigits || dayText.size() > 2 || parts[1].size() > 2)
        return {};
    const std::optional<int> year = digitsValue(yearText);
    const std::optional<int> month = digitsValue(parts[1]);
    const std::optional<int> day = digitsValue(dayText);
    if (!year || !month || !day)
        return {};
    // The current year is read once per process and reused for every date.
    static const int thisYear = QDate::currentDate().year();
    const int fullYear = form->yearDigits == 2 ? yearFromTwoDigits(*year, thisYear) : *year;
    // A month or day out of range makes QDate null, which callers treat as "not a date".
    return QDate(fullYear, *month, *day);
}
