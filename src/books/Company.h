#pragma once

#include "books/Entry.h"
#include "data/Connection.h"
#include "data/Money.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace hacendo::data {
class Database;
}

namespace hacendo::books {

// What committed changes touched in the company's books: which tables and, by number, which
// entries. Several commits made in one go (a posting and its undo step, an import of many
// lines) come as one change.
class BooksChange final {
public:
    BooksChange() = default;
    explicit BooksChange(data::FileChanges changes) : m_changes(std::move(changes)) {}

    // The table (any letter case) had rows written, inserted or deleted.
    bool touches(const QString& table) const { return m_changes.touches(table); }
    bool touches(Book book) const { return touches(TableName(book)); }
    // Any of the entries of either book, the concepts or the periodic entries.
    bool touchesFigures() const;
    // Any of the entries of either book: what every sum is read from.
    bool touchesEntries() const { return touches(Book::Journal) || touches(Book::History); }
    // The entry numbers of a book that changed; when allEntries(book) they were too many to
    // list, and every entry of the book should be taken as changed.
    QList<qint64> entries(Book book) const;
    bool allEntries(Book book) const { return m_changes.all(TableName(book)); }
    // The tables touched, in lower case.
    QStringList tables() const;
    const data::FileChanges& changes() const { return m_changes; }
    void merge(const BooksChange& other) { m_changes.merge(other.m_changes); }
    bool isEmpty() const { return m_changes.isEmpty(); }

private:
    data::FileChanges m_changes;
};

// The open company: its file, code, name and working currency, and the one way to switch to
// another file, to close the file for work on it, and to change the currency. Windows keep
// what they read from it only until it tells them that the file is about to close.
class Company final : public QObject {
    Q_OBJECT
public:
    // Work on the closed company file (compaction, repair, restore). It may read the file and
    // write other files, but leaves the file itself as it is. It returns the file that is to
    // take the company file's place, or "" to open the file again as it is. It throws
    // data::EngineError (or any std::exception) with a Spanish text when it fails.
    using FileWork = std::function<QString(const QString& companyFile)>;

    // Opens a company's file: brings an older layout up to date, checks it and reads its
    // currency. Throws data::EngineError with a Spanish text naming the file when it cannot
    // be used; then nothing is open.
    static std::unique_ptr<Company> Open(const QString& path, int code, const QString& name,
                                         QObject* parent = nullptr);
    ~Company() override;

    // The open file. A reference stays valid for the company's whole life: after a reopen the
    // old file is closed and anything still using it fails with the engine's clear error,
    // never on the new file's rows.
    data::Database& db() const { return *m_db; }
    // False only when a file could not be opened again after work on it (see closeForWork).
    bool isOpen() const;
    const QString& path() const { return m_path; }
    int code() const { return m_code; }
    const QString& name() const { return m_name; }
    const money::Currency& currency() const { return m_currency; }

    // What the user should hear about the file just opened, once after each open or reopen;
    // "" when there is nothing to say. Why changes to it cannot be saved (a read-only file or
    // folder):
    const QString& cannotSave() const { return m_cannotSave; }
    // The stored exchange rate cannot convert amounts (0, below 0, or not a number): a full
    // sentence naming the file and saying where to correct it.
    const QString& rateWarning() const { return m_rateWarning; }

    // Switches to another company's file, or opens the same one again. The new file is opened
    // and checked before the open one is closed: when it cannot be used, this throws
    // data::EngineError with a Spanish text naming the file, and the open company stays open
    // and usable, its record sets included, and no signal is sent. Refused while a
    // transaction is under way on the open file.
    void reopen(const QString& path, int code, const QString& name);

    // Closes the file, runs the work on it and opens it again: the file the work produced,
    // once it has been checked and has taken the company file's place, or the file as it was.
    // When the work fails, or what it produced cannot serve as a company file, the original
    // file is opened again unchanged and this throws data::EngineError with the reason.
    // Listeners hear aboutToClose and reopened either way. Refused while a transaction is
    // under way. Only if the company file itself cannot be opened again (the work broke its
    // promise, or the disk failed) does the company stay closed; the error then says so.
    void closeForWork(const FileWork& work);

    // The company's name as listed has changed: titles and report headers follow
    // (nameChanged). The file stays open as it is.
    void rename(const QString& name);

    // Stores a new working currency ("P" or "E") and rate in CONFIG, both in one transaction,
    // and puts them in force. A rate that is 0 or below, or not a finite number, is refused
    // with a Spanish text (data::EngineError) and nothing is stored or changed; so is a write
    // the file refuses.
    void setCurrency(const money::Currency& currency);

    // The text that refuses a rate, or "" when the rate can convert amounts.
    static QString RateProblem(double rate);

    // Signals come on the caller's thread, before the call that sent them returns; after a
    // switch they follow reopened in this order: nameChanged, currencyChanged, each only when
    // something changed. Listeners show their own errors and never throw.
Q_SIGNALS:
    // The file is still open: drop every record set and every model kept on it now.
    void aboutToClose();
    // The company's file is open again, perhaps another one: open record sets anew and
    // refill grids, headings and amounts.
    void reopened();
    // The working currency or the rate changed: refresh headings and amounts.
    void currencyChanged();
    // The company's code or name changed: refresh titles and report headers.
    void nameChanged();
    // Changes were committed to the company's books, by any window, job or import. It comes
    // once the work that made them has returned to the event loop, once for all the commits
    // made meanwhile, so a listener may read the file at once; it never comes for work that
    // was rolled back. A reopen replaces it: reopened says that everything may have changed.
    void booksChanged(const hacendo::books::BooksChange& change);

private:
    explicit Company(QObject* parent);
    // Puts an opened file in place and tells the listeners what changed.
    void install(std::unique_ptr<data::Database> db, const QString& path,
                 const money::Currency& currency, const QString& cannotSave, int code,
                 const QString& name);
    void closeForReopen();
    void refuseDuringTransaction() const;
    // Hears the commits of the open file and sends booksChanged for them.
    void watchChanges();
    void sendBooksChanged();
    QString rateWarningFor(const QString& path, double rate) const;

    std::unique_ptr<data::Database> m_db;
    // Files closed by a reopen, kept so that a reference taken before fails cleanly.
    std::vector<std::unique_ptr<data::Database>> m_closed;
    QString m_path;
    int m_code = 0;
    QString m_name;
    money::Currency m_currency;
    QString m_cannotSave;
    QString m_rateWarning;
    BooksChange m_unsent; // committed, waiting for booksChanged
    bool m_sendQueued = false;
};

} // namespace hacendo::books

Q_DECLARE_METATYPE(hacendo::books::BooksChange)
