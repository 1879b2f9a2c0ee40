#pragma once

#include "books/Company.h"
#include "data/Database.h"
#include "data/Regional.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>

namespace hacendo {

// The program's process-wide state: the open company, the shared file, the data folder and
// the number conventions. Start-up fills it and owns it; every window is given it and asks the
// company for its file, name and currency whenever it acts, so a company switch or a new
// currency applies at once.
struct AppState {
    QString ProgramDir; // the data folder: the files, the report spool and the help live here

    std::unique_ptr<books::Company> company; // its file, code, name and working currency
    std::unique_ptr<data::Database> SharedDb;
    QString SharedDbPath;

    // How numbers are written and read while this state lives: Spanish until the program's
    // start reads the system's; a test sets its own.
    regional::InForce regional;

    // A backup that could not be made at this start, for the main window's status line; it
    // is cleared once shown.
    QString BackupFailure;

    // The day it is; tests set the clock to move through days without waiting for them.
    std::function<QDate()> clock;
    QDate Today() const { return clock ? clock() : QDate::currentDate(); }

    // A file of the data folder.
    QString FilePath(const QString& name) const;
};

} // namespace hacendo
