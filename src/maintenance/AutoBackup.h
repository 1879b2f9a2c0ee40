#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>

// The automatic backups: a copy of the data folder's databases and the documents their
// entries link to, made without asking when the program closes and at the first start of a
// day, into a folder of its own with one folder per day ("2026-12-13"). The copies are
// thinned out to the 7 newest days, the newest of each of the 4 newest weeks and the newest
// of each of the 12 newest months. A copy is first put beside the others as a copy still to
// check (".sin_comprobar-2026-12-13-1"), written and flushed; only once it has passed SQLite's
// integrity check does it take its day's name, and only copies that passed count when older
// ones are deleted. A copy that fails the check is deleted and said.
namespace hacendo::maintenance {

// "copias" in the data folder.
QString DefaultBackupFolder(const QString& programDir);

// The folder of the copy of one day inside the copies' folder: the checked one, or else the
// newest still to check, or else where the checked one goes.
QString AutomaticCopyFolder(const QString& folder, const QDate& day);
// The day an automatic copy's folder is named for; invalid for any other folder.
QDate AutomaticCopyDay(const QString& copyFolder);

// The days of the automatic copies in the copies' folder, checked or still to check, newest
// first.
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

// Makes the copy of `today` in `folder` (made when missing), checks it and every copy still to
// check, then rotates the copies (see CheckAutomaticCopies). Never throws: what goes wrong is in
// the result, and the copies there were stay as they were.
AutoBackupResult MakeAutomaticBackup(const QString& programDir, const QString& folder,
                                     const QDate& today);

// The copy closing waits for: the copy of `today`, written, flushed and put beside the others
// as a copy still to check; nothing is checked or deleted. `made` tells it is there.
AutoBackupResult MakeAutomaticCopy(const QString& programDir, const QString& folder,
                                   const QDate& today);

// What a check of the copies still to check did.
struct CopyCheckResult {
    QStringList failures; // one text for the user for each copy found damaged and deleted
    QStringList passed;   // the folders (names) of the copies that passed
    QList<QDate> removed; // the older copies the rotation deleted
    bool stopped = false; // the check was stopped before every copy was checked
};

// Checks the copies still to check, newest first. One that passes takes its day's name,
// replacing an earlier copy of that day, and the older copies of that day still to check go;
// one that does not pass is deleted. Then the checked copies are rotated: a copy still to
// check never counts, so it never causes an older one to be deleted. When `stop` turns true the
// check ends where it is and the copy being checked waits for another time.
CopyCheckResult CheckAutomaticCopies(const QString& folder, const std::atomic<bool>& stop);

// Keeps the text of a backup that could not be made, for the next start to tell.
void RememberBackupFailure(const QString& programDir, const QString& text);
// The text kept by RememberBackupFailure, forgotten as it is read; "" when there is none.
QString TakeBackupFailure(const QString& programDir);

} // namespace hacendo::maintenance
