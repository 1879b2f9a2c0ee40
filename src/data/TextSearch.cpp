#include "data/TextSearch.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QList>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace hacendo::data {

namespace {

// Marks that only accent the letter before them (the combining acute of a decomposed "é").
constexpr char32_t Dropped = 0xFFFFFFFF;

char32_t foldSlowly(char32_t c) {
    c = QChar::toCaseFolded(c);
    if (c == 0xF1) // ñ is a letter of its own, not an accented n
        return c;
    if (QChar::category(c) == QChar::Mark_NonSpacing)
        return Dropped;
    if (QChar::decompositionTag(c) == QChar::Canonical) {
        const QString parts = QChar::decomposition(c);
        if (!parts.isEmpty() && !parts.front().isSurrogate() && parts.front().unicode() != c)
            return foldSlowly(parts.front().unicode());
    }
    return c;
}

// A code point folded for the search: ASCII letters to lower case, other letters through
// Qt's folding table and then to their letter without accents.
char32_t fold(char32_t c) {
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
    // The letters a household writes come from a table made once.
    static const std::vector<char32_t> table = [] {
        std::vector<char32_t> t(0x3000);
        for (char32_t i = 0; i < t.size(); ++i)
            t[i] = i < 0x80 ? i : foldSlowly(i);
        return t;
    }();
    return c < table.size() ? table[c] : foldSlowly(c);
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

// The folded text of well-formed UTF-8, as UTF-8. False for bytes that are not well-formed
// UTF-8: Qt reads those with replacement characters, and the caller then lets Qt do it.
bool foldUtf8(const unsigned char* s, int length, std::string& out) {
    out.clear();
    for (int i = 0; i < length;) {
        const unsigned char lead = s[i];
        if (lead < 0x80) {
            out.push_back(char(lead >= 'A' && lead <= 'Z' ? lead + ('a' - 'A') : lead));
            ++i;
            continue;
        }
        int extra;
        char32_t c;
        char32_t least;
        if ((lead & 0xE0) == 0xC0) {
            extra = 1, c = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, c = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, c = lead & 0x07, least = 0x10000;
        } else {
            return false;
        }
        if (i + extra >= length)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = s[i + k];
            if ((next & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (next & 0x3F);
        }
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        if (const char32_t f = fold(c); f != Dropped)
            appendUtf8(out, f);
        i += extra + 1;
    }
    return true;
}

// The piece being looked for, folded once per statement.
struct Piece {
    QString folded;
    std::string utf8; // the folded piece as UTF-8
};

void deletePiece(void* piece) {
    delete static_cast<Piece*>(piece);
}

QString textOf(const unsigned char* bytes, int length) {
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes), length);
}

void containsText(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    auto* piece = static_cast<Piece*>(sqlite3_get_auxdata(ctx, 1));
    if (!piece) {
        auto made = std::make_unique<Piece>();
        made->folded =
            SearchFolded(textOf(sqlite3_value_text(argv[1]), sqlite3_value_bytes(argv[1])));
        const QByteArray utf8 = made->folded.toUtf8();
        made->utf8.assign(utf8.constData(), size_t(utf8.size()));
        // SQLite keeps it for the rest of the statement, or may free it at once; then this
        // row folds the piece for itself.
        sqlite3_set_auxdata(ctx, 1, made.release(), deletePiece);
        piece = static_cast<Piece*>(sqlite3_get_auxdata(ctx, 1));
    }
    const unsigned char* text = sqlite3_value_text(argv[0]);
    const int length = sqlite3_value_bytes(argv[0]);
    if (!piece) {
        const QString folded =
            SearchFolded(textOf(sqlite3_value_text(argv[1]), sqlite3_value_bytes(argv[1])));
        sqlite3_result_int(ctx, SearchFolded(textOf(text, length)).contains(folded) ? 1 : 0);
        return;
    }
    thread_local std::string folded;
    bool found;
    if (foldUtf8(text, length, folded)) {
        found = piece->utf8.empty() ||
                memmem(folded.data(), folded.size(), piece->utf8.data(), piece->utf8.size());
    } else {
        found = SearchFolded(textOf(text, length)).contains(piece->folded);
    }
    sqlite3_result_int(ctx, found ? 1 : 0);
}

} // namespace

QString ContainsPattern(QStringView piece) {
    QString pattern;
    pattern.reserve(piece.size() + 8);
    pattern += u'*';
    for (const QChar c : piece) {
        if (c == u'*' || c == u'?' || c == u'#' || c == u'[') {
            pattern += u'[';
            pattern += c;
            pattern += u']';
        } else {
            pattern += c;
        }
    }
    pattern += u'*';
    return pattern;
}

QString SearchFolded(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (const uint c : text.toUcs4()) {
        if (const char32_t f = fold(c); f != Dropped)
            out.append(QString::fromUcs4(&f, 1));
    }
    return out;
}

bool ContainsText(QStringView text, QStringView piece) {
    return SearchFolded(text).contains(SearchFolded(piece));
}

void RegisterContainsText(sqlite3* db) {
    sqlite3_create_function(db, "contains_text", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            containsText, nullptr, nullptr);
}

} // namespace hacendo::data
