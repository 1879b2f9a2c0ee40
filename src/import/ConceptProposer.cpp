/*
 * Gives each imported statement line a concept code and an entry description, from past links, the
 * user's rules, the learner and the common-concept table. LastConceptProposer reads the links
 * between earlier imported lines and the entries they became, and keeps the latest concept for
 * each folded bank text in the statement. SuggestingProposer starts from those proposals, index
 * for index, and lets a matching rule override them. Only lines still without a source go on to
 * the learner's guess and then to the common concept. A rule replaces the description; the other
 * sources keep the bank text cut to 30 characters.
 */
#include "import/ConceptProposer.h"

#include "books/EntrySql.h"
#include "data/Database.h"
#include "import/ConceptLearner.h"
#include "import/ConceptRules.h"
#include "import/StatementBooks.h"

namespace hacendo::import {

QString EntryDescription(const QString& bankText) {
    // Blanks are collapsed before the cut, and the trim drops a trailing space when the 30th
    // character falls just after a word.
    return bankText.simplified().left(30).trimmed();
}

QString SourceText(const Proposal& proposal) {
    switch (proposal.source) {
    case ProposalSource::None:
        return {};
    case ProposalSource::Rule:
        // The rule's place counts from 0 but the user counts from 1: place 2 reads "Regla 3".
        return QStringLiteral("Regla %1").arg(proposal.rule + 1);
    case ProposalSource::Learned:
        return QStringLiteral("Aprendido");
    case ProposalSource::CommonConcept:
        return QStringLiteral("Concepto común");
    }
    return {};
}

QString LastConceptProposer::Folded(const QString& bankText) {
    // "Recibo   LUZ" and "RECIBO luz" both give "recibo luz", so they count as the same text.
    return bankText.simplified().toCaseFolded();
}

QList<Proposal> LastConceptProposer::propose(const Statement& statement) {
    const auto connection = books::sql::ConnectionOf(m_db);
    data::Connection& c = *connection;
    QHash<QString, Proposal> learned;
    // Without either table nothing is learned from history, and every line falls through to the
    // default proposal.
    if (c.tableInfo(LinesTable) && c.tableInfo(LinksTable)) {
        // Only rows whose text is in this statement are kept, so the hash stays the size of the
        // statement.
        QSet<QString> wanted;
        for (const StatementLine& line : statement.lines)
            wanted.insert(Folded(line.description));
        // Later links win: the rows come in the order the lines were linked.
        for (const books::Book book : {books::Book::History, books::Book::Journal}) {
            // History is read before Journal. Because insert overwrites, a Journal link beats a
            // History link for the same text whatever their rowids. The inner join to the entry
            // table drops links whose entry is gone.
            data::Statement st = c.prepare(
                QStringLiteral("SELECT l.descripcion, a.concepto, a.nomconcep FROM %1 AS x "
                               "JOIN %2 AS l ON l.id = x.linea JOIN %3 AS a ON a.apunte = "
                               "x.apunte ORDER BY x.rowid")
                    .arg(LinksTable, LinesTable, data::QuoteName(books::TableName(book))));
            while (st.step()) {
                const QString text = Folded(st.value(0, data::FieldKind::Text).toString());
                if (!wanted.contains(text))
                    continue;
                // A later row with an empty concept still replaces an earlier filled one, and the
                // check below then rejects it. The source stays None until the proposal is used.
                learned.insert(text, {st.value(1, data::FieldKind::Text).toString().trimmed(),
                                      st.value(2, data::FieldKind::Text).toString().trimmed()});
            }
        }
    }
    QList<Proposal> proposals;
    proposals.reserve(statement.lines.size());
    for (const StatementLine& line : statement.lines) {
        const auto found = learned.constFind(Folded(line.description));
        // A found text whose latest entry has no concept is treated as unknown.
        if (found != learned.cend() && !found->conceptCode.isEmpty()) {
            proposals.append(*found);
            proposals.back().source = ProposalSource::Learned;
        } else
            proposals.append({QString(), EntryDescription(line.description)});
    }
    return proposals;
}

QList<Proposal> SuggestingProposer::propose(const Statement& statement) {
    const RuleSet rules(LoadRules(m_db));
    QHash<QString, QString> common;
    for (const auto& [code, conceptCode] : LoadCommonConcepts(m_db))
        common.insert(code, conceptCode);
    // Index i of these proposals belongs to line i, which the loop relies on.
    QList<Proposal> proposals = LastConceptProposer(m_db).propose(statement);
    for (qsizetype i = 0; i < statement.lines.size(); ++i) {
        const StatementLine& line = statement.lines[i];
        Proposal& p = proposals[i];
        // A rule wins even over a concept learned from a past link.
        if (const int place = rules.firstMatch(line); place >= 0) {
            const ConceptRule& rule = rules.rule(place);
            p.conceptCode = rule.conceptCode;
            p.description =
                rule.description.isEmpty() ? EntryDescription(line.description) : rule.description;
            p.source = ProposalSource::Rule;
            p.rule = place;
            continue;
        }
        // Only lines that history did not decide go on to the learner and the common concepts.
        if (p.source != ProposalSource::None)
            continue;
        // The learner returns an empty code below its threshold. The description stays the bank
        // text cut to 30 characters.
        if (const auto guess = m_learner.guess(line.description, line.kind, line.cents);
            !guess.conceptCode.isEmpty()) {
            p.conceptCode = guess.conceptCode;
            p.source = ProposalSource::Learned;
            continue;
        }
        // A missing common concept yields an empty string, so the line keeps source None and no
        // concept.
        if (const QString code = common.value(line.commonConcept); !code.isEmpty()) {
            p.conceptCode = code;
            p.source = ProposalSource::CommonConcept;
        }
    }
    return proposals;
}

} // namespace hacendo::import
