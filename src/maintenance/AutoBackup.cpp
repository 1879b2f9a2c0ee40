#include "maintenance/AutoBackup.h"

#include "data/BackupStore.h"
#include "data/FileSync.h"
#include "maintenance/Backup.h"
#include "maintenance/FileCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>

namespace hacendo::maintenance {

namespace {

const QString DayFormat = QStringLiteral("yyyy-MM-dd");
const QString NewPrefix = QStringLiteral(".nueva-");
const QString OldPrefix = QStringLiteral(".vieja-");
const QString FailureNote = QStringLiteral(".copia_automatica_fallida");

QDate dayOf(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!pattern.match(name).hasMatch())
        return {};
    return QDate::fromString(name, DayFormat);
}

bool renameFolder(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A copy cut short by a crash is of no use; a copy of a day moved aside while its
// replacement took its place comes back when the replacement never arrived.
void tidyUp(const QString& folder) {
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (name.startsWith(NewPrefix)) {
            QDir(dir.filePath(name)).removeRecursively();
        } else if (name.startsWith(OldPrefix)) {
            const QString day = name.mid(OldPrefix.size());
            if (dayOf(day).isValid() && !QFileInfo::exists(dir.filePath(day)))
                renameFolder(dir.filePath(name), dir.filePath(day));
            else
                QDir(dir.filePath(name)).removeRecursively();
        }
    }
    data::SyncDirectory(folder);
}

QString failed(const QString& folder, const QString& why) {
    return QStringLiteral("No se ha podido hacer la copia de seguridad automática en «%1»: %2")
        .arg(Shown(folder), why);
}

} // namespace

QString DefaultBackupFolder(const QString& programDir) {
    return QDir(programDir).filePath(QStringLiteral("copias"));
}

QString AutomaticCopyFolder(const QString& folder, const QDate& day) {
    return QDir(folder).filePath(day.toString(DayFormat));
}

QDate AutomaticCopyDay(const QString& copyFolder) {
    return dayOf(QDir(copyFolder).dirName());
}

QList<QDate> AutomaticCopies(const QString& folder) {
    QList<QDate> days;
    for (const QString& name : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDate day = dayOf(name);
        if (day.isValid())
            days.append(day);
    }
    std::sort(days.begin(), days.end(), std::greater<>());
    return days;
}

QList<QDate> CopiesToKeep(QList<QDate> days) {
    std::sort(days.begin(), days.end(), std::greater<>());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    QList<QDate> keep;
    auto add = [&](const QDate& day) {
        if (!keep.contains(day))
            keep.append(day);
    };
    // The days come newest first, so the first one met in a week or month is its newest.
    QList<int> weeks, months;
    for (const QDate& day : days) {
        if (keep.size() < 7)
            add(day);
        int year = 0;
        const int week = day.weekNumber(&year);
        const int weekKey = year * 100 + week;
        if (weeks.size() < 4 && !weeks.contains(weekKey)) {
            weeks.append(weekKey);
            add(day);
        }
        const int monthKey = day.year() * 100 + day.month();
        if (months.size() < 12 && !months.contains(monthKey)) {
            months.append(monthKey);
            add(day);
        }
    }
    std::sort(keep.begin(), keep.end(), std::greater<>());
    return keep;
}

bool StartBackupDue(const QString& folder, const QDate& today) {
    return !AutomaticCopies(folder).contains(today);
}

AutoBackupResult MakeAutomaticBackup(const QString& programDir, const QString& folder,
                                     const QDate& today) {
    AutoBackupResult result;
    if (!QDir().mkpath(folder)) {
        result.failure =
            failed(folder, QStringLiteral("la carpeta no existe y no se puede crear."));
        return result;
    }
    tidyUp(folder);
    const QDir dir(folder);
    const QString day = today.toString(DayFormat);
    const QString fresh = dir.filePath(NewPrefix + day);
    const CopyReport report = BackupDatabases(programDir, fresh + u'/');
    auto give_up = [&](const QString& why) {
        QDir(fresh).removeRecursively();
        data::SyncDirectory(folder);
        result.failure = failed(folder, why);
        return result;
    };
    if (report.noneFound || !QFileInfo(fresh).isDir())
        return give_up(report.noneFound ? QStringLiteral("no hay bases de datos que copiar.")
                                        : QStringLiteral("no se puede escribir en la carpeta."));
    if (!report.failures.isEmpty())
        return give_up(report.failures.join(u'\n'));
    for (const QString& name : DatabaseFiles(fresh)) {
        if (!data::PassesIntegrityCheck(QDir(fresh).filePath(name)))
            return give_up(QStringLiteral("la copia de «%1» no ha pasado la comprobación de "
                                          "integridad.")
                               .arg(name));
    }
    data::SyncDirectory(fresh);
    // The earlier copy of the day steps aside only for a whole one, and comes back if the
    // program stops in between.
    const QString target = dir.filePath(day);
    const QString aside = dir.filePath(OldPrefix + day);
    if (QFileInfo::exists(target) && !renameFolder(target, aside))
        return give_up(QStringLiteral("no se puede sustituir la copia de hoy."));
    if (!renameFolder(fresh, target)) {
        renameFolder(aside, target);
        return give_up(QStringLiteral("no se puede dar nombre a la copia."));
    }
    data::SyncDirectory(folder);
    QDir(aside).removeRecursively();
    result.made = true;
    result.documents = report.documents;

    const QList<QDate> keep = CopiesToKeep(AutomaticCopies(folder));
    for (const QDate& old : AutomaticCopies(folder)) {
        if (keep.contains(old))
            continue;
        // Out of the way in one rename first, so that a copy half deleted is never taken for one.
        const QString gone =
            dir.filePath(NewPrefix + old.toString(DayFormat) + QStringLiteral("-borrar"));
        if (renameFolder(AutomaticCopyFolder(folder, old), gone)) {
            QDir(gone).removeRecursively();
            result.removed.append(old);
        }
    }
    data::SyncDirectory(folder);
    return result;
}

void RememberBackupFailure(const QString& programDir, const QString& text) {
    QFile note(QDir(programDir).filePath(FailureNote));
    if (note.open(QIODevice::WriteOnly | QIODevice::Truncate))
        note.write(text.toUtf8());
}

QString TakeBackupFailure(const QString& programDir) {
    QFile note(QDir(programDir).filePath(FailureNote));
    if (!note.open(QIODevice::ReadOnly))
        return {};
    // Far more than any message the program writes: a note that large is not ours.
    const QString text = QString::fromUtf8(note.read(64 * 1024));
    note.close();
    note.remove();
    return text;
}

} // namespace hacendo::maintenance
