/*
 * Decides whether a file can serve as a company file, as the template for new companies, or as any
 * outside file, by comparing its tables with the layouts in schema::CompanyTables and by asking
 * SQLite to check its pages. OpenCompanyFile keeps a strict order: open, refuse a file with
 * foreign objects before anything in it runs or changes, add the path fields, run the full check,
 * and set up the book counts only when the file can be written. CheckTemplateFile wraps the same
 * check for AddCompany, OutsideFileProblem serves the shared file, and CannotSaveReason reads file
 * and folder permissions.
 */
#include "data/CompanyFile.h"

#include "data/BookCounts.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "data/Upgrades.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace hacendo::data {

namespace {

// Absolute path with the platform's separators, for messages.
QString shown(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// The rows a statement gives, as text; "ok" for a sound file when it is an integrity check.
QString answer(Connection& c, const QString& sql) {
    Statement st = c.prepare(sql);
    QStringList lines;
    while (st.step())
        lines.append(st.value(0, FieldKind::Text).toString());
    return lines.join(u' ');
}

// The fields the table lacks, or one out of place: windows read fields by position.
void checkFields(const schema::TableLayout& wanted, const TableInfo& found, CompanyFileUse use,
                 QStringList& problems) {
    // For a template whose layout gives upgradeAdds, only the fields before that index are
    // required and the later ones may be absent; every other case requires them all. For example,
    // with 6 fields and upgradeAdds 5, a template without the sixth passes.
    const int required = use == CompanyFileUse::Template && wanted.upgradeAdds >= 0
                             ? wanted.upgradeAdds
                             : int(wanted.fields.size());
    QStringList present;
    for (const ColumnInfo& column : found.columns)
        present.append(column.name);
    bool missing = false;
    for (int i = 0; i < required; ++i) {
        if (!present.contains(wanted.fields[i], Qt::CaseInsensitive)) {
            problems.append(QStringLiteral("a la tabla «%1» le falta el campo «%2»")
                                .arg(wanted.name, wanted.fields[i]));
            missing = true;
        }
    }
    // Order is checked only when nothing is missing, so each table yields either missing-field
    // problems or at most one order problem.
    if (missing)
        return;
    // Positions are compared only up to the shorter list: extra trailing columns are allowed, and
    // only the first one out of place is reported.
    for (int i = 0; i < wanted.fields.size() && i < present.size(); ++i) {
        if (present[i].compare(wanted.fields[i], Qt::CaseInsensitive) != 0) {
            problems.append(
                QStringLiteral("la tabla «%1» tiene sus campos en otro orden (el campo «%2» "
                               "debería ser el número %3)")
                    .arg(wanted.name, wanted.fields[i], QString::number(i + 1)));
            return;
        }
    }
}

} // namespace

CompanyFileCheck CheckCompanyFile(Database& db, CompanyFileUse use) {
    CompanyFileCheck result;
    QStringList& problems = result.problems;
    // A closed database gives one problem and no other check.
    if (!db.IsOpen()) {
        problems.append(QStringLiteral("el archivo está cerrado"));
        return result;
    }
    try {
        Connection& c = *db.connection();
        int found = 0;
        for (const schema::TableLayout& wanted : schema::CompanyTables()) {
            const TableInfo* table = c.tableInfo(wanted.name);
            if (!table) {
                problems.append(QStringLiteral("le falta la tabla «%1»").arg(wanted.name));
                continue;
            }
            ++found;
            checkFields(wanted, *table, use, problems);
        }
        // No company table at all replaces the list of missing tables with one problem, which says
        // whether the file is simply empty.
        if (found == 0) {
            problems =
                QStringList{QFileInfo(db.Name()).size() == 0
                                ? QStringLiteral("el archivo está vacío")
                                : QStringLiteral("no tiene ninguna de las tablas de una empresa")};
        } else if (const QStringList foreign =
                       schema::ForeignObjects(c.db(), schema::SchemaOwner::Company);
                   !foreign.isEmpty()) {
            // Nothing of a file from elsewhere is read further.
            problems = QStringList{schema::ForeignObjectsProblem(foreign)};
            // Returning here also skips cannotSave for a foreign file.
            return result;
        } else if (problems.isEmpty()) {
            // The inner LIMIT makes the count 0 or 1, so only one row of CONFIG is read.
            if (answer(c, QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM CONFIG LIMIT 1)")) !=
                u"1")
                problems.append(QStringLiteral("la tabla «CONFIG» está vacía: le falta la fila "
                                               "con la moneda y el cambio"));
        }
        if (problems.isEmpty()) {
            // The full page check runs only for the template; opened files get just the first-page
            // reads below.
            if (use == CompanyFileUse::Template) {
                // Small enough to read whole.
                const QString check = answer(c, QStringLiteral("PRAGMA quick_check"));
                if (check != u"ok")
                    problems.append(QStringLiteral("está dañado (%1)").arg(check.left(200)));
            }
            // Each table's first page, as opening the file reads it: the whole check passes a
            // column whose collation no program knows, and the open would then refuse it.
            for (const schema::TableLayout& wanted : schema::CompanyTables())
                answer(c, QStringLiteral("SELECT count(*) FROM (SELECT * FROM %1 LIMIT 1)")
                              .arg(QuoteName(wanted.name)));
        }
    } catch (const EngineError& e) {
        problems.append(QStringLiteral("está dañado o no se puede leer (%1)").arg(e.text()));
    }
    // The save check applies only to files being opened.
    if (use == CompanyFileUse::Open)
        result.cannotSave = CannotSaveReason(db.Name());
    return result;
}

// When the file proves foreign, the exception releases the Database before the path fields are
// added.
std::unique_ptr<Database> OpenCompanyFile(const QString& path, QString* cannotSave) {
    auto db = Database::OpenDatabase(path);
    // Nothing of a file from outside runs or changes before it is known to be the program's.
    if (const QStringList foreign =
            schema::ForeignObjects(db->connection()->db(), schema::SchemaOwner::Company);
        !foreign.isEmpty()) {
        throw EngineError(EngineError::Other,
                          QStringLiteral("El archivo «%1» no sirve como archivo de empresa: %2.")
                              .arg(shown(path), schema::ForeignObjectsProblem(foreign)));
    }
    AddPathFieldApuntes(*db);
    AddPathFieldHisapun(*db);
    const CompanyFileCheck check = CheckCompanyFile(*db, CompanyFileUse::Open);
    if (!check.usable()) {
        QString text = QStringLiteral("El archivo «%1» no sirve como archivo de empresa: %2.")
                           .arg(shown(path), check.problems.join(QStringLiteral("; ")));
        // When the file is also read-only, the text says why the missing fields cannot be added.
        if (!check.cannotSave.isEmpty())
            text += QStringLiteral(" No se le pueden añadir los campos que faltan: %1.")
                        .arg(check.cannotSave);
        throw EngineError(EngineError::Other, text);
    }
    // The books' counts are made only in a file known to be the program's.
    if (check.cannotSave.isEmpty())
        KeepBookCounts(*db);
    if (cannotSave)
        *cannotSave = check.cannotSave;
    return db;
}

void CheckTemplateFile(const QString& path) {
    const QString again =
        QStringLiteral("Copie en la carpeta de datos el archivo «%1» de su última copia de "
                       "seguridad y vuelva a intentarlo.")
            .arg(QFileInfo(path).fileName());
    // A missing file or a directory gives FileNotFound, and every message tells the user to copy
    // the template back from a backup.
    if (!QFileInfo(path).isFile()) {
        throw EngineError(EngineError::FileNotFound,
                          QStringLiteral("No se puede crear la empresa: falta la plantilla «%1» "
                                         "en la carpeta de datos «%2». ")
                                  .arg(QFileInfo(path).fileName(),
                                       QDir::toNativeSeparators(QFileInfo(path).absolutePath())) +
                              again);
    }
    QStringList problems;
    // A zero-size file is refused without being opened; any error while opening is reported with
    // one general text.
    if (QFileInfo(path).size() == 0) {
        problems.append(QStringLiteral("el archivo está vacío"));
    } else {
        try {
            auto db = Database::OpenDatabase(path);
            problems = CheckCompanyFile(*db, CompanyFileUse::Template).problems;
        } catch (const EngineError&) {
            problems.append(QStringLiteral("no es una base de datos de Hacendo o está dañado"));
        }
    }
    if (!problems.isEmpty()) {
        throw EngineError(EngineError::Other,
                          QStringLiteral("No se puede crear la empresa: el archivo de plantilla "
                                         "«%1» no sirve: %2. ")
                                  .arg(shown(path), problems.join(QStringLiteral("; "))) +
                              again);
    }
}

QString OutsideFileProblem(Database& db, schema::SchemaOwner owner) {
    try {
        Connection& c = *db.connection();
        // Pages are checked first, so objects are listed only in a sound file; at most one problem
        // is returned.
        const QString check = answer(c, QStringLiteral("PRAGMA quick_check"));
        if (check != u"ok")
            return QStringLiteral("está dañado (%1)").arg(check.left(200));
        const QStringList foreign = schema::ForeignObjects(c.db(), owner);
        if (!foreign.isEmpty())
            return schema::ForeignObjectsProblem(foreign);
    } catch (const EngineError& e) {
        return QStringLiteral("está dañado o no se puede leer (%1)").arg(e.text());
    }
    return {};
}

QString CannotSaveReason(const QString& path) {
    const QFileInfo file(path);
    // A file that cannot be written counts only when it exists; the folder needs both write and
    // search permission. access() checks these against the real user and group IDs.
    if (::access(QFile::encodeName(file.absoluteFilePath()).constData(), W_OK) != 0 &&
        file.exists())
        return QStringLiteral("el archivo «%1» es de solo lectura").arg(shown(path));
    if (::access(QFile::encodeName(file.absolutePath()).constData(), W_OK | X_OK) != 0)
        return QStringLiteral("la carpeta «%1» es de solo lectura")
            .arg(QDir::toNativeSeparators(file.absolutePath()));
    return {};
}

} // namespace hacendo::data
