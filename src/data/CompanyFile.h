#pragma once

#include "data/Schema.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace hacendo::data {

class Database;

// What a company file is about to be used for.
enum class CompanyFileUse {
    // Opened as the company the user works on; the start-up upgrades have already run.
    Open,
    // The template copied into every new company: it is never altered, so fields the upgrade
    // adds may be missing, and it is read through for damage, since a damaged page would be
    // copied into each new company.
    Template,
};

// Whether a company file can serve as a company's books, and why not.
struct CompanyFileCheck {
    // What keeps the file from being used, each in Spanish ("le falta la tabla «apuntes»");
    // empty when it can be used.
    QStringList problems;
    // Why changes to the file cannot be saved ("el archivo «...» es de solo lectura"); empty
    // when they can.
    QString cannotSave;

    bool usable() const { return problems.isEmpty(); }
};

// The one check of a company file: every table a window reads is there with its fields in
// their places, CONFIG has its row, the tables can be read, and changes can be saved.
CompanyFileCheck CheckCompanyFile(Database& db, CompanyFileUse use);

// Opens a company file to work on it: brings an older layout up to date (the document field
// "path"), then checks it. Throws EngineError with a Spanish text that names the file and
// says what is wrong when it cannot be used. `cannotSave` receives why changes to it cannot
// be saved, or "" when they can.
std::unique_ptr<Database> OpenCompanyFile(const QString& path, QString* cannotSave);

// Checks the template before a company is made from it, without changing it. Throws
// EngineError with a Spanish text that names the file when it cannot serve.
void CheckTemplateFile(const QString& path);

// Why a file that comes from outside (a backup, the version 1.5 file) must not be read, in
// Spanish: it carries tables, indexes, triggers or views that the program does not make in a
// file of that kind, or its pages are damaged (quick_check). "" when it can be read.
QString OutsideFileProblem(Database& db, schema::SchemaOwner owner);

// Why changes to a file cannot be saved: the file or its folder is read-only (the rollback
// journal is written beside the file). "" when they can.
QString CannotSaveReason(const QString& path);

} // namespace hacendo::data
