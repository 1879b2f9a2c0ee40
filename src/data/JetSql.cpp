/*
 * Translates the classic dialect in passes: tokenize splits the text into tokens that are already
 * rewritten into SQLite's form (strings single-quoted, bracketed names double-quoted, date
 * literals turned into quoted ISO text, & turned into ||); dateTerms finds YEAR(f) = n and
 * MONTH(f) = n comparisons; Translate turns them into ranges on the ISO text and joins the tokens
 * back. AnalyseSelect then inspects translated text with regular expressions. Like implements the
 * classic wildcards for the like() function that RegisterFunctions installs, together with YEAR,
 * MONTH and DAY, which read the first ten characters of a stored date.
 */
#include "data/JetSql.h"

#include "data/EngineError.h"
#include "data/TextSearch.h"

#include <QDate>
#include <QRegularExpression>
#include <sqlite3.h>
#include <vector>

namespace hacendo::data::jetsql {

namespace {

// Space tokens are kept so the output keeps the input's blanks; Other holds single punctuation
// characters and the || made from &.
enum class Kind { Space, String, Word, Name, Number, Date, Other };

struct Token {
    Kind kind;
    QString text; // as it is emitted
};

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// Doubles each single quote inside, so it's becomes 'it''s'; used for string tokens and for ISO
// dates.
QString quoteString(QStringView content) {
    QString s = content.toString();
    s.replace(u'\'', QStringLiteral("''"));
    return u'\'' + s + u'\'';
}

QString isoDate(const QDate& d) {
    return d.toString(Qt::ISODate);
}

// "2004,3,5" (the program's own form), "3/5/2004" (month first) or "2004-03-05".
QString dateLiteral(QStringView body) {
    static const QRegularExpression ymd(
        QStringLiteral(R"(^\s*(\d{1,4})\s*,\s*(\d{1,2})\s*,\s*(\d{1,2})\s*$)"));
    static const QRegularExpression mdy(QStringLiteral(R"(^\s*(\d{1,2})/(\d{1,2})/(\d{2,4})\s*$)"));
    static const QRegularExpression iso(QStringLiteral(R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})\s*$)"));
    QDate date;
    // The comma form is tried first, then ISO, then month first; each form needs its own
    // separator, so no body matches two of them.
    if (auto m = ymd.match(body); m.hasMatch()) {
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    } else if (auto m2 = iso.match(body); m2.hasMatch()) {
        date = QDate(m2.captured(1).toInt(), m2.captured(2).toInt(), m2.captured(3).toInt());
    } else if (auto m3 = mdy.match(body); m3.hasMatch()) {
        int year = m3.captured(3).toInt();
        // A two-digit year below 30 falls in the 2000s, otherwise in the 1900s: 3/5/04 gives
        // 2004-03-05 and 3/5/85 gives 1985-03-05; three or four digits are taken as written.
        if (m3.captured(3).size() <= 2)
            year += year < 30 ? 2000 : 1900;
        date = QDate(year, m3.captured(1).toInt(), m3.captured(2).toInt());
    }
    // A body that matches no form leaves date null, and QDate refuses an impossible day such as
    // 2004,2,30; both end in this syntax error.
    if (!date.isValid()) {
        throw EngineError(
            EngineError::SyntaxError,
            QStringLiteral("Fecha no válida en la instrucción SQL: #%1#").arg(body.toString()));
    }
    return quoteString(isoDate(date));
}

// Words, numbers, blanks and punctuation keep their text; strings, bracketed names, dates and &
// are rewritten as they are read, so joining the token texts gives SQLite's form.
std::vector<Token> tokenize(QStringView sql) {
    std::vector<Token> tokens;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    // Every opener that needs a closer (a quote, [ or #) throws this same error when the statement
    // ends first.
    auto unclosed = [&] {
        throw EngineError(EngineError::SyntaxError,
                          QStringLiteral("Falta cerrar una comilla en la instrucción SQL."));
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            qsizetype j = i;
            while (j < n && sql[j].isSpace())
                ++j;
            tokens.push_back({Kind::Space, sql.mid(i, j - i).toString()});
            i = j;
        } else if (c == u'\'' || c == u'"') {
            // Both quotes delimit strings; a doubled quote stands for itself.
            QString content;
            qsizetype j = i + 1;
            for (;;) {
                if (j >= n)
                    unclosed();
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        content.append(c);
                        j += 2;
                        continue;
                    }
                    break;
                }
                content.append(sql[j++]);
            }
            // The content is re-quoted with single quotes: "say ""hi""" becomes 'say "hi"', and a
            // single quote inside is doubled.
            tokens.push_back({Kind::String, quoteString(content)});
            // j is on the closing quote; the next token starts just after it.
            i = j + 1;
        } else if (c == u'[') {
            // The first ] closes the name, so a name cannot contain one; double quotes inside are
            // doubled for SQLite's quoted identifier.
            const qsizetype j = sql.indexOf(u']', i + 1);
            if (j < 0)
                unclosed();
            QString name = sql.mid(i + 1, j - i - 1).toString();
            name.replace(u'"', QStringLiteral("\"\""));
            tokens.push_back({Kind::Name, u'"' + name + u'"'});
            i = j + 1;
        } else if (c == u'#') {
            const qsizetype j = sql.indexOf(u'#', i + 1);
            if (j < 0)
                unclosed();
            // The body between the hashes goes to dateLiteral, which throws when it is not a valid
            // date.
            tokens.push_back({Kind::Date, dateLiteral(sql.mid(i + 1, j - i - 1))});
            i = j + 1;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql[i + 1].isDigit())) {
            qsizetype j = i;
            while (j < n && sql[j].isDigit())
                ++j;
            if (j < n && sql[j] == u'.') {
                ++j;
                while (j < n && sql[j].isDigit())
                    ++j;
            }
            // An exponent is taken only when e is followed by a digit, or by a sign and a digit:
            // 1.5e-3 is one token, while 3END gives the number 3 and then the word END.
            if (j + 1 < n && (sql[j] == u'e' || sql[j] == u'E') &&
                (sql[j + 1].isDigit() || ((sql[j + 1] == u'+' || sql[j + 1] == u'-') && j + 2 < n &&
                                          sql[j + 2].isDigit()))) {
                // Skips the e and its sign or first digit; the loop below takes the remaining
                // digits of the exponent.
                j += 2;
                while (j < n && sql[j].isDigit())
                    ++j;
            }
            tokens.push_back({Kind::Number, sql.mid(i, j - i).toString()});
            i = j;
        } else if (isWordChar(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(sql[j]))
                ++j;
            tokens.push_back({Kind::Word, sql.mid(i, j - i).toString()});
            i = j;
        } else if (c == u'&') {
            tokens.push_back({Kind::Other, QStringLiteral("||")});
            ++i;
        } else {
            // Every other character is a one-character token, so <= arrives as the two tokens <
            // and =.
            tokens.push_back({Kind::Other, QString(c)});
            ++i;
        }
    }
    return tokens;
}

// YEAR(field) = n or MONTH(field) = n, found at token index `at`.
struct DateTerm {
    size_t first = 0, last = 0; // token range, inclusive
    bool year = false;
    QString field; // as emitted
    int value = 0;
};

// Matches on the non-blank tokens only, so YEAR ( fecha ) = 2004 is found like YEAR(fecha)=2004;
// the range it stores indexes the full token list, so the blanks inside it are dropped along with
// the term.
std::vector<DateTerm> dateTerms(const std::vector<Token>& tokens) {
    std::vector<size_t> idx; // tokens without blanks
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != Kind::Space)
            idx.push_back(i);
    }
    std::vector<DateTerm> terms;
    // A term needs six non-blank tokens from k: the function, (, the field, ), = and the number.
    for (size_t k = 0; k + 5 < idx.size(); ++k) {
        const Token& fn = tokens[idx[k]];
        if (fn.kind != Kind::Word)
            continue;
        const bool year = fn.text.compare(u"YEAR", Qt::CaseInsensitive) == 0;
        const bool month = fn.text.compare(u"MONTH", Qt::CaseInsensitive) == 0;
        if (!year && !month)
            continue;
        const Token& open = tokens[idx[k + 1]];
        const Token& field = tokens[idx[k + 2]];
        const Token& close = tokens[idx[k + 3]];
        const Token& eq = tokens[idx[k + 4]];
        const Token& num = tokens[idx[k + 5]];
        // Only this exact shape is taken: in YEAR(f) >= 2004 the token after ) is >, and in
        // YEAR(t.f) the token after t is a dot, so both stay as function calls.
        if (open.text != u"(" || close.text != u")" || eq.text != u"=" ||
            (field.kind != Kind::Word && field.kind != Kind::Name) || num.kind != Kind::Number)
            continue;
        bool ok = false;
        // toInt fails on 2004.0 or on an exponent, which leaves the call untouched.
        const int value = num.text.toInt(&ok);
        if (!ok)
            continue;
        // A comparison that goes on ("= 5 + 1") is left to the functions.
        if (k + 6 < idx.size()) {
            const Token& next = tokens[idx[k + 6]];
            // A word, string, number, ) or , after the number ends the comparison; any other
            // punctuation, such as + or *, means it goes on.
            if (next.kind == Kind::Other && next.text != u")" && next.text != u",")
                continue;
        }
        terms.push_back({idx[k], idx[k + 5], year, field.text, value});
        // Moves past the number so that none of this term's tokens can start another term.
        k += 5;
    }
    return terms;
}

// A half-open range on the ISO text: 'YYYY-MM-DD' text sorts like the dates, so (f >= '2004-01-01'
// AND f < '2005-01-01') is the year 2004.
QString range(const QString& field, const QDate& from, const QDate& to) {
    return QStringLiteral("(%1 >= '%2' AND %1 < '%3')").arg(field, isoDate(from), isoDate(to));
}

// Ignores case and double quotes, so [Fecha], emitted as "Fecha", and fecha count as one field.
bool sameField(const QString& a, const QString& b) {
    auto bare = [](QString s) { return s.remove(u'"'); };
    return bare(a).compare(bare(b), Qt::CaseInsensitive) == 0;
}

} // namespace

QString Translate(QStringView jet) {
    std::vector<Token> tokens = tokenize(jet);
    // replaced gives a token new text and dropped hides a token; both are indexed like tokens, so
    // rewriting never shifts positions.
    std::vector<QString> replaced(tokens.size());
    std::vector<bool> dropped(tokens.size(), false);

    const std::vector<DateTerm> terms = dateTerms(tokens);
    bool plainAnd = true; // only AND joins the conditions: a year and a month can merge
    // One OR or NOT anywhere stops years and months from merging, since YEAR(f)=2004 OR MONTH(f)=3
    // is not March 2004; strings are never words, so text inside quotes does not count.
    for (const Token& t : tokens) {
        if (t.kind == Kind::Word && (t.text.compare(u"OR", Qt::CaseInsensitive) == 0 ||
                                     t.text.compare(u"NOT", Qt::CaseInsensitive) == 0))
            plainAnd = false;
    }
    std::vector<bool> merged(terms.size(), false);
    for (size_t y = 0; y < terms.size(); ++y) {
        const DateTerm& yt = terms[y];
        // Only year terms are rewritten; a month term that is not merged stays MONTH(f) = n for
        // the registered function. Years 1 to 9998 keep both bounds at four digits, so they
        // compare correctly as text.
        if (!yt.year || yt.value < 1 || yt.value > 9998)
            continue;
        QString expr = range(yt.field, QDate(yt.value, 1, 1), QDate(yt.value + 1, 1, 1));
        // Takes the first unmerged month on the same field: YEAR(f) = 2004 AND MONTH(f) = 3
        // becomes (f >= '2004-03-01' AND f < '2004-04-01') AND 1=1.
        for (size_t m = 0; plainAnd && m < terms.size(); ++m) {
            const DateTerm& mt = terms[m];
            if (mt.year || merged[m] || !sameField(mt.field, yt.field) || mt.value < 1 ||
                mt.value > 12)
                continue;
            const QDate from(yt.value, mt.value, 1);
            expr = range(yt.field, from, from.addMonths(1));
            merged[m] = true;
            // The month's first token becomes 1=1 and its other tokens are dropped, which keeps
            // the AND around it valid.
            replaced[mt.first] = QStringLiteral("1=1");
            for (size_t i = mt.first + 1; i <= mt.last; ++i)
                dropped[i] = true;
            break;
        }
        // yt.field is the emitted text, so a bracketed name enters the range already
        // double-quoted.
        replaced[yt.first] = expr;
        for (size_t i = yt.first + 1; i <= yt.last; ++i)
            dropped[i] = true;
    }

    QString out;
    out.reserve(jet.size() + 16);
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (dropped[i])
            continue;
        // Blanks inside a term are dropped with it, so YEAR ( f ) = 2004 collapses into a single
        // range.
        out += replaced[i].isEmpty() ? tokens[i].text : replaced[i];
        // "3AND": a number glued to a word reads as two tokens here; keep them apart.
        if (tokens[i].kind == Kind::Number && i + 1 < tokens.size() &&
            (tokens[i + 1].kind == Kind::Word || tokens[i + 1].kind == Kind::Name))
            out += u' ';
    }
    return out;
}

// Expects translated text, in which names are double-quoted and strings single-quoted. The table
// stays empty unless the head is SELECT * FROM one table and the rest has no leading comma, JOIN,
// UNION, GROUP BY or DISTINCT.
SimpleSelect AnalyseSelect(QStringView translated) {
    static const QRegularExpression head(
        QStringLiteral(R"(^\s*SELECT\s+\*\s+FROM\s+("(?:[^"]|"")+"|\w+)(.*)$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    SimpleSelect result;
    const auto m = head.match(translated.toString());
    if (!m.hasMatch())
        return result;
    QString rest = m.captured(2);
    rest.remove(
        QRegularExpression(QStringLiteral("'(?:[^']|'')*'"))); // string literals say nothing here
    static const QRegularExpression notSimple(
        QStringLiteral(R"(^\s*,|\bJOIN\b|\bUNION\b|\bGROUP\s+BY\b|\bDISTINCT\b)"),
        QRegularExpression::CaseInsensitiveOption);
    if (notSimple.match(rest).hasMatch())
        return result;
    // A quoted table loses its outer quotes and has its doubled quotes undone, so "Mis ""datos"""
    // gives Mis "datos"; tableToken keeps it as written.
    QString table = m.captured(1);
    if (table.startsWith(u'"'))
        table =
            table.mid(1, table.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    result.table = table;
    result.tableToken = m.captured(1);
    result.rest = m.captured(2);
    static const QRegularExpression orderBy(QStringLiteral(R"(\bORDER\s+BY\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // The test runs on the copy without string literals, so an ORDER BY inside a string does not
    // count; result.rest keeps the literals.
    result.hasOrderBy = orderBy.match(rest).hasMatch();
    return result;
}

namespace {

// One element of a pattern at p[at]; on a match, `next` is where the pattern goes on.
bool matchOne(QStringView p, qsizetype at, QChar c, qsizetype& next) {
    const QChar e = p[at];
    if (e == u'?') {
        next = at + 1;
        return true;
    }
    if (e == u'#') {
        next = at + 1;
        return c.isDigit();
    }
    // Inside brackets a leading ! negates the set and x-y is an inclusive range of character
    // codes, so [a-cx] matches a, b, c or x; a [ with no ] after it is a literal character.
    if (e == u'[') {
        const qsizetype close = p.indexOf(u']', at + 1);
        if (close > at) {
            qsizetype i = at + 1;
            bool negate = false;
            if (i < close && p[i] == u'!') {
                negate = true;
                ++i;
            }
            bool found = false;
            for (; i < close; ++i) {
                // A - at the start or end of the set is literal: in [-a] and [a-] this test fails.
                if (i + 2 < close && p[i + 1] == u'-') {
                    if (c >= p[i] && c <= p[i + 2])
                        found = true;
                    i += 2;
                } else if (p[i] == c) {
                    found = true;
                }
            }
            next = close + 1;
            return found != negate;
        }
    }
    next = at + 1;
    return e == c;
}

// SQLite evaluates X LIKE Y as like(Y, X), so argv[0] is the pattern and argv[1] the text; NULL on
// either side gives NULL.
void sqlLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc < 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL ||
        sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    auto text = [](sqlite3_value* v) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                 sqlite3_value_bytes(v));
    };
    sqlite3_result_int(ctx, Like(text(argv[1]), text(argv[0])) ? 1 : 0);
}

// Year, month and day of a stored 'YYYY-MM-DD' text.
void datePart(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // The user data points into parts from RegisterFunctions: 0 for the year, 1 for the month, 2
    // for the day.
    const int part = *static_cast<int*>(sqlite3_user_data(ctx));
    const auto* s = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    // NULL, text shorter than ten bytes, or a first ten characters that are not a valid ISO date
    // all give NULL; whatever follows the date, such as a time, is ignored.
    if (!s || sqlite3_value_bytes(argv[0]) < 10) {
        sqlite3_result_null(ctx);
        return;
    }
    const QDate d = QDate::fromString(QString::fromLatin1(s, 10), Qt::ISODate);
    if (!d.isValid()) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, part == 0 ? d.year() : part == 1 ? d.month() : d.day());
}

} // namespace

bool Like(QStringView text, QStringView pattern) {
    const QString t = text.toString().toCaseFolded();
    const QString p = pattern.toString().toCaseFolded();
    // starP is where the pattern resumes after the last *, and starT is how much text that star
    // has taken; on a mismatch the star takes one more character and matching resumes. For
    // example, a*c matches abcc once the star has grown to bc.
    qsizetype ti = 0, pi = 0, starP = -1, starT = 0;
    while (ti < t.size()) {
        if (pi < p.size() && p[pi] == u'*') {
            starP = ++pi;
            starT = ti;
            continue;
        }
        qsizetype next = 0;
        if (pi < p.size() && matchOne(p, pi, t[ti], next)) {
            pi = next;
            ++ti;
            continue;
        }
        if (starP >= 0) {
            pi = starP;
            ti = ++starT;
            continue;
        }
        return false;
    }
    // Once the text is used up, only stars may remain; an empty pattern matches only empty text.
    while (pi < p.size() && p[pi] == u'*')
        ++pi;
    return pi == p.size();
}

void RegisterFunctions(sqlite3* db) {
    // Static, so the pointers passed as user data stay valid for as long as a connection can call
    // the functions.
    static int parts[] = {0, 1, 2};
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // Registering like with two and with three arguments replaces SQLite's built-in LIKE, both
    // without and with ESCAPE, on this connection.
    sqlite3_create_function(db, "like", 2, flags, nullptr, sqlLike, nullptr, nullptr);
    sqlite3_create_function(db, "like", 3, flags, nullptr, sqlLike, nullptr, nullptr);
    sqlite3_create_function(db, "YEAR", 1, flags, &parts[0], datePart, nullptr, nullptr);
    sqlite3_create_function(db, "MONTH", 1, flags, &parts[1], datePart, nullptr, nullptr);
    sqlite3_create_function(db, "DAY", 1, flags, &parts[2], datePart, nullptr, nullptr);
    RegisterContainsText(db);
}

} // namespace hacendo::data::jetsql
