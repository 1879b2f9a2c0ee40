/*
 * Copies the data folder's databases into a backup folder, gathers the documents their entries
 * link to into that folder with a JSON list of where each came from, and puts those documents back
 * on restore. BackupDatabases writes each database to a temporary copy and flushes the copies
 * while another thread reads which documents they link to. Only then do the copies take their
 * names, the folder is flushed once, and the distinct documents go to BackupDocuments.
 * RestoreDocuments reads the list back and refuses it whole unless every item has the shape
 * BackupDocuments writes. The text functions turn the reports into Spanish lines for the user.
 */
#include "maintenance/Backup.h"

#include "data/BackupStore.h"
#include "data/EngineError.h"
#include "data/FileSync.h"
#include "data/Regional.h"
#include "maintenance/FileCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <future>

namespace hacendo::maintenance {

namespace {

const QChar Separator = u'/';

// Adds the separator only when it is missing: "/datos" becomes "/datos/", while "/" stays "/".
QString withSeparator(const QString& folder) {
    return folder.endsWith(Separator) ? folder : folder + Separator;
}

const QString CopyKey = QStringLiteral("copia");
const QString FromKey = QStringLiteral("origen");

// True for a name that stays inside the documents folder when joined to it: not empty, not "." or
// "..", and with no "/" or NUL character.
bool plainName(const QString& name) {
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
           !name.contains(QChar(0));
}

// Compares sizes first, then blocks of 1 MiB. A file that cannot be opened counts as different.
// With equal sizes both reads reach the end together, and two empty blocks mean every byte
// matched.
bool sameBytes(const QString& a, const QString& b) {
    QFile fa(a), fb(b);
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    for (;;) {
        const QByteArray x = fa.read(1 << 20), y = fb.read(1 << 20);
        if (x != y)
            return false;
        if (x.isEmpty())
            return true;
    }
}

// A name beside `path` that no file has: "recibo (copia restaurada).jpg", then "... 2)".
QString besideName(const QString& path) {
    const QFileInfo info(path);
    // Only the last suffix counts: "a.tar.gz" gives the stem "a.tar" and the suffix ".gz". A name
    // with no suffix, such as "LEEME", gets "LEEME (copia restaurada)".
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const QString stem = info.suffix().isEmpty()
                             ? info.fileName()
                             : info.fileName().left(info.fileName().size() - suffix.size());
    // n = 1 adds no number and n = 2 adds " 2". The loop runs until some candidate does not exist.
    for (int n = 1;; ++n) {
        const QString name = stem + QStringLiteral(" (copia restaurada") +
                             (n > 1 ? u' ' + QString::number(n) : QString()) + u')' + suffix;
        const QString candidate = info.dir().filePath(name);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

} // namespace

// regional::Format writes the date with "ddmmyyyy", so the folder name sorts by day rather than by
// year.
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
    QList<PendingCopy> written;
    // One empty string per name. Slot i stays empty while names[i] has not failed, and it is that
    // emptiness that marks a file as copied at the end.
    QStringList failures(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        try {
            written.append(WriteDatabaseCopy(source.filePath(names[i]), target.filePath(names[i])));
        } catch (const data::EngineError& e) {
            failures[i] = e.text();
        }
    }
    // The copies are flushed to the disk while another thread reads which documents their
    // entries link to; only then do they take their names, and the folder is flushed once.
    QStringList temporaries;
    for (const PendingCopy& copy : std::as_const(written))
        temporaries.append(copy.temporary);
    // The thread gets its own copy of the temporaries' paths. It appends exactly one list per
    // temporary, even for an unreadable file, so lists[i] matches written[i].
    auto linked = std::async(std::launch::async, [temporaries] {
        QList<QStringList> lists;
        for (const QString& path : temporaries) {
            try {
                lists.append(data::LinkedDocuments(path));
            } catch (const data::EngineError&) {
                lists.append(QStringList()); // a file that cannot be read links to nothing
            }
        }
        return lists;
    });
    // Every temporary is started before the first one is flushed.
    for (const PendingCopy& copy : std::as_const(written))
        data::StartWritingFile(copy.temporary);
    QList<bool> flushed;
    for (const PendingCopy& copy : std::as_const(written)) {
        try {
            FlushCopy(copy);
            flushed.append(true);
        } catch (const data::EngineError& e) {
            // A copy is matched back to its slot by its destination's file name, which is the same
            // file name it has in the data folder.
            failures[names.indexOf(QFileInfo(copy.to).fileName())] = e.text();
            flushed.append(false);
        }
    }
    // Waits for the reading thread. This is reached even when every flush failed, so the thread is
    // always finished before the function goes on.
    const QList<QStringList> lists = linked.get();
    QStringList documents;
    QSet<QString> seen;
    // written, flushed and lists share one index, since each loop appends once per written copy. A
    // copy that was not flushed or not placed adds no documents. A document linked from several
    // databases is kept once, at its first place.
    for (qsizetype i = 0; i < written.size(); ++i) {
        if (!flushed[i])
            continue;
        try {
            PlaceCopy(written[i]);
        } catch (const data::EngineError& e) {
            failures[names.indexOf(QFileInfo(written[i].to).fileName())] = e.text();
            continue;
        }
        for (const QString& path : lists[i]) {
            if (!seen.contains(path)) {
                seen.insert(path);
                documents.append(path);
            }
        }
    }
    // One flush of the folder covers every rename done by PlaceCopy above.
    data::SyncDirectory(destination);
    // copied follows the order of names and holds only the files whose slot stayed empty.
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (failures[i].isEmpty())
            report.copied.append(Shown(source.filePath(names[i])));
        else
            report.failures.append(failures[i]);
    }
    // Called even with an empty list, so a backup now linking to nothing also loses the documents
    // of an older backup in the same folder.
    BackupDocuments(destination, documents, report);
    return report;
}

QString DocumentsFolder(const QString& backup) {
    return QDir(backup).filePath(QStringLiteral("documentos"));
}

QString DocumentsList(const QString& backup) {
    return QDir(backup).filePath(QStringLiteral("documentos.json"));
}

// Reads the links from the copies already in `backup`, not from the data folder. A copy that
// cannot be read is skipped.
void BackupDocuments(const QString& backup, CopyReport& report) {
    QStringList sources;
    QSet<QString> seen;
    for (const QString& name : DatabaseFiles(backup)) {
        try {
            for (const QString& path : data::LinkedDocuments(QDir(backup).filePath(name))) {
                if (!seen.contains(path)) {
                    seen.insert(path);
                    sources.append(path);
                }
            }
        } catch (const data::EngineError&) {
            // A file that cannot be read links to nothing that could be copied.
        }
    }
    BackupDocuments(backup, sources, report);
}

void BackupDocuments(const QString& backup, const QStringList& sources, CopyReport& report) {
    const QString folder = DocumentsFolder(backup);
    // The old documents and list go first, so a backup whose entries link to no document holds
    // neither.
    QDir(folder).removeRecursively();
    QFile::remove(DocumentsList(backup));
    if (sources.isEmpty())
        return;
    if (!QDir().mkpath(folder)) {
        report.failures.append(
            QStringLiteral("No se puede crear la carpeta «%1».").arg(Shown(folder)));
        return;
    }
    QJsonArray list;
    int number = 0;
    for (const QString& from : sources) {
        // A source that is not a regular file is noted as missing rather than failed, and it does
        // not use a number.
        if (!QFileInfo(from).isFile()) {
            report.missingDocuments.append(Shown(from));
            continue;
        }
        // Numbered, since documents of different folders may share a name.
        const QString name = QString::number(++number) + u'_' + QFileInfo(from).fileName();
        try {
            CopyPlainFile(from, QDir(folder).filePath(name));
        } catch (const data::EngineError& e) {
            report.failures.append(e.text());
            continue;
        }
        // Only documents actually copied enter the list and the count.
        list.append(QJsonObject{{CopyKey, name}, {FromKey, from}});
        ++report.documents;
    }
    const QString listPath = DocumentsList(backup);
    // The list is first written whole to "<list>.nuevo" and flushed, then copied onto the real
    // name.
    const QString temporary = listPath + QStringLiteral(".nuevo");
    QFile out(temporary);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(QJsonDocument(QJsonObject{{QStringLiteral("documentos"), list}}).toJson()) < 0 ||
        !out.flush()) {
        report.failures.append(QStringLiteral("No se puede escribir «%1».").arg(Shown(listPath)));
        return;
    }
    out.close();
    try {
        CopyPlainFile(temporary, listPath);
    } catch (const data::EngineError& e) {
        report.failures.append(e.text());
    }
    QFile::remove(temporary);
}

DocumentsRestored RestoreDocuments(const QString& backup) {
    DocumentsRestored restored;
    const QString listPath = DocumentsList(backup);
    // A backup with no list has nothing to restore; this is not a failure.
    if (!QFileInfo::exists(listPath))
        return restored;
    const QString folder = DocumentsFolder(backup);
    QFile in(listPath);
    struct Item {
        QString copy, from;
    };
    QList<Item> items;
    // A list of 16 MiB or more, or one that cannot be opened, is treated as damaged without being
    // read.
    bool sound = in.size() < (qint64(16) << 20) && in.open(QIODevice::ReadOnly);
    QJsonParseError error{};
    const QJsonDocument json =
        sound ? QJsonDocument::fromJson(in.readAll(), &error) : QJsonDocument();
    // The document must be an object with exactly one key, "documentos", holding an array.
    sound = sound && error.error == QJsonParseError::NoError && json.isObject() &&
            json.object().size() == 1 &&
            json.object().value(QStringLiteral("documentos")).isArray();
    if (sound) {
        for (const QJsonValue& value :
             json.object().value(QStringLiteral("documentos")).toArray()) {
            // A value that is not an object gives an empty object here, which the size check below
            // refuses.
            const QJsonObject o = value.toObject();
            const QString copy = o.value(CopyKey).toString();
            const QString from = o.value(FromKey).toString();
            // Only a plain name of the documents folder and a whole absolute path: nothing in
            // the list leads a document anywhere else.
            if (!value.isObject() || o.size() != 2 || !o.value(CopyKey).isString() ||
                !o.value(FromKey).isString() || !plainName(copy) || from.contains(QChar(0)) ||
                !QDir::isAbsolutePath(from) || QDir::cleanPath(from) != from || from == u"/") {
                // A single bad item refuses the whole list. Items are only collected here, so no
                // document has been touched yet.
                sound = false;
                break;
            }
            items.append({copy, from});
        }
    }
    if (!sound) {
        restored.failures.append(
            QStringLiteral("La lista de documentos «%1» está dañada o no es de Hacendo: no se ha "
                           "devuelto ningún documento.")
                .arg(Shown(listPath)));
        return restored;
    }
    // Each item stands alone: a failure adds its line and the next item is still tried.
    for (const Item& item : items) {
        const QString copy = QDir(folder).filePath(item.copy);
        const QFileInfo there(item.from);
        try {
            if (!QFileInfo(copy).isFile())
                throw data::EngineError(data::EngineError::IoError,
                                        QStringLiteral("Falta «%1» en la copia.").arg(Shown(copy)));
            // A missing place gets its parent folders made before the copy goes there.
            if (!there.exists()) {
                if (!QDir().mkpath(there.absolutePath()))
                    throw data::EngineError(data::EngineError::IoError,
                                            QStringLiteral("No se puede crear la carpeta «%1».")
                                                .arg(Shown(there.absolutePath())));
                CopyPlainFile(copy, item.from);
                ++restored.placed;
            } else if (there.isFile() && sameBytes(copy, item.from)) {
                ++restored.alreadyThere;
            } else {
                const QString beside = besideName(item.from);
                CopyPlainFile(copy, beside);
                restored.keptBoth.append(
                    QStringLiteral("«%1» ya existía y es distinto: se conserva, y el de la copia "
                                   "queda como «%2».")
                        .arg(Shown(item.from), Shown(beside)));
            }
        } catch (const data::EngineError& e) {
            restored.failures.append(e.text());
        }
    }
    return restored;
}

QString DocumentsRestoredText(const DocumentsRestored& restored) {
    // placed and alreadyThere give no text; only keptBoth and failures do, separated by a blank
    // line.
    QStringList parts;
    if (!restored.keptBoth.isEmpty())
        parts.append(QStringLiteral("Algunos documentos de la copia no se han puesto en su "
                                    "sitio porque allí hay otro archivo:\n\n") +
                     restored.keptBoth.join(u'\n'));
    if (!restored.failures.isEmpty())
        parts.append(QStringLiteral("No se han podido devolver algunos documentos:\n\n") +
                     restored.failures.join(u'\n'));
    return parts.join(QStringLiteral("\n\n"));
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
    // Spanish agreement: one failure gives "No se ha podido copiar este archivo", two or more give
    // "No se han podido copiar estos archivos".
    return QStringLiteral("No se ha%1 podido copiar %2:\n\n%3")
        .arg(report.failures.size() > 1 ? QStringLiteral("n") : QString(),
             report.failures.size() > 1 ? QStringLiteral("estos archivos")
                                        : QStringLiteral("este archivo"),
             report.failures.join(u'\n'));
}

} // namespace hacendo::maintenance
