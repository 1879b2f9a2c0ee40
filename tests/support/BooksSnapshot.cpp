/*
 * Builds the text snapshot of a company database declared in the header. It lists the user tables
 * first, leaving out SQLite's own tables and the undo steps, then turns every row into one string
 * of quoted values. Each string is prefixed with its table name.
 */
#include "BooksSnapshot.h"

#include "data/Connection.h"
#include "data/Database.h"

namespace hacendo::test {

QStringList BooksSnapshot(data::Database& db) {
    data::Connection& c = *db.connection();
    QStringList tables;
    {
        data::Statement st = c.prepare(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                           "GLOB 'sqlite_*' AND name <> 'deshacer_pasos' ORDER BY name"));
        while (st.step())
            tables.append(st.value(0, data::FieldKind::Text).toString());
    }
    QStringList out;
    for (const QString& table : tables) {
        QStringList columns;
        data::Statement info = c.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
        info.bind({table});
        while (info.step())
            columns.append(
                QStringLiteral("quote(%1)")
                    .arg(data::QuoteName(info.value(0, data::FieldKind::Text).toString())));
        data::Statement rows = c.prepare(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY 1")
                .arg(columns.join(QStringLiteral(" || '|' || ")), data::QuoteName(table)));
        while (rows.step())
            out.append(table + u'|' + rows.value(0, data::FieldKind::Text).toString());
    }
    return out;
}

} // namespace hacendo::test
