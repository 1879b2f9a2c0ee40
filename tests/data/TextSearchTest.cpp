/*
 * Checks that the program's accent- and case-blind substring search gives the same answer however
 * it is asked. The paths compared are the contains_text SQL function registered on a connection,
 * the plain ContainsText call, and LIKE on SearchFolded text against a ContainsPattern of the
 * folded piece, asked both of the engine and of jetsql::Like. A table of named cases covers case,
 * accents, every wildcard character, empty input and letters that fold oddly. A seeded random run
 * and a run on bytes that are not UTF-8 only demand that the paths agree, and nulls must stay
 * null.
 */
#include "PinnedSettings.h"

#include "data/JetSql.h"
#include "data/TextSearch.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <ostream>
#include <sqlite3.h>

using namespace hacendo;
using namespace hacendo::data;

namespace {

// A connection on a memory database with the program's SQL functions, as every file gets.
class Sql {
public:
    // Each Sql opens its own memory database, so no test sees another's tables or statements, and
    // the destructor closes it.
    Sql() {
        sqlite3_open(":memory:", &m_db);
        jetsql::RegisterFunctions(m_db);
    }
    ~Sql() { sqlite3_close(m_db); }
    // Copying is deleted so that only one object ever closes the handle.
    Sql(const Sql&) = delete;
    Sql& operator=(const Sql&) = delete;

    // contains_text(text, piece) and, with accents taken off both, text LIKE
    // ContainsPattern(piece), as the engine answers them: 1, 0, or -1 for null.
    std::pair<int, int> answers(const QByteArray& textUtf8, const QString& piece) {
        sqlite3_stmt* s = nullptr;
        // The placeholders are numbered so the LIKE can take its folded text as ?4 and its pattern
        // as ?3; the binds below go by number, not by their order here.
        sqlite3_prepare_v2(m_db, "SELECT contains_text(?1, ?2), ?4 LIKE ?3", -1, &s, nullptr);
        // The raw bytes are bound as they are, so contains_text sees exactly what the caller
        // passed, including bytes that are not valid UTF-8. SQLITE_TRANSIENT makes SQLite copy
        // them.
        sqlite3_bind_text(s, 1, textUtf8.constData(), int(textUtf8.size()), SQLITE_TRANSIENT);
        const QByteArray p = piece.toUtf8();
        sqlite3_bind_text(s, 2, p.constData(), int(p.size()), SQLITE_TRANSIENT);
        // For the LIKE side the bytes are first decoded with QString::fromUtf8 and then folded.
        // The function side gets the undecoded bytes, which is why the two can only agree if
        // contains_text reads bad bytes the way this decoding does.
        const QByteArray folded = SearchFolded(QString::fromUtf8(textUtf8)).toUtf8();
        sqlite3_bind_text(s, 4, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
        const QByteArray pattern = ContainsPattern(SearchFolded(piece)).toUtf8();
        sqlite3_bind_text(s, 3, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
        // -2 is kept when no row comes back, so a statement that failed to prepare or step is told
        // apart from the -1 of a null and the 0 or 1 of an answer.
        std::pair<int, int> result{-2, -2};
        if (sqlite3_step(s) == SQLITE_ROW) {
            auto read = [&](int column) {
                // The type is checked first because sqlite3_column_int reads a null as 0, which
                // would pass as "not found".
                return sqlite3_column_type(s, column) == SQLITE_NULL
                           ? -1
                           : sqlite3_column_int(s, column);
            };
            result = {read(0), read(1)};
        }
        sqlite3_finalize(s);
        return result;
    }

    sqlite3* db() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

// The text and piece are UTF-16 literals, so accented letters and surrogate pairs reach QString
// unchanged. The name is what PrintTo shows for a failing case.
struct SearchCase {
    const char* name;
    const char16_t* text;
    const char16_t* piece;
    bool found;
};

// Googletest finds this overload by argument lookup and prints just the case's name instead of
// dumping the struct's pointers.
void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

class ContainsTextCase : public ::testing::TestWithParam<SearchCase> {};

// Every way of asking gives the same answer: the SQL function the search runs, the plain
// function, and the engine's LIKE with the piece's wildcards bracketed, on the text and the
// piece without their accents.
TEST_P(ContainsTextCase, AgreesWithTheEnginesLike) {
    const SearchCase& c = GetParam();
    const QString text = QString::fromUtf16(c.text);
    const QString piece = QString::fromUtf16(c.piece);
    Sql sql;
    const auto [function, like] = sql.answers(text.toUtf8(), piece);
    EXPECT_EQ(function, c.found ? 1 : 0);
    EXPECT_EQ(like, c.found ? 1 : 0);
    EXPECT_EQ(ContainsText(text, piece), c.found);
    // jetsql::Like is given the very folded text and pattern the engine's LIKE got, so a
    // disagreement between the two shows whether the engine or the program's matcher differs.
    EXPECT_EQ(jetsql::Like(SearchFolded(text), ContainsPattern(SearchFolded(piece))), c.found);
}

// Each wildcard case pairs a text the piece holds literally with one that a live wildcard would
// match. For example, if % stayed a wildcard, "Rebaja 500 enero" would match "%50%%", but the case
// expects false. The ñ cases show ñ is not folded to n, although the other accents are dropped.
INSTANTIATE_TEST_SUITE_P(
    Pieces, ContainsTextCase,
    ::testing::Values(SearchCase{"UpperCaseText", u"LUZ ENERO", u"luz", true},
                      SearchCase{"LowerCaseTextAtTheEnd", u"pago de luz", u"luz", true},
                      SearchCase{"UpperCasePiece", u"pago de luz", u"LUZ", true},
                      SearchCase{"AccentedLettersOfEitherCase", u"PENSIÓN VIUDEDAD", u"pensión",
                                 true},
                      SearchCase{"EnyeOfEitherCase", u"Cuota AÑO 2004", u"año", true},
                      SearchCase{"AccentsAreIgnoredInTheText", u"CAMIÓN", u"camion", true},
                      SearchCase{"AccentsAreIgnoredInThePiece", u"Nomina enero", u"nómina", true},
                      SearchCase{"AccentAndCaseAtOnce", u"Nómina de ENERO", u"nomina", true},
                      SearchCase{"DiaeresisIsIgnored", u"PINGÜINO", u"pinguino", true},
                      SearchCase{"ADecomposedAccentIsIgnored", u"camélia", u"camelia", true},
                      SearchCase{"EnyeIsNoN", u"Cuota AÑO 2004", u"ano", false},
                      SearchCase{"NIsNoEnye", u"Cuota ANO 2004", u"año", false},
                      SearchCase{"PercentSignItself", u"Rebaja 50% enero", u"50%", true},
                      SearchCase{"PercentSignIsNoWildcard", u"Rebaja 500 enero", u"50%", false},
                      SearchCase{"UnderscoreItself", u"cuenta_2", u"a_2", true},
                      SearchCase{"UnderscoreIsNoWildcard", u"cuenta 2", u"a_2", false},
                      SearchCase{"QuoteItself", u"Pub O'Brien", u"o'brien", true},
                      SearchCase{"QuoteIsNeeded", u"Pub OBrien", u"o'brien", false},
                      SearchCase{"StarItself", u"precio*2", u"o*2", true},
                      SearchCase{"StarIsNoWildcard", u"precio de 2", u"o*2", false},
                      SearchCase{"QuestionMarkItself", u"¿seguro?", u"ro?", true},
                      SearchCase{"QuestionMarkIsNoWildcard", u"seguros", u"ro?", false},
                      SearchCase{"HashItself", u"Factura #12", u"#1", true},
                      SearchCase{"HashIsNoDigit", u"Factura 512", u"#1", false},
                      SearchCase{"BracketItself", u"[nota] agua", u"[nota", true},
                      SearchCase{"BracketsAreNoSet", u"n agua", u"[nota]", false},
                      SearchCase{"ClosingBracketItself", u"a]b", u"]", true},
                      SearchCase{"EmptyPieceIsEverywhere", u"agua", u"", true},
                      SearchCase{"EmptyTextHoldsOnlyTheEmptyPiece", u"", u"a", false},
                      SearchCase{"LongerPieceThanText", u"luz", u"luz enero", false},
                      SearchCase{"SharpSIsNotTwoLetters", u"STRASSE", u"straße", false},
                      SearchCase{"KelvinSignIsTheLetterK", u"20 \u212A", u"20 k", true},
                      SearchCase{"LongSIsTheLetterS", u"cla\u017Fe", u"CLASE", true},
                      SearchCase{"FinalSigmaFoldsToSigma", u"ΟΔΟΣ οδος", u"ΟΔΟΣ ΟΔΟΣ", true},
                      SearchCase{"LettersBeyondTheBasicPlane", u"nota \U0001D538\U0001D539",
                                 u"\U0001D539", true}),
    test::NameOfCase());

// Random texts and pieces from an alphabet of the characters that matter: wildcards of both
// dialects, quotes, letters with and without accents in both cases, letters that fold to
// others. The quick function and the engine's LIKE (on the texts without accents) never
// disagree.
TEST(ContainsText, NeverDisagreesWithTheEnginesLikeOnRandomTexts) {
    // The last character lies beyond the basic plane. toUcs4 turns it into one code point, so a
    // random draw never splits its surrogate pair.
    const QString alphabet =
        QString::fromUtf16(u"aAbBnN zZ*?#[]!-%_'\"ñÑáÁéÉóÓüÜßẞſ\u212AkKσςΣİıiI09.,\U0001D538");
    const QList<uint> letters = alphabet.toUcs4();
    // The fixed seed draws the same texts on every run, so a failure repeats exactly.
    QRandomGenerator random(7);
    auto randomText = [&](int maxLength) {
        QList<uint> chosen;
        // bounded(maxLength + 1) yields 0 to maxLength, so empty texts are drawn too.
        const int length = int(random.bounded(maxLength + 1));
        for (int i = 0; i < length; ++i)
            chosen.append(letters[qsizetype(random.bounded(int(letters.size())))]);
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(chosen.constData()),
                                 chosen.size());
    };
    Sql sql;
    int found = 0, notFound = 0;
    for (int i = 0; i < 4000; ++i) {
        const QString text = randomText(12);
        QString piece;
        // Half the pieces are cut from the text so that matches are common; three random letters
        // mostly miss. The cut needs a non-empty text to start in.
        if (random.bounded(2) == 0 && !text.isEmpty()) {
            // A piece of the text itself, with its letters' case changed at random.
            const QList<uint> cps = text.toUcs4();
            // from lies in 0..n-1 and length in 1..n-from, so the piece is never empty and never
            // runs past the end. For example, with n = 5 and from = 3, length is 1 or 2.
            const int from = int(random.bounded(int(cps.size())));
            const int length = int(random.bounded(int(cps.size()) - from)) + 1;
            for (const uint c : cps.mid(from, length)) {
                // The case is flipped per code point, so the piece can mix cases in ways the text
                // never had.
                const char32_t cp = random.bounded(2) ? QChar::toUpper(c) : QChar::toLower(c);
                piece += QString::fromUcs4(&cp, 1);
            }
        } else {
            piece = randomText(3);
        }
        const auto [function, like] = sql.answers(text.toUtf8(), piece);
        // ASSERT stops at the first disagreeing pair and prints it. Without that, thousands of
        // failures would follow.
        ASSERT_EQ(function, like) << text.toStdString() << " / " << piece.toStdString();
        ASSERT_EQ(ContainsText(text, piece), like == 1)
            << text.toStdString() << " / " << piece.toStdString();
        ++(function == 1 ? found : notFound);
    }
    // Requiring over 1000 of each answer out of 4000 shows the run tested both outcomes, rather
    // than passing on misses alone.
    EXPECT_GT(found, 1000);
    EXPECT_GT(notFound, 1000);
}

// Bytes that are not UTF-8 (a file written by another program) are read as the engine reads
// them, with replacement characters, and answered alike.
TEST(ContainsText, BytesThatAreNotUtf8AreAnsweredAsLikeAnswersThem) {
    Sql sql;
    const QByteArray texts[] = {QByteArray("caf\xE9 LUZ"), QByteArray("\xC3(luz"),
                                QByteArray("luz\xF0\x9F"), QByteArray("\xED\xA0\x80 luz"),
                                QByteArray("\xC0\xAF luz")};
    for (const QByteArray& bytes : texts) {
        // U+FFFD is among the pieces, so replacement characters made from bad bytes must be
        // matched like any other letter.
        for (const char16_t* piece : {u"luz", u"\uFFFD", u"caf"}) {
            const auto [function, like] = sql.answers(bytes, QString::fromUtf16(piece));
            EXPECT_EQ(function, like) << bytes.toHex().toStdString();
        }
    }
    // Agreement alone could mean both miss. Here the bad byte before the space must not hide the
    // "LUZ" after it from contains_text.
    EXPECT_EQ(sql.answers(QByteArray("caf\xE9 LUZ"), QStringLiteral("luz")).first, 1);
}

TEST(ContainsText, NullIsNeitherFoundNorNotFound) {
    Sql sql;
    sqlite3_stmt* s = nullptr;
    // A null in either argument must give a null, not 0, as SQL comparisons do, so filters built
    // on it treat missing text as unknown.
    sqlite3_prepare_v2(sql.db(), "SELECT contains_text(NULL, 'a'), contains_text('a', NULL)", -1,
                       &s, nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_type(s, 0), SQLITE_NULL);
    EXPECT_EQ(sqlite3_column_type(s, 1), SQLITE_NULL);
    sqlite3_finalize(s);
}

} // namespace
