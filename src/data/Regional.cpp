#include "data/Regional.h"

#include <QLocale>
#include <QVarLengthArray>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace hacendo::regional {

namespace {

Settings g_current = Settings::FromEnvironment();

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

// A non-negative value written out in decimal: all integer digits and `decimals` fraction
// digits, rounded half away from zero on its fifteen significant digits.
struct Decimal {
    QString integer;  // at least "0"
    QString fraction; // exactly the requested number of digits
};

Decimal toDecimal(double magnitude, int decimals) {
    // Fifteen significant digits, as "d.dddddddddddddde±x".
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", magnitude);
    QString mantissa;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p) {
        if (*p != '.')
            mantissa.append(QLatin1Char(*p));
    }
    const int exponent = *p ? std::atoi(p + 1) : 0;
    // The digit string mantissa[0] sits at 10^exponent. Lay the digits out on a fixed grid.
    const int intDigits = exponent + 1; // may be <= 0
    QString digits;                     // integer digits followed by fraction digits
    int pointAt;                        // number of integer digits in `digits`
    if (intDigits <= 0) {
        digits = QString(-intDigits + 1, u'0') + mantissa; // "0" then zeros then mantissa
        pointAt = 1;
    } else if (intDigits >= mantissa.size()) {
        digits = mantissa + QString(intDigits - mantissa.size(), u'0');
        pointAt = intDigits;
    } else {
        digits = mantissa;
        pointAt = intDigits;
    }
    const int keep = pointAt + decimals;
    if (digits.size() < keep)
        digits += QString(keep - digits.size(), u'0');
    const bool roundUp = digits.size() > keep && digits.at(keep) >= u'5';
    digits.truncate(keep);
    if (roundUp) {
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (digits[i] == u'9') {
                digits[i] = u'0';
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        if (i < 0) {
            digits.prepend(u'1');
            ++pointAt;
        }
    }
    Decimal d;
    d.integer = digits.left(pointAt);
    d.fraction = digits.mid(pointAt);
    while (d.integer.size() > 1 && d.integer.front() == u'0')
        d.integer.remove(0, 1);
    if (d.integer.isEmpty())
        d.integer = QStringLiteral("0");
    return d;
}

QString grouped(const QString& digits, QChar separator) {
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out.append(separator);
        out.append(digits.at(i));
    }
    return out;
}

// Splits "  -1.234,5e3 " by the given separators into the plain text "-1234.5e3" that
// strtod reads. Returns nothing when the text is not a number in that form.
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
    bool lastWasDigit = false;
    for (; i < end && (isDigit(text[i]) || (text[i] == group && group != decimal)); ++i) {
        if (text[i] == group) {
            if (!lastWasDigit)
                return std::nullopt; // a separator must follow a digit
            lastWasDigit = false;
            continue;
        }
        out.append(char(text[i].unicode()));
        ++digits;
        lastWasDigit = true;
    }
    if (digits > 0 && !lastWasDigit)
        return std::nullopt; // "12." with '.' grouping: a dangling separator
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
    if (s.group == s.decimal || s.group.isSpace())
        s.group = s.decimal == u',' ? QChar(u'.') : QChar(u',');
    return s;
}

const Settings& Current() {
    return g_current;
}

void SetCurrent(const Settings& settings) {
    g_current = settings;
}

QString Format(double value, QStringView pattern) {
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'#' || c == u'0' || c == u',' || c == u'.') {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return pattern.toString();
    const QStringView prefix = pattern.left(first);
    const QStringView suffix = pattern.mid(last + 1);
    const QStringView body = pattern.mid(first, last - first + 1);
    const qsizetype point = body.indexOf(u'.');
    const QStringView intPart = point < 0 ? body : body.left(point);
    const QStringView fracPart = point < 0 ? QStringView() : body.mid(point + 1);
    const bool grouping = intPart.contains(u',');
    const int minInt = int(intPart.count(u'0'));
    const int maxDec = int(fracPart.count(u'0') + fracPart.count(u'#'));
    const int minDec = int(fracPart.count(u'0'));

    if (!std::isfinite(value))
        value = 0;
    Decimal d = toDecimal(std::fabs(value), maxDec);
    auto allZeros = [](const QString& digits) {
        return std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c == u'0'; });
    };
    const bool zero = allZeros(d.integer) && allZeros(d.fraction);
    QString integer = d.integer == QLatin1String("0") ? QString() : d.integer;
    if (integer.size() < minInt)
        integer.prepend(QString(minInt - integer.size(), u'0'));
    const Settings& s = Current();
    if (grouping)
        integer = grouped(integer, s.group);
    QString fraction = d.fraction;
    while (fraction.size() > minDec && fraction.back() == u'0')
        fraction.chop(1);

    QString out;
    if (value < 0 && !zero)
        out.append(u'-');
    out.append(prefix);
    out.append(integer);
    if (point >= 0)
        out.append(s.decimal).append(fraction);
    out.append(suffix);
    return out;
}

double Round(double value, int decimals) {
    if (!std::isfinite(value))
        return 0;
    const Decimal d = toDecimal(std::fabs(value), decimals);
    const double magnitude =
        (d.fraction.isEmpty() ? d.integer : d.integer + u'.' + d.fraction).toDouble();
    return value < 0 ? -magnitude : magnitude;
}

QString Format(const QDate& date, QStringView pattern) {
    if (!date.isValid())
        return QString();
    QString out;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i].toLower();
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run].toLower() == c)
            ++run;
        if (c == u'd') {
            out += run >= 2 ? QStringLiteral("%1").arg(date.day(), 2, 10, QChar(u'0'))
                            : QString::number(date.day());
        } else if (c == u'm') {
            out += run >= 2 ? QStringLiteral("%1").arg(date.month(), 2, 10, QChar(u'0'))
                            : QString::number(date.month());
        } else if (c == u'y') {
            out += run >= 3 ? QStringLiteral("%1").arg(date.year(), 4, 10, QChar(u'0'))
                            : QStringLiteral("%1").arg(date.year() % 100, 2, 10, QChar(u'0'));
        } else {
            out += pattern.mid(i, run);
        }
        i += run;
    }
    return out;
}

bool IsNumeric(QStringView text) {
    return ToNumber(text).has_value();
}

std::optional<double> ToNumber(QStringView text) {
    const Settings& s = Current();
    const auto plain = plainNumber(text, s.decimal, s.group);
    if (!plain)
        return std::nullopt;
    const double v = std::strtod(plain->constData(), nullptr);
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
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
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        out.append(char(text[i++].unicode()));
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
    const double v = std::strtod(out.constData(), nullptr);
    return std::isfinite(v) ? v : 0;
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
        std::snprintf(buf, sizeof buf, "%.7g", double(single));
        if (!std::strchr(buf, 'e'))
            out = QString::fromLatin1(buf);
    }
    // Seven digits would need an exponent, or single precision cannot hold the value.
    if (out.isEmpty())
        out = shortestInFull(value);
    out.replace(u'.', Current().decimal);
    return out;
}

} // namespace hacendo::regional
