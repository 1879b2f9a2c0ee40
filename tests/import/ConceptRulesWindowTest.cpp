/*
 * Drives the concept rules window on a test company. Widgets are found by object name, values are
 * typed into them and buttons pressed, and after each press the events are let settle. Each result
 * is checked twice: in the window's grid and in the rules LoadRules reads back from the database.
 * The fixture records every message shown and answers questions from a queue. The tests cover
 * adding, reordering, changing and deleting rules, refusing a bad rule with its reason, and
 * keeping common concepts as they are typed.
 */
#include "import/ConceptRulesWindow.h"
#include "WindowFixture.h"
#include "data/Database.h"
#include "widgets/ConceptCombo.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::import;

namespace {

// The rules window on company 1, which has the concepts LUZ, SUPER and NOMI.
class ConceptRulesWindowTest : public test::WindowFixture {
protected:
    // The concepts must exist before the window opens; settling lets it finish loading before the
    // grid is looked up.
    ConceptRulesWindowTest() {
        for (const char* code : {"LUZ", "SUPER", "NOMI"})
            db().Execute(QStringLiteral("INSERT INTO Conceptos VALUES (?, ?)"),
                         {QString::fromLatin1(code), QStringLiteral("Concepto %1").arg(code)});
        window = workspace->open<ConceptRulesWindow>(env);
        test::settle();
        grid = window->findChild<QTableWidget*>(QStringLiteral("Grid1"));
    }
    data::Database& db() { return state.company->db(); }
    // Finds a child of the window by object name; a null result makes the calling test crash or
    // fail.
    template <class W> W* field(const char* name) const {
        return window->findChild<W*>(QString::fromLatin1(name));
    }
    void press(const char* name) {
        test::click(field<QPushButton>(name));
        test::settle();
    }
    // Types a rule into the fields and keeps it with "Guardar".
    void typeRule(const QString& test, const QString& text, const QString& conceptCode,
                  const QString& from = {}, const QString& to = {}) {
        field<QComboBox>("prueba")->setCurrentText(test);
        test::typeInto(field<QLineEdit>("texto"), text);
        test::typeInto(field<QLineEdit>("desde"), from);
        test::typeInto(field<QLineEdit>("hasta"), to);
        test::typeInto(field<widgets::ConceptCombo>("concepto")->lineEdit(), conceptCode);
        press("guardar");
    }
    // The grid's rows as "condition → concept".
    QStringList rows() const {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out.append(grid->item(r, 1)->text() + QStringLiteral(" → ") + grid->item(r, 5)->text());
        return out;
    }
    // The same view read back from the database, with the rule text as typed.
    QStringList kept() {
        QStringList out;
        for (const ConceptRule& r : LoadRules(db()))
            out.append(r.text + QStringLiteral(" → ") + r.conceptCode);
        return out;
    }

    ConceptRulesWindow* window = nullptr;
    QTableWidget* grid = nullptr;
};

TEST_F(ConceptRulesWindowTest, RulesAreAddedReorderedAndDeleted) {
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), u"reglas");
    EXPECT_EQ(grid->rowCount(), 0);

    // "Nueva" starts a blank rule, so the next save adds a row instead of changing the chosen one.
    press("nueva");
    typeRule(QStringLiteral("contiene"), QStringLiteral("iberdrola"), QStringLiteral("LUZ"));
    press("nueva");
    typeRule(QStringLiteral("empieza por"), QStringLiteral("NÓMINA"), QStringLiteral("NOMI"),
             QStringLiteral("1.000,00"), QStringLiteral("5.000"));
    press("nueva");
    typeRule(QStringLiteral("expresión regular"), QStringLiteral("^compra .*mercadona"),
             QStringLiteral("SUPER"));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(rows(), (QStringList{"contiene «iberdrola» → LUZ", "empieza por «NÓMINA» → NOMI",
                                   "expresión regular «^compra .*mercadona» → SUPER"}));
    // The range is shown with two decimals whatever way it was typed.
    EXPECT_EQ(grid->item(1, 3)->text(), u"1.000,00 a 5.000,00");
    EXPECT_EQ(LoadRules(db())[1].minCents, 100000);
    EXPECT_EQ(LoadRules(db())[1].maxCents, 500000);

    // The last one goes to the top, in two steps; it stays chosen.
    press("subir");
    press("subir");
    press("subir"); // already first: nothing moves
    EXPECT_EQ(kept(),
              (QStringList{"^compra .*mercadona → SUPER", "iberdrola → LUZ", "NÓMINA → NOMI"}));
    EXPECT_EQ(grid->currentRow(), 0);
    // One step down puts it second again, and the database follows every move.
    press("bajar");
    EXPECT_EQ(kept(),
              (QStringList{"iberdrola → LUZ", "^compra .*mercadona → SUPER", "NÓMINA → NOMI"}));

    // A rule chosen in the list is changed in the fields.
    grid->setCurrentCell(0, 1);
    EXPECT_EQ(field<QLineEdit>("texto")->text(), u"iberdrola");
    test::typeInto(field<QLineEdit>("texto"), QStringLiteral("iberdrola clientes"));
    press("guardar");
    EXPECT_EQ(kept().first(), u"iberdrola clientes → LUZ");
    EXPECT_EQ(grid->rowCount(), 3);

    // Deleting asks first; "No" keeps it.
    grid->setCurrentCell(1, 1);
    // No answer is queued, so the question gets No and the rule stays.
    press("borrar");
    EXPECT_TRUE(messages.last().startsWith(u"¿Borra la regla 2 (expresión regular"));
    EXPECT_EQ(grid->rowCount(), 3);
    // With Yes queued the second press deletes the chosen rule, and grid and database both lose
    // it.
    messages.answers.enqueue(widgets::Answer::Yes);
    press("borrar");
    EXPECT_EQ(kept(), (QStringList{"iberdrola clientes → LUZ", "NÓMINA → NOMI"}));
    EXPECT_EQ(rows().size(), 2);
}

// A pattern that does not compile is reported with the reason, focus goes back to the text field,
// and neither database nor grid changes.
TEST_F(ConceptRulesWindowTest, ABadRuleIsRefusedWithTheReasonAndNothingIsKept) {
    typeRule(QStringLiteral("expresión regular"), QStringLiteral("(iberdrola"),
             QStringLiteral("LUZ"));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.last().contains(u"La expresión regular «(iberdrola» no es válida"))
        << messages.last().toStdString();
    EXPECT_TRUE(messages.last().endsWith(u"La regla no se ha guardado."));
    EXPECT_EQ(QApplication::focusWidget(), field<QLineEdit>("texto"));
    EXPECT_TRUE(LoadRules(db()).isEmpty());
    EXPECT_EQ(grid->rowCount(), 0);

    messages.clear();
    // A bad lower amount and an unknown concept are each refused with their own message, and
    // nothing is saved.
    typeRule(QStringLiteral("contiene"), QStringLiteral("luz"), QStringLiteral("LUZ"),
             QStringLiteral("diez"));
    EXPECT_EQ(messages.last(), u"El importe «diez» no es válido: escríbalo como 1.234,50.");
    messages.clear();
    typeRule(QStringLiteral("contiene"), QStringLiteral("luz"), QStringLiteral("AGUA"));
    EXPECT_TRUE(messages.last().startsWith(u"El concepto «AGUA» no existe"));
    EXPECT_TRUE(LoadRules(db()).isEmpty());

    // Put right, it is kept.
    messages.clear();
    typeRule(QStringLiteral("contiene"), QStringLiteral("luz"), QStringLiteral("LUZ"));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();
    EXPECT_EQ(kept(), QStringList{"luz → LUZ"});
}

// The common concepts table lists rows labelled by code and name; a concept typed into column 1 is
// saved at once, with no button pressed.
TEST_F(ConceptRulesWindowTest, CommonConceptsAreKeptAsTheyAreTyped) {
    auto* commons = field<QTableWidget>("comunes");
    ASSERT_NE(commons, nullptr);
    int payroll = -1;
    for (int r = 0; r < commons->rowCount(); ++r) {
        if (commons->item(r, 0)->text() == u"15 Nóminas")
            payroll = r;
    }
    ASSERT_GE(payroll, 0);
    commons->item(payroll, 1)->setText(QStringLiteral("NOMI"));
    EXPECT_EQ(LoadCommonConcepts(db()),
              (CommonConcepts{{QStringLiteral("15"), QStringLiteral("NOMI")}}));
}

} // namespace
