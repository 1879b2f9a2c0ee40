#include "ShellFixture.h"
#include "WindowFixture.h"

#include "data/DataFolder.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "shell/MDIForm1.h"
#include "widgets/Workspace.h"

#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace hacendo;

namespace {

class Companies : public test::ShellFixture {
protected:
    // Company 3 exists beside company 1, working in pesetas.
    Companies() {
        addCompany(3, QStringLiteral("Tienda"), QStringLiteral("P"), 200);
        main = startToMainWindow();
    }

    void addCompany(int code, const QString& name, const QString& currency, double rate) {
        const QString file = folder.file(data::CompanyFileName(code));
        QFile::copy(folder.file(data::TemplateFile), file);
        setConfig(currency, rate, file);
        auto shared = data::Database::OpenDatabase(folder.file(data::SharedFile));
        shared->Execute(QStringLiteral("INSERT INTO EMPRESAS VALUES (?, ?)"), {code, name});
    }

    QStringList companies() const {
        QStringList rows;
        data::Recordset rs =
            state.SharedDb->OpenRecordset(QStringLiteral("SELECT * FROM EMPRESAS ORDER BY codigo"));
        for (; !rs.Eof(); rs.MoveNext())
            rows.append(rs.Fields(0).Text() + u' ' + rs.Fields(1).Text());
        return rows;
    }

    void open() {
        menuAction(QStringLiteral("Mantenimiento Empresas"))->trigger();
        test::settle();
        window = childWindow(QStringLiteral("frmcarga"));
        ASSERT_NE(window, nullptr);
        code = window->findChild<QLineEdit*>(QStringLiteral("Text1"));
        name = window->findChild<QLineEdit*>(QStringLiteral("Text2"));
    }
    QPushButton* button(const char* objectName) const {
        return window->findChild<QPushButton*>(QString::fromUtf8(objectName));
    }
    // Moves to the company with that code with the browsing buttons.
    void browseTo(int wanted) {
        for (int i = 0; i < 10 && code->text().toInt() != wanted; ++i)
            test::click(button("Siguiente"));
        ASSERT_EQ(code->text().toInt(), wanted);
    }
    QByteArray bytes(const QString& file) const {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    shell::MDIForm1* main = nullptr;
    QWidget* window = nullptr;
    QLineEdit* code = nullptr;
    QLineEdit* name = nullptr;
};

TEST_F(Companies, BrowsingStopsAtBothEnds) {
    open();
    EXPECT_EQ(code->text(), u"1");
    EXPECT_EQ(name->text(), u"Mi Casa");
    EXPECT_FALSE(code->isEnabled());
    EXPECT_FALSE(name->isEnabled());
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
    EXPECT_EQ(bytes(file), bytes(folder.file(data::TemplateFile)));
    EXPECT_EQ(code->text(), u"1"); // back to the first company, browsing
    EXPECT_FALSE(name->isEnabled());
    EXPECT_TRUE(button("borrar")->isEnabled());

    // A blank name is named after the code.
    test::click(button("añadir"));
    test::click(button("acept"));
    EXPECT_EQ(companies().last(), u"5 EMPRE5");
    EXPECT_TRUE(messages.shown.isEmpty());
}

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

TEST_F(Companies, NeitherCompanyOneNorTheOpenOneIsDeleted) {
    open();
    test::click(button("borrar"));
    EXPECT_EQ(messages.texts(), QStringList{"No se puede borrar la Empresa 1, ni la actual"});
    browseTo(3);
    test::click(button("salir")); // company 3 is now the open one
    ASSERT_EQ(state.CurrentCompanyCode, 3);
    messages.clear();
    open();
    browseTo(3);
    test::click(button("borrar"));
    EXPECT_EQ(messages.texts(), QStringList{"No se puede borrar la Empresa 1, ni la actual"});
    EXPECT_EQ(companies(), (QStringList{"1 Mi Casa", "3 Tienda"}));
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("emp3.mdb"))));
}

TEST_F(Companies, DeletingACompanyRemovesItsRowAndItsFile) {
    addCompany(4, QStringLiteral("Taller"), QStringLiteral("E"), 166.386);
    open();
    browseTo(4);
    test::click(button("salir"));
    ASSERT_EQ(state.CurrentCompanyCode, 4);
    open();
    browseTo(3);
    test::click(button("borrar"));
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(companies(), (QStringList{"1 Mi Casa", "4 Taller"}));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("emp3.mdb"))));
    EXPECT_EQ(code->text(), u"1");

    // A company whose file is already gone loses its row all the same, without a word.
    ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("emp4.mdb"))));
    state.CurrentCompanyCode = 1; // as if company 1 were open
    browseTo(4);
    test::click(button("borrar"));
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(companies(), (QStringList{"1 Mi Casa"}));
}

TEST_F(Companies, ClosingTheWindowOpensTheCompanyItShows) {
    {
        auto company = data::Database::OpenDatabase(folder.file(QStringLiteral("emp3.mdb")));
        company->Execute(QStringLiteral("ALTER TABLE apuntes DROP COLUMN path"));
        company->Execute(QStringLiteral("ALTER TABLE hisapun DROP COLUMN path"));
    }
    open();
    browseTo(3);
    test::click(button("salir"));
    EXPECT_TRUE(main->workspace().area()->subWindowList().isEmpty());
    EXPECT_EQ(state.CurrentCompanyCode, 3);
    EXPECT_EQ(state.CurrentCompanyName, u"Tienda");
    EXPECT_EQ(state.CompanyDbPath, folder.file(QStringLiteral("emp3.mdb")));
    EXPECT_EQ(state.CompanyDb->Name(), state.CompanyDbPath);
    EXPECT_EQ(state.currency.WorkingCurrency, u"P");
    EXPECT_EQ(state.currency.EuroRate, 200);
    EXPECT_EQ(main->windowTitle(), u"HACENDO V 4.0 Empresa: 3");
    for (const char* table : {"apuntes", "hisapun"})
        EXPECT_NO_THROW(
            state.CompanyDb->TableDefs(QString::fromLatin1(table)).Fields(QStringLiteral("path")))
            << table;

    // Back to company 1, even when the window is closed by its close box.
    open();
    window->parentWidget()->close();
    test::settle();
    EXPECT_EQ(state.CurrentCompanyCode, 1);
    EXPECT_EQ(state.CompanyDbPath, folder.file(data::CompanyOneFile));
    EXPECT_EQ(state.currency.WorkingCurrency, u"E");
    EXPECT_EQ(main->windowTitle(), u"HACENDO V 4.0 Empresa: 1");
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(Companies, ACompanyWhoseFileCannotBeOpenedLeavesTheOpenOne) {
    ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("emp3.mdb"))));
    open();
    browseTo(3);
    test::click(button("salir"));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.last().contains(u"emp3.mdb"));
    EXPECT_EQ(state.CurrentCompanyCode, 1);
    EXPECT_TRUE(state.CompanyDb->IsOpen());
    EXPECT_EQ(state.CompanyDbPath, folder.file(data::CompanyOneFile));
    EXPECT_EQ(main->windowTitle(), u"HACENDO V 4.0  Empresa: 1");
}

} // namespace
