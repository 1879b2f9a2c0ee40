#include "IntegrityCheck.h"
#include "KillTrials.h"
#include "MaintenanceFixture.h"
#include "ScriptedMessages.h"
#include "TempFolder.h"

#include "data/BackupStore.h"
#include "data/CompanyFile.h"
#include "data/DataFolder.h"
#include "data/Database.h"
#include "maintenance/AutoBackup.h"
#include "maintenance/AutomaticBackups.h"
#include "maintenance/Backup.h"
#include "maintenance/FileCopy.h"
#include "maintenance/Restore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>

using namespace hacendo;
using namespace hacendo::maintenance;

namespace {

QList<QDate> days(std::initializer_list<const char*> texts) {
    QList<QDate> list;
    for (const char* text : texts)
        list.append(QDate::fromString(QString::fromLatin1(text), Qt::ISODate));
    return list;
}

class AutomaticBackup : public test::StateFixture {
protected:
    QString copies() const { return folder.file(QStringLiteral("copias")); }
    AutoBackupResult backUp(const QDate& day) const {
        return MakeAutomaticBackup(folder.path(), copies(), day);
    }
    test::TemporaryFoldersInMemory memory;
};

// A year of days on which the program is started and closed: the copies left at the end are
// the last seven days, the newest of each of the last four weeks and of the last twelve months.
TEST_F(AutomaticBackup, AYearOfDaysKeepsSevenDailyFourWeeklyAndTwelveMonthlyCopies) {
    for (QDate day(2026, 1, 1); day <= QDate(2026, 12, 31); day = day.addDays(1)) {
        const AutoBackupResult result = backUp(day);
        ASSERT_TRUE(result.made) << day.toString(Qt::ISODate).toStdString() << ": "
                                 << result.failure.toStdString();
        const QList<QDate> kept = AutomaticCopies(copies());
        ASSERT_LE(kept.size(), 7 + 4 + 12);
        ASSERT_EQ(kept.first(), day);
        // Never a gap in the last week the program was used.
        for (int back = 0; back < 7 && day.addDays(-back) >= QDate(2026, 1, 1); ++back)
            ASSERT_TRUE(kept.contains(day.addDays(-back)));
    }
    EXPECT_EQ(AutomaticCopies(copies()),
              days({"2026-12-31", "2026-12-30", "2026-12-29", "2026-12-28", "2026-12-27",
                    "2026-12-26", "2026-12-25", "2026-12-20", "2026-12-13", "2026-11-30",
                    "2026-10-31", "2026-09-30", "2026-08-31", "2026-07-31", "2026-06-30",
                    "2026-05-31", "2026-04-30", "2026-03-31", "2026-02-28", "2026-01-31"}));
    for (const QDate& day : AutomaticCopies(copies()))
        EXPECT_EQ(test::IntegrityCheck(
                      QDir(AutomaticCopyFolder(copies(), day)).filePath(data::CompanyOneFile)),
                  u"ok");
}

TEST(CopyRotation, DaysWithoutUseLeaveNoHoleInTheDailyCopies) {
    // The program used on Mondays only: seven copies of seven weeks stay as the daily ones.
    QList<QDate> mondays;
    for (QDate day(2026, 6, 1); day <= QDate(2026, 9, 28); day = day.addDays(7))
        mondays.append(day);
    const QList<QDate> kept = CopiesToKeep(mondays);
    ASSERT_GE(kept.size(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(kept[i], mondays[mondays.size() - 1 - i]);
    // The oldest Monday is the newest of nothing and older than the seventh: it goes.
    EXPECT_FALSE(kept.contains(QDate(2026, 6, 8)));
    EXPECT_TRUE(kept.contains(QDate(2026, 6, 29))); // the newest of June
}

TEST_F(AutomaticBackup, ASecondCopyOfTheSameDayReplacesTheFirstAndTheStartMakesNoneThen) {
    EXPECT_TRUE(StartBackupDue(copies(), QDate(2026, 12, 11)));
    ASSERT_TRUE(backUp(QDate(2026, 12, 11)).made);
    EXPECT_FALSE(StartBackupDue(copies(), QDate(2026, 12, 11)));
    EXPECT_TRUE(StartBackupDue(copies(), QDate(2026, 12, 12)));
    test::AddEntries(folder.file(data::CompanyOneFile), 12);
    ASSERT_TRUE(backUp(QDate(2026, 12, 11)).made);
    EXPECT_EQ(AutomaticCopies(copies()), days({"2026-12-11"}));
    EXPECT_EQ(
        test::RowCount(
            QDir(AutomaticCopyFolder(copies(), QDate(2026, 12, 11))).filePath(data::CompanyOneFile),
            QStringLiteral("apuntes")),
        12);
    // Nothing of the work is left beside the copies.
    EXPECT_EQ(QDir(copies()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("2026-12-11")});
}

TEST_F(AutomaticBackup, ACopyThatFailsItsCheckDeletesNothingOlderAndSaysWhy) {
    for (int d = 1; d <= 9; ++d)
        ASSERT_TRUE(backUp(QDate(2026, 3, d)).made);
    const QList<QDate> before = AutomaticCopies(copies());
    // A damaged database is copied as it is, and its copy does not pass the check.
    test::WriteBytes(folder.file(QStringLiteral("emp7.mdb")),
                     QByteArray("SQLite format 3") + QByteArray(1, '\0') + QByteArray(5000, 'x'));
    const AutoBackupResult result = backUp(QDate(2026, 3, 10));
    EXPECT_FALSE(result.made);
    EXPECT_TRUE(result.failure.contains(u"emp7.mdb")) << result.failure.toStdString();
    EXPECT_TRUE(result.failure.contains(u"integridad")) << result.failure.toStdString();
    EXPECT_EQ(AutomaticCopies(copies()), before);
    EXPECT_TRUE(result.removed.isEmpty());
}

// Closing leaves its copy to be checked later. A newest copy found damaged then is deleted and
// said, and does not count: the older copy that a sound one would have made redundant stays.
TEST_F(AutomaticBackup, ADamagedNewestCopyDoesNotMakeTheRotationDeleteAnOlderGoodOne) {
    for (int d = 1; d <= 9; ++d)
        ASSERT_TRUE(backUp(QDate(2026, 3, d)).made);
    const QList<QDate> before = AutomaticCopies(copies());
    ASSERT_TRUE(before.contains(QDate(2026, 3, 3)));

    ASSERT_TRUE(MakeAutomaticCopy(folder.path(), copies(), QDate(2026, 3, 10)).made);
    EXPECT_EQ(AutomaticCopies(copies()).first(), QDate(2026, 3, 10));
    // Damaged on the disk after it was written: pages in the middle of the company file.
    const QString file =
        QDir(AutomaticCopyFolder(copies(), QDate(2026, 3, 10))).filePath(data::CompanyOneFile);
    QByteArray bytes = test::Bytes(file);
    ASSERT_GT(bytes.size(), 3 * 4096);
    bytes.replace(4096, 2 * 4096, QByteArray(2 * 4096, 'x'));
    test::WriteBytes(file, bytes);

    const std::atomic<bool> never{false};
    const CopyCheckResult check = CheckAutomaticCopies(copies(), never);
    ASSERT_EQ(check.failures.size(), 1);
    EXPECT_TRUE(check.failures.first().contains(u"10/03/2026"))
        << check.failures.first().toStdString();
    EXPECT_TRUE(check.failures.first().contains(u"integridad"));
    EXPECT_TRUE(check.passed.isEmpty());
    EXPECT_TRUE(check.removed.isEmpty());
    EXPECT_EQ(AutomaticCopies(copies()), before);
    // Nothing of the damaged copy is left beside the others.
    EXPECT_EQ(QDir(copies()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).size(),
              before.size());

    // A sound copy of the same day is the one that makes 3 March redundant.
    const AutoBackupResult sound = backUp(QDate(2026, 3, 10));
    ASSERT_TRUE(sound.made) << sound.failure.toStdString();
    EXPECT_EQ(sound.removed, days({"2026-03-03"}));
}

// A copy still to check counts for nothing until it has passed: a check stopped before it
// deletes nothing, and the next check takes it up.
TEST_F(AutomaticBackup, ACopyStillToCheckDeletesNothingUntilItPasses) {
    for (int d = 1; d <= 9; ++d)
        ASSERT_TRUE(backUp(QDate(2026, 3, d)).made);
    const QList<QDate> before = AutomaticCopies(copies());
    // Closed twice on the 10th: two copies wait for their check.
    ASSERT_TRUE(MakeAutomaticCopy(folder.path(), copies(), QDate(2026, 3, 10)).made);
    test::AddEntries(folder.file(data::CompanyOneFile), 7);
    const qint64 entries =
        test::RowCount(folder.file(data::CompanyOneFile), QStringLiteral("apuntes"));
    ASSERT_TRUE(MakeAutomaticCopy(folder.path(), copies(), QDate(2026, 3, 10)).made);
    EXPECT_FALSE(StartBackupDue(copies(), QDate(2026, 3, 10)));

    const std::atomic<bool> stopped{true};
    const CopyCheckResult cut = CheckAutomaticCopies(copies(), stopped);
    EXPECT_TRUE(cut.stopped);
    EXPECT_TRUE(cut.removed.isEmpty());
    QList<QDate> waiting = before;
    waiting.prepend(QDate(2026, 3, 10));
    EXPECT_EQ(AutomaticCopies(copies()), waiting);

    const std::atomic<bool> never{false};
    const CopyCheckResult check = CheckAutomaticCopies(copies(), never);
    EXPECT_FALSE(check.stopped);
    EXPECT_EQ(check.passed.size(), 1);
    EXPECT_EQ(check.removed, days({"2026-03-03"}));
    // The newer copy of the day took its name; the older one went.
    EXPECT_EQ(
        test::RowCount(
            QDir(AutomaticCopyFolder(copies(), QDate(2026, 3, 10))).filePath(data::CompanyOneFile),
            QStringLiteral("apuntes")),
        entries);
    EXPECT_EQ(QDir(copies()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).size(),
              AutomaticCopies(copies()).size());
}

TEST_F(AutomaticBackup, AFolderThatCannotBeMadeIsAFailureNotACrash) {
    // Where the folder should be there is a file: as good as a folder that is gone.
    test::WriteBytes(copies(), "no soy una carpeta");
    const AutoBackupResult result = backUp(QDate(2026, 3, 10));
    EXPECT_FALSE(result.made);
    EXPECT_TRUE(result.failure.startsWith(u"No se ha podido hacer la copia de seguridad "
                                          u"automática"))
        << result.failure.toStdString();
    EXPECT_EQ(test::Bytes(copies()), "no soy una carpeta");
}

TEST_F(AutomaticBackup, WhatACrashLeftBesideTheCopiesIsTidiedUp) {
    ASSERT_TRUE(backUp(QDate(2026, 3, 1)).made);
    QDir dir(copies());
    // A copy of 2 March moved aside for its replacement that never came, and a copy cut short.
    ASSERT_TRUE(dir.rename(QStringLiteral("2026-03-01"), QStringLiteral(".vieja-2026-03-01")));
    ASSERT_TRUE(dir.mkpath(QStringLiteral(".nueva-2026-03-02")));
    test::WriteBytes(dir.filePath(QStringLiteral(".nueva-2026-03-02/Dinerix.mdb")), "medio");
    EXPECT_TRUE(AutomaticCopies(copies()).isEmpty());
    ASSERT_TRUE(backUp(QDate(2026, 3, 2)).made);
    EXPECT_EQ(AutomaticCopies(copies()), days({"2026-03-02", "2026-03-01"}));
    EXPECT_EQ(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("2026-03-01"), QStringLiteral("2026-03-02")}));
}

TEST_F(AutomaticBackup, AFailureIsToldOnceInTheStatusLineAndOnceAtTheNextStart) {
    test::ScriptedMessages messages;
    state.clock = [] { return QDate(2026, 5, 4); };
    data::SaveBackupFolder(state.company->db(), folder.file(QStringLiteral("no_hay/copias")));
    test::WriteBytes(folder.file(QStringLiteral("no_hay")), "un archivo");

    RunStartBackup(state, messages);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(state.BackupFailure.contains(u"no_hay")) << state.BackupFailure.toStdString();
    const QString failure = state.BackupFailure;

    // The next start tells of it, and makes its copy once the folder is back.
    state.BackupFailure.clear();
    QFile::remove(folder.file(QStringLiteral("no_hay")));
    RunStartBackup(state, messages);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.last().contains(failure)) << messages.last().toStdString();
    EXPECT_TRUE(state.BackupFailure.isEmpty());
    EXPECT_EQ(AutomaticCopies(folder.file(QStringLiteral("no_hay/copias"))), days({"2026-05-04"}));

    RunStartBackup(state, messages);
    EXPECT_EQ(messages.shown.size(), 1);
}

TEST_F(AutomaticBackup, TheChosenFolderIsKeptInTheCompanyFileAndTheFileStillOpens) {
    EXPECT_EQ(AutomaticBackupFolder(state), copies());
    const QTemporaryDir elsewhere;
    data::SaveBackupFolder(state.company->db(), elsewhere.path());
    data::SaveBackupFolder(state.company->db(), elsewhere.path());
    EXPECT_EQ(data::LoadBackupFolder(state.company->db()), elsewhere.path());
    EXPECT_EQ(AutomaticBackupFolder(state), elsewhere.path());
    QString cannotSave;
    EXPECT_NO_THROW(data::OpenCompanyFile(state.company->path(), &cannotSave));
    // And a restore takes a backup of it.
    const QString backup = BackupFolder(folder.path(), QDate(2026, 5, 4));
    ASSERT_TRUE(BackupDatabases(folder.path(), backup).failures.isEmpty());
    const QTemporaryDir other;
    EXPECT_NO_THROW(PrepareRestore(backup, other.path(), QDate(2026, 5, 4)));
}

// The documents the entries link to travel with a backup and come back with a restore.
class BackupDocuments : public test::StateFixture {
protected:
    BackupDocuments() {
        QDir().mkpath(pictures.filePath(QStringLiteral("recibos")));
        QDir().mkpath(pictures.filePath(QStringLiteral("escaneos")));
        test::WriteBytes(picture(u"recibos/luz.jpg"), "luz de marzo");
        test::WriteBytes(picture(u"escaneos/luz.jpg"), "otra luz");
        test::WriteBytes(picture(u"recibos/agua.png"), "agua");
        link(1, picture(u"recibos/luz.jpg"));
        link(2, picture(u"escaneos/luz.jpg"));
        link(3, picture(u"recibos/agua.png"));
        link(4, picture(u"recibos/luz.jpg")); // two entries, one document
        link(5, QString());
        // The history links too.
        state.company->db().Execute(
            QStringLiteral("INSERT INTO hisapun VALUES (9, '2024-01-02', 'A', 'Viejo', 1, 1, "
                           "'G', ?)"),
            {picture(u"recibos/agua.png")});
    }
    QString picture(QStringView name) const { return pictures.filePath(name.toString()); }
    void link(qint64 number, const QString& path) {
        addEntry(QStringLiteral("apuntes"), number, QDate(2026, 3, int(number)),
                 QStringLiteral("A"), QStringLiteral("Recibo"), 10, 0.06, QStringLiteral("G"));
        state.company->db().Execute(QStringLiteral("UPDATE apuntes SET path = ? WHERE apunte = ?"),
                                    {path, number});
    }
    QString backup() const { return BackupFolder(folder.path(), QDate(2026, 3, 31)); }

    QTemporaryDir picturesDir;
    QDir pictures{picturesDir.path()};
};

TEST_F(BackupDocuments, RoundTripPutsBackWhatIsGoneAndKeepsBothWhereTheFileDiffers) {
    const CopyReport report = BackupDatabases(folder.path(), backup());
    ASSERT_TRUE(report.failures.isEmpty()) << report.failures.join(u'\n').toStdString();
    EXPECT_EQ(report.documents, 3);
    EXPECT_TRUE(QFileInfo(DocumentsList(backup())).isFile());

    // One picture gone with its folder, one changed since, one as it was.
    QDir(pictures.filePath(QStringLiteral("escaneos"))).removeRecursively();
    test::WriteBytes(picture(u"recibos/luz.jpg"), "luz de abril");
    const DocumentsRestored restored = RestoreDocuments(backup());
    EXPECT_EQ(restored.placed, 1);
    EXPECT_EQ(restored.alreadyThere, 1);
    EXPECT_TRUE(restored.failures.isEmpty()) << restored.failures.join(u'\n').toStdString();
    ASSERT_EQ(restored.keptBoth.size(), 1);
    EXPECT_EQ(test::Bytes(picture(u"escaneos/luz.jpg")), "otra luz");
    EXPECT_EQ(test::Bytes(picture(u"recibos/agua.png")), "agua");
    EXPECT_EQ(test::Bytes(picture(u"recibos/luz.jpg")), "luz de abril");
    EXPECT_EQ(test::Bytes(picture(u"recibos/luz (copia restaurada).jpg")), "luz de marzo");
    EXPECT_TRUE(DocumentsRestoredText(restored).contains(u"luz (copia restaurada).jpg"));

    // A second restore finds the same difference and keeps a second copy, never overwrites.
    const DocumentsRestored again = RestoreDocuments(backup());
    EXPECT_EQ(again.alreadyThere, 2);
    EXPECT_EQ(test::Bytes(picture(u"recibos/luz (copia restaurada 2).jpg")), "luz de marzo");
}

TEST_F(BackupDocuments, AMissingDocumentIsNotedAndTheBackupGoesOn) {
    QFile::remove(picture(u"recibos/agua.png"));
    const CopyReport report = BackupDatabases(folder.path(), backup());
    EXPECT_TRUE(report.failures.isEmpty());
    EXPECT_EQ(report.documents, 2);
    EXPECT_EQ(report.missingDocuments, QStringList{picture(u"recibos/agua.png")});
    EXPECT_EQ(report.count(), 3);
}

// A list of documents that leads anywhere but to the places of whole paths is refused whole.
TEST_F(BackupDocuments, AListThatLeadsElsewhereIsRefusedWhole) {
    ASSERT_TRUE(BackupDatabases(folder.path(), backup()).failures.isEmpty());
    QDir(pictures.filePath(QStringLiteral("recibos"))).removeRecursively();
    const QJsonObject good{{QStringLiteral("copia"), QStringLiteral("1_agua.png")},
                           {QStringLiteral("origen"), picture(u"recibos/agua.png")}};
    const struct {
        const char* name;
        QJsonObject bad;
    } cases[] = {
        {"copy outside the folder",
         {{QStringLiteral("copia"), QStringLiteral("../Dinerix.mdb")},
          {QStringLiteral("origen"), picture(u"recibos/x.png")}}},
        {"relative place",
         {{QStringLiteral("copia"), QStringLiteral("1_agua.png")},
          {QStringLiteral("origen"), QStringLiteral("recibos/x.png")}}},
        {"place with dots",
         {{QStringLiteral("copia"), QStringLiteral("1_agua.png")},
          {QStringLiteral("origen"), pictures.path() + QStringLiteral("/a/../../x.png")}}},
        {"number for a name",
         {{QStringLiteral("copia"), 7}, {QStringLiteral("origen"), picture(u"recibos/x.png")}}},
        {"extra field",
         {{QStringLiteral("copia"), QStringLiteral("1_agua.png")},
          {QStringLiteral("origen"), picture(u"recibos/x.png")},
          {QStringLiteral("ejecutar"), QStringLiteral("sí")}}},
    };
    for (const auto& c : cases) {
        const QJsonObject list{{QStringLiteral("documentos"), QJsonArray{good, c.bad}}};
        test::WriteBytes(DocumentsList(backup()), QJsonDocument(list).toJson());
        const DocumentsRestored restored = RestoreDocuments(backup());
        EXPECT_EQ(restored.placed, 0) << c.name;
        EXPECT_EQ(restored.failures.size(), 1) << c.name;
        EXPECT_FALSE(QFileInfo::exists(picture(u"recibos/agua.png"))) << c.name;
    }
    test::WriteBytes(DocumentsList(backup()), "{ no es json");
    EXPECT_EQ(RestoreDocuments(backup()).failures.size(), 1);
}

// An automatic backup killed at random moments: the copies made before are whole and all
// there, and the copy of the day is whole or not there at all.
TEST(AutomaticBackupKill, PreviousCopiesStayIntact) {
    test::TemporaryFoldersInMemory memory;
    test::TempFolder data;
    test::AddEntries(data.file(data::CompanyOneFile), 3000);
    const QString copies = data.file(QStringLiteral("copias"));
    const QList<QDate> earlier = days({"2026-04-03", "2026-04-02", "2026-04-01"});
    for (const QDate& day : earlier)
        ASSERT_TRUE(MakeAutomaticBackup(data.path(), copies, day).made);
    const QDate today(2026, 4, 4);
    int whole = 0, absent = 0;

    test::KillTrialsOptions options;
    options.trials = 250;
    const test::KillSummary summary = test::RunKillTrials(
        options,
        [&](int) {
            QDir(AutomaticCopyFolder(copies, today)).removeRecursively();
            // A copy of the day may be there already: closing twice replaces it.
            for (const QString& name : QDir(copies).entryList(QDir::Dirs | QDir::Hidden))
                if (name.startsWith(u'.') && name != u"." && name != u"..")
                    QDir(QDir(copies).filePath(name)).removeRecursively();
        },
        [&] {
            if (!MakeAutomaticBackup(data.path(), copies, today).made)
                throw std::runtime_error("backup failed");
        },
        [&](const test::KillOutcome& outcome) {
            const std::string trial = "trial " + std::to_string(outcome.trial);
            ASSERT_TRUE(outcome.killed || outcome.finished) << trial;
            QList<QDate> present = AutomaticCopies(copies);
            present.removeAll(today);
            ASSERT_EQ(present, earlier) << trial;
            for (const QDate& day : earlier)
                ASSERT_EQ(test::RowCount(
                              QDir(AutomaticCopyFolder(copies, day)).filePath(data::CompanyOneFile),
                              QStringLiteral("apuntes")),
                          3000)
                    << trial;
            if (AutomaticCopies(copies).contains(today)) {
                for (const QString& name : DatabaseFiles(AutomaticCopyFolder(copies, today)))
                    ASSERT_EQ(test::IntegrityCheck(
                                  QDir(AutomaticCopyFolder(copies, today)).filePath(name)),
                              u"ok")
                        << trial;
                ++whole;
            } else {
                ++absent;
            }
            if (outcome.finished) {
                ASSERT_TRUE(AutomaticCopies(copies).contains(today)) << trial;
            }
        });
    EXPECT_GT(summary.killed, 0);
    EXPECT_GT(whole, 0);
    EXPECT_GT(absent, 0);
    std::printf("%d kills: copy of the day whole %d times, not there %d times\n", summary.killed,
                whole, absent);
}

} // namespace
