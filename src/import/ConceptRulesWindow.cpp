/*
 * Edits the ordered list of concept rules and the table that maps each common code to a concept
 * code, writing every change to the company database at once. companyReopened loads the concept
 * combo, the rules and the common concepts. fill rebuilds the grid, and show copies the chosen
 * rule into the fields through showRule, recording its index in m_current. saveRule, deleteRule
 * and moveRule each build a changed copy of m_rules and hand it to keep, which writes the whole
 * list and only then replaces m_rules, refills and emits rulesChanged. Editing the concept column
 * of the commons table saves that table through saveCommonConcepts.
 */
#include "import/ConceptRulesWindow.h"

#include "books/Concepts.h"
#include "data/EngineError.h"
#include "data/Regional.h"
#include "import/Norma43.h"
#include "widgets/ConceptCombo.h"
#include "widgets/Controls.h"
#include "widgets/Grid.h"
#include "widgets/MessageService.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace hacendo::import {

namespace {

// Codes listed in the commons table, one row each, in this order; the array size sets the row
// count.
const char* const CommonCodes[] = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10",
                                   "11", "12", "13", "14", "15", "16", "17", "98", "99"};

// Formats a cent amount as units with two decimals through regional::Format, e.g. 123450 is passed
// as 1234.5; no value gives an empty string, which saveRule reads back as no bound.
QString amountText(const std::optional<qint64>& cents) {
    return cents ? regional::Format(double(*cents) / 100, u"###,###,##0.00") : QString();
}

// An empty rule text is shown as matching any text; otherwise the test's name is followed by the
// text in quotes.
QString conditionText(const ConceptRule& rule) {
    if (rule.text.isEmpty())
        return QStringLiteral("cualquier texto");
    return QStringLiteral("%1 «%2»").arg(TextTestName(rule.test), rule.text);
}

// Describes the amount bounds: nothing when neither is set, "desde" with only a minimum, "hasta"
// with only a maximum, and "min a max" when both are set.
QString rangeText(const ConceptRule& rule) {
    if (!rule.minCents && !rule.maxCents)
        return {};
    if (!rule.maxCents)
        return QStringLiteral("desde %1").arg(amountText(rule.minCents));
    if (!rule.minCents)
        return QStringLiteral("hasta %1").arg(amountText(rule.maxCents));
    return QStringLiteral("%1 a %2").arg(amountText(rule.minCents), amountText(rule.maxCents));
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Read-only grid item: the flags leave out ItemIsEditable, so the cell can be selected but not
// typed into.
QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

// Builds the grid, the rule fields, the commons table and the buttons, then wires them; no data is
// read here, that happens in load or companyReopened.
ConceptRulesWindow::ConceptRulesWindow(widgets::Env& env)
    : ChildWindow(env, QStringLiteral("reglas"), QStringLiteral("Reglas de conceptos")) {
    m_grid = new QTableWidget(0, 7, this);
    m_grid->setObjectName(QStringLiteral("Grid1"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Nº"), QStringLiteral("Condición"),
                                       QStringLiteral("I/G"), QStringLiteral("Importe (€)"),
                                       QStringLiteral("Común"), QStringLiteral("Concepto"),
                                       QStringLiteral("Descripción")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // Widths of the first six columns; the seventh, the description, takes the remaining space
    // through setStretchLastSection.
    const int widths[] = {300, 3000, 450, 1800, 700, 900};
    for (int col = 0; col < 6; ++col)
        m_grid->setColumnWidth(col, widgets::TwipsToPixels(widths[col]));
    m_grid->setMinimumSize(widgets::TwipsToPixels(10500), 220);

    m_test = new QComboBox(this);
    m_test->setObjectName(QStringLiteral("prueba"));
    // showRule sets the index from int(rule.test) and saveRule casts the index back to TextTest,
    // so the items must be added in the order of the enum's values.
    for (const TextTest test : {TextTest::Contains, TextTest::StartsWith, TextTest::Pattern})
        m_test->addItem(TextTestName(test));
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("texto"));
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("tipo"));
    // Index 0 means no kind, 1 income and 2 expense; showRule and saveRule use the same mapping.
    m_kind->addItems({QStringLiteral("I y G"), QStringLiteral("I"), QStringLiteral("G")});
    m_from = new QLineEdit(this);
    m_from->setObjectName(QStringLiteral("desde"));
    m_to = new QLineEdit(this);
    m_to->setObjectName(QStringLiteral("hasta"));
    m_common = new QLineEdit(this);
    m_common->setObjectName(QStringLiteral("comun"));
    m_common->setMaxLength(2);
    m_concept = new widgets::ConceptCombo(this);
    m_concept->setObjectName(QStringLiteral("concepto"));
    m_description = new QLineEdit(this);
    m_description->setObjectName(QStringLiteral("descripcion"));
    m_description->setMaxLength(30);

    auto* fields = new QGroupBox(QStringLiteral("Regla"), this);
    auto* form = new QGridLayout(fields);
    auto label = [&](const char* name, const QString& text, QWidget* buddy) {
        return widgets::NamedLabel(this, name, text, buddy);
    };
    form->addWidget(label("Label1", QStringLiteral("Si el texto del banco"), m_test), 0, 0);
    form->addWidget(m_test, 0, 1);
    form->addWidget(m_text, 0, 2, 1, 3);
    form->addWidget(label("Label2", QStringLiteral("Ti&po"), m_kind), 1, 0);
    form->addWidget(m_kind, 1, 1);
    form->addWidget(label("Label3", QStringLiteral("Importe &desde"), m_from), 1, 2);
    form->addWidget(m_from, 1, 3);
    form->addWidget(label("Label4", QStringLiteral("&hasta"), m_to), 1, 4);
    form->addWidget(m_to, 1, 5);
    form->addWidget(label("Label5", QStringLiteral("Concepto co&mún (Norma 43)"), m_common), 2, 0);
    form->addWidget(m_common, 2, 1);
    form->addWidget(label("Label6", QStringLiteral("en&tonces el concepto"), m_concept), 3, 0);
    form->addWidget(m_concept, 3, 1);
    form->addWidget(label("Label7", QStringLiteral("y la descripció&n"), m_description), 3, 2);
    form->addWidget(m_description, 3, 3, 1, 3);

    // One row per code: column 0 is read-only and keeps the code in Qt::UserRole, so it is read
    // back without parsing the shown name; column 1 is a default, editable item holding the
    // concept code.
    m_commons = new QTableWidget(int(std::size(CommonCodes)), 2, this);
    m_commons->setObjectName(QStringLiteral("comunes"));
    m_commons->setHorizontalHeaderLabels(
        {QStringLiteral("Concepto común de Norma 43"), QStringLiteral("Concepto")});
    m_commons->verticalHeader()->hide();
    m_commons->setColumnWidth(0, widgets::TwipsToPixels(3600));
    m_commons->horizontalHeader()->setStretchLastSection(true);
    m_commons->setMinimumHeight(160);
    for (int row = 0; row < m_commons->rowCount(); ++row) {
        const QString code = QString::fromLatin1(CommonCodes[row]);
        auto* name = cell(QStringLiteral("%1 %2").arg(code, CommonConceptName(code)));
        name->setData(Qt::UserRole, code);
        m_commons->setItem(row, 0, name);
        m_commons->setItem(row, 1, new QTableWidgetItem);
    }

    QPushButton* add = button(this, "nueva", QStringLiteral("N&ueva"));
    QPushButton* save = button(this, "guardar", QStringLiteral("&Guardar"));
    QPushButton* remove = button(this, "borrar", QStringLiteral("&Borrar"));
    QPushButton* up = button(this, "subir", QStringLiteral("Su&bir"));
    QPushButton* down = button(this, "bajar", QStringLiteral("Ba&jar"));
    QPushButton* exit = button(this, "salir", QStringLiteral("&Salir"));
    // "Su&bir" and "&Borrar" would share a key.
    up->setText(QStringLiteral("Sub&ir"));

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {add, save, remove, up, down})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(exit);
    auto* left = new QVBoxLayout;
    left->addWidget(m_grid, 1);
    left->addWidget(fields);
    left->addWidget(m_commons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    // currentCellChanged passes the new row first, so picking a row loads that rule into the
    // fields; fill and newRule block this signal and call show themselves.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) { show(row); });
    connect(add, &QPushButton::clicked, this, &ConceptRulesWindow::newRule);
    connect(save, &QPushButton::clicked, this, &ConceptRulesWindow::saveRule);
    connect(remove, &QPushButton::clicked, this, &ConceptRulesWindow::deleteRule);
    connect(up, &QPushButton::clicked, this, [this] { moveRule(-1); });
    connect(down, &QPushButton::clicked, this, [this] { moveRule(1); });
    connect(exit, &QPushButton::clicked, this, &ConceptRulesWindow::unload);
    // Only edits of the concept column save, and each one rewrites the whole table.
    connect(m_commons, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == 1)
            saveCommonConcepts();
    });
}

// Returns true even when loading failed; companyReopened has already reported the error.
bool ConceptRulesWindow::load() {
    companyReopened();
    return true;
}

// Reloads everything from the company database; an engine error is reported and leaves an empty
// rule list, while the combo and the commons table keep whatever was loaded before the failure.
void ConceptRulesWindow::companyReopened() {
    try {
        m_concept->reload(companyDb());
        m_rules = LoadRules(companyDb());
        const CommonConcepts common = LoadCommonConcepts(companyDb());
        // Blocks itemChanged while filling column 1, otherwise every setText would write the table
        // back through saveCommonConcepts.
        const QSignalBlocker quiet(m_commons);
        for (int row = 0; row < m_commons->rowCount(); ++row) {
            const QString code = m_commons->item(row, 0)->data(Qt::UserRole).toString();
            QString conceptCode;
            // A code missing from the stored list gets an empty cell; if a code appears twice, the
            // last entry wins.
            for (const auto& [c, target] : common) {
                if (c == code)
                    conceptCode = target;
            }
            m_commons->item(row, 1)->setText(conceptCode);
        }
    } catch (const data::EngineError& e) {
        env().messages.message(this, e.text(), QStringLiteral("Hacendo"), widgets::Icon::Critical);
        m_rules.clear();
    }
    // Selects the first rule, or clears the fields when there are none.
    fill(m_rules.isEmpty() ? -1 : 0);
}

// Rebuilds every grid row from m_rules with signals blocked, so replacing rows and moving the
// current cell do not call show half-way; the explicit show at the end loads the fields once. A
// current outside 0..size-1 leaves no row selected and the fields cleared.
void ConceptRulesWindow::fill(int current) {
    const QSignalBlocker quiet(m_grid);
    m_grid->setRowCount(int(m_rules.size()));
    for (int row = 0; row < m_rules.size(); ++row) {
        const ConceptRule& r = m_rules[row];
        // The number is the 1-based position, which is the order the rules are tried in.
        m_grid->setItem(row, 0, cell(QString::number(row + 1)));
        m_grid->setItem(row, 1, cell(conditionText(r)));
        m_grid->setItem(row, 2, cell(r.kind ? books::KindCode(*r.kind) : QString()));
        m_grid->setItem(row, 3, cell(rangeText(r)));
        m_grid->setItem(row, 4, cell(r.commonConcept));
        m_grid->setItem(row, 5, cell(r.conceptCode));
        m_grid->setItem(row, 6, cell(r.description));
    }
    if (current >= 0 && current < m_rules.size())
        m_grid->setCurrentCell(current, 1);
    else
        m_grid->setCurrentCell(-1, -1);
    show(current);
}

// Keeps m_current in step with the fields: a valid row loads that rule, anything else sets -1 and
// shows a default ConceptRule, so the next save appends.
void ConceptRulesWindow::show(int row) {
    if (row < 0 || row >= m_rules.size()) {
        m_current = -1;
        showRule({});
        return;
    }
    m_current = row;
    showRule(m_rules[row]);
}

void ConceptRulesWindow::showRule(const ConceptRule& rule) {
    m_test->setCurrentIndex(int(rule.test));
    m_text->setText(rule.text);
    m_kind->setCurrentIndex(!rule.kind ? 0 : *rule.kind == books::EntryKind::Income ? 1 : 2);
    m_from->setText(amountText(rule.minCents));
    m_to->setText(amountText(rule.maxCents));
    m_common->setText(rule.commonConcept);
    m_concept->setCode(rule.conceptCode);
    m_description->setText(rule.description);
}

// Clears the grid selection without triggering show through the signal, then resets the fields and
// m_current to -1 so saveRule will append.
void ConceptRulesWindow::newRule() {
    const QSignalBlocker quiet(m_grid);
    m_grid->setCurrentCell(-1, -1);
    show(-1);
    m_text->setFocus();
}

// Fills the fields after newRule, so m_current stays -1 and saving adds the rule at the end
// instead of overwriting the selected one.
void ConceptRulesWindow::startRule(const ConceptRule& rule) {
    newRule();
    showRule(rule);
    m_text->selectAll();
}

// Shows a warning, then moves focus to the widget the user has to correct.
void ConceptRulesWindow::warn(const QString& text, QWidget* focus) {
    env().messages.message(this, text, QStringLiteral("Hacendo"), widgets::Icon::Warning);
    focus->setFocus();
}

// Collects the fields into a ConceptRule and checks the amounts, then RuleProblem, then the
// concept's existence, stopping at the first failure with a warning and false; only a rule that
// passes all three reaches keep.
bool ConceptRulesWindow::saveRule() {
    ConceptRule rule;
    rule.test = TextTest(m_test->currentIndex());
    rule.text = m_text->text().trimmed();
    if (m_kind->currentIndex() > 0)
        rule.kind =
            m_kind->currentIndex() == 1 ? books::EntryKind::Income : books::EntryKind::Expense;
    // Each bound is optional: an empty field leaves it unset, while text that ParseCents cannot
    // read with a comma as decimal separator is refused with focus on that field.
    for (auto [edit, end] : {std::pair{m_from, &rule.minCents}, std::pair{m_to, &rule.maxCents}}) {
        const QString text = edit->text().trimmed();
        if (text.isEmpty())
            continue;
        *end = ParseCents(text, u',');
        if (!*end) {
            warn(QStringLiteral("El importe «%1» no es válido: escríbalo como 1.234,50.").arg(text),
                 edit);
            return false;
        }
    }
    rule.commonConcept = m_common->text().trimmed();
    rule.conceptCode = m_concept->code().trimmed();
    rule.description = m_description->text().trimmed();
    // RuleProblem gives an empty string for a valid rule; otherwise focus goes to the concept when
    // it is empty, else to the field whose word, importe or común, appears in the message, else to
    // the text.
    if (const QString problem = RuleProblem(rule); !problem.isEmpty()) {
        QWidget* focus = m_text;
        if (rule.conceptCode.isEmpty())
            focus = m_concept;
        else if (problem.contains(QStringLiteral("importe")))
            focus = m_from;
        else if (problem.contains(QStringLiteral("común")))
            focus = m_common;
        warn(QStringLiteral("%1\n\nLa regla no se ha guardado.").arg(problem), focus);
        return false;
    }
    // A concept code not found in the book, or a database error while looking for it, keeps the
    // rule from being saved.
    try {
        if (!books::FindConcept(companyDb(), rule.conceptCode)) {
            warn(QStringLiteral("El concepto «%1» no existe: dele de alta en «Conceptos "
                                "Contables» o elija otro.")
                     .arg(rule.conceptCode),
                 m_concept);
            return false;
        }
    } catch (const data::EngineError& e) {
        warn(e.text(), m_concept);
        return false;
    }
    // Works on a copy so m_rules stays as it was if keep fails; a new rule goes to the end of the
    // list, an existing one keeps its place.
    QList<ConceptRule> rules = m_rules;
    int current = m_current;
    if (current < 0) {
        rules.append(rule);
        current = int(rules.size() - 1);
    } else {
        rules[current] = rule;
    }
    return keep(rules, current);
}

// Writes the whole list in one SaveRules call; on failure m_rules, the grid and the fields are
// left untouched. On success the list is adopted and the grid refilled with current selected,
// which reloads the fields from the saved rule, then rulesChanged is emitted.
bool ConceptRulesWindow::keep(const QList<ConceptRule>& rules, int current) {
    try {
        SaveRules(companyDb(), rules);
    } catch (const data::EngineError& e) {
        warn(QStringLiteral("Las reglas no se han guardado: %1").arg(e.text()), m_grid);
        return false;
    }
    m_rules = rules;
    fill(current);
    Q_EMIT rulesChanged();
    return true;
}

// Needs a selected rule and a Yes answer. The selection then stays at the same index or moves to
// the new last rule: deleting index 2 of three rules gives min(2, 1) = 1, and deleting the only
// rule gives -1, no selection.
void ConceptRulesWindow::deleteRule() {
    if (m_current < 0) {
        env().messages.message(this, QStringLiteral("Elija primero en la lista la regla que "
                                                    "quiere borrar."));
        return;
    }
    const QString question =
        QStringLiteral("¿Borra la regla %1 (%2 → %3)?")
            .arg(m_current + 1)
            .arg(conditionText(m_rules[m_current]), m_rules[m_current].conceptCode);
    if (env().messages.message(this, question, QStringLiteral("Hacendo"), widgets::Icon::Question,
                               widgets::Buttons::YesNo) != widgets::Answer::Yes)
        return;
    QList<ConceptRule> rules = m_rules;
    rules.removeAt(m_current);
    keep(rules, std::min(m_current, int(rules.size()) - 1));
}

// by is -1 for Subir and 1 for Bajar; with nothing selected or a move past either end, such as
// Subir on the first rule (to = -1), nothing happens. The two rules swap and the moved one stays
// selected; since keep refills the fields from the saved list, unsaved edits in the fields are
// lost.
void ConceptRulesWindow::moveRule(int by) {
    const int to = m_current + by;
    if (m_current < 0 || to < 0 || to >= m_rules.size())
        return;
    QList<ConceptRule> rules = m_rules;
    rules.swapItemsAt(m_current, to);
    keep(rules, to);
    m_grid->setFocus();
}

// Rebuilds the full list from every row, including rows with an empty concept, trimming each
// concept and cutting it to five characters; the cell text itself is not shortened. rulesChanged
// is emitted only when the save succeeds.
void ConceptRulesWindow::saveCommonConcepts() {
    CommonConcepts concepts;
    for (int row = 0; row < m_commons->rowCount(); ++row) {
        concepts.append({m_commons->item(row, 0)->data(Qt::UserRole).toString(),
                         m_commons->item(row, 1)->text().trimmed().left(5)});
    }
    try {
        SaveCommonConcepts(companyDb(), concepts);
        Q_EMIT rulesChanged();
    } catch (const data::EngineError& e) {
        warn(QStringLiteral("Los conceptos comunes no se han guardado: %1").arg(e.text()),
             m_commons);
    }
}

} // namespace hacendo::import
