/*
 * Keeps the EMPRESAS table of the shared file and the company files in the data folder in step.
 * Adding copies the template to a ".nuevo" name and flushes it to disk, inserts the row inside a
 * transaction, hard-links the copy to the company's name, syncs the folder, commits, and only then
 * drops the ".nuevo" name. Deleting first links a ".borrado" name to the file, commits the row's
 * removal, and then removes the file and its second name. Every add and delete first runs
 * CleanUnfinishedCompanyChanges, which uses the same twin names to finish or undo whatever an
 * interrupted change left behind.
 */
#include "data/Companies.h"

#include "data/CompanyFile.h"
#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/FileSync.h"
#include "data/Schema.h"
#include "data/SystemErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace hacendo::data {

namespace {

const QString AddingSuffix = QStringLiteral(".nuevo");
const QString DeletingSuffix = QStringLiteral(".borrado");

// Path as shown in messages, with the platform's separators.
QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Path in the local file-name encoding, for the POSIX calls.
QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// True when EMPRESAS has a row with this code; the code is passed as a bound parameter.
bool isListed(Database& shared, int code) {
    Recordset rs =
        shared.OpenRecordset(QStringLiteral("SELECT codigo FROM EMPRESAS WHERE codigo = ?"),
                             RecordsetType::Default, {code});
    return !rs.Eof();
}

// True when both names are plain files (never links to elsewhere) and name the same file.
bool twins(const QString& a, const QString& b) {
    // lstat does not follow symbolic links, so a link never counts. A matching device and inode
    // means the two names are hard links to one file, as emp5.mdb and emp5.mdb.nuevo are after
    // placeCopy has linked them.
    struct stat first {
    }, second{};
    return ::lstat(encoded(a).constData(), &first) == 0 &&
           ::lstat(encoded(b).constData(), &second) == 0 && S_ISREG(first.st_mode) &&
           S_ISREG(second.st_mode) && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// lstat, so a dangling symbolic link still counts as present.
bool existsAtAll(const QString& path) {
    struct stat st {};
    return ::lstat(encoded(path).constData(), &st) == 0;
}

// The failure is reported as an IoError carrying the system's own text for the errno value.
EngineError writeError(const QString& path, int error) {
    return EngineError(EngineError::IoError,
                       QStringLiteral("No se ha podido escribir el archivo «%1»: %2.")
                           .arg(shown(path), SystemErrorText(error)));
}

EngineError fileInTheWay(const QString& path, int code) {
    return EngineError(
        EngineError::DatabaseExists,
        QStringLiteral("No se puede crear la empresa %1: ya hay un archivo «%2» en la carpeta de "
                       "datos, aunque la empresa %1 no está en la lista. Para no perder lo que "
                       "pueda guardar, Hacendo no lo sustituye: llévelo a otra carpeta o cámbiele "
                       "el nombre, y vuelva a añadir la empresa.")
            .arg(QString::number(code), shown(path)));
}

// Copies the template to a new file of that name, flushed to the disk. The name must be
// free: a file that is already there is never written over.
void copyTemplate(const QString& from, const QString& to) {
    // With NewOnly the open fails when the name already exists. The template is copied in 64 KiB
    // blocks, and an empty read before the end counts as a failure. flush and fsync put the bytes
    // on disk before the file is given any other name. errno is saved before close can change it,
    // a partial copy is removed, and an errno of 0 is reported as EIO.
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        throw EngineError(EngineError::IoError,
                          QStringLiteral("No se puede leer la plantilla «%1».").arg(shown(from)));
    }
    QFile target(to);
    // The new file is readable by whom the user's umask lets read it, like every file the
    // program makes.
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw writeError(to, errno);
    bool written = true;
    while (written && !source.atEnd()) {
        const QByteArray block = source.read(1 << 16);
        written = !block.isEmpty() && target.write(block) == block.size();
    }
    written = written && target.flush() && ::fsync(target.handle()) == 0;
    const int error = errno;
    target.close();
    if (!written || target.error() != QFileDevice::NoError) {
        QFile::remove(to);
        throw writeError(to, error ? error : EIO);
    }
}

// Gives the new file its company's name without ever replacing a file. A hard link keeps the
// copy's own name beside it as the twin that marks an add under way; where the file system
// has no hard links the copy is moved instead. True when it was linked.
bool placeCopy(const QString& copy, const QString& final, int code) {
    // link fails with EEXIST when the final name exists, so nothing is ever replaced. For file
    // systems that refuse hard links (EPERM, EOPNOTSUPP, EMLINK), the fallback is renameat2 with
    // RENAME_NOREPLACE, which also refuses to overwrite; after such a move no twin is left.
    if (::link(encoded(copy).constData(), encoded(final).constData()) == 0)
        return true;
    int error = errno;
    if (error == EPERM || error == EOPNOTSUPP || error == EMLINK) {
        if (::renameat2(AT_FDCWD, encoded(copy).constData(), AT_FDCWD, encoded(final).constData(),
                        RENAME_NOREPLACE) == 0)
            return false;
        error = errno;
    }
    if (error == EEXIST)
        throw fileInTheWay(final, code);
    throw writeError(final, error);
}

// Rollback errors are swallowed, so a cleanup path never hides the exception that brought it
// there.
void rollback(Database& db) {
    try {
        if (db.InTransaction())
            db.Rollback();
    } catch (const EngineError&) {
        // Closing or the next start rolls the transaction back all the same.
    }
}

} // namespace

// A damaged or foreign file is reported alone, without the table checks. fieldsOf compares the
// first names case-insensitively and adds at most one problem per table. The emptiness of EMPRESAS
// is checked only once its two fields are known to be in place, because ListCompanies reads them
// by position.
QStringList CheckSharedFile(Database& shared) {
    const QString problem = OutsideFileProblem(shared, schema::SchemaOwner::Shared);
    if (!problem.isEmpty())
        return {problem};
    QStringList problems;
    try {
        Connection& c = *shared.connection();
        // The fields that windows and the login read by position, first and second.
        auto fieldsOf = [&](const QString& table, const QStringList& wanted) {
            const TableInfo* info = c.tableInfo(table);
            if (!info)
                return false;
            for (int i = 0; i < wanted.size(); ++i) {
                if (size_t(i) >= info->columns.size() ||
                    info->columns[size_t(i)].name.compare(wanted[i], Qt::CaseInsensitive) != 0) {
                    problems.append(
                        QStringLiteral("la tabla «%1» no tiene los campos %2 en este orden")
                            .arg(table, QStringLiteral("«") + wanted.join(QStringLiteral("», «")) +
                                            QStringLiteral("»")));
                    return false;
                }
            }
            return true;
        };
        if (!c.tableInfo(QStringLiteral("EMPRESAS"))) {
            problems.append(QStringLiteral("le falta la tabla «EMPRESAS»"));
        } else if (fieldsOf(QStringLiteral("EMPRESAS"),
                            {QStringLiteral("codigo"), QStringLiteral("nombre")}) &&
                   ListCompanies(shared).isEmpty()) {
            problems.append(QStringLiteral("la tabla «EMPRESAS» no tiene ninguna empresa"));
        }
        // A missing users table is made at start-up; one without its fields locks everyone out.
        fieldsOf(QStringLiteral("usuarios"),
                 {QStringLiteral("usuario"), QStringLiteral("contraseña")});
    } catch (const EngineError& e) {
        problems.append(QStringLiteral("está dañado o no se puede leer (%1)").arg(e.text()));
    }
    return problems;
}

// Reads the table whole, with field 0 as the code and field 1 as the name; CheckSharedFile makes
// sure that order holds.
QList<ListedCompany> ListCompanies(Database& shared) {
    QList<ListedCompany> companies;
    Recordset rows = shared.OpenRecordset(QStringLiteral("EMPRESAS"), RecordsetType::ForwardOnly);
    for (; !rows.Eof(); rows.MoveNext())
        companies.append({int(rows.Fields(0).Integer()), rows.Fields(1).Text()});
    return companies;
}

QString CompanyName(Database& shared, int code) {
    Recordset rows = shared.OpenRecordset(
        QStringLiteral("SELECT nombre FROM EMPRESAS WHERE codigo = ") + QString::number(code));
    return rows.Eof() ? QString() : rows.Fields(0).Text();
}

// The limit counts the trimmed name's UTF-16 units (QString::size). For example, "  Acme  " is
// stored as "Acme", and an update that touches zero rows means no company has the code.
void RenameCompany(Database& shared, int code, const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        throw EngineError(EngineError::Other,
                          QStringLiteral("Escriba el nombre de la empresa %1.").arg(code));
    }
    if (trimmed.size() > 25) {
        throw EngineError(EngineError::Other,
                          QStringLiteral("El nombre de una empresa tiene como mucho 25 letras; "
                                         "«%1» tiene %2.")
                              .arg(trimmed)
                              .arg(trimmed.size()));
    }
    if (shared.Execute(QStringLiteral("UPDATE EMPRESAS SET nombre = ? WHERE codigo = ?"),
                       {trimmed, code}) == 0) {
        throw EngineError(EngineError::Other,
                          QStringLiteral("No hay ninguna empresa con el código %1.").arg(code));
    }
}

// Example: with companies 1 and 7 listed this gives 8; with only company 1 it gives 2. A result of
// at least 2 follows the rule that AddCompany refuses lower codes, and a highest code equal to
// INT_MAX is refused.
int NextCompanyCode(Database& shared) {
    Recordset rs = shared.OpenRecordset(QStringLiteral("SELECT MAX(codigo) FROM EMPRESAS"));
    const qint64 next = rs.Fields(0).Integer() + 1;
    if (next > std::numeric_limits<int>::max()) {
        throw EngineError(EngineError::Other,
                          QStringLiteral("No quedan códigos libres para una empresa nueva."));
    }
    return int(std::max<qint64>(next, 2));
}

void AddCompany(Database& shared, const QString& folder, int code, const QString& name) {
    const QDir dir(folder);
    // Codes below 2 are refused, so company 1's name is never used for a new file.
    if (code < 2) {
        throw EngineError(EngineError::Other,
                          QStringLiteral("El código %1 no vale para una empresa nueva.").arg(code));
    }
    // Cleaning first removes leftovers of an interrupted add for this same code, which would
    // otherwise block it as a file in the way.
    CleanUnfinishedCompanyChanges(shared, folder);
    if (isListed(shared, code)) {
        throw EngineError(EngineError::DuplicateKey,
                          QStringLiteral("Ya existe la empresa %1.").arg(code));
    }
    const QString final = dir.filePath(CompanyFileName(code));
    if (existsAtAll(final))
        throw fileInTheWay(final, code);
    const QString templateFile = dir.filePath(TemplateFile);
    // The template is checked before any file is made, so a bad template leaves the folder
    // untouched.
    CheckTemplateFile(templateFile);

    const QString copy = final + AddingSuffix;
    copyTemplate(templateFile, copy);
    // Tells the handler below whether the company's name was made by this add, and so may be
    // removed.
    bool placed = false;
    try {
        shared.BeginTrans();
        Recordset companies =
            shared.OpenRecordset(QStringLiteral("EMPRESAS"), RecordsetType::Dynaset);
        companies.AddNew();
        companies.Fields(0).SetValue(code);
        companies.Fields(1).SetValue(name);
        companies.Update();
        // The file takes its name before the row is committed: until the commit, a crash
        // leaves the twin pair without a row, which the next change removes.
        placeCopy(copy, final, code);
        placed = true;
        // The folder is synced so the new name is on disk before the row is committed; if that
        // fails, the add is undone.
        if (!SyncDirectory(folder))
            throw writeError(folder, errno);
        shared.CommitTrans();
    } catch (const EngineError&) {
        rollback(shared);
        if (placed)
            QFile::remove(final); // made just now from the copy
        QFile::remove(copy);
        throw;
    }
    // Once committed, the row and the file agree; only the marker name is left to drop, and the
    // result of this last sync is not checked.
    QFile::remove(copy);
    SyncDirectory(folder);
}

void DeleteCompany(Database& shared, const QString& folder, int code) {
    // Company 1 is refused before any file or row is touched.
    if (code == 1) {
        throw EngineError(EngineError::Other, QStringLiteral("La empresa 1 no se puede borrar."));
    }
    CleanUnfinishedCompanyChanges(shared, folder);
    const QDir dir(folder);
    const QString final = dir.filePath(CompanyFileName(code));
    const QString twin = final + DeletingSuffix;
    // The twin marks the file as being deleted, so that a crash once the row is gone still
    // lets the next change remove it.
    const bool marked = ::link(encoded(final).constData(), encoded(twin).constData()) == 0;
    if (marked)
        SyncDirectory(folder);
    int deleted = 0;
    try {
        shared.BeginTrans();
        deleted = shared.Execute(QStringLiteral("DELETE FROM EMPRESAS WHERE codigo = ?"), {code});
        // The row's removal is committed only when exactly one row went; with zero rows it is
        // rolled back and the delete is refused below, leaving the file alone.
        if (deleted == 1)
            shared.CommitTrans();
        else
            rollback(shared);
    } catch (const EngineError&) {
        rollback(shared);
        if (marked)
            QFile::remove(twin);
        throw;
    }
    if (deleted != 1) {
        if (marked)
            QFile::remove(twin);
        throw EngineError(EngineError::NoCurrentRecord,
                          QStringLiteral("La empresa %1 ya no está en la lista de empresas; no se "
                                         "ha borrado ningún archivo.")
                              .arg(code));
    }
    // A file that is already gone counts as removed. When the remove fails, the twin is kept, so
    // the next cleanup, finding two linked names and no row, removes both.
    const bool removed = !existsAtAll(final) || QFile::remove(final);
    if (removed && marked)
        QFile::remove(twin);
    SyncDirectory(folder);
    if (!removed) {
        throw EngineError(EngineError::IoError,
                          QStringLiteral("La empresa %1 se ha borrado, pero no se ha podido "
                                         "borrar su archivo «%2».")
                              .arg(QString::number(code), shown(final)));
    }
}

// The pattern takes a code of 1 to 9 digits with no leading zero, and the code must give back
// exactly the same name through CompanyFileName. Codes below 2 are skipped, so company 1's file is
// never touched. Example: emp5.mdb.nuevo and emp5.mdb sharing one inode with no row 5 both go; if
// company 5 is listed, only the ".nuevo" name goes; a lone twin, or one that is a different file
// from emp5.mdb, is removed on its own.
void CleanUnfinishedCompanyChanges(Database& shared, const QString& folder) {
    static const QRegularExpression companyFile(QStringLiteral("^emp([1-9][0-9]{0,8})\\.mdb$"));
    const QDir dir(folder);
    const QStringList leftovers = dir.entryList(
        {QStringLiteral("emp*.mdb") + AddingSuffix, QStringLiteral("emp*.mdb") + DeletingSuffix},
        QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive);
    bool changed = false;
    for (const QString& name : leftovers) {
        // The name without its last suffix, for example "emp5.mdb" from "emp5.mdb.borrado".
        const QString finalName = name.left(name.lastIndexOf(u'.'));
        const QRegularExpressionMatch match = companyFile.match(finalName);
        if (!match.hasMatch())
            continue;
        const int code = match.captured(1).toInt();
        if (code < 2 || CompanyFileName(code) != finalName)
            continue;
        const QString twin = dir.filePath(name);
        const QString final = dir.filePath(finalName);
        if (twins(twin, final) && !isListed(shared, code))
            changed |= QFile::remove(final);
        changed |= QFile::remove(twin);
    }
    if (changed)
        SyncDirectory(folder);
}

} // namespace hacendo::data
