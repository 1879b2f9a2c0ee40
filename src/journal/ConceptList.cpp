/*
 * Prints the concept list. Each page starts with the page frame and the two column headings and
 * then takes up to 43 rows from the record set, showing field 0 as the code and field 1 as the
 * description.
 */
#include "journal/ConceptList.h"

#include "data/Recordset.h"
#include "report/ReportWriter.h"

namespace hacendo::journal {

namespace {

constexpr int RowsPerPage = 43;

void StartPage(report::ReportWriter& writer, const QString& companyName, int page) {
    const QString arial = QStringLiteral("Arial");
    writer.PrvStartPage(QStringLiteral("Listado de Conceptos"),
                        report::PageHeader(companyName, page));
    // The headings sit at x 2 and 7, the same columns as the rows, at y 1.5 above them.
    writer.PrvTextLeft(2, 1.5f, QStringLiteral("Código   "), arial, 16, -1);
    writer.PrvTextLeft(7, 1.5f, QStringLiteral("Descripción   "), arial, 16, -1);
}

} // namespace

void WriteConceptList(report::ReportWriter& writer, const QString& companyName,
                      data::Recordset& concepts) {
    const QString arial = QStringLiteral("Arial");
    int page = 1;
    int n = 0;
    StartPage(writer, companyName, page);
    while (!concepts.Eof()) {
        ++n;
        // Rows step down by 0.5 from y 2: row 1 is at 2.5 and row 43 at 23.5.
        const float y = float(n) * 0.5f + 2;
        writer.PrvTextLeft(2, y, QStringLiteral("  ") + concepts.Fields(0).Text(), arial, 12, 0);
        writer.PrvTextLeft(7, y, concepts.Fields(1).Text(), arial, 12, 0);
        concepts.MoveNext();
        // A full page turns only when another concept follows: no empty last page.
        if (n >= RowsPerPage && !concepts.Eof()) {
            ++page;
            writer.PrvEndPage(report::FooterProgram(), report::FooterDate());
            StartPage(writer, companyName, page);
            n = 0;
        }
    }
    // The last page is always closed, and an empty record set gives one page holding only the
    // headings.
    writer.PrvEndPage(report::FooterProgram(), report::FooterDate());
}

} // namespace hacendo::journal
