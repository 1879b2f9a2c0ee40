// Bank statements in: a Norma 43 statement of 10,000 lines read, keyed, looked up and matched
// against a company of 1,000,000 entries (thirty years, journal and history), half of its
// lines imported before and a third of the rest typed by hand; beside a bare program that
// splits the same file into records and reads the amounts and dates by hand, and a bare SQLite
// connection that reads the same entries of the statement's dates and matches them in a hash
// table. Best of three.

#include "BareSqlite.h"
#include "Timing.h"
#include "data/Database.h"
#include "data/Money.h"
#include "data/Schema.h"
#include "import/ConceptProposer.h"
#include "import/Norma43.h"
#include "import/StatementBooks.h"

#include <QCoreApplication>
#include <QHash>
#include <QTemporaryDir>
#include <cstdio>

using namespace hacendo;

namespace {

// The statement's movements run for 365 days from StatementDay, well inside the entries, which run
// about 11,000 days from FirstDay.
constexpr int Entries = 1000000;
constexpr int Lines = 10000;
constexpr int Runs = 3;
const QDate FirstDay(1975, 1, 1); // about 91 entries a day for thirty years
const QDate StatementDay(2004, 1, 1);

// Fourteen digits with leading zeros, as the statement's amount fields hold them: 8019 cents gives
// 00000000008019.
QString amount(qint64 cents) {
    return QStringLiteral("%1").arg(cents, 14, 10, QLatin1Char('0'));
}

// Ten thousand movements over the last year of the books, each with a text record.
QByteArray statementFile() {
    // Every record is padded to 80 characters and ends in CR LF; the header's amount is zero.
    QString text = (QStringLiteral("11210004180200051332040101041231") + QStringLiteral("2") +
                    amount(0) + QStringLiteral("978") + QStringLiteral("3FAMILIA"))
                       .leftJustified(80) +
                   QStringLiteral("\r\n");
    int debits = 0, credits = 0;
    qint64 debitSum = 0, creditSum = 0;
    for (int i = 0; i < Lines; ++i) {
        // Both dates of a movement are the same, one of 365 days from StatementDay, so the 366th
        // movement falls on the first one's day.
        const QDate d = StatementDay.addDays(i % 365);
        const QString date = d.toString(QStringLiteral("yyMMdd"));
        // Amounts run from 100 to 100,099 cents; for i = 1 that is 100 + 7919 = 8019. The product
        // stays within int, since 9,999 × 7919 is under 80 million.
        const qint64 cents = 100 + (i * 7919) % 100000;
        // Three movements in four are debits, and i = 0 is a credit, so the file holds 7,500
        // debits and 2,500 credits.
        const bool debit = i % 4 != 0;
        (debit ? debits : credits) += 1;
        (debit ? debitSum : creditSum) += cents;
        // The bare reader below relies on these offsets: both dates at 10 and 16, the flag at 27
        // ('1' for a debit, '2' for a credit), and the amount in 28 to 41.
        text += (QStringLiteral("22    0418") + date + date + QStringLiteral("99000") +
                 (debit ? u'1' : u'2') + amount(cents) + QString(28, u'0'))
                    .leftJustified(80) +
                QStringLiteral("\r\n");
        // Each movement is followed by one text record, whose numbers repeat every 9,000 and every
        // 250 movements.
        text += QStringLiteral("2301%1")
                    .arg(QStringLiteral("COMPRA TARJ %1 COMERCIO %2").arg(i % 9000).arg(i % 250))
                    .leftJustified(80) +
                QStringLiteral("\r\n");
    }
    // The closing record carries the counts and sums gathered in the loop, each count in five
    // digits.
    text += (QStringLiteral("3321000418") + QStringLiteral("0200051332") +
             QStringLiteral("%1").arg(debits, 5, 10, QLatin1Char('0')) + amount(debitSum) +
             QStringLiteral("%1").arg(credits, 5, 10, QLatin1Char('0')) + amount(creditSum) +
             QStringLiteral("2") + amount(0) + QStringLiteral("978"))
                .leftJustified(80) +
            QStringLiteral("\r\n");
    // The count is 2 × Lines + 2 = 20,002: the header, the 20,000 movement and text records, and
    // the closing record.
    text += (QStringLiteral("88") + QString(18, u'9') +
             QStringLiteral("%1").arg(2 * Lines + 2, 6, 10, QLatin1Char('0')))
                .leftJustified(80) +
            QStringLiteral("\r\n");
    // Every character written is ASCII, so the Latin-1 bytes match the text.
    return text.toLatin1();
}

void fillCompany(const QString& path) {
    data::schema::CreateCompanyDatabase(path, {QStringLiteral("E"), 166.386});
    bench::BareSqlite bare(path);
    // With syncing off, the million inserts below are not slowed by waits for the disk.
    bare.exec("PRAGMA synchronous = OFF");
    bare.exec("INSERT INTO Conceptos VALUES ('SUPER', 'Compras')");
    // Entries one after another, a third of them in the history, with amounts of all sizes.
    for (const char* table : {"apuntes", "hisapun"}) {
        // Row i is dated i × 11 / 1000 days after FirstDay and holds 100 + (i × 104729) mod 100000
        // cents, as euros and times 1.66386 rounded. It is 'I' for multiples of four and 'G'
        // otherwise. For i = 3: day 0, 14,287 cents, so 142.87 and round(23771.57) = 23772, kind
        // G.
        const std::string sql =
            std::string(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ") +
            std::to_string(Entries) + ") INSERT INTO " + table + " SELECT i, date('" +
            FirstDay.toString(Qt::ISODate).toStdString() +
            "', '+' || (i * 11 / 1000) || ' days'), 'SUPER', 'Entrada ' || i, "
            "round((100 + (i * 104729) % 100000) * 1.66386), (100 + (i * 104729) % 100000) / "
            "100.0, CASE WHEN i % 4 = 0 THEN 'I' ELSE 'G' END, '' FROM n WHERE (i % 3 = 0) = " +
            (std::string(table) == "hisapun" ? "1" : "0");
        bare.exec(sql);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The folder and the company file in it are removed when dir goes out of scope at the end of
    // main.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empresa.mdb"));
    std::printf("Building a company of %d entries...\n", Entries);
    fillCompany(path);
    const QByteArray bytes = statementFile();
    auto db = data::Database::OpenDatabase(path);
    {
        // Half the lines were imported before.
        import::Statement first = import::ReadNorma43(bytes, QStringLiteral("e.n43"));
        QList<import::LineChoice> choices;
        for (qsizetype i = 0; i < first.lines.size(); ++i)
            choices.append(
                {i < Lines / 2, QStringLiteral("SUPER"), QStringLiteral("Compra"), false});
        import::ImportStatement(*db, {QStringLiteral("E"), 166.386}, first, choices);
        // A third of the rest were typed by hand, two days late.
        db->BeginTrans();
        for (qsizetype i = Lines / 2; i < first.lines.size(); i += 3) {
            const import::StatementLine& l = first.lines[i];
            const double euros = double(l.cents) / 100;
            db->Execute(
                QStringLiteral("INSERT INTO apuntes VALUES (?, ?, 'SUPER', 'A mano', ?, "
                               "?, ?, '')"),
                {qlonglong(3 * Entries + i), l.operationDate.addDays(2),
                 money::PesetasOf(euros, 166.386), euros,
                 l.kind == books::EntryKind::Income ? QStringLiteral("I") : QStringLiteral("G")});
        }
        db->CommitTrans();
    }

    // Indexed by the integer value of each line's state and reset at each run, so the figures
    // printed come from the last run.
    int counts[4] = {};
    double read = 0, keys = 0, review = 0, propose = 0;
    // Larger than any run can take, so the first run always sets the figures.
    double program = 1e18;
    for (int run = 0; run < Runs; ++run) {
        import::Statement s;
        QStringList k;
        QList<import::LineReview> r;
        double parts[4];
        // The four parts are kept from the run with the lowest total, so the printed breakdown
        // belongs to the best total.
        const double total = bench::Millis([&] {
            parts[0] =
                bench::Millis([&] { s = import::ReadNorma43(bytes, QStringLiteral("e.n43")); });
            parts[1] = bench::Millis([&] { k = import::LineKeys(s); });
            // Needs the keys from the step before, so the order of the four steps matters.
            parts[2] = bench::Millis([&] { r = import::ReviewLines(*db, s, k); });
            // Only timed: its proposals are discarded.
            parts[3] = bench::Millis([&] { import::LastConceptProposer(*db).propose(s); });
        });
        if (total < program) {
            program = total;
            read = parts[0];
            keys = parts[1];
            review = parts[2];
            propose = parts[3];
        }
        std::fill(std::begin(counts), std::end(counts), 0);
        for (const import::LineReview& l : r)
            ++counts[int(l.state)];
    }

    // The bare program: records split and read by hand, the entries of the statement's dates
    // read and matched in a hash table by amount and kind.
    qint64 bareMatched = 0;
    // Every run overwrites these, so they hold the last run's figures, while bare holds what
    // bench::Best returns.
    double bareRead = 0, bareMatch = 0;
    const double bare = bench::Best(Runs, [&] {
        struct Line {
            QDate date;
            qint64 cents;
            bool debit;
        };
        std::vector<Line> lines;
        bareRead = bench::Millis([&] {
            // Splitting on LF leaves each record's CR at its end, past the fixed offsets read
            // below.
            for (const QByteArray& record : bytes.split('\n')) {
                // Only movement records count; the header, text, closing and end records are
                // skipped.
                if (!record.startsWith("22"))
                    continue;
                // Two-digit years are read as 20yy: 040315 becomes 15 March 2004.
                const QDate d(2000 + record.mid(10, 2).toInt(), record.mid(12, 2).toInt(),
                              record.mid(14, 2).toInt());
                lines.push_back({d, record.mid(28, 14).toLongLong(), record[27] == '1'});
            }
        });
        bareMatch = bench::Millis([&] {
            // A fresh connection opens on each run, and its opening counts toward the match time.
            bench::BareSqlite sql(path);
            // Entry dates from both tables, keyed by kind and amount in cents.
            QHash<QPair<bool, qint64>, QList<QDate>> byAmount;
            for (const char* table : {"apuntes", "hisapun"}) {
                sqlite3_stmt* st = sql.prepare(std::string("SELECT fecha, euro, deb_hab FROM ") +
                                               table + " WHERE fecha >= ? AND fecha <= ?");
                // The range starts four days before the first movement and ends at least four days
                // after the last one, on day 364, so every entry a line could match is read.
                bench::BareSqlite::bindRange(st, StatementDay.addDays(-4),
                                             StatementDay.addDays(369));
                while (sqlite3_step(st) == SQLITE_ROW) {
                    const QDate d =
                        QDate::fromString(QString::fromLatin1(reinterpret_cast<const char*>(
                                              sqlite3_column_text(st, 0))),
                                          Qt::ISODate);
                    // Rounded rather than truncated, so a double just under 142.87 still gives
                    // 14,287 cents to compare with the file's amounts.
                    const qint64 cents = qint64(std::llround(sqlite3_column_double(st, 1) * 100));
                    // 'G' entries pair with the statement's debits, as the hand-typed entries
                    // above write 'G' for anything not income.
                    const bool debit = sqlite3_column_text(st, 2)[0] == 'G';
                    byAmount[{debit, cents}].append(d);
                }
                sqlite3_finalize(st);
            }
            bareMatched = 0;
            // A line counts once if an entry of the same kind and cents lies within four days
            // either side; matched entries stay in the table, so one entry can count for several
            // lines.
            for (const Line& l : lines) {
                for (const QDate& d : byAmount.value({l.debit, l.cents})) {
                    // daysTo is negative when the entry comes after the line: an entry typed two
                    // days late gives −2, inside the limit.
                    if (std::abs(d.daysTo(l.date)) <= 4) {
                        ++bareMatched;
                        break;
                    }
                }
            }
        });
    });

    std::printf("%d statement lines against %d entries (best of %d, ms):\n", Lines, Entries, Runs);
    std::printf("  program: %.0f in all = read %.0f + keys %.0f + look up and match %.0f + "
                "propose %.0f\n",
                program, read, keys, review, propose);
    // The labels follow counts[0] to counts[3], the state values 0 to 3.
    std::printf("  lines: %d new, %d already in the journal, %d imported before, %d deleted\n",
                counts[0], counts[1], counts[2], counts[3]);
    std::printf("  bare:    %.0f in all = read %.0f + match %.0f (%lld lines with an entry near)\n",
                bare, bareRead, bareMatch, static_cast<long long>(bareMatched));
    return 0;
}
