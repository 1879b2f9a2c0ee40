#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Statement files written for the tests, record by record.
namespace hacendo::test::n43 {

// A record padded to 80 characters.
QString header(const QString& account = QStringLiteral("0200051332"),
               const QString& from = QStringLiteral("040101"),
               const QString& to = QStringLiteral("040131"));
// A movement: sign '1' debit (expense), '2' credit (income); cents as a number.
QString move(const QString& opDate, const QString& valueDate, const QString& common, char sign,
             qint64 cents, const QString& document = QStringLiteral("0000000000"),
             const QString& ref = QStringLiteral("000000000000"));
QString text(int code, const QString& first, const QString& second = QString());
QString totals(int debits, qint64 debitSum, int credits, qint64 creditSum,
               const QString& account = QStringLiteral("0200051332"));
QString end(int records);

// The records joined into a file: padded or trimmed, CRLF or LF, in Latin-1 or UTF-8.
enum class Encoding { Latin1, Utf8Bom, Cp850 };
QByteArray file(const QStringList& records, bool trimmed = false, bool crlf = true,
                Encoding encoding = Encoding::Latin1);

// One account with the movements given, its totals and the end record, all consistent.
QStringList account(const QStringList& moves, const QString& number = QStringLiteral("0200051332"),
                    bool withEnd = true);

} // namespace hacendo::test::n43
