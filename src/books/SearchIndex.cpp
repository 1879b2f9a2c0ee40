#include "books/SearchIndex.h"

#include "books/EntrySql.h"
#include "books/Transaction.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "data/TextSearch.h"

#include <QHash>
#include <array>
#include <utility>
#include <vector>

namespace hacendo::books {

namespace {

using data::schema::SearchIndexObject;
using data::schema::SearchIndexObjects;

constexpr std::array<Book, 2> Books = {Book::Journal, Book::History};
// Rows between two reports of progress.
constexpr qint64 ProgressStep = 4096;

// Whether the file holds every object of the index, each as the program makes it.
bool indexIsWhole(data::Connection& c) {
    QHash<QString, std::pair<QString, QString>> found; // by name in lower case: type and SQL
    data::Statement list = c.prepare(QStringLiteral("SELECT type, name, sql FROM sqlite_master"));
    while (list.step()) {
        found.insert(QString::fromUtf8(list.bytes(1)).toLower(),
                     {QString::fromUtf8(list.bytes(0)), QString::fromUtf8(list.bytes(2))});
    }
    for (const SearchIndexObject& own : SearchIndexObjects()) {
        const auto it = found.constFind(own.name.toLower());
        if (it == found.cend() || it->first != own.type ||
            (!own.sql.isEmpty() && it->second != own.sql))
            return false;
    }
    return true;
}

// The description of a row folded for the index.
QString foldedText(const data::Statement& row, int column) {
    return data::SearchFolded(QString::fromUtf8(row.bytes(column)));
}

// The statements that put one book's rows into its index.
struct BookIndex {
    QString table; // the book's table, quoted
    data::Statement remove;
    data::Statement read;
    data::Statement insert;

    BookIndex(data::Connection& c, Book book)
        : table(data::QuoteName(TableName(book))),
          remove(c.prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(indexTable(book)))),
          read(c.prepare(QStringLiteral("SELECT nomconcep FROM %1 WHERE rowid = ?").arg(table))),
          insert(c.prepare(QStringLiteral("INSERT INTO %1 (rowid, texto) VALUES (?, ?)")
                               .arg(indexTable(book)))) {}

    static QString indexTable(Book book) {
        return data::QuoteName(data::schema::SearchIndexTable(TableName(book)));
    }

    void add(qint64 row, const QString& folded) {
        insert.reset();
        insert.bind({row, folded});
        insert.step();
    }
    // The row's entry as the book now has it, or none when it has gone.
    void refresh(qint64 row) {
        remove.reset();
        remove.bind({row});
        remove.step();
        read.reset();
        read.bind({row});
        if (read.step() && !read.isNull(0))
            add(row, foldedText(read, 0));
    }
};

// Puts every row of the book into its index, which is empty; `done` counts the rows.
void fillBook(data::Connection& c, Book book, qint64& done, qint64 total,
              const Progress& progress) {
    BookIndex index(c, book);
    data::Statement rows =
        c.prepare(QStringLiteral("SELECT rowid, nomconcep FROM %1").arg(index.table));
    while (rows.step()) {
        if (!rows.isNull(1))
            index.add(rows.integer(0), foldedText(rows, 1));
        if (++done % ProgressStep == 0 && progress)
            progress(done, total);
    }
}

qint64 countRows(data::Connection& c, Book book) {
    data::Statement count =
        c.prepare(QStringLiteral("SELECT COUNT(*) FROM %1").arg(data::QuoteName(TableName(book))));
    return count.step() ? count.integer(0) : 0;
}

// Drops whatever is left of the index and makes it anew from every row of both books.
void rebuild(data::Connection& c, const Progress& progress) {
    const std::vector<SearchIndexObject>& objects = SearchIndexObjects();
    // The triggers first, then the indexes (each drops its inner tables), then what is left.
    for (const SearchIndexObject& object : objects) {
        if (object.type == u"trigger")
            c.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(data::QuoteName(object.name)));
    }
    for (const bool index : {true, false}) {
        for (const SearchIndexObject& object : objects) {
            if (object.type == u"table" && object.sql.startsWith(u"CREATE VIRTUAL") == index)
                c.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(data::QuoteName(object.name)));
        }
    }
    for (const SearchIndexObject& object : objects) {
        if (!object.sql.isEmpty())
            c.exec(object.sql);
    }
    c.schemaChanged();

    qint64 total = 0;
    for (Book book : Books)
        total += countRows(c, book);
    qint64 done = 0;
    for (Book book : Books)
        fillBook(c, book, done, total, progress);
    if (progress)
        progress(total, total);
}

// Empties one book's index and fills it again: quicker than row by row once a large part of
// the book has changed (a transfer to the history and back).
void refill(data::Connection& c, Book book, qint64& done, qint64 total, const Progress& progress) {
    const QString name = data::schema::SearchIndexTable(TableName(book));
    for (const SearchIndexObject& object : SearchIndexObjects()) {
        if (object.name == name) {
            c.exec(QStringLiteral("DROP TABLE %1").arg(data::QuoteName(name)));
            c.exec(object.sql);
        }
    }
    c.schemaChanged();
    fillBook(c, book, done, total, progress);
}

// Puts the rows noted as changed into the index as the books now have them, and forgets the
// notes.
void applyChanges(data::Connection& c, const Progress& progress) {
    std::array<std::vector<qint64>, 2> changed; // the rows of each book
    data::Statement notes = c.prepare(QStringLiteral("SELECT DISTINCT libro, fila FROM %1")
                                          .arg(data::schema::SearchChangesTable()));
    while (notes.step()) {
        const QString table = QString::fromUtf8(notes.bytes(0));
        for (size_t b = 0; b < Books.size(); ++b) {
            // A note that names no book is one this program never writes: nothing to do.
            if (table.compare(TableName(Books[b]), Qt::CaseInsensitive) == 0)
                changed[b].push_back(notes.integer(1));
        }
    }
    // Each book's rows one by one, or the whole book when at least half of it changed.
    std::array<qint64, 2> work{};
    std::array<bool, 2> whole{};
    for (size_t b = 0; b < Books.size(); ++b) {
        const qint64 rows = changed[b].empty() ? 0 : countRows(c, Books[b]);
        whole[b] = !changed[b].empty() && qint64(changed[b].size()) >= rows / 2;
        work[b] = whole[b] ? rows : qint64(changed[b].size());
    }
    const qint64 total = work[0] + work[1];
    qint64 done = 0;
    for (size_t b = 0; b < Books.size(); ++b) {
        if (whole[b]) {
            refill(c, Books[b], done, total, progress);
            continue;
        }
        if (changed[b].empty())
            continue;
        BookIndex index(c, Books[b]);
        for (const qint64 row : changed[b]) {
            index.refresh(row);
            if (++done % ProgressStep == 0 && progress)
                progress(done, total);
        }
    }
    c.exec(QStringLiteral("DELETE FROM %1").arg(data::schema::SearchChangesTable()));
}

bool hasChanges(data::Connection& c) {
    data::Statement any = c.prepare(
        QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(data::schema::SearchChangesTable()));
    return any.step();
}

} // namespace

bool UpdateSearchIndex(data::Database& db, const Progress& progress) {
    const auto c = sql::ConnectionOf(db);
    try {
        const bool whole = indexIsWhole(*c);
        if (whole && !hasChanges(*c))
            return true; // nothing written since: the file is not touched
        Transaction transaction(db);
        if (whole)
            applyChanges(*c, progress);
        else
            rebuild(*c, progress);
        transaction.commit();
        return true;
    } catch (const data::EngineError&) {
        c->schemaChanged();
        return false;
    }
}

QString SearchIndexPhrase(const QString& foldedPiece) {
    QString phrase = foldedPiece;
    phrase.replace(u'"', QStringLiteral("\"\""));
    return u'"' + phrase + u'"';
}

} // namespace hacendo::books
