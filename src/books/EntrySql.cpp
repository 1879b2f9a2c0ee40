/*
 * Builds the SQL pieces that write entries straight through a connection. ConnectionOf gets the
 * open connection or throws; Describe reads the book's table into an EntryTable of at most eight
 * columns. fieldList, marks and Values, given the same table and the same `first`, give the quoted
 * names, the "?" marks and the converted values in one matching order. NextNumberExpression is an
 * SQL expression for the next entry number free in both books at once.
 */
#include "books/EntrySql.h"

#include "data/Database.h"
#include "data/EngineError.h"

namespace hacendo::books::sql {

using data::EngineError;

std::shared_ptr<data::Connection> ConnectionOf(data::Database& db) {
    auto connection = db.connection();
    // A closed database has no connection; the error names it instead of failing later on a null
    // pointer.
    if (!connection) {
        throw EngineError(EngineError::DatabaseClosed,
                          QStringLiteral("La base de datos «%1» está cerrada.").arg(db.Name()));
    }
    return connection;
}

QString EntryTable::fieldList(int first) const {
    QStringList names;
    // With first = 1 the number field is left out, so an eight-field table yields seven names.
    for (int i = first; i < fieldCount(); ++i)
        names.append(data::QuoteName(columns[size_t(i)].name));
    return names.join(u", ");
}

QString EntryTable::marks(int first) const {
    // One "?" per field from `first` on: eight fields and first = 0 give eight marks.
    return QStringList(fieldCount() - first, QStringLiteral("?")).join(u", ");
}

EntryTable Describe(data::Connection& connection, Book book) {
    const data::TableInfo* info = connection.tableInfo(TableName(book));
    if (!info) {
        throw EngineError(EngineError::ItemNotFound,
                          QStringLiteral("No existe la tabla «%1» en el archivo «%2».")
                              .arg(TableName(book), data::FileOf(connection.db())));
    }
    // Fields 0 to 6 are always there; the document path only once start-up has added it.
    if (info->columns.size() < size_t(EntryField::DocumentPath)) {
        // Six columns or fewer are refused; exactly seven passes as the oldest layout, without the
        // document path.
        throw EngineError(
            EngineError::ItemNotFound,
            QStringLiteral("A la tabla «%1» le faltan campos de los apuntes.").arg(info->name));
    }
    EntryTable table;
    table.quotedName = data::QuoteName(info->name);
    // The place is handed to convertForField so that a value refused by a column names its table
    // and file.
    table.place = QStringLiteral("de la tabla «%1» del archivo «%2»")
                      .arg(info->name, data::FileOf(connection.db()));
    // Columns past the eighth are left out, so an extra field in the file is never written.
    const size_t count = std::min(info->columns.size(), size_t(EntryField::Count));
    table.columns.assign(info->columns.begin(), info->columns.begin() + qsizetype(count));
    return table;
}

QVariantList Values(const EntryTable& table, const Entry& entry, int first) {
    QVariantList values;
    for (int i = first; i < table.fieldCount(); ++i) {
        QVariant value;
        // The case is chosen by field position, in the same order fieldList names the columns.
        switch (i) {
        case EntryField::Number:
            value = qlonglong(entry.number);
            break;
        case EntryField::Date:
            value = entry.date;
            break;
        case EntryField::Concept:
            value = entry.conceptCode;
            break;
        case EntryField::Description:
            value = entry.description;
            break;
        case EntryField::Pesetas:
            value = entry.pesetas;
            break;
        case EntryField::Euros:
            value = entry.euros;
            break;
        case EntryField::Kind:
            value = KindCode(entry.kind);
            break;
        case EntryField::DocumentPath:
            value = entry.documentPath;
            break;
        }
        values.append(data::convertForField(table.columns[size_t(i)], value, table.place));
    }
    return values;
}

QString NextNumberExpression() {
    // Both tables are keyed by entry number: each highest number is read off its key.
    const QString number = data::QuoteName(FieldName(EntryField::Number));
    auto highest = [&](Book book) {
        return QStringLiteral("coalesce((SELECT max(%1) FROM %2), 0)")
            .arg(number, data::QuoteName(TableName(book)));
    };
    // Journal highest 120 and history highest 95 give max(120, 95) + 1 = 121; both books empty
    // give max(0, 0) + 1 = 1.
    return QStringLiteral("(max(%1, %2) + 1)").arg(highest(Book::Journal), highest(Book::History));
}

} // namespace hacendo::books::sql
