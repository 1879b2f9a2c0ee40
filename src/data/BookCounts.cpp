#include "data/BookCounts.h"

#include "data/Connection.h"
#include "data/Database.h"
#include "data/EngineError.h"
#include "data/Schema.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <utility>

namespace hacendo::data {

namespace {

using schema::BookCountObject;
using schema::BookCountObjects;

// Whether the file holds every object of the counts, each exactly as the program makes it.
bool countsAreWhole(Connection& c) {
    QHash<QString, std::pair<QString, QString>> found; // by name in lower case: type and SQL
    Statement list = c.prepare(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE "
                                              "substr(name, 1, ?) = ?"));
    list.bind({int(sizeof schema::BookCountPrefix - 1), QLatin1String(schema::BookCountPrefix)});
    while (list.step()) {
        found.insert(QString::fromUtf8(list.bytes(1)).toLower(),
                     {QString::fromUtf8(list.bytes(0)), QString::fromUtf8(list.bytes(2))});
    }
    for (const BookCountObject& own : BookCountObjects()) {
        const auto it = found.constFind(own.name.toLower());
        if (it == found.cend() || it->first != own.type || it->second != own.sql)
            return false;
    }
    return true;
}

// The books whose rows are counted: every table a trigger of the counts belongs to.
QStringList countedBooks() {
    QStringList books;
    for (const BookCountObject& own : BookCountObjects()) {
        if (own.type == u"trigger" && !books.contains(own.table))
            books.append(own.table);
    }
    return books;
}

// Whether every book has one count, none of them below zero.
bool countsAreSound(Connection& c) {
    Statement rows = c.prepare(
        QStringLiteral("SELECT libro, filas FROM %1").arg(QuoteName(schema::BookCountTable())));
    QStringList seen;
    while (rows.step()) {
        const QString book = QString::fromUtf8(rows.bytes(0));
        if (rows.isNull(1) || rows.integer(1) < 0 || seen.contains(book))
            return false;
        seen.append(book);
    }
    const QStringList books = countedBooks();
    return seen.size() == books.size() &&
           std::all_of(books.begin(), books.end(),
                       [&](const QString& b) { return seen.contains(b); });
}

// Drops whatever is left of the counts and makes them anew from every row of each book.
void rebuild(Connection& c) {
    const std::vector<BookCountObject>& objects = BookCountObjects();
    for (const BookCountObject& object : objects) {
        if (object.type == u"trigger")
            c.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(QuoteName(object.name)));
    }
    c.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QuoteName(schema::BookCountTable())));
    // The table first, counted before the triggers are there to count again.
    for (const BookCountObject& object : objects) {
        if (object.type == u"table")
            c.exec(object.sql);
    }
    for (const QString& book : countedBooks()) {
        c.exec(QStringLiteral("INSERT INTO %1 (libro, filas) SELECT ?, COUNT(*) FROM %2")
                   .arg(QuoteName(schema::BookCountTable()), QuoteName(book)),
               {book});
    }
    for (const BookCountObject& object : objects) {
        if (object.type == u"trigger")
            c.exec(object.sql);
    }
    c.schemaChanged();
}

} // namespace

void KeepBookCounts(Database& db) {
    try {
        Connection& c = *db.connection();
        if (countsAreWhole(c) && countsAreSound(c))
            return;
        db.BeginTrans();
        try {
            rebuild(c);
            db.CommitTrans();
        } catch (const EngineError&) {
            try {
                db.Rollback();
            } catch (const EngineError&) {
                // The file already dropped the transaction.
            }
            throw;
        }
    } catch (const EngineError&) {
        // Read-only, held by another program, or lacking a book: the books are counted when
        // asked, and the next opening tries again.
        if (db.IsOpen())
            db.connection()->schemaChanged();
    }
}

std::optional<qint64> StoredRowCount(Connection& c, const QString& bookTable) {
    if (!countsAreWhole(c))
        return std::nullopt;
    Statement count = c.prepare(QStringLiteral("SELECT filas FROM %1 WHERE libro = ?")
                                    .arg(QuoteName(schema::BookCountTable())));
    count.bind({bookTable.toLower()});
    if (!count.step() || count.isNull(0) || count.integer(0) < 0)
        return std::nullopt;
    return count.integer(0);
}

CountsSetAside::CountsSetAside(Connection& c) : m_c(c) {
    if (!countsAreWhole(c))
        return;
    for (const BookCountObject& object : BookCountObjects()) {
        if (object.type == u"trigger")
            c.exec(QStringLiteral("DROP TRIGGER %1").arg(QuoteName(object.name)));
    }
    c.schemaChanged();
    m_aside = true;
}

void CountsSetAside::add(const QString& bookTable, qint64 rows) {
    m_added[bookTable.toLower()] += rows;
}

void CountsSetAside::putBack() {
    if (!m_aside)
        return;
    for (auto it = m_added.cbegin(); it != m_added.cend(); ++it) {
        m_c.exec(QStringLiteral("UPDATE %1 SET filas = filas + ? WHERE libro = ?")
                     .arg(QuoteName(schema::BookCountTable())),
                 {it.value(), it.key()});
    }
    for (const BookCountObject& object : BookCountObjects()) {
        if (object.type == u"trigger")
            m_c.exec(object.sql);
    }
    m_c.schemaChanged();
    m_aside = false;
    m_added.clear();
}

} // namespace hacendo::data
