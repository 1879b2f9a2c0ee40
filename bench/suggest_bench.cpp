// Concepts proposed for imported lines: the learner trained on a company of 1,000,000 entries
// (journal and history, 400 payees under 40 concepts, descriptions with card numbers, places
// and dates) and 1,000 statement lines proposed with 20 rules before it; beside a bare SQLite
// connection that only reads the same columns of the same rows (the floor of any training),
// and a bare lookup of each line's payee in a hash table. The training is measured again on a
// company whose descriptions carry accents (half the payees' names and two cities of five), as a
// Spanish household's own descriptions do. `suggest_bench 100000` runs another size. Best of
// three.

#include "BareSqlite.h"
#include "Timing.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "import/ConceptLearner.h"
#include "import/ConceptProposer.h"
#include "import/ConceptRules.h"

#include <QCoreApplication>
#include <QHash>
#include <QTemporaryDir>
#include <cstdio>

using namespace hacendo;

namespace {

constexpr int Payees = 400;
constexpr int Concepts = 40;
constexpr int Lines = 1000;
constexpr int Runs = 3;

// A payee's name: letters only, as a shop's name is; with an accent for every other payee in
// the accented company.
QString payeeName(int i, bool accented = false) {
    QString name = accented && i % 2 ? QStringLiteral("CAFETERÍA") : QStringLiteral("TIENDA");
    for (int n = i + 26 * 26; n > 0; n /= 26)
        name += QChar(u'A' + n % 26);
    return name;
}

QString conceptOf(int payee) {
    return QStringLiteral("C%1").arg(payee % Concepts);
}

const char* const Cities[] = {"VALENCIA", "MADRID", "ALZIRA", "GANDIA", "SEVILLA"};
const char* const AccentedCities[] = {"VALENCIA", "MÁLAGA", "ALZIRA", "CÓRDOBA", "SEVILLA"};

void fillCompany(const QString& path, int entries, bool accented) {
    data::schema::CreateCompanyDatabase(path, {QStringLiteral("E"), 166.386});
    bench::BareSqlite bare(path);
    bare.exec("PRAGMA synchronous = OFF");
    bare.exec("CREATE TEMP TABLE payee (id INTEGER PRIMARY KEY, name TEXT, concept TEXT)");
    for (int p = 0; p < Payees; ++p)
        bare.exec("INSERT INTO payee VALUES (" + std::to_string(p) + ", '" +
                  payeeName(p, accented).toStdString() + "', '" + conceptOf(p).toStdString() +
                  "')");
    for (int c = 0; c < Concepts; ++c)
        bare.exec("INSERT INTO Conceptos VALUES ('C" + std::to_string(c) + "', 'Concepto')");
    bare.exec("CREATE TEMP TABLE city (id INTEGER PRIMARY KEY, name TEXT)");
    for (int c = 0; c < 5; ++c)
        bare.exec("INSERT INTO city VALUES (" + std::to_string(c) + ", '" +
                  (accented ? AccentedCities : Cities)[c] + "')");
    for (const char* table : {"apuntes", "hisapun"}) {
        bare.exec(std::string("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                              "WHERE i < ") +
                  std::to_string(entries) + ") INSERT INTO " + table +
                  " SELECT i, date('1995-01-01', '+' || (i * 11 / 1000) || ' days'), "
                  "p.concept, substr('COMPRA TARJ ' || (i % 9000) || ' ' || p.name || ' ' || "
                  "c.name || ' ' || (i % 28 + 1) || '/' || (i % 12 + 1), 1, 30), "
                  "0, (100 + (i * 104729) % 100000) / 100.0, 'G', '' FROM n JOIN payee AS p ON "
                  "p.id = (i * 7) % 400 JOIN city AS c ON c.id = i % 5 WHERE (i % 3 = 0) = " +
                  (std::string(table) == "hisapun" ? "1" : "0"));
    }
}

import::Statement statementOf(){import::Statement s;
s.accounts.append(import::Account{});
for (int i = 0; i < Lines; ++i) {
    import::StatementLine line;
    line.cents = 100 + (i * 7919) % 100000;
    // One line in ten comes from a payee the books never saw.
    const QString payee =
        i % 10 == 9 ? QStringLiteral("NUEVA%1").arg(QChar(u'A' + i % 26)) : payeeName(i % Payees);
    line.description = QStringLiteral("COMPRA TARJ %1 %2 %3 %4/01")
                           .arg(4000 + i)
                           .arg(payee, QString::fromLatin1(Cities[i % 5]))
                           .arg(i % 28 + 1);
    s.lines.append(line);
}
return s;
} // namespace

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int entries = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empresa.mdb"));
    std::printf("Building a company of %d entries...\n", entries);
    fillCompany(path, entries, false);
    auto db = data::Database::OpenDatabase(path);
    QList<import::ConceptRule> rules;
    for (int r = 0; r < 20; ++r) {
        import::ConceptRule rule;
        rule.test = r % 2 ? import::TextTest::Contains : import::TextTest::Pattern;
        rule.text = r % 2 ? QStringLiteral("NINGUNA%1").arg(QChar(u'A' + r))
                          : QStringLiteral("^transf.*alquiler %1").arg(r);
        rule.conceptCode = QStringLiteral("C1");
        rules.append(rule);
    }
    import::SaveRules(*db, rules);

    import::ConceptLearner learner;
    const double training = bench::Best(Runs, [&] { learner.train(*db); });
    double accentedTraining = 0;
    {
        const QString accentedPath = dir.filePath(QStringLiteral("acentos.mdb"));
        fillCompany(accentedPath, entries, true);
        auto accentedDb = data::Database::OpenDatabase(accentedPath);
        import::ConceptLearner accentedLearner;
        accentedTraining = bench::Best(Runs, [&] { accentedLearner.train(*accentedDb); });
    }

    const import::Statement statement = statementOf();
    QList<import::Proposal> proposals;
    const double proposing = bench::Best(
        Runs, [&] { proposals = import::SuggestingProposer(*db, learner).propose(statement); });
    int learned = 0, right = 0, empty = 0;
    for (int i = 0; i < Lines; ++i) {
        if (proposals[i].conceptCode.isEmpty()) {
            ++empty;
            continue;
        }
        ++learned;
        right += i % 10 != 9 && proposals[i].conceptCode == conceptOf(i % Payees) ? 1 : 0;
    }

    // The bare reading: the same four columns of every row, through SQLite's C API.
    qint64 bytesRead = 0;
    const double bareRead = bench::Best(Runs, [&] {
        bench::BareSqlite sql(path);
        bytesRead = 0;
        for (const char* table : {"hisapun", "apuntes"}) {
            sqlite3_stmt* st =
                sql.prepare(std::string("SELECT nomconcep, concepto, euro, deb_hab FROM ") + table);
            while (sqlite3_step(st) == SQLITE_ROW) {
                bytesRead += sqlite3_column_bytes(st, 0) + sqlite3_column_bytes(st, 1) +
                             sqlite3_column_bytes(st, 3);
                bytesRead += sqlite3_column_double(st, 2) > 0 ? 1 : 0;
            }
            sqlite3_finalize(st);
        }
    });
    // The bare lookup: the payee's word of each line looked up in a hash table.
    QHash<QString, QString> byPayee;
    for (int p = 0; p < Payees; ++p)
        byPayee.insert(payeeName(p).toLower(), conceptOf(p));
    int bareFound = 0;
    const double bareLookup = bench::Best(Runs, [&] {
        bareFound = 0;
        for (const import::StatementLine& line : statement.lines) {
            for (const QString& word : line.description.toLower().split(u' ')) {
                if (byPayee.contains(word)) {
                    ++bareFound;
                    break;
                }
            }
        }
    });

    std::printf("%d entries, %d payees under %d concepts (best of %d, ms):\n", entries, Payees,
                Concepts, Runs);
    std::printf("  training:    program %.0f (%lld texts learned); bare read of the same rows "
                "%.0f\n",
                training, static_cast<long long>(learner.examples()), bareRead);
    std::printf("  training on descriptions with accents: program %.0f\n", accentedTraining);
    std::printf("  %d lines:  program %.1f with %d rules (%d proposed, %d of them right, %d left "
                "empty); bare payee lookup %.1f (%d found)\n",
                Lines, proposing, int(rules.size()), learned, right, empty, bareLookup, bareFound);
    return 0;
}
