#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The automatic backups: a copy of the data folder's databases and the documents their
// entries link to, made without asking when the program closes and at the first start of a
// day, into a folder of its own with one folder per day ("2026-12-13"). The copies are
// thinned out to the 7 newest days, the newest of each of the 4 newest weeks and the newest
// of each of the 12 newest months; an older copy is deleted only once the new one has been
// written, flushed and passed SQLite's integrity check.
namespace hacendo::maintenance {

// "copias" in the data folder.
QString DefaultBackupFolder(const QString& programDir);

// The folder of the copy of one day inside the copies' folder.
QString AutomaticCopyFolder(const QString& folder, const QDate& day);
// The day an automatic copy's folder is named for; invalid for any other folder.
QDate AutomaticCopyDay(const QString& copyFolder);

// The days of the automatic copies in the copies' folder, newest first.
QList<QDate> AutomaticCopies(const QString& folder);

// Of the days given, those a rotation keeps, newest first.
QList<QDate> CopiesToKeep(QList<QDate> days);

// Whether the first start of `today` still has to make its copy: no copy of that day yet.
bool StartBackupDue(const QString& folder, const QDate& today);

// What an automatic backup did.
struct AutoBackupResult {
    bool made = false;    // the copy of the day is in place and sound
    QString failure;      // why it could not be made, for the user; "" when made
    QList<QDate> removed; // the older copies the rotation deleted
    int documents = 0;    // the documents copied with it
};

// Makes the copy of `today` in `folder` (made when missing), replacing an earlier copy of the
// same day only once the new one is whole and sound, then rotates the older copies. Never
// throws: what goes wrong is in the result, and the copies there were stay as they were.
AutoBackupResult MakeAutomaticBackup(const QString& programDir, const QString& folder,
                                     const QDate& today);

// Keeps the text of a backup that could not be made, for the next start to tell.
void RememberBackupFailure(const QString& programDir, const QString& text);
// The text kept by RememberBackupFailure, forgotten as it is read; "" when there is none.
QString TakeBackupFailure(const QString& programDir);

} // namespace hacendo::maintenance
