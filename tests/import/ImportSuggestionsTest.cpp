/*
 * Drives the statement import window end to end. Each test writes a Norma 43 file built from a few
 * movements, opens it through the window's open button, and reads back the grid's concept and
 * origin columns as one string per line. The fixture seeds three concepts, four history entries
 * under SUPER and one rule for LUZ before the window opens, so a proposal can come from a rule,
 * from the learned history or from the user. Rules made from a grid line go through the rules
 * window, and saving there re-proposes the open grid.
 */
#include "StatementFiles.h"
#include "WindowFixture.h"
#include "data/Database.h"
#include "import/ConceptRules.h"
#include "import/ConceptRulesWindow.h"
#include "import/StatementImportWindow.h"
#include "import/StatementLinesModel.h"
#include "widgets/ConceptCombo.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::import;
namespace n43 = hacendo::test::n43;

namespace {

using Col = StatementLinesModel::Column;

// A movement of January 2004: day, cents, 'G' or 'I', bank text.
struct Move {
    // Day of January 2004, padded to two digits in the YYMMDD dates, so 5 becomes 040105.
    int day;
    // A positive amount; the sign is carried by kind, not by this value.
    qint64 cents;
    // Any value other than 'G' is written with the credit key.
    char kind;
    const char* text;
};

// Builds one account's file in which each movement becomes a 22 record, with equal operation and
// value dates, common concept 99 and debit key 1 for 'G' or 2 otherwise, followed by a first text
// record with the bank text.
QByteArray norma43(const QList<Move>& moves) {
    QStringList records;
    for (const Move& m : moves) {
        const QString date = QStringLiteral("0401%1").arg(m.day, 2, 10, QLatin1Char('0'));
        records.append(
            n43::move(date, date, QStringLiteral("99"), m.kind == 'G' ? '1' : '2', m.cents));
        records.append(n43::text(1, QString::fromUtf8(m.text)));
    }
    return n43::file(n43::account(records));
}

// The import window on company 1, whose history holds the supermarket's entries and whose
// rules send the electricity's receipts to LUZ.
class ImportSuggestions : public test::WindowFixture {
protected:
    // Seeds the company before the window opens: the three concept codes are the ones the tests
    // choose or expect, the four SUPER entries of 2003 give the history its supermarket text, and
    // the saved rule proposes LUZ for texts with its word.
    ImportSuggestions() {
        for (const char* code : {"LUZ", "SUPER", "NOMI"})
            db().Execute(QStringLiteral("INSERT INTO Conceptos VALUES (?, ?)"),
                         {QString::fromLatin1(code), QStringLiteral("Concepto %1").arg(code)});
        for (int i = 1; i <= 4; ++i)
            addEntry(QStringLiteral("hisapun"), i, QDate(2003, i, 3), QStringLiteral("SUPER"),
                     QStringLiteral("Mercadona Alzira"), 0, 40 + i, QStringLiteral("G"));
        ConceptRule rule;
        rule.text = QStringLiteral("iberdrola");
        rule.conceptCode = QStringLiteral("LUZ");
        SaveRules(db(), {rule});
        // The window opens only once the rule and the history are in place, and settle lets it
        // finish before the grid is looked up.
        window = workspace->open<StatementImportWindow>(env);
        test::settle();
        grid = window->findChild<QTableView*>(QStringLiteral("Grid1"));
    }
    data::Database& db() { return state.company->db(); }

    // Writes the bytes under the given name in the temporary folder, queues that path as the
    // answer to the next file prompt, and presses the open button; a failed open for writing stops
    // the test through ASSERT_TRUE.
    void choose(const QString& name, const QByteArray& bytes) {
        const QString path = folder.file(name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        messages.fileNames.enqueue(path);
        test::click(window->findChild<QPushButton*>(QStringLiteral("abrir")));
        test::settle();
    }
    // Each line as "concept / what proposed it".
    QStringList proposals() const {
        QStringList out;
        // Reads the grid's model row by row; a line with no proposal shows as " / ", both cells
        // empty.
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out.append(grid->model()->index(r, Col::Concept).data().toString() +
                       QStringLiteral(" / ") +
                       grid->model()->index(r, Col::Origin).data().toString());
        return out;
    }

    StatementImportWindow* window = nullptr;
    QTableView* grid = nullptr;
};

TEST_F(ImportSuggestions, TheGridSaysWhatProposedEachConceptAndARuleIsMadeFromALine) {
    // One line matched by the rule's word, one by the supermarket history despite a longer text
    // and another town, one with no known word, and an income with none either.
    choose("enero.n43", norma43({{5, 4530, 'G', "RECIBO IBERDROLA"},
                                 {6, 5210, 'G', "COMPRA TARJ 1234 MERCADONA VALENCIA 06/01"},
                                 {7, 3000, 'G', "COMPRA TARJ 1234 ZAPATERIA PEPE"},
                                 {8, 250000, 'I', "NÓMINA ACME ENERO"}}));
    EXPECT_EQ(proposals(), (QStringList{"LUZ / Regla 1", "SUPER / Aprendido", " / ", " / "}));
    EXPECT_EQ(grid->model()->headerData(Col::Origin, Qt::Horizontal).toString(), u"Propuesto por");

    // A concept the user chooses is theirs.
    grid->model()->setData(grid->model()->index(3, Col::Concept), QStringLiteral("NOMI"));
    EXPECT_EQ(proposals()[3], u"NOMI / Usted");

    // "Crear regla" on the shoe shop's line proposes its telling word; kept, the line follows it.
    grid->setCurrentIndex(grid->model()->index(2, Col::Tick));
    test::click(window->findChild<QPushButton*>(QStringLiteral("crearregla")));
    test::settle();
    auto* rules = workspace->find<ConceptRulesWindow>();
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->findChild<QLineEdit*>(QStringLiteral("texto"))->text(), u"ZAPATERIA");
    // Types the concept into the combo's editor, as a user would, instead of setting it.
    test::typeInto(rules->findChild<widgets::ConceptCombo*>(QStringLiteral("concepto"))->lineEdit(),
                   QStringLiteral("SUPER"));
    test::click(rules->findChild<QPushButton*>(QStringLiteral("guardar")));
    test::settle();
    // No message may have been shown; on failure the last one is printed.
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();
    EXPECT_EQ(LoadRules(db()).size(), 2);
    EXPECT_EQ(proposals(), (QStringList{"LUZ / Regla 1", "SUPER / Aprendido", "SUPER / Regla 2",
                                        "NOMI / Usted"}));
}

// No rule is needed: an entry imported under NOMI makes the same salary text, with another month
// and without the accent, a learned proposal in the next file.
TEST_F(ImportSuggestions, LinesJustImportedTeachTheNextStatement) {
    choose("enero.n43", norma43({{8, 250000, 'I', "NÓMINA ACME ENERO"}}));
    EXPECT_EQ(proposals(), QStringList{" / "});
    grid->model()->setData(grid->model()->index(0, Col::Concept), QStringLiteral("NOMI"));
    window->importTicked();
    EXPECT_TRUE(messages.last().startsWith(u"1 apunte importado")) << messages.last().toStdString();

    choose("febrero.n43", norma43({{8, 250000, 'I', "NOMINA ACME FEBRERO"}}));
    EXPECT_EQ(proposals(), QStringList{"NOMI / Aprendido"});
}

// Without a current line, the button opens no rules window, and createRule returns false and
// leaves the explanatory message.
TEST_F(ImportSuggestions, MakingARuleWantsALineChosen) {
    test::click(window->findChild<QPushButton*>(QStringLiteral("crearregla")));
    EXPECT_EQ(workspace->find<ConceptRulesWindow>(), nullptr);
    EXPECT_FALSE(window->createRule());
    EXPECT_EQ(messages.last(), u"Elija primero la línea de la que quiere sacar la regla.");
}

} // namespace
