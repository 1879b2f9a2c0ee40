#include "maintenance/Backup.h"

#include "data/EngineError.h"
#include "data/Regional.h"
#include "maintenance/FileCopy.h"

#include <QDir>

namespace hacendo::maintenance {

namespace {

const QChar Separator = u'/';

QString withSeparator(const QString& folder) {
    return folder.endsWith(Separator) ? folder : folder + Separator;
}

} // namespace

QString BackupFolder(const QString& chosen, const QDate& date) {
    return withSeparator(chosen) + QStringLiteral("bak") + regional::Format(date, u"ddmmyyyy") +
           Separator;
}

QString RestoreFolder(const QString& chosen) {
    return withSeparator(chosen);
}

CopyReport BackupDatabases(const QString& programDir, const QString& destination) {
    CopyReport report;
    const QStringList names = DatabaseFiles(programDir);
    // A folder that cannot be made shows up as a failed copy of each file.
    QDir().mkdir(destination);
    if (names.isEmpty()) {
        report.noneFound = true;
        return report;
    }
    const QDir source(programDir), target(destination);
    for (const QString& name : names) {
        const QString from = source.filePath(name);
        try {
            CopyDatabaseFile(from, target.filePath(name));
            report.copied.append(Shown(from));
        } catch (const data::EngineError& e) {
            report.failures.append(e.text());
        }
    }
    return report;
}

QString NoneFoundText() {
    return QStringLiteral("No *.mdb ficheros encontrados.");
}

QString CopiedText(int count, const QString& folder) {
    return QString::number(count) + QStringLiteral(" ficheros copiados a ") + Shown(folder);
}

QString FailuresText(const CopyReport& report) {
    if (report.failures.isEmpty())
        return {};
    return QStringLiteral("No se ha%1 podido copiar %2:\n\n%3")
        .arg(report.failures.size() > 1 ? QStringLiteral("n") : QString(),
             report.failures.size() > 1 ? QStringLiteral("estos archivos")
                                        : QStringLiteral("este archivo"),
             report.failures.join(u'\n'));
}

} // namespace hacendo::maintenance
