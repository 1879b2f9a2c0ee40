#pragma once

#include "widgets/ChildWindow.h"

class QLineEdit;
class QRadioButton;

namespace hacendo::shell {

// The working currency of the open company and the euro's exchange rate, and the folder of the
// automatic backups. Saving applies them at once to every window that types, shows or sums
// amounts.
class ConfigurationWindow final : public widgets::ChildWindow {
    Q_OBJECT
public:
    explicit ConfigurationWindow(widgets::Env& env);

    bool load() override;

protected:
    void companyReopened() override { showStored(); }
    void currencyChanged() override { showStored(); }

private:
    // The currency and rate the open company holds.
    void showStored();
    void save();
    void chooseBackupFolder();
    // Stores the folder typed for the automatic backups, when it is one they can use.
    void saveBackupFolder();

    QRadioButton* m_pesetas;
    QRadioButton* m_euros;
    QLineEdit* m_rate;
    QLineEdit* m_backups;
};

} // namespace hacendo::shell
