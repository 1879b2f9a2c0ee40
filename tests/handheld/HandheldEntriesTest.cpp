#include "BooksSnapshot.h"
#include "HandheldFixture.h"
#include "SystemLocale.h"
#include "TempFolder.h"

#include "books/Undo.h"
#include "data/DataFolder.h"
#include "data/Database.h"
#include "handheld/DeviceLink.h"
#include "handheld/HandheldEntries.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::handheld;

namespace {

// Company 1 open with two journal entries, and a handheld with entries 7 and 3.
class Insert : public test::StateFixture {
protected:
    Insert() {
        addEntry(QStringLiteral("apuntes"), 10, QDate(2004, 2, 1), QStringLiteral("LUZ"),
                 QStringLiteral("Antes"), 1000, 6.01, QStringLiteral("G"));
        addEntry(QStringLiteral("hisapun"), 12, QDate(2003, 2, 1), QStringLiteral("LUZ"),
                 QStringLiteral("Antes"), 1000, 6.01, QStringLiteral("G"));
        db().Execute(
            QStringLiteral("INSERT INTO Conceptos VALUES ('LUZ', 'Luz'), ('NOM', 'Nómina')"));
        handheld.record(7, QStringLiteral("2004-03-05"), QStringLiteral("LUZ"),
                        QStringLiteral("Luz marzo"), 45.5, QStringLiteral("G"));
        handheld.record(3, QStringLiteral("2004-03-01"), QStringLiteral("NOM"),
                        QStringLiteral("Nómina marzo"), 1234.5, QStringLiteral("I"));
    }
    data::Database& db() { return state.company->db(); }
    QString desktop() const { return folder.file(data::CompanyOneFile); }
    int synchronise() {
        return DEVICETODESKTOP(desktop(), QStringLiteral("mobapun.."), 0, -1, test::HandheldPath);
    }
    InsertOutcome insert() {
        return InsertHandheldEntries(db(), desktop(), state.company->currency(),
                                     test::HandheldPath);
    }
    QStringList journal() {
        QStringList out;
        for (data::Recordset rs = db().OpenRecordset(
                 QStringLiteral("SELECT * FROM apuntes WHERE apunte > 10 ORDER BY apunte"));
             !rs.Eof(); rs.MoveNext()) {
            QStringList fields;
            for (int i = 0; i < 7; ++i)
                fields.append(rs.Fields(i).Text());
            out.append(fields.join(u'|'));
        }
        return out;
    }
    qint64 remembered() {
        return db()
            .OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM mobapun_pasados"))
            .Fields(0)
            .Integer();
    }

    test::Handheld handheld;
};

TEST_F(Insert, TheEntriesAreReadInTheHandheldsOrder) {
    ASSERT_EQ(synchronise(), DeviceOk);
    const QList<HandheldEntry> rows = ReadHandheldEntries(db());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].number, 3);
    EXPECT_EQ(rows[0].date, QDate(2004, 3, 1));
    EXPECT_EQ(rows[0].conceptCode, u"NOM");
    EXPECT_EQ(rows[0].description, u"Nómina marzo");
    EXPECT_EQ(rows[0].amount, 1234.5);
    EXPECT_EQ(rows[0].kind, u"I");
    EXPECT_EQ(rows[1].number, 7);
}

TEST_F(Insert, PostsEveryEntryOnceEmptiesTheHandheldAndSendsTheConcepts) {
    ASSERT_EQ(synchronise(), DeviceOk);
    const InsertOutcome outcome = insert();
    EXPECT_EQ(outcome.sendResult, DeviceOk);
    // Numbered after both books, amounts typed in euros.
    EXPECT_EQ(outcome.posted, (QList<qint64>{13, 14}));
    EXPECT_TRUE(outcome.skipped.isEmpty());
    EXPECT_EQ(journal(), (QStringList{"13|01/03/2004|NOM|Nómina marzo|205404|1234,5|I",
                                      "14|05/03/2004|LUZ|Luz marzo|7571|45,5|G"}));
    EXPECT_EQ(handheld.count(QStringLiteral("mobapun")), 0);
    EXPECT_EQ(handheld.concepts(), (QStringList{"LUZ|Luz", "NOM|Nómina"}));
    EXPECT_EQ(remembered(), 0);
    EXPECT_TRUE(ReadHandheldEntries(db()).isEmpty());

    // Nothing comes back: the next exchange posts nothing.
    ASSERT_EQ(synchronise(), DeviceOk);
    EXPECT_TRUE(insert().posted.isEmpty());
    EXPECT_EQ(journal().size(), 2);
}

TEST_F(Insert, AmountsTypedInPesetasKeepTheirPesetas) {
    setWorkingCurrency(QStringLiteral("P"));
    ASSERT_EQ(synchronise(), DeviceOk);
    insert();
    EXPECT_EQ(journal(), (QStringList{"13|01/03/2004|NOM|Nómina marzo|1234,5|7,42|I",
                                      "14|05/03/2004|LUZ|Luz marzo|45,5|0,27|G"}));
}

TEST_F(Insert, WhenTheHandheldCannotBeEmptiedItsEntriesAreNeverPostedTwice) {
    ASSERT_EQ(synchronise(), DeviceOk);
    // The handheld is unplugged between bringing its entries over and the insert.
    const QString unplugged = handheld.folder() + QStringLiteral("-desenchufado");
    ASSERT_TRUE(QDir().rename(handheld.folder(), unplugged));
    const InsertOutcome first = insert();
    EXPECT_EQ(first.sendResult, DeviceNotConnected);
    EXPECT_EQ(first.posted.size(), 2);
    EXPECT_EQ(remembered(), 2);
    ASSERT_TRUE(QDir().rename(unplugged, handheld.folder()));
    EXPECT_EQ(handheld.count(QStringLiteral("mobapun")), 2);

    // Meanwhile one more entry was recorded on the handheld.
    handheld.record(8, QStringLiteral("2004-03-08"), QStringLiteral("LUZ"), QStringLiteral("Gas"),
                    20, QStringLiteral("G"));
    ASSERT_EQ(synchronise(), DeviceOk);
    const InsertOutcome second = insert();
    EXPECT_EQ(second.sendResult, DeviceOk);
    EXPECT_EQ(second.skipped, (QList<qint64>{3, 7}));
    EXPECT_EQ(second.posted, QList<qint64>{15});
    EXPECT_EQ(journal().size(), 3);
    EXPECT_EQ(handheld.count(QStringLiteral("mobapun")), 0);
    EXPECT_EQ(remembered(), 0);
}

// Emptying the handheld and forgetting what was posted from it are one step: when the desktop
// cannot forget (here a trigger refuses), the handheld is not emptied either. Once it is empty,
// a new entry that looks exactly like one posted before (an emptied handheld numbers from 1
// again) is posted, never taken for the old one.
TEST_F(Insert, ANewEntryLikeAnOldOneIsPostedOnceTheHandheldIsEmpty) {
    ASSERT_EQ(synchronise(), DeviceOk);
    db().Execute(QStringLiteral("CREATE TABLE mobapun_pasados (apunte, fecha, concepto, "
                                "descripcion, importe, tipo, diario)"));
    db().Execute(QStringLiteral("CREATE TRIGGER no_olvida BEFORE DELETE ON mobapun_pasados BEGIN "
                                "SELECT RAISE(ABORT, 'no'); END"));
    try {
        EXPECT_NE(insert().sendResult, DeviceOk);
    } catch (const data::EngineError&) {
        // The old way: the handheld emptied, then forgetting failed.
    }
    db().Execute(QStringLiteral("DROP TRIGGER no_olvida"));
    for (int round = 0; round < 2 && handheld.count(QStringLiteral("mobapun")) > 0; ++round) {
        ASSERT_EQ(synchronise(), DeviceOk);
        EXPECT_EQ(insert().sendResult, DeviceOk);
    }
    ASSERT_EQ(handheld.count(QStringLiteral("mobapun")), 0);
    EXPECT_EQ(journal().size(), 2);

    handheld.record(3, QStringLiteral("2004-03-01"), QStringLiteral("NOM"),
                    QStringLiteral("Nómina marzo"), 1234.5, QStringLiteral("I"));
    ASSERT_EQ(synchronise(), DeviceOk);
    const InsertOutcome next = insert();
    EXPECT_TRUE(next.skipped.isEmpty());
    EXPECT_EQ(next.posted.size(), 1);
    EXPECT_EQ(journal().size(), 3);
}

TEST_F(Insert, AnEntryThatCannotBePostedStopsTheWholeInsert) {
    handheld.record(9, QStringLiteral("2004-03-09"), QStringLiteral("DEMASIADO"),
                    QStringLiteral("Código largo"), 1, QStringLiteral("G"));
    ASSERT_EQ(synchronise(), DeviceOk);
    EXPECT_THROW(insert(), data::EngineError);
    EXPECT_TRUE(journal().isEmpty());
    EXPECT_EQ(ReadHandheldEntries(db()).size(), 3);
    EXPECT_EQ(handheld.count(QStringLiteral("mobapun")), 3);
}

// An amount the program cannot convert, show and sum exactly, or one that is no number at all,
// stops the insert naming the entry: nothing is posted and the handheld keeps every entry.
TEST_F(Insert, AnAmountBeyondWhatCanBeStoredStopsTheWholeInsert) {
    const QVariant amounts[] = {-7.8e304, 1e308, 1e13, QStringLiteral("mucho")};
    for (const QVariant& amount : amounts) {
        {
            auto device = data::Database::OpenDatabase(handheld.file());
            device->connection()->exec(QStringLiteral("DELETE FROM mobapun WHERE apunte = 9"));
            device->connection()->exec(
                QStringLiteral("INSERT INTO mobapun VALUES (9, '2004-03-09', 'LUZ', 'Enorme', ?, "
                               "'G')"),
                {amount});
        }
        ASSERT_EQ(synchronise(), DeviceOk);
        try {
            insert();
            ADD_FAILURE() << amount.toString().toStdString() << " was posted";
        } catch (const data::EngineError& e) {
            EXPECT_TRUE(e.text().contains(u"El apunte 9 de la PDA")) << e.text().toStdString();
        }
        EXPECT_TRUE(journal().isEmpty()) << amount.toString().toStdString();
        EXPECT_EQ(handheld.count(QStringLiteral("mobapun")), 3);
    }
}

// A handheld file whose pages are damaged is not read: the desktop gets nothing from it.
TEST_F(Insert, AHandheldFileWithDamagedPagesIsRefused) {
    {
        // The rows of the entries' table put out of order on their page.
        auto device = data::Database::OpenDatabase(handheld.file());
        data::Recordset root = device->OpenRecordset(
            QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'mobapun'"));
        const qint64 page = root.Fields(0).Integer();
        const qint64 size =
            device->OpenRecordset(QStringLiteral("PRAGMA page_size")).Fields(0).Integer();
        device->Close();
        QFile file(handheld.file());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        const qint64 cells = (page - 1) * size + 8;
        const QByteArray first = bytes.mid(cells, 2);
        bytes.replace(cells, 2, bytes.mid(cells + 2, 2));
        bytes.replace(cells + 2, 2, first);
        file.seek(0);
        file.write(bytes);
    }
    EXPECT_EQ(synchronise(), ReadFailed);
    EXPECT_TRUE(DeviceFileProblem(test::HandheldPath).contains(u"está dañado"))
        << DeviceFileProblem(test::HandheldPath).toStdString();
    EXPECT_TRUE(ReadHandheldEntries(db()).isEmpty());
}

} // namespace

namespace {

class InsertOnSystem : public Insert, public ::testing::WithParamInterface<test::SystemLanguage> {};

// The handheld's amounts post with their cents whatever the C library's locale, those it
// keeps as numbers and those it keeps as text written the system's way.
TEST_P(InsertOnSystem, AmountsKeepTheirCents) {
    const test::SystemLanguage& system = GetParam();
    test::UnderSystemLanguage under(system);
    {
        auto device = data::Database::OpenDatabase(handheld.file());
        device->connection()->exec(
            QStringLiteral("INSERT INTO mobapun VALUES (?, ?, ?, ?, ?, ?)"),
            {8, QStringLiteral("2004-03-06"), QStringLiteral("LUZ"), QStringLiteral("Gas"),
             test::AsWrittenOn(system, QStringLiteral("2.150,45")), QStringLiteral("G")});
    }
    ASSERT_EQ(synchronise(), DeviceOk);
    EXPECT_EQ(insert().posted, (QList<qint64>{13, 14, 15}));
    const auto euros = [&](qint64 number) {
        return db()
            .OpenRecordset(QStringLiteral("SELECT euro FROM apuntes WHERE apunte = ?"),
                           data::RecordsetType::Dynaset, {number})
            .Fields(0)
            .Number();
    };
    EXPECT_EQ(euros(13), 1234.5);
    EXPECT_EQ(euros(14), 45.5);
    EXPECT_EQ(euros(15), 2150.45);
}

INSTANTIATE_TEST_SUITE_P(Systems, InsertOnSystem, ::testing::ValuesIn(test::SystemLanguages),
                         test::NameOfSystem());

// The handheld's entries posted in one exchange are one step: undone, the journal is as it
// was; redone, as after the exchange. The handheld, emptied for good, is left as it is.
TEST_F(Insert, TheEntriesOfOneExchangeAreOneStepOfUndo) {
    ASSERT_EQ(synchronise(), DeviceOk);
    const QStringList before = test::BooksSnapshot(db());
    const QStringList entriesBefore = journal();
    ASSERT_EQ(insert().posted, (QList<qint64>{13, 14}));
    const QStringList after = journal();
    EXPECT_EQ(books::StepToUndo(db()), QStringLiteral("insertar 2 apuntes de la PDA"));

    books::Undo(db());
    EXPECT_EQ(journal(), entriesBefore);
    const QRegularExpression entryRows(QStringLiteral("^(apuntes|hisapun|papelera)\\|"));
    EXPECT_EQ(test::BooksSnapshot(db()).filter(entryRows), before.filter(entryRows));
    books::Redo(db());
    EXPECT_EQ(journal(), after);
    EXPECT_EQ(handheld.count(QStringLiteral("mobapun")), 0);
}

} // namespace
