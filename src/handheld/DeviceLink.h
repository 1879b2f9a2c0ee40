#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The handheld conversion library: it carries tables between the handheld's database and a
// desktop database. The handheld is reached as a folder where it is mounted (DefaultDevice-
// Folder: $HACENDO_DEVICE, or the "Dispositivo" folder of the data folder); a handheld path
// such as "\Archivos de Programa\Hacendo Mobile\Dinerix.cdb" names a file under that folder.
// Both databases are SQLite files.
namespace hacendo::handheld {

// The results of the two routines; 0 is success.
enum DeviceResult : int {
    DeviceOk = 0,
    DeviceNotConnected = 1, // the handheld's folder is not there: no handheld is connected
    DeviceFileNotFound =
        2,                 // the file named is not on the handheld (or the desktop file is missing)
    DevicePathRefused = 3, // the path is empty or leads out of the handheld's folder
    TableNotFound = 4,     // a table of the list is not in the database it is read from
    TableExists = 5,       // the table is in the target already and overwriting is off
    BadTableList = 6,      // the table list cannot be read
    ReadFailed = 7,        // the database read from is damaged or is not a database
    WriteFailed = 8,       // the target database refused the change; it is left as it was
    ForeignSchema = 9,     // the handheld's file has triggers or views: it is left untouched
};

// Brings tables of the handheld's file into the desktop database. `tables` names each table
// followed by ".." ("mobapun..", "mobapun..conceptos.."): a name with an empty field list,
// all fields. With `overwrite` non-zero a table of the same name in the target is replaced;
// otherwise the routine refuses to touch it. `synchronise` is accepted and not used. Each call
// changes its target in one transaction: all the tables listed or none of them.
int DEVICETODESKTOP(const QString& desktopDatabase, const QString& tables, int synchronise,
                    int overwrite, const QString& handheldFile);
// The other way: tables of the desktop database into the handheld's file.
int DESKTOPTODEVICE(const QString& desktopDatabase, const QString& tables, int synchronise,
                    int overwrite, const QString& handheldFile);

// DESKTOPTODEVICE with overwriting, which in the same commit empties the table `emptiedWithIt`
// of the desktop database (when it has one): the handheld's file and that table change
// together or not at all, even when the program is stopped halfway.
int SendToDevice(const QString& desktopDatabase, const QString& tables, const QString& handheldFile,
                 const QString& emptiedWithIt);

// Why the handheld's file at that handheld path cannot be exchanged, in Spanish, naming the
// file: its pages are damaged, or it carries triggers or views (which the exchange never makes
// and which would run on the data); "" when it can, or when it cannot be reached at all.
QString DeviceFileProblem(const QString& handheldFile);

// The file a handheld path names under the handheld's folder; nothing when the path is empty
// or leads out of that folder (a ".." part, or a link to somewhere else).
std::optional<QString> DeviceFilePath(const QString& deviceFolder, const QString& handheldPath);

// The table names of a table list; nothing when the list cannot be read.
std::optional<QStringList> TableList(const QString& tables);

} // namespace hacendo::handheld
