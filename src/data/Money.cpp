/*
 * Applies the money rules: it checks amounts against MaxAmount, formats and labels them by the
 * working currency, and converts between pesetas and euros with regional::Round. FromTyped parses
 * with regional::ToNumber, converts through FromValue and checks both results again, since a
 * storable euro amount can give pesetas beyond the limit.
 */
#include "data/Money.h"

#include "data/Regional.h"

#include <cmath>

namespace hacendo::money {

namespace {

double finiteOrZero(double v) {
    return std::isfinite(v) ? v : 0;
}

} // namespace

bool StorableAmount(double amount) {
    return std::isfinite(amount) && std::fabs(amount) <= MaxAmount;
}

QString AmountTooLargeText(double amount, const QString& place) {
    // Amounts below 1e18 are shown with thousands separators and cents; larger or non-finite ones
    // use a short scientific form such as 1e+20.
    const QString shown = std::isfinite(amount) && std::fabs(amount) < 1e18
                              ? regional::Format(amount, u"###,###,##0.00")
                              : QString::number(amount, 'g', 6);
    return QStringLiteral("El importe %1 %2 no se puede guardar: Hacendo guarda importes de "
                          "hasta 999.999.999.999,99, en pesetas y en euros.")
        .arg(shown, place);
}

bool IsPesetas(const Currency& c) {
    // Only an exact capital P means pesetas; p or any other value means euros.
    return c.WorkingCurrency == QLatin1String("P");
}

QString AmountFormat(const Currency& c) {
    return IsPesetas(c) ? QStringLiteral("###,###,###,##0") : QStringLiteral("###,###,##0.00");
}

QString FormatAmount(double amount, const Currency& c) {
    return regional::Format(amount, AmountFormat(c));
}

QString AmountHeading(const Currency& c) {
    return IsPesetas(c) ? QStringLiteral("Pesetas") : QStringLiteral("Importe");
}

QString AmountField(const Currency& c) {
    return IsPesetas(c) ? QStringLiteral("importe") : QStringLiteral("euro");
}

int AmountColumn(const Currency& c, int pesetasColumn, int euroColumn) {
    return IsPesetas(c) ? pesetasColumn : euroColumn;
}

double EurosOf(double pesetas, double rate) {
    // A zero rate gives 0 instead of an infinite quotient; at 166.386, 1000 pesetas is 6.0101…,
    // which rounds to 6.01.
    if (rate == 0)
        return 0;
    return regional::Round(finiteOrZero(pesetas / rate), 2);
}

double PesetasOf(double euros, double rate) {
    // A zero rate already gives 0, and an overflow becomes 0; 6.01 euros at 166.386 is 999.98,
    // which rounds to 1000.
    return regional::Round(finiteOrZero(euros * rate), 0);
}

Amounts FromValue(double amount, const Currency& c) {
    if (IsPesetas(c))
        return {amount, EurosOf(amount, c.EuroRate)};
    return {PesetasOf(amount, c.EuroRate), amount};
}

std::optional<Amounts> FromTyped(QStringView typed, const Currency& c) {
    const auto amount = regional::ToNumber(typed);
    if (!amount || !StorableAmount(*amount))
        return std::nullopt;
    const Amounts both = FromValue(*amount, c);
    if (!StorableAmount(both.pesetas) || !StorableAmount(both.euros))
        return std::nullopt;
    return both;
}

} // namespace hacendo::money
