#pragma once

#include <QList>
#include <QString>

namespace hacendo::data {

class Database;

// Adding and deleting companies: the EMPRESAS row in the shared file and the company's file
// in the data folder change together, so that a crash at any moment never leaves a row
// whose file is missing and never loses a listed company's file.
//
// While a change is under way the company's file has a second name beside it, a hard link
// ending in ".nuevo" (an add) or ".borrado" (a delete). Such a pair with no EMPRESAS row is
// what an interrupted change left behind: the next change removes both names. A company
// file without that twin is never removed unless its own company is being deleted.

// Why the shared file cannot serve the program, each reason in Spanish ("la tabla «EMPRESAS»
// no tiene ninguna empresa"); empty when it can. The one check of the shared file, made at
// start-up and on a shared file about to be restored: it carries only the program's own
// tables, its pages are sound, EMPRESAS has "codigo" and "nombre" first and lists a company,
// and a users table, where there is one, has "usuario" and "contraseña" first.
QStringList CheckSharedFile(Database& shared);

// A company listed in EMPRESAS: its code and its name.
struct ListedCompany {
    int code = 0;
    QString name;
};
// Every listed company, in the table's order (company 1 first).
QList<ListedCompany> ListCompanies(Database& shared);
// The name listed for that code; empty when no company has it.
QString CompanyName(Database& shared, int code);

// Gives a listed company another name (trimmed; at most the 25 characters the list keeps).
// Throws EngineError with a Spanish text when the name is empty or too long, when no company
// has that code, or when the shared file refuses the change; then nothing changed.
void RenameCompany(Database& shared, int code, const QString& name);

// The code a new company gets: one more than the highest code listed.
int NextCompanyCode(Database& shared);

// Lists a new company and gives it a copy of the template "base.mdb". The code must be free
// in EMPRESAS and its file name unused; the template must be a usable company file. Throws
// EngineError with a Spanish text that names the file at fault when the company cannot be
// added; then nothing is listed and no file that was there before has been touched.
void AddCompany(Database& shared, const QString& folder, int code, const QString& name);

// Deletes a company: its row first, its file once the row is gone for good. Company 1 is
// never deleted; a company that is not listed is refused and its file is left alone. Throws
// EngineError with a Spanish text when the company cannot be deleted.
void DeleteCompany(Database& shared, const QString& folder, int code);

// Finishes what an interrupted add or delete left: a twin pair without a row loses both
// names, a twin whose company is listed loses only its second name, a lone second name goes.
// Run by every add and delete before they start.
void CleanUnfinishedCompanyChanges(Database& shared, const QString& folder);

} // namespace hacendo::data
