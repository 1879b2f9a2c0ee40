#include "books/EntryQueries.h"

#include "books/EntrySql.h"
#include "books/SearchIndex.h"
#include "data/BookCounts.h"
#include "data/Database.h"
#include "data/Regional.h"
#include "data/Schema.h"
#include "data/TextSearch.h"

#include <optional>

namespace hacendo::books {

namespace {

// The book's table as the statements below name it: plain in the program's SQL dialect,
// quoted in SQLite's own.
QString table(Book book) {
    return TableName(book);
}
QString quotedTable(Book book) {
    return data::QuoteName(TableName(book));
}

// A concept code as the files compare codes: letter case of the plain letters ignored.
void foldCode(QByteArrayView bytes, std::string& key) {
    key.assign(bytes.data(), size_t(bytes.size()));
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z')
            c = char(c + ('a' - 'A'));
    }
}

std::string foldCode(const QString& code) {
    const QByteArray utf8 = code.toUtf8();
    std::string key;
    foldCode(QByteArrayView(utf8), key);
    return key;
}

void add(KindSums& sums, EntryKind kind, double amount) {
    (kind == EntryKind::Income ? sums.income : sums.expense) += amount;
}

std::vector<Entry> readAll(data::Recordset& rows) {
    std::vector<Entry> entries;
    for (; !rows.Eof(); rows.MoveNext())
        entries.push_back(ReadEntry(rows));
    rows.Close();
    return entries;
}

} // namespace

MonthSums SumByMonth(data::Database& db, Book book, int year, const money::Currency& currency,
                     const std::optional<QString>& conceptCode) {
    // YEAR([fecha])=year becomes a range on the date index; the months and kinds are split
    // by grouping, so the year is read once instead of once per month and kind.
    QString sql = QStringLiteral("SELECT MONTH([fecha]), [deb_hab], SUM([%1]) FROM %2 WHERE "
                                 "YEAR([fecha])=%3")
                      .arg(money::AmountField(currency), table(book))
                      .arg(year);
    QVariantList params;
    if (conceptCode) {
        sql += QStringLiteral(" AND [concepto] = ?");
        params.append(*conceptCode);
    }
    sql += QStringLiteral(" GROUP BY MONTH([fecha]), [deb_hab]");

    MonthSums sums;
    data::Recordset rows = db.OpenRecordset(sql, data::RecordsetType::ForwardOnly, params);
    for (; !rows.Eof(); rows.MoveNext()) {
        const qint64 month = rows.Fields(0).Integer();
        if (month < 1 || month > 12 || rows.Fields(2).IsNull())
            continue;
        // A mark field that compares letter case makes "I" and "i" two groups: both add up.
        const std::optional<EntryKind> kind = SummedKind(rows.Fields(1).Text());
        if (!kind)
            continue;
        auto& months = *kind == EntryKind::Income ? sums.income : sums.expense;
        months[size_t(month - 1)] += rows.Fields(2).Number();
    }
    rows.Close();
    return sums;
}

KindSums ConceptSums::of(const QString& code) const {
    const auto found = m_byCode.find(foldCode(code));
    return found == m_byCode.end() ? KindSums{} : found->second;
}

ConceptSums& ConceptSums::operator+=(const ConceptSums& other) {
    for (const auto& [code, theirs] : other.m_byCode) {
        KindSums& mine = m_byCode[code];
        mine.income += theirs.income;
        mine.expense += theirs.expense;
    }
    m_total.income += other.m_total.income;
    m_total.expense += other.m_total.expense;
    return *this;
}

ConceptSums SumByConcept(data::Database& db, Book book, const QDate& first, const QDate& last,
                         const money::Currency& currency) {
    const auto connection = sql::ConnectionOf(db);
    // The engine's GROUP BY would sort every row of the range; grouping the rows in a hash
    // table as they stream from the date index keeps the work linear.
    data::Statement rows = connection->prepare(
        QStringLiteral("SELECT [concepto], [deb_hab], %1 FROM %2 WHERE [fecha] >= ? AND "
                       "[fecha] <= ?")
            .arg(data::QuoteName(money::AmountField(currency)), quotedTable(book)));
    rows.bind({first, last});
    ConceptSums sums;
    std::string key;
    while (rows.step()) {
        const std::optional<EntryKind> kind = SummedKind(rows.bytes(1));
        if (!kind)
            continue;
        // A sum over null amounts is 0, as the engine's SUM leaves them out.
        const double amount = rows.number(2);
        add(sums.m_total, *kind, amount);
        if (rows.isNull(0))
            continue;
        foldCode(rows.bytes(0), key);
        add(sums.m_byCode[key], *kind, amount);
    }
    return sums;
}

qint64 CountEntries(data::Database& db, Book book) {
    return SpanOfNumbers(db, book).count;
}

qint64 ForEachEntryDated(data::Database& db, Book book, const QDate& first, const QDate& last,
                         const std::function<void(const Entry&)>& take) {
    const auto connection = sql::ConnectionOf(db);
    // Row by row from the date index, never the whole range at once: a listing or an export
    // of a whole journal of a million entries holds one entry at a time.
    data::Statement rows = connection->prepare(
        QStringLiteral("SELECT * FROM %1 WHERE [fecha] >= ? AND [fecha] <= ? ORDER BY [fecha]")
            .arg(quotedTable(book)));
    rows.bind({first, last});
    const bool hasPath = rows.columnCount() > EntryField::DocumentPath;
    auto text = [&rows](int column) {
        const QByteArrayView bytes = rows.bytes(column);
        return QString::fromUtf8(bytes.data(), bytes.size());
    };
    qint64 count = 0;
    Entry entry;
    while (rows.step()) {
        entry.number = rows.integer(EntryField::Number);
        entry.date = rows.value(EntryField::Date, data::FieldKind::Date).toDate();
        entry.conceptCode = text(EntryField::Concept);
        entry.description = text(EntryField::Description);
        entry.pesetas = rows.number(EntryField::Pesetas);
        entry.euros = rows.number(EntryField::Euros);
        entry.kind = KindOfCode(text(EntryField::Kind));
        entry.documentPath = hasPath ? text(EntryField::DocumentPath) : QString();
        take(entry);
        ++count;
    }
    return count;
}

std::vector<Entry> EntriesOfConcept(data::Database& db, Book book, const QString& conceptCode,
                                    const QDate& first, const QDate& last) {
    data::Recordset rows = db.OpenRecordset(
        QStringLiteral("SELECT * FROM %1 WHERE [fecha] >=#%2# AND  [fecha]<=#%3# AND  "
                       "[concepto] = ? ORDER BY [fecha] DESC, [apunte] DESC")
            .arg(table(book), regional::SqlDate(first), regional::SqlDate(last)),
        data::RecordsetType::ForwardOnly, {conceptCode});
    return readAll(rows);
}

std::vector<Entry> SearchEntries(data::Database& db, Book book, const QString& piece,
                                 const Progress& progress) {
    // contains_text() answers as the engine's LIKE would for the piece with its wildcards
    // bracketed, reading the stored bytes directly (data/TextSearch.h). The index only narrows
    // the rows it reads: every row it gives is checked the same way, so both ways find the
    // same entries.
    const QString folded = data::SearchFolded(piece);
    if (QStringView(folded).toUcs4().size() >= IndexedPieceLength &&
        UpdateSearchIndex(db, progress)) {
        data::Recordset rows = db.OpenRecordset(
            QStringLiteral("SELECT * FROM %1 WHERE rowid IN (SELECT rowid FROM %2 WHERE %2 MATCH "
                           "?) AND contains_text([nomconcep], ?) ORDER BY apunte")
                .arg(table(book), data::schema::SearchIndexTable(table(book))),
            data::RecordsetType::ForwardOnly, {SearchIndexPhrase(folded), piece});
        return readAll(rows);
    }
    data::Recordset rows = db.OpenRecordset(
        QStringLiteral("SELECT * FROM %1 WHERE contains_text([nomconcep], ?) ORDER BY apunte")
            .arg(table(book)),
        data::RecordsetType::ForwardOnly, {piece});
    return readAll(rows);
}

namespace {

// True when the book's entry number is its row number, so that the index, which knows rows
// by their row number, gives the entry numbers themselves.
bool numberIsRowid(data::Connection& c, Book book) {
    data::Statement key = c.prepare(
        QStringLiteral("SELECT name, upper(type) FROM pragma_table_info(?) WHERE pk > 0"));
    key.bind({TableName(book)});
    if (!key.step())
        return false;
    const bool alias =
        QString::fromUtf8(key.bytes(0)).compare(u"apunte", Qt::CaseInsensitive) == 0 &&
        QString::fromUtf8(key.bytes(1)) == u"INTEGER";
    return alias && !key.step();
}

// The numbers the index gives for the folded piece, read in one statement together with
// whether a row changed since the index was brought up to date; nothing when one did (another
// program wrote in between) or the entry numbers are not the row numbers.
std::optional<std::vector<qint64>> indexedNumbers(data::Connection& c, Book book,
                                                  const QString& folded) {
    if (!numberIsRowid(c, book))
        return std::nullopt;
    const QString index = data::QuoteName(data::schema::SearchIndexTable(TableName(book)));
    data::Statement found = c.prepare(
        QStringLiteral("SELECT 0, 0 WHERE EXISTS (SELECT 1 FROM %1) UNION ALL SELECT 1, rowid "
                       "FROM %2 WHERE %2 MATCH ? ORDER BY 1, 2")
            .arg(data::schema::SearchChangesTable(), index));
    found.bind({SearchIndexPhrase(folded)});
    std::vector<qint64> numbers;
    while (found.step()) {
        if (found.integer(0) == 0)
            return std::nullopt;
        numbers.push_back(found.integer(1));
    }
    return numbers;
}

} // namespace

std::vector<qint64> SearchNumbers(data::Database& db, Book book, const QString& piece,
                                  const Progress& progress) {
    const QString folded = data::SearchFolded(piece);
    if (QStringView(folded).toUcs4().size() >= IndexedPieceLength) {
        // A write by another program between bringing the index up to date and reading it
        // leaves rows noted as changed: the index is brought up to date once more.
        for (int attempt = 0; attempt < 2 && UpdateSearchIndex(db, progress); ++attempt) {
            if (auto numbers = indexedNumbers(*sql::ConnectionOf(db), book, folded))
                return std::move(*numbers);
        }
    }
    data::Recordset rows = db.OpenRecordset(
        QStringLiteral("SELECT apunte FROM %1 WHERE contains_text([nomconcep], ?) ORDER BY apunte")
            .arg(table(book)),
        data::RecordsetType::ForwardOnly, {piece});
    std::vector<qint64> numbers;
    for (; !rows.Eof(); rows.MoveNext())
        numbers.push_back(rows.Fields(0).Value().toLongLong());
    rows.Close();
    return numbers;
}

std::vector<Entry> EntriesHolding(data::Database& db, Book book, const std::vector<qint64>& numbers,
                                  const QString& piece) {
    if (numbers.empty())
        return {};
    // The numbers are the program's own integers, written into the statement as digits.
    QStringList listed;
    listed.reserve(qsizetype(numbers.size()));
    for (const qint64 number : numbers)
        listed.append(QString::number(number));
    data::Recordset rows = db.OpenRecordset(
        QStringLiteral("SELECT * FROM %1 WHERE apunte IN (%2) AND contains_text([nomconcep], ?) "
                       "ORDER BY apunte")
            .arg(table(book), listed.join(u',')),
        data::RecordsetType::ForwardOnly, {piece});
    return readAll(rows);
}

bool IsDocumentOfAnEntry(data::Database& db, const QString& path) {
    for (Book book : {Book::Journal, Book::History}) {
        data::Recordset rows = db.OpenRecordset(
            QStringLiteral("SELECT apunte FROM %1 WHERE [path] = ?").arg(table(book)),
            data::RecordsetType::Default, {path});
        if (!rows.Eof())
            return true;
    }
    return false;
}

NumberSpan SpanOfNumbers(data::Database& db, Book book) {
    const auto connection = sql::ConnectionOf(db);
    auto single = [&](const QString& what) -> std::optional<qint64> {
        data::Statement s =
            connection->prepare(QStringLiteral("SELECT %1 FROM %2").arg(what, quotedTable(book)));
        if (!s.step() || s.isNull(0))
            return std::nullopt;
        return s.integer(0);
    };
    NumberSpan span;
    const std::optional<qint64> highest = single(QStringLiteral("MAX(apunte)"));
    if (highest) {
        span.lowest = single(QStringLiteral("MIN(apunte)")).value_or(0);
        span.highest = *highest;
    }
    // The file's own count saves walking the book. One that cannot be right (another program
    // replaced rows with its triggers not told) gives way to counting the rows.
    if (const std::optional<qint64> stored = data::StoredRowCount(*connection, table(book))) {
        const bool plausible =
            highest ? *stored >= 1 && *stored - 1 <= span.highest - span.lowest : *stored == 0;
        if (plausible) {
            span.count = *stored;
            return span;
        }
    }
    span.count = single(QStringLiteral("COUNT(*)")).value_or(0);
    if (span.count == 0)
        span = {};
    return span;
}

std::vector<qint64> NumbersBetween(data::Database& db, Book book, qint64 above, qint64 below,
                                   bool descending, int limit) {
    data::Statement more = sql::ConnectionOf(db)->prepare(
        QStringLiteral("SELECT apunte FROM %1 WHERE apunte > ? AND apunte < ? ORDER BY apunte %2 "
                       "LIMIT ?")
            .arg(quotedTable(book), descending ? QStringLiteral("DESC") : QStringLiteral("ASC")));
    more.bind({above, below, limit});
    std::vector<qint64> numbers;
    while (more.step())
        numbers.push_back(more.integer(0));
    return numbers;
}

std::vector<qint64> EveryNumber(data::Database& db, Book book, qint64 expected) {
    std::vector<qint64> all;
    all.reserve(size_t(std::max<qint64>(expected, 0)));
    data::Statement s = sql::ConnectionOf(db)->prepare(
        QStringLiteral("SELECT apunte FROM %1").arg(quotedTable(book)));
    while (s.step())
        all.push_back(s.integer(0));
    return all;
}

void ForEachEntryNumbered(data::Database& db, Book book, qint64 highest, qint64 lowest,
                          const std::function<void(const Entry&)>& take) {
    data::Recordset rows = db.OpenRecordset(
        QStringLiteral("SELECT * FROM %1 WHERE apunte <= ? AND apunte >= ? ORDER BY apunte DESC")
            .arg(table(book)),
        data::RecordsetType::ForwardOnly, {highest, lowest});
    for (; !rows.Eof(); rows.MoveNext())
        take(ReadEntry(rows));
    rows.Close();
}

std::pair<qint64, qint64> WriteVersion(data::Database& db) {
    return sql::ConnectionOf(db)->writeVersion();
}

} // namespace hacendo::books
