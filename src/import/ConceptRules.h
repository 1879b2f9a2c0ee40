#pragma once

#include "import/Statement.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <optional>

namespace hacendo::data {
class Database;
}

// The user's rules for the concept of an imported line ("the text contains MERCADONA, then
// concept ALIM"), kept in order in a table of their own in the company file ("reglas_conceptos"),
// and the table that gives a concept to each of Norma 43's common concepts
// ("conceptos_comunes"), the last resort when nothing else knows a line.
namespace hacendo::import {

inline const QString RulesTable = QStringLiteral("reglas_conceptos");
inline const QString CommonConceptsTable = QStringLiteral("conceptos_comunes");

// How the rule's text is looked for in the bank's text; letter case and accents never count.
enum class TextTest { Contains, StartsWith, Pattern };
QString TextTestName(TextTest test); // "contiene", "empieza por", "expresión regular"

struct ConceptRule {
    TextTest test = TextTest::Contains;
    QString text;                         // "" matches any text
    std::optional<books::EntryKind> kind; // none: income and expense alike
    std::optional<qint64> minCents;       // the amount range, both ends included
    std::optional<qint64> maxCents;
    QString commonConcept; // Norma 43's two digits; "" for any
    // What the rule decides: the concept and, when not empty, the entry's description in
    // place of the bank's text.
    QString conceptCode;
    QString description;

    bool operator==(const ConceptRule&) const = default;
};

// Why the rule cannot be kept, as a Spanish sentence; "" when it can. A regular expression
// that does not compile is refused with the reason and the place.
QString RuleProblem(const ConceptRule& rule);

// The rules, ready to be tried on lines; the first that matches decides.
class RuleSet final {
public:
    RuleSet() = default;
    // Rules that cannot be kept are left out (they are refused before they are saved).
    explicit RuleSet(const QList<ConceptRule>& rules);
    // The place of the first rule that matches the line, or -1.
    int firstMatch(const StatementLine& line) const;
    const ConceptRule& rule(int place) const { return m_all[place]; }

private:
    struct Compiled {
        ConceptRule rule;
        QString folded;
        QRegularExpression pattern;
        int place;
    };
    QList<ConceptRule> m_all;
    QList<Compiled> m_rules; // those that can be tried
};

// A rule proposed from a line for the user to adjust: its most telling words (the longest
// ones that are neither numbers nor the banks' usual words), its kind, and the concept given.
ConceptRule ProposeRule(const StatementLine& line, const QString& conceptCode);

// The rules kept in the company file, in their order; none when the table is not there yet.
QList<ConceptRule> LoadRules(data::Database& companyDb);
// Keeps the rules, in this order, in place of those kept before, in one transaction. Throws
// data::EngineError naming the rule (from 1) when one of them cannot be kept; nothing changes
// then.
void SaveRules(data::Database& companyDb, const QList<ConceptRule>& rules);

// The concept for each Norma 43 common concept ("15" → the payroll concept).
using CommonConcepts = QList<std::pair<QString, QString>>;
CommonConcepts LoadCommonConcepts(data::Database& companyDb);
void SaveCommonConcepts(data::Database& companyDb, const CommonConcepts& concepts);

// Creates the tables of rules when the file has none yet.
void CreateRuleTables(data::Database& companyDb);

} // namespace hacendo::import
