#pragma once

#include "books/Entry.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

// Bank statements read from the files banks give: the accounts, their movements and what the
// file says about itself, whatever the format. Plain code, no widgets.
namespace hacendo::import {

// A file that cannot be read as a statement. The text is Spanish and names the file and,
// where there is one, the line: it is shown to the user as it stands.
class ReadError final : public std::runtime_error {
public:
    explicit ReadError(const QString& text)
        : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// "El archivo «x», línea 12: " + what; without a line (0), "El archivo «x»: " + what.
QString AtLine(const QString& file, int line, const QString& what);
[[noreturn]] void Refuse(const QString& file, int line, const QString& what);

enum class Format { Norma43, Ofx, Camt053, Csv };
QString FormatName(Format format); // "Norma 43", "OFX", "camt.053", "CSV"

// One account of the statement.
struct Account {
    QString id;   // as the user knows it: "2100-0418-0200051332", an IBAN, an OFX account
    QString name; // the holder's short name, where the file gives one
    QString currency = QStringLiteral("EUR");
    QDate first, last; // the period covered, where the file says it
};

// One movement of an account.
struct StatementLine {
    int account = 0;     // index into Statement::accounts
    int sourceLine = 0;  // the line of the file it starts on (1 is the first); 0 when unknown
    QDate operationDate; // booking date
    QDate valueDate;     // value date; the booking date when the file gives none
    qint64 cents = 0;    // the amount, always positive; the kind says which way it went
    books::EntryKind kind = books::EntryKind::Expense;
    QString description;
    QString bankId;        // the bank's own id of the movement (FITID, AcctSvcrRef); "" if none
    QString commonConcept; // Norma 43's two-digit common concept; "" in other formats
    QString details;       // the other fields that tell two movements apart (references)
};

// Everything read from one file.
struct Statement {
    Format format = Format::Norma43;
    QString file;     // the file's name, as messages name it
    QString encoding; // the text encoding the file was read in
    QList<Account> accounts;
    QList<StatementLine> lines;
    // What the file says that does not add up (counts or sums against its own totals); the
    // lines are still there, and the user is asked before they are posted.
    QStringList warnings;
};

// Today's amounts fit in the books with cents to spare: twelve digits of euros at most.
inline constexpr qint64 MaxCents = 99'999'999'999'999;

// An amount written with digits, an optional sign, an optional thousands separator and the
// decimal separator given ('.' or ','), read as integer cents without passing through a
// binary float. More than two decimals, no digit, or more than MaxCents gives nothing.
std::optional<qint64> ParseCents(QStringView text, QChar decimal);

} // namespace hacendo::import
