/*
 * Stores imported bank lines in three tables (statements, lines, links) and matches them to
 * entries in the journal and history books. LineKeys gives each line a stable SHA-256 key.
 * ReviewLines uses those keys and the links to mark each line as already imported, deleted before,
 * found as an unlinked entry of the same kind and cents within MatchDays, or new. ImportStatement
 * checks the user's choices, then in one transaction and undo step records the statement, posts
 * the chosen lines and links every handled line to its entry. Each link keeps the cents and kind
 * its entry had, so that a reused entry number is not mistaken for the original.
 */
#include "import/StatementBooks.h"

#include "books/Concepts.h"
#include "books/Entries.h"
#include "books/EntrySql.h"
#include "books/Transaction.h"
#include "books/Undo.h"
#include "data/Database.h"
#include "data/EngineError.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace hacendo::import {

namespace {

// A line and an entry match when the entry's date is within this many days of either of the line's
// dates; the same margin widens the candidate query.
constexpr int MatchDays = 4;
// Descriptions of posted entries are cut to this many characters.
constexpr int DescriptionLength = 30;

bool tableExists(data::Connection& c, const QString& name) {
    return c.tableInfo(name) != nullptr;
}

QString isoDate(const QDate& d) {
    return d.toString(Qt::ISODate);
}

// An entry of either book as matching and the links see it.
struct EntryMark {
    qint64 number = 0;
    QDate date;
};

qint64 centsOf(double euros) {
    // The books store euros as doubles; rounding to the nearest cent makes, for example,
    // 45.2999999 into 4530.
    return std::llround(euros * 100);
}

QString kindCode(books::EntryKind kind) {
    return books::KindCode(kind);
}

// The entries linked to a line, with the euros and kind they had when they were linked.
struct Link {
    qint64 line = 0;
    qint64 entry = 0;
    qint64 cents = 0;
    QString kind;
};

// The lines already known, by key: their row and the link they have.
struct Known {
    qint64 line = 0;
    qint64 entry = 0;
    qint64 cents = 0;
    QString kind;
};

QHash<QString, Known> knownLines(data::Connection& c, const QStringList& keys) {
    QHash<QString, Known> known;
    // Until both tables exist, no line can be known.
    if (!tableExists(c, LinesTable) || !tableExists(c, LinksTable))
        return known;
    // The LEFT JOIN keeps lines that have no link; ReviewLines only checks entries numbered above
    // zero.
    data::Statement st = c.prepare(
        QStringLiteral("SELECT l.id, x.apunte, x.euro_cent, x.deb_hab FROM %1 AS l LEFT JOIN %2 "
                       "AS x ON x.linea = l.id WHERE l.clave = ?")
            .arg(LinesTable, LinksTable));
    for (const QString& key : keys) {
        st.reset();
        st.bind(1, key);
        if (st.step()) {
            Known k;
            k.line = st.integer(0);
            k.entry = st.integer(1);
            k.cents = st.integer(2);
            k.kind = st.value(3, data::FieldKind::Text).toString();
            known.insert(key, k);
        }
        // Any remaining rows are stepped through so the statement has finished before its next
        // reset.
        while (st.step()) {
        }
    }
    return known;
}

// True when the entry numbered `number` is still the one that was linked: it is in one of
// the books with the same euros and kind. A number freed by deleting the highest entry and
// taken by a new one is told apart that way.
class EntryCheck {
public:
    explicit EntryCheck(data::Connection& c) {
        // One prepared lookup per book, Journal first, then History.
        for (const books::Book book : {books::Book::Journal, books::Book::History}) {
            m_find.push_back(c.prepare(QStringLiteral("SELECT euro, deb_hab FROM %1 WHERE apunte "
                                                      "= ?")
                                           .arg(data::QuoteName(books::TableName(book)))));
        }
    }
    bool alive(qint64 number, qint64 cents, const QString& kind) {
        for (data::Statement& st : m_find) {
            st.reset();
            st.bind(1, qlonglong(number));
            if (!st.step())
                continue;
            const qint64 has = centsOf(st.value(0, data::FieldKind::Double).toDouble());
            const QString hasKind = st.value(1, data::FieldKind::Text).toString();
            while (st.step()) {
            }
            // The first book holding the number decides the result. Kinds are compared after
            // KindOfCode, not as raw codes.
            return has == cents && books::KindOfCode(hasKind) == books::KindOfCode(kind);
        }
        return false;
    }

private:
    std::vector<data::Statement> m_find;
};

// Entries of both books dated within the statement's span (widened by the matching days),
// by kind and euros in cents, that no line is linked to.
QHash<QPair<int, qint64>, QList<EntryMark>> candidates(data::Connection& c, const QDate& first,
                                                       const QDate& last) {
    // Entries already linked to any line are left out, so that an import cannot match the same
    // entry twice.
    QSet<qint64> linked;
    if (tableExists(c, LinksTable)) {
        data::Statement st = c.prepare(QStringLiteral("SELECT apunte FROM %1").arg(LinksTable));
        while (st.step())
            linked.insert(st.integer(0));
    }
    QHash<QPair<int, qint64>, QList<EntryMark>> byAmount;
    for (const books::Book book : {books::Book::Journal, books::Book::History}) {
        data::Statement st = c.prepare(
            QStringLiteral("SELECT apunte, fecha, euro, deb_hab FROM %1 WHERE fecha >= ? AND "
                           "fecha <= ?")
                .arg(data::QuoteName(books::TableName(book))));
        // The window runs from MatchDays before the earliest date to MatchDays after the latest;
        // dates are bound as ISO text.
        st.bind({isoDate(first.addDays(-MatchDays)), isoDate(last.addDays(MatchDays))});
        while (st.step()) {
            const qint64 number = st.integer(0);
            if (linked.contains(number))
                continue;
            const QDate date = st.value(1, data::FieldKind::Date).toDate();
            const qint64 cents = centsOf(st.value(2, data::FieldKind::Double).toDouble());
            const int kind = int(books::KindOfCode(st.value(3, data::FieldKind::Text).toString()));
            // Grouped by kind and cents, so a line only looks at entries with the same direction
            // and amount.
            byAmount[{kind, cents}].append({number, date});
        }
    }
    return byAmount;
}

// The nearer of the two dates counts. For example, operation date 3 March, value date 5 March and
// entry date 6 March give 1.
qint64 distance(const StatementLine& line, const QDate& date) {
    return std::min(std::abs(line.operationDate.daysTo(date)),
                    std::abs(line.valueDate.daysTo(date)));
}

QString canonical(const Statement& s, const StatementLine& line) {
    const QString account = s.accounts.value(line.account).id;
    // With a bank id, the key ignores dates, amount and texts, so a bank that rewrites a
    // description still yields the same key.
    if (!line.bankId.isEmpty())
        return QStringList{FormatName(s.format), account, QStringLiteral("id"), line.bankId}.join(
            QChar(0x1f));
    return QStringList{FormatName(s.format),
                       account,
                       isoDate(line.operationDate),
                       isoDate(line.valueDate),
                       kindCode(line.kind),
                       QString::number(line.cents),
                       line.commonConcept,
                       line.details,
                       line.description}
        .join(QChar(0x1f));
}

} // namespace

// Returns early only when all three tables exist; otherwise CREATE TABLE IF NOT EXISTS adds
// whichever ones are missing, and schemaChanged is called afterwards.
void CreateImportTables(data::Database& companyDb) {
    const auto connection = books::sql::ConnectionOf(companyDb);
    data::Connection& c = *connection;
    if (tableExists(c, StatementsTable) && tableExists(c, LinesTable) && tableExists(c, LinksTable))
        return;
    c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (id INTEGER PRIMARY KEY, formato "
                          "TEXT NOT NULL, archivo TEXT NOT NULL, cuenta TEXT NOT NULL, "
                          "importado TEXT NOT NULL)")
               .arg(StatementsTable));
    c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (id INTEGER PRIMARY KEY, extracto "
                          "INTEGER NOT NULL REFERENCES %2(id), clave TEXT NOT NULL UNIQUE, "
                          "cuenta TEXT NOT NULL, fecha TEXT NOT NULL, fecha_valor TEXT NOT NULL, "
                          "importe_cent INTEGER NOT NULL, deb_hab TEXT NOT NULL, descripcion "
                          "TEXT NOT NULL)")
               .arg(LinesTable, StatementsTable));
    // One link per line: the entry it became or the entry typed by hand it was found as
    // (origen "I" imported, "D" already in the journal), with the euros and kind the entry
    // had then.
    c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (linea INTEGER PRIMARY KEY REFERENCES "
                          "%2(id), apunte INTEGER NOT NULL, euro_cent INTEGER NOT NULL, deb_hab "
                          "TEXT NOT NULL, origen TEXT NOT NULL)")
               .arg(LinksTable, LinesTable));
    c.schemaChanged();
}

QStringList LineKeys(const Statement& statement) {
    QStringList keys;
    keys.reserve(statement.lines.size());
    QHash<QString, int> seen;
    for (const StatementLine& line : statement.lines) {
        const QString text = canonical(statement, line);
        // The occurrence number tells apart identical lines within one file. Two equal card
        // charges get occurrences 1 and 2, so both are kept, and importing the same file again
        // reproduces both keys.
        const int occurrence = ++seen[text];
        const QByteArray hash =
            QCryptographicHash::hash((text + QChar(0x1f) + QString::number(occurrence)).toUtf8(),
                                     QCryptographicHash::Sha256);
        // Hex of a SHA-256 hash, 64 characters, stored in the UNIQUE clave column.
        keys.append(QString::fromLatin1(hash.toHex()));
    }
    return keys;
}

QString StateText(LineState state) {
    switch (state) {
    case LineState::New:
        return QStringLiteral("Nueva");
    case LineState::InJournal:
        return QStringLiteral("Ya está en el diario");
    case LineState::Imported:
        return QStringLiteral("Ya importada");
    case LineState::DeletedBefore:
        return QStringLiteral("Borrada antes");
    }
    return {};
}

QList<LineReview> ReviewLines(data::Database& companyDb, const Statement& statement,
                              const QStringList& keys) {
    const auto connection = books::sql::ConnectionOf(companyDb);
    data::Connection& c = *connection;
    // One review per line, in order; an empty statement returns an empty list before any query is
    // run.
    QList<LineReview> reviews(statement.lines.size());
    if (statement.lines.isEmpty())
        return reviews;
    const QHash<QString, Known> known = knownLines(c, keys);
    EntryCheck check(c);
    // The span covers both dates of every line.
    QDate first = statement.lines.front().operationDate, last = first;
    for (const StatementLine& line : statement.lines) {
        for (const QDate& d : {line.operationDate, line.valueDate}) {
            first = std::min(first, d);
            last = std::max(last, d);
        }
    }
    const auto byAmount = candidates(c, first, last);
    // Every pairing of a new line with an entry close enough, nearest dates first, so that an
    // entry goes to the line dated closest to it.
    struct Pairing {
        qint64 days;
        qsizetype line;
        qint64 entry;
    };
    std::vector<Pairing> pairings;
    for (qsizetype i = 0; i < statement.lines.size(); ++i) {
        LineReview& review = reviews[i];
        const auto k = known.constFind(keys[i]);
        if (k != known.cend()) {
            // A known line whose link is missing, or whose entry no longer has the linked cents
            // and kind, is reported as deleted before.
            const bool alive = k->entry > 0 && check.alive(k->entry, k->cents, k->kind);
            review.state = alive ? LineState::Imported : LineState::DeletedBefore;
            review.entry = alive ? k->entry : 0;
            continue;
        }
        const StatementLine& line = statement.lines[i];
        const auto found = byAmount.constFind({int(line.kind), line.cents});
        if (found == byAmount.cend())
            continue;
        for (const EntryMark& mark : *found) {
            const qint64 d = distance(line, mark.date);
            if (d <= MatchDays)
                pairings.push_back({d, i, mark.number});
        }
    }
    // Sorted by days, then line, then entry, so ties break the same way each time. If line A is 0
    // days from entry 7 and line B is 1 day from it, A takes 7.
    std::sort(pairings.begin(), pairings.end(), [](const Pairing& a, const Pairing& b) {
        return std::tie(a.days, a.line, a.entry) < std::tie(b.days, b.line, b.entry);
    });
    QSet<qint64> taken;
    for (const Pairing& p : pairings) {
        LineReview& review = reviews[p.line];
        // Each entry goes to at most one line, and each line takes at most one entry; only lines
        // still New take part.
        if (review.state != LineState::New || taken.contains(p.entry))
            continue;
        review.state = LineState::InJournal;
        review.entry = p.entry;
        taken.insert(p.entry);
    }
    return reviews;
}

QString CheckChoices(data::Database& companyDb, const Statement& statement,
                     const QList<LineChoice>& choices, int* row) {
    QSet<QString> valid;
    for (const QString& code : books::ConceptCodes(companyDb))
        valid.insert(code.trimmed().toUpper());
    for (qsizetype i = 0; i < choices.size() && i < statement.lines.size(); ++i) {
        const LineChoice& choice = choices[i];
        if (!choice.post)
            continue;
        const StatementLine& line = statement.lines[i];
        if (row)
            *row = int(i);
        const QString which = QStringLiteral("La línea %1 (%2, %3)")
                                  .arg(i + 1)
                                  .arg(line.operationDate.toString(QStringLiteral("dd/MM/yyyy")),
                                       line.description.left(30));
        if (choice.conceptCode.trimmed().isEmpty())
            return which + QStringLiteral(" no tiene concepto. Elija uno o desmárquela.");
        // Concept codes are compared trimmed and upper-cased on both sides.
        if (!valid.contains(choice.conceptCode.trimmed().toUpper()))
            return which + QStringLiteral(" tiene el concepto «%1», que no existe. Elija otro o "
                                          "desmárquela.")
                               .arg(choice.conceptCode);
        if (choice.description.trimmed().isEmpty())
            return which + QStringLiteral(" no tiene descripción.");
    }
    return {};
}

ImportSummary ImportStatement(data::Database& companyDb, const money::Currency& currency,
                              const Statement& statement, const QList<LineChoice>& choices) {
    // Bad choices stop the import before the database is touched.
    if (const QString problem = CheckChoices(companyDb, statement, choices); !problem.isEmpty())
        throw data::EngineError(data::EngineError::Other, problem);
    const auto connection = books::sql::ConnectionOf(companyDb);
    data::Connection& c = *connection;
    ImportSummary summary;
    const QStringList keys = LineKeys(statement);

    // The transaction opens before the tables are created, so their creation is part of the same
    // transaction.
    books::Transaction transaction(companyDb);
    CreateImportTables(companyDb);
    // The statement, its lines, their links and the entries posted are one step of undo.
    books::UndoStep step(companyDb);
    // Looked up again inside the transaction: what was shown may have changed meanwhile.
    const QList<LineReview> reviews = ReviewLines(companyDb, statement, keys);

    c.exec(QStringLiteral("INSERT INTO %1 (formato, archivo, cuenta, importado) VALUES (?, ?, ?, "
                          "?)")
               .arg(StatementsTable),
           {FormatName(statement.format), statement.file,
            statement.accounts.size() == 1 ? statement.accounts.front().id : QString(),
            QDateTime::currentDateTime().toString(Qt::ISODate)});
    const qint64 statementId = c.lastInsertRowid();

    data::Statement addLine = c.prepare(
        QStringLiteral("INSERT INTO %1 (extracto, clave, cuenta, fecha, fecha_valor, "
                       "importe_cent, deb_hab, descripcion) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(LinesTable));
    data::Statement findLine =
        c.prepare(QStringLiteral("SELECT id FROM %1 WHERE clave = ?").arg(LinesTable));
    // linea is the links table's primary key, so linking a line again replaces its previous link;
    // for example, a line deleted before and now posted gets its new entry.
    data::Statement link = c.prepare(
        QStringLiteral("INSERT OR REPLACE INTO %1 (linea, apunte, euro_cent, deb_hab, origen) "
                       "VALUES (?, ?, ?, ?, ?)")
            .arg(LinksTable));

    // Reuses the line's existing row by key, as for a line deleted before; otherwise inserts the
    // line under this statement and returns the new row id.
    auto lineRow = [&](qsizetype i) -> qint64 {
        findLine.reset();
        findLine.bind(1, keys[i]);
        if (findLine.step()) {
            const qint64 id = findLine.integer(0);
            while (findLine.step()) {
            }
            return id;
        }
        const StatementLine& line = statement.lines[i];
        addLine.reset();
        addLine.bind({statementId, keys[i], statement.accounts.value(line.account).id,
                      isoDate(line.operationDate), isoDate(line.valueDate), line.cents,
                      kindCode(line.kind), line.description});
        addLine.step();
        return c.lastInsertRowid();
    };
    auto addLink = [&](qint64 lineId, qint64 entry, qint64 cents, books::EntryKind kind,
                       const char* origin) {
        link.reset();
        link.bind({lineId, entry, cents, kindCode(kind), QString::fromLatin1(origin)});
        link.step();
    };

    QList<books::Entry> entries;
    QList<qsizetype> posted;
    for (qsizetype i = 0; i < statement.lines.size(); ++i) {
        const StatementLine& line = statement.lines[i];
        const LineChoice choice = choices.value(i);
        const LineReview& review = reviews[i];
        if (review.state == LineState::Imported) {
            ++summary.alreadyThere;
            continue;
        }
        if (!choice.post) {
            // An unposted line found in the journal gets a "D" link, so the next review shows it
            // as already imported. An unposted new line gets no row, so it shows as new again.
            if (review.state == LineState::InJournal) {
                addLink(lineRow(i), review.entry, line.cents, line.kind, "D");
                ++summary.alreadyThere;
            } else if (review.state == LineState::DeletedBefore) {
                ++summary.alreadyThere;
            } else {
                ++summary.leftOut;
            }
            continue;
        }
        books::Entry entry;
        entry.date = choice.valueDate ? line.valueDate : line.operationDate;
        entry.conceptCode = choice.conceptCode.trimmed();
        entry.description = choice.description.left(DescriptionLength);
        entry.kind = line.kind;
        // The bank's euros are kept as they are; the pesetas are converted at the rate.
        const double euros = double(line.cents) / 100;
        entry.setAmounts({money::PesetasOf(euros, currency.EuroRate), euros});
        entries.append(entry);
        posted.append(i);
    }
    // Numbers come back in the order of entries, so p indexes both numbers and posted.
    const QList<qint64> numbers = books::PostEntries(companyDb, entries);
    for (qsizetype p = 0; p < posted.size(); ++p) {
        const StatementLine& line = statement.lines[posted[p]];
        addLink(lineRow(posted[p]), numbers[p], line.cents, line.kind, "I");
    }
    // The undo step is kept under its description before the transaction is committed.
    step.keep(
        QStringLiteral("importar el extracto «%1»").arg(QFileInfo(statement.file).fileName()));
    transaction.commit();
    summary.posted = int(numbers.size());
    summary.numbers = numbers;
    return summary;
}

} // namespace hacendo::import
