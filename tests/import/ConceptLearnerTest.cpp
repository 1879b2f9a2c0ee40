/*
 * Checks a learner that is taught statement lines (text, kind, cents) with the concept their owner
 * gave them and then guesses a concept for new lines. A table of payees yields a year of
 * bank-style lines with random card numbers, cities, dates and amounts. One year is learned and
 * the next one, drawn from the same generator, is guessed. The tests then check that lines with no
 * telling word stay empty and that the learner's byte-level word cutting matches Words. A database
 * fixture shows the learner training from both books, and a SuggestingProposer putting a saved
 * rule and a common concept before what was learned.
 */
#include "import/ConceptLearner.h"
#include "TempFolder.h"
#include "import/ConceptProposer.h"
#include "import/ConceptRules.h"
#include "import/TextFolding.h"

#include <QDate>
#include <gtest/gtest.h>
#include <random>

using namespace hacendo;
using namespace hacendo::import;
using books::EntryKind;

namespace {

// How a bank writes a payee's movements.
enum class Shape { Card, Receipt, Transfer, Payroll };

// One payee of the household: the text the bank writes for it, the concept the learner must learn,
// the line layout and how many lines a month it gives.
struct Payee {
    const char* name;
    const char* conceptCode;
    Shape shape;
    int perMonth; // movements in a month
    qint64 cents; // the usual amount; each movement varies around it
};

// A household's payees over two years, with the concepts its owner gives them.
const Payee Payees[] = {
    {"MERCADONA", "ALIM", Shape::Card, 6, 6500},
    {"CARREFOUR", "ALIM", Shape::Card, 2, 9000},
    {"LIDL SUPERMERCADOS", "ALIM", Shape::Card, 3, 4000},
    {"FRUTERIA LA HUERTA", "ALIM", Shape::Card, 2, 1500},
    {"PANADERIA PAQUITA", "ALIM", Shape::Card, 4, 400},
    {"IBERDROLA CLIENTES", "LUZ", Shape::Receipt, 1, 6000},
    {"NATURGY IBERIA", "GAS", Shape::Receipt, 1, 4500},
    {"AGUAS DE VALENCIA", "AGUA", Shape::Receipt, 1, 3000},
    {"MOVISTAR TELEFONICA", "TELEF", Shape::Receipt, 1, 5500},
    {"VODAFONE ESPANA", "TELEF", Shape::Receipt, 1, 2000},
    {"MAPFRE SEGUROS", "SEGUR", Shape::Receipt, 1, 3500},
    {"SANITAS", "SALUD", Shape::Receipt, 1, 9000},
    {"FARMACIA GARCIA", "SALUD", Shape::Card, 1, 1800},
    {"CLINICA DENTAL SONRISA", "SALUD", Shape::Card, 1, 6000},
    {"REPSOL ESTACION", "COCHE", Shape::Card, 3, 5000},
    {"CEPSA GASOLINERA", "COCHE", Shape::Card, 1, 4500},
    {"TALLERES PEPE", "COCHE", Shape::Card, 1, 15000},
    {"AUTOPISTAS AUMAR", "COCHE", Shape::Card, 1, 900},
    {"RENFE VIAJEROS", "TRANS", Shape::Card, 2, 2500},
    {"METROVALENCIA", "TRANS", Shape::Card, 2, 1000},
    {"ZARA", "ROPA", Shape::Card, 1, 4000},
    {"DECATHLON", "ROPA", Shape::Card, 1, 3000},
    {"PRIMARK", "ROPA", Shape::Card, 1, 2000},
    {"NETFLIX", "OCIO", Shape::Card, 1, 1299},
    {"SPOTIFY", "OCIO", Shape::Card, 1, 999},
    {"CINES LUMIERE", "OCIO", Shape::Card, 1, 1600},
    {"RESTAURANTE EL FARO", "OCIO", Shape::Card, 2, 4500},
    {"BAR MANOLO", "OCIO", Shape::Card, 3, 800},
    {"AMAZON EU", "COMPR", Shape::Card, 2, 3000},
    {"IKEA", "HOGAR", Shape::Card, 1, 7000},
    {"LEROY MERLIN", "HOGAR", Shape::Card, 1, 3500},
    {"COLEGIO SAN JOSE", "EDUC", Shape::Receipt, 1, 25000},
    {"ACADEMIA INGLES", "EDUC", Shape::Receipt, 1, 6000},
    {"GIMNASIO FORMA", "DEPOR", Shape::Receipt, 1, 3900},
    {"COMUNIDAD PROPIETARIOS", "VIVI", Shape::Receipt, 1, 5000},
    {"AYUNTAMIENTO IBI", "IMPUE", Shape::Receipt, 1, 30000},
    {"INMOBILIARIA SOL ALQUILER", "ALQ", Shape::Transfer, 1, 65000},
    {"ACME SOLUCIONES", "NOMI", Shape::Payroll, 1, 180000},
    {"TESORERIA SEG SOCIAL", "PREST", Shape::Payroll, 1, 40000},
    {"HACIENDA DEVOLUCION IRPF", "DEVOL", Shape::Transfer, 1, 50000},
};

// The last city is empty, so some card lines carry no place at all; the city distribution below
// draws indexes 0 to 5, covering all six entries.
const char* const Cities[] = {"VALENCIA", "MADRID", "ALZIRA", "GANDIA", "BURJASSOT", ""};

// One line as the bank writes it, with the noise banks add: card numbers, places, dates and
// references.
StatementLine lineOf(const Payee& p, const QDate& date, std::mt19937& random) {
    // Operation and value date are the same day; the learner is only ever given text, kind and
    // cents.
    StatementLine line;
    line.operationDate = line.valueDate = date;
    // Income is every payroll line plus the DEVOL concept, which is written as a transfer; every
    // other payee is an expense.
    const bool income = p.shape == Shape::Payroll || QByteArray(p.conceptCode) == "DEVOL";
    line.kind = income ? EntryKind::Income : EntryKind::Expense;
    // Amounts range from 70% to 130% of the usual; four-digit numbers serve as card numbers and
    // references; the city index covers the whole Cities array.
    std::uniform_int_distribution<int> percent(70, 130), digits(1000, 9999), city(0, 5);
    // Integer arithmetic truncates: 6500 cents drawn at 87% gives 6500 * 87 / 100 = 5655.
    line.cents = p.cents * percent(random) / 100;
    // A date of 5 January gives "05/01", the same noise as the dates in card lines.
    const QString day = date.toString(QStringLiteral("dd/MM"));
    const QString name = QString::fromLatin1(p.name);
    switch (p.shape) {
    case Shape::Card:
        // The first arg fills %1 with the card number, then the three-string arg fills %2 to %4;
        // an empty city leaves two spaces between name and date.
        line.description = QStringLiteral("COMPRA TARJ %1 %2 %3 %4")
                               .arg(digits(random))
                               .arg(name, QString::fromLatin1(Cities[city(random)]), day);
        // Each shape gets its own common concept code, kept on the line though the learner is
        // never given it.
        line.commonConcept = QStringLiteral("12");
        break;
    case Shape::Receipt:
        // The reference is two four-digit numbers run together, eight digits that differ on every
        // receipt.
        line.description =
            QStringLiteral("RECIBO %1 REF %2%3").arg(name).arg(digits(random)).arg(digits(random));
        line.commonConcept = QStringLiteral("03");
        break;
    case Shape::Transfer:
        // A transfer carries only the name and the day, no random number.
        line.description = QStringLiteral("TRANSFERENCIA %1 %2").arg(name, day);
        line.commonConcept = QStringLiteral("04");
        break;
    case Shape::Payroll:
        // Payroll text puts ABONO NOMINA before the payer's name and a four-digit number after it.
        line.description = QStringLiteral("ABONO NOMINA %1 %2").arg(name).arg(digits(random));
        line.commonConcept = QStringLiteral("15");
        break;
    }
    return line;
}

// The household's lines of twelve months from the given one, each with its concept.
QList<std::pair<StatementLine, QString>> year(int firstYear, std::mt19937& random) {
    QList<std::pair<StatementLine, QString>> lines;
    // Days stop at 28, so every month, February included, has a valid date.
    std::uniform_int_distribution<int> day(1, 28);
    // Sixty lines a month, 720 a year, in the order month, payee, repetition; every line draws
    // from the shared generator, so the next call gives a different year.
    for (int month = 1; month <= 12; ++month) {
        for (const Payee& p : Payees) {
            for (int i = 0; i < p.perMonth; ++i)
                lines.append({lineOf(p, QDate(firstYear, month, day(random)), random),
                              QString::fromLatin1(p.conceptCode)});
        }
    }
    return lines;
}

// Trains on 720 lines of 2023 and guesses the 720 of 2024, drawn right after them from the same
// generator.
TEST(ConceptLearner, AHouseholdsNextYearIsClassifiedFromItsLastOne) {
    // A fixed seed makes the lines, and so the counts, the same on every run.
    std::mt19937 random(2024);
    ConceptLearner learner;
    for (const auto& [line, code] : year(2023, random))
        learner.learn(line.description, line.kind, line.cents, code);

    int right = 0, wrong = 0, empty = 0;
    for (const auto& [line, code] : year(2024, random)) {
        // An empty concept code means the learner declined to guess.
        const QString guess = learner.guess(line.description, line.kind, line.cents).conceptCode;
        if (guess.isEmpty())
            ++empty;
        else if (guess == code)
            ++right;
        else
            ++wrong;
    }
    const int all = right + wrong + empty;
    // With 720 lines at least 648 must be right, and at most 14 wrong, since 14 * 100 = 1400 <=
    // 720 * 2 = 1440.
    EXPECT_GE(right * 100, all * 90)
        << right << " right, " << wrong << " wrong, " << empty << " empty of " << all;
    // A wrong guess costs the user more than an empty one: they are rarer still.
    EXPECT_LE(wrong * 100, all * 2) << wrong << " wrong of " << all;
}

// After a year of training, texts made only of words shared by many concepts, or only of numbers,
// must give no guess.
TEST(ConceptLearner, AnUnknownPayeeIsLeftEmpty) {
    std::mt19937 random(7);
    ConceptLearner learner;
    for (const auto& [line, code] : year(2023, random))
        learner.learn(line.description, line.kind, line.cents, code);
    // Its words are all known ("compra", "tarj", "valencia") but none of them stands for a
    // concept.
    for (const char* text : {"COMPRA TARJ 4411 ZAPATERIA MORENO VALENCIA 05/01",
                             "COMPRA TARJ 4411 VALENCIA", "RECIBO REF 123456", "2024/05/01 1234"}) {
        // 6500 cents is MERCADONA's usual amount, so a guess here would come from the amount and
        // not the words.
        const auto guess = learner.guess(QString::fromLatin1(text), EntryKind::Expense, 6500);
        EXPECT_TRUE(guess.conceptCode.isEmpty())
            << text << " → " << guess.conceptCode.toStdString();
    }
    // A learner taught nothing guesses nothing, even for a payee's exact name.
    EXPECT_TRUE(
        ConceptLearner().guess(u"MERCADONA", EntryKind::Expense, 100).conceptCode.isEmpty());
}

// The learner cuts plain ASCII pieces by itself and keeps the words of the others: it must read
// every text as the program's folding does, accents, odd letters, broken UTF-8 and long words
// included.
TEST(ConceptLearner, ReadsTheSameWordsAsTheProgramsFolding) {
    const QByteArray texts[] = {
        "COMPRA TARJ 1234 MERCADONA VALENCIA 05/01",
        "NÓMINA ENERO - PENSIÓN VIUDEDAD",
        "Cafetería «El Niño» C/Mayor nº3",
        // A no-break space between words; ß and the ligature ﬁ; combining accents, one of them
        // after a space; a crossed "<"; euro signs and "ª"; Greek.
        "PAGO\u00a0BIZUM JOSÉ",
        "Stra\u00dfe Kaufhaus \ufb01nanzas",
        "cafe\u0301 con leche",
        "a\u0301b\u0301c\u0301 xyz",
        " \u0301abc <\u0338= 12abc abc12 ab",
        "\u20ac30 CUOTA 30\u20ac \u00aa",
        "ΣΟΦΊΑ ΚΑΦΕΤΕΡΙΑ",
        // Broken UTF-8 at both ends.
        "\xc3 MERCADONA \xc3",
        "",
        "ab",
    };
    // The fixed texts are extended with two 300-letter words, one ending in a two-byte accented
    // letter.
    QList<QByteArray> cases(std::begin(texts), std::end(texts));
    cases.append(QByteArray(300, 'A') + " SEGUNDA");     // a word longer than usual
    cases.append(QByteArray(300, 'a') + "\xc3\xa1 fin"); // the same, ending in an accent
    // The reference words come from decoding the bytes as UTF-8 and folding them with Words;
    // LearnerWords reads the raw bytes and must return the same words, UTF-8 encoded and in the
    // same order.
    for (const QByteArray& text : cases) {
        QList<QByteArray> expected;
        for (const QString& word : Words(QString::fromUtf8(text)))
            expected.append(word.toUtf8());
        EXPECT_EQ(LearnerWords(text), expected) << text.toStdString();
    }
}

// Runs on a company state; statementOf wraps lines in a statement with one default account.
class ConceptLearnerInTheBooks : public test::StateFixture {
protected:
    data::Database& db() { return state.company->db(); }
    Statement statementOf(const QList<StatementLine>& lines) {
        Statement s;
        s.accounts.append(Account{});
        s.lines = lines;
        return s;
    }
};

TEST_F(ConceptLearnerInTheBooks, ItLearnsFromBothBooksAndARuleBeatsWhatItLearned) {
    const QDate day(2023, 3, 1);
    qint64 number = 0;
    // Six entries in each of the two books, with distinct numbers; training reads both, so it sees
    // 12 examples.
    for (int i = 0; i < 6; ++i) {
        addEntry(QStringLiteral("hisapun"), ++number, day, QStringLiteral("ALIM"),
                 QStringLiteral("Mercadona Alzira"), 0, 61.5, QStringLiteral("G"));
        addEntry(QStringLiteral("apuntes"), ++number, day, QStringLiteral("NOMI"),
                 QStringLiteral("NÓMINA ACME"), 0, 1800, QStringLiteral("I"));
    }
    ConceptLearner learner;
    learner.train(db());
    EXPECT_EQ(learner.examples(), 12);

    // Four lines: a grocery written unlike the learned text, a payroll, a card payment to an
    // unseen shop and a line with no usable word whose common concept is 99.
    StatementLine grocery;
    grocery.description = QStringLiteral("COMPRA TARJ 1234 MERCADONA VALENCIA 05/01");
    grocery.cents = 6000;
    grocery.commonConcept = QStringLiteral("12");
    StatementLine payroll;
    payroll.description = QStringLiteral("ABONO NOMINA ACME 0324");
    payroll.cents = 180000;
    payroll.kind = EntryKind::Income;
    payroll.commonConcept = QStringLiteral("15");
    StatementLine stranger;
    stranger.description = QStringLiteral("COMPRA TARJ 9999 FERRETERIA LOPEZ");
    stranger.cents = 1200;
    stranger.commonConcept = QStringLiteral("12");
    StatementLine nobody;
    nobody.description = QStringLiteral("OPERACION 2291");
    nobody.commonConcept = QStringLiteral("99");
    const Statement statement = statementOf({grocery, payroll, stranger, nobody});

    // A new SuggestingProposer is built on every call, so rules and common concepts saved in the
    // meantime are taken into account; each proposal is reduced to its code and its source text.
    auto proposed = [&] {
        QList<std::pair<QString, QString>> out;
        for (const Proposal& p : SuggestingProposer(db(), learner).propose(statement))
            out.append({p.conceptCode, SourceText(p)});
        return out;
    };
    using Row = std::pair<QString, QString>;
    // Before any rule only the two learned payees get a concept; the unseen shop and the bare line
    // stay empty.
    EXPECT_EQ(proposed(),
              (QList<Row>{{"ALIM", "Aprendido"}, {"NOMI", "Aprendido"}, {"", ""}, {"", ""}}));

    // A rule on "mercadona" to CASA, carrying a description of its own, and a common concept
    // mapping 12 to TARJ are saved.
    ConceptRule rule;
    rule.text = QStringLiteral("mercadona");
    rule.conceptCode = QStringLiteral("CASA");
    rule.description = QStringLiteral("Compra semanal");
    SaveRules(db(), {rule});
    SaveCommonConcepts(db(), {{QStringLiteral("12"), QStringLiteral("TARJ")}});
    // The rule, shown as "Regla 1", beats the learned ALIM; the unseen shop now gets TARJ through
    // its common concept; the grocery also has 12 but the rule comes first; code 99 maps to
    // nothing, so the last line stays empty.
    EXPECT_EQ(
        proposed(),
        (QList<Row>{
            {"CASA", "Regla 1"}, {"NOMI", "Aprendido"}, {"TARJ", "Concepto común"}, {"", ""}}));
    // The proposal takes the rule's description as its text.
    EXPECT_EQ(SuggestingProposer(db(), learner).propose(statement)[0].description,
              QStringLiteral("Compra semanal"));
}

} // namespace
