// Amounts and dates written with the regional formats: 10,000, 100,000 and 1,000,000 values
// through Format with the pattern given on every call, and through a NumberFormat/DateFormat
// kept by the caller; beside the bare conversions the C library and Qt offer for the same
// values (snprintf "%.2f" made a QString, QString::number), which know no grouping.
#include "Timing.h"
#include "data/Regional.h"

#include <QDate>
#include <QString>
#include <cstdio>
#include <functional>
#include <vector>

using namespace hacendo;

namespace {} // namespace

int main() {
    const QString pattern = QStringLiteral("###,###,##0.00");
    std::printf("values     | Format(v, pattern) | kept NumberFormat | snprintf %%.2f | "
                "QString::number | Format(date) | kept DateFormat | QDate::toString\n");
    for (const int count : {10000, 100000, 1000000}) {
        std::vector<double> amounts(static_cast<size_t>(count));
        std::vector<QDate> dates(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            // Amounts as a journal holds them: cents, a few million at most, some negative.
            amounts[size_t(i)] = double((i * 7919LL) % 500000000 - 20000000) / 100.0;
            dates[size_t(i)] = QDate(1996, 1, 1).addDays(i % 11000);
        }
        qsizetype sink = 0;
        const int runs = count >= 1000000 ? 3 : 5;
        const double format = bench::Best(runs, [&] {
            for (double v : amounts)
                sink += regional::Format(v, pattern).size();
        });
        const regional::NumberFormat amount(pattern);
        const double kept = bench::Best(runs, [&] {
            for (double v : amounts)
                sink += amount(v).size();
        });
        const double printf = bench::Best(runs, [&] {
            char buf[64];
            for (double v : amounts) {
                const int n = std::snprintf(buf, sizeof buf, "%.2f", v);
                sink += QString::fromLatin1(buf, n).size();
            }
        });
        const double number = bench::Best(runs, [&] {
            for (double v : amounts)
                sink += QString::number(v, 'f', 2).size();
        });
        const double formatDate = bench::Best(runs, [&] {
            for (const QDate& d : dates)
                sink += regional::Format(d, u"dd/mm/yyyy").size();
        });
        const regional::DateFormat date(u"dd/mm/yyyy");
        const double keptDate = bench::Best(runs, [&] {
            for (const QDate& d : dates)
                sink += date(d).size();
        });
        const double qtDate = bench::Best(runs, [&] {
            for (const QDate& d : dates)
                sink += d.toString(u"dd/MM/yyyy").size();
        });
        std::printf("%10d | %15.1f ms | %14.1f ms | %10.1f ms | %12.1f ms | %9.1f ms | %12.1f ms "
                    "| %12.1f ms\n",
                    count, format, kept, printf, number, formatDate, keptDate, qtDate);
        if (sink == 0)
            return 1;
    }
    return 0;
}
