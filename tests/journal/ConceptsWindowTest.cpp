/*
 * Drives ConceptsWindow through the window fixture: it opens the window in the workspace, finds
 * the bound grid "Conceptos" and its model, types into cells, and checks the Conceptos table and
 * the messages shown. Listing tests click the "Listar" button, split the report spool into pages
 * at each "#startpage", and pull out the positioned texts to check titles, headings, rows at
 * half-centimetre steps and footers. Other tests cover an empty table, and closing the window,
 * which empties the spool and closes the preview.
 */
#include "WindowFixture.h"

#include "data/Regional.h"
#include "journal/ConceptsWindow.h"
#include "report/PreviewWindow.h"
#include "report/ReportContext.h"
#include "report/ReportWriter.h"
#include "widgets/BoundTable.h"
#include "widgets/Grid.h"
#include "widgets/Workspace.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::journal;

namespace {

class Concepts : public test::WindowFixture {
protected:
    // The settle call lets the opened window finish before its grid is looked up. The dynamic_cast
    // leaves model null if the grid's model is not a BoundTableModel.
    Concepts() {
        window = workspace->open<ConceptsWindow>(env);
        test::settle();
        grid = child<widgets::BoundGrid>(QStringLiteral("Conceptos"));
        model = dynamic_cast<widgets::BoundTableModel*>(grid->model());
    }

    // Returns the text the cell ends up holding, so a test can check what a length limit kept.
    QString typeCell(int row, int col, const QString& text, const QString& after = {}) {
        return test::typeCell(*grid, row, col, text, after);
    }

    // Lists the first field of every stored row in the order the recordset gives; the tests expect
    // AGUA before LUZ even though LUZ was typed first.
    QStringList codes() {
        QStringList out;
        auto rs = state.company->db().OpenRecordset(QStringLiteral("Conceptos"));
        for (; !rs.Eof(); rs.MoveNext())
            out.append(rs.Fields(0).Text());
        return out;
    }

    // The report spool as pages of lines.
    QList<QStringList> spoolPages() {
        // Lines before the first "#startpage" are dropped, and the marker itself is not kept in a
        // page.
        QList<QStringList> pages;
        for (const QString& line : report::SpoolOf(env).lines()) {
            if (line == u"#startpage")
                pages.append(QStringList());
            else if (!pages.isEmpty())
                pages.last().append(line);
        }
        return pages;
    }

    // The texts of a page written by "#txt_l" or "#txt_r", with their y in twips.
    struct Text {
        QString text;
        float y;
        bool right;
    };
    // The lines are read as marker–value pairs: "#y" sets the current y from the next line, and
    // each text marker records the next line with the latest y. A marker on the last line has no
    // value and is skipped.
    static QList<Text> texts(const QStringList& page) {
        QList<Text> out;
        // Texts that come before any "#y" get y 0.
        float y = 0;
        for (qsizetype i = 0; i + 1 < page.size(); ++i) {
            if (page[i] == u"#y")
                y = report::PrvParseNumber(page[i + 1]);
            if (page[i] == u"#txt_l" || page[i] == u"#txt_r")
                out.append({page[i + 1], y, page[i] == u"#txt_r"});
        }
        return out;
    }

    // No transaction is opened here, unlike the spool test's helper, so each insert stands on its
    // own.
    void addConcepts(int count) {
        for (int i = 1; i <= count; ++i)
            state.company->db().Execute(QStringLiteral("INSERT INTO Conceptos VALUES (?, ?)"),
                                        {QStringLiteral("C%1").arg(i, 3, 10, QChar(u'0')),
                                         QStringLiteral("Concepto número %1").arg(i)});
    }

    ConceptsWindow* window;
    widgets::BoundGrid* grid;
    widgets::BoundTableModel* model;
};

TEST_F(Concepts, TheGridShowsCodeAndDescriptionAtTheirWidths) {
    EXPECT_EQ(window->windowTitle(), u"Conceptos Contables");
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), u"Codigo");
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), u"Descripcion");
    // Pixel widths are turned back into twips, so the widths are compared within 15 twips.
    EXPECT_NEAR(widgets::PixelsToTwips(grid->columnWidth(0)), 654, 15);
    EXPECT_NEAR(widgets::PixelsToTwips(grid->columnWidth(1)), 3500, 15);
    EXPECT_EQ(child<QPushButton>(QStringLiteral("SSCommand2"))->text(), u"&Listar");
    EXPECT_EQ(child<QPushButton>(QStringLiteral("SSCommand1"))->text(), u"&Salir");
}

TEST_F(Concepts, TypingStopsAtFiveAndThirtyCharactersButBackspaceWorks) {
    // Codes stop at five characters and descriptions at thirty; the test then checks that the
    // typed row was stored with the cut values.
    EXPECT_EQ(typeCell(0, 0, QStringLiteral("ABCDEFG")), u"ABCDE");
    EXPECT_EQ(typeCell(0, 0, QStringLiteral("ABCDEFG"), QStringLiteral("Z")), u"ABCDZ");
    const QString longText = QStringLiteral("Una descripcion que pasa de treinta");
    EXPECT_EQ(typeCell(0, 1, longText), longText.left(30));
    EXPECT_EQ(codes(), QStringList{QStringLiteral("ABCDZ")});
    auto rs = state.company->db().OpenRecordset(QStringLiteral("Conceptos"));
    EXPECT_EQ(rs.Fields(1).Text(), longText.left(30));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(Concepts, ASecondConceptWithTheSameCodeIsRefused) {
    typeCell(0, 0, QStringLiteral("LUZ"));
    typeCell(0, 1, QStringLiteral("Recibo de la luz"));
    typeCell(1, 0, QStringLiteral("AGUA"));
    ASSERT_TRUE(messages.shown.isEmpty());

    struct Case {
        int row; // the row typed into: 2 is the empty row, 1 is AGUA
        const char* code;
    };
    // The empty row is tried with the same code and with a lowercase copy, and the AGUA row is
    // renamed to "Luz". Each attempt must be refused with one message, leaving the table and the
    // model's stored rows as they were.
    for (const Case& c : {Case{2, "LUZ"}, Case{2, "luz"}, Case{1, "Luz"}}) {
        messages.clear();
        typeCell(c.row, 0, QString::fromLatin1(c.code));
        ASSERT_EQ(messages.shown.size(), 1) << c.code;
        EXPECT_EQ(messages.last(),
                  u"Ya existe un concepto con el código «LUZ». No se ha guardado el cambio.");
        EXPECT_EQ(codes(), (QStringList{"AGUA", "LUZ"})) << c.code;
        // storedRows stays at 2, so a refused entry in the empty row does not leave a row in the
        // model either.
        EXPECT_EQ(model->storedRows(), 2);
    }

    // A concept may change the letter case of its own code.
    messages.clear();
    typeCell(0, 0, QStringLiteral("Luz"));
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(codes(), (QStringList{"AGUA", "Luz"}));
}

TEST_F(Concepts, AConceptIsNeverLeftWithoutACode) {
    typeCell(0, 0, QStringLiteral("LUZ"));
    ASSERT_TRUE(messages.shown.isEmpty());
    const QString refused = QStringLiteral(
        "Un concepto necesita un código: escriba primero el código. No se ha guardado el cambio.");

    // A description typed first into the empty row, and a code made blanks.
    struct Case {
        int row, col;
        const char* text;
    };
    // After each refusal only LUZ is stored and the model still counts one row.
    for (const Case& c : {Case{1, 1, "Sin codigo"}, Case{0, 0, "   "}}) {
        messages.clear();
        typeCell(c.row, c.col, QString::fromLatin1(c.text));
        ASSERT_EQ(messages.shown.size(), 1) << c.text;
        EXPECT_EQ(messages.last(), refused);
        EXPECT_EQ(codes(), QStringList{QStringLiteral("LUZ")}) << c.text;
        EXPECT_EQ(model->storedRows(), 1);
    }

    // Leaving the empty row's code untouched writes nothing and says nothing.
    messages.clear();
    typeCell(1, 0, QString());
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(model->storedRows(), 1);
}

TEST_F(Concepts, ConceptsTypedOneAfterTheOtherWithEnterAreAllKept) {
    // The window opens ready for the first code; Tab goes on to the description and Enter
    // finishes the row, so the next code starts a new row instead of writing over this one.
    window->activateWindow();
    test::settle();
    EXPECT_TRUE(grid->hasFocus());
    // The tab and newline characters arrive as Tab and Enter key presses at whatever widget has
    // focus.
    test::typeAtFocus(QStringLiteral("100\tNomina\n200\tSupermercado\n300\tLuz\n"));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();
    auto rs = state.company->db().OpenRecordset(QStringLiteral("Conceptos"));
    QStringList rows;
    for (; !rs.Eof(); rs.MoveNext())
        rows.append(rs.Fields(0).Text() + u'|' + rs.Fields(1).Text());
    EXPECT_EQ(rows, (QStringList{"100|Nomina", "200|Supermercado", "300|Luz"}));
}

TEST_F(Concepts, TheListPrintsFortyThreeConceptsAPage) {
    struct Case {
        int concepts;
        QList<int> rowsPerPage;
    };
    // The table is emptied before each case, so each click lists only that case's concepts and the
    // page counts do not mix.
    for (const Case& c : {Case{44, {43, 1}}, Case{43, {43}}, Case{1, {1}}}) {
        state.company->db().Execute(QStringLiteral("DELETE FROM Conceptos"));
        addConcepts(c.concepts);
        test::click(child<QPushButton>(QStringLiteral("SSCommand2")));
        const QList<QStringList> pages = spoolPages();
        ASSERT_EQ(pages.size(), c.rowsPerPage.size()) << c.concepts;
        int listed = 0;
        for (int p = 0; p < pages.size(); ++p) {
            const QList<Text> all = texts(pages[p]);
            // Title, page header, two headings, the rows, then the two footer texts.
            ASSERT_EQ(all.size(), 4 + 2 * c.rowsPerPage[p] + 2) << c.concepts << " page " << p + 1;
            EXPECT_EQ(all[0].text, u"Listado de Conceptos");
            EXPECT_EQ(all[1].text, QStringLiteral("Casa Página - %1").arg(p + 1));
            EXPECT_TRUE(all[1].right);
            EXPECT_EQ(all[2].text, u"Código   ");
            EXPECT_EQ(all[3].text, u"Descripción   ");
            // Both headings sit at 850.5 twips, which is 1.5 cm at 567 twips a centimetre.
            EXPECT_NEAR(all[2].y, 850.5, 0.01);
            for (int n = 1; n <= c.rowsPerPage[p]; ++n) {
                ++listed;
                // Texts 0 to 3 are the title, the page header and the headings, so row n's code is
                // at index 2 + 2n. For example, row 1 uses indices 4 and 5.
                const Text& code = all[2 + 2 * n];
                const Text& description = all[3 + 2 * n];
                EXPECT_EQ(code.text, QStringLiteral("  C%1").arg(listed, 3, 10, QChar(u'0')));
                EXPECT_EQ(description.text, QStringLiteral("Concepto número %1").arg(listed));
                // For n = 1, (0.5 + 2) × 567 gives 1417.5; for n = 43, 23.5 × 567 gives 13324.5.
                EXPECT_NEAR(code.y, (n * 0.5 + 2) * 567, 0.1); // 2.5 cm to 23.5 cm
            }
            // The footer's program text and date are the last two texts on every page, after the
            // rows.
            EXPECT_EQ(all[all.size() - 2].text, report::FooterProgram());
            EXPECT_EQ(all.last().text, report::FooterDate());
        }
        // The rows on all pages together must add up to the concepts seeded, so no concept is lost
        // or repeated across a page break.
        EXPECT_EQ(listed, c.concepts);
    }
}

TEST_F(Concepts, AnEmptyTableHasNoList) {
    test::click(child<QPushButton>(QStringLiteral("SSCommand2")));
    // Exactly one message, and no page reaches the spool.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("No hay conceptos definidos")});
    EXPECT_TRUE(spoolPages().isEmpty());
}

TEST_F(Concepts, ClosingTheWindowEmptiesTheSpool) {
    addConcepts(3);
    test::click(child<QPushButton>(QStringLiteral("SSCommand2")));
    ASSERT_EQ(spoolPages().size(), 1);
    EXPECT_NE(workspace->find<report::PreviewWindow>(), nullptr); // the list in the preview
    // Clicking "Salir" must close the concepts window and, with it, empty the spool and close the
    // preview.
    test::click(window->findChild<QPushButton*>(QStringLiteral("SSCommand1")));
    EXPECT_EQ(workspace->find<ConceptsWindow>(), nullptr);
    EXPECT_TRUE(spoolPages().isEmpty());
    EXPECT_EQ(workspace->find<report::PreviewWindow>(), nullptr); // and its preview closed
}

} // namespace
