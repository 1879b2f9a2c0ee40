#include "books/History.h"

#include "books/Bin.h"
#include "books/Entries.h"
#include "books/EntrySql.h"
#include "books/Transaction.h"
#include "books/Undo.h"
#include "data/BookCounts.h"
#include "data/Database.h"
#include "data/EngineError.h"

#include <algorithm>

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

// Names the first entry of the range whose number the other book already has, when there is
// one; the move then stops.
void refuseClash(data::Connection& c, const sql::EntryTable& source, const sql::EntryTable& target,
                 const QDate& first, const QDate& last, Book to) {
    data::Statement clash = c.prepare(
        QStringLiteral("SELECT s.%1 FROM %2 AS s JOIN %3 AS t ON t.%4 = s.%1 WHERE s.%5 >= ? AND "
                       "s.%5 <= ? ORDER BY s.%1 LIMIT 1")
            .arg(source.number(), source.quotedName, target.quotedName, target.number(),
                 dateField(source)));
    clash.bind({first, last});
    if (clash.step()) {
        throw EngineError(EngineError::DuplicateKey,
                          QStringLiteral("El apunte %1 ya está en el %2. No se ha pasado "
                                         "ningún apunte.")
                              .arg(clash.integer(0))
                              .arg(BookName(to)));
    }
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
    // The books' counts move by the rows each step moved, not by a trigger on every row.
    data::CountsSetAside counts(c);
    // Each step moves the first entries left in the range of the source's date index, whole
    // days at a time, with the same two statements a single move uses; the rows of earlier
    // steps are gone from that index, so the steps never walk the same rows twice and the
    // whole move stays linear however large it is. Without a watcher the move is one step.
    const QString date = dateField(source);
    qint64 total = 0;
    if (progress) {
        data::Statement count =
            c.prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 >= ? AND %2 <= ?")
                          .arg(source.quotedName, date));
        count.bind({first, last});
        count.step();
        total = count.integer(0);
    }
    // The step's last day: the day of the step's last entry, or the range's last day when
    // fewer entries are left.
    const QString range =
        progress ? QStringLiteral("WHERE %1 >= ?1 AND %1 <= coalesce((SELECT %1 FROM %2 WHERE "
                                  "%1 >= ?1 AND %1 <= ?2 ORDER BY %1 LIMIT 1 OFFSET ?3), ?2)")
                       .arg(date, source.quotedName)
                 : QStringLiteral("WHERE %1 >= ?1 AND %1 <= ?2").arg(date);
    data::Statement copy = c.prepare(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 %5")
                                         .arg(target.quotedName, target.fieldList(),
                                              source.fieldList(), source.quotedName, range));
    data::Statement remove =
        c.prepare(QStringLiteral("DELETE FROM %1 %2").arg(source.quotedName, range));
    const QVariantList bounds = progress ? QVariantList{first, last, stepSize(total, progress) - 1}
                                         : QVariantList{first, last};
    qint64 done = 0;
    report(companyDb, progress, 0, total);
    while (!progress || done < total) {
        copy.reset();
        copy.bind(bounds);
        try {
            copy.step();
        } catch (const EngineError& e) {
            if (e.number() == EngineError::DuplicateKey)
                refuseClash(c, source, target, first, last, OtherBook(from));
            throw;
        }
        const qint64 copied = c.changes();
        remove.reset();
        remove.bind(bounds);
        remove.step();
        if (c.changes() != copied || (progress && copied == 0)) {
            throw EngineError(EngineError::Other,
                              QStringLiteral("Los apuntes han cambiado durante el traspaso. "
                                             "No se ha pasado ningún apunte."));
        }
        done += copied;
        report(companyDb, progress, done, total);
        if (!progress)
            break;
    }
    total = done;
    counts.add(TableName(from), -total);
    counts.add(TableName(OtherBook(from)), total);
    counts.putBack();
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
