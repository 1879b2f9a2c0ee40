/*
 * Holds one statement's lines as a table for review. setLines resets the model with the lines,
 * their review states and the proposed concepts, and builds one LineChoice per line (post,
 * concept, description, date choice), along with a note of what proposed its concept. Views read
 * and edit through data, setData and flags, and the tick goes through setTicked, which refuses to
 * tick imported lines. Editing a concept marks its line as chosen by hand, and repropose then
 * passes over that line. m_choices, m_origins and m_byHand run parallel to the statement's lines
 * and are rebuilt together only in setLines, while the date each choice carries follows the single
 * m_valueDate flag.
 */
#include "import/StatementLinesModel.h"

#include "data/Regional.h"

namespace hacendo::import {

void StatementLinesModel::setLines(const Statement& statement, const QList<LineReview>& reviews,
                                   const QList<Proposal>& proposals) {
    // A reset is used rather than row signals, because the row count and every cell may change at
    // once.
    beginResetModel();
    m_statement = statement;
    m_reviews = reviews;
    m_choices.clear();
    m_origins.clear();
    // fill sizes the list to the line count and clears every hand flag, so a new statement starts
    // with all its concepts open to reproposal.
    m_byHand.fill(false, statement.lines.size());
    for (qsizetype i = 0; i < statement.lines.size(); ++i) {
        LineChoice choice;
        // QList::value gives a default-constructed review or proposal when a list is shorter than
        // the lines, so a missing entry is never read out of range.
        choice.post = reviews.value(i).state == LineState::New;
        choice.conceptCode = proposals.value(i).conceptCode;
        choice.description = proposals.value(i).description;
        choice.valueDate = m_valueDate;
        m_choices.append(choice);
        m_origins.append(SourceText(proposals.value(i)));
    }
    endResetModel();
    // The tick count changes with the lines, so whatever shows the summary is told after the
    // reset.
    Q_EMIT tickedChanged();
}

void StatementLinesModel::repropose(const QList<Proposal>& proposals) {
    // The loop stops at the shorter of the two lists, and lines beyond the proposals keep what
    // they have.
    for (qsizetype i = 0; i < m_choices.size() && i < proposals.size(); ++i) {
        if (m_byHand[i])
            continue;
        m_choices[i].conceptCode = proposals[i].conceptCode;
        m_choices[i].description = proposals[i].description;
        m_origins[i] = SourceText(proposals[i]);
    }
    // One signal covers Concept through Origin for all rows, including the columns between them.
    if (!m_choices.isEmpty())
        Q_EMIT dataChanged(index(0, Concept), index(rowCount() - 1, Origin));
}

void StatementLinesModel::setValueDate(bool valueDate) {
    m_valueDate = valueDate;
    for (LineChoice& choice : m_choices)
        choice.valueDate = valueDate;
    if (!m_choices.isEmpty())
        Q_EMIT dataChanged(index(0, Date), index(rowCount() - 1, Date));
}

bool StatementLinesModel::setTicked(int row, bool ticked) {
    if (row < 0 || row >= m_choices.size())
        return false;
    // Unticking is always allowed; only ticking a line whose review says Imported is refused.
    if (ticked && m_reviews.value(row).state == LineState::Imported)
        return false;
    m_choices[row].post = ticked;
    // The whole row is repainted, and tickedChanged lets the summary recount.
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
    Q_EMIT tickedChanged();
    return true;
}

QString StatementLinesModel::summary() const {
    // There is one slot per LineState, indexed by the state's integer value.
    int counts[4] = {0, 0, 0, 0};
    for (const LineReview& r : m_reviews)
        ++counts[int(r.state)];
    int ticked = 0;
    for (const LineChoice& c : m_choices)
        ticked += c.post ? 1 : 0;
    // The singular is picked only for a count of exactly 1: n(1, "nueva", "nuevas") gives "1
    // nueva", and n(0, ...) gives "0 nuevas".
    const auto n = [](int count, const char* one, const char* many) {
        return QStringLiteral("%1 %2").arg(count).arg(QString::fromUtf8(count == 1 ? one : many));
    };
    return QStringLiteral("%1: %2, %3, %4, %5. Marcadas para importar: %6.")
        .arg(n(int(m_reviews.size()), "línea", "líneas"),
             n(counts[int(LineState::New)], "nueva", "nuevas"),
             n(counts[int(LineState::InJournal)], "ya en el diario", "ya en el diario"),
             n(counts[int(LineState::Imported)], "ya importada", "ya importadas"),
             n(counts[int(LineState::DeletedBefore)], "borrada antes", "borradas antes"))
        .arg(ticked);
}

int StatementLinesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_statement.lines.size());
}

int StatementLinesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant StatementLinesModel::data(const QModelIndex& index, int role) const {
    // Rows past the lines give an empty value, as does any column not handled below.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const StatementLine& line = m_statement.lines[index.row()];
    const LineChoice& choice = m_choices[index.row()];
    if (role == Qt::CheckStateRole && index.column() == Tick)
        return choice.post ? Qt::Checked : Qt::Unchecked;
    // Amounts are right-aligned so their decimals line up.
    if (role == Qt::TextAlignmentRole && index.column() == Amount)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case Date:
        // The date shown follows the model-wide flag, the same one copied into each choice.
        return regional::Format(m_valueDate ? line.valueDate : line.operationDate, u"dd/mm/yyyy");
    case BankText:
        return line.description;
    case Amount:
        // Cents become units before formatting, so 123456 cents are passed on as 1234.56.
        return regional::Format(double(line.cents) / 100, u"###,###,##0.00");
    case Kind:
        return books::KindCode(line.kind);
    case Concept:
        return choice.conceptCode;
    case Description:
        return choice.description;
    case Origin:
        // A concept chosen by hand shows "Usted" whatever proposed it before.
        return m_byHand[index.row()] ? QStringLiteral("Usted") : m_origins[index.row()];
    case State: {
        const LineReview& review = m_reviews[index.row()];
        // Only lines already in the books name the entry number they match.
        if (review.state == LineState::InJournal || review.state == LineState::Imported)
            return QStringLiteral("%1 (apunte %2)").arg(StateText(review.state)).arg(review.entry);
        return StateText(review.state);
    }
    default:
        return {};
    }
}

bool StatementLinesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= rowCount())
        return false;
    // The check box goes through setTicked, so an imported line cannot be ticked from the view
    // either.
    if (index.column() == Tick && role == Qt::CheckStateRole)
        return setTicked(index.row(), value.toInt() == Qt::Checked);
    if (role != Qt::EditRole)
        return false;
    // Only Concept and Description are edited here. A description is cut to 30 characters and,
    // unlike a concept, does not mark the line as chosen by hand.
    LineChoice& choice = m_choices[index.row()];
    if (index.column() == Concept) {
        // The code is trimmed and cut to five characters: " 4300012 " becomes "43000".
        const QString code = value.toString().trimmed().left(5);
        // Writing the same code again leaves the line open to reproposal.
        if (code == choice.conceptCode)
            return true;
        choice.conceptCode = code;
        m_byHand[index.row()] = true;
        // Origin is a different cell from the edited one, so it gets its own signal to show
        // "Usted".
        Q_EMIT dataChanged(this->index(index.row(), Origin), this->index(index.row(), Origin));
    } else if (index.column() == Description)
        choice.description = value.toString().left(30);
    else
        return false;
    Q_EMIT dataChanged(index, index);
    return true;
}

Qt::ItemFlags StatementLinesModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Every row gets the tick and edit flags here; it is setTicked that turns down imported lines.
    if (index.column() == Tick)
        f |= Qt::ItemIsUserCheckable;
    if (index.column() == Concept || index.column() == Description)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant StatementLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and other roles keep the base class behaviour.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const headings[ColumnCount] = {"",
                                                      "Fecha",
                                                      "Texto del banco",
                                                      "Importe (€)",
                                                      "I/G",
                                                      "Concepto",
                                                      "Descripción del apunte",
                                                      "Estado",
                                                      "Propuesto por"};
    // section indexes the heading table directly, and the Tick column's heading is empty.
    return QString::fromUtf8(headings[section]);
}

} // namespace hacendo::import
