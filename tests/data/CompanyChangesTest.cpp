/*
 * Tests how companies are added and deleted: each company is a row in the shared EMPRESAS table
 * and a file named by CompanyFileName, copied byte for byte from the template, and row and file
 * must come and go together. Refused changes must leave rows and files untouched, and every file
 * made must follow the umask. Names left with a .nuevo or .borrado twin by an interrupted change
 * must be cleared by the next add, without deleting a file that a row or another program still
 * holds. A last test forks children that change companies, kills them at random moments and checks
 * the folder after each kill.
 */
#include "TempFolder.h"

#include "data/Companies.h"
#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/Schema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace hacendo;
using namespace hacendo::data;

namespace {

// A missing or unreadable file reads as empty, so two absent files compare equal.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole file; a failed open ends only this helper through the ASSERT.
void write(const QString& path, const QByteArray& content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// Codes come in ascending order, so tests compare against sorted lists such as {1, 2}.
QList<int> listed(Database& shared) {
    QList<int> codes;
    Recordset rs =
        shared.OpenRecordset(QStringLiteral("SELECT codigo FROM EMPRESAS ORDER BY codigo"));
    for (; !rs.Eof(); rs.MoveNext())
        codes.append(int(rs.Fields(0).Integer()));
    return codes;
}

// The answer of an integrity check, on a connection that changes nothing.
QString integrity(const QString& path) {
    // The file is opened read-only with raw sqlite, outside Database, so the check writes nothing;
    // every result row is appended, and a sound file gives just "ok".
    sqlite3* db = nullptr;
    QString answer;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW)
                answer +=
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
    }
    // No row means the open or the prepare failed; the error text then becomes the answer, so an
    // assertion against "ok" fails and shows the reason.
    if (answer.isEmpty())
        answer = QString::fromUtf8(sqlite3_errmsg(db));
    // Closing follows a failed open too, since sqlite3_open_v2 may still hand back a handle;
    // closing a null handle does nothing.
    sqlite3_close(db);
    return answer;
}

class CompanyChanges : public ::testing::Test {
protected:
    // The temporary folder starts with company 1 listed, as every expected list {1, ...} shows.
    CompanyChanges() : shared(Database::OpenDatabase(folder.file(SharedFile))) {}

    QString file(int code) const { return folder.file(CompanyFileName(code)); }
    QStringList files() const {
        // QDir::System is included so that a symbolic link whose target is gone is still listed.
        return QDir(folder.path()).entryList(QDir::Files | QDir::System, QDir::Name);
    }

    test::TempFolder folder;
    std::unique_ptr<Database> shared;
};

TEST_F(CompanyChanges, AddAndDeleteKeepRowAndFileTogether) {
    // Adding code 2 lists it beside 1 and copies the template's bytes. Deleting it returns the
    // folder to its starting files, and the same code can be added again at once.
    AddCompany(*shared, folder.path(), 2, QStringLiteral("Taller"));
    EXPECT_EQ(listed(*shared), (QList<int>{1, 2}));
    EXPECT_EQ(contents(file(2)), contents(folder.file(TemplateFile)));
    EXPECT_EQ(NextCompanyCode(*shared), 3);
    DeleteCompany(*shared, folder.path(), 2);
    EXPECT_EQ(listed(*shared), QList<int>{1});
    EXPECT_EQ(files().join(u' ').toStdString(), "Dinerix.mdb EMPRESAS.mdb base.mdb hacendo.chm");
    // The code is free again.
    EXPECT_EQ(NextCompanyCode(*shared), 2);
    AddCompany(*shared, folder.path(), 2, QStringLiteral("Taller"));
    EXPECT_EQ(listed(*shared), (QList<int>{1, 2}));
}

// Every file the program makes follows the user's umask: with 077 nobody else may read them.
TEST(FilePermissions, EveryFileMadeFollowsTheUmask) {
    // The umask is set before the folder is prepared, so every file it or AddCompany creates takes
    // it on. It is restored before the first ASSERT, so a failure cannot leave the process at 077.
    const mode_t previous = ::umask(077);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("datos"));
    const bool ready = PrepareDataFolder(folder).ready;
    {
        // Held in a block so that the database is closed before the umask is restored.
        auto shared = Database::OpenDatabase(QDir(folder).filePath(SharedFile));
        AddCompany(*shared, folder, 2, QStringLiteral("Taller"));
    }
    ::umask(previous);
    ASSERT_TRUE(ready);
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(QDir(folder).filePath(name)).constData(), &st), 0);
        // Masking with 077 keeps the group and other bits, which must all be clear; on failure the
        // mode is printed in octal.
        EXPECT_EQ(st.st_mode & 077, 0u) << name.toStdString() << " " << std::oct << st.st_mode;
    }
    // Confirms that the company file was made, so the loop above checked it.
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("emp2.mdb"))));
}

TEST_F(CompanyChanges, RefusalsTouchNoFile) {
    // emp3.mdb belongs to another program and has no row. Each refused change must throw
    // EngineError and leave the listing, the file names and the bytes of companies 1 and 2 and of
    // emp3.mdb as they were.
    AddCompany(*shared, folder.path(), 2, QStringLiteral("Taller"));
    write(folder.file(QStringLiteral("emp3.mdb")), "los libros de otro");
    const QByteArray companyOne = contents(folder.file(CompanyOneFile));
    const QByteArray two = contents(file(2));
    const QStringList before = files();
    const struct {
        const char* what;
        std::function<void()> change;
    } refused[] = {
        {"adding a listed code",
         [&] { AddCompany(*shared, folder.path(), 2, QStringLiteral("Otra")); }},
        {"adding over an unlisted file",
         [&] { AddCompany(*shared, folder.path(), 3, QStringLiteral("Otra")); }},
        {"adding company 1",
         [&] { AddCompany(*shared, folder.path(), 1, QStringLiteral("Otra")); }},
        {"deleting company 1", [&] { DeleteCompany(*shared, folder.path(), 1); }},
        {"deleting an unlisted company", [&] { DeleteCompany(*shared, folder.path(), 3); }},
    };
    for (const auto& r : refused) {
        EXPECT_THROW(r.change(), EngineError) << r.what;
        EXPECT_EQ(listed(*shared), (QList<int>{1, 2})) << r.what;
        EXPECT_EQ(files(), before) << r.what;
        EXPECT_EQ(contents(folder.file(CompanyOneFile)), companyOne) << r.what;
        EXPECT_EQ(contents(file(2)), two) << r.what;
        EXPECT_EQ(contents(folder.file(QStringLiteral("emp3.mdb"))), "los libros de otro")
            << r.what;
    }
}

// What an interrupted change may leave in the folder, and what the next add must keep.
struct Leftover {
    const char* name;
    bool listed;           // company 4 has its row
    const char* twin;      // the second name left beside emp4.mdb
    const char* finalFile; // emp4.mdb: "twin" the same file, "other" a file of its own,
                           // "symlink" the twin links to it, "" none
    bool companyFileStays; // emp4.mdb is still there afterwards
};

void PrintTo(const Leftover& c, std::ostream* out) {
    *out << c.name;
}

const Leftover leftovers[] = {
    {"CopyCutShort", false, ".nuevo", "", false},
    {"PlacedButNotListed", false, ".nuevo", "twin", false},
    {"ListedButNotTidied", true, ".nuevo", "twin", true},
    {"DeleteBeforeTheRowWent", true, ".borrado", "twin", true},
    {"DeleteAfterTheRowWent", false, ".borrado", "twin", false},
    {"DeleteAfterTheFileWent", false, ".borrado", "", false},
    {"AFileThatIsNotTheCopy", false, ".nuevo", "other", true},
    {"AListedFileBesideADeadCopy", true, ".nuevo", "other", true},
    {"ALinkToTheFile", false, ".nuevo", "symlink", true},
};

class Leftovers : public CompanyChanges, public ::testing::WithParamInterface<Leftover> {};

TEST_P(Leftovers, AreClearedByTheNextAddWithoutLosingAFile) {
    const Leftover& c = GetParam();
    // Rebuilds what an interrupted change to company 4 might leave in the folder, then adds
    // company 5.
    const QString final = file(4);
    const QString twin = final + QString::fromLatin1(c.twin);
    const QString kind = QString::fromLatin1(c.finalFile);
    // In the link case emp4.mdb is a foreign file and the twin is a symbolic link to it. Otherwise
    // the twin is a template copy, and emp4.mdb is a hard link to the same inode, a separate file
    // with extra bytes, or absent.
    if (kind == u"symlink") {
        write(final, "los libros de otro");
        ASSERT_TRUE(QFile::link(final, twin));
    } else {
        write(twin, contents(folder.file(TemplateFile)));
        if (kind == u"twin")
            ASSERT_EQ(::link(QFile::encodeName(twin), QFile::encodeName(final)), 0);
        else if (kind == u"other")
            write(final, contents(folder.file(TemplateFile)) + "y algo más");
    }
    // Inserted straight into EMPRESAS, so no file is made for it.
    if (c.listed)
        shared->Execute(QStringLiteral("INSERT INTO EMPRESAS VALUES (4, 'Cuatro')"));
    const QByteArray finalBefore = contents(final);

    // For example, PlacedButNotListed has two names for one template copy and no row, so both must
    // go. ListedButNotTidied has the row, so emp4.mdb stays with its bytes and only the twin goes.
    AddCompany(*shared, folder.path(), 5, QStringLiteral("Cinco"));
    // isSymLink covers a dangling link, which exists() would not see.
    EXPECT_FALSE(QFile::exists(twin) || QFileInfo(twin).isSymLink());
    EXPECT_EQ(QFile::exists(final), c.companyFileStays);
    if (c.companyFileStays) {
        EXPECT_EQ(contents(final), finalBefore);
    }
    EXPECT_EQ(listed(*shared), c.listed ? (QList<int>{1, 4, 5}) : (QList<int>{1, 5}));
    EXPECT_EQ(contents(file(5)), contents(folder.file(TemplateFile)));
}

INSTANTIATE_TEST_SUITE_P(CompanyChanges, Leftovers, ::testing::ValuesIn(leftovers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompanyChanges, NamesOutsideTheSchemeAreLeftAlone) {
    // A zero-padded name and an upper-case name, each with a hard-linked .nuevo twin, differ from
    // CompanyFileName's form, so the add must not treat them as leftovers.
    for (const char* name : {"emp04.mdb", "EMP4.MDB"}) {
        const QString final = folder.file(QString::fromLatin1(name));
        write(final, "de otro programa");
        ASSERT_EQ(::link(QFile::encodeName(final), QFile::encodeName(final + ".nuevo")), 0);
    }
    AddCompany(*shared, folder.path(), 2, QStringLiteral("Dos"));
    for (const char* name : {"emp04.mdb", "EMP4.MDB"}) {
        const QString final = folder.file(QString::fromLatin1(name));
        EXPECT_EQ(contents(final), "de otro programa") << name;
        EXPECT_TRUE(QFile::exists(final + ".nuevo")) << name;
    }
}

// Adds and deletes companies as a user who undoes a mistake: add the next code, delete it,
// add the same code again. Runs until its process is killed or its changes are done.
[[noreturn]] void changeCompanies(const QString& folder, unsigned seed) {
    // Runs in a forked child and never touches companies 1 and 2. When some company has been added
    // it deletes two times in three, and always once four have been added, taking the last code
    // three times in four and any code otherwise. Otherwise it adds the code NextCompanyCode
    // gives, for 40 steps.
    try {
        auto shared = Database::OpenDatabase(QDir(folder).filePath(SharedFile));
        std::mt19937 random(seed);
        for (int i = 0; i < 40; ++i) {
            QList<int> added = listed(*shared);
            added.removeAll(1);
            added.removeAll(2);
            if (!added.isEmpty() && (random() % 3 != 0 || added.size() >= 4)) {
                const int code = random() % 4 != 0 ? added.last() : added[random() % added.size()];
                DeleteCompany(*shared, folder, code);
            } else {
                AddCompany(*shared, folder, NextCompanyCode(*shared), QStringLiteral("Prueba"));
            }
        }
    } catch (const EngineError& e) {
        // Reported through a raw write and _exit, which skip the stdio buffers and exit handlers
        // inherited from the test process; status 1 is what the parent asserts against.
        const QByteArray text = e.text().toUtf8() + '\n';
        [[maybe_unused]] auto written = ::write(STDERR_FILENO, text.constData(), text.size());
        ::_exit(1);
    }
    ::_exit(0);
}

class CompanyChangesKilled : public CompanyChanges {
protected:
    // What must hold after any kill: every listed company has its whole file, and a company
    // file without a row is only ever the twin pair of an interrupted change.
    void expectSound(int trial) {
        // Reopens the shared database as a later start of the program would, after a kill that may
        // have struck mid-change.
        auto reopened = Database::OpenDatabase(folder.file(SharedFile));
        ASSERT_EQ(integrity(folder.file(SharedFile)), u"ok") << trial;
        const QList<int> codes = listed(*reopened);
        // The children never change codes 1 and 2, so both must always be listed.
        ASSERT_TRUE(codes.contains(1) && codes.contains(2)) << trial;
        for (int code : codes) {
            const QString path = file(code);
            ASSERT_TRUE(QFile::exists(path)) << "trial " << trial << ": company " << code;
            ASSERT_EQ(integrity(path), u"ok") << trial << ' ' << code;
            // Company 2 must keep the bytes with its entry, and each later company must be an
            // untouched template copy; company 1 is checked for integrity only.
            if (code == 2) {
                ASSERT_EQ(contents(path), companyTwo) << trial;
            } else if (code > 2) {
                ASSERT_EQ(contents(path), templateBytes) << trial << ' ' << code;
            }
        }
        const QStringList names =
            QDir(folder.path())
                .entryList({QStringLiteral("emp*.mdb")}, QDir::Files | QDir::CaseSensitive);
        for (const QString& name : names) {
            // Strips "emp" and ".mdb": emp12.mdb has 9 characters, so mid(3, 2) gives 12. A name
            // that is not a number gives 0, which is never listed, so it too needs a twin.
            const int code = name.mid(3, name.size() - 7).toInt();
            if (codes.contains(code))
                continue;
            const bool leftover = QFile::exists(folder.file(name + QStringLiteral(".nuevo"))) ||
                                  QFile::exists(folder.file(name + QStringLiteral(".borrado")));
            ASSERT_TRUE(leftover) << "trial " << trial << ": " << name.toStdString()
                                  << " has neither row nor twin";
        }
    }

    // Bytes taken before any child runs: the template for companies above 2, and company 2 with
    // its entry.
    QByteArray templateBytes;
    QByteArray companyTwo;
};

TEST_F(CompanyChangesKilled, NeverLoseAFileNorListAMissingOne) {
    // Company 2 gets an entry so that its file differs from the template and a swap between the
    // two would show.
    AddCompany(*shared, folder.path(), 2, QStringLiteral("Con apuntes"));
    {
        auto two = Database::OpenDatabase(file(2));
        two->Execute(QStringLiteral(
            "INSERT INTO apuntes VALUES (1, #2024,3,5#, 'LUZ', 'Recibo', 5000, 30.05, 'G', '')"));
    }
    templateBytes = contents(folder.file(TemplateFile));
    companyTwo = contents(file(2));

    // Kills land anywhere within a few changes, however fast the disk is.
    QElapsedTimer timer;
    // Times one add and one delete. Nanoseconds divided by 2000 is microseconds per change, with
    // 200 as the least: for 3 ms in all that gives 1500, so waits fall between 0 and 4500
    // microseconds.
    timer.start();
    AddCompany(*shared, folder.path(), 3, QStringLiteral("Medida"));
    DeleteCompany(*shared, folder.path(), 3);
    const qint64 changeMicroseconds = std::max<qint64>(timer.nsecsElapsed() / 2000, 200);
    // The parent's connection is closed before forking, so no child inherits an open sqlite
    // handle.
    shared.reset();

    // A fixed seed repeats the child seeds and the waits from run to run.
    std::mt19937 random(20240605);
    std::uniform_int_distribution<qint64> delay(0, 3 * changeMicroseconds);
    const int trials = 300;
    int finished = 0;
    // A fatal failure inside expectSound ends only that method, so the loop checks for one in
    // order to stop.
    for (int trial = 0; trial < trials && !HasFatalFailure(); ++trial) {
        const unsigned seed = random();
        const qint64 wait = delay(random);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child never comes back from changeCompanies.
        if (child == 0)
            changeCompanies(folder.path(), seed);
        ::usleep(useconds_t(wait));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child that ended before its kill must have exited with 0; a killed child does not
        // count as exited.
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0) << "the changes failed in trial " << trial;
            ++finished;
        }
        expectSound(trial);
    }
    // Only 29 of 300 children may finish, or the kills came too late to fall inside the changes.
    EXPECT_LT(finished, trials / 10) << "most children must be killed while they work";

    // The next add clears whatever the last kill left.
    shared = Database::OpenDatabase(folder.file(SharedFile));
    // One more add after the last kill must remove every twin, leaving exactly the listed company
    // files plus the shared, template and help files.
    AddCompany(*shared, folder.path(), NextCompanyCode(*shared), QStringLiteral("Después"));
    const QList<int> codes = listed(*shared);
    QStringList expected;
    for (int code : codes)
        expected.append(CompanyFileName(code));
    expected += {SharedFile, TemplateFile, HelpFile};
    expected.sort();
    EXPECT_EQ(files().join(u' ').toStdString(), expected.join(u' ').toStdString());
}

} // namespace
