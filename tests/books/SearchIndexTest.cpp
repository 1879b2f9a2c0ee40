#include "BooksFixture.h"
#include "PinnedSettings.h"

#include "books/EntryQueries.h"
#include "books/History.h"
#include "books/SearchIndex.h"
#include "data/CompanyFile.h"
#include "data/Database.h"
#include "data/TextSearch.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <ostream>
#include <sqlite3.h>

using namespace hacendo;
using books::Book;

namespace {

// Descriptions with what a search must tell apart: accents written whole and as a letter
// followed by its mark, capitals, ñ, digits, quotes and wildcard characters, words to span.
const char16_t* const Descriptions[] = {
    u"Recibo de la luz",
    u"LUZ ENERO",
    u"Nómina de enero",
    u"CAMIÓN DE MUDANZA",
    u"Cuota del año",
    u"Ano y mes",
    u"pensión febrero",
    u"PENSIÓN ENERO",
    u"Pub O'Brien",
    u"Rebaja 50%",
    u"Factura #12",
    u"cuenta_1",
    u"Ñandú del zoo",
    u"Café con leche",
    u"Cafe\u0301 solo",
    u"Pago 2004",
    u"Pago 20045",
    u"dijo \"sí\"",
    u"",
    u"ab",
};

// Pieces of one, two, three and more characters; "e\u0301" folds to one letter.
const char16_t* const Pieces[] = {
    u"a",    u"Ñ",        u"n",         u"e\u0301",  u"an",      u"ño",   u"20",
    u"luz",  u"LUZ",      u"año",       u"ano",      u"caf",     u"café", u"CAFÉ",
    u"cafe", u"de la",    u"z e",       u"a de ene", u"2004",    u"004",  u"50%",
    u"#12",  u"o'brien",  u"\"sí\"",    u"nandu",    u"ñandú",   u"zzz",  u"a_1",
    u"ab",   u"pensión ", u"ón febrer", u"mudanza",  u"del zoo", u"o s",
};

class SearchIndexTest : public test::BooksFixture {
protected:
    // The descriptions into both books: the journal numbered from 1, the history from 101.
    void fill() {
        qint64 n = 0;
        db().BeginTrans();
        for (const char16_t* d : Descriptions) {
            ++n;
            for (const char* table : {"apuntes", "hisapun"}) {
                addEntry(QLatin1String(table), table[0] == 'a' ? n : n + 100, QDate(2004, 3, 5),
                         QStringLiteral("LUZ"), QString::fromUtf16(d), 100, 0.6,
                         QStringLiteral("G"));
            }
        }
        // An entry without a description at all.
        db().Execute(QStringLiteral("INSERT INTO apuntes VALUES (50, '2004-03-05', 'LUZ', NULL, "
                                    "1, 1, 'G', '')"));
        db().CommitTrans();
    }

    // The numbers of the entries the search finds.
    QList<qint64> found(Book book, const QString& piece) {
        QList<qint64> numbers;
        for (const books::Entry& e : books::SearchEntries(db(), book, piece))
            numbers.append(e.number);
        return numbers;
    }
    // The numbers of the entries whose description holds the piece, every row read.
    QList<qint64> holding(Book book, const QString& piece) {
        QList<qint64> numbers;
        data::Recordset all =
            db().OpenRecordset(books::TableName(book), data::RecordsetType::Table);
        for (; !all.Eof(); all.MoveNext()) {
            const data::Field description = all.Fields(books::EntryField::Description);
            if (!description.IsNull() && data::ContainsText(description.Text(), piece))
                numbers.append(all.Fields(books::EntryField::Number).Integer());
        }
        return numbers;
    }
    // Every piece finds in each book what reading every row finds.
    void expectSameAsEveryRow(const char* when) {
        for (Book book : {Book::Journal, Book::History}) {
            for (const char16_t* p : Pieces) {
                const QString piece = QString::fromUtf16(p);
                EXPECT_EQ(found(book, piece), holding(book, piece))
                    << when << ": «" << piece.toStdString() << "» in "
                    << books::TableName(book).toStdString();
            }
        }
    }
    // Runs statements through the sqlite3 program, as another program writing the file.
    void outside(const QString& statements) {
        QProcess shell;
        shell.start(QStringLiteral("sqlite3"), {db().Name(), statements});
        ASSERT_TRUE(shell.waitForFinished(30000));
        ASSERT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    }
    // Another program adds entry 70 ("Más luz") and keeps the file's write lock until
    // `release`; null when it could not.
    sqlite3* holdAfterAddingSeventy() {
        sqlite3* other = nullptr;
        const bool held =
            sqlite3_open(db().Name().toUtf8().constData(), &other) == SQLITE_OK &&
            sqlite3_exec(other,
                         "INSERT INTO apuntes VALUES (70, '2004-03-05', 'LUZ', 'Más luz', 1, 1, "
                         "'G', ''); BEGIN IMMEDIATE",
                         nullptr, nullptr, nullptr) == SQLITE_OK;
        EXPECT_TRUE(held) << (other ? sqlite3_errmsg(other) : "");
        if (!held) {
            sqlite3_close(other);
            return nullptr;
        }
        return other;
    }
    static void release(sqlite3* other) {
        EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
    }
    // How many objects of the file's schema are the search index's.
    qint64 indexObjects() {
        data::Recordset n = db().OpenRecordset(QStringLiteral(
            "SELECT COUNT(*) FROM sqlite_master WHERE substr(name, 1, 9) = 'busqueda_'"));
        return n.Fields(0).Integer();
    }
    QStringList problems() {
        return data::CheckCompanyFile(db(), data::CompanyFileUse::Open).problems;
    }
};

TEST_F(SearchIndexTest, FindsWhatReadingEveryRowFindsInBothBooks) {
    fill();
    expectSameAsEveryRow("first search");
    // Each of them found something the index had to look up, and something it had not.
    EXPECT_EQ(found(Book::Journal, QStringLiteral("cafe")), QList<qint64>({14, 15}));
    EXPECT_EQ(found(Book::History, QStringLiteral("ñandú")), QList<qint64>({113}));
    EXPECT_EQ(found(Book::Journal, QStringLiteral("nandu")), QList<qint64>());
}

TEST_F(SearchIndexTest, AnOlderFileGetsItsIndexOnTheFirstSearchOfThreeLetters) {
    fill();
    EXPECT_EQ(indexObjects(), 0);
    found(Book::Journal, QStringLiteral("lu"));
    EXPECT_EQ(indexObjects(), 0) << "a short piece reads every row and leaves the file alone";

    QList<std::pair<qint64, qint64>> steps;
    books::SearchEntries(db(), Book::Journal, QStringLiteral("luz"),
                         [&](qint64 done, qint64 total) {
                             steps.append({done, total});
                         });
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_EQ(steps.back(), std::make_pair(qint64(41), qint64(41)));
    EXPECT_GT(indexObjects(), 0);
    // The company file with its index is still one the program opens.
    EXPECT_EQ(problems(), QStringList());
    const QString path = db().Name();
    state.company.reset();
    EXPECT_NO_THROW(books::Company::Open(path, 1, QStringLiteral("Casa")));
}

TEST_F(SearchIndexTest, StaysRightWhenAnotherProgramWritesTheBooks) {
    fill();
    expectSameAsEveryRow("before");
    outside(QStringLiteral(
        "INSERT INTO apuntes VALUES (60, '2004-04-01', 'LUZ', 'Luz de abril', 1, 1, 'G', '');"
        "UPDATE apuntes SET nomconcep = 'Gas de enero' WHERE apunte = 3;"
        "UPDATE apuntes SET apunte = 200 WHERE apunte = 2;"
        "DELETE FROM apuntes WHERE apunte = 1;"
        "UPDATE hisapun SET nomconcep = NULL WHERE apunte = 101;"
        "INSERT INTO hisapun SELECT apunte + 1000, fecha, concepto, 'Otra ' || nomconcep, "
        "importe, euro, deb_hab, path FROM hisapun WHERE apunte < 110;"
        "DELETE FROM hisapun WHERE apunte = 114;"));
    expectSameAsEveryRow("after another program wrote");
    EXPECT_EQ(found(Book::Journal, QStringLiteral("luz")), QList<qint64>({60, 200}));
    EXPECT_EQ(found(Book::Journal, QStringLiteral("gas de")), QList<qint64>({3}));

    // The program's own writes are noted the same way.
    db().Execute(QStringLiteral("UPDATE apuntes SET nomconcep = 'Luz de mayo' WHERE apunte = 5"));
    EXPECT_EQ(found(Book::Journal, QStringLiteral("luz")), QList<qint64>({5, 60, 200}));
}

TEST_F(SearchIndexTest, StaysRightAcrossTheTransferToTheHistoryAndBack) {
    fill();
    putRange(Book::Journal, 300, 420, QDate(2005, 1, 1));
    expectSameAsEveryRow("before");
    EXPECT_EQ(books::MoveEntries(db(), Book::Journal, QDate(2004, 1, 1), QDate(2005, 2, 28)),
              21 + 59);
    // The history already held numbers 101 to 120: the journal's kept theirs.
    expectSameAsEveryRow("after the transfer");
    EXPECT_EQ(found(Book::History, QStringLiteral("apunte 30")).size(), 10);
    EXPECT_EQ(found(Book::Journal, QStringLiteral("apunte 30")).size(), 0);
    books::MoveEntries(db(), Book::History, QDate(2004, 1, 1), QDate(2005, 1, 31));
    expectSameAsEveryRow("after the transfer back");
}

TEST_F(SearchIndexTest, AnIndexMissingAPieceIsMadeAnew) {
    fill();
    found(Book::Journal, QStringLiteral("luz"));
    // Without the trigger, another program's deletion goes unnoted; the search sees the
    // trigger is gone and makes the whole index again.
    outside(QStringLiteral("DROP TRIGGER busqueda_apuntes_baja; DELETE FROM apuntes WHERE "
                           "apunte = 1; INSERT INTO apuntes VALUES (1, '2004-03-05', 'LUZ', "
                           "'Agua', 1, 1, 'G', '')"));
    db().connection()->schemaChanged();
    EXPECT_EQ(found(Book::Journal, QStringLiteral("luz")), QList<qint64>({2}));
    EXPECT_EQ(found(Book::Journal, QStringLiteral("agu")), QList<qint64>({1}));
    EXPECT_EQ(problems(), QStringList());

    outside(QStringLiteral("DROP TABLE busqueda_hisapun; UPDATE hisapun SET nomconcep = 'Luz' "
                           "WHERE apunte = 103"));
    EXPECT_EQ(found(Book::History, QStringLiteral("luz")), QList<qint64>({101, 102, 103}));
    expectSameAsEveryRow("made anew");
}

TEST_F(SearchIndexTest, AFileHeldByAnotherProgramIsSearchedRowByRow) {
    fill();
    found(Book::Journal, QStringLiteral("luz"));
    sqlite3* other = holdAfterAddingSeventy();
    ASSERT_NE(other, nullptr);
    // The index cannot be brought up to date while the other program holds the file: the
    // search reads every row instead.
    EXPECT_EQ(found(Book::Journal, QStringLiteral("luz")), QList<qint64>({1, 2, 70}));
    release(other);
    EXPECT_EQ(found(Book::Journal, QStringLiteral("luz")), QList<qint64>({1, 2, 70}));
}

// The numbers alone, as the search window asks for them, are what the search finds.
QList<qint64> numbersFound(data::Database& db, Book book, const QString& piece) {
    const std::vector<qint64> numbers = books::SearchNumbers(db, book, piece);
    return QList<qint64>(numbers.begin(), numbers.end());
}

TEST_F(SearchIndexTest, TheNumbersAloneAreWhatTheSearchFinds) {
    fill();
    auto expectSame = [&](const char* when) {
        for (Book book : {Book::Journal, Book::History}) {
            for (const char16_t* p : Pieces) {
                const QString piece = QString::fromUtf16(p);
                EXPECT_EQ(numbersFound(db(), book, piece), holding(book, piece))
                    << when << ": «" << piece.toStdString() << "» in "
                    << books::TableName(book).toStdString();
            }
        }
    };
    expectSame("first search");
    outside(QStringLiteral(
        "INSERT INTO apuntes VALUES (60, '2004-04-01', 'LUZ', 'Luz de abril', 1, 1, 'G', '');"
        "UPDATE apuntes SET nomconcep = 'Gas de enero' WHERE apunte = 3;"
        "UPDATE apuntes SET apunte = 200 WHERE apunte = 2;"
        "DELETE FROM apuntes WHERE apunte = 1;"
        "UPDATE hisapun SET nomconcep = NULL WHERE apunte = 101;"));
    expectSame("after another program wrote");
    EXPECT_EQ(numbersFound(db(), Book::Journal, QStringLiteral("luz")), QList<qint64>({60, 200}));

    // Held by another program after writing, the file is read row by row, new rows and all.
    sqlite3* other = holdAfterAddingSeventy();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(numbersFound(db(), Book::Journal, QStringLiteral("luz")),
              QList<qint64>({60, 70, 200}));
    release(other);
    EXPECT_EQ(numbersFound(db(), Book::Journal, QStringLiteral("luz")),
              QList<qint64>({60, 70, 200}));
}

TEST_F(SearchIndexTest, TheEntriesReadForTheNumbersAreCheckedAgain) {
    fill();
    // 1 and 2 hold "luz"; 3 does not; 50 has no description; 99 is no entry; 2 changed since.
    db().Execute(QStringLiteral("UPDATE apuntes SET nomconcep = 'Gas' WHERE apunte = 2"));
    QList<qint64> read;
    for (const books::Entry& e :
         books::EntriesHolding(db(), Book::Journal, {99, 1, 2, 3, 50}, QStringLiteral("LÚZ")))
        read.append(e.number);
    EXPECT_EQ(read, QList<qint64>({1}));
    EXPECT_TRUE(books::EntriesHolding(db(), Book::Journal, {}, QStringLiteral("luz")).empty());
}

// What the file holds under the index's names is accepted only as the program makes it: a
// trigger there would run on the user's books, and an index of another kind is not ours.
struct Impostor {
    const char* name;
    const char* statements;
    const char16_t* named;
};

void PrintTo(const Impostor& c, std::ostream* os) {
    *os << c.name;
}

class SearchIndexImpostors : public SearchIndexTest,
                             public ::testing::WithParamInterface<Impostor> {};

TEST_P(SearchIndexImpostors, AreRefusedWhenTheFileIsOpened) {
    fill();
    found(Book::Journal, QStringLiteral("luz"));
    ASSERT_EQ(problems(), QStringList());
    outside(QString::fromUtf8(GetParam().statements));
    db().connection()->schemaChanged();
    const QStringList said = problems();
    ASSERT_EQ(said.size(), 1) << said.join(u'|').toStdString();
    EXPECT_TRUE(said[0].contains(QString::fromUtf16(GetParam().named))) << said[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Objects, SearchIndexImpostors,
    ::testing::Values(
        Impostor{"ATriggerThatEmptiesTheHistory",
                 "DROP TRIGGER busqueda_apuntes_baja; CREATE TRIGGER busqueda_apuntes_baja AFTER "
                 "DELETE ON apuntes BEGIN DELETE FROM hisapun; END",
                 u"el desencadenador «busqueda_apuntes_baja»"},
        Impostor{"ATriggerOnAnotherTable",
                 "DROP TRIGGER busqueda_hisapun_alta; CREATE TRIGGER busqueda_hisapun_alta AFTER "
                 "INSERT ON Conceptos BEGIN INSERT INTO busqueda_cambios (libro, fila) VALUES "
                 "('hisapun', NEW.rowid); END",
                 u"el desencadenador «busqueda_hisapun_alta»"},
        Impostor{"AnIndexOfAnotherKind",
                 "DROP TABLE busqueda_apuntes; CREATE VIRTUAL TABLE busqueda_apuntes USING "
                 "fts5(texto, descripcion)",
                 u"la tabla «busqueda_apuntes»"}),
    test::NameOfCase());

} // namespace
