#pragma once

#include "import/Statement.h"

#include <QHash>
#include <QList>
#include <QString>

namespace hacendo::data {
class Database;
}

namespace hacendo::import {

// What decided the concept proposed for a line.
enum class ProposalSource {
    None,         // nothing knew the line: no concept
    Rule,         // one of the user's rules
    Learned,      // what the books teach
    CommonConcept // the concept given to the line's Norma 43 common concept
};

// What is proposed for a line: the concept to post it under ("" when nothing is known) and the
// entry's description.
struct Proposal {
    QString conceptCode;
    QString description;
    ProposalSource source = ProposalSource::None;
    int rule = -1; // the place of the rule that decided, from 0
};

// How the grid names what decided a line: "Regla 3", "Aprendido", "Concepto común", "".
QString SourceText(const Proposal& proposal);

// Proposes a concept and a description for each line of a statement. The import window asks
// one before it shows the lines; what the user then posts is what the next proposals learn
// from.
class ConceptProposer {
public:
    virtual ~ConceptProposer() = default;
    // One proposal per line, in the lines' order.
    virtual QList<Proposal> propose(const Statement& statement) = 0;
};

// The bank's text, cut to the 30 characters an entry's description holds.
QString EntryDescription(const QString& bankText);

// Proposes, for a line whose bank text was imported before, the concept and description of
// the entry it became the last time (if that entry is still in the books); otherwise no
// concept and the bank's text.
class LastConceptProposer final : public ConceptProposer {
public:
    explicit LastConceptProposer(data::Database& companyDb) : m_db(companyDb) {}
    QList<Proposal> propose(const Statement& statement) override;

    // The text lines are compared by: blanks collapsed, letter case folded.
    static QString Folded(const QString& bankText);

private:
    data::Database& m_db;
};

class ConceptLearner;

// Proposes, for each line, the concept of the first of the user's rules that matches it;
// where none does, the concept of the entry the same bank text became last time, else what
// the learner guesses, else the concept given to the line's Norma 43 common concept; else
// nothing.
class SuggestingProposer final : public ConceptProposer {
public:
    SuggestingProposer(data::Database& companyDb, const ConceptLearner& learner)
        : m_db(companyDb), m_learner(learner) {}
    QList<Proposal> propose(const Statement& statement) override;

private:
    data::Database& m_db;
    const ConceptLearner& m_learner;
};

} // namespace hacendo::import
