#pragma once

#include "data/Companies.h"
#include "widgets/ChildWindow.h"

class QLineEdit;
class QPushButton;

namespace hacendo::shell {

// The companies: browses them, creates one from the template file, deletes one, and on
// closing makes the company it shows the open company.
class CompaniesWindow final : public widgets::ChildWindow {
    Q_OBJECT
public:
    explicit CompaniesWindow(widgets::Env& env);

    bool load() override;

protected:
    void unloading() override;

private:
    // Reads the companies afresh and shows the first; false when the shared file failed.
    bool reopenAtFirst();
    // Reads the companies afresh and shows the one with that code (the first when it is gone).
    bool reopenAt(int code);
    // The name shown differs from the one listed: "Guardar" and "Cancelar" apply to it.
    void nameEdited();
    void rename();
    void showCompany();
    void lock(bool locked);
    void browsing(bool enabled);
    void previous();
    void next();
    void add();
    void save();
    void cancel();
    void remove();
    // Opens the company of the current row in place of the open one.
    void switchCompany();
    QString companyFile(int code) const;

    QList<data::ListedCompany> m_companies; // as read when the window opened or changed them
    qsizetype m_current = 0;                // the company shown
    int m_newCode = 0;                      // the code of the company being added
    bool m_adding = false;
    QLineEdit* m_code;
    QLineEdit* m_name;
    QPushButton* m_previous;
    QPushButton* m_next;
    QPushButton* m_add;
    QPushButton* m_accept;
    QPushButton* m_cancel;
    QPushButton* m_delete;
    QPushButton* m_exit;
};

} // namespace hacendo::shell
