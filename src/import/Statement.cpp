/*
 * Builds the Spanish error messages that name a file and optionally a line, throws them as
 * ReadError, names the formats, and reads amount text into integer cents. ParseCents walks the
 * text one character at a time, tracking thousands groups and decimals, so a number never passes
 * through a binary float.
 */
#include "import/Statement.h"

namespace hacendo::import {

QString AtLine(const QString& file, int line, const QString& what) {
    // A line of 0 or less leaves the line out of the message.
    if (line > 0)
        return QStringLiteral("El archivo «%1», línea %2: %3").arg(file).arg(line).arg(what);
    return QStringLiteral("El archivo «%1»: %2").arg(file, what);
}

void Refuse(const QString& file, int line, const QString& what) {
    throw ReadError(AtLine(file, line, what));
}

QString FormatName(Format format) {
    switch (format) {
    case Format::Norma43:
        return QStringLiteral("Norma 43");
    case Format::Ofx:
        return QStringLiteral("OFX");
    case Format::Camt053:
        return QStringLiteral("camt.053");
    case Format::Csv:
        return QStringLiteral("CSV");
    }
    return {};
}

std::optional<qint64> ParseCents(QStringView text, QChar decimal) {
    // The thousands separator is whichever of '.' and ',' is not the decimal separator.
    const QChar group = decimal == u',' ? u'.' : u',';
    QStringView t = text.trimmed();
    bool negative = false;
    // Accepts a sign at the front, or a trailing minus as some banks write; a sign at both ends
    // fails later as an invalid character.
    if (!t.isEmpty() && (t.front() == u'-' || t.front() == u'+')) {
        negative = t.front() == u'-';
        t = t.mid(1).trimmed();
    } else if (!t.isEmpty() && t.back() == u'-') {
        // Some banks write the sign after the number.
        negative = true;
        t.chop(1);
        t = t.trimmed();
    }
    qint64 units = 0;
    int digits = 0;
    int decimals = -1;   // -1 until the decimal separator is met
    int groups = 0;      // thousands separators met
    int groupDigits = 0; // digits since the last thousands separator (or the start)
    qint64 fraction = 0;
    for (const QChar c : t) {
        if (c >= u'0' && c <= u'9') {
            const int d = c.unicode() - u'0';
            if (decimals >= 0) {
                if (++decimals > 2)
                    return std::nullopt;
                fraction = fraction * 10 + d;
            } else {
                // Checking against MaxCents / 1000 before each digit keeps units * 10 and the
                // later units * 100 from overflowing.
                if (units > MaxCents / 1000)
                    return std::nullopt;
                units = units * 10 + d;
                ++groupDigits;
            }
            ++digits;
        } else if (c == decimal && decimals < 0) {
            // A decimal point after groups requires the last group to have three digits:
            // "1.234,50" is read, "1.23,50" is refused.
            if (groups > 0 && groupDigits != 3)
                return std::nullopt;
            decimals = 0;
        } else if (c == group && decimals < 0 && digits > 0) {
            // Thousands come in threes: "1.234,50", never "45.30" read with a decimal comma.
            if ((groups == 0 && groupDigits > 3) || (groups > 0 && groupDigits != 3))
                return std::nullopt;
            ++groups;
            groupDigits = 0;
        } else {
            return std::nullopt;
        }
    }
    // A whole number with groups must also end in a full group: "1.234" is read as 1234 euros,
    // while "45.30" under ',' is refused.
    if (decimals < 0 && groups > 0 && groupDigits != 3)
        return std::nullopt;
    if (digits == 0)
        return std::nullopt;
    // A single decimal is tens of cents: "3,5" becomes 350.
    if (decimals == 1)
        fraction *= 10;
    // For example, "1.234,50" with ',' gives units 1234 and fraction 50, so 123450.
    const qint64 cents = units * 100 + fraction;
    if (cents > MaxCents)
        return std::nullopt;
    return negative ? -cents : cents;
}

} // namespace hacendo::import
