/*
 * Builds the data folder for tests and the state opened on it. TempFolder prepares a temporary
 * directory as the program's first start would. StateFixture points an AppState at that folder and
 * opens company 1 and the shared database there, with its users table.
 */
#include "TempFolder.h"

#include "data/DataFolder.h"
#include "data/Schema.h"
#include "data/Upgrades.h"

namespace hacendo::test {

TempFolder::TempFolder() {
    const data::FolderCheck check = data::PrepareDataFolder(m_dir.path());
    // A failed preparation only records a failure, and the test goes on.
    if (!check.ready)
        ADD_FAILURE() << check.message.toStdString();
}

StateFixture::StateFixture() {
    state.ProgramDir = folder.path();
    state.SharedDbPath = folder.file(data::SharedFile);
    state.company =
        books::Company::Open(folder.file(data::CompanyOneFile), 1, QStringLiteral("Casa"));
    state.SharedDb = data::Database::OpenDatabase(state.SharedDbPath);
    data::CreateUsersTable(*state.SharedDb);
}

void StateFixture::setWorkingCurrency(const QString& letter) {
    // Only the letter changes; the company's present euro rate is kept.
    state.company->setCurrency({letter, state.company->currency().EuroRate});
}

void StateFixture::addEntry(const QString& table, qint64 number, const QDate& date,
                            const QString& conceptCode, const QString& description, double pesetas,
                            double euros, const QString& kind) {
    state.company->db().Execute(
        QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?, ?, ?, '')").arg(table),
        {number, date, conceptCode, description, pesetas, euros, kind});
}

} // namespace hacendo::test
