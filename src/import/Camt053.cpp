/*
 * Reads a camt.053 statement from raw bytes into a Statement. Reader walks a QXmlStreamReader
 * once. read waits for BkToCstmrStmt and hands each later Stmt to statement, which reads Acct with
 * account and each Ntry with entry. entry uses gather to collect fields at any depth, checks them
 * and appends a StatementLine that points to its account by index. Every failure goes through
 * Refuse with the file and a line number, so reading stops at the first bad value.
 */
#include "import/Camt053.h"

#include <QXmlStreamReader>

namespace hacendo::import {

namespace {

// One Ntry as it is read.
struct Entry {
    // Line where the Ntry element starts, used in every refusal for this entry.
    int line = 0;
    QString amount, currency, indicator, status, booked, value, reference, entryRef;
    QStringList remittance, information, parties;
};

class Reader {
public:
    Reader(const QByteArray& bytes, const QString& file) : m_xml(bytes), m_file(file) {}

    // Uses the reader's current line, so it points at the place where reading stopped.
    [[noreturn]] void fail(const QString& what) const {
        Refuse(m_file, int(m_xml.lineNumber()), what);
    }

    Statement read() {
        m_statement.format = Format::Camt053;
        m_statement.file = m_file;
        m_statement.encoding = QStringLiteral("UTF-8");
        bool sawDocument = false;
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement()) {
                const QStringView name = m_xml.name();
                // A Stmt counts only after BkToCstmrStmt has started.
                if (name == u"BkToCstmrStmt")
                    sawDocument = true;
                else if (name == u"Stmt" && sawDocument)
                    statement();
            }
        }
        if (m_xml.hasError())
            fail(QStringLiteral("el XML no está bien formado (%1).").arg(m_xml.errorString()));
        if (!sawDocument)
            Refuse(m_file, 0,
                   QStringLiteral("no es un extracto camt.053 (le falta "
                                  "BkToCstmrStmt)."));
        // A document with BkToCstmrStmt but no Stmt is refused as well.
        if (m_statement.accounts.isEmpty())
            Refuse(m_file, 0, QStringLiteral("no trae ningún extracto (Stmt)."));
        return std::move(m_statement);
    }

private:
    // The text of the element just started, its children's texts joined.
    QString text() {
        // Includes the text of nested elements and collapses runs of whitespace; the reader ends
        // after the element.
        return m_xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
    }

    void statement() {
        Account account;
        // Index of this Stmt's account in m_statement.accounts. It is fixed at the first Ntry, so
        // all of the Stmt's entries share one account.
        int index = -1;
        while (m_xml.readNextStartElement()) {
            const QStringView name = m_xml.name();
            if (name == u"Acct") {
                account = this->account();
            } else if (name == u"Ntry") {
                if (index < 0) {
                    m_statement.accounts.append(account);
                    index = int(m_statement.accounts.size()) - 1;
                }
                entry(index);
            } else {
                m_xml.skipCurrentElement();
            }
        }
        // A Stmt without entries still adds its account.
        if (index < 0)
            m_statement.accounts.append(account);
    }

    Account account() {
        Account account;
        while (m_xml.readNextStartElement()) {
            const QStringView name = m_xml.name();
            if (name == u"Id") {
                while (m_xml.readNextStartElement()) {
                    // Either IBAN or Othr gives the id; when both appear, the later one wins.
                    // Othr's text includes its nested children.
                    if (m_xml.name() == u"IBAN")
                        account.id = text();
                    else if (m_xml.name() == u"Othr")
                        account.id = text();
                    else
                        m_xml.skipCurrentElement();
                }
            } else if (name == u"Ccy") {
                account.currency = text();
            } else if (name == u"Ownr") {
                account.name = text();
            } else {
                m_xml.skipCurrentElement();
            }
        }
        // An account with no Ccy is accepted; any currency other than EUR is refused.
        if (!account.currency.isEmpty() && account.currency != u"EUR")
            fail(QStringLiteral("la cuenta %1 está en %2; solo se importan cuentas en euros.")
                     .arg(account.id, account.currency));
        return account;
    }

    // Walks an element's children, gathering what an entry needs wherever it sits (the
    // remittance text and the parties are deep inside NtryDtls).
    void gather(Entry& e, int depth) {
        while (m_xml.readNextStartElement()) {
            const QStringView name = m_xml.name();
            // Depth 0 means a direct child of Ntry, where the entry's own fields are.
            if (depth == 0 && name == u"Amt") {
                e.currency = m_xml.attributes().value(QStringLiteral("Ccy")).toString();
                e.amount = text();
            } else if (depth == 0 && name == u"CdtDbtInd") {
                e.indicator = text();
            } else if (depth == 0 && name == u"Sts") {
                e.status = text();
            } else if (depth == 0 && name == u"BookgDt") {
                e.booked = text();
            } else if (depth == 0 && name == u"ValDt") {
                e.value = text();
            } else if (depth == 0 && name == u"AcctSvcrRef") {
                e.reference = text();
            } else if (depth == 0 && name == u"NtryRef") {
                e.entryRef = text();
            } else if (depth == 0 && name == u"AddtlNtryInf") {
                e.information.append(text());
            } else if (name == u"Ustrd") {
                e.remittance.append(text());
            } else if (name == u"Nm" && m_inParty) {
                e.parties.append(text());
            } else if (name == u"Amt" || name == u"AmtDtls" || name == u"Ntry") {
                m_xml.skipCurrentElement(); // a transaction's own amounts; the entry's count
            } else {
                // m_inParty is saved and restored around the descent, so it is true only below a
                // party element.
                const bool party = name == u"Cdtr" || name == u"Dbtr";
                const bool was = m_inParty;
                m_inParty = m_inParty || party;
                gather(e, depth + 1);
                m_inParty = was;
            }
        }
    }

    void entry(int account) {
        Entry e;
        e.line = int(m_xml.lineNumber());
        gather(e, 0);
        // Pending and informational entries are dropped without checks.
        if (e.status.contains(u"PDNG") || e.status.contains(u"INFO"))
            return; // not booked yet
        const int line = e.line;
        // Refuse does not return, so the code after each check sees only values that passed it.
        auto refuse = [&](const QString& what) { Refuse(m_file, line, what); };
        if (e.amount.isEmpty())
            refuse(QStringLiteral("el movimiento no tiene importe (Amt)."));
        if (!e.currency.isEmpty() && e.currency != u"EUR")
            refuse(QStringLiteral("el movimiento está en %1; solo se importan euros.")
                       .arg(e.currency));
        // Parses with a point as the decimal mark. A negative amount is refused because the sign
        // comes from CdtDbtInd.
        const std::optional<qint64> cents = ParseCents(e.amount, u'.');
        if (!cents || *cents < 0)
            refuse(QStringLiteral("el importe «%1» no se puede leer o no cabe.").arg(e.amount));
        if (e.indicator != u"CRDT" && e.indicator != u"DBIT")
            refuse(QStringLiteral("el indicador «%1» debe ser CRDT (abono) o DBIT (cargo).")
                       .arg(e.indicator));
        if (e.booked.isEmpty())
            refuse(QStringLiteral("el movimiento no tiene fecha de contabilización (BookgDt)."));
        StatementLine l;
        l.account = account;
        l.sourceLine = line;
        l.cents = *cents;
        l.kind = e.indicator == u"CRDT" ? books::EntryKind::Income : books::EntryKind::Expense;
        {
            // The dates are checked where they stand.
            const auto check = [&](const QString& t, const QString& what) {
                // Only the first ten characters are parsed, so a date with a time still reads as
                // its day; shorter texts are refused.
                const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
                if (t.size() < 10 || !d.isValid())
                    refuse(QStringLiteral("la %1 «%2» no es una fecha posible.").arg(what, t));
                return d;
            };
            l.operationDate = check(e.booked, QStringLiteral("fecha de contabilización"));
            l.valueDate =
                e.value.isEmpty() ? l.operationDate : check(e.value, QStringLiteral("fecha valor"));
        }
        l.bankId = e.reference;
        l.details = e.entryRef;
        // Takes the first list that is not empty: remittance text, then additional information,
        // then party names.
        QStringList texts = !e.remittance.isEmpty()    ? e.remittance
                            : !e.information.isEmpty() ? e.information
                                                       : e.parties;
        l.description = texts.join(u' ').simplified();
        if (l.description.isEmpty())
            l.description = QStringLiteral("Movimiento");
        m_statement.lines.append(l);
    }

    QXmlStreamReader m_xml;
    QString m_file;
    Statement m_statement;
    bool m_inParty = false;
};

} // namespace

bool LooksLikeCamt053(const QByteArray& bytes) {
    // Looks only at the first 4096 bytes for either marker.
    const QByteArray head = bytes.left(4096);
    return head.contains("camt.053") || head.contains("BkToCstmrStmt");
}

Statement ReadCamt053(const QByteArray& bytes, const QString& fileName) {
    if (bytes.trimmed().isEmpty())
        Refuse(fileName, 0, QStringLiteral("está vacío."));
    return Reader(bytes, fileName).read();
}

} // namespace hacendo::import
