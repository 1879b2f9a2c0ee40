/*
 * Checks that a concept code or user name counts as taken only when a different record holds it.
 * Letters are compared without regard to case, and quotes, stars, percent signs and underscores
 * match only themselves. The fixture puts five concepts into the open company's database and three
 * users into the shared database. A parameterized suite runs ConceptCodeTaken over a table of
 * cases, and a plain test calls UserNameTaken on the shared database.
 */
#include "books/Uniqueness.h"
#include "TempFolder.h"
#include "data/Database.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace hacendo;

namespace {

// One row of the concept-code table: the code asked about, the code its holder has now, and the
// answer expected.
struct CodeCase {
    const char* name;
    const char16_t* code;
    const char16_t* own; // the code the concept or user has now; empty for a new one
    bool taken;
};

// gtest prints a failing case by its name alone rather than by its UTF-16 pointers.
void PrintTo(const CodeCase& c, std::ostream* os) {
    *os << c.name;
}

// Concepts LUZ, AGUA, a'b, x_y and 50%; users Ana, o'neil and a*.
class UniquenessTest : public test::StateFixture {
protected:
    // Concepts and users go into two different databases, so the last user check can show that a
    // concept code does not block a user name.
    UniquenessTest() {
        for (const char16_t* code : {u"LUZ", u"AGUA", u"a'b", u"x_y", u"50%"}) {
            state.company->db().Execute(QStringLiteral("INSERT INTO Conceptos VALUES (?, 'x')"),
                                        {QString::fromUtf16(code)});
        }
        for (const char16_t* name : {u"Ana", u"o'neil", u"a*"}) {
            state.SharedDb->Execute(QStringLiteral("INSERT INTO usuarios VALUES (?, 'x')"),
                                    {QString::fromUtf16(name)});
        }
    }
};

class ConceptCodeTest : public UniquenessTest, public ::testing::WithParamInterface<CodeCase> {};

// Passing the holder's own code lets a concept keep its code even in another letter case. For
// example, "Luz" with own "LUZ" is free, while "LUZ" with own "AGUA" is taken.
TEST_P(ConceptCodeTest, IsTakenOnlyByAnotherConcept) {
    const CodeCase& c = GetParam();
    EXPECT_EQ(books::ConceptCodeTaken(state.company->db(), QString::fromUtf16(c.code),
                                      QString::fromUtf16(c.own)),
              c.taken);
}

// The last argument names each generated test after its case, such as
// ConceptCodeTest.IsTakenOnlyByAnotherConcept/Statement.
INSTANTIATE_TEST_SUITE_P(Books, ConceptCodeTest,
                         ::testing::Values(CodeCase{"Same", u"LUZ", u"", true},
                                           CodeCase{"OtherLetterCase", u"luz", u"", true},
                                           CodeCase{"OwnCodeKept", u"LUZ", u"LUZ", false},
                                           CodeCase{"OwnLetterCaseChanged", u"Luz", u"LUZ", false},
                                           CodeCase{"AnotherConceptsCode", u"LUZ", u"AGUA", true},
                                           CodeCase{"Free", u"GAS", u"", false},
                                           CodeCase{"QuoteInCode", u"a'b", u"", true},
                                           CodeCase{"QuoteOnly", u"'", u"", false},
                                           CodeCase{"StarIsNoWildcard", u"L*", u"", false},
                                           CodeCase{"PercentIsNoWildcard", u"%", u"", false},
                                           CodeCase{"UnderscoreIsNoWildcard", u"xay", u"", false},
                                           CodeCase{"UnderscoreItself", u"x_y", u"", true},
                                           CodeCase{"PercentItself", u"50%", u"", true},
                                           CodeCase{"Statement", u"' OR '1'='1", u"", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UniquenessTest, UserNamesAreTakenOnlyByAnotherUser) {
    data::Database& shared = *state.SharedDb;
    // "ana" meets the stored "Ana" in another letter case, and no own name is given.
    EXPECT_TRUE(books::UserNameTaken(shared, QStringLiteral("ana")));
    // Changing only the letter case of one's own name is no clash.
    EXPECT_FALSE(books::UserNameTaken(shared, QStringLiteral("ANA"), QStringLiteral("Ana")));
    // Renaming o'neil to Ana clashes with the user Ana.
    EXPECT_TRUE(books::UserNameTaken(shared, QStringLiteral("Ana"), QStringLiteral("o'neil")));
    EXPECT_TRUE(books::UserNameTaken(shared, QStringLiteral("O'Neil")));
    EXPECT_TRUE(books::UserNameTaken(shared, QStringLiteral("a*")));
    EXPECT_FALSE(books::UserNameTaken(shared, QStringLiteral("ab")));
    // A lone star matches no one, even though "a*" is stored.
    EXPECT_FALSE(books::UserNameTaken(shared, QStringLiteral("*")));
    EXPECT_FALSE(books::UserNameTaken(shared, QStringLiteral("' OR ''='")));
    // A name that only another database holds is free here.
    EXPECT_FALSE(books::UserNameTaken(shared, QStringLiteral("LUZ")));
}

} // namespace
