#pragma once

#include "data/Database.h"
#include "data/Money.h"

#include <QString>
#include <memory>

namespace hacendo {

// The program's process-wide state: the open files, the open company and its currency, and
// the document of the entry on screen. Start-up fills it and owns it; every window is given
// it and reads it afresh whenever it acts, so a company switch or a new currency applies at
// once.
struct AppState {
    QString ProgramDir; // the data folder: the files, the report spool and the help live here

    std::unique_ptr<data::Database> CompanyDb;
    QString CompanyDbPath;
    std::unique_ptr<data::Database> SharedDb;
    QString SharedDbPath;

    int CurrentCompanyCode = 1;
    QString CurrentCompanyName;

    money::Currency currency; // WorkingCurrency and EuroRate

    QString DocumentPath; // picture of the entry being edited or viewed; "" when none

    // A file of the data folder.
    QString FilePath(const QString& name) const;
};

} // namespace hacendo
