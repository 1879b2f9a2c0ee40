/*
 * Posts, stores, finds, changes and deletes entries over the company's connection. Each writing
 * function describes the book's table with sql::Describe, opens a Transaction and builds its SQL
 * from that description. All of them except InsertEntries also open an UndoStep and keep it with a
 * Spanish label before committing. Posting goes through preparePost, whose INSERT computes the
 * number itself. Deleting first clears expired bin entries, then copies the row to the bin with
 * ToBin before the DELETE.
 */
#include "books/Entries.h"

#include "books/Bin.h"
#include "books/EntrySql.h"
#include "books/Transaction.h"
#include "books/Undo.h"
#include "data/Database.h"
#include "data/EngineError.h"
#include "data/Regional.h"

namespace hacendo::books {

using data::EngineError;

namespace {

// One statement that chooses the next number and writes the entry under it. Every post goes
// through it, so the rule of the numbers cannot be split from the insert.
data::Statement preparePost(data::Connection& c, const sql::EntryTable& journal) {
    // The number column gets NextNumberExpression, the fields from Date onward get bound marks,
    // and RETURNING hands back the number the insert chose.
    return c.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3, %4) RETURNING %5")
                         .arg(journal.quotedName, journal.fieldList(), sql::NextNumberExpression(),
                              journal.marks(EntryField::Date), journal.number()));
}

// Resetting lets one prepared statement serve every entry of a batch. Only the values from Date
// onward are bound, because the number is computed. The statement is then stepped until it is
// done, so the insert finishes before the next reset.
qint64 post(data::Statement& st, const sql::EntryTable& journal, const Entry& entry) {
    st.reset();
    // Values are checked before anything runs, so a refused entry writes nothing.
    st.bind(sql::Values(journal, entry, EntryField::Date));
    if (!st.step())
        throw EngineError(EngineError::Other, QStringLiteral("No se ha guardado el apunte."));
    const qint64 number = st.integer(0);
    while (st.step()) {
    }
    return number;
}

} // namespace

// Runs the same expression as a post, but outside any insert, so it only reports the number a post
// would take now.
qint64 NextEntryNumber(data::Database& companyDb) {
    const auto connection = sql::ConnectionOf(companyDb);
    data::Statement st =
        connection->prepare(QStringLiteral("SELECT ") + sql::NextNumberExpression());
    st.step();
    return st.integer(0);
}

// Digit grouping with no decimals, for example 1234 gives "1.234".
QString NumberText(qint64 number) {
    return regional::Format(double(number), u"###,###,###,###,##0");
}

qint64 PostEntry(data::Database& companyDb, const Entry& entry) {
    const auto connection = sql::ConnectionOf(companyDb);
    data::Connection& c = *connection;
    const sql::EntryTable journal = sql::Describe(c, Book::Journal);
    // The undo step is opened inside the transaction; if post throws, both are destroyed without
    // commit or keep.
    Transaction transaction(companyDb);
    UndoStep step(companyDb);
    data::Statement st = preparePost(c, journal);
    const qint64 number = post(st, journal, entry);
    step.keep(QStringLiteral("añadir el apunte %1").arg(NumberText(number)));
    transaction.commit();
    return number;
}

QList<qint64> PostEntries(data::Database& companyDb, const QList<Entry>& entries) {
    const auto connection = sql::ConnectionOf(companyDb);
    data::Connection& c = *connection;
    const sql::EntryTable journal = sql::Describe(c, Book::Journal);
    QList<qint64> numbers;
    numbers.reserve(entries.size());
    Transaction transaction(companyDb);
    UndoStep step(companyDb);
    data::Statement st = preparePost(c, journal);
    for (const Entry& entry : entries)
        numbers.append(post(st, journal, entry));
    // One entry is labelled with its number. Otherwise the count is used, so three entries give
    // "añadir 3 apuntes" and an empty list gives "añadir 0 apuntes".
    step.keep(numbers.size() == 1
                  ? QStringLiteral("añadir el apunte %1").arg(NumberText(numbers.front()))
                  : QStringLiteral("añadir %1 apuntes").arg(NumberText(numbers.size())));
    transaction.commit();
    return numbers;
}

// No undo step is kept here. When an entry's number is found in the other book, the throw leaves
// the transaction uncommitted, so entries inserted earlier in the loop are not stored either.
void InsertEntries(data::Database& companyDb, Book book, const QList<Entry>& entries) {
    const auto connection = sql::ConnectionOf(companyDb);
    data::Connection& c = *connection;
    const sql::EntryTable table = sql::Describe(c, book);
    const sql::EntryTable other = sql::Describe(c, OtherBook(book));
    Transaction transaction(companyDb);
    data::Statement insert =
        c.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table.quotedName, table.fieldList(), table.marks()));
    data::Statement inOther = c.prepare(
        QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(other.quotedName, other.number()));
    for (const Entry& entry : entries) {
        // Each table's key keeps its own numbers apart; the other book is asked here.
        inOther.reset();
        inOther.bind(1, qlonglong(entry.number));
        if (inOther.step()) {
            throw EngineError(EngineError::DuplicateKey,
                              QStringLiteral("El apunte %1 ya existe en el %2. No se ha "
                                             "guardado ningún apunte.")
                                  .arg(entry.number)
                                  .arg(BookName(OtherBook(book))));
        }
        insert.reset();
        insert.bind(sql::Values(table, entry));
        insert.step();
    }
    transaction.commit();
}

// Only the first matching row is read, by ReadEntry.
std::optional<Entry> FindEntry(data::Database& companyDb, Book book, qint64 number) {
    data::Recordset rows = companyDb.OpenRecordset(
        QStringLiteral("SELECT * FROM %1 WHERE apunte = ?").arg(TableName(book)),
        data::RecordsetType::Default, {qlonglong(number)});
    if (rows.Eof())
        return std::nullopt;
    return ReadEntry(rows);
}

// The SET list covers every field from Date onward, and the number is appended last for the WHERE.
// When no row has that number, changes() is 0 and the result is false, but the step is still kept.
bool ChangeEntry(data::Database& companyDb, Book book, const Entry& entry) {
    const auto connection = sql::ConnectionOf(companyDb);
    data::Connection& c = *connection;
    const sql::EntryTable table = sql::Describe(c, book);
    QStringList assignments;
    for (int i = EntryField::Date; i < table.fieldCount(); ++i)
        assignments.append(data::QuoteName(table.columns[size_t(i)].name) + QStringLiteral(" = ?"));
    QVariantList values = sql::Values(table, entry, EntryField::Date);
    values.append(qlonglong(entry.number));
    Transaction transaction(companyDb);
    UndoStep step(companyDb);
    c.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
               .arg(table.quotedName, assignments.join(u", "), table.number()),
           values);
    const bool changed = c.changes() > 0;
    step.keep(QStringLiteral("cambiar el apunte %1").arg(NumberText(entry.number)));
    transaction.commit();
    return changed;
}

// The same condition and parameter select the row copied to the bin and the row deleted.
// EmptyExpired runs before the UndoStep opens, so undoing the deletion does not bring back entries
// purged from the bin.
bool DeleteEntry(data::Database& companyDb, Book book, qint64 number, const QDate& today) {
    const auto connection = sql::ConnectionOf(companyDb);
    data::Connection& c = *connection;
    const sql::EntryTable table = sql::Describe(c, book);
    Transaction transaction(companyDb);
    const QString where = table.number() + QStringLiteral(" = ?");
    // Entries kept longer than the bin keeps them go for good, outside the step.
    EmptyExpired(companyDb, today);
    UndoStep step(companyDb);
    sql::ToBin(c, table, book, where, {qlonglong(number)}, today);
    c.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table.quotedName, where),
           {qlonglong(number)});
    const bool deleted = c.changes() > 0;
    step.keep(QStringLiteral("borrar el apunte %1").arg(NumberText(number)));
    transaction.commit();
    return deleted;
}

} // namespace hacendo::books
