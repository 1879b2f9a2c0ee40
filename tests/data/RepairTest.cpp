/*
 * Checks Database::RepairDatabase against company files damaged in known ways. RepairFixture fills
 * a company file and records every table's rows. From SQLite's dbstat view it also records which
 * pages each table and index tree uses, then closes the file and keeps its bytes. Each test writes
 * damaged bytes over the file, repairs it and compares the result with what readableRows says
 * should survive. The tests expect the damaged bytes to be kept under the ".dañado" name, no
 * ".reparando" file to be left, an integrity check of "ok" and working indexes. RepairKill kills
 * repairs partway and checks that the file in place is always either the damaged one or a full
 * repair.
 */
#include "KillTrials.h"
#include "TempFolder.h"

#include "data/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <limits>

using namespace hacendo;
using namespace hacendo::data;

namespace {

// The page size that every damage function and readableRows use to cut and compare the file, so a
// file with another page size would make their page numbers wrong.
constexpr qint64 PageSize = 4096;

// Returns an empty array when the file can't be opened, so a missing file compares unequal to any
// nonempty expected content.
QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// ASSERT macros need a void function: a failed open or short write returns from this helper only,
// and gtest records the failure against the calling test.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Every row of a table as text, with how many times it is there, to compare a repaired table
// with the sound one.
using Rows = QMap<QString, int>;

// Joins each row's field texts with '|' and counts repeats, so two Rows maps are equal only when
// they hold the same rows the same number of times, whatever the order.
Rows rowsOf(Database& db, const QString& table) {
    Rows rows;
    Recordset rs = db.OpenRecordset(table);
    while (!rs.Eof()) {
        QStringList values;
        for (int i = 0; i < rs.FieldCount(); ++i)
            values.append(rs.Fields(i).Text());
        ++rows[values.join(u'|')];
        rs.MoveNext();
    }
    return rows;
}

// Sums the repeat counts, so {"a": 2, "b": 1} gives 3.
int count(const Rows& rows) {
    int n = 0;
    for (int times : rows)
        n += times;
    return n;
}

// SQLite's integrity_check returns the single text "ok" for a sound file, and the tests compare
// against that.
QString integrity(Database& db) {
    return db.OpenRecordset(QStringLiteral("PRAGMA integrity_check")).Fields(0).Text();
}

// How a company file is damaged: which pages are lost (cut off, garbled or zeroed).
struct Damage {
    // Shown by PrintTo and used as the suffix of each instantiated test's name.
    const char* name;
    // Returns the damaged bytes of the sound file.
    QByteArray (*apply)(const QByteArray& sound);
};

// Halves the byte count, rounding down. A page cut in two counts as lost in readableRows.
QByteArray truncatedToHalf(const QByteArray& sound) {
    return sound.left(sound.size() / 2);
}

// Cut inside a page: the partial page at the end is lost with everything after it.
QByteArray truncatedInsideAPage(const QByteArray& sound) {
    // For a 100-page file of 409600 bytes this keeps 396312 bytes: pages 1 to 96 whole and the
    // first 3096 bytes of page 97.
    return sound.left(sound.size() - 3 * PageSize - 1000);
}

// Only pages 1 and 2 are left, so only rows on those pages can survive.
QByteArray truncatedToTwoPages(const QByteArray& sound) {
    return sound.left(2 * PageSize);
}

QByteArray garbledFromTheThirdPage(const QByteArray& sound) {
    QByteArray bytes = sound;
    // The fixed seed gives the same garbage on every run, so readableRows and the repair see
    // identical bytes. Pages 1 and 2 stay untouched.
    QRandomGenerator random(20240917);
    for (qsizetype i = 2 * PageSize; i < bytes.size(); ++i)
        bytes[i] = char(random.generate());
    return bytes;
}

QByteArray zeroedPagesInTheMiddle(const QByteArray& sound) {
    QByteArray bytes = sound;
    // With 90 pages the zeroed offsets are 30 to 33, which are page numbers 31 to 34. The file
    // length does not change.
    const qint64 pages = bytes.size() / PageSize;
    for (qint64 p = pages / 3; p < pages / 3 + 4; ++p)
        std::fill(bytes.begin() + p * PageSize, bytes.begin() + (p + 1) * PageSize, '\0');
    return bytes;
}

QByteArray garbledLastPages(const QByteArray& sound) {
    QByteArray bytes = sound;
    QRandomGenerator random(7);
    // Overwrites the last 5 × 4096 bytes with seeded garbage.
    for (qsizetype i = bytes.size() - 5 * PageSize; i < bytes.size(); ++i)
        bytes[i] = char(random.generate());
    return bytes;
}

// gtest finds this printer by argument-dependent lookup, so failure messages show the damage's
// name rather than the struct's raw bytes.
void PrintTo(const Damage& damage, std::ostream* out) {
    *out << damage.name;
}

// Each entry becomes one instance of RepairOfDamagedFile.
const Damage Damages[] = {
    {"TruncatedToHalf", truncatedToHalf},
    {"TruncatedInsideAPage", truncatedInsideAPage},
    {"TruncatedToTwoPages", truncatedToTwoPages},
    {"GarbledFromTheThirdPage", garbledFromTheThirdPage},
    {"ZeroedPagesInTheMiddle", zeroedPagesInTheMiddle},
    {"GarbledLastPages", garbledLastPages},
};

// A company file with a few thousand entries in the journal and the history, and concepts.
class RepairFixture : public test::StateFixture {
protected:
    // Everything is written in one transaction. Concept codes cycle through C0 to C39 by n % 40,
    // so entry 41 gets C1. Journal entries whose number is divisible by 3 get "I" and the rest
    // "G".
    explicit RepairFixture(qint64 journal = 3000, qint64 history = 1000) {
        Database& db = state.company->db();
        db.BeginTrans();
        for (qint64 n = 1; n <= journal; ++n)
            addEntry(QStringLiteral("apuntes"), n, QDate(2003, 1, 1).addDays(n % 365),
                     QStringLiteral("C%1").arg(n % 40), QStringLiteral("apunte número %1").arg(n),
                     n * 166.386, n, n % 3 ? QStringLiteral("G") : QStringLiteral("I"));
        for (qint64 n = journal + 1; n <= journal + history; ++n)
            addEntry(QStringLiteral("hisapun"), n, QDate(2002, 6, 1).addDays(n % 200),
                     QStringLiteral("C%1").arg(n % 40), QStringLiteral("histórico %1").arg(n), n,
                     n / 166.386, QStringLiteral("I"));
        for (int c = 0; c < 40; ++c)
            db.Execute(QStringLiteral("INSERT INTO Conceptos VALUES (?, ?)"),
                       {QStringLiteral("C%1").arg(c), QStringLiteral("Concepto %1").arg(c)});
        db.CommitTrans();
        // The tables are listed and their sound rows read while the file is still open. The tests
        // reuse this list of every table.
        for (const TableDef& def : db.TableDefs())
            tables.append(def.Name());
        for (const QString& table : tables)
            sound.insert(table, rowsOf(db, table));
        // Where each tree's pages lie, to tell which rows a damage leaves readable.
        Recordset pages = db.OpenRecordset(
            QStringLiteral("SELECT name, path, pageno, pagetype, ncell FROM dbstat"));
        // dbstat gives one row per page with the name of the tree that owns it. Grouping the rows
        // by that name gives each table's and index's pages.
        while (!pages.Eof()) {
            trees[pages.Fields(0).Text()].append({pages.Fields(1).Text(), pages.Fields(2).Integer(),
                                                  pages.Fields(3).Text(),
                                                  int(pages.Fields(4).Integer())});
            pages.MoveNext();
        }
        // The database is closed before its bytes are read and before any test writes over the
        // file.
        state.company->db().Close();
        path = state.company->path();
        soundBytes = readAll(path);
    }

    // One dbstat row for a page of a tree.
    struct Page {
        QString path; // place in its tree: "/" the root, "/000/" its first child ...
        qint64 number;
        // dbstat's pagetype text. readableRows counts cells only on pages of type "leaf".
        QString type;
        // On a table leaf, each cell is one row.
        int cells;
    };

    // The rows of a table still readable in the damaged bytes: those on leaf pages that are
    // whole and unchanged, under interior pages that are whole and unchanged.
    int readableRows(const QString& table, const QByteArray& damaged) const {
        // A page is intact when it lies wholly inside the damaged bytes and equals its sound copy.
        // Page numbers start at 1, so page 3 is bytes 8192 to 12287.
        auto intact = [&](qint64 number) {
            const qint64 at = (number - 1) * PageSize;
            return at + PageSize <= damaged.size() &&
                   damaged.mid(at, PageSize) == soundBytes.mid(at, PageSize);
        };
        // Page 1 holds the header and the schema. If it changed, no row is counted.
        if (!intact(1))
            return 0;
        // Finds a leaf's ancestor pages from the prefixes of the leaf's path.
        QMap<QString, qint64> pageAt;
        for (const Page& p : trees.value(table))
            pageAt.insert(p.path, p.number);
        int rows = 0;
        for (const Page& p : trees.value(table)) {
            if (p.type != u"leaf" || !intact(p.number))
                continue;
            bool reachable = true;
            // Checks each prefix between the root and the leaf itself. For "/001/003/" that is
            // only "/001/"; the root is checked below and the leaf was checked above. A root-only
            // path "/" skips the loop.
            for (qsizetype slash = p.path.indexOf(u'/', 1); slash > 0 && slash < p.path.size() - 1;
                 slash = p.path.indexOf(u'/', slash + 1))
                reachable = reachable && intact(pageAt.value(p.path.left(slash + 1)));
            // A single-leaf table has the path "/", and its root is the leaf that was already
            // found intact.
            if (reachable && (p.path == u"/" || intact(pageAt.value(QStringLiteral("/")))))
                rows += p.cells;
        }
        return rows;
    }

    // The company file that the tests overwrite and repair.
    QString path;
    // The file's bytes as the fixture closed it.
    QByteArray soundBytes;
    QStringList tables; // every table of a company file
    // Each table's rows as the fixture wrote them. The tests use them as an upper bound for
    // repaired tables, or expect an exact match.
    QMap<QString, Rows> sound;
    // dbstat pages keyed by the name of the table or index.
    QMap<QString, QList<Page>> trees;
};

class RepairOfDamagedFile : public RepairFixture, public ::testing::WithParamInterface<Damage> {};

TEST_P(RepairOfDamagedFile, SalvagesEveryReadableRowAndKeepsTheDamagedFile) {
    const QByteArray damaged = GetParam().apply(soundBytes);
    writeAll(path, damaged);
    int readable = 0;
    for (const QString& table : tables)
        readable += readableRows(table, damaged);
    // The case with nothing readable has its own test, which expects an error.
    ASSERT_GT(readable, 0) << "the damage leaves nothing to salvage";

    Database::RepairDatabase(path);

    // The damaged bytes must be kept unchanged under ".dañado" next to the repaired file.
    EXPECT_EQ(readAll(path + QStringLiteral(".dañado")), damaged);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".reparando")));
    auto repaired = Database::OpenDatabase(path);
    EXPECT_EQ(integrity(*repaired), u"ok");
    for (const QString& table : tables) {
        SCOPED_TRACE(table.toStdString());
        const Rows rows = rowsOf(*repaired, table);
        // Exactly the rows on intact pages come back, no more and no fewer.
        EXPECT_EQ(count(rows), readableRows(table, damaged));
        // No salvaged row may appear more often than it did in the sound table, so the repair
        // neither invents nor duplicates rows.
        for (auto it = rows.begin(); it != rows.end(); ++it)
            ASSERT_LE(it.value(), sound[table].value(it.key())) << it.key().toStdString();
    }
    // The tables keep their indexes, and the repaired file takes entries as before.
    Recordset indexes = repaired->OpenRecordset(
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = "
                       "'apuntes'"));
    // The repaired apuntes table is expected to keep both of its indexes.
    EXPECT_EQ(indexes.Fields(0).Integer(), 2);
    // The repaired table must still accept a new entry.
    repaired->Execute(QStringLiteral("INSERT INTO apuntes VALUES (9999, #2004,1,1#, 'C1', 'nuevo', "
                                     "1, 1, 'I', '')"));
}

// Names each instance after its damage, for example Damages/RepairOfDamagedFile.X/TruncatedToHalf.
INSTANTIATE_TEST_SUITE_P(Damages, RepairOfDamagedFile, ::testing::ValuesIn(Damages),
                         [](const auto& info) { return std::string(info.param.name); });

class Repair : public RepairFixture {};

TEST_F(Repair, AFileWithNoReadableTableIsLeftAsItIsAndTheErrorNamesIt) {
    QByteArray damaged = soundBytes;
    // Garbage over page 1 destroys the header and the schema. The repair must throw an EngineError
    // whose text names the file, and it must leave the file byte for byte as it was.
    QRandomGenerator random(3);
    for (qsizetype i = 0; i < PageSize; ++i)
        damaged[i] = char(random.generate());
    writeAll(path, damaged);
    try {
        Database::RepairDatabase(path);
        FAIL() << "a file without a readable table was repaired";
    } catch (const EngineError& e) {
        EXPECT_TRUE(e.text().contains(path)) << e.text().toStdString();
    }
    EXPECT_EQ(readAll(path), damaged);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".reparando")));
}

// Every value of a table, typed, in row order, as SQLite itself quotes them.
QStringList quoted(Database& db, const QString& table) {
    QStringList out;
    // quote() prints each value in its stored type: text in single quotes, blobs in hex, NULL as
    // NULL. Comparing these strings therefore checks types as well as values, and rowid keeps the
    // row identity.
    Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT rowid, quote(n), quote(t), quote(r), quote(b), quote(late) FROM %1 "
                       "ORDER BY rowid")
            .arg(table));
    while (!rs.Eof()) {
        QStringList row;
        for (int i = 0; i < rs.FieldCount(); ++i)
            row.append(rs.Fields(i).Text());
        out.append(row.join(u'|'));
        rs.MoveNext();
    }
    return out;
}

TEST_F(Repair, SalvagedRowsKeepEveryValueAndTypeThatWasStored) {
    auto db = Database::OpenDatabase(path);
    db->Execute(QStringLiteral("CREATE TABLE extra (n INTEGER PRIMARY KEY, t LONGTEXT, r DOUBLE, "
                               "b BLOB)"));
    // plain has no INTEGER PRIMARY KEY, so its rowid is separate from n. In extra, n is the rowid.
    db->Execute(QStringLiteral("CREATE TABLE plain (n INTEGER, t LONGTEXT, r DOUBLE, b BLOB)"));
    const QString longText = QStringLiteral("línea larga ").repeated(2000); // several pages
    // Integers of many sizes up to the 64-bit extremes, reals at huge and tiny magnitudes, NULLs,
    // empty text and blob, and text and blobs long enough to spill past one page.
    const QVariantList rows[] = {
        {0, QVariant(), QVariant(), QVariant()},
        {1, QStringLiteral("uno"), 1.5, QByteArray("\x00\x01\xff", 3)},
        {-1, longText, -0.25, QByteArray(9000, 'b')},
        {127, QStringLiteral(""), 1e300, QByteArray()},
        {-32768, QStringLiteral("ñ"), -1e-300, QVariant()},
        {8388607, QStringLiteral("€"), 0.0, QVariant()},
        {-2147483648LL, QStringLiteral("x"), 3.0, QVariant()},
        {140737488355327LL, QStringLiteral("y"), 4.0, QVariant()},
        {std::numeric_limits<qint64>::min(), QStringLiteral("z"), 5.0, QVariant()},
        {std::numeric_limits<qint64>::max(), longText.left(5000), 6.0, QVariant()},
    };
    for (const QString& table : {QStringLiteral("extra"), QStringLiteral("plain")}) {
        for (const QVariantList& row : rows)
            db->Execute(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?)").arg(table), row);
        // Rows written before a column was added have fewer values than the table has columns.
        db->Execute(
            QStringLiteral("ALTER TABLE %1 ADD COLUMN late TEXT DEFAULT 'por omisión'").arg(table));
        // This row carries all five values, while the earlier rows read late through its default.
        db->Execute(
            QStringLiteral("INSERT INTO %1 VALUES (42, 'con late', 7, NULL, 'tarde')").arg(table));
    }
    const QStringList extra = quoted(*db, QStringLiteral("extra"));
    const QStringList plain = quoted(*db, QStringLiteral("plain"));
    db->Close();
    // A leaf of the journal is lost, so the rows are copied one by one.
    qint64 leaf = 0;
    // Leaves leaf holding the number of the last leaf that dbstat listed for apuntes.
    for (const Page& p : trees.value(QStringLiteral("apuntes")))
        leaf = p.type == u"leaf" ? p.number : leaf;
    QByteArray damaged = readAll(path);
    // Page N spans bytes (N-1)×4096 up to N×4096, and the whole page is overwritten.
    std::fill(damaged.begin() + (leaf - 1) * PageSize, damaged.begin() + leaf * PageSize, '\x5a');
    writeAll(path, damaged);

    Database::RepairDatabase(path);

    auto repaired = Database::OpenDatabase(path);
    EXPECT_EQ(integrity(*repaired), u"ok");
    EXPECT_EQ(quoted(*repaired, QStringLiteral("extra")), extra);
    EXPECT_EQ(quoted(*repaired, QStringLiteral("plain")), plain);
    // Fewer than the fixture's 3000 journal rows, because the overwritten leaf's rows are lost.
    EXPECT_LT(repaired->OpenRecordset(QStringLiteral("apuntes")).RecordCount(), 3000);
}

TEST_F(Repair, DamagedIndexesAreRebuiltWithEveryRowAndTheDamagedFileKept) {
    // The page of the date index that a lookup reaches first, wiped.
    auto db = Database::OpenDatabase(path);
    // The query's first row gives the leaf page of apuntes_fecha that is wiped.
    Recordset index = db->OpenRecordset(QStringLiteral(
        "SELECT pageno FROM dbstat WHERE name = 'apuntes_fecha' AND pagetype = 'leaf'"));
    const qint64 page = index.Fields(0).Integer();
    index.Close();
    db->Close();
    QByteArray damaged = soundBytes;
    // The page's first 8 bytes are left as they were, and the rest is overwritten.
    std::fill(damaged.begin() + (page - 1) * PageSize + 8, damaged.begin() + page * PageSize,
              '\x11');
    writeAll(path, damaged);

    Database::RepairDatabase(path);

    EXPECT_EQ(readAll(path + QStringLiteral(".dañado")), damaged);
    auto repaired = Database::OpenDatabase(path);
    EXPECT_EQ(integrity(*repaired), u"ok");
    // Losing an index page loses no table row, so every table must equal its sound rows exactly.
    for (const QString& table : tables)
        EXPECT_EQ(rowsOf(*repaired, table), sound[table]) << table.toStdString();
}

TEST_F(Repair, ARepairStoppedHalfwayIsFinishedByTheNextWithoutASecondKeptCopy) {
    const QByteArray damaged = garbledLastPages(soundBytes);
    writeAll(path, damaged);
    // What a repair stopped after keeping the damaged file leaves: the kept name and a
    // half-written copy with its journal.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(),
                     QFile::encodeName(path + QStringLiteral(".dañado")).constData()),
              0);
    // Three pages of the sound file act as the half-written copy, alongside a journal of junk
    // bytes.
    writeAll(path + QStringLiteral(".reparando"), soundBytes.left(3 * PageSize));
    writeAll(path + QStringLiteral(".reparando-journal"), QByteArray(512, 'j'));

    Database::RepairDatabase(path);

    // The existing ".dañado" name is reused rather than joined by a numbered second copy.
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".dañado2")));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".reparando")));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".reparando-journal")));
    EXPECT_EQ(readAll(path + QStringLiteral(".dañado")), damaged);
    auto repaired = Database::OpenDatabase(path);
    EXPECT_EQ(integrity(*repaired), u"ok");
    // The finished repair salvages what the damage leaves readable, as a single repair would.
    EXPECT_EQ(count(rowsOf(*repaired, QStringLiteral("apuntes"))),
              readableRows(QStringLiteral("apuntes"), damaged));
}

// A smaller file, so that a few hundred repairs stay quick.
class RepairKill : public RepairFixture {
protected:
    // 400 journal rows and 150 history rows.
    RepairKill() : RepairFixture(400, 150) {}

    // Counts each table's rows with count(*). The brackets quote the table name.
    QMap<QString, qint64> rowCounts(Database& db) const {
        QMap<QString, qint64> counts;
        for (const QString& table : tables) {
            counts.insert(table,
                          db.OpenRecordset(QStringLiteral("SELECT count(*) FROM [%1]").arg(table))
                              .Fields(0)
                              .Integer());
        }
        return counts;
    }
};

TEST_F(RepairKill, AKilledRepairAlwaysLeavesTheDamagedFileOrTheRepairedOne) {
    // Combines two damages: four zeroed middle pages and garbage over the last five pages.
    const QByteArray damaged = garbledLastPages(zeroedPagesInTheMiddle(soundBytes));
    QMap<QString, qint64> expected;
    for (const QString& table : tables)
        expected.insert(table, readableRows(table, damaged));
    ASSERT_GT(expected[QStringLiteral("apuntes")], 0);

    QDir folder(QFileInfo(path).absolutePath());
    // The pattern also matches numbered kept copies. Removing them before each trial stops
    // leftovers from a killed trial from being checked in the next one.
    auto removeKept = [&] {
        for (const QString& name :
             folder.entryList({QFileInfo(path).fileName() + QStringLiteral(".dañado*")}))
            folder.remove(name);
    };
    // Both counters must end above zero, so that some kills leave the damaged file and some leave
    // the repaired one.
    int oldInPlace = 0;
    int repairedInPlace = 0;
    test::KillTrialsOptions options;
    options.trials = 300;
    options.seed = 99;
    // The first callback resets the file, the second is the repair that is run, and the third
    // checks what is on disk afterward.
    test::RunKillTrials(
        options,
        [&](int) {
            removeKept();
            writeAll(path, damaged);
        },
        [&] { Database::RepairDatabase(path); },
        [&](const test::KillOutcome& outcome) {
            SCOPED_TRACE(outcome.trial);
            // A repair that was not killed must have run to its end.
            if (!outcome.killed) {
                EXPECT_TRUE(outcome.finished);
            }
            ASSERT_TRUE(QFileInfo::exists(path));
            const QByteArray now = readAll(path);
            // The file in place must be either exactly the damaged bytes or a sound file with the
            // predicted row counts, never anything in between.
            if (now == damaged) {
                ++oldInPlace;
            } else {
                ++repairedInPlace;
                auto db = Database::OpenDatabase(path);
                ASSERT_EQ(integrity(*db), u"ok");
                ASSERT_EQ(rowCounts(*db), expected);
            }
            // Every kept copy, whatever its suffix, must hold exactly the damaged bytes.
            for (const QString& name :
                 folder.entryList({QFileInfo(path).fileName() + QStringLiteral(".dañado*")}))
                ASSERT_EQ(readAll(folder.filePath(name)), damaged) << name.toStdString();
        });
    EXPECT_GT(oldInPlace, 0);
    EXPECT_GT(repairedInPlace, 0);

    // Whatever the last trial left behind, the next repair finishes the work.
    writeAll(path, damaged);
    // This starts from whatever the last trial left beside the file. It must end with the
    // predicted rows and no ".reparando" file.
    Database::RepairDatabase(path);
    auto db = Database::OpenDatabase(path);
    EXPECT_EQ(integrity(*db), u"ok");
    EXPECT_EQ(rowCounts(*db), expected);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".reparando")));
}

} // namespace
