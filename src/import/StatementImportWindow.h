#pragma once

#include "import/ConceptLearner.h"
#include "import/ConceptProposer.h"
#include "import/Csv.h"
#include "import/Statement.h"
#include "widgets/ChildWindow.h"

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace hacendo::import {

class CsvMappingPanel;
class StatementLinesModel;

// "Importar extracto bancario": reads a bank's statement file, shows its lines with the state
// each has against the books and the concept proposed for it, lets the user tick, untick and
// correct them, and posts the ticked ones into the journal in one go.
class StatementImportWindow final : public widgets::ChildWindow {
    Q_OBJECT
public:
    // Makes the proposer of concepts for the open company's books.
    using ProposerFactory = std::function<std::unique_ptr<ConceptProposer>(data::Database&)>;

    explicit StatementImportWindow(widgets::Env& env, ProposerFactory proposers = {});
    ~StatementImportWindow() override;

    // Reads the file and shows its lines; false (the user told why) when it cannot be read. A
    // CSV of a layout not seen before opens the mapping step first.
    bool openFile(const QString& path);
    // Reads the CSV waiting in the mapping step with the columns chosen there, as "Aplicar"
    // does, and remembers them for the bank's next files.
    bool applyMapping();
    // Posts the ticked lines, as "Importar" does.
    void importTicked();
    // Opens the rules window with a rule proposed from the current line, as "Crear regla"
    // does; false (the user told why) when no line is chosen.
    bool createRule();

    StatementLinesModel& lines() const { return *m_model; }

protected:
    void companyReopened() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseFile();
    bool showStatement(const QString& path, Statement statement);
    void startMapping(const QString& path, const QByteArray& bytes, const CsvLayout& layout,
                      const QString& detected);
    void refuse(const QString& text);
    void showAccount();
    void review();
    void repropose();
    void openRules();
    void updateSummary();
    void focusRow(int row, int column);

    ProposerFactory m_proposers;
    // What the company's books teach, learned when the first statement is shown and kept up
    // to date with the lines imported.
    ConceptLearner m_learner;
    bool m_learned = false;
    Statement m_statement; // the whole file; the grid shows one account or all
    QString m_path;
    StatementLinesModel* m_model;
    // The CSV being mapped, or shown, and the columns it was read with.
    QString m_csvPath;
    QByteArray m_csvBytes;
    CsvLayout m_csvLayout;

    QLineEdit* m_file;
    QPushButton* m_open;
    QLabel* m_accountLabel;
    QComboBox* m_account;
    QRadioButton* m_operationDate;
    QRadioButton* m_valueDate;
    CsvMappingPanel* m_mapping;
    QPushButton* m_columns;
    QTableView* m_grid;
    QLabel* m_warnings;
    QLabel* m_summary;
    QPushButton* m_createRule;
    QPushButton* m_rules;
    QPushButton* m_import;
    QPushButton* m_exit;
};

} // namespace hacendo::import
