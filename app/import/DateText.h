#pragma once
// Dates as statement files write them.
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// The tabular date forms, by their mapping names: "dd/MM/yyyy", "dd/MM/yy",
// "dd.MM.yyyy", "dd-MM-yyyy", "yyyy-MM-dd".
bool isTabularDateForm(const QString& form);
QStringList tabularDateForms();

// A date in one of those forms; a time after a blank is ignored. Null when
// the text is not such a date.
QDate parseTabularDate(QByteArrayView text, const QString& form);

// The same for many dates of one form, without looking the form up each time.
class TabularDateReader {
public:
    explicit TabularDateReader(const QString& form);
    QDate read(QByteArrayView text) const;

private:
    const void* m_form;  // the form's description; null when the name is unknown
};

// A two-digit year on a window around today: at most twenty years ahead,
// otherwise in the past century.
int yearFromTwoDigits(int twoDigits, int thisYear);

// Digits only, exactly count of them, as a number; nullopt otherwise.
std::optional<int> digitsValue(QByteArrayView text);
