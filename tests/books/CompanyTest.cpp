/*
 * Tests Company: opening a file, reopening onto another file, closeForWork, which lets a job run
 * on the closed file and then puts what it produced in place, and setCurrency with its checks on
 * stored rates. The fixture builds a data folder with company 1 in euros and a second file, copied
 * from the template, in pesetas at 200. Each file gets a concept of its own, so concepts() shows
 * which one is open. Listener records the signals in order, and parametrized suites run spoiled
 * files, failing jobs, bad rates and stored rates through the same checks.
 */
#include "TempFolder.h"

#include "books/Company.h"
#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <stdexcept>

using namespace hacendo;
using books::Company;
using data::Database;
using data::EngineError;

namespace {

// Tests compare these bytes before and after to show that a file was left untouched; a file that
// cannot be opened reads as empty.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper returns only from this helper on failure; the calling test goes on.
void write(const QString& path, const QByteArray& content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// The concept codes act as the mark of which file a Database has open: UNO for company 1, DOS for
// the second file.
QStringList concepts(Database& db) {
    QStringList codes;
    data::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Codigo FROM Conceptos"));
    for (; !rs.Eof(); rs.MoveNext())
        codes.append(rs.Fields(0).Text());
    return codes;
}

void addConcept(Database& db, const QString& code) {
    // The code is used as the name too.
    db.Execute(QStringLiteral("INSERT INTO Conceptos VALUES (?, ?)"), {code, code});
}

// The currency the file holds, read on a connection of its own.
money::Currency storedCurrency(const QString& path) {
    // A separate connection reads what reached the file, not what the Company holds in memory.
    return data::LoadCurrency(*Database::OpenDatabase(path));
}

void storeRate(const QString& path, const QVariant& rate) {
    // The Missing case passes an empty QVariant here.
    Database::OpenDatabase(path)->Execute(QStringLiteral("UPDATE CONFIG SET cambio = ?"), {rate});
}

// Every signal of a company, in the order heard. At aboutToClose the old file must still be
// open; at reopened the new one must be.
struct Listener {
    // aboutToClose and reopened read the concepts on company.db() at the moment they fire,
    // recording which file each one sees.
    explicit Listener(Company& company) {
        QObject::connect(&company, &Company::aboutToClose, [this, &company] {
            events.append(QStringLiteral("aboutToClose"));
            seenBeforeClose = concepts(company.db());
        });
        QObject::connect(&company, &Company::reopened, [this, &company] {
            events.append(QStringLiteral("reopened"));
            seenAfterReopen = concepts(company.db());
        });
        QObject::connect(&company, &Company::currencyChanged,
                         [this] { events.append(QStringLiteral("currencyChanged")); });
        QObject::connect(&company, &Company::nameChanged,
                         [this] { events.append(QStringLiteral("nameChanged")); });
    }
    QStringList events;
    QStringList seenBeforeClose;
    QStringList seenAfterReopen;
};

// A fresh data folder with company 1 open, and company 2 in pesetas at 200 beside it.
class CompanyTest : public ::testing::Test {
protected:
    // two starts as a copy of the template, set to pesetas at 200 and given concept DOS; company
    // 1's file gets UNO. Each writing Database lives only inside its block, before Company::Open.
    CompanyTest() {
        one = folder.file(data::CompanyOneFile);
        two = folder.file(QStringLiteral("emp2.mdb"));
        QFile::copy(folder.file(data::TemplateFile), two);
        {
            auto db = Database::OpenDatabase(two);
            db->Execute(QStringLiteral("UPDATE CONFIG SET moneda = 'P', cambio = 200"));
            addConcept(*db, QStringLiteral("DOS"));
        }
        {
            auto db = Database::OpenDatabase(one);
            addConcept(*db, QStringLiteral("UNO"));
        }
        company = Company::Open(one, 1, QStringLiteral("Casa"));
    }

    test::TempFolder folder;
    QString one;
    QString two;
    std::unique_ptr<Company> company;
};

TEST_F(CompanyTest, OpensTheFileWithItsCurrency) {
    EXPECT_EQ(company->path(), one);
    EXPECT_EQ(company->code(), 1);
    EXPECT_EQ(company->name(), QStringLiteral("Casa"));
    EXPECT_EQ(company->currency().WorkingCurrency, QStringLiteral("E"));
    EXPECT_DOUBLE_EQ(company->currency().EuroRate, 166.386);
    // A file with a usable rate leaves both cannotSave and rateWarning empty.
    EXPECT_TRUE(company->cannotSave().isEmpty());
    EXPECT_TRUE(company->rateWarning().isEmpty());
    EXPECT_TRUE(company->isOpen());
    EXPECT_EQ(concepts(company->db()), QStringList{QStringLiteral("UNO")});
}

TEST_F(CompanyTest, ReopenSwitchesToAnotherFileAndTellsListenersOnce) {
    Listener listener(*company);
    // aboutToClose comes while the old file is still open and reopened once the new one is.
    // nameChanged and currencyChanged follow because both differ from company 1.
    company->reopen(two, 2, QStringLiteral("Tienda"));

    EXPECT_EQ(listener.events,
              (QStringList{QStringLiteral("aboutToClose"), QStringLiteral("reopened"),
                           QStringLiteral("nameChanged"), QStringLiteral("currencyChanged")}));
    EXPECT_EQ(listener.seenBeforeClose, QStringList{QStringLiteral("UNO")});
    EXPECT_EQ(listener.seenAfterReopen, QStringList{QStringLiteral("DOS")});
    EXPECT_EQ(company->path(), two);
    EXPECT_EQ(company->code(), 2);
    EXPECT_EQ(company->name(), QStringLiteral("Tienda"));
    EXPECT_EQ(company->currency().WorkingCurrency, QStringLiteral("P"));
    EXPECT_DOUBLE_EQ(company->currency().EuroRate, 200);

    // The same company opened again changes neither name nor currency.
    listener.events.clear();
    // With the same file, code and name, only the close and reopen pair is sent.
    company->reopen(two, 2, QStringLiteral("Tienda"));
    EXPECT_EQ(listener.events,
              (QStringList{QStringLiteral("aboutToClose"), QStringLiteral("reopened")}));

    // And back, as the handheld window does when it closes.
    listener.events.clear();
    // Back to company 1, name and currency change again, so all four signals are sent.
    company->reopen(one, 1, QStringLiteral("Casa"));
    EXPECT_EQ(listener.events.size(), 4);
    EXPECT_EQ(concepts(company->db()), QStringList{QStringLiteral("UNO")});
    EXPECT_EQ(company->currency().WorkingCurrency, QStringLiteral("E"));
}

TEST_F(CompanyTest, RecordSetsOfTheOldFileFailAfterAReopen) {
    data::Recordset old =
        company->db().OpenRecordset(QStringLiteral("Conceptos"), data::RecordsetType::Dynaset);
    // A reference to the Database object of the open file; after the reopen this object answers
    // DatabaseClosed, while company->db() reaches the new file, so references taken before a
    // reopen must not be reused.
    Database& oldDb = company->db();
    company->reopen(two, 2, QStringLiteral("Tienda"));

    try {
        old.MoveNext();
        FAIL() << "the record set of the closed file still moved";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.number(), EngineError::DatabaseClosed);
    }
    try {
        oldDb.OpenRecordset(QStringLiteral("Conceptos"));
        FAIL() << "the closed file still answered";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.number(), EngineError::DatabaseClosed);
    }
    // Opened again on the company, it reads the new file.
    old = company->db().OpenRecordset(QStringLiteral("Conceptos"), data::RecordsetType::Dynaset);
    // The Dynaset on the new file starts on its first row, DOS.
    EXPECT_EQ(old.Fields(0).Text(), QStringLiteral("DOS"));
}

TEST_F(CompanyTest, NothingClosesWhileATransactionIsUnderWay) {
    Listener listener(*company);
    // While a transaction is open, reopen and closeForWork both throw before any signal is sent,
    // and the transaction stays open.
    company->db().BeginTrans();
    addConcept(company->db(), QStringLiteral("TRES"));
    EXPECT_THROW(company->reopen(two, 2, QStringLiteral("Tienda")), EngineError);
    EXPECT_THROW(company->closeForWork([](const QString&) { return QString(); }), EngineError);
    EXPECT_TRUE(listener.events.isEmpty());
    ASSERT_TRUE(company->db().InTransaction());
    company->db().CommitTrans();
    // A separate connection sees both concepts, so the commit made after the refused calls reached
    // company 1's file.
    EXPECT_EQ(concepts(*Database::OpenDatabase(one)),
              (QStringList{QStringLiteral("TRES"), QStringLiteral("UNO")}));
}

// A file that cannot serve as a company's books.
struct BadFile {
    const char* name;
    // Spoils the file at the given path in place.
    std::function<void(const QString& path)> spoil;
    const char* says; // part of the reason given
};

// gtest prints each parameter with this, showing only its name, since the function object has
// nothing to print.
void PrintTo(const BadFile& c, std::ostream* out) {
    *out << c.name;
}

// Missing removes the file, Empty truncates it, NotADatabase writes 4096 bytes of 'x', and the
// last two leave a database without the period table or with CONFIG emptied.
const BadFile badFiles[] = {
    {"Missing", [](const QString& path) { QFile::remove(path); }, "No se encuentra"},
    {"Empty", [](const QString& path) { write(path, {}); }, "vacío"},
    {"NotADatabase", [](const QString& path) { write(path, QByteArray(4096, 'x')); },
     "no es una base de datos"},
    {"WithoutATable",
     [](const QString& path) {
         Database::OpenDatabase(path)->Execute(QStringLiteral("DROP TABLE period"));
     },
     "«period»"},
    {"ConfigWithoutItsRow",
     [](const QString& path) {
         Database::OpenDatabase(path)->Execute(QStringLiteral("DELETE FROM CONFIG"));
     },
     "«CONFIG»"},
};

class CompanyBadFile : public CompanyTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(CompanyBadFile, IsRefusedAtOpenNamingTheFile) {
    // Only the second file is spoiled; the fixture's open company is not touched.
    GetParam().spoil(two);
    try {
        Company::Open(two, 2, QStringLiteral("Tienda"));
        FAIL() << "opened";
    } catch (const EngineError& e) {
        EXPECT_TRUE(e.text().contains(two)) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QString::fromUtf8(GetParam().says)))
            << e.text().toStdString();
    }
}

TEST_P(CompanyBadFile, ReopenOntoItKeepsTheOpenCompanyWorking) {
    // A record set taken before the refused reopen must keep working, which shows the old file was
    // never closed.
    data::Recordset kept =
        company->db().OpenRecordset(QStringLiteral("Conceptos"), data::RecordsetType::Dynaset);
    Listener listener(*company);
    GetParam().spoil(two);
    try {
        company->reopen(two, 2, QStringLiteral("Tienda"));
        FAIL() << "reopened";
    } catch (const EngineError& e) {
        EXPECT_TRUE(e.text().contains(two)) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QString::fromUtf8(GetParam().says)))
            << e.text().toStdString();
        // Besides the file and the reason, the message tells that company 1 stays open.
        EXPECT_TRUE(e.text().contains(QStringLiteral("Sigue abierta la empresa 1")));
    }
    // No signal at all: the file is refused before aboutToClose would be sent.
    EXPECT_TRUE(listener.events.isEmpty());
    EXPECT_EQ(company->path(), one);
    EXPECT_EQ(company->code(), 1);
    EXPECT_EQ(company->name(), QStringLiteral("Casa"));
    EXPECT_EQ(company->currency().WorkingCurrency, QStringLiteral("E"));
    // The record sets taken before still work, and so does writing.
    EXPECT_EQ(kept.Fields(0).Text(), QStringLiteral("UNO"));
    // AddNew, SetValue on the first field and Update insert TRES through the record set taken
    // before.
    kept.AddNew();
    kept.Fields(0).SetValue(QStringLiteral("TRES"));
    kept.Update();
    EXPECT_EQ(concepts(company->db()),
              (QStringList{QStringLiteral("TRES"), QStringLiteral("UNO")}));
}

TEST_P(CompanyBadFile, AsWhatAWorkProducedItLeavesTheOriginalInPlace) {
    // The product starts as a copy of company 1's file and is then spoiled, standing for a job
    // whose result cannot serve.
    const QString produced = folder.file(QStringLiteral("hacmp2.mdb"));
    QFile::copy(one, produced);
    GetParam().spoil(produced);
    const QByteArray before = contents(one);
    Listener listener(*company);
    try {
        // The work ignores the file it is given and returns the spoiled copy. closeForWork must
        // refuse it, leave company 1's bytes unchanged and open the original again, hence
        // aboutToClose followed by reopened.
        company->closeForWork([&](const QString&) { return produced; });
        FAIL() << "a file that cannot serve took the company's place";
    } catch (const EngineError& e) {
        EXPECT_TRUE(e.text().contains(produced)) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QStringLiteral("tal como estaba"))) << e.text().toStdString();
    }
    EXPECT_EQ(contents(one), before);
    EXPECT_EQ(listener.events,
              (QStringList{QStringLiteral("aboutToClose"), QStringLiteral("reopened")}));
    EXPECT_EQ(concepts(company->db()), QStringList{QStringLiteral("UNO")});
}

// Cases take their name field as suffix, giving test names such as
// Company/CompanyBadFile.IsRefusedAtOpenNamingTheFile/Empty.
INSTANTIATE_TEST_SUITE_P(Company, CompanyBadFile, ::testing::ValuesIn(badFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompanyTest, CloseForWorkRunsOnTheClosedFileAndPutsWhatItProducedInPlace) {
    Listener listener(*company);
    const QString compacted = folder.file(QStringLiteral("hacmp2.mdb"));
    bool closedDuringWork = false;
    company->closeForWork([&](const QString& file) {
        // Inside the work, both the company and its Database report closed, and the file handed
        // over is company 1's own path.
        closedDuringWork = !company->isOpen() && !company->db().IsOpen();
        EXPECT_EQ(file, one);
        Database::CompactDatabase(file, compacted);
        // Something only the produced file holds, to tell which file is open afterwards.
        addConcept(*Database::OpenDatabase(compacted), QStringLiteral("NUEVO"));
        return compacted;
    });
    EXPECT_TRUE(closedDuringWork);
    // The compacted file has taken the place of company 1's file and is gone from its own name;
    // concepts now show NUEVO beside UNO.
    EXPECT_FALSE(QFileInfo::exists(compacted));
    EXPECT_EQ(listener.events,
              (QStringList{QStringLiteral("aboutToClose"), QStringLiteral("reopened")}));
    EXPECT_EQ(company->path(), one);
    EXPECT_EQ(concepts(company->db()),
              (QStringList{QStringLiteral("NUEVO"), QStringLiteral("UNO")}));
    // A write after the swap lands in the file at company 1's path, where a separate connection
    // counts three concepts.
    addConcept(company->db(), QStringLiteral("TRES"));
    EXPECT_EQ(concepts(*Database::OpenDatabase(one)).size(), 3);
}

TEST_F(CompanyTest, CloseForWorkThatProducesNothingOpensTheSameFileAgain) {
    Listener listener(*company);
    data::Recordset old = company->db().OpenRecordset(QStringLiteral("Conceptos"));
    // An empty path means nothing was produced, so the same file is opened again and record sets
    // taken before fail.
    company->closeForWork([](const QString&) { return QString(); });
    EXPECT_EQ(listener.events,
              (QStringList{QStringLiteral("aboutToClose"), QStringLiteral("reopened")}));
    EXPECT_THROW(old.MoveFirst(), EngineError);
    EXPECT_EQ(concepts(company->db()), QStringList{QStringLiteral("UNO")});
}

// Work that fails on the closed file.
struct FailingWork {
    const char* name;
    // Receives the company's file and returns the path of what it produced.
    std::function<QString(const QString& companyFile)> work;
};

void PrintTo(const FailingWork& c, std::ostream* out) {
    *out << c.name;
}

// An EngineError, an exception of another type, and a copy left beside the file before an
// EngineError; each reaches the caller as an EngineError that carries the failure's text.
const FailingWork failingWorks[] = {
    {"EngineError",
     [](const QString&) -> QString {
         throw EngineError(EngineError::IoError, QStringLiteral("el disco está lleno"));
     }},
    {"OtherError",
     [](const QString&) -> QString { throw std::runtime_error("el disco está lleno"); }},
    {"HalfWrittenCopy",
     [](const QString& file) -> QString {
         const QString copy = file + QStringLiteral(".copia");
         QFile::copy(file, copy);
         throw EngineError(EngineError::IoError,
                           QStringLiteral("el disco está lleno al escribir «%1»").arg(copy));
     }},
};

class CompanyFailingWork : public CompanyTest, public ::testing::WithParamInterface<FailingWork> {};

TEST_P(CompanyFailingWork, OpensTheOriginalAgainUnchanged) {
    const QByteArray before = contents(one);
    Listener listener(*company);
    try {
        // Whatever the failure, the EngineError says the file stays as it was, the original's
        // bytes are unchanged, and writing works after the reopen.
        company->closeForWork(GetParam().work);
        FAIL() << "the failure was not reported";
    } catch (const EngineError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("el disco está lleno")))
            << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QStringLiteral("tal como estaba"))) << e.text().toStdString();
    }
    EXPECT_EQ(contents(one), before);
    EXPECT_EQ(listener.events,
              (QStringList{QStringLiteral("aboutToClose"), QStringLiteral("reopened")}));
    EXPECT_TRUE(company->isOpen());
    EXPECT_EQ(company->path(), one);
    addConcept(company->db(), QStringLiteral("TRES"));
    EXPECT_EQ(concepts(company->db()),
              (QStringList{QStringLiteral("TRES"), QStringLiteral("UNO")}));
}

// Work that breaks its promise and removes the file: nothing is left to open, and the company
// says so instead of pretending to be open.
TEST_F(CompanyTest, AFileTheWorkDestroyedLeavesTheCompanyClosedAndSaysSo) {
    try {
        // The work deletes the file and then throws; with nothing left to reopen, the error names
        // company 1's path and says the company stays closed.
        company->closeForWork([](const QString& file) -> QString {
            QFile::remove(file);
            throw EngineError(EngineError::IoError, QStringLiteral("el disco está lleno"));
        });
        FAIL() << "the failure was not reported";
    } catch (const EngineError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("queda cerrada"))) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(one)) << e.text().toStdString();
    }
    EXPECT_FALSE(company->isOpen());
    try {
        company->db().OpenRecordset(QStringLiteral("Conceptos"));
        FAIL() << "a closed company answered";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.number(), EngineError::DatabaseClosed);
    }
    // A closed company refuses to store a currency as well, yet reopen onto another file still
    // works.
    EXPECT_THROW(company->setCurrency({QStringLiteral("P"), 166.386}), EngineError);
    // Another company can still be opened.
    company->reopen(two, 2, QStringLiteral("Tienda"));
    EXPECT_TRUE(company->isOpen());
}

INSTANTIATE_TEST_SUITE_P(Company, CompanyFailingWork, ::testing::ValuesIn(failingWorks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompanyTest, ACurrencyChangeIsStoredAndAnnounced) {
    Listener listener(*company);
    // The new currency is kept in currency(), written to the file and announced once.
    company->setCurrency({QStringLiteral("P"), 200.5});
    EXPECT_EQ(listener.events, QStringList{QStringLiteral("currencyChanged")});
    EXPECT_EQ(company->currency().WorkingCurrency, QStringLiteral("P"));
    EXPECT_DOUBLE_EQ(company->currency().EuroRate, 200.5);
    const money::Currency stored = storedCurrency(one);
    EXPECT_EQ(stored.WorkingCurrency, QStringLiteral("P"));
    EXPECT_DOUBLE_EQ(stored.EuroRate, 200.5);

    // Saving what is already in force changes nothing anyone must redraw.
    listener.events.clear();
    // The same currency and rate again send no signal.
    company->setCurrency({QStringLiteral("P"), 200.5});
    EXPECT_TRUE(listener.events.isEmpty());
}

// A rate that cannot convert an amount.
struct BadRate {
    const char* name;
    double rate;
};

void PrintTo(const BadRate& c, std::ostream* out) {
    *out << c.name;
}

// Zero, a negative rate, NaN and both infinities: setCurrency must throw with "mayor que 0" in its
// text and change neither memory nor the file.
const BadRate badRates[] = {
    {"Zero", 0},
    {"Negative", -166.386},
    {"NotANumber", std::numeric_limits<double>::quiet_NaN()},
    {"Infinite", std::numeric_limits<double>::infinity()},
    {"MinusInfinite", -std::numeric_limits<double>::infinity()},
};

class CompanyBadRate : public CompanyTest, public ::testing::WithParamInterface<BadRate> {};

TEST_P(CompanyBadRate, IsRefusedAndNothingIsStored) {
    Listener listener(*company);
    try {
        company->setCurrency({QStringLiteral("P"), GetParam().rate});
        FAIL() << "stored";
    } catch (const EngineError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("mayor que 0"))) << e.text().toStdString();
    }
    // RateProblem checks a bare rate and returns a non-empty description for each of these.
    EXPECT_FALSE(Company::RateProblem(GetParam().rate).isEmpty());
    EXPECT_TRUE(listener.events.isEmpty());
    EXPECT_EQ(company->currency().WorkingCurrency, QStringLiteral("E"));
    EXPECT_DOUBLE_EQ(company->currency().EuroRate, 166.386);
    const money::Currency stored = storedCurrency(one);
    EXPECT_EQ(stored.WorkingCurrency, QStringLiteral("E"));
    EXPECT_DOUBLE_EQ(stored.EuroRate, 166.386);
}

INSTANTIATE_TEST_SUITE_P(Company, CompanyBadRate, ::testing::ValuesIn(badRates),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompanyTest, OnlyPesetasOrEurosIsStored) {
    // X is neither P nor E; it is refused, and E stays stored.
    EXPECT_THROW(company->setCurrency({QStringLiteral("X"), 166.386}), EngineError);
    EXPECT_EQ(storedCurrency(one).WorkingCurrency, QStringLiteral("E"));
}

// A rate found in a file.
struct StoredRate {
    const char* name;
    QVariant rate;
    bool reported;
};

void PrintTo(const StoredRate& c, std::ostream* out) {
    *out << c.name;
}

// reported marks the rates that must raise rateWarning: zero, negative and a missing value do;
// 166.386 and even 0.01 do not.
const StoredRate storedRates[] = {
    {"Zero", 0.0, true},       {"Negative", -3.0, true}, {"Missing", QVariant(), true},
    {"Usual", 166.386, false}, {"Small", 0.01, false},
};

class CompanyStoredRate : public CompanyTest, public ::testing::WithParamInterface<StoredRate> {};

TEST_P(CompanyStoredRate, ThatCannotConvertIsReportedWhenOpened) {
    storeRate(two, GetParam().rate);
    // The stored rate is checked both ways in: a fresh Company::Open and a reopen of the fixture's
    // company. The warning must name the file and «Configuración».
    auto opened = Company::Open(two, 2, QStringLiteral("Tienda"));
    company->reopen(two, 2, QStringLiteral("Tienda"));
    for (const Company* c : {opened.get(), company.get()}) {
        if (GetParam().reported) {
            EXPECT_TRUE(c->rateWarning().contains(two)) << c->rateWarning().toStdString();
            EXPECT_TRUE(c->rateWarning().contains(QStringLiteral("«Configuración»")));
        } else {
            EXPECT_TRUE(c->rateWarning().isEmpty()) << c->rateWarning().toStdString();
        }
    }
    // A rate put right clears the warning.
    company->setCurrency({QStringLiteral("P"), 166.386});
    EXPECT_TRUE(company->rateWarning().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Company, CompanyStoredRate, ::testing::ValuesIn(storedRates),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
