/*
 * Drives the import window. openFile reads the bytes; a non-CSV statement goes straight to
 * showStatement, while a CSV uses the layout remembered for it or opens the mapping panel, whose
 * applied signal runs applyMapping. showStatement fills the account chooser and calls review,
 * which filters the lines by account, looks them up in the books and loads them with proposals
 * into StatementLinesModel. importTicked checks the choices, posts through ImportStatement,
 * teaches the learner and reviews again. A non-empty m_path marks a shown statement; the m_csv
 * fields keep the CSV for the Columns button.
 */
#include "import/StatementImportWindow.h"

#include "books/AppState.h"
#include "data/EngineError.h"
#include "import/ConceptRulesWindow.h"
#include "import/CsvMappingPanel.h"
#include "import/StatementBooks.h"
#include "import/StatementFile.h"
#include "import/StatementLinesModel.h"
#include "widgets/ConceptCombo.h"
#include "widgets/Controls.h"
#include "widgets/Grid.h"
#include "widgets/MessageService.h"
#include "widgets/Workspace.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace hacendo::import {

namespace {

// The last entry lets any file be picked, since the format is told from the content, not from the
// extension.
const QString Filter =
    QStringLiteral("Extractos bancarios (*.n43 *.aeb *.txt *.q43 *.ofx *.qfx *.xml *.csv);;"
                   "Todos los archivos (*)");

// The concept column is edited in the concept box of the entry window; the description is
// held to the 30 characters an entry keeps.
class LineDelegate final : public QStyledItemDelegate {
public:
    // Takes a function rather than a database, so each editor loads its concepts from whatever
    // companyDb() returns when it opens.
    LineDelegate(std::function<data::Database&()> db, QObject* parent)
        : QStyledItemDelegate(parent), m_db(std::move(db)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // The concept box is reloaded every time an editor is made, so concepts added meanwhile
        // appear.
        if (index.column() == StatementLinesModel::Concept) {
            auto* combo = new widgets::ConceptCombo(parent);
            combo->setObjectName(QStringLiteral("DBCombo1"));
            combo->reload(m_db());
            return combo;
        }
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Only line-edit editors get the 30-character limit; any other editor is left as the base
        // class made it.
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            edit->setObjectName(QStringLiteral("Text3"));
            edit->setMaxLength(30);
        }
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // The box starts on the cell's code with its text selected, so typing replaces it.
        if (auto* combo = qobject_cast<widgets::ConceptCombo*>(editor)) {
            combo->setCode(index.data(Qt::EditRole).toString());
            combo->lineEdit()->selectAll();
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<widgets::ConceptCombo*>(editor)) {
            // The model receives the concept's code, not the text shown in the box.
            model->setData(index, combo->code(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    std::function<data::Database&()> m_db;
};

// The grid of lines, telling whether a cell is being edited.
class LinesView final : public QTableView {
public:
    using QTableView::QTableView;
    // Exposes the protected state() so eventFilter can leave keys alone while a cell is being
    // edited.
    bool editing() const { return state() == EditingState; }
};

// Widths in twips, one per column, turned into pixels by TwipsToPixels.
constexpr int Widths[StatementLinesModel::ColumnCount] = {300, 1200, 3600, 1300, 450,
                                                          900, 3000, 2600, 1300};

} // namespace

StatementImportWindow::StatementImportWindow(widgets::Env& env, ProposerFactory proposers)
    : ChildWindow(env, QStringLiteral("importext"), QStringLiteral("Importar extracto bancario")),
      m_proposers(std::move(proposers)), m_model(new StatementLinesModel(this)) {
    // The default factory trains the learner from the books only on its first call (until
    // companyReopened resets m_learned). Each call returns a new SuggestingProposer that shares
    // m_learner.
    if (!m_proposers) {
        m_proposers = [this](data::Database& db) -> std::unique_ptr<ConceptProposer> {
            if (!m_learned) {
                m_learner.train(db);
                m_learned = true;
            }
            return std::make_unique<SuggestingProposer>(db, m_learner);
        };
    }
    m_file = new QLineEdit(this);
    m_file->setObjectName(QStringLiteral("archivo"));
    m_file->setReadOnly(true);
    m_open = new QPushButton(QStringLiteral("A&brir extracto..."), this);
    m_open->setObjectName(QStringLiteral("abrir"));
    auto* fileLabel = widgets::NamedLabel(this, "Label1", QStringLiteral("Archivo"), m_file);

    m_account = new QComboBox(this);
    m_account->setObjectName(QStringLiteral("cuenta"));
    m_accountLabel = widgets::NamedLabel(this, "Label2", QStringLiteral("C&uenta"), m_account);

    m_operationDate = new QRadioButton(QStringLiteral("Fecha de &operación"), this);
    m_operationDate->setObjectName(QStringLiteral("fechaoperacion"));
    m_operationDate->setChecked(true);
    m_valueDate = new QRadioButton(QStringLiteral("Fecha &valor"), this);
    m_valueDate->setObjectName(QStringLiteral("fechavalor"));

    m_mapping = new CsvMappingPanel(this);
    m_mapping->hide();
    m_columns = new QPushButton(QStringLiteral("Colu&mnas del CSV..."), this);
    m_columns->setObjectName(QStringLiteral("columnas"));
    m_columns->hide();

    m_grid = new LinesView(this);
    m_grid->setObjectName(QStringLiteral("Grid1"));
    m_grid->setModel(m_model);
    // The delegate asks the window for the database each time, so it follows a reopened company.
    auto* delegate = new LineDelegate([this]() -> data::Database& { return companyDb(); }, m_grid);
    m_grid->setItemDelegate(delegate);
    // A closed editor hands the keys back to the grid, so Down and Enter go on to the next line.
    connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this] { m_grid->setFocus(); });
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing does not open an editor: Space and Enter are taken by eventFilter.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
    // The minimum width covers both frame edges, 20 extra pixels and every column, so the whole
    // grid fits at its minimum size.
    int width = 2 * m_grid->frameWidth() + 20;
    for (int col = 0; col < StatementLinesModel::ColumnCount; ++col) {
        m_grid->setColumnWidth(col, widgets::TwipsToPixels(Widths[col]));
        width += m_grid->columnWidth(col);
    }
    m_grid->setMinimumSize(width, 320);
    // The window filters the grid's keys to tick lines and open the concept box.
    m_grid->installEventFilter(this);

    m_warnings = new QLabel(this);
    m_warnings->setObjectName(QStringLiteral("avisos"));
    m_warnings->setWordWrap(true);
    m_warnings->setStyleSheet(QStringLiteral("color: #a00000"));
    m_warnings->hide();
    m_summary = new QLabel(QStringLiteral("Abra el extracto que le ha dado su banco: Norma 43, "
                                          "OFX, camt.053 o CSV."),
                           this);
    m_summary->setObjectName(QStringLiteral("resumen"));
    m_summary->setWordWrap(true);

    m_createRule = new QPushButton(QStringLiteral("Crear &regla..."), this);
    m_createRule->setObjectName(QStringLiteral("crearregla"));
    m_createRule->setEnabled(false);
    m_rules = new QPushButton(QStringLiteral("Re&glas..."), this);
    m_rules->setObjectName(QStringLiteral("reglas"));
    m_import = new QPushButton(QStringLiteral("&Importar"), this);
    m_import->setObjectName(QStringLiteral("importar"));
    // Import and rule creation stay disabled until review has loaded lines.
    m_import->setEnabled(false);
    m_exit = new QPushButton(QStringLiteral("&Salir"), this);
    m_exit->setObjectName(QStringLiteral("salir"));

    auto* top = new QGridLayout;
    top->addWidget(fileLabel, 0, 0);
    top->addWidget(m_file, 0, 1, 1, 3);
    top->addWidget(m_open, 0, 4);
    top->addWidget(m_accountLabel, 1, 0);
    top->addWidget(m_account, 1, 1);
    top->addWidget(m_operationDate, 1, 2);
    top->addWidget(m_valueDate, 1, 3);
    top->addWidget(m_columns, 1, 4);
    top->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_summary, 1);
    buttons->addWidget(m_createRule);
    buttons->addWidget(m_rules);
    buttons->addWidget(m_import);
    buttons->addWidget(m_exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_mapping);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_warnings);
    layout->addLayout(buttons);
    // The account chooser appears only when a statement has more than one account.
    m_accountLabel->hide();
    m_account->hide();

    connect(m_open, &QPushButton::clicked, this, &StatementImportWindow::chooseFile);
    connect(m_import, &QPushButton::clicked, this, &StatementImportWindow::importTicked);
    connect(m_createRule, &QPushButton::clicked, this, &StatementImportWindow::createRule);
    connect(m_rules, &QPushButton::clicked, this, &StatementImportWindow::openRules);
    connect(m_mapping, &CsvMappingPanel::applied, this, &StatementImportWindow::applyMapping);
    // Reopens the mapping step with the CSV already read and the layout it was read with, so the
    // columns can be corrected.
    connect(m_columns, &QPushButton::clicked, this,
            [this] { startMapping(m_csvPath, m_csvBytes, m_csvLayout, m_csvLayout.encoding); });
    connect(m_exit, &QPushButton::clicked, this, &StatementImportWindow::unload);
    connect(m_account, &QComboBox::currentIndexChanged, this, &StatementImportWindow::showAccount);
    // Only the value-date button is connected: the two buttons are exclusive, so its toggled
    // signal covers both choices.
    connect(m_valueDate, &QRadioButton::toggled, this,
            [this](bool on) { m_model->setValueDate(on); });
    // Ticking or unticking a line refreshes the counts in the summary.
    connect(m_model, &StatementLinesModel::tickedChanged, this,
            &StatementImportWindow::updateSummary);
}

StatementImportWindow::~StatementImportWindow() = default;

void StatementImportWindow::chooseFile() {
    // The dialog opens in the folder of the last statement shown, or in the home folder.
    const QString folder = m_path.isEmpty() ? QDir::homePath() : QFileInfo(m_path).path();
    const QString path = env().messages.openFileName(
        this, QStringLiteral("Importar extracto bancario"), folder, Filter);
    if (!path.isEmpty())
        openFile(path);
}

void StatementImportWindow::refuse(const QString& text) {
    env().messages.message(this, text + QStringLiteral("\n\nNo se ha importado nada."),
                           QStringLiteral("Hacendo"), widgets::Icon::Warning);
}

// ReadError from reading, detecting or previewing is caught by the outer try and reported with
// refuse. It returns true when the mapping step opens for a new layout, but false when a
// remembered layout fails.
bool StatementImportWindow::openFile(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    try {
        const QByteArray bytes = ReadFileBytes(path);
        // A format that cannot be detected also differs from Csv, so ReadStatement is the one that
        // refuses it.
        if (DetectFormat(bytes) != Format::Csv)
            return showStatement(path, ReadStatement(bytes, name));
        std::optional<CsvLayout> layout;
        try {
            // A database error here is treated as no layout remembered.
            layout = RememberedLayout(companyDb(), bytes);
        } catch (const data::EngineError&) {
            // Nothing remembered can be read: the mapping step asks again.
        }
        if (!layout) {
            const CsvPreview preview = PreviewCsv(bytes);
            // No layout is known: the preview's guessed columns and encoding start the mapping
            // step.
            startMapping(path, bytes, preview.guess, preview.encoding);
            return true;
        }
        try {
            Statement statement = ReadCsv(bytes, name, *layout);
            // The CSV state is stored only once the file has been read with the layout.
            m_csvPath = path;
            m_csvBytes = bytes;
            m_csvLayout = *layout;
            return showStatement(path, std::move(statement));
        } catch (const ReadError& e) {
            env().messages.message(
                this,
                e.text() + QStringLiteral("\n\nLas columnas recordadas para este banco no "
                                          "sirven para este archivo: compruébelas."),
                QStringLiteral("Hacendo"), widgets::Icon::Warning);
            // The remembered columns are offered for correction rather than discarded.
            startMapping(path, bytes, *layout, layout->encoding);
            return false;
        }
    } catch (const ReadError& e) {
        refuse(e.text());
        return false;
    }
}

// Empties the grid and clears m_path, so review, updateSummary and repropose do nothing until a
// statement is shown again. The CSV path and bytes are kept for applyMapping.
void StatementImportWindow::startMapping(const QString& path, const QByteArray& bytes,
                                         const CsvLayout& layout, const QString& detected) {
    m_csvPath = path;
    m_csvBytes = bytes;
    m_path.clear();
    m_statement = Statement{};
    m_model->setLines({}, {}, {});
    m_import->setEnabled(false);
    m_warnings->hide();
    m_file->setText(QDir::toNativeSeparators(path));
    m_mapping->setFile(bytes, layout, detected);
    m_mapping->show();
    m_columns->hide();
    m_summary->setText(QStringLiteral("Diga qué trae cada columna del CSV y pulse «Aplicar»."));
    // Focus goes first to the panel's encoding field.
    m_mapping->findChild<QWidget*>(QStringLiteral("codificacion"))->setFocus();
}

// Does nothing without CSV bytes waiting. The layout is remembered only after the file reads with
// it; if remembering fails, the user is warned but the statement is still shown.
bool StatementImportWindow::applyMapping() {
    if (m_csvBytes.isEmpty())
        return false;
    const CsvLayout layout = m_mapping->layout();
    Statement statement;
    try {
        statement = ReadCsv(m_csvBytes, QFileInfo(m_csvPath).fileName(), layout);
    } catch (const ReadError& e) {
        env().messages.message(this, e.text(), QStringLiteral("Hacendo"), widgets::Icon::Warning);
        return false;
    }
    try {
        RememberLayout(companyDb(), m_csvBytes, layout);
    } catch (const data::EngineError& e) {
        env().messages.message(this,
                               QStringLiteral("Las columnas no se han podido recordar para el "
                                              "próximo archivo: %1")
                                   .arg(e.text()),
                               QStringLiteral("Hacendo"), widgets::Icon::Warning);
    }
    m_csvLayout = layout;
    m_mapping->hide();
    return showStatement(m_csvPath, std::move(statement));
}

bool StatementImportWindow::showStatement(const QString& path, Statement statement) {
    // Any other format drops the CSV state, so a later Columns click cannot use a stale file.
    if (statement.format != Format::Csv) {
        m_csvPath.clear();
        m_csvBytes.clear();
    }
    m_mapping->hide();
    m_columns->setVisible(statement.format == Format::Csv);
    m_statement = std::move(statement);
    m_path = path;
    m_file->setText(QDir::toNativeSeparators(path));
    {
        // Blocked so that clearing and refilling the chooser does not call showAccount for each
        // change; review runs once below.
        const QSignalBlocker quiet(m_account);
        m_account->clear();
        m_account->addItem(QStringLiteral("Todas las cuentas"));
        // Chooser entry i+1 stands for account i, with entry 0 meaning all accounts.
        for (const Account& account : m_statement.accounts) {
            m_account->addItem(account.name.isEmpty()
                                   ? account.id
                                   : QStringLiteral("%1  %2").arg(account.id, account.name));
        }
        m_account->setCurrentIndex(0);
    }
    const bool several = m_statement.accounts.size() > 1;
    m_accountLabel->setVisible(several);
    m_account->setVisible(several);
    m_warnings->setText(m_statement.warnings.join(u'\n'));
    m_warnings->setVisible(!m_statement.warnings.isEmpty());
    showAccount();
    m_grid->setFocus();
    // Starts on the first line's tick cell; for an empty statement focusRow does nothing.
    focusRow(0, StatementLinesModel::Tick);
    return true;
}

void StatementImportWindow::showAccount() {
    review();
}

// Looks the lines of the chosen account (or all) up in the books and proposes their concepts.
void StatementImportWindow::review() {
    // No statement is shown (nothing opened, or a CSV still being mapped).
    if (m_path.isEmpty())
        return;
    Statement shown = m_statement;
    // Entry 0 gives -1, meaning all lines; entry 2 gives 1 and keeps only the lines whose account
    // is 1.
    const int account = m_account->currentIndex() - 1;
    if (account >= 0) {
        shown.lines.clear();
        for (const StatementLine& line : m_statement.lines) {
            if (line.account == account)
                shown.lines.append(line);
        }
    }
    try {
        data::Database& db = companyDb();
        // Keys and reviews are computed on the shown lines only, in the same order the model will
        // hold them.
        const QList<LineReview> reviews = ReviewLines(db, shown, LineKeys(shown));
        // A new proposer is made for each review; the default factory trains the learner on the
        // first call.
        const QList<Proposal> proposals = m_proposers(db)->propose(shown);
        m_model->setLines(shown, reviews, proposals);
    } catch (const data::EngineError& e) {
        env().messages.message(this, e.text(), QStringLiteral("Hacendo"), widgets::Icon::Critical);
        m_model->setLines({}, {}, {});
    }
    m_import->setEnabled(m_model->rowCount() > 0);
    m_createRule->setEnabled(m_model->rowCount() > 0);
}

// The rules changed: the lines get their proposals again, but keep the concepts the user chose.
void StatementImportWindow::repropose() {
    // The model swaps in the new proposals but keeps the concepts the user chose.
    if (m_path.isEmpty() || m_model->rowCount() == 0)
        return;
    try {
        m_model->repropose(m_proposers(companyDb())->propose(m_model->statement()));
    } catch (const data::EngineError& e) {
        env().messages.message(this, e.text(), QStringLiteral("Hacendo"), widgets::Icon::Critical);
    }
}

void StatementImportWindow::openRules() {
    auto* rules = env().workspace.open<ConceptRulesWindow>(env());
    // UniqueConnection keeps the rules window from being connected again each time it is opened.
    if (rules)
        connect(rules, &ConceptRulesWindow::rulesChanged, this, &StatementImportWindow::repropose,
                Qt::UniqueConnection);
}

// The rule comes from the current line and the concept chosen for it. openRules makes sure the
// window is open and connected; it is then looked up, and false is returned when it is not there.
bool StatementImportWindow::createRule() {
    const int row = m_grid->currentIndex().row();
    if (row < 0 || row >= m_model->rowCount()) {
        env().messages.message(this, QStringLiteral("Elija primero la línea de la que quiere "
                                                    "sacar la regla."));
        return false;
    }
    // The model's choices follow the order of its statement's lines, so one row index serves both.
    const ConceptRule rule =
        ProposeRule(m_model->statement().lines[row], m_model->choices()[row].conceptCode);
    openRules();
    auto* rules = env().workspace.find<ConceptRulesWindow>();
    if (!rules)
        return false;
    rules->startRule(rule);
    return true;
}

void StatementImportWindow::updateSummary() {
    if (m_path.isEmpty())
        return;
    m_summary->setText(m_model->summary());
}

// Rows out of range, including -1, are ignored.
void StatementImportWindow::focusRow(int row, int column) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex index = m_model->index(row, column);
    m_grid->setCurrentIndex(index);
    m_grid->scrollTo(index);
}

void StatementImportWindow::importTicked() {
    if (m_model->rowCount() == 0) {
        env().messages.message(this, QStringLiteral("Abra primero un extracto."));
        return;
    }
    // Moving focus closes any open editor, so its text reaches the model before the choices are
    // read.
    m_grid->setFocus(); // an editor still open hands its text over first
    const QList<LineChoice> choices = m_model->choices();
    const Statement& shown = m_model->statement();
    bool any = false;
    for (qsizetype i = 0; i < choices.size(); ++i) {
        // A line found in the journal counts even when unticked, because ImportStatement records
        // it too; a statement whose lines are all InJournal still goes ahead.
        any = any || choices[i].post || m_model->reviews()[i].state == LineState::InJournal;
    }
    if (!any) {
        env().messages.message(this, QStringLiteral("No hay ninguna línea marcada para "
                                                    "importar."));
        return;
    }
    data::Database& db = companyDb();
    try {
        int row = -1;
        // The first line that cannot be posted is reported, and its concept cell is focused for
        // correction.
        if (const QString problem = CheckChoices(db, shown, choices, &row); !problem.isEmpty()) {
            env().messages.message(this, problem, QStringLiteral("Hacendo"),
                                   widgets::Icon::Warning);
            focusRow(row, StatementLinesModel::Concept);
            return;
        }
        // The warnings are those of the whole file, even when only one account is shown.
        if (!m_statement.warnings.isEmpty()) {
            const QString question =
                QStringLiteral("El extracto no cuadra con sus propios totales:\n\n%1\n\n¿Importa "
                               "las líneas marcadas de todos modos?")
                    .arg(m_statement.warnings.join(u'\n'));
            if (env().messages.message(this, question, QStringLiteral("Hacendo"),
                                       widgets::Icon::Question,
                                       widgets::Buttons::YesNo) != widgets::Answer::Yes)
                return;
        }
        // Either everything is posted and recorded or nothing is; an EngineError lands in the
        // catch below with the books unchanged.
        const ImportSummary done = ImportStatement(db, currency(), shown, choices);
        // The lines just posted teach the next proposals.
        for (qsizetype i = 0; i < choices.size(); ++i) {
            if (choices[i].post) {
                const StatementLine& line = shown.lines[i];
                m_learner.learn(line.description, line.kind, line.cents, choices[i].conceptCode);
            }
        }
        // Looks the lines up again, so the lines just posted now show as imported.
        review();
        // The singular is used only for exactly 1; 0 takes the plural, as in "0 apuntes
        // importados".
        const auto n = [](int count, const char* one, const char* many) {
            return QStringLiteral("%1 %2").arg(count).arg(
                QString::fromUtf8(count == 1 ? one : many));
        };
        const QString text = QStringLiteral("%1. %2. %3.")
                                 .arg(n(done.posted, "apunte importado", "apuntes importados"),
                                      n(done.alreadyThere, "línea ya estaba en los libros",
                                        "líneas ya estaban en los libros"),
                                      n(done.leftOut, "línea nueva se ha dejado fuera",
                                        "líneas nuevas se han dejado fuera"));
        m_summary->setText(text);
        env().messages.message(this, text, QStringLiteral("Hacendo"), widgets::Icon::Information);
    } catch (const data::EngineError& e) {
        env().messages.message(this, QStringLiteral("No se ha importado nada: %1").arg(e.text()),
                               QStringLiteral("Hacendo"), widgets::Icon::Critical);
    }
}

// Another company's books are open: the learner is emptied so the next proposer retrains from
// them, and the lines are looked up again.
void StatementImportWindow::companyReopened() {
    m_learner.clear();
    m_learned = false;
    review();
}

bool StatementImportWindow::eventFilter(QObject* watched, QEvent* event) {
    // Keys typed in a cell's editor come up to the grid too; only those typed on the grid
    // itself tick lines or open the concept box.
    if (watched == m_grid && event->type() == QEvent::KeyPress &&
        !static_cast<LinesView*>(m_grid)->editing()) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int row = m_grid->currentIndex().row();
        // Space with no modifier toggles the tick of the current line and is consumed.
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier && row >= 0) {
            m_model->setTicked(row, !m_model->ticked(row));
            return true;
        }
        // The keypad modifier is masked off, so the keypad's Enter also opens the concept box of
        // the current line.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && row >= 0 &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            const QModelIndex cell = m_model->index(row, StatementLinesModel::Concept);
            m_grid->setCurrentIndex(cell);
            m_grid->edit(cell);
            return true;
        }
    }
    // Every other event goes on to the base class.
    return ChildWindow::eventFilter(watched, event);
}

} // namespace hacendo::import
