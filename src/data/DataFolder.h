#pragma once

#include <QString>
#include <QStringList>

// The data folder: where the program's files live and what a first start writes there.
namespace hacendo::data {

inline const QString CompanyOneFile = QStringLiteral("Dinerix.mdb");
inline const QString SharedFile = QStringLiteral("EMPRESAS.mdb");
inline const QString TemplateFile = QStringLiteral("base.mdb");
inline const QString HelpFile = QStringLiteral("hacendo.chm");

// $HACENDO_HOME when it is set, otherwise ~/.local/share/hacendo.
QString DefaultDataFolder();
// Where the handheld's files are reached: $HACENDO_DEVICE when it is set, otherwise the
// `Dispositivo` folder inside the data folder.
QString DefaultDeviceFolder();

struct FolderCheck {
    bool ready = false;
    bool firstStart = false; // the files were written just now
    QString message;         // why the folder cannot be used, in Spanish
};

// Makes sure the folder holds the program's files. A missing or empty folder gets them all:
// company 1 in euros at 166,386, the shared file with company 1, the empty template and the
// help page. A folder where some of them are missing is left as it is, and the message names
// the missing files and the folder.
FolderCheck PrepareDataFolder(const QString& folder);

} // namespace hacendo::data
