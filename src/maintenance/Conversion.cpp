/*
 * Moves the data of a version-one database file into the open company's database, turning peseta
 * amounts into euros at the given rate. ConvertVersionOneData checks the file and the rate, then
 * opens the file and checks it. Inside one transaction it copies "Conceptos", then the journal and
 * history entries, then the tables of OtherTables. Any EngineError thrown on the way leaves before
 * transaction.commit(). copyTable fills the target's first columns by position through a
 * FieldSource list, while copyEntries builds books::Entry values and hands them to
 * books::InsertEntries.
 */
#include "maintenance/Conversion.h"

#include "books/Company.h"
#include "books/Entries.h"
#include "books/EntrySql.h"
#include "books/Transaction.h"
#include "data/CompanyFile.h"
#include "data/Database.h"
#include "data/EngineError.h"
#include "data/Money.h"
#include "data/Regional.h"
#include "maintenance/FileCopy.h"

#include <QDir>
#include <QFileInfo>
#include <vector>

namespace hacendo::maintenance {

using data::EngineError;

namespace {

// Where a field of the company's table takes its value from: a field of the old table, or
// the euro amount of one.
struct FieldSource {
    // Position of the field in the old table's row.
    int sourceField;
    // When true, the old field's value is read as pesetas and stored as euros.
    bool euro = false;
};

// An old table and how its rows fill the company's table of the same name.
struct TableCopy {
    const char* name;
    // fields[i] fills column i of the target table. Target columns beyond the list are left out of
    // the INSERT.
    std::vector<FieldSource> fields; // by the target's field positions
};

// For example, "period" fills columns 0 to 7 from old fields 0 to 7 and column 8 with the euros of
// old field 6. "Prevision" fills column 3 with the euros of field 2.
const TableCopy OtherTables[] = {
    {"period", {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}, {6, true}}},
    {"perapun", {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {5, true}}},
    {"Prevision", {{0}, {1}, {2}, {2, true}}},
};

// The pesetas of an old amount. A number field may hold text, which is read with the regional
// rules as typed text is; text that is no number stops the conversion, naming the row's
// place, rather than arriving as 0 or as the digits before a separator.
double pesetasOf(const QVariant& value, const QString& place) {
    // A null amount counts as 0 pesetas.
    if (value.isNull())
        return 0;
    if (value.typeId() != QMetaType::QString)
        return value.toDouble();
    // An empty optional means the text is no number, which falls through to the throw.
    if (const std::optional<double> number = regional::ToNumber(value.toString()))
        return *number;
    throw EngineError(
        EngineError::DataTypeMismatch,
        QStringLiteral("El importe «%1» %2 no es un número.").arg(value.toString(), place));
}

// The rows of an old table with each value typed by its field's declared type.
struct SourceRows {
    std::vector<QVariantList> rows;
    int fieldCount = 0;
};

SourceRows readRows(data::Connection& source, const QString& table) {
    // A missing table throws, naming both the file and the table.
    if (!source.tableInfo(table)) {
        throw EngineError(EngineError::ItemNotFound,
                          QStringLiteral("Al archivo «%1» le falta la tabla «%2».")
                              .arg(Shown(source.file()), table));
    }
    data::Statement st =
        source.prepare(QStringLiteral("SELECT * FROM %1").arg(data::QuoteName(table)));
    SourceRows result;
    // Each value is read by the kind of its column's declared type, so an old number column
    // holding text still arrives as text for pesetasOf.
    result.fieldCount = st.columnCount();
    std::vector<data::FieldKind> kinds;
    for (int i = 0; i < result.fieldCount; ++i)
        kinds.push_back(data::kindOfDeclaredType(st.columnDeclaredType(i)));
    while (st.step()) {
        QVariantList row;
        for (int i = 0; i < result.fieldCount; ++i)
            row.append(st.value(i, kinds[size_t(i)]));
        result.rows.push_back(std::move(row));
    }
    return result;
}

void needFields(const SourceRows& rows, int count, const QString& table, const QString& file) {
    if (rows.fieldCount < count) {
        throw EngineError(EngineError::ItemNotFound,
                          QStringLiteral("La tabla «%1» del archivo «%2» tiene %3 campos y "
                                         "necesita %4.")
                              .arg(table, Shown(file))
                              .arg(rows.fieldCount)
                              .arg(count));
    }
}

void copyTable(data::Connection& source, data::Connection& target, const QString& table,
               const std::vector<FieldSource>& fields, double euroRate) {
    const SourceRows rows = readRows(source, table);
    // An empty old table returns before any field or target check, so it never fails.
    if (rows.rows.empty())
        return;
    // The highest source field plus one: "period" reads fields 0 to 7, so it needs 8.
    int needed = 0;
    for (const FieldSource& f : fields)
        needed = std::max(needed, f.sourceField + 1);
    needFields(rows, needed, table, source.file());

    const data::TableInfo* info = target.tableInfo(table);
    // The target needs at least one column per FieldSource.
    if (!info || info->columns.size() < fields.size()) {
        throw EngineError(EngineError::ItemNotFound,
                          QStringLiteral("A la tabla «%1» del archivo «%2» le faltan campos.")
                              .arg(table, Shown(target.file())));
    }
    const QString place =
        QStringLiteral("de la tabla «%1» del archivo «%2»").arg(table, Shown(target.file()));
    QStringList names, marks;
    for (size_t i = 0; i < fields.size(); ++i) {
        names.append(data::QuoteName(info->columns[i].name));
        marks.append(QStringLiteral("?"));
    }
    data::Statement insert =
        target.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(data::QuoteName(info->name), names.join(u", "), marks.join(u", ")));
    for (const QVariantList& row : rows.rows) {
        QVariantList values;
        for (size_t i = 0; i < fields.size(); ++i) {
            QVariant value = row[fields[i].sourceField];
            if (fields[i].euro)
                value = money::EurosOf(pesetasOf(value, place), euroRate);
            values.append(data::convertForField(info->columns[i], value, place));
        }
        // One prepared statement serves every row and is reset before each row's values are bound.
        insert.reset();
        insert.bind(values);
        insert.step();
    }
}

void copyEntries(data::Connection& source, data::Database& companyDb, books::Book book,
                 double euroRate) {
    const QString table = books::TableName(book);
    const SourceRows rows = readRows(source, table);
    if (rows.rows.empty())
        return;
    // Six fields: number, date, concept code, description, pesetas and kind code, in that order.
    needFields(rows, 6, table, source.file());
    QList<books::Entry> entries;
    entries.reserve(qsizetype(rows.rows.size()));
    for (const QVariantList& row : rows.rows) {
        books::Entry e;
        e.number = row[0].toLongLong();
        e.date = row[1].toDate();
        e.conceptCode = row[2].toString();
        e.description = row[3].toString();
        e.pesetas = pesetasOf(row[4], QStringLiteral("del apunte %1 de la tabla «%2» del "
                                                     "archivo «%3»")
                                          .arg(e.number)
                                          .arg(table, Shown(source.file())));
        e.euros = money::EurosOf(e.pesetas, euroRate);
        e.kind = books::KindOfCode(row[5].toString());
        // The date is checked after the amount, so a row with both problems reports the amount.
        if (!e.date.isValid()) {
            throw EngineError(EngineError::DataTypeMismatch,
                              QStringLiteral("El apunte %1 de la tabla «%2» del archivo «%3» no "
                                             "tiene una fecha válida.")
                                  .arg(e.number)
                                  .arg(table, Shown(source.file())));
        }
        entries.append(e);
    }
    // Every row is read and checked before this insert, so one bad row inserts none of that book's
    // entries.
    books::InsertEntries(companyDb, book, entries);
}

} // namespace

QString FindVersionOneFile(const QString& programDir) {
    const QStringList found =
        QDir(programDir).entryList({VersionOneFile}, QDir::Files | QDir::Hidden, QDir::Name);
    // The name as written first, then any other letter case.
    if (found.contains(VersionOneFile))
        return QDir(programDir).filePath(VersionOneFile);
    // Otherwise the first match in name order, or "" when none is there.
    return found.isEmpty() ? QString() : QDir(programDir).filePath(found.first());
}

void ConvertVersionOneData(data::Database& companyDb, const QString& sourceFile, double euroRate) {
    // An empty path or anything other than a regular file is refused before the rate is checked.
    if (sourceFile.isEmpty() || !QFileInfo(sourceFile).isFile()) {
        throw EngineError(
            EngineError::FileNotFound,
            QStringLiteral("No se encuentra el archivo «%1».").arg(Shown(sourceFile)));
    }
    // Pesetas cannot become euros at a rate of 0: every euro amount would be wrong.
    const QString rateProblem = books::Company::RateProblem(euroRate);
    if (!rateProblem.isEmpty())
        throw EngineError(EngineError::DataTypeMismatch,
                          rateProblem + QStringLiteral(" Corríjalo en «Configuración»."));

    auto source = data::Database::OpenDatabase(sourceFile);
    // A file from outside is read only once nothing in it would run and its pages are sound.
    if (const QString problem =
            data::OutsideFileProblem(*source, data::schema::SchemaOwner::TablesOnly);
        !problem.isEmpty()) {
        throw EngineError(EngineError::NotADatabase,
                          QStringLiteral("El archivo «%1» %2. No se ha convertido nada.")
                              .arg(Shown(sourceFile), problem));
    }
    data::Connection& from = *source->connection();
    // copyTable writes through this connection, while copyEntries goes through companyDb; both run
    // inside the transaction opened below.
    const auto connection = books::sql::ConnectionOf(companyDb);
    data::Connection& to = *connection;

    books::Transaction transaction(companyDb);
    copyTable(from, to, QStringLiteral("Conceptos"), {{0}, {1}}, euroRate);
    copyEntries(from, companyDb, books::Book::Journal, euroRate);
    copyEntries(from, companyDb, books::Book::History, euroRate);
    // The tables follow the order of OtherTables.
    for (const TableCopy& t : OtherTables)
        copyTable(from, to, QString::fromLatin1(t.name), t.fields, euroRate);
    transaction.commit();
}

// The user's line when the version-one file is not found.
QString MissingSourceText() {
    return QStringLiteral("No se encuentra la Base de Datos Hac2.mdb");
}

// The user's line when a conversion stops.
QString ConversionFailedText() {
    return QStringLiteral("No se puede concluir la conversión");
}

} // namespace hacendo::maintenance
