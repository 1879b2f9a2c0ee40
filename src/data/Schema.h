#pragma once

#include "data/Money.h"

#include <QString>
#include <QStringList>
#include <vector>

struct sqlite3;

namespace hacendo::data {

class Database;

// The tables of the program's files, field by field in the order that windows rely on.
namespace schema {

// A company file: CONFIG with its one row, Conceptos, apuntes, hisapun, period, perapun and
// Prevision, all empty but CONFIG.
void CreateCompanyTables(Database& db, const money::Currency& currency);
// The shared file: EMPRESAS with company 1 (users are added by the start-up upgrade).
void CreateSharedTables(Database& db, const QString& firstCompanyName);

// A table of a company file as windows read it: the names of its fields, in order.
struct TableLayout {
    QString name;
    QStringList fields;
    // Fields from this place on are added by the start-up upgrade to files of an older
    // layout; -1 when the table has none.
    int upgradeAdds = -1;
};
// The tables every company file holds (the handheld's own table is made when it is needed).
const std::vector<TableLayout>& CompanyTables();

// Creates a whole new file; on failure nothing is left behind.
void CreateCompanyDatabase(const QString& path, const money::Currency& currency);
void CreateSharedDatabase(const QString& path, const QString& firstCompanyName);

// Whether that field of that table holds an amount, in pesetas or in euros: the journal's and
// the history's, the periodic entries' and the forecast's. Names compare in any letter case.
bool IsAmountField(const QString& table, const QString& field);

// Who makes the tables, indexes, triggers and views of a file.
enum class SchemaOwner {
    // A company file or the template: every object is the program's own.
    Company,
    // The shared file with the companies and the users: every object is the program's own.
    Shared,
    // A file the program only reads tables from (the handheld's, version 1.5's): its tables
    // and indexes are another program's, but neither ever made triggers or views.
    TablesOnly,
};

// A table, trigger or other object of the quick search over the descriptions, exactly as the
// program makes it.
struct SearchIndexObject {
    QString type; // "table" or "trigger", as the file lists it
    QString name;
    QString table; // the table it belongs to
    QString sql;   // the statement that makes it; empty for the index's own inner tables
};
// The quick search's objects in the order they are made: the table of rows changed since the
// index was last brought up to date, an FTS5 trigram index of each book's descriptions folded
// for the search (its rowid the entry's row), the inner tables FTS5 makes for each, and the
// plain-SQL triggers that note every row of the journal and the history that is added,
// renumbered, given another description or deleted, by this program or any other. Nothing in
// them calls a function of the program's own.
const std::vector<SearchIndexObject>& SearchIndexObjects();
// How the names of the quick search's tables and triggers begin.
constexpr char SearchIndexPrefix[] = "busqueda_";
// The table the quick search keeps for a book ("busqueda_apuntes"), and the table of rows
// changed since it was brought up to date.
QString SearchIndexTable(const QString& bookTable);
QString SearchChangesTable();
// Whether a table of the file is one of the quick search's: it holds nothing but what can be
// made again from the books.
bool IsSearchIndexTable(const QString& name);

// A table or trigger of the books' row counts, exactly as the program makes it.
struct BookCountObject {
    QString type; // "table" or "trigger", as the file lists it
    QString name;
    QString table; // the table it belongs to
    QString sql;   // the statement that makes it
};
// The row counts of the journal and the history kept in the file, in the order they are
// made: a table with one row per book and the plain-SQL triggers that add one for every row
// added to a book and take one away for every row deleted, whoever writes the file. Nothing
// in them calls a function of the program's own.
const std::vector<BookCountObject>& BookCountObjects();
// How the names of the counts' table and triggers begin.
constexpr char BookCountPrefix[] = "recuento_";
// The table of the counts: the book's table name ("apuntes") and its rows.
QString BookCountTable();

// The tables, indexes, triggers and views of an open file that the program never makes in a
// file of that kind, each as the user reads it ("el desencadenador «borra»"); empty when there
// are none. A trigger or a view of a file from outside would run on the user's books. SQLite's
// own tables and the indexes of its constraints count as the program's.
QStringList ForeignObjects(sqlite3* db, SchemaOwner owner);

// The text of a refusal for those objects: "tiene lo que Hacendo no crea: el desencadenador
// «borra»".
QString ForeignObjectsProblem(const QStringList& objects);

} // namespace schema

// The file name of a company's database: company 1 is "Dinerix.mdb", company n "emp" + n
// + ".mdb".
QString CompanyFileName(int code);

// The working currency and rate from the company's CONFIG row. Throws EngineError when the
// table or its row is missing.
money::Currency LoadCurrency(Database& companyDb);

} // namespace hacendo::data
