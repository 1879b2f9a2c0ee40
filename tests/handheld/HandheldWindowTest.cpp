/*
 * Drives the handheld exchange window through its widgets. The fixture adds company 3 on a copy of
 * the template, renames company 1 and gives it a concept, then opens the window with the "sincron"
 * command and finds its grid Grid2. The tests check that the window works on company 1 while open
 * and returns to the earlier company on closing. They also check that SSCommand3 downloads the
 * entries into the grid and enables SSCommand2, which posts them into company 1 and empties the
 * handheld. Failed downloads show a numbered error, and during the wait after a download no button
 * or close has any effect.
 */
#include "HandheldFixture.h"
#include "WindowFixture.h"

#include "data/DataFolder.h"
#include "data/Database.h"
#include "handheld/DeviceLink.h"
#include "handheld/HandheldWindow.h"
#include "shell/WindowRegistry.h"
#include "widgets/Grid.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::handheld;

namespace {

// The exchange window opened from its command, on a data folder with companies 1 and 3.
class HandheldExchange : public test::WindowFixture {
protected:
    HandheldExchange() {
        // Company 3 has its own file and a row in EMPRESAS, so a test can open it first and watch
        // the window move to company 1 and back.
        QFile::copy(folder.file(data::TemplateFile), folder.file(QStringLiteral("emp3.mdb")));
        state.SharedDb->Execute(QStringLiteral("INSERT INTO EMPRESAS VALUES (3, 'Tienda')"));
        // The new name for company 1 shows that, on switching, the window takes the name from
        // EMPRESAS.
        state.SharedDb->Execute(QStringLiteral("UPDATE EMPRESAS SET nombre = 'Mi Casa' WHERE "
                                               "codigo = 1"));
        // Posting sends the desktop's concepts to the handheld; LUZ|Luz is what tests later expect
        // to find there.
        state.company->db().Execute(QStringLiteral("INSERT INTO Conceptos VALUES ('LUZ', 'Luz')"));
    }
    HandheldWindow* open() {
        EXPECT_TRUE(shell::RunCommand(u"sincron", env));
        test::settle();
        // find gives null when no window opened; callers stop on ASSERT_NE before button or grid
        // are used.
        window = workspace->find<HandheldWindow>();
        if (window) {
            // A zero wait keeps downloads quick; the wait test sets its own length.
            window->setDownloadWait(std::chrono::milliseconds(0));
            grid = window->findChild<widgets::Grid*>(QStringLiteral("Grid2"));
        }
        return window;
    }
    QPushButton* button(const char* name) const {
        return window->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    QStringList gridRows() const {
        QStringList rows;
        // Row 0 holds the headings, so a grid with no entries still yields two rows: the headings
        // and one blank row.
        for (int r = 0; r < grid->Rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid->Cols(); ++c)
                cells.append(grid->textAt(r, c));
            rows.append(cells.join(u'|'));
        }
        return rows;
    }
    // Counts through a fresh connection to the file, so only what the window wrote to that
    // company's file is seen.
    qint64 journalCount(const QString& file) {
        auto db = data::Database::OpenDatabase(file);
        return db->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM apuntes"))
            .Fields(0)
            .Integer();
    }
    // Entries are recorded with 7 before 3, so a grid listing 3 first shows the rows are not kept
    // in insertion order.
    void recordTwo() {
        handheld.record(7, QStringLiteral("2004-03-05"), QStringLiteral("LUZ"),
                        QStringLiteral("Luz marzo"), 45.5, QStringLiteral("G"));
        handheld.record(3, QStringLiteral("2004-03-01"), QStringLiteral("LUZ"),
                        QStringLiteral("Recibo grande"), 1234.5, QStringLiteral("I"));
    }

    test::Handheld handheld;
    HandheldWindow* window = nullptr;
    widgets::Grid* grid = nullptr;
};

TEST_F(HandheldExchange, WorksOnCompanyOneWhileOpenAndGoesBackOnClosing) {
    // Starting on company 3 makes both the switch to company 1 and the return visible.
    state.company->reopen(folder.file(QStringLiteral("emp3.mdb")), 3, QStringLiteral("Tienda"));
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(window->windowTitle(), u"Sincronización Apuntes Hacendo Mobile");
    EXPECT_EQ(state.company->code(), 1);
    EXPECT_EQ(state.company->name(), u"Mi Casa");
    EXPECT_EQ(state.company->path(), folder.file(data::CompanyOneFile));
    EXPECT_EQ(window->findChild<QLineEdit*>(QStringLiteral("Text1"))->text(),
              u"\\Archivos de Programa\\Hacendo Mobile\\Dinerix.cdb");
    // Posting stays disabled until a download has succeeded.
    EXPECT_FALSE(button("SSCommand2")->isEnabled());
    EXPECT_EQ(gridRows(),
              (QStringList{"Codigo|Número|Fecha |Concep|Descripción|Importe|I", "||||||"}));

    test::click(button("SSCommand1"));
    EXPECT_EQ(workspace->find(u"sincron"), nullptr);
    EXPECT_EQ(state.company->code(), 3);
    EXPECT_EQ(state.company->path(), folder.file(QStringLiteral("emp3.mdb")));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join(u'\n').toStdString();
}

TEST_F(HandheldExchange, TwoEntriesComeOverInTheHandheldsOrderAndArePostedOnce) {
    // With pesetas as the working currency, the grid still shows what was typed, with two
    // decimals: 1234.5 as 1.234,50.
    setWorkingCurrency(QStringLiteral("P"));
    recordTwo();
    state.company->reopen(folder.file(QStringLiteral("emp3.mdb")), 3, QStringLiteral("Tienda"));
    ASSERT_NE(open(), nullptr);
    test::click(button("SSCommand3"));
    EXPECT_EQ(messages.texts(), QStringList{"Descarga Correcta"});
    EXPECT_EQ(gridRows(), (QStringList{"Codigo|Número|Fecha |Concep|Descripción|Importe|I",
                                       "3|3|01/03/2004|LUZ|Recibo grande|1.234,50|I",
                                       "7|7|05/03/2004|LUZ|Luz marzo|45,50|G"}));
    // Only the right-alignment bit of the amount cell is checked.
    EXPECT_EQ(grid->model().data(grid->model().index(1, 5), Qt::TextAlignmentRole).toInt() &
                  Qt::AlignRight,
              Qt::AlignRight);
    ASSERT_TRUE(button("SSCommand2")->isEnabled());

    messages.clear();
    test::click(button("SSCommand2"));
    EXPECT_EQ(messages.texts(), QStringList{"Descarga Correcta"});
    EXPECT_EQ(journalCount(folder.file(data::CompanyOneFile)), 2);
    // Company 3 was open before the window, yet none of the entries land in its file.
    EXPECT_EQ(journalCount(folder.file(QStringLiteral("emp3.mdb"))), 0);
    EXPECT_EQ(handheld.count(QStringLiteral("mobapun")), 0);
    EXPECT_EQ(handheld.concepts(), QStringList{"LUZ|Luz"});
    // The grid keeps its headings and one row with nothing in it, not even a mark.
    EXPECT_EQ(gridRows().value(1), u"||||||");
    // What was posted cannot be posted again from this window.
    EXPECT_FALSE(button("SSCommand2")->isEnabled());
}

TEST_F(HandheldExchange, AHandheldWithoutEntriesShowsOnlyTheHeadings) {
    ASSERT_NE(open(), nullptr);
    test::click(button("SSCommand3"));
    EXPECT_EQ(messages.texts(), QStringList{"Descarga Correcta"});
    EXPECT_EQ(gridRows(),
              (QStringList{"Codigo|Número|Fecha |Concep|Descripción|Importe|I", "||||||"}));
    // Even an empty download enables posting, unlike the state right after opening.
    EXPECT_TRUE(button("SSCommand2")->isEnabled());
}

TEST_F(HandheldExchange, AFailedDownloadShowsItsErrorAndLeavesTheWindowAsItWas) {
    recordTwo();
    ASSERT_NE(open(), nullptr);
    auto* path = window->findChild<QLineEdit*>(QStringLiteral("Text1"));
    test::typeInto(path, QStringLiteral("\\No\\Existe.cdb"));
    test::click(button("SSCommand3"));
    ASSERT_EQ(messages.shown.size(), 1);
    // The number stays, and the words say what failed and what to do.
    EXPECT_TRUE(messages.last().startsWith(u"Error 2: El archivo «\\No\\Existe.cdb» no está en "
                                           u"el dispositivo de mano"))
        << messages.last().toStdString();
    // A failed download leaves posting disabled.
    EXPECT_FALSE(button("SSCommand2")->isEnabled());
    // A path that climbs above the device's root gets its own error number, 3, apart from 2 for a
    // missing file.
    test::typeInto(path, QStringLiteral("\\..\\..\\Dinerix.mdb"));
    test::click(button("SSCommand3"));
    EXPECT_TRUE(messages.last().startsWith(u"Error 3: El camino «\\..\\..\\Dinerix.mdb» no es "
                                           u"válido"))
        << messages.last().toStdString();
    // The grid is as it was opened: the headings and one blank row.
    EXPECT_EQ(gridRows().size(), 2);
}

TEST(DeviceResultText, ASendToAReadOnlyFolderSaysWhatFailedAndWhatToDo) {
    // Builds the text straight from a result code, with no device involved.
    const QString text = DeviceResultText(WriteFailed, QStringLiteral("\\Dinerix.cdb"));
    EXPECT_TRUE(text.startsWith(u"Error 8: No se ha podido escribir")) << text.toStdString();
    EXPECT_TRUE(text.contains(u"solo lectura")) << text.toStdString();
}

TEST_F(HandheldExchange, TheWaitAfterADownloadTakesNoSecondExchange) {
    recordTwo();
    ASSERT_NE(open(), nullptr);
    // A 400 ms wait, inside which the timer below fires at 100 ms.
    window->setDownloadWait(std::chrono::milliseconds(400));
    int tried = 0;
    // In the middle of the wait the user clicks everything and tries to close the window.
    QTimer::singleShot(100, window, [&] {
        for (const char* name : {"SSCommand3", "SSCommand2", "SSCommand1"}) {
            EXPECT_FALSE(button(name)->isEnabled()) << name;
            // A disabled button ignores click(), and the close below must be refused as well,
            // since the window is still found afterwards.
            button(name)->click();
        }
        qobject_cast<QMdiSubWindow*>(window->parentWidget())->close();
        ++tried;
    });
    test::click(button("SSCommand3"));
    // tried == 1 shows the timer fired before the click on SSCommand3 returned.
    EXPECT_EQ(tried, 1);
    EXPECT_EQ(messages.texts(), QStringList{"Descarga Correcta"});
    EXPECT_NE(workspace->find(u"sincron"), nullptr);
    // No posting happened during the wait, since its click landed on a disabled button.
    EXPECT_EQ(journalCount(folder.file(data::CompanyOneFile)), 0);
    // Once the wait is over, both posting and downloading are enabled again.
    EXPECT_TRUE(button("SSCommand2")->isEnabled());
    EXPECT_TRUE(button("SSCommand3")->isEnabled());
}

} // namespace
