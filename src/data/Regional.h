#pragma once

#include <QDate>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

// The regional number and date rules: how numbers and dates are written for the user and how
// typed text is read back. Every window and the engine go through these functions.
namespace hacendo::regional {

// Number conventions: Spanish unless the system names a real locale. Dates have no setting:
// the program writes every date day first, so it reads them day first too.
struct Settings {
    QChar decimal = u',';
    QChar group = u'.';

    static Settings Spanish();
    static Settings DecimalPoint(); // "1,234.50": an English system
    static Settings FromEnvironment();
};

// Puts number conventions in force for as long as it lives; then those in force before it
// are again. The program's state holds the program's, read from the system once at start; a
// test gives its own through its state, or through one of these of its own.
class InForce final {
public:
    explicit InForce(const Settings& settings = Settings::Spanish());
    ~InForce();
    InForce(const InForce&) = delete;
    InForce& operator=(const InForce&) = delete;

    const Settings& settings() const { return m_settings; }
    void set(const Settings& settings) { m_settings = settings; }

private:
    friend const Settings& Current();
    Settings m_settings;
    InForce* m_below; // in force before this one
};

// The conventions in force: those of the InForce made last of the ones that live, Spanish
// while none does. Every number below is written and read with them.
const Settings& Current();

// Formats a number with a classic pattern such as "###,###,##0.00": '#' an optional digit,
// '0' a required digit, ',' anywhere in the integer part turns on grouping by thousands,
// '.' the decimal separator. Halves are rounded away from zero on the value taken to
// fifteen significant digits, so 1.005 with two decimals gives 1,01.
QString Format(double value, QStringView pattern);

// A number pattern read once, for code that writes many values with the same pattern (a grid's
// amounts, a listing's columns). Format(value, pattern) keeps these for the patterns it meets,
// so that it does not read a pattern again either. The separators in force are taken when a
// value is written, not when the pattern is read.
class NumberFormat final {
public:
    explicit NumberFormat(QStringView pattern);
    QString operator()(double value) const;

private:
    QString write(double value, const char* digits, int count, int pointAt) const;

    QString m_prefix;
    QString m_suffix;
    bool m_literal = false; // no digit places: the pattern is written as it stands
    bool m_point = false;
    bool m_grouping = false;
    int m_minInt = 0;
    int m_maxDec = 0;
    int m_minDec = 0;
};

// A value rounded to the given number of decimals by the same rule as Format.
double Round(double value, int decimals);

// Formats a date with "dd/mm/yyyy", "dd-mm-yyyy", "ddmmyyyy" and the like (d, dd, m, mm, yy,
// yyyy; any other character is copied).
QString Format(const QDate& date, QStringView pattern);

// A date pattern read once, as NumberFormat for numbers.
class DateFormat final {
public:
    explicit DateFormat(QStringView pattern);
    QString operator()(const QDate& date) const;

private:
    enum class Part : quint8 { Text, Day, Day2, Month, Month2, Year2, Year4 };
    struct Piece {
        Part part;
        QString text;
    };
    std::vector<Piece> m_pieces;
};

// True when the text reads as a number with the regional separators: blanks around it, a
// sign, digits with thousands separators between groups of three ("1.234.567", never
// "74.50" where the point groups thousands), one decimal separator, an exponent. Where
// thousands are grouped by a space, any space serves. The C library's locale plays no part.
bool IsNumeric(QStringView text);

// The number of a text that passes IsNumeric; nothing otherwise.
std::optional<double> ToNumber(QStringView text);

// What a user is told when a typed text is no number under the regional rules: the text
// as typed, and how to type one with the separators in force ("2.150,45").
QString NotANumber(QStringView typed);

// The classic Val: blanks are skipped, then a sign, digits, one '.' and an exponent are
// taken up to the first character that cannot continue the number. No number gives 0.
// The decimal separator is always '.', whatever the regional settings.
double Val(QStringView text);

// True when the text reads as a date: day, month and year (or day and month of this year)
// separated by '/', '-' or '.'; a four-digit first part reads as year-month-day. Two-digit
// years fall in 1930..2029. The day comes first whatever order the system writes dates in:
// every date the program shows ("dd/mm/yyyy", "dd-mm-yyyy") is written day first, and a
// month-first reading would turn 05/03 into the 3rd of May and refuse 25/03.
bool IsDate(QStringView text);
std::optional<QDate> ToDate(QStringView text);

// A date as a user types it into a date box: any form ToDate reads (1/2/2026, 1-2-26,
// 01/02/2026), or the day, month and year run together as eight digits (01022026) or six
// (010226). Nothing for anything else, impossible dates (31/02/2026) included.
std::optional<QDate> ReadTypedDate(QStringView typed);
// What a user is told when a typed text is no date: the text as typed and how to type one.
QString NotADate(QStringView typed);

// A date as it is written between '#' signs in the program's SQL text: "2004,3,5".
QString SqlDate(const QDate& date);

// A number as plain text with up to fifteen significant digits and the regional decimal
// separator, the way a number field reads as text ("1664", "10,5").
QString Str(double value);

// The general number format: at most seven significant digits of the single-precision value,
// no grouping, trailing zeros dropped, the regional decimal separator ("510,3", "1134").
// A value that seven digits would write with an exponent (from ten million up, below a
// ten-thousandth, past single precision) is written out in full with the fewest digits that
// read back as the same double. Infinities and NaN give "0", and so does -0.
QString GeneralNumber(double value);

} // namespace hacendo::regional
