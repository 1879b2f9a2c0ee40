#pragma once

#include "data/Money.h"

#include <QDate>
#include <QHash>
#include <QString>

namespace hacendo::data {
class Database;
}

namespace hacendo::charts {

// Income and expense of one concept, or of every concept together.
struct Sums {
    double income = 0;
    double expense = 0;
};

// The sums of a date range by concept code, and over all entries of the range.
class ConceptSums {
public:
    // The sums of one concept; codes compare letter case aside, as the tables compare them.
    // A code without entries in the range sums to 0.
    Sums of(const QString& code) const;
    const Sums& total() const { return m_total; }

    // Adds what another table holds.
    ConceptSums& operator+=(const ConceptSums& other);

private:
    friend ConceptSums SumByConcept(data::Database&, const QString&, const QDate&, const QDate&,
                                    const money::Currency&);
    void add(const QString& code, bool income, double amount);

    QHash<QString, Sums> m_byCode; // by the code case-folded
    Sums m_total;
};

// The sums of the entries of `table` ("apuntes" or "hisapun") dated from `from` to `to`, both
// included, in the working currency's amount field. One grouped query serves every concept.
ConceptSums SumByConcept(data::Database& db, const QString& table, const QDate& from,
                         const QDate& to, const money::Currency& currency);

// The share of a part in a total, in percent; 0 when the total is 0.
double Percent(double part, double total);

// A share as a point's label: rounded to two decimals, halves to the even neighbour, written
// as a number field reads as text ("75", "33,33").
QString ShareLabel(double percent);

} // namespace hacendo::charts
