#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// How the suggestions compare texts: "nomina" is "NÓMINA". One place for the folding, so the
// rules, the learner and the proposal of a rule agree.
namespace hacendo::import {

// The text with its accents taken off its letters (á → a, ñ → n, ç → c), case kept.
QString WithoutAccents(QStringView text);
// The text without accents and in one letter case: what two texts are compared by.
QString Folded(QStringView text);

} // namespace hacendo::import

namespace hacendo::import {

// The words of a text as the suggestions read it: folded, of three letters or more; numbers,
// dates, card numbers and references (anything holding a digit) are dropped.
QStringList Words(QStringView text);

} // namespace hacendo::import
