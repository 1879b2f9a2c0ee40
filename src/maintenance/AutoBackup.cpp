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
const QString PendingPrefix = QStringLiteral(".sin_comprobar-");
const QString FailureNote = QStringLiteral(".copia_automatica_fallida");

QDate dayOf(const QString& name) {
    // Not shared between calls: the check of the copies runs in a thread of its own.
    const QRegularExpression pattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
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

// A copy still to check: written, flushed and whole, waiting for its integrity check.
struct Pending {
    QDate day;
    int number = 0;
    QString name;
};

// The copies still to check, newest first: by day, then by the order they were made in.
QList<Pending> pendingCopies(const QString& folder) {
    // Not shared between calls: the check of the copies runs in a thread of its own.
    const QRegularExpression pattern(
        QStringLiteral("^\\.sin_comprobar-(\\d{4}-\\d{2}-\\d{2})-(\\d{1,9})$"));
    QList<Pending> pending;
    for (const QString& name :
         QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch match = pattern.match(name);
        const QDate day = match.hasMatch() ? dayOf(match.captured(1)) : QDate();
        if (day.isValid())
            pending.append({day, match.captured(2).toInt(), name});
    }
    std::sort(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) {
        return a.day != b.day ? a.day > b.day : a.number > b.number;
    });
    return pending;
}

// The days of the copies that passed their check, newest first.
QList<QDate> checkedCopies(const QString& folder) {
    QList<QDate> days;
    for (const QString& name : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDate day = dayOf(name);
        if (day.isValid())
            days.append(day);
    }
    std::sort(days.begin(), days.end(), std::greater<>());
    return days;
}

// Deletes a copy, first out of the way in one rename, so that a copy half deleted is never
// taken for one (what a crash leaves of it is tidied up next time).
bool removeCopy(const QString& folder, const QString& name) {
    const QDir dir(folder);
    const QString gone = dir.filePath(NewPrefix + name + QStringLiteral("-borrar"));
    if (!renameFolder(dir.filePath(name), gone))
        return false;
    QDir(gone).removeRecursively();
    return true;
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
    const QString checked = QDir(folder).filePath(day.toString(DayFormat));
    if (QFileInfo(checked).isDir())
        return checked;
    for (const Pending& p : pendingCopies(folder)) {
        if (p.day == day)
            return QDir(folder).filePath(p.name);
    }
    return checked;
}

QDate AutomaticCopyDay(const QString& copyFolder) {
    return dayOf(QDir(copyFolder).dirName());
}

QList<QDate> AutomaticCopies(const QString& folder) {
    QList<QDate> days = checkedCopies(folder);
    for (const Pending& p : pendingCopies(folder))
        days.append(p.day);
    std::sort(days.begin(), days.end(), std::greater<>());
    days.erase(std::unique(days.begin(), days.end()), days.end());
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

namespace {

// Makes the copy of the day as a copy still to check; its folder's name in `name`.
AutoBackupResult makeCopy(const QString& programDir, const QString& folder, const QDate& today,
                          QString& name) {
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
    data::SyncDirectory(fresh);
    // Numbered after the copies of the day still to check: none of them is replaced before
    // this one has passed its check.
    int number = 0;
    for (const Pending& p : pendingCopies(folder)) {
        if (p.day == today)
            number = std::max(number, p.number);
    }
    name = PendingPrefix + day + u'-' + QString::number(number + 1);
    if (!renameFolder(fresh, dir.filePath(name)))
        return give_up(QStringLiteral("no se puede dar nombre a la copia."));
    data::SyncDirectory(folder);
    result.made = true;
    result.documents = report.documents;
    return result;
}

// Checks every database of a copy; the name of the first that fails in `damaged`.
data::IntegrityVerdict checkCopy(const QString& copy, const std::atomic<bool>& stop,
                                 QString& damaged) {
    for (const QString& name : DatabaseFiles(copy)) {
        const data::IntegrityVerdict verdict =
            data::CheckIntegrity(QDir(copy).filePath(name), stop);
        if (verdict == data::IntegrityVerdict::Damaged)
            damaged = name;
        if (verdict != data::IntegrityVerdict::Sound)
            return verdict;
    }
    return data::IntegrityVerdict::Sound;
}

} // namespace

AutoBackupResult MakeAutomaticCopy(const QString& programDir, const QString& folder,
                                   const QDate& today) {
    QString name;
    return makeCopy(programDir, folder, today, name);
}

AutoBackupResult MakeAutomaticBackup(const QString& programDir, const QString& folder,
                                     const QDate& today) {
    QString name;
    AutoBackupResult result = makeCopy(programDir, folder, today, name);
    if (!result.made)
        return result;
    const std::atomic<bool> never{false};
    const CopyCheckResult check = CheckAutomaticCopies(folder, never);
    result.removed = check.removed;
    if (!check.passed.contains(name)) {
        // The newest copy is checked first: a failure of its check is the first one told.
        result.made = false;
        result.failure = check.failures.value(
            0, failed(folder, QStringLiteral("la copia no se ha podido comprobar.")));
    }
    return result;
}

CopyCheckResult CheckAutomaticCopies(const QString& folder, const std::atomic<bool>& stop) {
    CopyCheckResult result;
    if (!QFileInfo(folder).isDir())
        return result;
    tidyUp(folder);
    const QDir dir(folder);
    QList<QDate> settled; // days whose copy took its name in this check
    for (const Pending& p : pendingCopies(folder)) {
        if (stop) {
            result.stopped = true;
            break;
        }
        // An older copy of a day whose newer copy passed is of no more use.
        if (settled.contains(p.day)) {
            removeCopy(folder, p.name);
            continue;
        }
        QString damaged;
        const data::IntegrityVerdict verdict = checkCopy(dir.filePath(p.name), stop, damaged);
        if (verdict == data::IntegrityVerdict::Stopped) {
            result.stopped = true;
            break;
        }
        const QString day = p.day.toString(DayFormat);
        if (verdict == data::IntegrityVerdict::Damaged) {
            removeCopy(folder, p.name);
            result.failures.append(
                failed(folder, QStringLiteral("la copia del %1 no ha pasado la comprobación de "
                                              "integridad («%2» está dañada) y se ha borrado; "
                                              "las copias anteriores se conservan.")
                                   .arg(p.day.toString(QStringLiteral("dd/MM/yyyy")), damaged)));
            continue;
        }
        // The earlier copy of the day steps aside only for a sound one, and comes back if the
        // program stops in between.
        const QString target = dir.filePath(day);
        const QString aside = dir.filePath(OldPrefix + day);
        if (QFileInfo::exists(target) && !renameFolder(target, aside)) {
            result.failures.append(
                failed(folder, QStringLiteral("no se puede sustituir la copia del %1.")
                                   .arg(p.day.toString(QStringLiteral("dd/MM/yyyy")))));
            continue;
        }
        if (!renameFolder(dir.filePath(p.name), target)) {
            renameFolder(aside, target);
            result.failures.append(
                failed(folder, QStringLiteral("no se puede dar nombre a la copia.")));
            continue;
        }
        data::SyncDirectory(folder);
        QDir(aside).removeRecursively();
        result.passed.append(p.name);
        settled.append(p.day);
    }

    // Only the copies that passed count: one still to check never has an older one deleted.
    const QList<QDate> checked = checkedCopies(folder);
    const QList<QDate> keep = CopiesToKeep(checked);
    for (const QDate& old : checked) {
        if (!keep.contains(old) && removeCopy(folder, old.toString(DayFormat)))
            result.removed.append(old);
    }
    data::SyncDirectory(folder);
    return result;
}

void RememberBackupFailure(const QString& programDir, const QString& text) {
    // Added to what the next start has to tell already.
    QFile note(QDir(programDir).filePath(FailureNote));
    if (note.open(QIODevice::ReadWrite)) {
        const bool earlier = note.size() > 0 && note.size() < 64 * 1024;
        if (!earlier)
            note.resize(0);
        note.seek(note.size());
        note.write((earlier ? QStringLiteral("\n\n") + text : text).toUtf8());
    }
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
