/*
 * Checks, compiles, tries, proposes and stores the user's concept rules, and stores the table from
 * Norma 43 common concepts to concepts. RuleProblem guards both ends: SaveRules throws on the
 * first bad rule, and RuleSet skips bad rules when compiling. Rules are written with orden 1..n
 * and read back ORDER BY orden. RuleSet keeps every loaded rule, so a place from firstMatch points
 * back into the stored order. The tables are created on demand inside the save transactions, and
 * the loaders return nothing while a table is absent.
 */
#include "import/ConceptRules.h"

#include "books/EntrySql.h"
#include "books/Transaction.h"
#include "data/Connection.h"
#include "data/Database.h"
#include "data/EngineError.h"
#include "import/TextFolding.h"

#include <QSet>

namespace hacendo::import {

namespace {

// The order must follow TextTest's values, since testCode indexes by int(test) and testOfCode
// returns TextTest(i). These strings are what the prueba column stores.
const char* const TestCodes[] = {"contiene", "empieza", "expresion"};

QString testCode(TextTest test) {
    return QString::fromLatin1(TestCodes[int(test)]);
}

std::optional<TextTest> testOfCode(const QString& code) {
    // The 3 is the length of TestCodes; a code not among them gives nullopt.
    for (int i = 0; i < 3; ++i) {
        if (code == QLatin1String(TestCodes[i]))
            return TextTest(i);
    }
    return std::nullopt;
}

// The rule's pattern as it is matched: accents off both sides, letter case ignored. The case is
// not folded in the pattern itself, where "\D" and "\d" differ.
QRegularExpression compiled(const QString& text) {
    // The Unicode option makes classes such as \w and \d match beyond ASCII.
    return QRegularExpression(WithoutAccents(text),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::UseUnicodePropertiesOption);
}

bool tableExists(data::Connection& c, const QString& name) {
    return c.tableInfo(name) != nullptr;
}

// Words the banks put in front of every kind of movement: they tell nothing about the payee.
const QSet<QString>& BankWords() {
    // The set is built once, on the first call.
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* word :
             {"compra",   "tarj",      "tarjeta",    "recibo",   "transferencia", "transf",
              "pago",     "adeudo",    "cargo",      "abono",    "favor",         "con",
              "del",      "las",       "los",        "para",     "por",           "sepa",
              "core",     "ref",       "emitida",    "recibida", "ordenante",     "beneficiario",
              "concepto", "operacion", "movimiento", "fecha",    "valor",         "cta"})
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

} // namespace

// These are the names shown to the user, not the codes stored in TestCodes ("empieza" versus
// "empieza por"), so they can change without touching saved files.
QString TextTestName(TextTest test) {
    switch (test) {
    case TextTest::Contains:
        return QStringLiteral("contiene");
    case TextTest::StartsWith:
        return QStringLiteral("empieza por");
    case TextTest::Pattern:
        return QStringLiteral("expresión regular");
    }
    return {};
}

// Checks run in order and the first failure is returned. An empty text is refused only for
// Pattern; for the other tests it matches every line.
QString RuleProblem(const ConceptRule& rule) {
    if (rule.conceptCode.trimmed().isEmpty())
        return QStringLiteral("La regla no dice a qué concepto van las líneas.");
    if (rule.test == TextTest::Pattern) {
        if (rule.text.isEmpty())
            return QStringLiteral("La expresión regular está vacía.");
        const QRegularExpression pattern = compiled(rule.text);
        if (!pattern.isValid()) {
            // Qt's error offset counts from 0 and the message counts from 1.
            return QStringLiteral("La expresión regular «%1» no es válida: %2 (en la posición %3).")
                .arg(rule.text, pattern.errorString())
                .arg(pattern.patternErrorOffset() + 1);
        }
    }
    // For example, a minimum of 5000 with a maximum of 1000 is refused.
    if (rule.minCents && rule.maxCents && *rule.minCents > *rule.maxCents)
        return QStringLiteral("El importe mínimo de la regla es mayor que el máximo.");
    if ((rule.minCents && *rule.minCents < 0) || (rule.maxCents && *rule.maxCents < 0))
        return QStringLiteral("Los importes de la regla se escriben sin signo: el tipo (I/G) dice "
                              "hacia dónde van.");
    // Exactly two digits: "05" passes, "5" and "105" do not.
    if (!rule.commonConcept.isEmpty() &&
        (rule.commonConcept.size() != 2 || !rule.commonConcept[0].isDigit() ||
         !rule.commonConcept[1].isDigit()))
        return QStringLiteral(
            "El concepto común de Norma 43 se escribe con dos cifras (15, 02...).");
    // Trailing blanks do not count, and SaveRules stores the code trimmed.
    if (rule.conceptCode.trimmed().size() > 5)
        return QStringLiteral("El código de concepto tiene cinco caracteres como mucho.");
    // Thirty is the same limit EntryDescription cuts the bank text to.
    if (rule.description.size() > 30)
        return QStringLiteral("La descripción tiene treinta caracteres como mucho.");
    return {};
}

// m_all keeps every rule so that rule(place) follows the user's numbering. Only valid rules are
// compiled, each carrying its original index: with rule 0 bad and rule 1 good, m_rules holds one
// entry whose place is 1.
RuleSet::RuleSet(const QList<ConceptRule>& rules) : m_all(rules) {
    for (qsizetype i = 0; i < rules.size(); ++i) {
        const ConceptRule& rule = rules[i];
        if (!RuleProblem(rule).isEmpty())
            continue;
        Compiled c{rule, Folded(rule.text), {}, int(i)};
        if (rule.test == TextTest::Pattern)
            c.pattern = compiled(rule.text);
        m_rules.append(std::move(c));
    }
}

int RuleSet::firstMatch(const StatementLine& line) const {
    // Each text form is computed once per line, on the first rule that needs it, and shared by the
    // rules after it.
    QString folded, plain;
    for (const Compiled& c : m_rules) {
        const ConceptRule& r = c.rule;
        // The cheap filters run first: kind, the inclusive amount range and the common concept.
        // The text test runs only if all three pass.
        if (r.kind && *r.kind != line.kind)
            continue;
        if ((r.minCents && line.cents < *r.minCents) || (r.maxCents && line.cents > *r.maxCents))
            continue;
        if (!r.commonConcept.isEmpty() && r.commonConcept != line.commonConcept)
            continue;
        bool matches = false;
        switch (r.test) {
        case TextTest::Contains:
        case TextTest::StartsWith:
            if (folded.isNull())
                folded = Folded(line.description.simplified());
            matches = r.test == TextTest::Contains ? folded.contains(c.folded)
                                                   : folded.startsWith(c.folded);
            break;
        case TextTest::Pattern:
            if (plain.isNull())
                plain = WithoutAccents(line.description);
            matches = c.pattern.match(plain).hasMatch();
            break;
        }
        if (matches)
            return c.place;
    }
    return -1;
}

// The proposed rule sets no amount range and no common concept. Its test stays Contains unless no
// word qualifies.
ConceptRule ProposeRule(const StatementLine& line, const QString& conceptCode) {
    ConceptRule rule;
    rule.kind = line.kind;
    rule.conceptCode = conceptCode;
    // The longest words that are not the bank's own, the first of them when they are as long.
    QString best;
    for (const QString& word : Words(line.description)) {
        // The strict comparison keeps the first of equally long words. If Words yields "recibo",
        // "endesa", "luz", the bank word is skipped and "endesa" wins.
        if (!BankWords().contains(word) && word.size() > best.size())
            best = word;
    }
    if (best.isEmpty()) {
        rule.test = TextTest::StartsWith;
        // With no telling word, the rule requires the first 20 characters of the collapsed text.
        rule.text = line.description.simplified().left(20);
        return rule;
    }
    // Kept as the bank writes it, so the user recognises it.
    const QString text = line.description;
    const QString folded = Folded(text);
    const qsizetype at = folded.indexOf(best);
    // A position in the folded text is valid in the original only when folding kept the length.
    // Otherwise, or when the word is not found, the folded word itself is used.
    rule.text = at >= 0 && folded.size() == text.size() ? text.mid(at, best.size()) : best;
    return rule;
}

void CreateRuleTables(data::Database& companyDb) {
    const auto connection = books::sql::ConnectionOf(companyDb);
    data::Connection& c = *connection;
    // With both tables present, nothing runs and the schema is left alone. Otherwise IF NOT EXISTS
    // creates only the missing one.
    if (tableExists(c, RulesTable) && tableExists(c, CommonConceptsTable))
        return;
    // orden holds the rule's position from 1. deb_hab is empty for either kind, and the amount
    // bounds are NULL when open.
    c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (orden INTEGER PRIMARY KEY, prueba TEXT "
                          "NOT NULL, texto TEXT NOT NULL, deb_hab TEXT NOT NULL, desde_cent "
                          "INTEGER, hasta_cent INTEGER, concepto_comun TEXT NOT NULL, concepto "
                          "TEXT NOT NULL, descripcion TEXT NOT NULL)")
               .arg(RulesTable));
    // comun is the key, so each common concept has at most one concept.
    c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (comun TEXT PRIMARY KEY, concepto TEXT "
                          "NOT NULL)")
               .arg(CommonConceptsTable));
    c.schemaChanged();
}

QList<ConceptRule> LoadRules(data::Database& companyDb) {
    const auto connection = books::sql::ConnectionOf(companyDb);
    data::Connection& c = *connection;
    QList<ConceptRule> rules;
    // The table is not created here; an empty list is returned.
    if (!tableExists(c, RulesTable))
        return rules;
    data::Statement st = c.prepare(
        QStringLiteral("SELECT prueba, texto, deb_hab, desde_cent, hasta_cent, concepto_comun, "
                       "concepto, descripcion FROM %1 ORDER BY orden")
            .arg(RulesTable));
    auto text = [&](int i) { return st.value(i, data::FieldKind::Text).toString(); };
    while (st.step()) {
        ConceptRule rule;
        // A test this program does not know (a newer version's) is read as "contiene".
        rule.test = testOfCode(text(0)).value_or(TextTest::Contains);
        rule.text = text(1);
        const QString kind = text(2);
        // An empty deb_hab leaves the rule open to both kinds.
        if (!kind.isEmpty())
            rule.kind = books::KindOfCode(kind);
        // NULL bounds leave that end of the range open.
        if (!st.isNull(3))
            rule.minCents = st.integer(3);
        if (!st.isNull(4))
            rule.maxCents = st.integer(4);
        rule.commonConcept = text(5);
        rule.conceptCode = text(6);
        rule.description = text(7);
        rules.append(rule);
    }
    return rules;
}

void SaveRules(data::Database& companyDb, const QList<ConceptRule>& rules) {
    // Every rule is checked before the transaction opens, so the error stops the save before any
    // table is touched.
    for (qsizetype i = 0; i < rules.size(); ++i) {
        if (const QString problem = RuleProblem(rules[i]); !problem.isEmpty())
            throw data::EngineError(data::EngineError::Other,
                                    QStringLiteral("Regla %1: %2").arg(i + 1).arg(problem));
    }
    const auto connection = books::sql::ConnectionOf(companyDb);
    data::Connection& c = *connection;
    // Creation, the delete and the inserts run in one transaction and are committed together at
    // the end.
    books::Transaction transaction(companyDb);
    CreateRuleTables(companyDb);
    // The whole list replaces what was kept; no row is updated in place.
    c.exec(QStringLiteral("DELETE FROM %1").arg(RulesTable));
    data::Statement add = c.prepare(
        QStringLiteral("INSERT INTO %1 (orden, prueba, texto, deb_hab, desde_cent, hasta_cent, "
                       "concepto_comun, concepto, descripcion) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(RulesTable));
    for (qsizetype i = 0; i < rules.size(); ++i) {
        const ConceptRule& r = rules[i];
        // The prepared insert is reused, so it is reset before each row is bound.
        add.reset();
        // orden is i+1, so LoadRules returns the list in this order. The concept code is stored
        // trimmed, as RuleProblem measured it.
        add.bind({qint64(i + 1), testCode(r.test), r.text,
                  r.kind ? books::KindCode(*r.kind) : QString(),
                  r.minCents ? QVariant(*r.minCents) : QVariant(),
                  r.maxCents ? QVariant(*r.maxCents) : QVariant(), r.commonConcept,
                  r.conceptCode.trimmed(), r.description});
        add.step();
    }
    transaction.commit();
}

CommonConcepts LoadCommonConcepts(data::Database& companyDb) {
    const auto connection = books::sql::ConnectionOf(companyDb);
    data::Connection& c = *connection;
    CommonConcepts concepts;
    if (!tableExists(c, CommonConceptsTable))
        return concepts;
    data::Statement st = c.prepare(
        QStringLiteral("SELECT comun, concepto FROM %1 ORDER BY comun").arg(CommonConceptsTable));
    while (st.step()) {
        concepts.append({st.value(0, data::FieldKind::Text).toString(),
                         st.value(1, data::FieldKind::Text).toString()});
    }
    return concepts;
}

void SaveCommonConcepts(data::Database& companyDb, const CommonConcepts& concepts) {
    const auto connection = books::sql::ConnectionOf(companyDb);
    data::Connection& c = *connection;
    books::Transaction transaction(companyDb);
    CreateRuleTables(companyDb);
    c.exec(QStringLiteral("DELETE FROM %1").arg(CommonConceptsTable));
    for (const auto& [common, code] : concepts) {
        // Pairs with a blank side are skipped. Values are stored trimmed, so " 15" and "15" are
        // the same key, and INSERT OR REPLACE keeps the later pair.
        if (!common.trimmed().isEmpty() && !code.trimmed().isEmpty())
            c.exec(QStringLiteral("INSERT OR REPLACE INTO %1 (comun, concepto) VALUES (?, ?)")
                       .arg(CommonConceptsTable),
                   {common.trimmed(), code.trimmed()});
    }
    // The delete and all inserts take effect together here.
    transaction.commit();
}

} // namespace hacendo::import
