#pragma once

#include "import/Statement.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <optional>

namespace hacendo::data {
class Database;
}

// Statements exported by a bank as CSV. Every bank lays them out its own way, so the first
// file of a layout goes through a mapping step; the mapping is remembered per layout in the
// company file, and the next file of that bank is read with it straight away.
namespace hacendo::import {

enum class DateOrder { DayMonthYear, YearMonthDay, MonthDayYear };

// Which column holds what (columns count from 0; -1 for none).
struct CsvLayout {
    QString encoding = QStringLiteral("UTF-8");
    QChar separator = u';';
    int skipRows = 0; // rows before the first movement (banners, the heading), blank ones aside
    int dateColumn = 0;
    DateOrder dateOrder = DateOrder::DayMonthYear;
    int valueDateColumn = -1;
    int amountColumn = 1; // one signed amount; -1 when debits and credits have columns of their own
    int debitColumn = -1;
    int creditColumn = -1;
    QChar decimal = u',';
    QList<int> descriptionColumns{2};

    QString toText() const;
    static std::optional<CsvLayout> FromText(const QString& text);
    bool operator==(const CsvLayout&) const = default;
};

// A first look at a CSV file, for the mapping step: the encoding detected (uchardet), the
// separator that splits its rows most evenly, its first rows split, and a layout guessed from
// them.
struct CsvPreview {
    QString encoding;
    QList<QStringList> rows; // the first rows, split with the guessed separator
    CsvLayout guess;
};
bool LooksLikeCsv(const QByteArray& bytes);
CsvPreview PreviewCsv(const QByteArray& bytes, const QString& encoding = QString());

// The rows of a CSV text split at the separator, quotes honoured ("a;""b""" is a and "b").
QList<QStringList> SplitCsv(const QString& text, QChar separator, int maxRows = -1);

// The text decoded with the layout's encoding.
QString DecodeCsv(const QByteArray& bytes, const QString& encoding);

// Reads the movements with a layout. Rows with neither date nor amount are passed over.
// Throws ReadError naming the file and line when a row does not fit the layout (too few
// columns, a date or amount that cannot be read, both debit and credit filled in).
Statement ReadCsv(const QByteArray& bytes, const QString& fileName, const CsvLayout& layout);

// What tells a bank's layout: its heading row (the row before the first movement), or the
// number of columns when it has none.
QString CsvSignature(const QByteArray& bytes, const CsvLayout& layout);

// The layout remembered for a file of this shape, if there is one.
std::optional<CsvLayout> RememberedLayout(data::Database& companyDb, const QByteArray& bytes);
// Remembers a layout for the files of its shape, replacing what was remembered for it.
void RememberLayout(data::Database& companyDb, const QByteArray& bytes, const CsvLayout& layout);

} // namespace hacendo::import
