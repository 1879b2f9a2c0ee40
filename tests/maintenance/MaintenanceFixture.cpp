#include "MaintenanceFixture.h"

#include "data/DataFolder.h"
#include "data/Database.h"

#include <QFile>
#include <gtest/gtest.h>

namespace hacendo::test {

QByteArray Bytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

qint64 RowCount(const QString& file, const QString& table) {
    auto db = data::Database::OpenDatabase(file);
    data::Recordset rs = db->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    return rs.Fields(0).Integer();
}

void AddEntries(const QString& file, int count, const QString& description) {
    auto db = data::Database::OpenDatabase(file);
    db->connection()->exec(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                       "?1) INSERT INTO apuntes SELECT (SELECT IFNULL(MAX(apunte), 0) FROM "
                       "apuntes) + i, date('2004-01-01', '+' || (i % 3000) || ' days'), 'LUZ', "
                       "?2 || ' ' || i, i * 100, i, 'G', '' FROM n"),
        {count, description});
}

void MakeCompanyFile(const TempFolder& folder, const QString& name) {
    ASSERT_TRUE(QFile::copy(folder.file(data::TemplateFile), folder.file(name)));
}

} // namespace hacendo::test
