#include "handheld/DeviceLink.h"

#include "data/DataFolder.h"
#include "data/TableTransfer.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace hacendo::handheld {

namespace {

int resultOf(data::TransferResult r) {
    switch (r) {
    case data::TransferResult::Done:
        return DeviceOk;
    case data::TransferResult::FileNotFound:
        return DeviceFileNotFound;
    case data::TransferResult::TableNotFound:
        return TableNotFound;
    case data::TransferResult::TableExists:
        return TableExists;
    case data::TransferResult::ReadFailed:
        return ReadFailed;
    case data::TransferResult::WriteFailed:
        return WriteFailed;
    case data::TransferResult::ForeignSchema:
        return ForeignSchema;
    }
    return WriteFailed;
}

// Carries the tables from one database to the other in one transaction on the target. The
// handheld's file, either of the two, is checked before anything is read from it or written.
// `emptiedWithIt`, when given on a send to the handheld, names a table of the desktop database
// that is emptied in the very commit that changes the handheld's file.
int transfer(const QString& fromPath, const QString& toPath, const QString& tables, bool overwrite,
             bool fromHandheld, const QString& emptiedWithIt = {}) {
    const std::optional<QStringList> names = TableList(tables);
    if (!names)
        return BadTableList;
    data::TableCopy copy;
    copy.tables = *names;
    copy.overwrite = overwrite;
    copy.outside = fromHandheld ? data::OutsideFile::Source : data::OutsideFile::Target;
    if (!fromHandheld)
        copy.emptiedInSource = emptiedWithIt;
    return resultOf(data::CopyTables(fromPath, toPath, copy));
}

// The handheld's file under its folder, or the result that says why it cannot be reached.
int handheldFile(const QString& handheldPath, QString& file) {
    const QString folder = data::DefaultDeviceFolder();
    if (!QFileInfo(folder).isDir())
        return DeviceNotConnected;
    const std::optional<QString> path = DeviceFilePath(folder, handheldPath);
    if (!path)
        return DevicePathRefused;
    file = *path;
    return DeviceOk;
}

} // namespace

QString DeviceFileProblem(const QString& handheldFilePath) {
    QString file;
    if (handheldFile(handheldFilePath, file) != DeviceOk)
        return {};
    const QString why = data::OutsideFileProblem(file);
    if (why.isEmpty())
        return {};
    return QStringLiteral("El archivo «%1» de la PDA %2. No se ha pasado nada.")
        .arg(QDir::toNativeSeparators(file), why);
}

std::optional<QString> DeviceFilePath(const QString& deviceFolder, const QString& handheldPath) {
    QStringList parts;
    for (const QString& part :
         handheldPath.split(QRegularExpression(QStringLiteral(R"([\\/])")), Qt::SkipEmptyParts)) {
        if (part == u".")
            continue;
        if (part == u"..")
            return std::nullopt;
        parts.append(part);
    }
    if (parts.isEmpty())
        return std::nullopt;
    const QString root = QDir(deviceFolder).absolutePath();
    const QString path = QDir(root).filePath(parts.join(u'/'));
    // A link on the handheld must not lead to a file elsewhere on this computer.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    QFileInfo existing(path);
    while (!existing.exists() && existing.absoluteFilePath() != root)
        existing = QFileInfo(existing.absolutePath());
    const QString canonical = existing.canonicalFilePath();
    if (canonicalRoot.isEmpty() || canonical.isEmpty() ||
        (canonical != canonicalRoot && !canonical.startsWith(canonicalRoot + u'/')))
        return std::nullopt;
    return path;
}

std::optional<QStringList> TableList(const QString& tables) {
    // Each table is a name and a field list, each ending in '.'; only whole tables are carried.
    if (!tables.endsWith(QStringLiteral("..")))
        return std::nullopt;
    const QStringList pieces = tables.left(tables.size() - 2).split(QStringLiteral(".."));
    QStringList names;
    for (const QString& name : pieces) {
        if (name.isEmpty() || name.contains(u'.'))
            return std::nullopt;
        names.append(name);
    }
    return names;
}

int DEVICETODESKTOP(const QString& desktopDatabase, const QString& tables, int /*synchronise*/,
                    int overwrite, const QString& handheldFilePath) {
    QString file;
    if (const int r = handheldFile(handheldFilePath, file); r != DeviceOk)
        return r;
    return transfer(file, desktopDatabase, tables, overwrite != 0, true);
}

int DESKTOPTODEVICE(const QString& desktopDatabase, const QString& tables, int /*synchronise*/,
                    int overwrite, const QString& handheldFilePath) {
    QString file;
    if (const int r = handheldFile(handheldFilePath, file); r != DeviceOk)
        return r;
    return transfer(desktopDatabase, file, tables, overwrite != 0, false);
}

int SendToDevice(const QString& desktopDatabase, const QString& tables,
                 const QString& handheldFilePath, const QString& emptiedWithIt) {
    QString file;
    if (const int r = handheldFile(handheldFilePath, file); r != DeviceOk)
        return r;
    return transfer(desktopDatabase, file, tables, true, false, emptiedWithIt);
}

} // namespace hacendo::handheld
