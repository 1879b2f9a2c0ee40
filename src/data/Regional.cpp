#include "data/Regional.h"

#include <QLocale>
#include <QVarLengthArray>
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace hacendo::regional {

namespace {

// The InForce made last; null (Spanish) while none lives.
InForce* g_top = nullptr;
const Settings g_spanish{};

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The text without blanks at either end.
QStringView withoutBlanks(QStringView text) {
    qsizetype from = 0, to = text.size();
    while (from < to && isBlank(text[from]))
        ++from;
    while (to > from && isBlank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

// The significant digits of a finite non-negative value taken to fifteen, at most seventeen
// of them in `digits`, and the power of ten of the first; returns how many there are.
int significantDigits(double magnitude, char* digits, int& exponent) {
    if (magnitude == 0) {
        digits[0] = '0';
        exponent = 0;
        return 1;
    }
    char buf[40]; // "1.7976931348623157e+308" at the longest
    auto read = [&](const char* end) {
        int n = 0;
        const char* p = buf;
        for (; p < end && *p != 'e'; ++p) {
            if (*p != '.')
                digits[n++] = *p;
        }
        exponent = 0;
        if (p < end) {
            const char* e = p + 1;
            if (e < end && *e == '+')
                ++e;
            std::from_chars(e, end, exponent);
        }
        return n;
    };
    // A double holds fifteen decimal digits whole: when the shortest text that reads back as
    // the value has fifteen digits or fewer, they are the value's own fifteen digits (trailing
    // zeros left off). Below the normal range a double holds fewer, so those are taken to
    // fifteen digits the long way, as are values that need sixteen or seventeen.
    int n =
        read(std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific).ptr);
    if (n > 15 || magnitude < std::numeric_limits<double>::min())
        n = read(
            std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 14).ptr);
    return n;
}

// A non-negative value written out in decimal: all integer digits and `decimals` fraction
// digits, rounded half away from zero on its fifteen significant digits.
struct Decimal {
    QVarLengthArray<char, 80> digits; // the integer digits (at least one), then the fraction's
    int pointAt = 1;                  // how many of them are integer digits
};

Decimal toDecimal(double magnitude, int decimals) {
    char sig[24];
    int exponent = 0;
    const int n = significantDigits(magnitude, sig, exponent);
    Decimal d;
    auto& a = d.digits;
    // The first significant digit sits at 10^exponent. Lay the digits out on a fixed grid.
    const int intDigits = exponent + 1; // may be <= 0
    if (intDigits <= 0) {
        for (int i = 0; i < 1 - intDigits; ++i) // "0" then zeros before the first digit
            a.append('0');
        a.append(sig, n);
        d.pointAt = 1;
    } else {
        a.append(sig, n);
        for (int i = n; i < intDigits; ++i)
            a.append('0');
        d.pointAt = intDigits;
    }
    const qsizetype keep = qsizetype(d.pointAt) + decimals;
    while (a.size() < keep)
        a.append('0');
    const bool roundUp = a.size() > keep && a[keep] >= '5';
    a.resize(keep);
    if (roundUp) {
        qsizetype i = keep - 1;
        for (; i >= 0; --i) {
            if (a[i] == '9') {
                a[i] = '0';
            } else {
                ++a[i];
                break;
            }
        }
        if (i < 0) {
            a.insert(a.begin(), '1');
            ++d.pointAt;
        }
    }
    int lead = 0;
    while (lead < d.pointAt - 1 && a[lead] == '0')
        ++lead;
    if (lead > 0) {
        a.remove(0, lead);
        d.pointAt -= lead;
    }
    return d;
}

// Powers of ten, exact in the extended type up to 10^27 and in 64 bits up to 10^19.
constexpr long double TenTo[28] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                   1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                   1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L,
                                   1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
constexpr quint64 TenToInt[20] = {1ULL,
                                  10ULL,
                                  100ULL,
                                  1000ULL,
                                  10000ULL,
                                  100000ULL,
                                  1000000ULL,
                                  10000000ULL,
                                  100000000ULL,
                                  1000000000ULL,
                                  10000000000ULL,
                                  100000000000ULL,
                                  1000000000000ULL,
                                  10000000000000ULL,
                                  100000000000000ULL,
                                  1000000000000000ULL,
                                  10000000000000000ULL,
                                  100000000000000000ULL,
                                  1000000000000000000ULL,
                                  10000000000000000000ULL};

// The same digits as toDecimal for the values amounts and counts take, by integer arithmetic
// rather than through text: `out` gets the integer digits (at least one) and `decimals`
// fraction digits, and the result is how many integer digits there are. Returns 0 when the
// value is outside what this handles (very large or small, too many decimals) or lies so
// near a half on its fifteenth digit that only the long way can tell; toDecimal then serves.
int quickDecimal(double magnitude, int decimals, char* out) {
    if (decimals > 19)
        return 0;
    quint64 scaled = 0; // the value in units of 10^-decimals, rounded
    if (magnitude != 0) {
        if (!(magnitude >= 1e-13 && magnitude < 1e15))
            return 0;
        // Fifteen significant digits: the value times 10^k lies in [10^14, 10^15). The binary
        // exponent gives the power of ten to within one.
        const int binary = int((std::bit_cast<quint64>(magnitude) >> 52) & 0x7ff) - 1023;
        int k = 14 - ((binary * 78913) >> 18); // 78913 / 2^18 is log10(2) from below
        if (k < 0 || k > 27)
            return 0;
        long double x = (long double)magnitude * TenTo[k];
        if (x >= 1e15L) {
            if (--k < 0)
                return 0;
            x = (long double)magnitude * TenTo[k];
        }
        if (x < 1e14L || x >= 1e15L)
            return 0;
        // The extended product is within 10^-4 of the exact one: outside that distance of a
        // half, it rounds to the same fifteen digits.
        quint64 digits = quint64(x);
        const long double rest = x - (long double)digits;
        if (std::fabs(double(rest - 0.5L)) < 1e-3)
            return 0;
        if (rest > 0.5L)
            ++digits;
        // From k decimals to the ones asked for, halves away from zero.
        if (decimals >= k) {
            if (decimals - k > 4)
                return 0;
            scaled = digits * TenToInt[decimals - k];
        } else {
            const int drop = k - decimals;
            if (drop > 19)
                return 0;
            const quint64 unit = TenToInt[drop];
            scaled = digits / unit;
            const quint64 remainder = digits % unit;
            if (remainder >= unit - remainder)
                ++scaled;
        }
    }
    const quint64 integer = scaled / TenToInt[decimals];
    quint64 fraction = scaled % TenToInt[decimals];
    char buf[24];
    const char* end = std::to_chars(buf, buf + sizeof buf, integer).ptr;
    const int intDigits = int(end - buf);
    std::memcpy(out, buf, size_t(intDigits));
    for (int i = decimals - 1; i >= 0; --i) {
        out[intDigits + i] = char('0' + fraction % 10);
        fraction /= 10;
    }
    return intDigits;
}

// Whether `c` separates thousands under settings whose group separator is `group`. A space
// of any kind stands for a space: a French system writes a no-break space, and the user types
// an ordinary one.
bool isGroup(QChar c, QChar group) {
    if (c == group)
        return true;
    auto spaceLike = [](QChar x) { return x == u' ' || x == u'\u00a0' || x == u'\u202f'; };
    return spaceLike(group) && spaceLike(c);
}

// Splits "  -1.234,5e3 " by the given separators into the plain text "-1234.5e3" that
// from_chars reads. Returns nothing when the text is not a number in that form: thousands
// separators must stand between groups of three digits, so that "74.50" with a point for
// thousands is no number at all rather than 7450.
std::optional<QByteArray> plainNumber(QStringView typed, QChar decimal, QChar group) {
    const QStringView text = withoutBlanks(typed);
    qsizetype i = 0;
    const qsizetype end = text.size();
    QByteArray out;
    if (i < end && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            out.append('-');
        ++i;
    }
    int digits = 0;
    int run = 0; // digits since the last thousands separator, or since the start
    bool grouped = false;
    for (; i < end && text[i] != decimal && (isDigit(text[i]) || isGroup(text[i], group)); ++i) {
        if (!isDigit(text[i])) {
            // The first group has one to three digits, every later one three.
            if (run == 0 || run > 3 || (grouped && run != 3))
                return std::nullopt;
            grouped = true;
            run = 0;
            continue;
        }
        out.append(char(text[i].unicode()));
        ++digits;
        ++run;
    }
    if (grouped && run != 3)
        return std::nullopt; // "12." or "1.23" with '.' grouping
    if (i < end && text[i] == decimal) {
        out.append('.');
        ++i;
        for (; i < end && isDigit(text[i]); ++i) {
            out.append(char(text[i].unicode()));
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < end && (text[i] == u'e' || text[i] == u'E')) {
        out.append('e');
        ++i;
        if (i < end && (text[i] == u'+' || text[i] == u'-'))
            out.append(char(text[i++].unicode()));
        int expDigits = 0;
        for (; i < end && isDigit(text[i]); ++i, ++expDigits)
            out.append(char(text[i].unicode()));
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != end)
        return std::nullopt;
    return out;
}

// The number of a plain text such as "-1234.5e3", read the same whatever the C library's
// locale says (strtod would stop at the point under a Spanish one). Nothing when the text
// is not wholly a number or its value is beyond a double.
std::optional<double> readPlain(const QByteArray& plain) {
    const char* first = plain.constData();
    const char* last = first + plain.size();
    double value = 0;
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec != std::errc() || ptr != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A finite double written out without an exponent, with the fewest significant digits that
// read back as the same double: 1e24 is "1" and 24 zeros, not its exact binary value.
QString shortestInFull(double value) {
    char buf[32]; // "-1.7976931348623157e+308" at the longest
    const auto written = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const char* p = buf;
    QString out;
    if (*p == '-') {
        out.append(u'-');
        ++p;
    }
    QString digits;
    for (; p < written.ptr && *p != 'e'; ++p) {
        if (*p != '.')
            digits.append(QLatin1Char(*p));
    }
    // to_chars writes no terminating zero: read the exponent within what it wrote.
    int exponent = 0;
    if (p < written.ptr) {
        const char* e = p + 1;
        if (e < written.ptr && *e == '+')
            ++e;
        std::from_chars(e, written.ptr, exponent);
    }
    // The first digit sits at 10^exponent.
    if (exponent < 0) {
        out += QStringLiteral("0.") + QString(-exponent - 1, u'0') + digits;
    } else if (exponent + 1 >= digits.size()) {
        out += digits + QString(exponent + 1 - digits.size(), u'0');
    } else {
        out += digits.left(exponent + 1) + u'.' + digits.mid(exponent + 1);
    }
    return out;
}

} // namespace

Settings Settings::Spanish() {
    return Settings{};
}

Settings Settings::DecimalPoint() {
    Settings s;
    s.decimal = u'.';
    s.group = u',';
    return s;
}

Settings Settings::FromEnvironment() {
    QByteArray name = qgetenv("LC_ALL");
    if (name.isEmpty())
        name = qgetenv("LC_NUMERIC");
    if (name.isEmpty())
        name = qgetenv("LANG");
    const QByteArray base = name.split('.').front();
    if (base.isEmpty() || base == "C" || base == "POSIX")
        return Spanish();
    const QLocale locale(QString::fromLatin1(base));
    if (locale.language() == QLocale::C)
        return Spanish();
    Settings s;
    s.decimal = locale.decimalPoint().front();
    s.group = locale.groupSeparator().isEmpty() ? QChar(u'.') : locale.groupSeparator().front();
    // A system that groups with a space of any kind (French) gets the no-break space, which
    // every font has and which keeps an amount on one line; typed text may use any space.
    if (s.group.isSpace())
        s.group = QChar(u'\u00a0');
    if (s.group == s.decimal)
        s.group = s.decimal == u',' ? QChar(u'.') : QChar(u',');
    return s;
}

InForce::InForce(const Settings& settings) : m_settings(settings), m_below(g_top) {
    g_top = this;
}

InForce::~InForce() {
    // Usually the one made last; one that goes before those made after it leaves them in force.
    if (g_top == this) {
        g_top = m_below;
        return;
    }
    for (InForce* above = g_top; above; above = above->m_below) {
        if (above->m_below == this) {
            above->m_below = m_below;
            return;
        }
    }
}

const Settings& Current() {
    return g_top ? g_top->m_settings : g_spanish;
}

NumberFormat::NumberFormat(QStringView pattern) {
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'#' || c == u'0' || c == u',' || c == u'.') {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0) {
        m_literal = true;
        m_prefix = pattern.toString();
        return;
    }
    m_prefix = pattern.left(first).toString();
    m_suffix = pattern.mid(last + 1).toString();
    const QStringView body = pattern.mid(first, last - first + 1);
    const qsizetype point = body.indexOf(u'.');
    const QStringView intPart = point < 0 ? body : body.left(point);
    const QStringView fracPart = point < 0 ? QStringView() : body.mid(point + 1);
    m_point = point >= 0;
    m_grouping = intPart.contains(u',');
    m_minInt = int(intPart.count(u'0'));
    m_maxDec = int(fracPart.count(u'0') + fracPart.count(u'#'));
    m_minDec = int(fracPart.count(u'0'));
}

QString NumberFormat::operator()(double value) const {
    if (m_literal)
        return m_prefix;
    if (!std::isfinite(value))
        value = 0;
    char quick[48];
    int pointAt = quickDecimal(std::fabs(value), m_maxDec, quick);
    Decimal slow;
    const char* digits = quick;
    if (pointAt == 0) {
        slow = toDecimal(std::fabs(value), m_maxDec);
        digits = slow.digits.constData();
        pointAt = slow.pointAt;
    }
    return write(value, digits, pointAt + m_maxDec, pointAt);
}

// The value's text from its decimal digits: `count` of them, the first `pointAt` before the
// decimal separator.
QString NumberFormat::write(double value, const char* digits, int count, int pointAt) const {
    const bool zero = std::all_of(digits, digits + count, [](char c) { return c == '0'; });
    // The integer digits, none for a lone zero, padded with zeros to the required ones.
    const int intDigits = pointAt == 1 && digits[0] == '0' ? 0 : pointAt;
    const int intWidth = std::max(intDigits, m_minInt);
    const int separators = m_grouping && intWidth > 0 ? (intWidth - 1) / 3 : 0;
    int fracDigits = count - pointAt;
    while (fracDigits > m_minDec && digits[pointAt + fracDigits - 1] == '0')
        --fracDigits;
    const bool minus = value < 0 && !zero;

    const Settings& s = Current();
    QString out(qsizetype(minus) + m_prefix.size() + intWidth + separators +
                    (m_point ? 1 + fracDigits : 0) + m_suffix.size(),
                Qt::Uninitialized);
    QChar* w = out.data();
    if (minus)
        *w++ = u'-';
    w = std::copy(m_prefix.cbegin(), m_prefix.cend(), w);
    // A separator before every third digit from the right, counted down as the digits go.
    int toSeparator = separators > 0 ? (intWidth - 1) % 3 + 1 : intWidth;
    auto put = [&](char digit) {
        if (toSeparator-- == 0) {
            *w++ = s.group;
            toSeparator = 2;
        }
        *w++ = QChar(char16_t(digit));
    };
    for (int i = intDigits; i < intWidth; ++i)
        put('0');
    for (const char* p = digits + (pointAt - intDigits); p < digits + pointAt; ++p)
        put(*p);
    if (m_point) {
        *w++ = s.decimal;
        for (int i = 0; i < fracDigits; ++i)
            *w++ = QChar(char16_t(digits[pointAt + i]));
    }
    std::copy(m_suffix.cbegin(), m_suffix.cend(), w);
    return out;
}

namespace {

// The formats read for the patterns met most recently, per thread: a window or a listing
// writes thousands of values with the same two or three patterns.
template <typename Compiled> const Compiled& keptFormat(QStringView pattern) {
    struct Kept {
        QString pattern;
        Compiled format;
    };
    constexpr size_t Capacity = 32;
    thread_local std::vector<Kept> kept;
    thread_local size_t last = 0, next = 0;
    if (last < kept.size() && kept[last].pattern == pattern)
        return kept[last].format;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (kept[i].pattern == pattern) {
            last = i;
            return kept[i].format;
        }
    }
    if (kept.size() < Capacity) {
        kept.push_back({pattern.toString(), Compiled(pattern)});
        last = kept.size() - 1;
    } else {
        last = next;
        next = (next + 1) % Capacity;
        kept[last] = {pattern.toString(), Compiled(pattern)};
    }
    return kept[last].format;
}

} // namespace

QString Format(double value, QStringView pattern) {
    return keptFormat<NumberFormat>(pattern)(value);
}

double Round(double value, int decimals) {
    if (!std::isfinite(value))
        return 0;
    Decimal d = toDecimal(std::fabs(value), decimals);
    d.digits.insert(d.digits.begin() + d.pointAt, '.');
    double magnitude = 0;
    std::from_chars(d.digits.cbegin(), d.digits.cend(), magnitude);
    return value < 0 ? -magnitude : magnitude;
}

DateFormat::DateFormat(QStringView pattern) {
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i].toLower();
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run].toLower() == c)
            ++run;
        if (c == u'd') {
            m_pieces.push_back({run >= 2 ? Part::Day2 : Part::Day, {}});
        } else if (c == u'm') {
            m_pieces.push_back({run >= 2 ? Part::Month2 : Part::Month, {}});
        } else if (c == u'y') {
            m_pieces.push_back({run >= 3 ? Part::Year4 : Part::Year2, {}});
        } else {
            m_pieces.push_back({Part::Text, pattern.mid(i, run).toString()});
        }
        i += run;
    }
}

QString DateFormat::operator()(const QDate& date) const {
    if (!date.isValid())
        return QString();
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    QVarLengthArray<QChar, 32> out;
    auto number = [&](int value, int width) {
        char buf[8];
        const char* end = std::to_chars(buf, buf + sizeof buf, value).ptr;
        for (qsizetype pad = width - (end - buf); pad > 0; --pad)
            out.append(u'0');
        for (const char* p = buf; p < end; ++p)
            out.append(QLatin1Char(*p));
    };
    auto text = [&](const QString& t) { out.append(t.constData(), t.size()); };
    for (const Piece& piece : m_pieces) {
        switch (piece.part) {
        case Part::Text:
            text(piece.text);
            break;
        case Part::Day:
            number(day, 1);
            break;
        case Part::Day2:
            number(day, 2);
            break;
        case Part::Month:
            number(month, 1);
            break;
        case Part::Month2:
            number(month, 2);
            break;
        case Part::Year2:
            if (year > 0)
                number(year % 100, 2);
            else
                text(QStringLiteral("%1").arg(year % 100, 2, 10, QChar(u'0')));
            break;
        case Part::Year4:
            if (year > 0)
                number(year, 4);
            else
                text(QStringLiteral("%1").arg(year, 4, 10, QChar(u'0')));
            break;
        }
    }
    return QString(out.constData(), out.size());
}

QString Format(const QDate& date, QStringView pattern) {
    return keptFormat<DateFormat>(pattern)(date);
}

bool IsNumeric(QStringView text) {
    return ToNumber(text).has_value();
}

std::optional<double> ToNumber(QStringView text) {
    const Settings& s = Current();
    const auto plain = plainNumber(text, s.decimal, s.group);
    if (!plain)
        return std::nullopt;
    return readPlain(*plain);
}

std::optional<QDate> ReadTypedDate(QStringView typed) {
    const QStringView text = withoutBlanks(typed);
    const bool digitsOnly = !text.isEmpty() && std::all_of(text.begin(), text.end(),
                                                           [](QChar c) { return isDigit(c); });
    if (digitsOnly && (text.size() == 8 || text.size() == 6)) {
        // Day and month take two digits each; the rest is the year.
        const QString spaced = text.left(2).toString() + u'/' + text.mid(2, 2).toString() + u'/' +
                               text.mid(4).toString();
        return ToDate(spaced);
    }
    return ToDate(text);
}

QString NotADate(QStringView typed) {
    const QString how = QStringLiteral(
        "Escriba el día, el mes y el año, por ejemplo 25/03/2026, 25/3/26 o 25032026.");
    const QStringView text = withoutBlanks(typed);
    if (text.isEmpty())
        return QStringLiteral("Falta la fecha.\n\n") + how;
    return QStringLiteral("«%1» no es una fecha válida.\n\n").arg(text) + how;
}

QString NotANumber(QStringView typed) {
    const Settings& s = Current();
    auto named = [](QChar c) {
        if (c == u',')
            return QStringLiteral("una coma");
        if (c == u'.')
            return QStringLiteral("un punto");
        if (c.isSpace())
            return QStringLiteral("un espacio");
        return QStringLiteral("«%1»").arg(c);
    };
    const QString how =
        QStringLiteral("Escriba los decimales tras %1 y, si quiere, separe los "
                       "miles con %2, por ejemplo: %3")
            .arg(named(s.decimal), named(s.group), Format(2150.45, u"###,###,##0.00"));
    const QStringView text = withoutBlanks(typed);
    if (text.isEmpty())
        return QStringLiteral("Falta un número.\n\n") + how;
    return QStringLiteral("«%1» no es un número válido.\n\n").arg(text) + how;
}

double Val(QStringView text) {
    QByteArray out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (i < n && isBlank(text[i]))
            ++i;
    };
    skipBlanks();
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            out.append('-'); // from_chars takes no plus sign
        ++i;
    }
    bool point = false;
    int digits = 0;
    for (skipBlanks(); i < n; skipBlanks()) {
        if (isDigit(text[i])) {
            out.append(char(text[i++].unicode()));
            ++digits;
        } else if (text[i] == u'.' && !point) {
            out.append('.');
            point = true;
            ++i;
        } else {
            break;
        }
    }
    if (digits == 0)
        return 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E' || text[i] == u'd' || text[i] == u'D')) {
        QByteArray exp("e");
        qsizetype j = i + 1;
        while (j < n && isBlank(text[j]))
            ++j;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            exp.append(char(text[j++].unicode()));
        int expDigits = 0;
        for (; j < n; ++j) {
            if (isBlank(text[j]))
                continue;
            if (!isDigit(text[j]))
                break;
            exp.append(char(text[j].unicode()));
            ++expDigits;
        }
        if (expDigits > 0)
            out.append(exp);
    }
    return readPlain(out).value_or(0);
}

std::optional<QDate> ToDate(QStringView typed) {
    const QStringView text = withoutBlanks(typed);
    QVarLengthArray<int, 3> parts;
    QVarLengthArray<int, 3> widths;
    qsizetype i = 0;
    const qsizetype end = text.size();
    while (i < end) {
        int value = 0, width = 0;
        while (i < end && isDigit(text[i]) && width < 5) {
            value = value * 10 + (text[i].unicode() - u'0');
            ++width;
            ++i;
        }
        if (width == 0 || width > 4 || parts.size() == 3)
            return std::nullopt;
        parts.append(value);
        widths.append(width);
        if (i == end)
            break;
        const QChar sep = text[i];
        if (sep != u'/' && sep != u'-' && sep != u'.')
            return std::nullopt;
        ++i;
        if (i == end)
            return std::nullopt;
    }
    if (parts.size() < 2)
        return std::nullopt;
    int year, month, day;
    if (widths[0] >= 3) {
        if (parts.size() != 3)
            return std::nullopt;
        year = parts[0];
        month = parts[1];
        day = parts[2];
    } else {
        day = parts[0];
        month = parts[1];
        if (parts.size() == 3) {
            year = parts[2];
            if (widths[2] <= 2)
                year += year < 30 ? 2000 : 1900;
        } else {
            year = QDate::currentDate().year();
        }
    }
    if (year < 100 || year > 9999)
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

bool IsDate(QStringView text) {
    return ToDate(text).has_value();
}

QString SqlDate(const QDate& date) {
    return QStringLiteral("%1,%2,%3").arg(date.year()).arg(date.month()).arg(date.day());
}

QString Str(double value) {
    if (!std::isfinite(value))
        return QStringLiteral("0");
    QString out = QString::number(value, 'g', 15);
    if (out.contains(u'e')) {
        out = QString::number(value, 'f', 15);
        while (out.contains(u'.') && out.endsWith(u'0'))
            out.chop(1);
        if (out.endsWith(u'.'))
            out.chop(1);
    }
    out.replace(u'.', Current().decimal);
    return out;
}

QString GeneralNumber(double value) {
    if (!std::isfinite(value) || value == 0)
        return QStringLiteral("0");
    QString out;
    // Single precision, as the report writer keeps positions.
    const float single = float(value);
    if (std::isfinite(single) && single != 0) {
        char buf[32]; // "-1.234568e+38" at the longest
        const char* end =
            std::to_chars(buf, buf + sizeof buf, double(single), std::chars_format::general, 7).ptr;
        if (std::find(static_cast<const char*>(buf), end, 'e') == end)
            out = QString::fromLatin1(buf, end - buf);
    }
    // Seven digits would need an exponent, or single precision cannot hold the value.
    if (out.isEmpty())
        out = shortestInFull(value);
    out.replace(u'.', Current().decimal);
    return out;
}

} // namespace hacendo::regional
