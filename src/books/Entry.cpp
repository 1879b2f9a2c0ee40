/*
 * Maps each book to its table and display names, turns the income or expense mark to and from its
 * stored letter, and copies an Entry to and from the current row of a Recordset by the EntryField
 * positions. Sums use SummedKind, which leaves unknown marks out, while single entries use
 * KindOfCode, which reads them as expenses. ReadEntry and WriteEntry touch the document path only
 * when the row has at least eight fields.
 */
#include "books/Entry.h"

#include "data/Recordset.h"

namespace hacendo::books {

QString TableName(Book book) {
    return book == Book::Journal ? QStringLiteral("apuntes") : QStringLiteral("hisapun");
}

QString BookName(Book book) {
    return book == Book::Journal ? QStringLiteral("Diario") : QStringLiteral("Historico");
}

Book OtherBook(Book book) {
    return book == Book::Journal ? Book::History : Book::Journal;
}

QString FieldName(int position) {
    // at() throws std::out_of_range for a position outside 0 to 7; FieldName(2) gives "concepto".
    return QString::fromLatin1(EntryFieldNames.at(size_t(position)));
}

QString KindCode(EntryKind kind) {
    // Every kind other than Income is written as "G".
    return kind == EntryKind::Income ? QStringLiteral("I") : QStringLiteral("G");
}

namespace {

std::optional<EntryKind> kindOfLetter(char16_t letter) {
    switch (letter) {
    case u'I':
    case u'i':
        return EntryKind::Income;
    case u'G':
    case u'g':
        return EntryKind::Expense;
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<EntryKind> SummedKind(QStringView code) {
    // Only a one-character code is read: "", "II" and "Ig" are in neither sum.
    return code.size() == 1 ? kindOfLetter(code.front().unicode()) : std::nullopt;
}

std::optional<EntryKind> SummedKind(QByteArrayView code) {
    // The byte goes through uchar first, so bytes above 127 become code points 128 to 255 instead
    // of negative values; none of them matches a mark.
    return code.size() == 1 ? kindOfLetter(char16_t(uchar(code.front()))) : std::nullopt;
}

EntryKind KindOfCode(QStringView code) {
    // Only "I" and "i" give Income; "", "g" and "X" all give Expense.
    return SummedKind(code) == EntryKind::Income ? EntryKind::Income : EntryKind::Expense;
}

void Entry::setAmounts(const money::Amounts& amounts) {
    pesetas = amounts.pesetas;
    euros = amounts.euros;
}

double Entry::amount(const money::Currency& currency) const {
    return money::IsPesetas(currency) ? pesetas : euros;
}

Entry ReadEntry(const data::Recordset& rows) {
    Entry e;
    e.number = rows.Fields(EntryField::Number).Integer();
    e.date = rows.Fields(EntryField::Date).Date();
    e.conceptCode = rows.Fields(EntryField::Concept).Text();
    e.description = rows.Fields(EntryField::Description).Text();
    e.pesetas = rows.Fields(EntryField::Pesetas).Number();
    e.euros = rows.Fields(EntryField::Euros).Number();
    // An unknown mark reads here as an expense even though the sums skip that row.
    e.kind = KindOfCode(rows.Fields(EntryField::Kind).Text());
    // With seven fields the path stays empty, as Entry's default.
    if (rows.FieldCount() > EntryField::DocumentPath)
        e.documentPath = rows.Fields(EntryField::DocumentPath).Text();
    return e;
}

void WriteEntry(data::Recordset& rows, const Entry& entry) {
    rows.Fields(EntryField::Number).SetValue(entry.number);
    rows.Fields(EntryField::Date).SetValue(entry.date);
    rows.Fields(EntryField::Concept).SetValue(entry.conceptCode);
    rows.Fields(EntryField::Description).SetValue(entry.description);
    rows.Fields(EntryField::Pesetas).SetValue(entry.pesetas);
    rows.Fields(EntryField::Euros).SetValue(entry.euros);
    rows.Fields(EntryField::Kind).SetValue(KindCode(entry.kind));
    // A file of the oldest layout has no document field until start-up adds it.
    if (rows.FieldCount() > EntryField::DocumentPath)
        rows.Fields(EntryField::DocumentPath).SetValue(entry.documentPath);
}

} // namespace hacendo::books
