/*
 * Tests the users maintenance grid that opens from the main window's menu. It checks the column
 * headings and widths, that passwords are shown masked and stored only as argon2id hashes, the
 * ten-character limit, the refusal of repeated or blank names, and deletion. The fixture opens the
 * window in its constructor and finds the grid by its object name. Tests type into cells through
 * typeCell, then compare what the grid shows with what the shared database holds, which they read
 * with stored().
 */
#include "ShellFixture.h"
#include "WindowFixture.h"

#include "data/DataFolder.h"
#include "shell/MainWindow.h"
#include "shell/Passwords.h"
#include "widgets/BoundTable.h"
#include "widgets/Grid.h"

#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace hacendo;

namespace {

class Users : public test::ShellFixture {
protected:
    Users() {
        main = startToMainWindow();
        menuAction(QStringLiteral("Mantenimiento Usuarios"))->trigger();
        test::settle();
        // The grid is null if the window did not open, so each test asserts on it first.
        grid = main->findChild<widgets::BoundGrid*>(QStringLiteral("usuarios"));
    }

    // Returns the text the cell ends with; the length test relies on it to see the truncation.
    QString typeCell(int row, int col, const QString& text, const QString& after = {}) {
        return test::typeCell(*grid, row, col, text, after);
    }
    QString shown(int row, int col) const {
        return grid->model()->index(row, col).data().toString();
    }
    // The stored rows: name and stored password.
    QList<std::pair<QString, QVariant>> stored() const {
        QList<std::pair<QString, QVariant>> rows;
        // Reads the shared database, not the company one. Sorting by name puts "  pepe" before
        // "abcdefghiz", because a blank sorts before letters.
        data::Recordset rs = state.SharedDb->OpenRecordset(
            QStringLiteral("SELECT * FROM usuarios ORDER BY usuario"));
        for (; !rs.Eof(); rs.MoveNext())
            rows.append({rs.Fields(0).Text(), rs.Fields(1).Value()});
        return rows;
    }

    shell::MainWindow* main = nullptr;
    widgets::BoundGrid* grid = nullptr;
};

TEST_F(Users, TheGridShowsNameAndAMaskedPassword) {
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), u"Usuario");
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), u"Contraseña");
    // Widths are compared in twips with a tolerance, because converting from pixels rounds.
    EXPECT_NEAR(widgets::PixelsToTwips(grid->columnWidth(0)), 1300, 15);
    EXPECT_NEAR(widgets::PixelsToTwips(grid->columnWidth(1)), 1300, 15);

    typeCell(0, 0, QStringLiteral("ana"));
    typeCell(0, 1, QStringLiteral("Secreto1"));
    EXPECT_EQ(shown(0, 0), u"ana");
    EXPECT_FALSE(shown(0, 1).isEmpty());
    EXPECT_FALSE(shown(0, 1).contains(u"Secreto1"));
    // The masked text is neither the password nor the stored hash, which begins with "$".
    EXPECT_FALSE(shown(0, 1).contains(u"$"));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();
}

TEST_F(Users, PasswordsAreStoredOnlyAsHashes) {
    ASSERT_NE(grid, nullptr);
    typeCell(0, 0, QStringLiteral("ana"));
    typeCell(0, 1, QStringLiteral("Secreto1"));
    typeCell(1, 0, QStringLiteral("luis"));
    auto rows = stored();
    ASSERT_EQ(rows.size(), 2);
    const QString hash = rows[0].second.toString();
    EXPECT_TRUE(hash.startsWith(u"$argon2id$")) << hash.toStdString();
    EXPECT_TRUE(shell::VerifyPassword(hash, QStringLiteral("Secreto1")));
    EXPECT_FALSE(shell::VerifyPassword(hash, QStringLiteral("secreto1")));
    // A user who never had a password typed stores NULL, not an empty string.
    EXPECT_TRUE(rows[1].second.isNull()); // luis has no password

    // Leaving the password cell untouched keeps the password.
    typeCell(0, 1, QString());
    EXPECT_EQ(stored()[0].second.toString(), hash);
    // Typing sets a new one.
    typeCell(0, 1, QStringLiteral("Otra"));
    EXPECT_TRUE(shell::VerifyPassword(stored()[0].second.toString(), QStringLiteral("Otra")));

    // The raw bytes of the shared file must hold the name but neither password, so no clear
    // password reaches the disk.
    QFile file(folder.file(data::SharedFile));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    EXPECT_TRUE(content.contains("ana"));
    EXPECT_FALSE(content.contains("Secreto1"));
    EXPECT_FALSE(content.contains("Otra"));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();
}

TEST_F(Users, ANameAndPasswordTypedAsTheWindowOpensGoToTheirOwnColumns) {
    // The window opens with the focus in the grid: the name typed at once is kept, and the
    // password after Tab goes to the masked column, never into the name shown in clear.
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->hasFocus());
    // Tab moves from the name to the password column, and the newline commits the row.
    test::typeAtFocus(QStringLiteral("ana\tSecreto1\n"));
    const auto rows = stored();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].first, u"ana");
    EXPECT_TRUE(shell::VerifyPassword(rows[0].second.toString(), QStringLiteral("Secreto1")));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();
}

TEST_F(Users, TypingStopsAtTenCharactersWithoutCountingOuterBlanks) {
    ASSERT_NE(grid, nullptr);
    // Twelve letters typed keep only the first ten.
    EXPECT_EQ(typeCell(0, 0, QStringLiteral("abcdefghijkl")), u"abcdefghij");
    EXPECT_EQ(typeCell(0, 1, QStringLiteral("0123456789xyz")).size(), 10);
    // The extra "z" typed at the limit takes the place of the tenth character.
    EXPECT_EQ(typeCell(0, 0, QStringLiteral("abcdefghijkl"), QStringLiteral("z")), u"abcdefghiz");
    // Leading blanks stay in the name as typed.
    EXPECT_EQ(typeCell(1, 0, QStringLiteral("  pepe")), u"  pepe");
    auto rows = stored();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].first, u"abcdefghiz");
    // The password is cut to ten characters before it is hashed, so only "0123456789" verifies.
    EXPECT_TRUE(shell::VerifyPassword(rows[1].second.toString(), QStringLiteral("0123456789")));
}

TEST_F(Users, ARepeatedOrEmptyNameIsRefusedAndNothingChanges) {
    ASSERT_NE(grid, nullptr);
    typeCell(0, 0, QStringLiteral("ana"));
    typeCell(0, 1, QStringLiteral("Secreto1"));
    typeCell(1, 0, QStringLiteral("luis"));
    const auto before = stored();

    const struct {
        int row;
        int col;
        const char* typed;
        const char* says;
    } refused[] = {
        {2, 0, "ana", "Ya existe el usuario «ana»"},
        {2, 0, "ANA", "Ya existe el usuario «ANA»"},
        {1, 0, "Ana", "Ya existe el usuario «Ana»"},
        {0, 0, "   ", "no puede quedar en blanco"},
        {2, 1, "clave", "Escriba primero el nombre del usuario"},
    };
    for (const auto& r : refused) {
        messages.clear();
        typeCell(r.row, r.col, QString::fromUtf8(r.typed));
        // Each refusal shows exactly one message, leaves the stored rows unchanged and keeps three
        // grid rows: the two users and the row for a new one.
        ASSERT_EQ(messages.shown.size(), 1) << r.typed;
        EXPECT_TRUE(messages.last().contains(QString::fromUtf8(r.says)))
            << messages.last().toStdString();
        EXPECT_EQ(stored(), before) << r.typed;
        EXPECT_EQ(grid->model()->rowCount(), 3);
    }
    // A user may keep their own name, in other letters too.
    messages.clear();
    // "Ana" differs from "ana" only in case and is row 0's own name, so it is accepted and stored
    // as typed.
    typeCell(0, 0, QStringLiteral("Ana"));
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(stored()[0].first, u"Ana");
}

TEST_F(Users, AUserDeletedInTheGridIsGone) {
    ASSERT_NE(grid, nullptr);
    typeCell(0, 0, QStringLiteral("ana"));
    typeCell(1, 0, QStringLiteral("luis"));
    grid->setCurrentIndex(grid->model()->index(0, 0));
    // The Delete key removes the current row's user from the store.
    test::pressKey(grid, Qt::Key_Delete);
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored()[0].first, u"luis");
}

} // namespace
