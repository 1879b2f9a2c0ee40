#include "TempFolder.h"

#include "analysis/ConceptSummary.h"
#include "books/EntryQueries.h"
#include "books/MonthFigures.h"
#include "charts/YearSums.h"
#include "forecast/Forecast.h"

#include <gtest/gtest.h>

using namespace hacendo;
using books::Book;

namespace {

// Older and restored files carry the marks in lower case: "i" and "g" are income and expense
// in every sum the program shows, as "I" and "G" are; any other mark is in none.
class LowerCaseMarksTest : public test::StateFixture {
protected:
    LowerCaseMarksTest() {
        // March 2004: in each book 10 of income and 4 of expense under LUZ, half of each in
        // lower case, and a row with an unknown mark that no sum counts.
        qint64 n = 0;
        for (const char* table : {"apuntes", "hisapun"}) {
            addEntry(table, ++n, QDate(2004, 3, 1), "LUZ", "luz", 0, 5, "I");
            addEntry(table, ++n, QDate(2004, 3, 2), "LUZ", "luz", 0, 5, "i");
            addEntry(table, ++n, QDate(2004, 3, 3), "luz", "luz", 0, 2, "G");
            addEntry(table, ++n, QDate(2004, 3, 4), "LUZ", "luz", 0, 2, "g");
            addEntry(table, ++n, QDate(2004, 3, 5), "LUZ", "luz", 0, 100, "x");
        }
    }
    data::Database& db() { return state.company->db(); }
    const money::Currency euros{QStringLiteral("E"), 166.386};
};

TEST_F(LowerCaseMarksTest, EverySumCountsThem) {
    const QDate first(2004, 1, 1), last(2004, 12, 31);
    const size_t march = 2;

    // The yearly statements of the journal, the history and both, and the concept statement.
    for (const auto& [books, factor] :
         {std::pair{std::vector<Book>{Book::Journal}, 1},
          std::pair{std::vector<Book>{Book::History}, 1},
          std::pair{std::vector<Book>{Book::Journal, Book::History}, 2}}) {
        for (const std::optional<QString>& code :
             {std::optional<QString>(), std::optional<QString>(QStringLiteral("LUZ"))}) {
            const books::MonthFigures f = books::YearFigures(db(), books, 2004, euros, code);
            EXPECT_EQ(f.income[march], 10 * factor);
            EXPECT_EQ(f.expense[march], 4 * factor);
            EXPECT_EQ(f.profit[12], 6 * factor);
        }
    }

    // The forecast's real figures.
    const books::MonthFigures real = forecast::RealFigures(db(), 2004, euros);
    EXPECT_EQ(real.income[march], 20);
    EXPECT_EQ(real.expense[march], 8);

    // The yearly charts.
    const charts::YearSums chart = charts::SumsOf(
        {charts::Source::JournalIncome, charts::Source::HistoryExpense}, db(), 2004, euros);
    EXPECT_EQ(chart.of(charts::Source::JournalIncome, 3), 10);
    EXPECT_EQ(chart.of(charts::Source::HistoryExpense, 3), 4);

    // The concept chart's sums.
    books::ConceptSums sums = books::SumByConcept(db(), Book::Journal, first, last, euros);
    sums += books::SumByConcept(db(), Book::History, first, last, euros);
    EXPECT_EQ(sums.total().income, 20);
    EXPECT_EQ(sums.total().expense, 8);
    EXPECT_EQ(sums.of(QStringLiteral("Luz")).income, 20);
    EXPECT_EQ(sums.of(QStringLiteral("Luz")).expense, 8);

    // The concept summary.
    const analysis::ConceptSummary summary = analysis::SummariseByConcept(db(), first, last, euros);
    EXPECT_EQ(summary.income, 20);
    EXPECT_EQ(summary.expense, 8);
    EXPECT_EQ(summary.balance, 12);
    for (const analysis::ConceptLine& line : summary.lines) {
        if (line.code.compare(u"LUZ", Qt::CaseInsensitive) == 0) {
            EXPECT_EQ(line.income, 20);
            EXPECT_EQ(line.expense, 8);
        }
    }
}

struct MarkCase {
    const char* mark;
    std::optional<books::EntryKind> summed;
    books::EntryKind shown;
};

TEST(EntryMarks, OneReadingForSumsAndForEntriesShownAlone) {
    using books::EntryKind;
    const MarkCase cases[] = {{"I", EntryKind::Income, EntryKind::Income},
                              {"i", EntryKind::Income, EntryKind::Income},
                              {"G", EntryKind::Expense, EntryKind::Expense},
                              {"g", EntryKind::Expense, EntryKind::Expense},
                              {"x", std::nullopt, EntryKind::Expense},
                              {"", std::nullopt, EntryKind::Expense},
                              {"II", std::nullopt, EntryKind::Expense},
                              {"Í", std::nullopt, EntryKind::Expense}};
    for (const MarkCase& c : cases) {
        const QString mark = QString::fromUtf8(c.mark);
        EXPECT_EQ(books::SummedKind(QStringView(mark)), c.summed) << c.mark;
        EXPECT_EQ(books::SummedKind(QByteArrayView(c.mark)), c.summed) << c.mark;
        EXPECT_EQ(books::KindOfCode(mark), c.shown) << c.mark;
    }
}

} // namespace
