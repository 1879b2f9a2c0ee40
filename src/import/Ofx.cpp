/*
 * Reads an OFX statement twice over: libofx parses a temporary copy of the bytes, and a plain scan
 * of the text finds each STMTTRN block. ReadOfx first refuses input that is empty, not OFX, binary
 * or cut short, then gathers libofx's account and transaction callbacks into a Collected while
 * holding a global mutex. The two readings are paired by position. The scan gives the day as
 * written, the exact amount in cents and the FITID; libofx gives the validity flags, name, memo
 * and accounts. A mismatch in count, amount or FITID refuses the file. Texts are read as UTF-8,
 * then in the header's charset, then by DecodeBankText.
 */
#include "import/Ofx.h"

#include "import/TextDecoding.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <cmath>
#include <libofx/libofx.h>
#include <mutex>

// libofx's switches for what it writes to the terminal.
extern int ofx_PARSER_msg, ofx_DEBUG_msg, ofx_DEBUG1_msg, ofx_DEBUG2_msg, ofx_DEBUG3_msg,
    ofx_DEBUG4_msg, ofx_DEBUG5_msg, ofx_STATUS_msg, ofx_INFO_msg, ofx_WARNING_msg, ofx_ERROR_msg,
    ofx_show_position;

namespace hacendo::import {

namespace {

// What the file's own text says of one transaction.
struct RawTransaction {
    // The 1-based line of the <STMTTRN> opening tag, found by counting the newlines before it.
    int line = 0;
    QByteArray amount;
    QByteArray fitid;
    QByteArray posted;
};

// The value of an element inside a block: the text after <TAG> up to the next tag or line end.
QByteArray elementValue(const QByteArray& block, const QByteArray& upperBlock, const char* tag) {
    const QByteArray open = QByteArray("<") + tag + ">";
    // The tag is searched for in the upper-cased copy so its case does not matter, but the value
    // is cut from the original block so its own case is kept. QByteArray::toUpper maps byte for
    // byte, so offsets in the two copies agree.
    const qsizetype at = upperBlock.indexOf(open);
    // When the tag is absent, the value is an empty array.
    if (at < 0)
        return {};
    qsizetype end = at + open.size();
    // Stops at the next tag or at a line end, which covers both the unclosed SGML form
    // "<TRNAMT>-45.30\n" and the XML form "<TRNAMT>-45.30</TRNAMT>"; both give "-45.30".
    while (end < block.size() && block[end] != '<' && block[end] != '\n' && block[end] != '\r')
        ++end;
    return block.mid(at + open.size(), end - at - open.size()).trimmed();
}

QList<RawTransaction> rawTransactions(const QByteArray& bytes) {
    const QByteArray upper = bytes.toUpper();
    QList<RawTransaction> found;
    const QByteArray open = "<STMTTRN>";
    qsizetype at = upper.indexOf(open);
    while (at >= 0) {
        const qsizetype next = upper.indexOf(open, at + open.size());
        // A block ends at its closing tag. When that tag is missing, or appears only after the
        // next opening tag (SGML without closing tags), the block ends at the next opening tag or
        // at the end of the bytes.
        qsizetype end = upper.indexOf("</STMTTRN>", at);
        if (end < 0 || (next >= 0 && next < end))
            end = next >= 0 ? next : upper.size();
        RawTransaction t;
        t.line = int(bytes.left(at).count('\n')) + 1;
        const QByteArray block = bytes.mid(at, end - at);
        const QByteArray upperBlock = upper.mid(at, end - at);
        t.amount = elementValue(block, upperBlock, "TRNAMT");
        t.fitid = elementValue(block, upperBlock, "FITID");
        t.posted = elementValue(block, upperBlock, "DTPOSTED");
        found.append(t);
        // When next is -1 there is no further opening tag and the loop ends.
        at = next;
    }
    return found;
}

// The charset the file's header names for its texts, for the texts libofx leaves as they are.
QString headerCharset(const QByteArray& bytes) {
    static const QRegularExpression charset(QStringLiteral("CHARSET:\\s*([A-Za-z0-9-]+)"));
    static const QRegularExpression encoding(QStringLiteral("encoding=\"([A-Za-z0-9-]+)\""));
    // Only the first 2048 bytes are searched, read as Latin-1 so that every byte maps to a
    // character.
    const QString head = QString::fromLatin1(bytes.left(2048));
    // The XML declaration's encoding takes precedence over the SGML CHARSET header.
    if (const auto m = encoding.match(head); m.hasMatch())
        return m.captured(1);
    if (const auto m = charset.match(head); m.hasMatch()) {
        const QString c = m.captured(1);
        // The codepage names "1252" and "NONE" become WINDOWS-1252, and both spellings of 8859-1
        // become ISO-8859-1. Any other name is returned as written. When neither header is
        // present, the result is UTF-8.
        if (c == u"1252")
            return QStringLiteral("WINDOWS-1252");
        if (c.compare(u"ISO-8859-1", Qt::CaseInsensitive) == 0 || c == u"8859-1")
            return QStringLiteral("ISO-8859-1");
        if (c.compare(u"NONE", Qt::CaseInsensitive) == 0)
            return QStringLiteral("WINDOWS-1252");
        return c;
    }
    return QStringLiteral("UTF-8");
}

QString text(const char* chars, const QString& charset) {
    const QByteArray bytes(chars);
    // The decoder is stateless, so each text is judged on its own. Valid UTF-8 is accepted even
    // when the header names another charset.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8.decode(bytes);
    if (!utf8.hasError())
        return asUtf8.simplified();
    QString decoded;
    // Used only when the bytes are not valid UTF-8 and DecodeAs reports success for the header's
    // charset; otherwise DecodeBankText guesses.
    if (DecodeAs(bytes, charset, &decoded))
        return decoded.simplified();
    return DecodeBankText(bytes).text.simplified();
}

// Filled by onAccount and onTransaction through the void pointer handed to libofx. Its order of
// transactions is what ReadOfx pairs with the raw scan.
struct Collected {
    QList<OfxAccountData> accounts;
    QList<OfxTransactionData> transactions;
};

int onAccount(const OfxAccountData data, void* collected) {
    static_cast<Collected*>(collected)->accounts.append(data);
    return 0;
}

int onTransaction(const OfxTransactionData data, void* collected) {
    static_cast<Collected*>(collected)->transactions.append(data);
    return 0;
}

// libofx keeps global state; one file at a time.
std::mutex g_libofx;

} // namespace

bool LooksLikeOfx(const QByteArray& bytes) {
    // Only the first 4096 bytes are examined, case-insensitively, for the SGML header or the XML
    // root element.
    const QByteArray head = bytes.left(4096).toUpper();
    return head.contains("OFXHEADER") || head.contains("<OFX>");
}

Statement ReadOfx(const QByteArray& bytes, const QString& fileName) {
    if (bytes.trimmed().isEmpty())
        Refuse(fileName, 0, QStringLiteral("está vacío."));
    if (!LooksLikeOfx(bytes))
        Refuse(fileName, 0, QStringLiteral("no es un extracto OFX."));
    // A NUL byte anywhere refuses the file before libofx is run.
    if (bytes.contains('\0'))
        Refuse(fileName, 0, QStringLiteral("no es un extracto OFX: contiene datos binarios."));
    if (!bytes.toUpper().contains("</OFX>"))
        Refuse(fileName, int(bytes.count('\n')) + 1,
               QStringLiteral("el archivo está incompleto: le falta el final </OFX>."));
    const QList<RawTransaction> raw = rawTransactions(bytes);
    const QString charset = headerCharset(bytes);

    // libofx_proc_file takes a path, so the bytes are written to a temporary file, which is
    // removed when copy goes out of scope.
    QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/hacendo-ofx-XXXXXX.ofx"));
    // A short write or a failed flush refuses the file, so libofx never reads a partial copy.
    if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush())
        Refuse(fileName, 0,
               QStringLiteral("no se ha podido preparar para su lectura: %1.")
                   .arg(copy.errorString()));
    Collected collected;
    int result = 0;
    {
        // The lock covers zeroing the message switches and the whole life of the context.
        const std::lock_guard lock(g_libofx);
        ofx_PARSER_msg = ofx_DEBUG_msg = ofx_DEBUG1_msg = ofx_DEBUG2_msg = ofx_DEBUG3_msg =
            ofx_DEBUG4_msg = ofx_DEBUG5_msg = ofx_STATUS_msg = ofx_INFO_msg = ofx_WARNING_msg =
                ofx_ERROR_msg = ofx_show_position = 0;
        LibofxContextPtr context = libofx_get_new_context();
        ofx_set_account_cb(context, onAccount, &collected);
        ofx_set_transaction_cb(context, onTransaction, &collected);
        result = libofx_proc_file(context, QFile::encodeName(copy.fileName()).constData(), OFX);
        libofx_free_context(context);
    }
    // A nonzero result is tolerated when transactions did come through; the count check below
    // catches partial reads.
    if (result != 0 && collected.transactions.isEmpty())
        Refuse(fileName, 0, QStringLiteral("no se puede leer como extracto OFX."));
    // For example, if the scan finds 12 STMTTRN blocks and libofx reports 11, the file is refused.
    // The loop below indexes raw[i] by position and depends on the counts being equal.
    if (collected.transactions.size() != raw.size())
        Refuse(fileName, 0,
               QStringLiteral("no se puede leer entero: trae %1 movimientos y solo "
                              "se han podido leer %2.")
                   .arg(raw.size())
                   .arg(collected.transactions.size()));

    Statement statement;
    statement.format = Format::Ofx;
    statement.file = fileName;
    statement.encoding = charset;
    QHash<QString, int> accountIndex;
    // Accounts are deduplicated by their whitespace-simplified id. The first time an id is seen it
    // is appended; the lambda returns its index in statement.accounts.
    auto accountOf = [&](const char* id, const QString& currency) {
        const QString key = QString::fromLatin1(id).simplified();
        if (const auto found = accountIndex.constFind(key); found != accountIndex.cend())
            return *found;
        Account account;
        account.id = key;
        account.currency = currency;
        statement.accounts.append(account);
        accountIndex.insert(key, int(statement.accounts.size()) - 1);
        return int(statement.accounts.size()) - 1;
    };
    for (const OfxAccountData& a : collected.accounts) {
        const QString currency = a.currency_valid ? QString::fromLatin1(a.currency) : QString();
        // A missing currency is accepted as euros; any named currency other than EUR refuses the
        // whole file.
        if (!currency.isEmpty() && currency != u"EUR")
            Refuse(fileName, 0,
                   QStringLiteral("la cuenta %1 está en %2; solo se importan "
                                  "cuentas en euros.")
                       .arg(QString::fromLatin1(a.account_id), currency));
        if (a.account_id_valid)
            accountOf(a.account_id, QStringLiteral("EUR"));
    }
    for (qsizetype i = 0; i < collected.transactions.size(); ++i) {
        const OfxTransactionData& t = collected.transactions[i];
        const RawTransaction& r = raw[i];
        StatementLine line;
        line.sourceLine = r.line;
        if (!t.date_posted_valid)
            Refuse(fileName, r.line, QStringLiteral("el movimiento no tiene fecha (DTPOSTED)."));
        // The day as the file writes it (YYYYMMDD...), so that no time zone moves it; libofx's
        // reading where the text has none.
        const QDate written =
            QDate::fromString(QString::fromLatin1(r.posted.left(8)), QStringLiteral("yyyyMMdd"));
        // When the written day cannot be read, libofx's seconds are turned into a date in local
        // time.
        line.operationDate =
            written.isValid() ? written : QDateTime::fromSecsSinceEpoch(t.date_posted).date();
        line.valueDate = t.date_funds_available_valid
                             ? QDateTime::fromSecsSinceEpoch(t.date_funds_available).date()
                             : line.operationDate;
        if (!line.operationDate.isValid() || line.operationDate.year() < 1900)
            Refuse(fileName, r.line, QStringLiteral("la fecha del movimiento no es posible."));
        // The amount is tried with '.' first, then ','. "-45,30" fails the first try because a
        // comma thousands group must have three digits; the second try gives -4530.
        std::optional<qint64> cents = ParseCents(QString::fromLatin1(r.amount), u'.');
        if (!cents)
            cents = ParseCents(QString::fromLatin1(r.amount), u',');
        if (!cents)
            Refuse(fileName, r.line,
                   QStringLiteral("el importe «%1» no se puede leer o no cabe.")
                       .arg(QString::fromLatin1(r.amount)));
        // libofx's double must agree with the text to within one cent. For example, -45.30 becomes
        // about -4530.0, which is within one of -4530.
        if (!t.amount_valid || std::abs(t.amount * 100 - double(*cents)) > 1)
            Refuse(fileName, r.line,
                   QStringLiteral("el importe «%1» no se ha podido leer bien.")
                       .arg(QString::fromLatin1(r.amount)));
        // A zero amount counts as Income.
        line.kind = *cents < 0 ? books::EntryKind::Expense : books::EntryKind::Income;
        line.cents = std::abs(*cents);
        if (t.fi_id_valid) {
            line.bankId = QString::fromLatin1(t.fi_id).trimmed();
            // A FITID in the block that differs from libofx's means the positional pairing is off,
            // so the file is refused.
            if (!r.fitid.isEmpty() && QString::fromLatin1(r.fitid) != line.bankId)
                Refuse(fileName, r.line,
                       QStringLiteral("los movimientos no se han podido leer "
                                      "en orden."));
        }
        const QString name = t.name_valid ? text(t.name, charset) : QString();
        const QString memo = t.memo_valid ? text(t.memo, charset) : QString();
        line.description = name;
        // The memo is appended only when it differs from the name. For example, name "RECIBO" with
        // memo "LUZ MARZO" gives "RECIBO LUZ MARZO"; an empty name leaves just the memo.
        if (!memo.isEmpty() && memo != name)
            line.description = name.isEmpty() ? memo : name + QStringLiteral(" ") + memo;
        if (line.description.isEmpty())
            line.description = QStringLiteral("Movimiento");
        // A transaction without an account id is placed in the account keyed by an empty string.
        line.account = accountOf(t.account_id_valid ? t.account_id : "", QStringLiteral("EUR"));
        statement.lines.append(line);
    }
    // Reached with no accounts only when no account ids and no transactions were found; a default
    // Account then keeps the list from being empty.
    if (statement.accounts.isEmpty())
        statement.accounts.append(Account{});
    return statement;
}

} // namespace hacendo::import
