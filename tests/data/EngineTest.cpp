/*
 * Exercises the Database, Recordset and Field engine on a company file. The tests walk rows in
 * each RecordsetType and read fields by position or by name. They assign text the regional way,
 * add, edit, delete and find rows, and commit or roll back transactions. They also cover date
 * literals, YEAR/MONTH filters and LIKE in Jet-style SQL, and compacting and repairing files. The
 * Failure table at the end drives one test per misuse, checking the error number and that the
 * message names the file and, where given, the table.
 */
#include "TempFolder.h"

#include "data/Database.h"
#include "data/JetSql.h"
#include "data/Regional.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::data;

namespace {

class Engine : public test::StateFixture {
protected:
    // The open company's database; every helper and test here goes through it.
    Database& db() { return state.company->db(); }

    // Sets only code and description, in that order, and writes the row at once on Update.
    void addConcept(const QString& code, const QString& description) {
        Recordset rs = db().OpenRecordset(QStringLiteral("Conceptos"), RecordsetType::Dynaset);
        rs.AddNew();
        rs.Fields(0).SetValue(code);
        rs.Fields(1).SetValue(description);
        rs.Update();
    }

    // Walks the rows of sql in order and returns each row's nomconcep text; params bind the ?
    // placeholders. A non-empty result without a nomconcep field throws ItemNotFound.
    QStringList descriptions(const QString& sql, const QVariantList& params = {}) {
        Recordset rs = db().OpenRecordset(sql, RecordsetType::Default, params);
        QStringList out;
        while (!rs.Eof()) {
            out.append(rs.Fields(QStringLiteral("nomconcep")).Text());
            rs.MoveNext();
        }
        return out;
    }
};

// An empty set has no current row, so MoveFirst and any field read throw rather than return
// defaults.
TEST_F(Engine, AnEmptyTableIsBothAtEofAndAtBof) {
    Recordset rs = db().OpenRecordset(QStringLiteral("apuntes"), RecordsetType::Dynaset);
    EXPECT_TRUE(rs.Eof());
    EXPECT_TRUE(rs.Bof());
    EXPECT_EQ(rs.RecordCount(), 0);
    EXPECT_THROW(rs.MoveFirst(), EngineError);
    EXPECT_THROW(rs.Fields(0).Value(), EngineError);
}

// Rows go in as 30, 10, 20; reading 10 first shows a Table set comes in key order, not insert
// order. The later lookup by APUNTE shows field names ignore case.
TEST_F(Engine, AWholeTableComesInKeyOrderAndWalksBothWays) {
    for (qint64 n : {30, 10, 20})
        addEntry(QStringLiteral("apuntes"), n, QDate(2003, 1, 1), QStringLiteral("X"),
                 QString::number(n), n, n, QStringLiteral("I"));
    Recordset rs = db().OpenRecordset(QStringLiteral("apuntes"), RecordsetType::Table);
    EXPECT_EQ(rs.Fields(0).Integer(), 10);
    rs.MoveLast();
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(rs.Fields(QStringLiteral("APUNTE")).Integer(), 30);
    rs.MovePrevious();
    EXPECT_EQ(rs.Fields(0).Integer(), 20);
    rs.MoveNext();
    rs.MoveNext();
    // After the last row Eof is set and one more MoveNext throws; Bof becomes true only on
    // MovePrevious from the first row.
    EXPECT_TRUE(rs.Eof());
    EXPECT_FALSE(rs.Bof());
    EXPECT_THROW(rs.MoveNext(), EngineError);
    rs.MoveFirst();
    rs.MovePrevious();
    EXPECT_TRUE(rs.Bof());
}

// Every field of every row as the record set gives it: value, null, text, number and date.
QStringList everyField(Recordset& rs) {
    QStringList out;
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList row{QString::number(rs.AbsolutePosition())};
        for (int i = 0; i < rs.FieldCount(); ++i) {
            const Field f = rs.Fields(i);
            row.append(QStringLiteral("%1=%2|%3|%4|%5|%6|%7")
                           .arg(f.Name(), f.Value().toString(), QString::number(f.Value().typeId()),
                                f.IsNull() ? QStringLiteral("null") : f.Text(),
                                QString::number(f.Number(), 'g', 17))
                           .arg(f.Integer())
                           .arg(f.Date().toString(Qt::ISODate)));
        }
        out.append(row.join(u' '));
    }
    return out;
}

// The rows mix real values, an all-null row, text in the date field, a lower-case deb_hab and a
// blob in path. A separate datos table holds plain types, nulls and empty values, so every
// accessor meets odd data in both walks.
TEST_F(Engine, AForwardWalkGivesTheSameRowsAsTheWholeRecordSet) {
    addEntry(QStringLiteral("apuntes"), 7, QDate(2003, 2, 28), QStringLiteral("LUZ"),
             QStringLiteral("Electricidad de febrero, año 2003 — «ñ»"), 1664, 10.0,
             QStringLiteral("G"));
    addEntry(QStringLiteral("apuntes"), 3, QDate(2003, 1, 1), QStringLiteral("X"), QString(), 0,
             0.5, QStringLiteral("I"));
    db().Execute(QStringLiteral("INSERT INTO apuntes VALUES (5, NULL, NULL, NULL, NULL, NULL, "
                                "NULL, NULL)"));
    db().Execute(QStringLiteral("INSERT INTO apuntes VALUES (9, 'no es fecha', 'Z', 'ÁÉÍÓÚ "
                                "üç', 1.5, -2, 'i', X'00FF41')"));
    db().Execute(QStringLiteral("CREATE TABLE datos (texto TEXT, cifra DOUBLE, dia DATE, bloque "
                                "BLOB)"));
    db().Execute(QStringLiteral("INSERT INTO datos VALUES ('caña', 2.25, '2004-02-29', "
                                "X'C3B1'), (NULL, NULL, NULL, NULL), ('', 0, '', X'')"));

    // Each source is opened both as Dynaset and as ForwardOnly; rows is the expected count, e.g.
    // apunte >= 5 matches 5, 7 and 9 for 3 rows, and apunte > 100 matches none.
    const struct {
        const char* source;
        QVariantList params;
        int rows;
    } cases[] = {
        {"apuntes", {}, 4},
        {"hisapun", {}, 0},
        {"datos", {}, 3},
        {"SELECT * FROM apuntes WHERE apunte >= ? ORDER BY apunte DESC", {5}, 3},
        {"SELECT deb_hab, COUNT(*), SUM(euro) FROM apuntes GROUP BY deb_hab", {}, 3},
        {"SELECT * FROM apuntes WHERE apunte > 100", {}, 0},
    };
    for (const auto& c : cases) {
        const QString source = QString::fromUtf8(c.source);
        Recordset whole = db().OpenRecordset(source, RecordsetType::Dynaset, c.params);
        Recordset forward = db().OpenRecordset(source, RecordsetType::ForwardOnly, c.params);
        EXPECT_EQ(forward.FieldCount(), whole.FieldCount()) << c.source;
        EXPECT_EQ(forward.Eof(), whole.Eof()) << c.source;
        EXPECT_EQ(forward.Bof(), whole.Bof()) << c.source;
        EXPECT_FALSE(forward.IsUpdatable()) << c.source;
        // The whole set is walked first, then the forward one; nothing changes in between, so both
        // must give identical strings.
        const QStringList expected = everyField(whole);
        EXPECT_EQ(expected.size(), c.rows) << c.source;
        EXPECT_EQ(everyField(forward), expected) << c.source;
        // Once its walk ends, a forward set knows its row count and reports position -1, as at
        // Eof.
        EXPECT_TRUE(forward.Eof()) << c.source;
        EXPECT_EQ(forward.Bof(), whole.Bof()) << c.source;
        EXPECT_EQ(forward.RecordCount(), c.rows) << c.source;
        EXPECT_EQ(forward.AbsolutePosition(), -1) << c.source;
    }
}

// A forward walk allows MoveFirst and SetAbsolutePosition(0) only while still on its first row.
// RecordCount throws until the walk reaches Eof, and then gives 2.
TEST_F(Engine, AForwardWalkCountsItsRowsOnlyAtTheEndAndMovesFirstOnlyOnItsFirstRow) {
    for (qint64 n : {1, 2})
        addEntry(QStringLiteral("apuntes"), n, QDate(2003, 1, 1), QStringLiteral("X"),
                 QString::number(n), n, n, QStringLiteral("I"));
    Recordset rs = db().OpenRecordset(QStringLiteral("apuntes"), RecordsetType::ForwardOnly);
    rs.MoveFirst();
    rs.SetAbsolutePosition(0);
    EXPECT_EQ(rs.Fields(0).Integer(), 1);
    EXPECT_THROW(rs.RecordCount(), EngineError);
    rs.MoveNext();
    EXPECT_EQ(rs.AbsolutePosition(), 1);
    EXPECT_THROW(rs.MoveFirst(), EngineError);
    EXPECT_EQ(rs.Fields(0).Integer(), 2);
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(rs.RecordCount(), 2);
    EXPECT_THROW(rs.MoveNext(), EngineError);
    EXPECT_THROW(rs.Fields(0).Value(), EngineError);

    Recordset empty = db().OpenRecordset(QStringLiteral("hisapun"), RecordsetType::ForwardOnly);
    EXPECT_EQ(empty.RecordCount(), 0);
    EXPECT_THROW(empty.MoveFirst(), EngineError);
}

TEST_F(Engine, AForwardWalkThatFailsMidwayKeepsNoRowAsCurrent) {
    for (qint64 n : {1, 2, 3})
        addEntry(QStringLiteral("apuntes"), n, QDate(2003, 1, 1), QStringLiteral("X"),
                 QString::number(n), n, n, QStringLiteral("I"));
    // The second row makes the statement fail: abs() of the lowest whole number overflows.
    Recordset rs = db().OpenRecordset(
        QStringLiteral("SELECT apunte, abs(-9223372036854775807 - (apunte = 2)) FROM apuntes "
                       "ORDER BY apunte"),
        RecordsetType::ForwardOnly);
    // Row 1 is produced before the overflow on row 2, so it reads normally.
    EXPECT_EQ(rs.Fields(0).Integer(), 1);
    EXPECT_THROW(rs.MoveNext(), EngineError);
    // After the failure the set acts as at Eof, but RecordCount still throws because the walk
    // never finished.
    EXPECT_TRUE(rs.Eof());
    EXPECT_THROW(rs.Fields(0).Value(), EngineError);
    EXPECT_THROW(rs.MoveNext(), EngineError);
    EXPECT_THROW(rs.RecordCount(), EngineError);
}

TEST_F(Engine, AForwardWalkOfAClosedDatabaseFailsAndLeavesTheFileFreeToWrite) {
    for (qint64 n : {1, 2})
        addEntry(QStringLiteral("apuntes"), n, QDate(2003, 1, 1), QStringLiteral("X"),
                 QString::number(n), n, n, QStringLiteral("I"));
    // Field kept from the forward set, to show that closing the database also ends reads through a
    // Field held apart from its set.
    Recordset rs = db().OpenRecordset(QStringLiteral("apuntes"), RecordsetType::ForwardOnly);
    const Field kept = rs.Fields(0);
    db().Close();
    EXPECT_THROW(rs.MoveNext(), EngineError);
    EXPECT_THROW(kept.Value(), EngineError);
    // Another connection writes at once: the walk no longer holds a read of the file.
    auto other = Database::OpenDatabase(state.company->path());
    // Execute returns the number of rows changed: both rows are deleted.
    EXPECT_EQ(other->Execute(QStringLiteral("DELETE FROM apuntes")), 2);
}

// apuntes has 8 fields, so index 8 and an unknown name throw. A date reads as a QDate and as
// dd/mm/yyyy text, and an empty path reads as empty text.
TEST_F(Engine, FieldsAreReadByPositionAndByNameWithTheirTypes) {
    addEntry(QStringLiteral("apuntes"), 1, QDate(2004, 3, 5), QStringLiteral("LUZ"),
             QStringLiteral("LUZ ENERO"), 1664, 10, QStringLiteral("G"));
    Recordset rs = db().OpenRecordset(QStringLiteral("apuntes"), RecordsetType::Dynaset);
    ASSERT_EQ(rs.FieldCount(), 8);
    EXPECT_EQ(rs.Fields(1).Value(), QVariant(QDate(2004, 3, 5)));
    EXPECT_EQ(rs.Fields(1).Text(), u"05/03/2004");
    EXPECT_EQ(rs.Fields(2).Text(), u"LUZ");
    EXPECT_EQ(rs.Fields(4).Number(), 1664);
    EXPECT_EQ(rs.Fields(QStringLiteral("Euro")).Number(), 10);
    EXPECT_EQ(rs.Fields(6).Text(), u"G");
    EXPECT_EQ(rs.Fields(7).Text(), u"");
    EXPECT_THROW(rs.Fields(QStringLiteral("nada")), EngineError);
    EXPECT_THROW(rs.Fields(8), EngineError);
}

// With the regional settings in force here, '.' groups thousands and ',' marks decimals: '1.664'
// stores 1664 and ',30' stores 0.3. Row 2 uses the dash form of a date.
TEST_F(Engine, TextAssignedToNumberAndDateFieldsIsReadTheRegionalWay) {
    Recordset rs = db().OpenRecordset(QStringLiteral("apuntes"), RecordsetType::Dynaset);
    rs.AddNew();
    rs.Fields(0).SetValue(1);
    rs.Fields(1).SetValue(QStringLiteral("24/09/2003"));
    rs.Fields(4).SetValue(QStringLiteral("1.664"));
    rs.Fields(5).SetValue(QStringLiteral(",30"));
    rs.Update();
    rs.AddNew();
    rs.Fields(0).SetValue(2);
    rs.Fields(1).SetValue(QStringLiteral("01-02-2003"));
    rs.Update();

    Recordset back = db().OpenRecordset(QStringLiteral("apuntes"), RecordsetType::Dynaset);
    EXPECT_EQ(back.Fields(1).Date(), QDate(2003, 9, 24));
    EXPECT_EQ(back.Fields(4).Number(), 1664);
    EXPECT_EQ(back.Fields(5).Number(), 0.3);
    back.MoveNext();
    EXPECT_EQ(back.Fields(1).Date(), QDate(2003, 2, 1));

    rs.AddNew();
    // A non-number, an impossible day and a six-letter code for the five-letter concepto field
    // each throw at SetValue, before any Update.
    EXPECT_THROW(rs.Fields(4).SetValue(QStringLiteral("diez")), EngineError);
    EXPECT_THROW(rs.Fields(1).SetValue(QStringLiteral("31/02/2003")), EngineError);
    EXPECT_THROW(rs.Fields(2).SetValue(QStringLiteral("SEISXX")), EngineError);
    // Cancels the pending row so nothing of it is written.
    rs.CancelUpdate();
}

TEST_F(Engine, AddNewEditAndDeleteWriteAtOnceAndKeepTheCursor) {
    for (qint64 n : {1, 2, 3})
        addEntry(QStringLiteral("apuntes"), n, QDate(2003, 1, n), QStringLiteral("X"),
                 QStringLiteral("e%1").arg(n), n, n, QStringLiteral("I"));
    Recordset rs = db().OpenRecordset(QStringLiteral("apuntes"), RecordsetType::Dynaset);
    // On row 2, AddNew and Update write row 4 and return to row 2; Delete then removes row 2 and
    // leaves no current row until MoveNext lands on 3.
    rs.MoveNext(); // on 2
    rs.AddNew();
    rs.Fields(0).SetValue(4);
    rs.Fields(3).SetValue(QStringLiteral("e4"));
    EXPECT_EQ(rs.Fields(3).Text(), u"e4"); // the new row is read while it is being added
    rs.Update();
    EXPECT_EQ(rs.Fields(0).Integer(), 2); // back on the row it was on
    EXPECT_EQ(rs.RecordCount(), 4);

    rs.Edit();
    rs.Fields(3).SetValue(QStringLiteral("dos"));
    rs.Update();
    rs.Delete();
    EXPECT_THROW(rs.Fields(0).Value(), EngineError); // the deleted row is gone
    rs.MoveNext();
    EXPECT_EQ(rs.Fields(0).Integer(), 3);
    EXPECT_EQ(rs.RecordCount(), 3);

    // Row 2 is gone, its 'dos' edit with it, and row 4 is present.
    EXPECT_EQ(descriptions(QStringLiteral("apuntes")), QStringList({"e1", "e3", "e4"}));
}

// Codes differing only in letter case count as the same key: 'luz' clashes with 'LUZ', and the
// error number is DuplicateKey with a message naming Codigo.
TEST_F(Engine, AnUpdateThatFailsWritesNothing) {
    addConcept(QStringLiteral("LUZ"), QStringLiteral("Recibo de la luz"));
    Recordset rs = db().OpenRecordset(QStringLiteral("Conceptos"), RecordsetType::Dynaset);
    rs.AddNew();
    rs.Fields(0).SetValue(QStringLiteral("luz"));
    rs.Fields(1).SetValue(QStringLiteral("Otra"));
    try {
        rs.Update();
        FAIL() << "a second concept LUZ was accepted";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.number(), EngineError::DuplicateKey);
        EXPECT_TRUE(e.text().contains(u"Codigo"));
    }
    // After a failed Update the row is still pending and must be cancelled; the count stays at 1.
    rs.CancelUpdate();
    EXPECT_EQ(db().OpenRecordset(QStringLiteral("Conceptos")).RecordCount(), 1);
}

TEST_F(Engine, FindFirstTakesTheFirstMatchInTableOrder) {
    Recordset per = db().OpenRecordset(QStringLiteral("perapun"), RecordsetType::Dynaset);
    // perapun rows go in as (3,1), (3,2), (2,1). FindFirst always searches from the first row in
    // table order, and criteria ignore the case of field names and need no space before AND.
    for (auto [code, number] : {std::pair{3, 1}, {3, 2}, {2, 1}}) {
        per.AddNew();
        per.Fields(0).SetValue(code);
        per.Fields(1).SetValue(number);
        per.Fields(2).SetValue(QDate(2004, 1, number));
        per.Update();
    }
    Recordset rs = db().OpenRecordset(QStringLiteral("perapun"), RecordsetType::Dynaset);
    rs.FindFirst(QStringLiteral("Codigo = 3AND numero=2"));
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.Fields(1).Integer(), 2);
    rs.FindFirst(QStringLiteral("codigo = 3"));
    EXPECT_EQ(rs.Fields(1).Integer(), 1);
    rs.FindFirst(QStringLiteral("Codigo = 9"));
    EXPECT_TRUE(rs.NoMatch());
    EXPECT_EQ(rs.Fields(1).Integer(), 1); // stays where it was

    addConcept(QStringLiteral("LUZ"), QStringLiteral("Recibo de la luz"));
    addConcept(QStringLiteral("AGUA"), QStringLiteral("Agua"));
    Recordset concepts = db().OpenRecordset(QStringLiteral("conceptos"), RecordsetType::Dynaset);
    concepts.FindFirst(QStringLiteral("codigo = 'LUZ'"));
    EXPECT_EQ(concepts.Fields(1).Text(), u"Recibo de la luz");
    // The bound value is compared as one whole code, quotes included, so it matches nothing.
    concepts.FindFirst(QStringLiteral("codigo = ?"), {QStringLiteral("x' OR '1'='1")});
    EXPECT_TRUE(concepts.NoMatch());

    addEntry(QStringLiteral("apuntes"), 5, QDate(2003, 1, 1), QStringLiteral("X"),
             QStringLiteral("cinco"), 5, 5, QStringLiteral("I"));
    // Table names ignore letter case too: Apuntes opens apuntes.
    Recordset entries = db().OpenRecordset(QStringLiteral("Apuntes"), RecordsetType::Dynaset);
    entries.FindFirst(QStringLiteral("Apunte = 5"));
    EXPECT_EQ(entries.Fields(3).Text(), u"cinco");
}

TEST_F(Engine, ARowAddedUnderTheNumberOfADeletedOneIsFound) {
    // Companies are keyed by their code: deleting company 2 and adding it again gives the new
    // row the old one's number in the file.
    Recordset companies =
        state.SharedDb->OpenRecordset(QStringLiteral("EMPRESAS"), RecordsetType::Dynaset);
    // Two rounds of add, find and delete of code 2; in the second round the new row takes the
    // number the deleted one had, and FindFirst must still find it.
    for (int round = 0; round < 2; ++round) {
        companies.AddNew();
        companies.Fields(0).SetValue(2);
        companies.Fields(1).SetValue(QStringLiteral("Segunda"));
        companies.Update();
        companies.FindFirst(QStringLiteral("codigo = 2"));
        ASSERT_FALSE(companies.NoMatch()) << "round " << round;
        EXPECT_EQ(companies.Fields(0).Integer(), 2);
        companies.Delete();
    }
    // After the last delete, neither FindFirst nor a fresh query sees code 2.
    companies.FindFirst(QStringLiteral("codigo = 2"));
    EXPECT_TRUE(companies.NoMatch());
    EXPECT_EQ(
        state.SharedDb->OpenRecordset(QStringLiteral("SELECT * FROM EMPRESAS WHERE codigo = 2"))
            .RecordCount(),
        0);
}

TEST_F(Engine, AFieldKeptPastItsRecordSetStillReads) {
    // The Field outlives the temporary record set it came from and still reads the first CONFIG
    // field.
    const Field currency = db().OpenRecordset(QStringLiteral("CONFIG")).Fields(0);
    EXPECT_FALSE(currency.Text().isEmpty());
}

// #y,m,d# literals are read as year, month, day under both the default settings and decimal-point
// ones. A day that does not exist, 30 February, throws when the statement is opened.
TEST_F(Engine, DateLiteralsReadYearMonthDayWhateverTheRegionalOrder) {
    addEntry(QStringLiteral("apuntes"), 1, QDate(2004, 3, 5), QStringLiteral("X"),
             QStringLiteral("5 marzo"), 1, 1, QStringLiteral("I"));
    addEntry(QStringLiteral("apuntes"), 2, QDate(2004, 5, 3), QStringLiteral("X"),
             QStringLiteral("3 mayo"), 1, 1, QStringLiteral("I"));
    const QString sql =
        QStringLiteral("SELECT * FROM apuntes WHERE [fecha] >=#2004,3,5# AND  [fecha]<=#2004,3,5#");
    EXPECT_EQ(descriptions(sql), QStringList{"5 marzo"});
    {
        const regional::InForce english(regional::Settings::DecimalPoint());
        EXPECT_EQ(descriptions(sql), QStringList{"5 marzo"});
    }
    EXPECT_THROW(
        db().OpenRecordset(QStringLiteral("SELECT * FROM apuntes WHERE fecha = #2004,2,30#")),
        EngineError);
}

TEST_F(Engine, YearAndMonthFiltersAndSums) {
    const QDate dates[] = {
        {2003, 12, 31}, {2004, 1, 1}, {2004, 3, 15}, {2004, 3, 31}, {2005, 1, 1}};
    qint64 n = 0;
    for (const QDate& d : dates) {
        ++n;
        addEntry(QStringLiteral("apuntes"), n, d, QStringLiteral("X"), d.toString(Qt::ISODate), 100,
                 1.5, n % 2 ? QStringLiteral("I") : QStringLiteral("G"));
    }
    auto sum = [&](const QString& sql) { return db().OpenRecordset(sql).Fields(0).Value(); };
    EXPECT_EQ(sum(QStringLiteral("SELECT SUM([importe]) FROM apuntes WHERE YEAR([fecha])=2004"))
                  .toDouble(),
              300);
    EXPECT_EQ(sum(QStringLiteral("SELECT SUM([euro]) FROM apuntes WHERE YEAR([fecha])=2004 AND "
                                 "MONTH([fecha]) = 3  AND [deb_hab] = 'I' "))
                  .toDouble(),
              1.5);
    EXPECT_EQ(sum(QStringLiteral("SELECT SUM([euro]) FROM apuntes WHERE YEAR([fecha])=2004 AND "
                                 "MONTH([fecha]) = 3  AND [deb_hab] = 'G' "))
                  .toDouble(),
              1.5);
    EXPECT_TRUE(sum(QStringLiteral("SELECT SUM([importe]) FROM apuntes WHERE YEAR([fecha])=2010"))
                    .isNull());
    EXPECT_EQ(
        sum(QStringLiteral(
                "SELECT SUM(importe) FROM apuntes WHERE MONTH(fecha) = 1 OR MONTH(fecha) = 12"))
            .toDouble(),
        300);
    EXPECT_EQ(descriptions(QStringLiteral("SELECT * FROM hisapun WHERE YEAR([fecha]) =2004")),
              QStringList());
}

TEST_F(Engine, YearAndMonthFiltersUseTheDateIndex) {
    const QString sum = QStringLiteral("SELECT SUM([euro]) FROM apuntes WHERE YEAR([fecha])=2004 "
                                       "AND MONTH([fecha]) = 3  AND [deb_hab] = 'I' ");
    // Translate turns YEAR=2004 AND MONTH=3 into a half-open range on fecha, from '2004-03-01' up
    // to but not including '2004-04-01', and the MONTH test into 1=1. Bracketed names become
    // double-quoted.
    EXPECT_EQ(jetsql::Translate(sum),
              u"SELECT SUM(\"euro\") FROM apuntes WHERE (\"fecha\" >= '2004-03-01' AND \"fecha\" < "
              u"'2004-04-01') AND 1=1  AND \"deb_hab\" = 'I' ");
    for (const QString& sql :
         {sum, QStringLiteral("SELECT * FROM hisapun WHERE YEAR([fecha]) =2004")}) {
        // The plan's fourth column holds SQLite's step text, which must show a SEARCH through an
        // index ending in _fecha, for the translated sum on apuntes and for a YEAR filter on
        // hisapun.
        Recordset plan = db().OpenRecordset(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
        QString steps;
        for (; !plan.Eof(); plan.MoveNext())
            steps += plan.Fields(3).Text() + u'\n';
        EXPECT_TRUE(steps.contains(
            QRegularExpression(QStringLiteral("SEARCH \\w+ USING INDEX \\w+_fecha"))))
            << steps.toStdString();
    }
}

TEST_F(Engine, LikeUsesStarsAndIgnoresTheCaseOfEveryLetter) {
    const char16_t* texts[] = {u"LUZ ENERO", u"pago de luz", u"agua", u"CAMIÓN", u"camión grande"};
    qint64 n = 0;
    for (const char16_t* t : texts)
        addEntry(QStringLiteral("apuntes"), ++n, QDate(2004, 1, 1), QStringLiteral("X"),
                 QString::fromUtf16(t), 1, 1, QStringLiteral("I"));
    // The text is wrapped in * and bound as a parameter. Matching ignores letter case, accented
    // letters included (CAMIÓN matches camión), but not accents themselves (camion matches
    // neither); quotes in the value are matched as text.
    auto search = [&](const QString& text) {
        return descriptions(
            QStringLiteral("SELECT * FROM apuntes WHERE nomconcep LIKE ? ORDER BY apunte"),
            {u'*' + text + u'*'});
    };
    EXPECT_EQ(search(QStringLiteral("luz")), QStringList({"LUZ ENERO", "pago de luz"}));
    EXPECT_EQ(search(QStringLiteral("camion")), QStringList());
    EXPECT_EQ(search(QStringLiteral("camión")), QStringList({"CAMIÓN", "camión grande"}));
    EXPECT_EQ(search(QStringLiteral("' OR ''='")), QStringList());
    EXPECT_EQ(descriptions(QStringLiteral(
                  "SELECT * FROM apuntes WHERE nomconcep LIKE '*LUZ*' ORDER BY apunte")),
              QStringList({"LUZ ENERO", "pago de luz"}));

    // In jetsql::Like, ? matches one character, # one digit, [a-c] a range and [!a-c] its
    // complement, while % is an ordinary character.
    EXPECT_TRUE(jetsql::Like(u"abc", u"a?c"));
    EXPECT_TRUE(jetsql::Like(u"a1c", u"a#c"));
    EXPECT_FALSE(jetsql::Like(u"abc", u"a#c"));
    EXPECT_TRUE(jetsql::Like(u"b", u"[a-c]"));
    EXPECT_FALSE(jetsql::Like(u"b", u"[!a-c]"));
    EXPECT_TRUE(jetsql::Like(u"50%", u"50%"));
    EXPECT_FALSE(jetsql::Like(u"500", u"50%"));
}

// Rollback drops all three rows; a second CommitTrans with no transaction open throws.
TEST_F(Engine, ARollbackLeavesNothing) {
    db().BeginTrans();
    for (qint64 n = 1; n <= 3; ++n)
        addEntry(QStringLiteral("hisapun"), n, QDate(2003, 1, 1), QStringLiteral("X"),
                 QStringLiteral("x"), 1, 1, QStringLiteral("I"));
    db().Rollback();
    EXPECT_EQ(db().OpenRecordset(QStringLiteral("hisapun")).RecordCount(), 0);

    db().BeginTrans();
    addEntry(QStringLiteral("hisapun"), 1, QDate(2003, 1, 1), QStringLiteral("X"),
             QStringLiteral("x"), 1, 1, QStringLiteral("I"));
    db().CommitTrans();
    EXPECT_EQ(db().OpenRecordset(QStringLiteral("hisapun")).RecordCount(), 1);
    EXPECT_THROW(db().CommitTrans(), EngineError);
}

TEST_F(Engine, ARecordSetOfAClosedDatabaseFailsAndNeverReachesTheReopenedFile) {
    addEntry(QStringLiteral("apuntes"), 1, QDate(2003, 1, 1), QStringLiteral("X"),
             QStringLiteral("x"), 1, 1, QStringLiteral("I"));
    Recordset rs = db().OpenRecordset(QStringLiteral("apuntes"), RecordsetType::Dynaset);
    // Reopening gives the company a new connection to the same path; the old set must throw on
    // every use, and its Delete must not reach the file, which keeps its one row.
    state.company->reopen(state.company->path(), 1, state.company->name());
    EXPECT_THROW(rs.Fields(0).Value(), EngineError);
    EXPECT_THROW(rs.MoveNext(), EngineError);
    EXPECT_THROW(rs.Delete(), EngineError);
    EXPECT_EQ(db().OpenRecordset(QStringLiteral("apuntes")).RecordCount(), 1);
}

// A SELECT over one table is editable like the table itself: rows are added as months 12 down to
// 1, yet the ordered query starts at month 1. The edit of that row, with '1.000' read as 1000,
// lands in Prevision. A SUM is not updatable, so Edit throws.
TEST_F(Engine, SqlTextSelectsCanBeEditedLikeTheirTable) {
    Recordset prev = db().OpenRecordset(QStringLiteral("Prevision"), RecordsetType::Dynaset);
    for (int m = 12; m >= 1; --m) {
        prev.AddNew();
        prev.Fields(0).SetValue(2004);
        prev.Fields(1).SetValue(m);
        prev.Fields(2).SetValue(0);
        prev.Fields(3).SetValue(0);
        prev.Update();
    }
    Recordset rs = db().OpenRecordset(
        QStringLiteral("SELECT * FROM prevision WHERE [ano]=2004 ORDER BY ano,mes"));
    EXPECT_EQ(rs.Fields(1).Integer(), 1);
    rs.Edit();
    rs.Fields(2).SetValue(QStringLiteral("1.000"));
    rs.Update();
    Recordset back = db().OpenRecordset(QStringLiteral("SELECT * FROM Prevision WHERE mes = 1"));
    EXPECT_EQ(back.Fields(2).Number(), 1000);

    Recordset sum = db().OpenRecordset(QStringLiteral("SELECT SUM(previsto) FROM Prevision"));
    EXPECT_FALSE(sum.IsUpdatable());
    EXPECT_THROW(sum.Edit(), EngineError);
}

// A file of 4096 'x' bytes opens with NotADatabase and a message naming it; a file that does not
// exist also throws.
TEST_F(Engine, OpeningWhatIsNotADatabaseFailsClearly) {
    const QString notes = folder.file(QStringLiteral("notas.mdb"));
    QFile f(notes);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    try {
        Database::OpenDatabase(notes);
        FAIL();
    } catch (const EngineError& e) {
        EXPECT_EQ(e.number(), EngineError::NotADatabase);
        EXPECT_TRUE(e.text().contains(u"notas.mdb"));
    }
    EXPECT_THROW(Database::OpenDatabase(folder.file(QStringLiteral("no.mdb"))), EngineError);
}

// 2000 rows are written, then all but 10 deleted, so the file keeps free pages and its compacted
// copy is smaller. Compacting onto an existing file throws. Repairing a healthy file must leave it
// byte for byte as it was and make no .dañado copy.
TEST_F(Engine, CompactWritesASmallerCopyAndRepairLeavesAHealthyFileAlone) {
    db().BeginTrans();
    for (qint64 n = 1; n <= 2000; ++n)
        addEntry(QStringLiteral("apuntes"), n, QDate(2003, 1, 1), QStringLiteral("X"),
                 QStringLiteral("relleno %1").arg(n), 1, 1, QStringLiteral("I"));
    db().CommitTrans();
    db().Execute(QStringLiteral("DELETE FROM apuntes WHERE apunte > 10"));
    state.company->db().Close();
    const QString compacted = folder.file(QStringLiteral("hacmp2.mdb"));
    Database::CompactDatabase(state.company->path(), compacted);
    EXPECT_LT(QFileInfo(compacted).size(), QFileInfo(state.company->path()).size());
    EXPECT_EQ(
        Database::OpenDatabase(compacted)->OpenRecordset(QStringLiteral("apuntes")).RecordCount(),
        10);
    EXPECT_THROW(Database::CompactDatabase(state.company->path(), compacted), EngineError);

    const QByteArray before = [&] {
        QFile f(state.company->path());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    Database::RepairDatabase(state.company->path());
    QFile after(state.company->path());
    after.open(QIODevice::ReadOnly);
    EXPECT_EQ(after.readAll(), before);
    EXPECT_FALSE(QFileInfo::exists(state.company->path() + QStringLiteral(".dañado")));
}

TEST_F(Engine, RepairCopiesTheReadableRowsOfADamagedFileAndKeepsTheDamagedOne) {
    db().BeginTrans();
    for (qint64 n = 1; n <= 3000; ++n)
        addEntry(QStringLiteral("apuntes"), n, QDate(2003, 1, 1), QStringLiteral("X"),
                 QStringLiteral("apunte número %1 con texto").arg(n), 1, 1, QStringLiteral("I"));
    db().CommitTrans();
    state.company->db().Close();
    {
        QFile f(state.company->path());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Counts whole 4096-byte pages; the page at pages / 2 is the one overwritten.
        const qint64 pages = f.size() / 4096;
        f.seek((pages / 2) * 4096);
        f.write(QByteArray(4096, '\xA5')); // one page in the middle of the journal
    }
    Database::RepairDatabase(state.company->path());
    EXPECT_TRUE(QFileInfo::exists(state.company->path() + QStringLiteral(".dañado")));
    auto repaired = Database::OpenDatabase(state.company->path());
    Recordset check = repaired->OpenRecordset(QStringLiteral("PRAGMA integrity_check"));
    EXPECT_EQ(check.Fields(0).Text(), u"ok");
    const int rows = repaired->OpenRecordset(QStringLiteral("apuntes")).RecordCount();
    EXPECT_GT(rows, 2000);
    EXPECT_LE(rows, 3000);
}

// An engine failure and what its message must name: the engine number callers test, and the
// table at fault (none for a failure of the whole file). Every message names the file.
struct Failure {
    const char* name;
    int number;
    // An empty string, never null, for a whole-file failure: the test reads its first character.
    const char* table;
    // Performs the misuse on the fixture's database and must throw EngineError.
    void (*cause)(Database& db);
};

void PrintTo(const Failure& failure, std::ostream* out) {
    *out << failure.name;
}

// Inserts entry 1 through SQL with a #y,m,d# date, for cases that need one row to act on.
void addOne(Database& db) {
    db.Execute(
        QStringLiteral("INSERT INTO apuntes VALUES (1, #2003,1,1#, 'X', 'uno', 1, 1, 'I', '')"));
}

// Each case triggers one misuse; e.g. MovingPastTheLastRow steps twice over one row, and
// ADeletedRow calls Edit after Delete. Forward walks refuse movement, finding and counting with
// NotSupported, and any change with NotUpdatable.
const Failure Failures[] = {
    {"FieldNumberPastTheEnd", EngineError::ItemNotFound, "apuntes",
     [](Database& db) { db.OpenRecordset(QStringLiteral("apuntes")).Fields(8); }},
    {"FieldNameUnknownInAStatement", EngineError::ItemNotFound, "apuntes",
     [](Database& db) {
         db.OpenRecordset(QStringLiteral("SELECT SUM(importe) FROM apuntes WHERE deb_hab = 'I'"))
             .Fields(QStringLiteral("nada"));
     }},
    {"NoCurrentRowInAnEmptyTable", EngineError::NoCurrentRecord, "hisapun",
     [](Database& db) { db.OpenRecordset(QStringLiteral("hisapun")).Fields(0).Value(); }},
    {"MovingPastTheLastRow", EngineError::NoCurrentRecord, "apuntes",
     [](Database& db) {
         addOne(db);
         Recordset rs = db.OpenRecordset(QStringLiteral("apuntes"));
         rs.MoveNext();
         rs.MoveNext();
     }},
    {"ADeletedRow", EngineError::RecordDeleted, "apuntes",
     [](Database& db) {
         addOne(db);
         Recordset rs = db.OpenRecordset(QStringLiteral("apuntes"));
         rs.Delete();
         rs.Edit();
     }},
    {"AValueTheFieldCannotHold", EngineError::DataTypeMismatch, "apuntes",
     [](Database& db) {
         Recordset rs = db.OpenRecordset(QStringLiteral("apuntes"));
         rs.AddNew();
         rs.Fields(1).SetValue(QStringLiteral("31/02/2003"));
     }},
    {"ATextTooLong", EngineError::FieldTooSmall, "Conceptos",
     [](Database& db) {
         Recordset rs = db.OpenRecordset(QStringLiteral("Conceptos"));
         rs.AddNew();
         rs.Fields(0).SetValue(QStringLiteral("SEISXX"));
     }},
    {"AFieldSetWithoutEdit", EngineError::UpdateWithoutEdit, "apuntes",
     [](Database& db) {
         addOne(db);
         db.OpenRecordset(QStringLiteral("apuntes")).Fields(3).SetValue(QStringLiteral("x"));
     }},
    {"UpdateWithoutEdit", EngineError::UpdateWithoutEdit, "apuntes",
     [](Database& db) { db.OpenRecordset(QStringLiteral("apuntes")).Update(); }},
    {"ADuplicateKey", EngineError::DuplicateKey, "apuntes",
     [](Database& db) {
         addOne(db);
         Recordset rs = db.OpenRecordset(QStringLiteral("apuntes"));
         rs.AddNew();
         rs.Fields(0).SetValue(1);
         rs.Update();
     }},
    {"AStatementThatCannotBeChanged", EngineError::NotUpdatable, "apuntes",
     [](Database& db) {
         db.OpenRecordset(QStringLiteral("SELECT SUM(euro) FROM apuntes")).AddNew();
     }},
    {"AClosedRecordset", EngineError::DatabaseClosed, "apuntes",
     [](Database& db) {
         Recordset rs = db.OpenRecordset(QStringLiteral("apuntes"));
         rs.Close();
         rs.MoveFirst();
     }},
    {"ARecordsetOfAClosedDatabase", EngineError::DatabaseClosed, "apuntes",
     [](Database& db) {
         Recordset rs = db.OpenRecordset(QStringLiteral("apuntes"));
         db.Close();
         rs.Eof();
     }},
    {"MovingBackInAForwardWalk", EngineError::NotSupported, "apuntes",
     [](Database& db) {
         addOne(db);
         db.OpenRecordset(QStringLiteral("apuntes"), RecordsetType::ForwardOnly).MovePrevious();
     }},
    {"JumpingToTheEndOfAForwardWalk", EngineError::NotSupported, "apuntes",
     [](Database& db) {
         db.OpenRecordset(QStringLiteral("apuntes"), RecordsetType::ForwardOnly).MoveLast();
     }},
    {"JumpingWithinAForwardWalk", EngineError::NotSupported, "apuntes",
     [](Database& db) {
         addOne(db);
         db.OpenRecordset(QStringLiteral("apuntes"), RecordsetType::ForwardOnly)
             .SetAbsolutePosition(1);
     }},
    {"FindingInAForwardWalk", EngineError::NotSupported, "apuntes",
     [](Database& db) {
         addOne(db);
         db.OpenRecordset(QStringLiteral("apuntes"), RecordsetType::ForwardOnly)
             .FindFirst(QStringLiteral("apunte = 1"));
     }},
    {"CountingAForwardWalkBeforeItsEnd", EngineError::NotSupported, "apuntes",
     [](Database& db) {
         addOne(db);
         db.OpenRecordset(QStringLiteral("SELECT * FROM apuntes"), RecordsetType::ForwardOnly)
             .RecordCount();
     }},
    {"EditingInAForwardWalk", EngineError::NotUpdatable, "apuntes",
     [](Database& db) {
         addOne(db);
         db.OpenRecordset(QStringLiteral("apuntes"), RecordsetType::ForwardOnly).Edit();
     }},
    {"AddingInAForwardWalk", EngineError::NotUpdatable, "apuntes",
     [](Database& db) {
         db.OpenRecordset(QStringLiteral("apuntes"), RecordsetType::ForwardOnly).AddNew();
     }},
    {"DeletingInAForwardWalk", EngineError::NotUpdatable, "apuntes",
     [](Database& db) {
         addOne(db);
         db.OpenRecordset(QStringLiteral("apuntes"), RecordsetType::ForwardOnly).Delete();
     }},
    {"AnUnknownTable", EngineError::ItemNotFound, "nada",
     [](Database& db) { db.OpenRecordset(QStringLiteral("nada")); }},
    {"AnUnknownTableDefinition", EngineError::ItemNotFound, "nada",
     [](Database& db) { db.TableDefs(QStringLiteral("nada")); }},
    {"AnUnknownFieldDefinition", EngineError::ItemNotFound, "apuntes",
     [](Database& db) { db.TableDefs(QStringLiteral("apuntes")).Fields(QStringLiteral("nada")); }},
    {"ACommitWithoutTransaction", EngineError::Other, "", [](Database& db) { db.CommitTrans(); }},
    {"AStatementTheFileCannotRun", EngineError::SyntaxError, "",
     [](Database& db) { db.Execute(QStringLiteral("UPDATE apuntes SET nada = 1")); }},
};

class EngineMessage : public Engine, public ::testing::WithParamInterface<Failure> {};

TEST_P(EngineMessage, NamesTheTableAndTheFileAtFault) {
    const Failure& failure = GetParam();
    try {
        failure.cause(db());
        FAIL() << "no error";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.number(), failure.number) << e.text().toStdString();
        // The message may name the file by the path given or by its canonical form, so either is
        // accepted.
        const QString file = QFileInfo(state.company->path()).canonicalFilePath();
        EXPECT_TRUE(e.text().contains(QStringLiteral("«%1»").arg(state.company->path())) ||
                    e.text().contains(QStringLiteral("«%1»").arg(file)))
            << e.text().toStdString();
        // Checks for the table only when the case gives one; an empty table marks a failure of the
        // whole file.
        if (*failure.table) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("tabla «%1»").arg(failure.table)))
                << e.text().toStdString();
        }
    }
}

// Names each instance by Failure::name, e.g.
// Failures/EngineMessage.NamesTheTableAndTheFileAtFault/ADuplicateKey.
INSTANTIATE_TEST_SUITE_P(Failures, EngineMessage, ::testing::ValuesIn(Failures),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
