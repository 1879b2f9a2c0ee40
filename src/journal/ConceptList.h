#pragma once

#include <QString>

namespace hacendo::data {
class Recordset;
}
namespace hacendo::report {
class ReportWriter;
}

namespace hacendo::journal {

// The printed concept list: code and description of each concept, 43 to a page under the
// headings "Código" and "Descripción", in the shared page frame. Writes the concepts from the
// record set's current row to its end, at least one; the spool was emptied before.
void WriteConceptList(report::ReportWriter& writer, const QString& companyName,
                      data::Recordset& concepts);

} // namespace hacendo::journal
