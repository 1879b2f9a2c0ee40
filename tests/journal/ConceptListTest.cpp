/*
 * Checks that journal::WriteConceptList writes the concepts straight into a spool at 43 a page,
 * each page being a page start, two column headings, the rows and a page end. Each case seeds the
 * Conceptos table in one transaction and resets the writer. It then writes the list and compares
 * every spool line with lines built from test::PageStart, Left and PageEnd.
 */
#include "SpoolReader.h"
#include "TempFolder.h"

#include "data/Database.h"
#include "data/Recordset.h"
#include "journal/ConceptList.h"
#include "report/ReportWriter.h"
#include "report/Spool.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hacendo;
using test::Left;

namespace {

// One parameter set: the name labels the instantiated test, concepts is how many rows are seeded,
// and rowsPerPage holds the row count expected on each page in order.
struct Case {
    const char* name;
    int concepts;
    QList<int> rowsPerPage;
};

// Found by argument-dependent lookup, so gtest prints only the case name when a parameter appears
// in a failure message.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// The concept list's pages written straight into a spool, with no window anywhere.
class ConceptListPages : public test::StateFixture, public ::testing::WithParamInterface<Case> {
protected:
    // Codes are zero-padded to three digits (C001, C044), and the descriptions carry the same
    // number unpadded.
    void addConcepts(int count) {
        state.company->db().BeginTrans();
        for (int i = 1; i <= count; ++i)
            state.company->db().Execute(QStringLiteral("INSERT INTO Conceptos VALUES (?, ?)"),
                                        {QStringLiteral("C%1").arg(i, 3, 10, QChar(u'0')),
                                         QStringLiteral("Concepto número %1").arg(i)});
        state.company->db().CommitTrans();
    }

    // Row n of a page (1 first) sits half a centimetre under the one before, from 2.5 cm.
    static QString rowY(int n) {
        // Row 1 gives 567 × 5 = 2835 half-twips, which is odd, so the text is "1417,5" (2.5 cm).
        // Row 43 gives 26649, which is "13324,5" (23.5 cm). The comma is how the spool writes
        // decimals.
        const int halves = 567 * (n + 4); // twips times two
        return halves % 2 ? QStringLiteral("%1,5").arg(halves / 2) : QString::number(halves / 2);
    }

    // The members start in declaration order, and each needs the one above it: the spool takes the
    // folder's path and the writer takes the spool.
    QTemporaryDir spoolFolder;
    report::Spool spool{spoolFolder.path()};
    report::ReportWriter writer{spool};
};

const Case Cases[] = {
    {"OneConcept", 1, {1}}, {"AFullPage", 43, {43}}, {"OneOverAPage", 44, {43, 1}}};

} // namespace

TEST_P(ConceptListPages, HoldFortyThreeConceptsUnderTheirHeadings) {
    addConcepts(GetParam().concepts);
    writer.PrvReset();
    data::Recordset concepts = state.company->db().OpenRecordset(QStringLiteral("Conceptos"),
                                                                 data::RecordsetType::Dynaset);
    journal::WriteConceptList(writer, state.company->name(), concepts);

    QStringList expected;
    // Counts across pages, so the first row of page 2 in the OneOverAPage case expects code C044.
    int listed = 0;
    for (qsizetype p = 0; p < GetParam().rowsPerPage.size(); ++p) {
        // Each page repeats the title, its own "Página" number and both headings at y 850,5; the
        // code heading is at x 1134 and the description heading at x 3969.
        expected +=
            test::PageStart("Listado de Conceptos", QStringLiteral("Casa Página - %1").arg(p + 1)) +
            Left("1134", "850,5", QStringLiteral("Código   "), 16, true) +
            Left("3969", "850,5", QStringLiteral("Descripción   "), 16, true);
        for (int n = 1; n <= GetParam().rowsPerPage[p]; ++n) {
            ++listed;
            expected +=
                Left("1134", rowY(n), QStringLiteral("  C%1").arg(listed, 3, 10, QChar(u'0')), 12,
                     false) +
                Left("3969", rowY(n), QStringLiteral("Concepto número %1").arg(listed), 12, false);
        }
        expected += test::PageEnd();
    }
    // The whole spool is compared line for line, so any extra or missing line on any page fails
    // the case.
    EXPECT_EQ(spool.lines(), expected);
}

// The fourth argument names each instantiation after Case::name instead of an index.
INSTANTIATE_TEST_SUITE_P(Concepts, ConceptListPages, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });
