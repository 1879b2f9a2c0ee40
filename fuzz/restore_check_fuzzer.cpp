// The restore's check fed with backup files made from the fuzzer's input: one file of the
// backup (a company file, the template, the shared file or the version 1.5 file) replaced by
// the input's bytes, or by a sound file of its kind with bytes changed or statements run on it.
// Whatever the backup holds, the restore refuses it and leaves the data folder as it was, or
// accepts it and the program can then open every file it restored.
#include "FuzzFolder.h"

#include "data/Companies.h"
#include "data/CompanyFile.h"
#include "data/DataFolder.h"
#include "data/Database.h"
#include "maintenance/Restore.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QMap>
#include <iterator>

using namespace hacendo;

namespace {

const QString Names[] = {data::CompanyOneFile, data::SharedFile, data::TemplateFile,
                         QStringLiteral("emp2.mdb"), QStringLiteral("hac2.mdb")};

// Statements a backup from elsewhere may have run on a file.
const char* const Changes[] = {
    "DELETE FROM EMPRESAS",
    "CREATE TABLE usuarios (nombre TEXT)",
    "CREATE TRIGGER t AFTER INSERT ON apuntes BEGIN DELETE FROM hisapun; END",
    "CREATE VIEW v AS SELECT 1",
    "DROP TABLE apuntes",
    "DELETE FROM CONFIG",
    "CREATE INDEX i ON apuntes (nomconcep)",
    "ALTER TABLE apuntes DROP COLUMN path",
    "CREATE TABLE otra (x)",
    "UPDATE apuntes SET importe = 1e308",
    "UPDATE recuento_libros SET filas = filas + 7",
    "DROP TRIGGER recuento_apuntes_alta",
    "CREATE TRIGGER recuento_hisapun_alta AFTER INSERT ON apuntes BEGIN DELETE FROM hisapun; END",
};

struct Setup {
    QString data = fuzz::Folder(QStringLiteral("datos"));
    QString backup = fuzz::Folder(QStringLiteral("copia"));
    QMap<QString, QByteArray> pristine; // the data folder's files
    QMap<QString, QByteArray> sound;    // a sound file of each kind

    Setup() {
        if (!data::PrepareDataFolder(data).ready)
            fuzz::Fault("data folder", data);
        for (const QString& name : QDir(data).entryList(QDir::Files))
            pristine[name] = fuzz::Bytes(QDir(data).filePath(name));
        sound[data::CompanyOneFile] = pristine[data::CompanyOneFile];
        sound[data::SharedFile] = pristine[data::SharedFile];
        sound[data::TemplateFile] = pristine[data::TemplateFile];
        sound[QStringLiteral("emp2.mdb")] = pristine[data::TemplateFile];
        sound[QStringLiteral("hac2.mdb")] = pristine[data::TemplateFile];
    }

    void reset() const {
        QDir(maintenance::StagingFolder(data)).removeRecursively();
        for (const QString& name : QDir(data).entryList(QDir::Files))
            QFile::remove(QDir(data).filePath(name));
        for (const QString& name : QDir(data).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(QDir(data).filePath(name)).removeRecursively();
        for (auto it = pristine.begin(); it != pristine.end(); ++it)
            fuzz::Write(QDir(data).filePath(it.key()), it.value());
        for (const QString& name : QDir(backup).entryList(QDir::Files))
            QFile::remove(QDir(backup).filePath(name));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static const Setup s;
    s.reset();
    fuzz::Input in(bytes, size);
    const QString name = Names[in.byte() % 5];
    const QString file = QDir(s.backup).filePath(name);
    // The rest of a sound backup beside it.
    for (const QString& other : {data::CompanyOneFile, data::SharedFile, data::TemplateFile})
        fuzz::Write(QDir(s.backup).filePath(other), s.sound[other]);
    const uint8_t mode = in.byte();
    if (mode < 48) {
        fuzz::Write(file, in.rest());
    } else {
        fuzz::Write(file, s.sound[name]);
        if (mode & 1) {
            try {
                auto db = data::Database::OpenDatabase(file);
                db->connection()->exec(
                    QString::fromLatin1(Changes[in.byte() % std::size(Changes)]));
            } catch (const data::EngineError&) {
            }
        }
        QByteArray b = fuzz::Bytes(file);
        const int damage = in.byte() % 4;
        for (int i = 0; i < damage; ++i)
            b[qsizetype(in.word() % uint32_t(b.size()))] = char(in.byte());
        fuzz::Write(file, b);
    }

    bool accepted = true;
    try {
        maintenance::PrepareRestore(s.backup + u'/', s.data, QDate(2026, 12, 11));
    } catch (const data::EngineError&) {
        accepted = false;
    }
    if (!accepted) {
        for (auto it = s.pristine.begin(); it != s.pristine.end(); ++it) {
            if (fuzz::Bytes(QDir(s.data).filePath(it.key())) != it.value())
                fuzz::Fault("a refused restore changed a file", it.key());
        }
        return 0;
    }
    maintenance::ApplyRestore(s.data);
    // Every file put in place serves the program.
    try {
        auto shared = data::Database::OpenDatabase(QDir(s.data).filePath(data::SharedFile));
        if (const QStringList problems = data::CheckSharedFile(*shared); !problems.isEmpty())
            fuzz::Fault("restored shared file refused", problems.join(u"; "));
        for (const QString& company : {data::CompanyOneFile, QStringLiteral("emp2.mdb")}) {
            const QString path = QDir(s.data).filePath(company);
            if (QFile::exists(path))
                data::OpenCompanyFile(path, nullptr);
        }
        data::CheckTemplateFile(QDir(s.data).filePath(data::TemplateFile));
    } catch (const data::EngineError& e) {
        fuzz::Fault("restored file refused", e.text());
    }
    return 0;
}
