#pragma once

#include "import/ConceptProposer.h"
#include "import/StatementBooks.h"

#include <QAbstractTableModel>

namespace hacendo::import {

// The lines of a statement as the import window shows them for review: each line with its
// tick, its date, the bank's text, amount and kind, the concept and description to post it
// under, and where it stands against the books.
class StatementLinesModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        Tick,
        Date,
        BankText,
        Amount,
        Kind,
        Concept,
        Description,
        State,
        Origin, // what proposed the concept: a rule, learning, the common concept, the user
        ColumnCount
    };

    using QAbstractTableModel::QAbstractTableModel;

    // New lines come ticked, the others not.
    void setLines(const Statement& statement, const QList<LineReview>& reviews,
                  const QList<Proposal>& proposals);
    // Proposes again (the rules changed): lines whose concept the user chose keep it.
    void repropose(const QList<Proposal>& proposals);
    const Statement& statement() const { return m_statement; }
    const QList<LineReview>& reviews() const { return m_reviews; }

    // Whether entries are dated with the value date instead of the operation date.
    void setValueDate(bool valueDate);
    bool valueDate() const { return m_valueDate; }

    // Ticks or unticks a line; a line imported already cannot be ticked (false then).
    bool setTicked(int row, bool ticked);
    bool ticked(int row) const { return m_choices.value(row).post; }
    QList<LineChoice> choices() const { return m_choices; }

    // "12 líneas: 9 nuevas, 2 ya en el diario, 1 ya importada. Marcadas: 9."
    QString summary() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

Q_SIGNALS:
    void tickedChanged();

private:
    Statement m_statement;
    QList<LineReview> m_reviews;
    QList<LineChoice> m_choices;
    QStringList m_origins; // per line, what proposed its concept ("" for nothing)
    QList<bool> m_byHand;  // per line, whether the user chose its concept
    bool m_valueDate = false;
};

} // namespace hacendo::import
