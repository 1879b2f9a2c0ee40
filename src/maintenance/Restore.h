#pragma once

#include "maintenance/Backup.h"

#include <QDate>
#include <QString>
#include <QStringList>

// Restoring a backup into the data folder, all files or none.
//
// A restore runs in two steps. First the backup's files are copied into a staging folder
// inside the data folder and each copy is checked; only when every one of them is a sound
// database of this program is a plan written, flushed and given its final name: that rename
// is the moment the restore is decided. Then each file of the data folder that the backup
// replaces gets a second name in a dated folder (so nothing is lost) and the staged copy is
// renamed over it. Every step of the second part can be run again, so a restore stopped
// anywhere is finished by the next start of the program, or forgotten when it had not been
// decided yet: afterwards the data folder holds the old files or the restored ones, never a
// mix, and every file is whole at every moment.
namespace hacendo::maintenance {

// The largest file a restore takes: far more than the books of a lifetime fill.
inline constexpr qint64 MaxRestoredFileSize = qint64(1) << 30;

// What a backup folder holds, for the question asked before a restore.
struct BackupContents {
    QStringList files; // its "*.mdb" files, by name
    // When the backup was made: the date in the folder's name ("bak11122026", or an automatic
    // copy's "2026-12-11"), otherwise the day its newest file was written; invalid when it
    // holds no file.
    QDate date;
};
BackupContents LookAtBackup(const QString& source);
// The one question asked before a restore: the backup's date, its folder, the files it
// replaces, and that the program closes afterwards.
QString RestoreQuestion(const QString& source, const BackupContents& contents);

// A restore decided and ready to be put in place.
struct RestorePlan {
    QStringList files;  // the names of the files restored, in order
    QString keepFolder; // where the files they replace are kept, a folder of the data folder
};

// Copies and checks the "*.mdb" files of `source` (a folder ending in a separator) and decides
// the restore. Throws data::EngineError with a Spanish text when a file cannot be copied or
// is not a sound database of this program (company files, the shared file "EMPRESAS.mdb" and
// the version 1.5 file "hac2.mdb"); the data folder is then left as it was. The kept files go
// to "antes_de_restaurar_" + ddmmyyyy of `date` (with "_2", "_3"... when that folder exists).
// A folder without databases gives a plan without files.
RestorePlan PrepareRestore(const QString& source, const QString& programDir, const QDate& date);

// Puts a decided restore in place; the databases must be closed. Throws data::EngineError
// when the disk refuses a rename; what is left is finished by FinishInterruptedRestore.
void ApplyRestore(const QString& programDir);

// What the start of the program found of an earlier restore.
enum class InterruptedRestore {
    None,      // nothing
    Finished,  // a decided restore had been stopped: it is now in place
    Forgotten, // a restore stopped before it was decided: its copies were removed
};
// Finishes or forgets a restore that was stopped; to be run before any file is opened.
// Throws data::EngineError when a decided restore cannot be finished.
InterruptedRestore FinishInterruptedRestore(const QString& programDir);

// Puts back the files a decided restore had replaced before it was stopped, from the dated
// folder where they were kept; files the restore added go to that folder too, so the data
// folder is as it was before the restore and nothing is thrown away. For a restore that
// cannot be finished. Throws data::EngineError when the disk refuses a rename.
void UndoInterruptedRestore(const QString& programDir);

// The staging folder inside the data folder.
QString StagingFolder(const QString& programDir);

} // namespace hacendo::maintenance
