/*
 * Builds fixed-width bank statement records as text, and joins them into file bytes for the import
 * tests. Each record builder concatenates its fixed fields and passes the result through pad, so
 * every record is exactly 80 characters until file optionally trims it. account wraps the movement
 * and text records between a header and a totals record. It computes the totals' counts and sums
 * from the movements and may append an end record counting them. file then adds line endings and
 * encodes the whole text.
 */
#include "StatementFiles.h"

#include <QHash>

namespace hacendo::test::n43 {

namespace {

// Zero-padded to 14 digits, so 4530 cents becomes 00000000004530.
QString amount(qint64 cents) {
    return QStringLiteral("%1").arg(cents, 14, 10, QLatin1Char('0'));
}

QString pad(const QString& record) {
    // Truncates as well as pads, so an over-long record is cut at 80 characters rather than left
    // longer.
    return record.leftJustified(80, u' ', true);
}

QByteArray cp850(const QString& text) {
    // Only the letters the tests use.
    static const QHash<QChar, char> table = {{u'á', '\xA0'}, {u'é', '\x82'}, {u'í', '\xA1'},
                                             {u'ó', '\xA2'}, {u'ú', '\xA3'}, {u'ñ', '\xA4'},
                                             {u'Ñ', '\xA5'}, {u'Á', '\xB5'}, {u'É', '\x90'},
                                             {u'Í', '\xD6'}, {u'Ó', '\xE0'}, {u'Ú', '\xE9'}};
    QByteArray out;
    for (const QChar c : text)
        out.append(c.unicode() < 0x80 ? char(c.unicode()) : table.value(c, '?'));
    return out;
}

} // namespace

QString header(const QString& account, const QString& from, const QString& to) {
    return pad(QStringLiteral("112100") + QStringLiteral("0418") + account + from + to +
               QStringLiteral("2") + amount(100000) + QStringLiteral("978") + QStringLiteral("3") +
               QStringLiteral("FAMILIA GARCÍA"));
}

QString move(const QString& opDate, const QString& valueDate, const QString& common, char sign,
             qint64 cents, const QString& document, const QString& ref) {
    // The layout fixes the offsets that account reads back: 10 leading characters, dates at 10 and
    // 16, common at 22, three zeros at 24, the sign at 27 and the 14-digit amount from 28. This
    // holds only while common is two characters.
    return pad(QStringLiteral("22    0418") + opDate + valueDate + common + QStringLiteral("000") +
               QChar(sign) + amount(cents) + document + ref);
}

QString text(int code, const QString& first, const QString& second) {
    // The first text is cut or padded to 38 characters so the second always starts at the same
    // column; pad then cuts anything past 80.
    return pad(QStringLiteral("23%1").arg(code, 2, 10, QLatin1Char('0')) +
               first.leftJustified(38, u' ', true) + second);
}

QString totals(int debits, qint64 debitSum, int credits, qint64 creditSum, const QString& account) {
    return pad(QStringLiteral("332100") + QStringLiteral("0418") + account +
               QStringLiteral("%1").arg(debits, 5, 10, QLatin1Char('0')) + amount(debitSum) +
               QStringLiteral("%1").arg(credits, 5, 10, QLatin1Char('0')) + amount(creditSum) +
               QStringLiteral("2") + amount(100000) + QStringLiteral("978"));
}

QString end(int records) {
    return pad(QStringLiteral("88") + QString(18, u'9') +
               QStringLiteral("%1").arg(records, 6, 10, QLatin1Char('0')));
}

QByteArray file(const QStringList& records, bool trimmed, bool crlf, Encoding encoding) {
    QString text;
    for (const QString& r : records) {
        QString record = r;
        if (trimmed) {
            // Only trailing spaces are removed, giving the unpadded form of each record.
            while (record.endsWith(u' '))
                record.chop(1);
        }
        // Every record, the last included, gets a line ending.
        text += record + (crlf ? QStringLiteral("\r\n") : QStringLiteral("\n"));
    }
    switch (encoding) {
    case Encoding::Latin1:
        return text.toLatin1();
    case Encoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case Encoding::Cp850:
        return cp850(text);
    }
    return {};
}

QStringList account(const QStringList& moves, const QString& number, bool withEnd) {
    QStringList records{header(number)};
    int debits = 0, credits = 0;
    qint64 debitSum = 0, creditSum = 0;
    for (const QString& m : moves) {
        records.append(m);
        // Only movement records are summed; text records are copied but skipped here.
        if (!m.startsWith(QStringLiteral("22")))
            continue;
        const qint64 cents = m.mid(28, 14).toLongLong();
        // Character 27 is the sign written by move: '1' counts as a debit and anything else as a
        // credit.
        if (m[27] == u'1') {
            ++debits;
            debitSum += cents;
        } else {
            ++credits;
            creditSum += cents;
        }
    }
    records.append(totals(debits, debitSum, credits, creditSum, number));
    if (withEnd)
        records.append(end(int(records.size())));
    return records;
}

} // namespace hacendo::test::n43
