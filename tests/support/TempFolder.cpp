#include "TempFolder.h"

#include "data/DataFolder.h"
#include "data/Schema.h"
#include "data/Upgrades.h"

namespace hacendo::test {

TempFolder::TempFolder() {
    const data::FolderCheck check = data::PrepareDataFolder(m_dir.path());
    if (!check.ready)
        ADD_FAILURE() << check.message.toStdString();
}

StateFixture::StateFixture() {
    state.ProgramDir = folder.path();
    state.CompanyDbPath = folder.file(data::CompanyOneFile);
    state.SharedDbPath = folder.file(data::SharedFile);
    state.CompanyDb = data::Database::OpenDatabase(state.CompanyDbPath);
    state.SharedDb = data::Database::OpenDatabase(state.SharedDbPath);
    state.currency = data::LoadCurrency(*state.CompanyDb);
    state.CurrentCompanyCode = 1;
    state.CurrentCompanyName = QStringLiteral("Casa");
    data::CreateUsersTable(*state.SharedDb);
}

void StateFixture::addEntry(const QString& table, qint64 number, const QDate& date,
                            const QString& conceptCode, const QString& description, double pesetas,
                            double euros, const QString& kind) {
    state.CompanyDb->Execute(
        QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?, ?, ?, '')").arg(table),
        {number, date, conceptCode, description, pesetas, euros, kind});
}

} // namespace hacendo::test
