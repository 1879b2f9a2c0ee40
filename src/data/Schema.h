#pragma once

#include "data/Money.h"

#include <QString>
#include <QStringList>
#include <vector>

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

} // namespace schema

// The file name of a company's database: company 1 is "Dinerix.mdb", company n "emp" + n
// + ".mdb".
QString CompanyFileName(int code);

// The working currency and rate from the company's CONFIG row. Throws EngineError when the
// table or its row is missing.
money::Currency LoadCurrency(Database& companyDb);

} // namespace hacendo::data
