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
    bool noneFound = false;       // the folder held no "*.mdb" file
    QStringList copied;           // the full source path of each file copied, in order
    QStringList failures;         // one Spanish line for each file that could not be copied
    int documents = 0;            // the documents the entries link to that were copied with them
    QStringList missingDocuments; // documents the entries link to that are not on the disk
    int count() const { return int(copied.size()); }
};

// Copies every "*.mdb" file of the data folder into `destination` (a folder ending in a
// separator), replacing files of the same name. The destination folder is made when it is
// missing (one level). The databases may stay open while they are copied: each is copied
// through SQLite's online backup as one consistent state. A file that cannot be copied is
// named in the failures and not counted; the others are copied all the same. The documents
// the entries of the copied files link to go with them (see BackupDocuments).
CopyReport BackupDatabases(const QString& programDir, const QString& destination);

// The folder of a backup that holds the documents, and the list of where each came from.
QString DocumentsFolder(const QString& backup);
QString DocumentsList(const QString& backup);

// Copies the documents the entries of the databases in `backup` link to into its documents
// folder, with a list of the place each came from, and notes them in `report`.
void BackupDocuments(const QString& backup, CopyReport& report);
// The same for the documents at the paths given (distinct, in order), found by the caller.
void BackupDocuments(const QString& backup, const QStringList& sources, CopyReport& report);

// What putting a backup's documents back did.
struct DocumentsRestored {
    int placed = 0;       // documents put where the entries expect them
    int alreadyThere = 0; // the same file was there already
    QStringList keptBoth; // one line for each place that held a different file
    QStringList failures; // one line for each document that could not be put back
};

// Puts the documents of `backup` back where the entries expect them. A place that holds a
// different file keeps it: the document of the backup goes beside it under a new name. A list
// that is not one this program wrote is refused whole, with a line in the failures.
DocumentsRestored RestoreDocuments(const QString& backup);

// The user's text for what RestoreDocuments did; "" when there is nothing to say.
QString DocumentsRestoredText(const DocumentsRestored& restored);

// "No *.mdb ficheros encontrados."
QString NoneFoundText();
// n + " ficheros copiados a " + folder.
QString CopiedText(int count, const QString& folder);
// The files that could not be copied, for the user; "" when every copy was made.
QString FailuresText(const CopyReport& report);

} // namespace hacendo::maintenance
