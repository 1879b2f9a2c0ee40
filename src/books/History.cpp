#include "books/History.h"

#include "books/Bin.h"
#include "books/Entries.h"
#include "books/EntrySql.h"
#include "books/Transaction.h"
#include "books/Undo.h"
#include "data/Database.h"
#include "data/EngineError.h"

#include <algorithm>
#include <limits>

namespace hacendo::books {

using data::EngineError;

namespace {

// With someone watching, work goes in steps of about a hundredth, never tiny ones; without,
// in one step.
qint64 stepSize(qint64 total, const Progress& progress) {
    if (!progress)
        return total;
    return std::max<qint64>(1000, (total + 99) / 100);
}

// Tells the watcher and makes sure the work's transaction is still open afterwards: a watcher
// that lets the program run (a company switch) may have closed the database, and the work must
// not go on outside its transaction.
void report(data::Database& db, const Progress& progress, qint64 done, qint64 total) {
    if (!progress)
        return;
    progress(done, total);
    if (!db.InTransaction()) {
        throw EngineError(EngineError::DatabaseClosed,
                          QStringLiteral("La base de datos se ha cerrado durante el trabajo. No "
                                         "se ha cambiado ningún apunte."));
    }
}

QString dateField(const sql::EntryTable& table) {
    return data::QuoteName(table.columns[size_t(EntryField::Date)].name);
}

// The history's dates of one calendar year; nothing for a year no date can have.
bool yearRange(int year, QDate* first, QDate* last) {
    if (year < 1 || year > 9999)
        return false;
    *first = QDate(year, 1, 1);
    *last = QDate(year, 12, 31);
    return true;
}

// "1 apunte", "1.234 apuntes".
QString entriesText(qint64 count) {
    return NumberText(count) +
           (count == 1 ? QStringLiteral(" apunte") : QStringLiteral(" apuntes"));
}

} // namespace

qint64 MoveEntries(data::Database& companyDb, Book from, const QDate& first, const QDate& last,
                   const Progress& progress) {
    if (!first.isValid() || !last.isValid()) {
        throw EngineError(EngineError::DataTypeMismatch,
                          QStringLiteral("Las fechas del intervalo no son válidas."));
    }
    if (first > last)
        return 0;
    const auto connection = sql::ConnectionOf(companyDb);
    data::Connection& c = *connection;
    sql::EntryTable source = sql::Describe(c, from);
    sql::EntryTable target = sql::Describe(c, OtherBook(from));
    // A book still without the document field takes the other fields only.
    const size_t fields = std::min(source.columns.size(), target.columns.size());
    source.columns.resize(fields);
    target.columns.resize(fields);

    Transaction transaction(companyDb);
    UndoStep undoStep(companyDb);
    // The numbers to move are listed first, in number order, so that every step below reaches
    // its rows through the keys and the whole move stays linear however large it is.
    c.exec(QStringLiteral("DROP TABLE IF EXISTS temp.books_moving"));
    c.exec(QStringLiteral("CREATE TEMP TABLE books_moving (n INTEGER PRIMARY KEY)"));
    c.exec(QStringLiteral("INSERT INTO temp.books_moving SELECT %1 FROM %2 WHERE %3 >= ? AND "
                          "%3 <= ?")
               .arg(source.number(), source.quotedName, dateField(source)),
           {first, last});
    const qint64 total = c.changes();
    if (total > 0) {
        data::Statement clash = c.prepare(
            QStringLiteral("SELECT m.n FROM temp.books_moving AS m JOIN %1 AS t ON t.%2 = m.n "
                           "ORDER BY m.n LIMIT 1")
                .arg(target.quotedName, target.number()));
        if (clash.step()) {
            throw EngineError(EngineError::DuplicateKey,
                              QStringLiteral("El apunte %1 ya está en el %2. No se ha pasado "
                                             "ningún apunte.")
                                  .arg(clash.integer(0))
                                  .arg(BookName(OtherBook(from))));
        }
    }
    if (total > 0) {
        const QString range =
            QStringLiteral("IN (SELECT n FROM temp.books_moving WHERE n > ? AND n <= ?)");
        data::Statement stepEnd = c.prepare(
            QStringLiteral("SELECT n FROM temp.books_moving WHERE n > ? ORDER BY n LIMIT 1 "
                           "OFFSET ?"));
        data::Statement copy =
            c.prepare(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 WHERE %5 %6")
                          .arg(target.quotedName, target.fieldList(), source.fieldList(),
                               source.quotedName, source.number(), range));
        data::Statement remove = c.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 %3")
                                               .arg(source.quotedName, source.number(), range));
        const qint64 step = stepSize(total, progress);
        qint64 done = 0;
        qint64 after = std::numeric_limits<qint64>::min();
        report(companyDb, progress, 0, total);
        while (done < total) {
            stepEnd.reset();
            stepEnd.bind({qlonglong(after), qlonglong(step - 1)});
            const qint64 upTo =
                stepEnd.step() ? stepEnd.integer(0) : std::numeric_limits<qint64>::max();
            stepEnd.reset();
            copy.reset();
            copy.bind({qlonglong(after), qlonglong(upTo)});
            copy.step();
            const qint64 copied = c.changes();
            remove.reset();
            remove.bind({qlonglong(after), qlonglong(upTo)});
            remove.step();
            if (c.changes() != copied || copied == 0) {
                throw EngineError(EngineError::Other,
                                  QStringLiteral("Los apuntes han cambiado durante el traspaso. "
                                                 "No se ha pasado ningún apunte."));
            }
            done += copied;
            after = upTo;
            report(companyDb, progress, done, total);
        }
    }
    c.exec(QStringLiteral("DROP TABLE temp.books_moving"));
    undoStep.keep(from == Book::Journal
                      ? QStringLiteral("pasar %1 al Histórico").arg(entriesText(total))
                      : QStringLiteral("pasar %1 del Histórico al Diario").arg(entriesText(total)));
    transaction.commit();
    return total;
}

qint64 CountHistoryYear(data::Database& companyDb, int year) {
    QDate first, last;
    if (!yearRange(year, &first, &last))
        return 0;
    const auto connection = sql::ConnectionOf(companyDb);
    data::Connection& c = *connection;
    const sql::EntryTable history = sql::Describe(c, Book::History);
    data::Statement count =
        c.prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 >= ? AND %2 <= ?")
                      .arg(history.quotedName, dateField(history)));
    count.bind({first, last});
    count.step();
    return count.integer(0);
}

qint64 DeleteHistoryYear(data::Database& companyDb, int year, const Progress& progress,
                         const QDate& today) {
    QDate first, last;
    if (!yearRange(year, &first, &last))
        return 0;
    const auto connection = sql::ConnectionOf(companyDb);
    data::Connection& c = *connection;
    const sql::EntryTable history = sql::Describe(c, Book::History);
    Transaction transaction(companyDb);
    const qint64 total = CountHistoryYear(companyDb, year);
    qint64 done = 0;
    // Entries kept longer than the bin keeps them go for good, outside the step.
    EmptyExpired(companyDb, today);
    UndoStep undoStep(companyDb);
    if (total > 0) {
        sql::ToBin(c, history, Book::History,
                   QStringLiteral("%1 >= ? AND %1 <= ?").arg(dateField(history)), {first, last},
                   today);
        // Each step takes the first rows left in the year's range of the date index; the rows
        // of earlier steps are gone from it, so the steps never walk the same rows twice.
        data::Statement remove = c.prepare(
            QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT %2 FROM %1 WHERE %3 >= ? AND "
                           "%3 <= ? LIMIT ?)")
                .arg(history.quotedName, history.number(), dateField(history)));
        const qint64 step = stepSize(total, progress);
        report(companyDb, progress, 0, total);
        while (done < total) {
            remove.reset();
            remove.bind({first, last, qlonglong(step)});
            remove.step();
            const qint64 deleted = c.changes();
            if (deleted == 0)
                break;
            done += deleted;
            report(companyDb, progress, done, total);
        }
    }
    undoStep.keep(
        QStringLiteral("eliminar el año %1 del Histórico (%2)").arg(year).arg(entriesText(done)));
    transaction.commit();
    return done;
}

} // namespace hacendo::books
