/*
 * Tells whether a concept code in the company file or a user name in the shared file is already
 * held by another row, leaving out the row being edited, through one parameterized query.
 */
#include "books/Uniqueness.h"

#include "books/EntrySql.h"
#include "data/Database.h"

namespace hacendo::books {

namespace {

// The comparison is the column's own (its collation), so it agrees with the unique key.
bool taken(data::Database& db, const QString& table, const QString& field, const QString& code,
           const QString& own) {
    const auto connection = sql::ConnectionOf(db);
    data::Connection& c = *connection;
    // ?2 is null when the own value is empty, so every match counts; otherwise the row holding the
    // own value is skipped. Example: renaming "A" to "B" with own "A" only finds rows holding "B".
    data::Statement st = c.prepare(
        QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?1 AND (?2 IS NULL OR NOT %2 = ?2) LIMIT 1")
            .arg(data::QuoteName(table), data::QuoteName(field)));
    st.bind({code, own.isEmpty() ? QVariant() : QVariant(own)});
    return st.step();
}

} // namespace

bool ConceptCodeTaken(data::Database& companyDb, const QString& code, const QString& ownCode) {
    return taken(companyDb, QStringLiteral("Conceptos"), QStringLiteral("Codigo"), code, ownCode);
}

bool UserNameTaken(data::Database& sharedDb, const QString& name, const QString& ownName) {
    return taken(sharedDb, QStringLiteral("usuarios"), QStringLiteral("usuario"), name, ownName);
}

} // namespace hacendo::books
