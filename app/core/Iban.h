#pragma once
// The ISO 13616 check of an IBAN: two letters of the country, two check
// digits and up to 30 letters and digits, whose number read with the first
// four characters moved to the end (letters as 10 to 35) leaves 1 over 97.
// Spaces and letter case do not matter.
#include <QString>

bool isValidIban(const QString& text);
