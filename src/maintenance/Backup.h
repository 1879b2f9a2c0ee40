#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// Backing up the program's databases into a dated folder.
namespace hacendo::maintenance {

// The folder a backup goes to: the chosen folder, then "bak" and the date as ddmmyyyy, then
// a separator. A folder that ends in a separator already (a volume root such as "/") is
// followed by "bak" directly, so no separator is ever doubled.
QString BackupFolder(const QString& chosen, const QDate& date);

// The folder a restore reads from: the chosen folder ending in exactly one separator.
QString RestoreFolder(const QString& chosen);

// What a copy of the databases did.
struct CopyReport {
    bool noneFound = false; // the folder held no "*.mdb" file
    QStringList copied;     // the full source path of each file copied, in order
    QStringList failures;   // one Spanish line for each file that could not be copied
    int count() const { return int(copied.size()); }
};

// Copies every "*.mdb" file of the data folder into `destination` (a folder ending in a
// separator), replacing files of the same name. The destination folder is made when it is
// missing (one level). The databases may stay open while they are copied: each is copied
// through SQLite's online backup as one consistent state. A file that cannot be copied is
// named in the failures and not counted; the others are copied all the same.
CopyReport BackupDatabases(const QString& programDir, const QString& destination);

// "No *.mdb ficheros encontrados."
QString NoneFoundText();
// n + " ficheros copiados a " + folder.
QString CopiedText(int count, const QString& folder);
// The files that could not be copied, for the user; "" when every copy was made.
QString FailuresText(const CopyReport& report);

} // namespace hacendo::maintenance
