/*
 * Builds a fake handheld for tests: a temporary folder named in the HACENDO_DEVICE environment
 * variable while the object lives, holding one database file with the entries table mobapun and a
 * concepts table seeded with one row. The constructor creates the file. record, count and concepts
 * each open their own connection to that file. The destructor puts the variable back as it was, or
 * unsets it.
 */
#include "HandheldFixture.h"

#include "data/Database.h"

#include <QDir>
#include <gtest/gtest.h>

namespace hacendo::test {

Handheld::Handheld() : m_previous(qgetenv("HACENDO_DEVICE")) {
    qputenv("HACENDO_DEVICE", QFile::encodeName(m_folder.path()));
    // The database sits under the subfolder that matches HandheldPath, with its backslashes turned
    // into separators of this folder.
    QDir().mkpath(
        QDir(m_folder.path()).filePath(QStringLiteral("Archivos de Programa/Hacendo Mobile")));
    auto db = data::Database::CreateDatabase(file());
    db->connection()->exec(QStringLiteral(
        "CREATE TABLE mobapun (apunte INTEGER, fecha DATE, concepto TEXT, descripcion TEXT, "
        "importe DOUBLE, tipo TEXT)"));
    db->connection()->exec(
        QStringLiteral("CREATE TABLE conceptos (Codigo TEXT, Descripcion TEXT)"));
    // The seeded concept shows whether sending replaces the handheld's copy: after an insert the
    // entries tests expect only the desktop's concepts, without this one.
    db->connection()->exec(QStringLiteral("INSERT INTO conceptos VALUES ('VIEJ', 'Viejo')"));
}

// A null m_previous is taken to mean the variable was not set before, so it is removed rather than
// set to an empty value.
Handheld::~Handheld() {
    if (m_previous.isNull())
        qunsetenv("HACENDO_DEVICE");
    else
        qputenv("HACENDO_DEVICE", m_previous);
}

QString Handheld::file() const {
    return QDir(m_folder.path())
        .filePath(QStringLiteral("Archivos de Programa/Hacendo Mobile/Dinerix.cdb"));
}

void Handheld::record(qint64 number, const QString& date, const QString& conceptCode,
                      const QString& description, double amount, const QString& kind) {
    auto db = data::Database::OpenDatabase(file());
    db->connection()->exec(QStringLiteral("INSERT INTO mobapun VALUES (?, ?, ?, ?, ?, ?)"),
                           {number, date, conceptCode, description, amount, kind});
}

qint64 Handheld::count(const QString& table) const {
    auto db = data::Database::OpenDatabase(file());
    // The table name is pasted into the query unquoted, so callers pass only a fixed table name.
    data::Recordset rs = db->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    return rs.Fields(0).Integer();
}

QStringList Handheld::concepts() const {
    auto db = data::Database::OpenDatabase(file());
    QStringList out;
    for (data::Recordset rs =
             db->OpenRecordset(QStringLiteral("SELECT * FROM conceptos ORDER BY 1"));
         !rs.Eof(); rs.MoveNext())
        out.append(rs.Fields(0).Text() + u'|' + rs.Fields(1).Text());
    return out;
}

} // namespace hacendo::test
