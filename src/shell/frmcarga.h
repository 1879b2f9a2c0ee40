#pragma once

#include "data/Recordset.h"
#include "widgets/ChildWindow.h"

class QLineEdit;
class QPushButton;

namespace hacendo::shell {

// The companies: browses them, creates one from the template file, deletes one, and on
// closing makes the company it shows the open company.
class frmcarga final : public widgets::ChildWindow {
    Q_OBJECT
public:
    explicit frmcarga(widgets::Env& env);

    bool load() override;

protected:
    void unloading() override;

private:
    // Reads the companies afresh and shows the first; false when the shared file failed.
    bool reopenAtFirst();
    void showCompany();
    void lock(bool locked);
    void browsing(bool enabled);
    void Anterior_Click();
    void Siguiente_Click();
    void añadir_Click();
    void acept_Click();
    void cancela_Click();
    void borrar_Click();
    // Opens the company of the current row in place of the open one.
    void switchCompany();
    QString companyFile(int code) const;

    data::Recordset m_companies;
    int m_newCode = 0; // the code of the company being added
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
