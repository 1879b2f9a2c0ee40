#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// The money rules. Every amount is kept twice, in whole pesetas and in euros with cents; the
// company's working currency decides which of the two is typed, shown and summed.
namespace hacendo::money {

// The company's choice, from its CONFIG row. "P" means pesetas; any other letter, euros.
struct Currency {
    QString WorkingCurrency = QStringLiteral("E");
    double EuroRate = 166.386; // pesetas in one euro
};

bool IsPesetas(const Currency& c);

// The largest amount stored, in pesetas or in euros, either sign. Within it every amount
// converts to the other currency, shows with its cents and sums over a lifetime of entries
// exactly; beyond it a double no longer holds the cents. Typed amounts and amounts read from
// other files are held to it alike.
inline constexpr double MaxAmount = 999'999'999'999.99;
// Whether the amount is a finite number within MaxAmount.
bool StorableAmount(double amount);
// What the user is told about an amount that is not storable, naming where it was going.
QString AmountTooLargeText(double amount, const QString& place);

// Rule 3: "###,###,###,##0" for pesetas, "###,###,##0.00" for euros.
QString AmountFormat(const Currency& c);
QString FormatAmount(double amount, const Currency& c);
// "Pesetas" or "Importe": the heading of an amount column and the label of an amount box.
QString AmountHeading(const Currency& c);

// Rule 2: the stored amount that is read and summed, "importe" or "euro".
QString AmountField(const Currency& c);
// The position of that field among `pesetasColumn` and `euroColumn` (4 and 5 in the
// journal and history).
int AmountColumn(const Currency& c, int pesetasColumn, int euroColumn);

// Rule 1: the two amounts stored for an amount typed in the working currency; nothing when
// the text is not a number, or when it or its conversion is not storable (MaxAmount). The typed
// amount is kept as typed; the other is converted and rounded, to whole pesetas or to cents. With a
// rate of 0 (or one that gives no finite result) the converted amount is 0: nothing infinite or
// undefined is ever stored.
struct Amounts {
    double pesetas = 0;
    double euros = 0;
};
std::optional<Amounts> FromTyped(QStringView typed, const Currency& c);
Amounts FromValue(double amount, const Currency& c);

double EurosOf(double pesetas, double rate); // rounded to cents
double PesetasOf(double euros, double rate); // rounded to whole pesetas

} // namespace hacendo::money
