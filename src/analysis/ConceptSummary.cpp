#include "analysis/ConceptSummary.h"

#include "books/Entry.h"
#include "books/EntrySql.h"
#include "data/Database.h"
#include "data/Regional.h"

#include <sqlite3.h>

#include <string>
#include <unordered_map>

namespace hacendo::analysis {

namespace {

struct KindSums {
    double income = 0;
    double expense = 0;
};

// A concept code as the files compare codes: letter case of ASCII letters ignored.
void foldCode(const unsigned char* bytes, int length, std::string& key) {
    key.assign(reinterpret_cast<const char*>(bytes), size_t(length));
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z')
            c = char(c + ('a' - 'A'));
    }
}

std::string foldCode(const QString& code) {
    const QByteArray utf8 = code.toUtf8();
    std::string key;
    foldCode(reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()), key);
    return key;
}

// The sums of one book in the range, in total and by concept.
struct BookSums {
    KindSums total;
    std::unordered_map<std::string, KindSums> byConcept;
};

BookSums sumBook(data::Connection& c, books::Book book, const QDate& first, const QDate& last,
                 const money::Currency& currency) {
    using books::EntryField;
    const auto name = [](int field) { return data::QuoteName(books::FieldName(field)); };
    // The engine's GROUP BY would sort every row of the range; grouping the rows in a hash
    // table as they stream from the date index keeps the work linear.
    data::Statement rows =
        c.prepare(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 >= ? AND %5 <= ?")
                      .arg(name(EntryField::Concept), name(EntryField::Kind),
                           data::QuoteName(money::AmountField(currency)),
                           data::QuoteName(books::TableName(book)), name(EntryField::Date)));
    rows.bind({first, last});
    BookSums sums;
    std::string key;
    sqlite3_stmt* s = rows.handle();
    while (rows.step()) {
        // Kinds compare as the files compare text: "I" and "i" are both income.
        const unsigned char* kindText = sqlite3_column_text(s, 1);
        if (!kindText || sqlite3_column_bytes(s, 1) != 1)
            continue;
        const unsigned char kind = *kindText;
        const bool income = kind == 'I' || kind == 'i';
        if (!income && kind != 'G' && kind != 'g')
            continue;
        // A sum over null amounts is 0, as the engine's SUM leaves them out.
        const double amount = sqlite3_column_double(s, 2);
        (income ? sums.total.income : sums.total.expense) += amount;
        if (sqlite3_column_type(s, 0) == SQLITE_NULL)
            continue;
        const unsigned char* code = sqlite3_column_text(s, 0);
        foldCode(code, sqlite3_column_bytes(s, 0), key);
        KindSums& byCode = sums.byConcept[key];
        (income ? byCode.income : byCode.expense) += amount;
    }
    return sums;
}

} // namespace

int AmountDecimals(const money::Currency& currency) {
    return money::IsPesetas(currency) ? 0 : 2;
}

QString Share(double part, double total) {
    if (total == 0)
        return QStringLiteral("00.00");
    return regional::Format(part * 100 / total, u"#0.00");
}

ConceptSummary SummariseByConcept(data::Database& companyDb, const QDate& first, const QDate& last,
                                  const money::Currency& currency) {
    const auto connection = books::sql::ConnectionOf(companyDb);
    const BookSums journal = sumBook(*connection, books::Book::Journal, first, last, currency);
    const BookSums history = sumBook(*connection, books::Book::History, first, last, currency);

    const int decimals = AmountDecimals(currency);
    ConceptSummary summary;
    summary.income = regional::Round(
        regional::Round(journal.total.income, decimals) + history.total.income, decimals);
    summary.expense = regional::Round(
        regional::Round(journal.total.expense, decimals) + history.total.expense, decimals);
    summary.balance = regional::Round(summary.income - summary.expense, decimals);

    data::Recordset concepts =
        companyDb.OpenRecordset(QStringLiteral("Conceptos"), data::RecordsetType::Dynaset);
    for (; !concepts.Eof(); concepts.MoveNext()) {
        ConceptLine line;
        line.code = concepts.Fields(0).Text();
        line.description = concepts.Fields(1).Text();
        const std::string key = foldCode(line.code);
        for (const BookSums* book : {&journal, &history}) {
            const auto found = book->byConcept.find(key);
            if (found == book->byConcept.end())
                continue;
            line.income += found->second.income;
            line.expense += found->second.expense;
        }
        line.incomeShare = Share(line.income, summary.income);
        line.expenseShare = Share(line.expense, summary.expense);
        summary.lines.push_back(std::move(line));
    }
    concepts.Close();
    return summary;
}

} // namespace hacendo::analysis
