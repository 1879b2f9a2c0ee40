/*
 * Drives the companies maintenance window of the running program as a user would. It checks the
 * shared EMPRESAS list, each company's file in the data folder and the company the program has
 * open. The CompanyWindow fixture can add companies straight into the shared database from a copy
 * of the template. It also opens the window through its menu entry, finds its fields and buttons
 * by object name and reads the list back in code order. Each test calls open() before it uses
 * window, code, name or button(), and each fixture constructor decides which companies exist
 * before the main window starts.
 */
#include "OrdinaryUser.h"
#include "ShellFixture.h"
#include "WindowFixture.h"

#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "shell/MainWindow.h"
#include "widgets/Workspace.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

using namespace hacendo;

namespace {

// The companies window of the running program, and what a test needs around it.
class CompanyWindow : public test::ShellFixture {
protected:
    // Sets up a company outside the window. It copies the template to the company's file, stores
    // the currency letter and euro rate in that copy, and lists the code and name in the shared
    // database.
    void addCompany(int code, const QString& name, const QString& currency, double rate) {
        const QString file = folder.file(data::CompanyFileName(code));
        QFile::copy(folder.file(data::TemplateFile), file);
        // The copy must exist first, since the config is written into that file.
        setConfig(currency, rate, file);
        auto shared = data::Database::OpenDatabase(folder.file(data::SharedFile));
        // Bound parameters keep the name's quotes out of the SQL text; the row holds the code and
        // then the name.
        shared->Execute(QStringLiteral("INSERT INTO EMPRESAS VALUES (?, ?)"), {code, name});
    }

    // Reads the list through the program's own shared connection; each row becomes "code name",
    // such as "3 Tienda", in code order.
    QStringList companies() const {
        QStringList rows;
        data::Recordset rs =
            state.SharedDb->OpenRecordset(QStringLiteral("SELECT * FROM EMPRESAS ORDER BY codigo"));
        for (; !rs.Eof(); rs.MoveNext())
            rows.append(rs.Fields(0).Text() + u' ' + rs.Fields(1).Text());
        return rows;
    }

    // Lets events run after the menu action so that the MDI child exists before it is looked up by
    // its object name frmcarga.
    void open() {
        menuAction(QStringLiteral("Mantenimiento Empresas"))->trigger();
        test::settle();
        window = childWindow(QStringLiteral("frmcarga"));
        ASSERT_NE(window, nullptr);
        code = window->findChild<QLineEdit*>(QStringLiteral("Text1"));
        name = window->findChild<QLineEdit*>(QStringLiteral("Text2"));
    }
    // Several button names, such as "añadir", hold a non-ASCII letter, so the literal is read as
    // UTF-8.
    QPushButton* button(const char* objectName) const {
        return window->findChild<QPushButton*>(QString::fromUtf8(objectName));
    }
    // Moves to the company with that code with the browsing buttons.
    void browseTo(int wanted) {
        // The bound of ten clicks keeps a window that never reaches the code from looping forever,
        // and the assertion then reports where it stopped. Only Siguiente is used, so the wanted
        // code must be at or after the shown one.
        for (int i = 0; i < 10 && code->text().toInt() != wanted; ++i)
            test::click(button("Siguiente"));
        ASSERT_EQ(code->text().toInt(), wanted);
    }
    // A missing or unreadable file gives an empty array, so a comparison with a present file fails
    // instead of throwing.
    QByteArray bytes(const QString& file) const {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Every listed company has its file: a row never points at a missing file.
    void expectEveryRowHasItsFile() const {
        // The code is the part of each row before its first space; streaming it names the company
        // whose file is missing.
        for (const QString& row : companies()) {
            const int listed = row.section(u' ', 0, 0).toInt();
            EXPECT_TRUE(QFile::exists(folder.file(data::CompanyFileName(listed)))) << listed;
        }
    }
    // The data folder's files, leftovers included.
    QStringList files() const {
        // Hidden files count too, so any leftover shows up; sorting by name gives a stable list to
        // compare as joined text.
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Adds a company through the window, as a user does; the code it was given.
    int addThroughWindow(const QString& companyName = QString()) {
        // The code is read after añadir and before acept, so it is the one the window proposed
        // even if saving then fails.
        test::click(button("añadir"));
        const int given = code->text().toInt();
        // An empty name leaves the field blank, which the window turns into a name built from the
        // code, such as EMPRE5.
        if (!companyName.isEmpty())
            test::typeInto(name, companyName);
        test::click(button("acept"));
        return given;
    }

    // Set by the derived fixtures' constructors. The three pointers below are set by open() and
    // stay null until then.
    shell::MainWindow* main = nullptr;
    QWidget* window = nullptr;
    QLineEdit* code = nullptr;
    QLineEdit* name = nullptr;
};

// Codes 1 and 3 are listed with a gap at 2; the tests show that the next code offered is 4, one
// past the highest, and not the gap.
class Companies : public CompanyWindow {
protected:
    // Company 3 exists beside company 1, working in pesetas.
    Companies() {
        // Runs before startToMainWindow(), so the started program finds company 3 already listed.
        addCompany(3, QStringLiteral("Tienda"), QStringLiteral("P"), 200);
        main = startToMainWindow();
    }
};

// Company 1 alone, as after a first start.
class CompaniesFromTheFirstStart : public CompanyWindow {
protected:
    // With only company 1 listed, the next code offered is 2.
    CompaniesFromTheFirstStart() { main = startToMainWindow(); }
};

// With codes 1 and 3 only, Anterior at the first and Siguiente at the last leave the shown company
// as it is instead of wrapping.
TEST_F(Companies, BrowsingStopsAtBothEnds) {
    open();
    EXPECT_EQ(code->text(), u"1");
    EXPECT_EQ(name->text(), u"Mi Casa");
    // The code is never editable; only the name is.
    EXPECT_FALSE(code->isEnabled());
    EXPECT_TRUE(name->isEnabled()); // typed over, it renames the company
    test::click(button("Anterior"));
    EXPECT_EQ(code->text(), u"1");
    test::click(button("Siguiente"));
    EXPECT_EQ(code->text(), u"3");
    EXPECT_EQ(name->text(), u"Tienda");
    test::click(button("Siguiente"));
    EXPECT_EQ(code->text(), u"3");
    test::click(button("Anterior"));
    EXPECT_EQ(code->text(), u"1");
}

// While adding, every button that would leave or change the record is disabled and only acept can
// finish.
TEST_F(Companies, ANewCompanyTakesTheNextCodeAndACopyOfTheTemplate) {
    open();
    test::click(button("añadir"));
    EXPECT_EQ(code->text(), u"4");
    EXPECT_FALSE(code->isEnabled());
    EXPECT_TRUE(name->isEnabled());
    EXPECT_TRUE(name->text().isEmpty());
    for (const char* b : {"salir", "añadir", "borrar", "Anterior", "Siguiente"})
        EXPECT_FALSE(button(b)->isEnabled()) << b;
    EXPECT_TRUE(button("acept")->isEnabled());

    test::typeInto(name, QStringLiteral("Taller"));
    test::click(button("acept"));
    EXPECT_EQ(companies(), (QStringList{"1 Mi Casa", "3 Tienda", "4 Taller"}));
    const QString file = folder.file(QStringLiteral("emp4.mdb"));
    ASSERT_TRUE(QFile::exists(file));
    // The new file is a byte-for-byte copy of the template.
    EXPECT_EQ(bytes(file), bytes(folder.file(data::TemplateFile)));
    EXPECT_EQ(code->text(), u"4"); // the window stays on the new company, browsing
    EXPECT_EQ(name->text(), u"Taller");
    EXPECT_FALSE(code->isEnabled());
    EXPECT_TRUE(button("borrar")->isEnabled());

    // A blank name is named after the code.
    test::click(button("añadir"));
    test::click(button("acept"));
    // A blank name becomes EMPRE followed by the code, 5 here, and is saved without a message.
    EXPECT_EQ(companies().last(), u"5 EMPRE5");
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Without the template, saving shows one message naming it. Neither the row nor emp4.mdb is
// created, and the window stays in adding mode.
TEST_F(Companies, WithoutTheTemplateNoCompanyIsAdded) {
    ASSERT_TRUE(QFile::remove(folder.file(data::TemplateFile)));
    open();
    test::click(button("añadir"));
    test::typeInto(name, QStringLiteral("Taller"));
    test::click(button("acept"));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.last().contains(data::TemplateFile));
    EXPECT_EQ(companies(), (QStringList{"1 Mi Casa", "3 Tienda"}));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("emp4.mdb"))));
    // Still adding: the user may cancel.
    test::click(button("cancela"));
    EXPECT_EQ(code->text(), u"1");
    EXPECT_TRUE(button("añadir")->isEnabled());
}

// The delete is refused for company 1 and, after salir opens company 3, for the open company too,
// with the same message.
TEST_F(Companies, NeitherCompanyOneNorTheOpenOneIsDeleted) {
    open();
    test::click(button("borrar"));
    EXPECT_EQ(messages.texts(), QStringList{"No se puede borrar la Empresa 1, ni la actual"});
    browseTo(3);
    test::click(button("salir")); // company 3 is now the open one
    ASSERT_EQ(state.company->code(), 3);
    // Cleared so that the second check sees only the new message.
    messages.clear();
    // Reopened because salir closed the window.
    open();
    browseTo(3);
    test::click(button("borrar"));
    EXPECT_EQ(messages.texts(), QStringList{"No se puede borrar la Empresa 1, ni la actual"});
    EXPECT_EQ(companies(), (QStringList{"1 Mi Casa", "3 Tienda"}));
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("emp3.mdb"))));
}

// Company 4 is opened first, so that 3 is neither company 1 nor the open one and can be deleted.
TEST_F(Companies, DeletingACompanyRemovesItsRowAndItsFile) {
    addCompany(4, QStringLiteral("Taller"), QStringLiteral("E"), 166.386);
    open();
    browseTo(4);
    test::click(button("salir"));
    ASSERT_EQ(state.company->code(), 4);
    open();
    browseTo(3);
    test::click(button("borrar"));
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(companies(), (QStringList{"1 Mi Casa", "4 Taller"}));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("emp3.mdb"))));
    // After the delete the window shows company 1.
    EXPECT_EQ(code->text(), u"1");

    // A company whose file is already gone loses its row all the same, without a word.
    ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("emp4.mdb"))));
    // Company 1 is open again.
    state.company->reopen(folder.file(data::CompanyOneFile), 1, QStringLiteral("Mi Casa"));
    // With company 1 open, company 4, whose file is gone, is not the current company and may be
    // deleted.
    browseTo(4);
    test::click(button("borrar"));
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(companies(), (QStringList{"1 Mi Casa"}));
}

// emp3.mdb is given the layout without the path column in apuntes and hisapun. The final loop
// checks that after opening it through the window both tables have a path field.
TEST_F(Companies, ClosingTheWindowOpensTheCompanyItShows) {
    {
        auto company = data::Database::OpenDatabase(folder.file(QStringLiteral("emp3.mdb")));
        company->Execute(QStringLiteral("ALTER TABLE apuntes DROP COLUMN path"));
        company->Execute(QStringLiteral("ALTER TABLE hisapun DROP COLUMN path"));
    }
    open();
    browseTo(3);
    test::click(button("salir"));
    // salir closes the window, leaving no subwindow in the area.
    EXPECT_TRUE(main->workspace().area()->subWindowList().isEmpty());
    EXPECT_EQ(state.company->code(), 3);
    EXPECT_EQ(state.company->name(), u"Tienda");
    EXPECT_EQ(state.company->path(), folder.file(QStringLiteral("emp3.mdb")));
    EXPECT_EQ(state.company->db().Name(), state.company->path());
    EXPECT_EQ(state.company->currency().WorkingCurrency, u"P");
    // The currency and rate come from what addCompany stored in emp3.mdb.
    EXPECT_EQ(state.company->currency().EuroRate, 200);
    EXPECT_EQ(main->windowTitle(), u"HACENDO V 4.0  Empresa: 3 - Tienda");
    for (const char* table : {"apuntes", "hisapun"})
        EXPECT_NO_THROW(state.company->db()
                            .TableDefs(QString::fromLatin1(table))
                            .Fields(QStringLiteral("path")))
            << table;

    // Back to company 1, even when the window is closed by its close box.
    open();
    // Closing the MDI frame instead of pressing salir also opens the company shown, which is 1
    // just after open().
    window->parentWidget()->close();
    test::settle();
    EXPECT_EQ(state.company->code(), 1);
    EXPECT_EQ(state.company->path(), folder.file(data::CompanyOneFile));
    // E is company 1's stored currency.
    EXPECT_EQ(state.company->currency().WorkingCurrency, u"E");
    EXPECT_EQ(main->windowTitle(), u"HACENDO V 4.0  Empresa: 1 - Mi Casa");
    EXPECT_TRUE(messages.shown.isEmpty());
}

// acept is enabled only once the name changes, and browsing waits until the name is saved.
// Renaming the open company updates its name in memory and the main title; renaming another
// company leaves the title alone until salir opens it.
TEST_F(Companies, ANameTypedOverRenamesTheCompanyAndTheTitleFollowsTheOpenOne) {
    open();
    EXPECT_FALSE(button("acept")->isEnabled());
    test::typeInto(name, QStringLiteral("Casa de la Playa"));
    EXPECT_TRUE(button("acept")->isEnabled());
    EXPECT_FALSE(button("Siguiente")->isEnabled()) << "the new name waits to be saved first";
    test::click(button("acept"));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();
    EXPECT_EQ(companies(), (QStringList{"1 Casa de la Playa", "3 Tienda"}));
    EXPECT_EQ(name->text(), u"Casa de la Playa");
    EXPECT_EQ(state.company->name(), u"Casa de la Playa");
    EXPECT_EQ(main->windowTitle(), u"HACENDO V 4.0  Empresa: 1 - Casa de la Playa");

    // Another company's new name is listed; Esc puts back a name typed and not saved.
    browseTo(3);
    test::typeInto(name, QStringLiteral("Tienda Nueva"));
    test::click(button("acept"));
    test::typeInto(name, QStringLiteral("Otro nombre"));
    // Esc restores the last saved name, not the name shown when the window opened.
    test::pressKey(name, Qt::Key_Escape);
    EXPECT_EQ(name->text(), u"Tienda Nueva");
    EXPECT_EQ(companies(), (QStringList{"1 Casa de la Playa", "3 Tienda Nueva"}));
    EXPECT_EQ(main->windowTitle(), u"HACENDO V 4.0  Empresa: 1 - Casa de la Playa");
    test::click(button("salir"));
    EXPECT_EQ(main->windowTitle(), u"HACENDO V 4.0  Empresa: 3 - Tienda Nueva");
}

// salir right after saving opens the new company without any browsing.
TEST_F(Companies, AfterSavingANewCompanyTheWindowStaysOnIt) {
    open();
    EXPECT_EQ(addThroughWindow(QStringLiteral("Mi Negocio")), 4);
    EXPECT_EQ(code->text(), u"4");
    EXPECT_EQ(name->text(), u"Mi Negocio");
    test::click(button("salir"));
    EXPECT_EQ(state.company->code(), 4);
    EXPECT_EQ(main->windowTitle(), u"HACENDO V 4.0  Empresa: 4 - Mi Negocio");
}

// The program ends while the window shows another company: that company is not opened, and
// nothing else opens on the way out.
class CompaniesAtTheEnd : public Companies, public ::testing::WithParamInterface<const char*> {};

// Company 3 is shown as the program ends by either path, yet it is never opened: its due periodic
// entry would otherwise bring a message, and company 1 stays open.
TEST_P(CompaniesAtTheEnd, NoCompanyIsOpenedOnTheWayOut) {
    // Company 3 has a periodic entry due: opening it would offer it.
    {
        auto shop = data::Database::OpenDatabase(folder.file(QStringLiteral("emp3.mdb")));
        // The due date is yesterday, so the entry is due whenever the company opens.
        shop->Execute(
            QStringLiteral("INSERT INTO perapun VALUES (1, 1, ?, 'LUZ', 'Recibo', 30, 'G', 30)"),
            {QDate::currentDate().addDays(-1)});
    }
    main->setAttribute(Qt::WA_DeleteOnClose, false); // looked at after it closes
    open();
    browseTo(3);
    if (QString::fromLatin1(GetParam()) == u"CloseBox")
        main->close();
    else
        menuAction(QStringLiteral("Salir"))->trigger();
    test::settle();
    // The fixture records the program ending exactly once.
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(main->workspace().area()->subWindowList().isEmpty());
    EXPECT_EQ(state.company->code(), 1);
    EXPECT_EQ(state.company->path(), folder.file(data::CompanyOneFile));
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Names each instance after its parameter, giving the CloseBox and Salir tests.
INSTANTIATE_TEST_SUITE_P(Companies, CompaniesAtTheEnd, ::testing::Values("CloseBox", "Salir"),
                         [](const auto& info) { return std::string(info.param); });

// With emp3.mdb removed, salir shows one message naming the file, and company 1 stays open with
// its database and title.
TEST_F(Companies, ACompanyWhoseFileCannotBeOpenedLeavesTheOpenOne) {
    ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("emp3.mdb"))));
    open();
    browseTo(3);
    test::click(button("salir"));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.last().contains(u"emp3.mdb"));
    EXPECT_EQ(state.company->code(), 1);
    EXPECT_TRUE(state.company->db().IsOpen());
    EXPECT_EQ(state.company->path(), folder.file(data::CompanyOneFile));
    EXPECT_EQ(main->windowTitle(), u"HACENDO V 4.0  Empresa: 1 - Mi Casa");
}

// Code 2 is added and deleted twice. Each time the code is reused and its file removed, and at the
// end the folder holds only its starting files.
TEST_F(CompaniesFromTheFirstStart, ACodeAddedAndDeletedTwiceLeavesNeitherRowNorFile) {
    open();
    const QString file = folder.file(QStringLiteral("emp2.mdb"));
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(addThroughWindow(), 2) << round;
        EXPECT_TRUE(companies().contains(u"2 EMPRE2")) << round;
        EXPECT_TRUE(QFile::exists(file)) << round;
        // 2 is the last code, so Siguiente leaves it shown.
        test::click(button("Siguiente"));
        ASSERT_EQ(code->text(), u"2") << round;
        test::click(button("borrar"));
        EXPECT_EQ(companies(), QStringList{"1 Mi Casa"}) << round;
        EXPECT_FALSE(QFile::exists(file)) << round;
        expectEveryRowHasItsFile();
    }
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();
    // Any temporary or backup file left by adding or deleting would break this exact match.
    EXPECT_EQ(files().join(u", ").toStdString(),
              "Dinerix.mdb, EMPRESAS.mdb, base.mdb, hacendo.chm");
}

// The row is deleted behind the window through the shared connection. borrar then names code 3 in
// one message and leaves emp3.mdb byte for byte as it was.
TEST_F(Companies, ACompanyNoLongerListedKeepsItsFile) {
    open();
    browseTo(3);
    // Another copy of the program has deleted the row since the window read it.
    state.SharedDb->Execute(QStringLiteral("DELETE FROM EMPRESAS WHERE codigo = 3"));
    const QByteArray before = bytes(folder.file(QStringLiteral("emp3.mdb")));
    test::click(button("borrar"));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.last().contains(u"3")) << messages.last().toStdString();
    EXPECT_EQ(bytes(folder.file(QStringLiteral("emp3.mdb"))), before);
    EXPECT_EQ(companies(), QStringList{"1 Mi Casa"});
}

// With codes 100 and 999 listed, the next code is 1000, and its file emp1000.mdb must not touch
// emp100.mdb. Code 1001 follows in turn.
TEST_F(Companies, CodesPastNineHundredAndNinetyNineLeaveTheOthersAlone) {
    addCompany(100, QStringLiteral("Cien"), QStringLiteral("P"), 100);
    addCompany(999, QStringLiteral("Ultima"), QStringLiteral("P"), 999);
    const QByteArray hundred = bytes(folder.file(QStringLiteral("emp100.mdb")));
    open();
    test::click(button("añadir"));
    // One past the highest code, 999.
    EXPECT_EQ(code->text(), u"1000");
    test::typeInto(name, QStringLiteral("Mil"));
    test::click(button("acept"));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();
    EXPECT_EQ(companies(),
              (QStringList{"1 Mi Casa", "3 Tienda", "100 Cien", "999 Ultima", "1000 Mil"}));
    EXPECT_EQ(bytes(folder.file(QStringLiteral("emp100.mdb"))), hundred);
    EXPECT_EQ(bytes(folder.file(QStringLiteral("emp1000.mdb"))),
              bytes(folder.file(data::TemplateFile)));

    // Company 1000 opens as any other.
    browseTo(1000);
    test::click(button("salir"));
    EXPECT_EQ(state.company->code(), 1000);
    EXPECT_EQ(state.company->path(), folder.file(QStringLiteral("emp1000.mdb")));
    EXPECT_EQ(main->windowTitle(), u"HACENDO V 4.0  Empresa: 1000 - Mil");
    open();
    EXPECT_EQ(addThroughWindow(), 1001);
    EXPECT_TRUE(companies().contains(u"1001 EMPRE1001"));
}

// A file that already has the proposed name blocks the add. One message names it, no row is listed
// and the file keeps its bytes.
TEST_F(Companies, AFileWithoutACompanyIsNeverOverwritten) {
    // emp4.mdb is somebody's books, but no company 4 is listed.
    const QString file = folder.file(QStringLiteral("emp4.mdb"));
    ASSERT_TRUE(QFile::copy(folder.file(QStringLiteral("emp3.mdb")), file));
    const QByteArray before = bytes(file);
    open();
    EXPECT_EQ(addThroughWindow(QStringLiteral("Taller")), 4);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.last().contains(u"emp4.mdb")) << messages.last().toStdString();
    EXPECT_EQ(companies(), (QStringList{"1 Mi Casa", "3 Tienda"}));
    EXPECT_EQ(bytes(file), before);
    EXPECT_TRUE(button("acept")->isEnabled()); // still adding: the user may cancel
}

// A template that cannot serve as a company's books, and what the message says about it.
struct DamagedTemplate {
    // Gives the suffix of the test name and is all that PrintTo prints.
    const char* name;
    // Changes the template in place at the path it is given.
    std::function<void(const QString& path)> damage;
    // Text the one message must contain besides the template's file name.
    const char* says;
};
// Lets gtest print a case by its name instead of the raw bytes of the struct and its
// std::function.
void PrintTo(const DamagedTemplate& c, std::ostream* out) {
    *out << c.name;
}

// Replaces the whole content. A failed open ends only this helper, through ASSERT_TRUE.
void rewrite(const QString& path, const QByteArray& content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// The same read as CompanyWindow::bytes, but free, so that the damage lambdas can use it without a
// fixture.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opens the database for a single statement; the handle is released on return.
void alter(const QString& path, const char* statement) {
    auto db = data::Database::OpenDatabase(path);
    db->Execute(QString::fromUtf8(statement));
}

// The cases range from no bytes and half the file, through a file that is not a database or is
// another database, to a missing table, field or config row.
const DamagedTemplate damagedTemplates[] = {
    {"Empty", [](const QString& p) { rewrite(p, {}); }, "vacío"},
    {"Truncated", [](const QString& p) { rewrite(p, contents(p).left(contents(p).size() / 2)); },
     "dañado"},
    {"Garbled",
     [](const QString& p) {
         QByteArray b = contents(p);
         // Keeps the first 2 * 4096 bytes and overwrites every later byte with a value computed
         // from its offset, so each run gives the same damage.
         for (qsizetype i = 2 * 4096; i < b.size(); ++i)
             b[i] = char(i * 7919 % 251);
         rewrite(p, b);
     },
     "dañado"},
    {"NotADatabase", [](const QString& p) { rewrite(p, "lista de la compra: pan, leche\n"); },
     "no es una base de datos"},
    {"AnotherDatabase",
     [](const QString& p) { rewrite(p, contents(QFileInfo(p).dir().filePath(data::SharedFile))); },
     "ninguna de las tablas"},
    {"WithoutConfig", [](const QString& p) { alter(p, "DROP TABLE CONFIG"); }, "«CONFIG»"},
    {"WithoutApuntes", [](const QString& p) { alter(p, "DROP TABLE apuntes"); }, "«apuntes»"},
    {"WithoutAField",
     [](const QString& p) { alter(p, "ALTER TABLE Conceptos DROP COLUMN Descripcion"); },
     "«Descripcion»"},
    {"ConfigWithoutItsRow", [](const QString& p) { alter(p, "DELETE FROM CONFIG"); }, "«CONFIG»"},
};

class DamagedTemplates : public Companies, public ::testing::WithParamInterface<DamagedTemplate> {};

// The template is damaged before the window opens. Adding then shows one message naming the
// template and the cause, adds no row, leaves the folder's files as they were and stays in adding
// mode.
TEST_P(DamagedTemplates, AddNothingAndSayWhy) {
    GetParam().damage(folder.file(data::TemplateFile));
    // Taken after the damage, so only files made by the add attempt would make a difference.
    const QStringList before = files();
    open();
    addThroughWindow(QStringLiteral("Taller"));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.last().contains(data::TemplateFile)) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(QString::fromUtf8(GetParam().says)))
        << messages.last().toStdString();
    EXPECT_EQ(companies(), (QStringList{"1 Mi Casa", "3 Tienda"}));
    EXPECT_EQ(files().join(u", ").toStdString(), before.join(u", ").toStdString());
    EXPECT_TRUE(button("acept")->isEnabled());
}

// Each instance is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(Companies, DamagedTemplates, ::testing::ValuesIn(damagedTemplates),
                         [](const auto& info) { return std::string(info.param.name); });

// A template without the path column in apuntes and hisapun still gives a usable company, and once
// opened its apuntes table has the field.
TEST_F(Companies, ATemplateOfTheOlderLayoutStillServes) {
    alter(folder.file(data::TemplateFile), "ALTER TABLE apuntes DROP COLUMN path");
    alter(folder.file(data::TemplateFile), "ALTER TABLE hisapun DROP COLUMN path");
    open();
    EXPECT_EQ(addThroughWindow(QStringLiteral("Taller")), 4);
    // The new company is already shown after saving, so browseTo stops at once.
    browseTo(4);
    test::click(button("salir"));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();
    EXPECT_EQ(state.company->code(), 4);
    EXPECT_NO_THROW(
        state.company->db().TableDefs(QStringLiteral("apuntes")).Fields(QStringLiteral("path")));
}

// A company file that cannot be worked on, and what the message names.
struct UnusableCompany {
    // name labels the test, statement damages emp3.mdb, and says is text the message must contain.
    const char* name;
    const char* statement;
    const char* says;
};
void PrintTo(const UnusableCompany& c, std::ostream* out) {
    *out << c.name;
}

// Each statement removes a table, a field or the config row of company 3.
const UnusableCompany unusableCompanies[] = {
    {"WithoutApuntes", "DROP TABLE apuntes", "«apuntes»"},
    {"WithoutConceptos", "DROP TABLE Conceptos", "«Conceptos»"},
    {"WithoutAField", "ALTER TABLE apuntes DROP COLUMN euro", "«euro»"},
    {"WithoutPeriodicEntries", "DROP TABLE perapun", "«perapun»"},
    {"ConfigWithoutItsRow", "DELETE FROM CONFIG", "«CONFIG»"},
};

class UnusableCompanies : public Companies,
                          public ::testing::WithParamInterface<UnusableCompany> {};

// The one message names the file and the cause and says that company 1 stays open. Company 1 keeps
// its database, its currency and the title.
TEST_P(UnusableCompanies, AreNotOpenedAndTheOpenOneStays) {
    alter(folder.file(QStringLiteral("emp3.mdb")), GetParam().statement);
    open();
    browseTo(3);
    test::click(button("salir"));
    ASSERT_EQ(messages.shown.size(), 1);
    const QString said = messages.last();
    EXPECT_TRUE(said.contains(u"emp3.mdb")) << said.toStdString();
    EXPECT_TRUE(said.contains(QString::fromUtf8(GetParam().says))) << said.toStdString();
    EXPECT_TRUE(said.contains(u"Sigue abierta la empresa 1")) << said.toStdString();
    EXPECT_EQ(state.company->code(), 1);
    EXPECT_EQ(state.company->path(), folder.file(data::CompanyOneFile));
    EXPECT_TRUE(state.company->db().IsOpen());
    EXPECT_EQ(state.company->currency().WorkingCurrency, u"E");
    EXPECT_EQ(main->windowTitle(), u"HACENDO V 4.0  Empresa: 1 - Mi Casa");
}

INSTANTIATE_TEST_SUITE_P(Companies, UnusableCompanies, ::testing::ValuesIn(unusableCompanies),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Companies, AReadOnlyCompanyOpensWithAWarning) {
    // Read-only bits do not stop a privileged user from writing, so the test only runs as an
    // ordinary user and otherwise returns without checks.
    if (!test::RunsAsOrdinaryUser())
        return;
    const QString file = folder.file(QStringLiteral("emp3.mdb"));
    // Only the read bits for owner and group are left.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup));
    open();
    browseTo(3);
    test::click(button("salir"));
    // The company opens anyway, with one message that it is read only and changes cannot be saved.
    EXPECT_EQ(state.company->code(), 3);
    EXPECT_EQ(state.company->path(), file);
    ASSERT_EQ(messages.shown.size(), 1);
    const QString said = messages.last();
    EXPECT_TRUE(said.contains(u"emp3.mdb")) << said.toStdString();
    EXPECT_TRUE(said.contains(u"solo lectura")) << said.toStdString();
    EXPECT_TRUE(said.contains(u"no se podrán guardar")) << said.toStdString();
}

} // namespace
