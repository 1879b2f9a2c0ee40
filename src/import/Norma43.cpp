/*
 * Reads a Norma 43 file into a Statement, record by record, checking each record's place in the
 * sequence and its numeric fields. ReadNorma43 drops a trailing Ctrl-Z, decodes the text and
 * splits it into lines. Each line has its trailing blanks dropped, is checked against its type's
 * shortest length and is then padded back to 80. Each record goes to one Reader method according
 * to its two-character code. Reader holds the open account, its running counts and sums, and one
 * list of 23 texts per movement. finish() joins those texts into descriptions once record 88 has
 * been seen.
 */
#include "import/Norma43.h"

#include "import/TextDecoding.h"

namespace hacendo::import {

namespace {

// Every record is padded to this length before its fields are taken, and a longer line is refused.
constexpr int RecordLength = 80;

// A record's field, counted from 1 as the bank's documentation counts them.
QStringView field(QStringView record, int from, int to) {
    // field(r, 23, 24) is mid(22, 2): the characters at positions 23 and 24 as the documentation
    // numbers them.
    return record.mid(from - 1, to - from + 1);
}

bool allDigits(QStringView text) {
    // Empty text counts as not numeric, so a blank field fails every check that uses this.
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// What the records of one file share while they are read.
class Reader {
public:
    Reader(const QString& file) : m_file(file) {}

    // Every error carries the line being read, which ReadNorma43 sets before each record.
    [[noreturn]] void fail(const QString& what) const { Refuse(m_file, m_line, what); }
    // Warnings take their line explicitly and do not stop the reading.
    void warn(int line, const QString& what) {
        m_statement.warnings.append(AtLine(m_file, line, what));
    }

    QDate date(QStringView record, int from, const QString& what) const {
        // Six digits, YYMMDD: years below 80 become 20yy and the rest 19yy, so "240315" is 15
        // March 2024 and "851231" is 31 December 1985.
        const QStringView text = field(record, from, from + 5);
        if (!allDigits(text))
            fail(QStringLiteral("la %1 «%2» no es una fecha.").arg(what, text));
        const int yy = text.mid(0, 2).toInt();
        const QDate d(yy < 80 ? 2000 + yy : 1900 + yy, text.mid(2, 2).toInt(),
                      text.mid(4, 2).toInt());
        // Digits alone do not make a date; a month 13 or a 30 February is refused here.
        if (!d.isValid())
            fail(QStringLiteral("la %1 «%2» no es una fecha posible.").arg(what, text));
        return d;
    }

    qint64 amount(QStringView record, int from, const QString& what) const {
        // Fourteen digits read as cents: "00000000012345" is 123,45 €. The sign comes from a
        // movement's debit or credit key, not from this field.
        const QStringView text = field(record, from, from + 13);
        if (!allDigits(text))
            fail(QStringLiteral("el %1 «%2» no está escrito solo con cifras.")
                     .arg(what, text.trimmed()));
        return text.toLongLong();
    }

    int count(QStringView record, int from, int to, const QString& what) const {
        const QStringView text = field(record, from, to);
        if (!allDigits(text))
            fail(QStringLiteral("el número de %1 «%2» no es un número.").arg(what, text.trimmed()));
        return text.toInt();
    }

    // The movement's own fields, in the order two movements are told apart by.
    void movement(QStringView r) {
        // A 22 belongs to the account opened by the last 11 that is still open.
        if (m_account < 0)
            fail(QStringLiteral("hay un movimiento (registro 22) antes de la cabecera de su "
                                "cuenta (registro 11)."));
        StatementLine line;
        line.account = m_account;
        line.sourceLine = m_line;
        line.operationDate = date(r, 11, QStringLiteral("fecha de operación"));
        line.valueDate = date(r, 17, QStringLiteral("fecha valor"));
        line.commonConcept = field(r, 23, 24).toString();
        if (!allDigits(line.commonConcept))
            fail(QStringLiteral("el concepto común «%1» no es un número de dos cifras.")
                     .arg(line.commonConcept));
        // Index 27 counted from 0 is position 28 as the documentation counts, the debit or credit
        // key.
        const QChar sign = r[27];
        if (sign != u'1' && sign != u'2')
            fail(QStringLiteral("la clave de debe o haber es «%1»; debe ser 1 (cargo) o 2 "
                                "(abono).")
                     .arg(sign));
        line.kind = sign == u'1' ? books::EntryKind::Expense : books::EntryKind::Income;
        line.cents = amount(r, 29, QStringLiteral("importe"));
        // Five other fields of the record, the free-text ones trimmed, are joined with '|' into
        // one string.
        line.details = QStringList{field(r, 7, 10).toString(), field(r, 25, 27).toString(),
                                   field(r, 43, 52).trimmed().toString(),
                                   field(r, 53, 64).trimmed().toString(),
                                   field(r, 65, 80).trimmed().toString()}
                           .join(u'|');
        m_statement.lines.append(line);
        // One list of record 23 texts per movement, at the same index as its line, so that
        // finish() can pair them.
        m_texts.append(QStringList());
        ++m_moves;
        // Running counts and sums of the open account, which totals() compares with its record 33.
        if (line.kind == books::EntryKind::Expense) {
            ++m_debits;
            m_debitSum += line.cents;
        } else {
            ++m_credits;
            m_creditSum += line.cents;
        }
    }

    void header(QStringView r) {
        // Accounts do not nest: the previous one must be closed by its 33 first.
        if (m_account >= 0)
            fail(QStringLiteral("empieza una cuenta (registro 11) sin que la anterior haya "
                                "terminado con su registro 33."));
        Account account;
        // Built before the digit check so that the error can show the account as read.
        account.id =
            QStringLiteral("%1-%2-%3").arg(field(r, 3, 6), field(r, 7, 10), field(r, 11, 20));
        if (!allDigits(field(r, 3, 20)))
            fail(QStringLiteral("la cuenta «%1» no es un número de cuenta.").arg(account.id));
        account.first = date(r, 21, QStringLiteral("fecha inicial"));
        account.last = date(r, 27, QStringLiteral("fecha final"));
        const QStringView currency = field(r, 48, 50);
        if (currency != u"978")
            fail(QStringLiteral("la cuenta %1 está en la divisa «%2»; solo se importan cuentas "
                                "en euros (978).")
                     .arg(account.id, currency));
        // The opening balance is checked for digits but not kept.
        amount(r, 34, QStringLiteral("saldo inicial"));
        account.name = field(r, 52, 77).trimmed().toString();
        m_statement.accounts.append(account);
        // The index that the account's movements record.
        m_account = int(m_statement.accounts.size()) - 1;
        m_accountLine = m_line;
        m_debits = m_credits = 0;
        m_debitSum = m_creditSum = 0;
    }

    void text(QStringView r) {
        // Only after a movement of the open account; a 23 straight after an 11 fails, because the
        // last movement then belongs to an earlier account.
        if (m_statement.lines.isEmpty() || m_lastMovementAccount() != m_account)
            fail(QStringLiteral("hay un concepto complementario (registro 23) que no sigue a "
                                "ningún movimiento."));
        const QStringView code = field(r, 3, 4);
        if (!allDigits(code) || code.toInt() < 1 || code.toInt() > 5)
            fail(QStringLiteral("el código de dato «%1» del concepto complementario debe ir de "
                                "01 a 05.")
                     .arg(code));
        QStringList& texts = m_texts.last();
        // The record's two halves of text, positions 5-42 and 43-80, each with its blanks
        // collapsed; an empty half adds nothing.
        for (const QStringView part : {field(r, 5, 42), field(r, 43, 80)}) {
            const QString t = part.toString().simplified();
            if (!t.isEmpty())
                texts.append(t);
        }
    }

    void equivalence(QStringView) {
        // Record 24 is checked for its place and otherwise ignored.
        if (m_statement.lines.isEmpty() || m_lastMovementAccount() != m_account)
            fail(QStringLiteral("hay una equivalencia de divisa (registro 24) que no sigue a "
                                "ningún movimiento."));
    }

    void totals(QStringView r) {
        if (m_account < 0)
            fail(QStringLiteral("hay un final de cuenta (registro 33) sin su cabecera "
                                "(registro 11)."));
        const int debits = count(r, 21, 25, QStringLiteral("cargos"));
        const qint64 debitSum = amount(r, 26, QStringLiteral("total de cargos"));
        const int credits = count(r, 40, 44, QStringLiteral("abonos"));
        const qint64 creditSum = amount(r, 45, QStringLiteral("total de abonos"));
        amount(r, 60, QStringLiteral("saldo final"));
        const QString account = m_statement.accounts[m_account].id;
        // A mismatch is only a warning: the movements are still imported.
        if (debits != m_debits || debitSum != m_debitSum) {
            warn(m_line, QStringLiteral("la cuenta %1 declara %2 cargos por %3 € y el archivo "
                                        "trae %4 por %5 €.")
                             .arg(account)
                             .arg(debits)
                             .arg(euros(debitSum))
                             .arg(m_debits)
                             .arg(euros(m_debitSum)));
        }
        if (credits != m_credits || creditSum != m_creditSum) {
            warn(m_line, QStringLiteral("la cuenta %1 declara %2 abonos por %3 € y el archivo "
                                        "trae %4 por %5 €.")
                             .arg(account)
                             .arg(credits)
                             .arg(euros(creditSum))
                             .arg(m_credits)
                             .arg(euros(m_creditSum)));
        }
        // Closes the account, so that only an 11 or an 88 may come next.
        m_account = -1;
    }

    void end(QStringView r, int records) {
        if (m_account >= 0)
            fail(QStringLiteral("el archivo termina (registro 88) sin el final de la cuenta "
                                "(registro 33)."));
        // records counts the records before this one: for 11, 22, 33, 88 it is 3, and a declared 3
        // or 4 is accepted.
        const int declared = count(r, 21, 26, QStringLiteral("registros"));
        // Some banks count the record 88 itself.
        if (declared != records && declared != records + 1) {
            warn(m_line, QStringLiteral("el final del archivo declara %1 registros y el archivo "
                                        "trae %2.")
                             .arg(declared)
                             .arg(records));
        }
        m_ended = true;
    }

    Statement finish() {
        if (!m_ended) {
            m_line = 0;
            fail(QStringLiteral("está incompleto: le falta el registro 88 de final de archivo."));
        }
        if (m_statement.accounts.isEmpty())
            fail(QStringLiteral("no trae ninguna cuenta."));
        for (qsizetype i = 0; i < m_statement.lines.size(); ++i) {
            StatementLine& line = m_statement.lines[i];
            // The description is the 23 texts joined with spaces, or else the common concept's
            // name, or else "Movimiento".
            line.description = m_texts[i].join(u' ');
            if (line.description.isEmpty())
                line.description = CommonConceptName(line.commonConcept);
            if (line.description.isEmpty())
                line.description = QStringLiteral("Movimiento");
        }
        return std::move(m_statement);
    }

    static QString euros(qint64 cents) {
        // Integer division splits euros from cents: 123405 gives "1234,05", with the cents padded
        // to two digits.
        return QStringLiteral("%1,%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
    }

    int m_line = 0;
    bool m_ended = false;
    Statement m_statement;

private:
    int m_lastMovementAccount() const { return m_statement.lines.last().account; }

    QString m_file;
    int m_account = -1; // the account being read; -1 between a 33 and the next 11
    int m_accountLine = 0;
    int m_moves = 0;
    int m_debits = 0, m_credits = 0;
    qint64 m_debitSum = 0, m_creditSum = 0;
    QList<QStringList> m_texts; // the 23 texts of each movement
};

// The shortest a trimmed record can be: up to its last field that always holds digits.
int shortest(QStringView code) {
    // Each value ends at the record's last field that must hold digits: for 22 that is the amount
    // at 29 to 42, and for 88 the record count at 21 to 26.
    if (code == u"11")
        return 51;
    if (code == u"22")
        return 42;
    if (code == u"23")
        return 4;
    if (code == u"24")
        return 21;
    if (code == u"33")
        return 76;
    if (code == u"88")
        return 26;
    // -1 marks an unknown record code, which ReadNorma43 refuses.
    return -1;
}

} // namespace

bool LooksLikeNorma43(const QByteArray& bytes) {
    // Skips a UTF-8 byte-order mark, then needs 20 digits that begin with "11": a header's code
    // and its account number.
    const qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    if (bytes.size() < start + 20)
        return false;
    if (bytes.mid(start, 2) != "11")
        return false;
    for (qsizetype i = start; i < start + 20; ++i) {
        if (bytes[i] < '0' || bytes[i] > '9')
            return false;
    }
    return true;
}

Statement ReadNorma43(const QByteArray& bytes, const QString& fileName) {
    Reader reader(fileName);
    if (bytes.trimmed().isEmpty())
        Refuse(fileName, 0, QStringLiteral("está vacío."));
    // A NUL byte marks the file as binary.
    if (bytes.contains('\0'))
        Refuse(fileName, 0,
               QStringLiteral("no es un extracto en Norma 43: contiene datos "
                              "binarios."));
    QByteArray body = bytes;
    // A DOS end-of-file mark ends the text.
    if (const qsizetype eof = body.indexOf('\x1A'); eof >= 0) {
        // Only blanks may follow the mark; otherwise the error names the line the mark is on,
        // counted from the newlines before it.
        if (!body.mid(eof + 1).trimmed().isEmpty()) {
            reader.m_line = int(body.left(eof).count('\n')) + 1;
            reader.fail(QStringLiteral("hay datos después de la marca de final de texto "
                                       "(Ctrl-Z)."));
        }
        body.truncate(eof);
    }
    const DecodedText decoded = DecodeBankText(body);
    reader.m_statement.format = Format::Norma43;
    reader.m_statement.file = fileName;
    reader.m_statement.encoding = decoded.encoding;
    const QList<QStringView> lines = QStringView(decoded.text).split(u'\n');
    int records = 0;
    // Lines are numbered from 1, blank ones included, so that errors name the line as it stands in
    // the file.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        reader.m_line = int(i) + 1;
        QStringView raw = lines[i];
        if (raw.endsWith(u'\r'))
            raw.chop(1);
        // Trimmed records lose their trailing blanks; they are padded back.
        while (!raw.isEmpty() && raw.back() == u' ')
            raw.chop(1);
        // Blank lines are skipped and not counted in records.
        if (raw.isEmpty())
            continue;
        if (reader.m_ended)
            reader.fail(QStringLiteral("hay registros después del final del archivo (registro "
                                       "88)."));
        // Checked after the trailing blanks are dropped, so a padded record of 80 passes, but one
        // with text in position 81 does not.
        if (raw.size() > RecordLength)
            reader.fail(QStringLiteral("el registro tiene %1 caracteres; los registros de la "
                                       "Norma 43 tienen 80.")
                            .arg(raw.size()));
        const QStringView code = raw.left(2);
        const int minimum = shortest(code);
        if (minimum < 0)
            reader.fail(QStringLiteral("«%1» no es un tipo de registro de la Norma 43.").arg(code));
        if (raw.size() < minimum)
            reader.fail(QStringLiteral("el registro %1 está cortado: tiene %2 caracteres de 80.")
                            .arg(code)
                            .arg(raw.size()));
        // Padding back to 80 lets field() read every position, with blanks where the record was
        // trimmed.
        const QString record = raw.toString().leftJustified(RecordLength, u' ');
        if (code == u"11")
            reader.header(record);
        else if (code == u"22")
            reader.movement(record);
        else if (code == u"23")
            reader.text(record);
        else if (code == u"24")
            reader.equivalence(record);
        else if (code == u"33")
            reader.totals(record);
        else
            reader.end(record, records);
        // Counted after the record is handled, so end() receives the count of the records before
        // the 88.
        ++records;
    }
    return reader.finish();
}

QString CommonConceptName(const QString& code) {
    static const QHash<QString, QString> names = {
        {QStringLiteral("01"), QStringLiteral("Talones")},
        {QStringLiteral("02"), QStringLiteral("Ingresos")},
        {QStringLiteral("03"), QStringLiteral("Recibos")},
        {QStringLiteral("04"), QStringLiteral("Transferencias")},
        {QStringLiteral("05"), QStringLiteral("Amortizaciones")},
        {QStringLiteral("06"), QStringLiteral("Remesas de efectos")},
        {QStringLiteral("07"), QStringLiteral("Suscripciones")},
        {QStringLiteral("08"), QStringLiteral("Dividendos")},
        {QStringLiteral("09"), QStringLiteral("Operaciones de bolsa")},
        {QStringLiteral("10"), QStringLiteral("Cheques gasolina")},
        {QStringLiteral("11"), QStringLiteral("Cajero automático")},
        {QStringLiteral("12"), QStringLiteral("Tarjetas")},
        {QStringLiteral("13"), QStringLiteral("Operaciones con el extranjero")},
        {QStringLiteral("14"), QStringLiteral("Devoluciones e impagados")},
        {QStringLiteral("15"), QStringLiteral("Nóminas")},
        {QStringLiteral("16"), QStringLiteral("Timbres y corretajes")},
        {QStringLiteral("17"), QStringLiteral("Intereses/comisiones")},
        {QStringLiteral("98"), QStringLiteral("Anulaciones")},
        {QStringLiteral("99"), QStringLiteral("Varios")},
    };
    return names.value(code);
}

} // namespace hacendo::import
