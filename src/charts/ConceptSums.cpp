/*
 * Sums entry amounts by concept code and by income or expense over a date range, with one grouped
 * query per table. Codes are kept case-folded, so entries that spell a code in different letter
 * case add into one concept. Sums from two tables are merged with +=. Percent and ShareLabel then
 * turn a concept's amount into a rounded share for a chart label.
 */
#include "charts/ConceptSums.h"

#include "data/Database.h"
#include "data/Regional.h"

#include <cmath>

namespace hacendo::charts {

Sums ConceptSums::of(const QString& code) const {
    // QHash::value gives a zeroed Sums for a code with no entries.
    return m_byCode.value(code.toCaseFolded());
}

ConceptSums& ConceptSums::operator+=(const ConceptSums& other) {
    for (auto it = other.m_byCode.cbegin(); it != other.m_byCode.cend(); ++it) {
        // operator[] inserts a zeroed Sums for a code this side lacks; the keys are already
        // folded.
        Sums& mine = m_byCode[it.key()];
        mine.income += it->income;
        mine.expense += it->expense;
    }
    m_total.income += other.m_total.income;
    m_total.expense += other.m_total.expense;
    return *this;
}

void ConceptSums::add(const QString& code, bool income, double amount) {
    // Codes that differ only in letter case are one concept, whichever way the entries
    // wrote them.
    Sums& sums = m_byCode[code.toCaseFolded()];
    (income ? sums.income : sums.expense) += amount;
    (income ? m_total.income : m_total.expense) += amount;
}

ConceptSums SumByConcept(data::Database& db, const QString& table, const QDate& from,
                         const QDate& to, const money::Currency& currency) {
    // Dates go in as SQL date literals between # marks, and grouping by deb_hab splits each
    // concept's income rows from its expense rows.
    const QString sql =
        QStringLiteral("SELECT [concepto], [deb_hab], SUM([%1]) FROM %2 WHERE [fecha] >=#%3# AND "
                       " [fecha]<=#%4# GROUP BY [concepto], [deb_hab]")
            .arg(money::AmountField(currency), table, regional::SqlDate(from),
                 regional::SqlDate(to));
    ConceptSums sums;
    data::Recordset rows = db.OpenRecordset(sql);
    for (; !rows.Eof(); rows.MoveNext()) {
        // The sum is null when every amount in the group is null; such a group adds nothing.
        if (rows.Fields(2).IsNull())
            continue;
        // Kinds compare in upper case, so "i" counts as income. Rows of any other kind are left
        // out of the total as well.
        const QString kind = rows.Fields(1).Text().toUpper();
        if (kind == QLatin1String("I") || kind == QLatin1String("G"))
            sums.add(rows.Fields(0).Text(), kind == QLatin1String("I"), rows.Fields(2).Number());
    }
    rows.Close();
    return sums;
}

double Percent(double part, double total) {
    // For example, Percent(30, 120) gives 25.
    return total == 0 ? 0 : part * 100 / total;
}

QString ShareLabel(double percent) {
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    const double rounded = std::nearbyint(percent * 100) / 100;
    // A tiny negative share rounds to -0.0; comparing with 0 turns it into plain 0, so no minus
    // sign is shown.
    return regional::Str(rounded == 0 ? 0.0 : rounded);
}

} // namespace hacendo::charts
