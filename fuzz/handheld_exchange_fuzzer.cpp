// The handheld exchange fed with handheld files made from the fuzzer's input: either a
// handheld table of any values (numbers of any size, texts, blobs, nulls), perhaps with a
// trigger or a view or a few damaged bytes, or the file's bytes as they come. Whatever the file
// holds, the exchange brings it over, reads it, posts it and sends back, or refuses it; the
// desktop file stays sound, every amount posted is one the program can store, and a refused
// insert posts nothing and leaves the handheld's entries on the handheld.
#include "FuzzFolder.h"

#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/Money.h"
#include "handheld/DeviceLink.h"
#include "handheld/HandheldEntries.h"

#include <QDir>
#include <QFile>
#include <cstring>

using namespace hacendo;

namespace {

const QString HandheldPath = QStringLiteral("\\Archivos de Programa\\Hacendo Mobile\\Dinerix.cdb");

struct Setup {
    QString data = fuzz::Folder(QStringLiteral("datos"));
    QString device = fuzz::Folder(QStringLiteral("pda"));
    QString desktop;
    QString handheld;
    QByteArray pristine;

    Setup() {
        if (!data::PrepareDataFolder(data).ready)
            fuzz::Fault("data folder", data);
        desktop = QDir(data).filePath(data::CompanyOneFile);
        pristine = fuzz::Bytes(desktop);
        qputenv("HACENDO_DEVICE", QFile::encodeName(device));
        const QString folder =
            QDir(device).filePath(QStringLiteral("Archivos de Programa/Hacendo Mobile"));
        QDir().mkpath(folder);
        handheld = QDir(folder).filePath(QStringLiteral("Dinerix.cdb"));
    }
};

QVariant valueFrom(fuzz::Input& in) {
    switch (in.byte() % 6) {
    case 0:
        return QVariant();
    case 1:
        return qlonglong(qint32(in.word()));
    case 2: {
        const QByteArray raw = in.bytes(8).leftJustified(8, '\0');
        double d;
        std::memcpy(&d, raw.constData(), sizeof d);
        return d;
    }
    case 3:
        return QString::fromUtf8(in.bytes(in.byte() % 24));
    case 4:
        return in.bytes(in.byte() % 8); // a blob
    default: {
        // A date, mostly well formed.
        return QStringLiteral("%1-%2-%3")
            .arg(in.word() % 12000)
            .arg(in.byte() % 14, 2, 10, QLatin1Char('0'))
            .arg(in.byte() % 33, 2, 10, QLatin1Char('0'));
    }
    }
}

void makeHandheld(const Setup& s, fuzz::Input& in) {
    QFile::remove(s.handheld);
    QFile::remove(s.handheld + QStringLiteral("-journal"));
    {
        auto db = data::Database::CreateDatabase(s.handheld);
        data::Connection& c = *db->connection();
        static const char* const types[] = {"INTEGER", "DATE", "TEXT", "TEXT",
                                            "DOUBLE",  "TEXT", ""};
        QStringList fields;
        const int count = 4 + in.byte() % 4; // sometimes too few fields
        for (int i = 0; i < count; ++i)
            fields.append(QStringLiteral("c%1 %2").arg(i).arg(QLatin1String(types[in.byte() % 7])));
        c.exec(QStringLiteral("CREATE TABLE mobapun (%1)").arg(fields.join(u", ")));
        c.exec(QStringLiteral("CREATE TABLE conceptos (Codigo TEXT, Descripcion TEXT)"));
        const int rows = in.byte() % 6;
        for (int r = 0; r < rows; ++r) {
            QVariantList values;
            for (int i = 0; i < count; ++i)
                values.append(valueFrom(in));
            c.exec(QStringLiteral("INSERT INTO mobapun VALUES (%1)")
                       .arg(QStringList(count, QStringLiteral("?")).join(u", ")),
                   values);
        }
        const uint8_t extra = in.byte();
        if (extra == 1)
            c.exec(QStringLiteral(
                "CREATE TRIGGER t AFTER INSERT ON conceptos BEGIN DELETE FROM mobapun; END"));
        if (extra == 2)
            c.exec(QStringLiteral("CREATE VIEW v AS SELECT * FROM mobapun"));
    }
    // A few damaged bytes.
    QByteArray bytes = fuzz::Bytes(s.handheld);
    const int damage = in.byte() % 4;
    for (int i = 0; i < damage && !bytes.isEmpty(); ++i)
        bytes[qsizetype(in.word() % uint32_t(bytes.size()))] = char(in.byte());
    fuzz::Write(s.handheld, bytes);
}

qint64 journalCount(data::Database& db) {
    return db.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM apuntes")).Fields(0).Integer();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Setup s;
    fuzz::Input in(data, size);
    fuzz::Write(s.desktop, s.pristine);
    if (in.byte() < 32)
        fuzz::Write(s.handheld, in.rest());
    else
        makeHandheld(s, in);

    const int r =
        handheld::DEVICETODESKTOP(s.desktop, QStringLiteral("mobapun.."), 0, -1, HandheldPath);
    if (r == handheld::DeviceOk) {
        auto db = data::Database::OpenDatabase(s.desktop);
        const qint64 before = journalCount(*db);
        const QByteArray handheldBefore = fuzz::Bytes(s.handheld);
        try {
            for (const handheld::HandheldEntry& e : handheld::ReadHandheldEntries(*db)) {
                if (!money::StorableAmount(e.amount))
                    fuzz::Fault("amount read", QString::number(e.amount));
            }
            handheld::InsertHandheldEntries(*db, s.desktop, money::Currency{}, HandheldPath);
        } catch (const data::EngineError&) {
            if (journalCount(*db) != before)
                fuzz::Fault("a refused insert posted entries", s.desktop);
            if (fuzz::Bytes(s.handheld) != handheldBefore)
                fuzz::Fault("a refused insert changed the handheld", s.handheld);
        }
        data::Recordset widest = db->OpenRecordset(
            QStringLiteral("SELECT max(abs(importe)), max(abs(euro)) FROM apuntes"));
        for (int i = 0; i < 2; ++i) {
            if (!widest.Fields(i).IsNull() && !money::StorableAmount(widest.Fields(i).Number()))
                fuzz::Fault("amount stored", QString::number(widest.Fields(i).Number()));
        }
    }
    if (fuzz::QuickCheck(s.desktop) != u"ok")
        fuzz::Fault("desktop damaged", fuzz::QuickCheck(s.desktop));
    return 0;
}
