/*
 * Runs compaction and repair the way the main window's commands do, on company 2, and checks the
 * files, messages, wait windows and open company they leave behind. The fixture makes companies 2
 * and 3, fills company 2 with 3000 entries, deletes all but 1000, then opens it. While the company
 * file is closed for the work, a handler records each visible wait window by name and title. The
 * tests compare the bytes of the safety copy and of the damaged copy, the size after compaction,
 * integrity and search results, and a last test checks how sizes are written.
 */
#include "IntegrityCheck.h"
#include "MaintenanceFixture.h"
#include "WindowFixture.h"

#include "books/EntryQueries.h"
#include "data/DataFolder.h"
#include "data/Database.h"
#include "maintenance/Compaction.h"
#include "maintenance/MaintenanceCommands.h"
#include "shell/WindowRegistry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::maintenance;

namespace {

// Damage is written as whole zeroed pages of this size.
constexpr qint64 PageSize = 4096;

// Compaction and repair as the main window runs them, on company 2.
class CompactAndRepair : public test::WindowFixture {
protected:
    CompactAndRepair() {
        test::MakeCompanyFile(folder, QStringLiteral("emp2.mdb"));
        test::MakeCompanyFile(folder, QStringLiteral("emp3.mdb"));
        // Deleting the rows above 1000 leaves free space inside the file, which lets the compacted
        // file come out smaller.
        test::AddEntries(file(2), 3000);
        {
            // The block closes this connection before open(2) opens the file for the company.
            auto db = data::Database::OpenDatabase(file(2));
            db->Execute(QStringLiteral("DELETE FROM apuntes WHERE apunte > 1000"));
        }
        open(2);
        // The wait window is looked for while the company file is closed for the work.
        QObject::connect(state.company.get(), &books::Company::aboutToClose, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && w->objectName().startsWith(u"Form_"))
                    waitWindows.append(w->objectName() + u'|' + w->windowTitle());
            }
        });
    }
    // Code 1 maps to CompanyOneFile and any other code to emp<code>.mdb, so 3 gives emp3.mdb.
    QString file(int code) const {
        return folder.file(code == 1 ? data::CompanyOneFile
                                     : QStringLiteral("emp%1.mdb").arg(code));
    }
    void open(int code) { state.company->reopen(file(code), code, QStringLiteral("Empresa")); }
    qint64 entries() {
        data::Recordset rs =
            state.company->db().OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM apuntes"));
        return rs.Fields(0).Integer();
    }
    // Checked after the work, to show that no wait window stayed visible.
    bool anyWaitWindowShown() const {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->objectName().startsWith(u"Form_"))
                return true;
        }
        return false;
    }

    QStringList waitWindows;
};

TEST_F(CompactAndRepair, CompactionKeepsAByteCopyInTheSafetyCopyAndLeavesNoLargerFile) {
    const QByteArray before = test::Bytes(file(2));
    // What an earlier compaction left behind is thrown away first.
    test::WriteBytes(folder.file(CompactedFile), "de una compactación anterior");

    ASSERT_TRUE(shell::RunCommand(u"compactar", env));
    test::settle();
    EXPECT_EQ(waitWindows, QStringList{"Form_compac|Espere, Compactando Base Datos"});
    EXPECT_FALSE(anyWaitWindowShown());
    // One message says how much smaller the file became and where the old one is kept.
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].icon, widgets::Icon::Information);
    // The expected message is built from the size before, the size after and the two paths, so any
    // change in its wording fails here.
    EXPECT_EQ(messages.last(), QStringLiteral("Compactado: ") +
                                   maintenance::SizeText(before.size()) + QStringLiteral(" → ") +
                                   maintenance::SizeText(QFileInfo(file(2)).size()) +
                                   QStringLiteral(".\n\nEl archivo «") + file(2) +
                                   QStringLiteral("» tal como estaba se guarda como «") +
                                   folder.file(SafetyCopyFile) + QStringLiteral("»."));

    // The safety copy must equal the old bytes exactly, the file must shrink, and no compacted
    // file may remain.
    EXPECT_EQ(test::Bytes(folder.file(SafetyCopyFile)), before);
    EXPECT_LT(QFileInfo(file(2)).size(), before.size());
    EXPECT_FALSE(QFileInfo::exists(folder.file(CompactedFile)));
    EXPECT_EQ(test::IntegrityCheck(file(2)), u"ok");
    // The company is open on the compacted file and works.
    EXPECT_EQ(state.company->path(), file(2));
    EXPECT_EQ(entries(), 1000);
    state.company->db().Execute(QStringLiteral("INSERT INTO Conceptos VALUES ('LUZ', 'Luz')"));
}

// Each compaction replaces the safety copy: after compacting company 1 and then company 3, the
// copy holds company 3's bytes.
TEST_F(CompactAndRepair, TheSafetyCopyHoldsTheLastCompanyCompacted) {
    open(1);
    const QByteArray one = test::Bytes(file(1));
    ASSERT_TRUE(shell::RunCommand(u"compactar", env));
    EXPECT_EQ(test::Bytes(folder.file(SafetyCopyFile)), one);
    open(3);
    // A row is added to company 3 so its file carries a change of its own before it is copied.
    state.company->db().Execute(QStringLiteral("INSERT INTO Conceptos VALUES ('TRES', 'Tres')"));
    const QByteArray three = test::Bytes(file(3));
    ASSERT_TRUE(shell::RunCommand(u"compactar", env));
    EXPECT_EQ(test::Bytes(folder.file(SafetyCopyFile)), three);
    EXPECT_EQ(messages.shown.size(), 2) << messages.texts().join(u'\n').toStdString();
}

TEST_F(CompactAndRepair, AFailedCompactionOpensTheFileAgainUnchangedAndSaysWhy) {
    // A folder where the compacted file should go cannot be cleared away.
    ASSERT_TRUE(QDir().mkpath(folder.file(CompactedFile) + QStringLiteral("/dentro")));
    const QByteArray before = test::Bytes(file(2));

    ASSERT_TRUE(shell::RunCommand(u"compactar", env));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].icon, widgets::Icon::Warning);
    // The warning must name hacmp2.mdb and say the original is kept as it was; the company must be
    // open again on the unchanged file.
    EXPECT_TRUE(messages.last().contains(u"hacmp2.mdb")) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(u"tal como estaba")) << messages.last().toStdString();
    EXPECT_FALSE(anyWaitWindowShown());
    EXPECT_TRUE(state.company->isOpen());
    EXPECT_EQ(state.company->path(), file(2));
    EXPECT_EQ(test::Bytes(file(2)), before);
    EXPECT_EQ(entries(), 1000);
}

TEST_F(CompactAndRepair, RepairSalvagesTheRowsOfADamagedFileAndKeepsTheDamagedOne) {
    // Adding 6000 entries gives 7000; zeroing three pages a third of the way in loses some, so the
    // repaired book must keep more than 5000 and no more than 7000.
    test::AddEntries(file(2), 6000);
    open(2);
    QByteArray damaged = test::Bytes(file(2));
    const qint64 pages = damaged.size() / PageSize;
    for (qint64 p = pages / 3; p < pages / 3 + 3; ++p)
        std::fill(damaged.begin() + p * PageSize, damaged.begin() + (p + 1) * PageSize, '\0');
    test::WriteBytes(file(2), damaged);

    ASSERT_TRUE(shell::RunCommand(u"reparar", env));
    EXPECT_EQ(waitWindows, QStringList{"Form_repair|Espere, Reparando Base de Datos"});
    EXPECT_FALSE(anyWaitWindowShown());
    ASSERT_EQ(messages.shown.size(), 1) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(messages.shown[0].icon, widgets::Icon::Information);
    const QString kept = file(2) + QStringLiteral(".dañado");
    EXPECT_TRUE(messages.last().contains(kept)) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().startsWith(u"Reparado: se recuperaron "))
        << messages.last().toStdString();
    // The damaged file is kept beside the repaired one, under the .dañado suffix, byte for byte.
    EXPECT_EQ(test::Bytes(kept), damaged);

    EXPECT_EQ(test::IntegrityCheck(file(2)), u"ok");
    EXPECT_TRUE(state.company->isOpen());
    const qint64 saved = entries();
    EXPECT_GT(saved, 5000);
    EXPECT_LE(saved, 7000);
    state.company->db().Execute(QStringLiteral("INSERT INTO Conceptos VALUES ('LUZ', 'Luz')"));
}

// A file that passes the check is left unchanged, with one wait window, one message and no damaged
// copy.
TEST_F(CompactAndRepair, RepairLeavesASoundFileAsItIs) {
    const QByteArray before = test::Bytes(file(2));
    ASSERT_TRUE(shell::RunCommand(u"reparar", env));
    EXPECT_EQ(waitWindows.size(), 1);
    EXPECT_EQ(messages.texts(), QStringList{"La base de datos «" + file(2) +
                                            "» está en buen estado: no ha hecho falta "
                                            "repararla."});
    EXPECT_EQ(test::Bytes(file(2)), before);
    EXPECT_FALSE(QFileInfo::exists(file(2) + QStringLiteral(".dañado")));
    EXPECT_EQ(entries(), 1000);
}

// The search index lives in the company file: compaction carries it over, and a repair that
// salvages rows leaves it out for the next search to make anew from the rows it saved.
TEST_F(CompactAndRepair, TheSearchFindsTheSameAfterCompactionAndRepair) {
    test::AddEntries(file(2), 6000, QStringLiteral("Recibo del agua"));
    open(2);
    // Counts the journal entries the search finds for DEL AGUA.
    auto agua = [&] {
        return books::SearchEntries(state.company->db(), books::Book::Journal,
                                    QStringLiteral("DEL AGUA"))
            .size();
    };
    ASSERT_EQ(agua(), 6000u);
    // Rows in busqueda_apuntes_data show the index is in the file before compaction and is carried
    // over whole after it.
    const qint64 indexPages = test::RowCount(file(2), QStringLiteral("busqueda_apuntes_data"));
    ASSERT_GT(indexPages, 0);

    ASSERT_TRUE(shell::RunCommand(u"compactar", env));
    EXPECT_EQ(test::RowCount(file(2), QStringLiteral("busqueda_apuntes_data")), indexPages);
    EXPECT_EQ(agua(), 6000u);

    QByteArray damaged = test::Bytes(file(2));
    const qint64 pages = damaged.size() / PageSize;
    // This time the zeroed pages start a fifth of the way in.
    for (qint64 p = pages / 5; p < pages / 5 + 3; ++p)
        std::fill(damaged.begin() + p * PageSize, damaged.begin() + (p + 1) * PageSize, '\0');
    test::WriteBytes(file(2), damaged);
    messages.clear();
    ASSERT_TRUE(shell::RunCommand(u"reparar", env));
    ASSERT_TRUE(messages.last().startsWith(u"Reparado: se recuperaron "))
        << messages.last().toStdString();
    ASSERT_TRUE(state.company->isOpen());
    // The salvaged rows are counted by the first 15 characters of nomconcep, the length of Recibo
    // del agua, and the search must find exactly that many.
    data::Recordset saved = state.company->db().OpenRecordset(QStringLiteral(
        "SELECT COUNT(*) FROM apuntes WHERE substr(nomconcep, 1, 15) = 'Recibo del agua'"));
    const qint64 salvaged = saved.Fields(0).Integer();
    saved.Close();
    EXPECT_GT(salvaged, 4000);
    EXPECT_EQ(qint64(agua()), salvaged);
    EXPECT_EQ(test::IntegrityCheck(file(2)), u"ok");
}

// 512 shows as bytes and 740 × 1024 as whole KB; megabytes show one decimal after a comma and a
// dot between thousands, so 1234.5 × 1024 × 1024 bytes reads 1.234,5 MB.
TEST(SizeText, ReadsAsAPersonWritesASize) {
    EXPECT_EQ(maintenance::SizeText(512), u"512 bytes");
    EXPECT_EQ(maintenance::SizeText(740 * 1024), u"740 KB");
    EXPECT_EQ(maintenance::SizeText(qint64(12.4 * 1024 * 1024)), u"12,4 MB");
    EXPECT_EQ(maintenance::SizeText(qint64(9.1 * 1024 * 1024)), u"9,1 MB");
    EXPECT_EQ(maintenance::SizeText(qint64(1234.5 * 1024 * 1024)), u"1.234,5 MB");
}

} // namespace
