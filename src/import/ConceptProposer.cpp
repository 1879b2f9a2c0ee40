#include "import/ConceptProposer.h"

#include "books/EntrySql.h"
#include "data/Database.h"
#include "import/StatementBooks.h"

namespace hacendo::import {

QString EntryDescription(const QString& bankText) {
    return bankText.simplified().left(30).trimmed();
}

QString LastConceptProposer::Folded(const QString& bankText) {
    return bankText.simplified().toCaseFolded();
}

QList<Proposal> LastConceptProposer::propose(const Statement& statement) {
    const auto connection = books::sql::ConnectionOf(m_db);
    data::Connection& c = *connection;
    QHash<QString, Proposal> learned;
    if (c.tableInfo(LinesTable) && c.tableInfo(LinksTable)) {
        QSet<QString> wanted;
        for (const StatementLine& line : statement.lines)
            wanted.insert(Folded(line.description));
        // Later links win: the rows come in the order the lines were linked.
        for (const books::Book book : {books::Book::History, books::Book::Journal}) {
            data::Statement st = c.prepare(
                QStringLiteral("SELECT l.descripcion, a.concepto, a.nomconcep FROM %1 AS x "
                               "JOIN %2 AS l ON l.id = x.linea JOIN %3 AS a ON a.apunte = "
                               "x.apunte ORDER BY x.rowid")
                    .arg(LinksTable, LinesTable, data::QuoteName(books::TableName(book))));
            while (st.step()) {
                const QString text = Folded(st.value(0, data::FieldKind::Text).toString());
                if (!wanted.contains(text))
                    continue;
                learned.insert(text, {st.value(1, data::FieldKind::Text).toString().trimmed(),
                                      st.value(2, data::FieldKind::Text).toString().trimmed()});
            }
        }
    }
    QList<Proposal> proposals;
    proposals.reserve(statement.lines.size());
    for (const StatementLine& line : statement.lines) {
        const auto found = learned.constFind(Folded(line.description));
        if (found != learned.cend() && !found->conceptCode.isEmpty())
            proposals.append(*found);
        else
            proposals.append({QString(), EntryDescription(line.description)});
    }
    return proposals;
}

} // namespace hacendo::import
