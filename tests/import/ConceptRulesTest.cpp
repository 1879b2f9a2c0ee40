/*
 * Tests the concept rules: a RuleSet returns the index of the first rule whose text test
 * (contains, starts with or pattern), kind, amount range and common concept all fit a line. Texts
 * and rule texts are compared folded, so case and accents never matter. RuleProblem explains why a
 * rule cannot be kept, and RuleSet skips such rules without shifting the others' indexes.
 * ProposeRule builds a rule from a line. SaveRules and LoadRules keep the rules in the company
 * database in their order, and a save holding a bad rule changes nothing.
 */
#include "import/ConceptRules.h"
#include "TempFolder.h"
#include "data/CompanyFile.h"
#include "data/EngineError.h"
#include "import/TextFolding.h"

#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::import;
using books::EntryKind;

namespace {

// An expense with no common concept unless told otherwise.
StatementLine lineOf(const char* text, qint64 cents, EntryKind kind = EntryKind::Expense,
                     const char* common = "") {
    StatementLine line;
    line.description = QString::fromUtf8(text);
    line.cents = cents;
    line.kind = kind;
    line.commonConcept = QString::fromLatin1(common);
    return line;
}

// Only the test, the text and the concept are set; kind, amount range and common concept keep
// their defaults, and the cases below rely on unset ones putting no limit on a line.
ConceptRule ruleOf(TextTest test, const char* text, const char* conceptCode) {
    ConceptRule rule;
    rule.test = test;
    rule.text = QString::fromUtf8(text);
    rule.conceptCode = QString::fromLatin1(conceptCode);
    return rule;
}

// The rules every case below is tried against, in their order.
QList<ConceptRule> householdRules() {
    QList<ConceptRule> rules;
    rules.append(ruleOf(TextTest::Contains, "mercadona", "ALIM")); // 0
    ConceptRule receipt = ruleOf(TextTest::StartsWith, "recibo", "SUMIN");
    receipt.kind = EntryKind::Expense;
    rules.append(receipt);                                                       // 1
    // Patterns are tried on folded text: "^transf" matches "TRANSF." and "\d+" demands the digits
    // after ALQUILER.
    rules.append(ruleOf(TextTest::Pattern, "^transf.*alquiler\\s+\\d+", "ALQ")); // 2
    ConceptRule payroll = ruleOf(TextTest::Contains, "nómina", "NOMI");
    payroll.kind = EntryKind::Income;
    rules.append(payroll); // 3
    ConceptRule bizum = ruleOf(TextTest::Contains, "bizum", "OCIO");
    // Both bounds are inclusive: 1000 and 5000 match, 999 and 5001 do not.
    bizum.minCents = 1000;
    bizum.maxCents = 5000;
    rules.append(bizum); // 4
    // An empty Contains text fits any line, so only the common concept 12 decides this rule.
    ConceptRule cards = ruleOf(TextTest::Contains, "", "TARJ");
    cards.commonConcept = QStringLiteral("12");
    rules.append(cards);                                          // 5
    // The pattern is folded too, so "compañía" matches the unaccented "COMPANIA".
    rules.append(ruleOf(TextTest::Pattern, "compañía", "SEGUR")); // 6
    return rules;
}

TEST(ConceptRules, TheFirstRuleThatMatchesALineDecides) {
    struct Case {
        const char* what;
        StatementLine line;
        int rule;
    };
    // Each case names the index of the rule that must decide, or -1 when none does; "RECIBO
    // MERCADONA ONLINE" fits rules 0 and 1 and the earlier one wins.
    const Case cases[] = {
        {"contains, in capitals", lineOf("COMPRA TARJ 1234 MERCADONA VALENCIA 05/01", 2345), 0},
        {"contains, not there", lineOf("COMPRA TARJ 1234 CARREFOUR 05/01", 2345), -1},
        {"starts with", lineOf("Recibo IBERDROLA CLIENTES", 6012), 1},
        {"starts with, further in", lineOf("PAGO RECIBO IBERDROLA", 6012), -1},
        {"starts with, blanks before", lineOf("   RECIBO  GAS", 3000), 1},
        {"starts with, other kind", lineOf("RECIBO DEVUELTO", 6012, EntryKind::Income), -1},
        {"order decides", lineOf("RECIBO MERCADONA ONLINE", 8000), 0},
        {"regex", lineOf("TRANSF. ALQUILER 0324 PISO", 65000), 2},
        {"regex, needs the digits", lineOf("TRANSF. ALQUILER PISO", 65000), -1},
        {"accents in the rule, none in the text",
         lineOf("NOMINA ACME SA", 180000, EntryKind::Income), 3},
        {"accents and case in both", lineOf("nÓmina acme", 180000, EntryKind::Income), 3},
        {"kind decides", lineOf("DEVOLUCION NOMINA", 180000, EntryKind::Expense), -1},
        {"amount at the bottom of the range", lineOf("BIZUM A PEDRO", 1000), 4},
        {"amount at the top of the range", lineOf("BIZUM A PEDRO", 5000), 4},
        {"amount below the range", lineOf("BIZUM A PEDRO", 999), -1},
        {"amount above the range", lineOf("BIZUM A PEDRO", 5001), -1},
        {"common concept", lineOf("CAJERO 4B", 2000, EntryKind::Expense, "12"), 5},
        {"other common concept", lineOf("CAJERO 4B", 2000, EntryKind::Expense, "02"), -1},
        {"regex with accents, text without", lineOf("SEGUROS COMPANIA MAPFRE", 30000), 6},
    };
    // Built once from the seven rules and asked for every case.
    const RuleSet rules(householdRules());
    for (const Case& c : cases)
        EXPECT_EQ(rules.firstMatch(c.line), c.rule) << c.what;
}

TEST(ConceptRules, RulesThatCannotBeKeptAreRefusedWithTheReason) {
    struct Case {
        const char* what;
        ConceptRule rule;
        // Each refused rule must yield a sentence containing its fragment, and the good rule an
        // empty problem.
        const char* reason; // a piece of the sentence; "" when the rule is fine
    };
    ConceptRule noConcept = ruleOf(TextTest::Contains, "luz", "");
    ConceptRule badPattern = ruleOf(TextTest::Pattern, "(MERCADONA", "ALIM");
    ConceptRule badRepeat = ruleOf(TextTest::Pattern, "*luz", "LUZ");
    ConceptRule emptyPattern = ruleOf(TextTest::Pattern, "", "LUZ");
    ConceptRule range = ruleOf(TextTest::Contains, "luz", "LUZ");
    range.minCents = 5000;
    range.maxCents = 1000;
    ConceptRule negative = ruleOf(TextTest::Contains, "luz", "LUZ");
    negative.minCents = -10;
    // An empty text limited by a common concept of one digit is refused; the concept needs two.
    ConceptRule common = ruleOf(TextTest::Contains, "", "LUZ");
    common.commonConcept = QStringLiteral("1");
    // A range of zero to zero is accepted, as is a pattern with a group and a word boundary.
    ConceptRule fine = ruleOf(TextTest::Pattern, "^(luz|gas)\\b", "LUZ");
    fine.minCents = 0;
    fine.maxCents = 0;
    const Case cases[] = {
        {"no concept", noConcept, "concepto"},
        {"unclosed group", badPattern, "no es válida"},
        {"nothing to repeat", badRepeat, "no es válida"},
        {"empty pattern", emptyPattern, "vacía"},
        {"range upside down", range, "mayor que el máximo"},
        {"negative amount", negative, "sin signo"},
        {"common concept of one digit", common, "dos cifras"},
        {"a good rule", fine, ""},
    };
    for (const Case& c : cases) {
        const QString problem = RuleProblem(c.rule);
        if (*c.reason == 0)
            EXPECT_TRUE(problem.isEmpty()) << c.what << ": " << problem.toStdString();
        else
            EXPECT_TRUE(problem.contains(QString::fromUtf8(c.reason)))
                << c.what << ": " << problem.toStdString();
    }
    // Rules refused are never tried: the good one after a bad one still decides.
    const RuleSet rules({badPattern, ruleOf(TextTest::Contains, "mercadona", "ALIM")});
    // The bad pattern at index 0 is skipped and the match is reported at index 1, the rule's own
    // place in the list.
    EXPECT_EQ(rules.firstMatch(lineOf("(MERCADONA", 100)), 1);
}

TEST(ConceptRules, TextsAreFoldedOnceForAll) {
    // Folding lowercases and drops accents, Ñ and Ç included.
    EXPECT_EQ(Folded(u"NÓMINA Ñandú Çà"), QStringLiteral("nomina nandu ca"));
    // In this example the pieces with digits ("1234", "05/01", "ES12") and the two-letter words
    // are left out.
    EXPECT_EQ(Words(u"COMPRA TARJ 1234 MERCADONA VALENCIA 05/01 ES12 de Pá"),
              (QStringList{"compra", "tarj", "mercadona", "valencia"}));
}

// The proposed rule keeps the chosen word as written, takes the line's kind and the given concept,
// and still matches a lower-case line because matching folds.
TEST(ConceptRules, ARuleIsProposedFromTheLinesMostTellingWord) {
    const ConceptRule rule =
        ProposeRule(lineOf("COMPRA TARJ 1234 MERCADONA VALENCIA 05/01", 2345), "ALIM");
    EXPECT_EQ(rule.test, TextTest::Contains);
    EXPECT_EQ(rule.text, QStringLiteral("MERCADONA"));
    EXPECT_EQ(rule.kind, EntryKind::Expense);
    EXPECT_EQ(rule.conceptCode, QStringLiteral("ALIM"));
    EXPECT_TRUE(RuleProblem(rule).isEmpty());
    EXPECT_EQ(RuleSet({rule}).firstMatch(lineOf("compra mercadona alzira", 100)), 0);

    const ConceptRule accented =
        ProposeRule(lineOf("TRANSFERENCIA A FAVOR DE Compañía Aérea", 100), "VIAJE");
    // The word keeps its capitals and accents as the line had them.
    EXPECT_EQ(accented.text, QStringLiteral("Compañía"));
    // Nothing but numbers: the start of the text, for the user to cut.
    const ConceptRule numbers = ProposeRule(lineOf("12345 678", 100), "VARIO");
    // A text of numbers only gives a starts-with rule on the whole text.
    EXPECT_EQ(numbers.test, TextTest::StartsWith);
    EXPECT_EQ(numbers.text, QStringLiteral("12345 678"));
}

class ConceptRulesInTheBooks : public test::StateFixture {
protected:
    data::Database& db() { return state.company->db(); }
};

TEST_F(ConceptRulesInTheBooks, RulesAreKeptInTheirOrderAndABadOneChangesNothing) {
    EXPECT_TRUE(LoadRules(db()).isEmpty());
    const QList<ConceptRule> rules = householdRules();
    SaveRules(db(), rules);
    // Loading returns exactly the saved rules in their order.
    EXPECT_EQ(LoadRules(db()), rules);

    QList<ConceptRule> reordered = rules;
    reordered.swapItemsAt(0, 1);
    // The bad pattern goes in as the eighth rule; the error names it by its position counted from
    // one.
    reordered.append(ruleOf(TextTest::Pattern, "[luz", "LUZ"));
    try {
        SaveRules(db(), reordered);
        ADD_FAILURE() << "a rule whose pattern does not compile was kept";
    } catch (const data::EngineError& e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("Regla 8: "))) << e.text().toStdString();
    }
    // The failed save left the first list as it was: no reordering and no new rule.
    EXPECT_EQ(LoadRules(db()), rules);

    reordered.removeLast();
    SaveRules(db(), reordered);
    EXPECT_EQ(LoadRules(db()), reordered);
    // Saving an empty list removes every rule.
    SaveRules(db(), {});
    EXPECT_TRUE(LoadRules(db()).isEmpty());
}

TEST_F(ConceptRulesInTheBooks, CommonConceptsAreKeptAndEmptyRowsDropped) {
    SaveCommonConcepts(db(), {{QStringLiteral("15"), QStringLiteral("NOMI")},
                              {QStringLiteral("02"), QString()},
                              {QStringLiteral("12"), QStringLiteral("TARJ")}});
    // The row for 02, which has no concept, is dropped.
    EXPECT_EQ(LoadCommonConcepts(db()),
              (CommonConcepts{{QStringLiteral("12"), QStringLiteral("TARJ")},
                              {QStringLiteral("15"), QStringLiteral("NOMI")}}));
}

// The rules' tables are the program's own: the file still opens as a company's.
TEST_F(ConceptRulesInTheBooks, ACompanyFileWithRulesStillOpens) {
    SaveRules(db(), householdRules());
    SaveCommonConcepts(db(), {{QStringLiteral("15"), QStringLiteral("NOMI")}});
    QString cannotSave;
    // OpenCompanyFile must accept the file with the rules' tables in it without throwing.
    EXPECT_NO_THROW(data::OpenCompanyFile(db().Name(), &cannotSave));
}

} // namespace
