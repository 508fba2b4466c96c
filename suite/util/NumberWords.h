#pragma once

#include <QString>

#include <optional>

// Numbers spelt in words, from their decimal text, with the fixed word tables
// and spacing of the utility class (words end in a space in English).
namespace NumberWords {

// English: the integer part, then " point " and the fraction part read as a
// whole number when the text has a full stop. None when a part is no number.
std::optional<QString> english(const QString& numberText);

// Indonesian: the leading number of the integer part (spaces ignored), then
// " koma " and one digit word per fraction character; double spaces
// collapsed, first letter capitalised. Empty for a negative integer part.
// `spoken` is the thread's number-words flag, set once a word from ten up is made.
QString indonesian(const QString& numberText, bool& spoken);

} // namespace NumberWords
