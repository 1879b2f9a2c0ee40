/*
 * Guesses and applies the text encoding of bank files. DecodeBankText tries, in order, a UTF-8
 * byte-order mark, pure ASCII and strict UTF-8. If none fits, it decodes the bytes both as
 * Windows-1252 and as CP850 with the local tables and keeps whichever looks more Spanish. DecodeAs
 * skips the guess and decodes with a named encoding, using the same tables for the two code pages
 * and Qt's decoders for any other name.
 */
#include "import/TextDecoding.h"

#include <QStringDecoder>

namespace hacendo::import {

namespace {

// The upper half of the DOS code page 850 (Western Europe).
constexpr char16_t Cp850[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557,
    0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
    0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9,
    0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// What Windows-1252 puts where Latin-1 has control codes; the rest of its upper half is
// Latin-1. The five unused places keep their Latin-1 code.
constexpr char16_t Cp1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Each byte becomes one character, so the result has as many characters as there are bytes.
QString decodeTable(const QByteArray& bytes, bool cp850) {
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes below 0x80 are ASCII in both pages. CP850 replaces the whole upper half, so its
        // table is indexed by b - 0x80 (byte 0x85 reads Cp850[5]). Windows-1252 replaces only 0x80
        // to 0x9F (byte 0x85 reads Cp1252[5]) and takes bytes from 0xA0 up as the same Latin-1
        // code point.
        if (b < 0x80)
            out.append(QChar(b));
        else if (cp850)
            out.append(QChar(Cp850[b - 0x80]));
        else if (b < 0xA0)
            out.append(QChar(Cp1252[b - 0x80]));
        else
            out.append(QChar(b));
    }
    return out;
}

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// How Spanish the letters beyond ASCII look: an accented letter, eñe or ce cedilla whose case
// agrees with the ASCII letters beside it scores 2 ("ÚLTIMO" rather than "éLTIMO"); the
// ordinal signs and the opening marks score 1.
int spanishScore(const QString& text) {
    // Only these characters count; any other character beyond ASCII adds nothing.
    static const QString letters = QStringLiteral("áéíóúüñçÁÉÍÓÚÜÑÇ");
    static const QString signs = QStringLiteral("ºª¿¡€");
    int score = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() < 0x80)
            continue;
        if (signs.contains(c)) {
            score += 1;
            continue;
        }
        if (!letters.contains(c))
            continue;
        bool agrees = true;
        // The check looks at the characters just before and just after. A neighbour that is not an
        // ASCII letter, or lies outside the text, neither agrees nor disagrees, so a letter
        // standing alone between spaces scores 2.
        for (const qsizetype j : {i - 1, i + 1}) {
            if (j < 0 || j >= text.size() || !isAsciiLetter(text[j]))
                continue;
            // For example, in "aÑo" the Ñ is upper case between lower-case letters, so it scores
            // 0.
            if (text[j].isUpper() != c.isUpper())
                agrees = false;
        }
        score += agrees ? 2 : 0;
    }
    return score;
}

bool hasHighBytes(const QByteArray& bytes) {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    }
    return false;
}

} // namespace

DecodedText DecodeBankText(const QByteArray& bytes) {
    // The mark itself is left out of the text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {QString::fromUtf8(bytes.mid(3)), QStringLiteral("UTF-8")};
    // With no byte at 0x80 or above, every single-byte reading gives the same text.
    if (!hasHighBytes(bytes))
        return {QString::fromLatin1(bytes), QStringLiteral("ASCII")};
    // The decoder is stateless, so hasError reports on these bytes alone, and any invalid or
    // truncated sequence rules out UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8.decode(bytes);
    if (!utf8.hasError())
        return {asUtf8, QStringLiteral("UTF-8")};
    QString latin = decodeTable(bytes, false);
    QString dos = decodeTable(bytes, true);
    // A tie, such as two texts with no Spanish letters at all, goes to Windows-1252.
    if (spanishScore(dos) > spanishScore(latin))
        return {dos, QStringLiteral("CP850")};
    return {latin, QStringLiteral("Windows-1252")};
}

bool DecodeAs(const QByteArray& bytes, const QString& encoding, QString* text) {
    // Names are compared trimmed and upper-cased, so " cp850 " matches CP850.
    const QString name = encoding.trimmed().toUpper();
    // ASCII is read as UTF-8, which agrees with it on every byte below 0x80, and a leading mark is
    // dropped as it is for UTF-8.
    if (name == u"UTF-8" || name == u"UTF8" || name == u"ASCII") {
        QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
        *text = QString::fromUtf8(body);
        return true;
    }
    if (name == u"ISO-8859-1" || name == u"LATIN1" || name == u"LATIN-1") {
        *text = QString::fromLatin1(bytes);
        return true;
    }
    if (name == u"WINDOWS-1252" || name == u"CP1252") {
        *text = decodeTable(bytes, false);
        return true;
    }
    if (name == u"IBM850" || name == u"CP850" || name == u"IBM-850") {
        *text = decodeTable(bytes, true);
        return true;
    }
    // Any other name is handed to Qt. text must point to a string, which is cleared when Qt does
    // not know the name.
    QStringDecoder decoder(name.toLatin1().constData());
    if (!decoder.isValid()) {
        text->clear();
        return false;
    }
    *text = decoder.decode(bytes);
    return true;
}

} // namespace hacendo::import
