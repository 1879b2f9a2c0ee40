/*
 * Turns delimited bank statements into Statement lines: it guesses the encoding, the separator and
 * a CsvLayout from the first rows, reads every row with a chosen layout, and remembers layouts in
 * a company table. splitRows is the one tokenizer behind preview, reading and signatures, and
 * keeps the file line where each row starts for error messages. PreviewCsv proposes a layout, and
 * ReadCsv applies one and refuses the file at the first row it cannot read. A layout is stored as
 * key=value text under CsvSignature, and RememberedLayout recomputes that signature with each
 * stored layout to find the one that fits a new file.
 */
#include "import/Csv.h"

#include "books/EntrySql.h"
#include "data/Database.h"
#include "import/TextDecoding.h"

#include <QHash>
#include <QRegularExpression>
#include <uchardet/uchardet.h>

namespace hacendo::import {

namespace {

// Company table that maps a file signature to a layout's text.
const QString LayoutsTable = QStringLiteral("extracto_formatos_csv");

struct Row {
    int line = 0; // where the row starts in the file, from 1
    QStringList cells;
};

// Splits text into rows of cells; inside quotes two quotes give one, and separators, newlines and
// carriage returns stay as text, while outside quotes a carriage return is dropped. A negative
// maxRows means no limit. Example with ';': a;"b""c" followed by a newline gives the cells a and
// b"c.
QList<Row> splitRows(const QString& text, QChar separator, int maxRows) {
    QList<Row> rows;
    Row row;
    QString cell;
    bool quoted = false;
    bool any = false;
    int line = 1;
    row.line = 1;
    // Closes the current row and drops it when it is a single blank cell with no separator or
    // quote, so empty lines never count as rows; line has already moved on, so the next row
    // records where it starts.
    auto endRow = [&] {
        row.cells.append(cell);
        if (any || row.cells.size() > 1 || !row.cells.front().trimmed().isEmpty())
            rows.append(row);
        row = Row{};
        row.line = line;
        cell.clear();
        any = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Stops as soon as enough rows are kept; the resize after the loop covers a last row added
        // at the end of the text.
        if (maxRows >= 0 && rows.size() >= maxRows)
            return rows;
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    cell.append(u'"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // A newline inside quotes still counts as a file line, so later rows report their
                // real line.
                if (c == u'\n')
                    ++line;
                cell.append(c);
            }
            continue;
        }
        // A quote opens a quoted cell only when the cell so far is blank, and that whitespace is
        // discarded; a quote after other text is kept as an ordinary character.
        if (c == u'"' && cell.trimmed().isEmpty()) {
            quoted = true;
            any = true;
            cell.clear();
        } else if (c == separator) {
            row.cells.append(cell);
            cell.clear();
            any = true;
        } else if (c == u'\n') {
            ++line;
            endRow();
        } else if (c == u'\r') {
            continue;
        } else {
            cell.append(c);
        }
    }
    // Keeps a last row that has no newline after it.
    if (!cell.isEmpty() || any)
        endRow();
    if (maxRows >= 0 && rows.size() > maxRows)
        rows.resize(maxRows);
    return rows;
}

// Picks an encoding name: a UTF-8 byte order mark wins, then uchardet's guess; no guess or plain
// ASCII is treated as UTF-8, since ASCII text decodes the same way.
QString detectEncoding(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QStringLiteral("UTF-8");
    uchardet_t detector = uchardet_new();
    uchardet_handle_data(detector, bytes.constData(), size_t(bytes.size()));
    uchardet_data_end(detector);
    QString found = QString::fromLatin1(uchardet_get_charset(detector));
    uchardet_delete(detector);
    if (found.isEmpty() || found.compare(u"ASCII", Qt::CaseInsensitive) == 0)
        return QStringLiteral("UTF-8");
    QString probe;
    // A name this program cannot decode with is replaced by what its own rules find.
    if (!DecodeAs(QByteArray("a"), found, &probe))
        return DecodeBankText(bytes).encoding;
    return found.toUpper();
}

// A date cell read in the order given: "05/01/2004", "5-1-04", "2004-01-05", "20040105".
std::optional<QDate> readDate(const QString& cell, DateOrder order) {
    // Three numbers separated by /, . or -; a four-digit first number forces year-month-day
    // whatever order was asked, and a three-digit first or last number is refused.
    static const QRegularExpression parts(
        QStringLiteral("^(\\d{1,4})[/.-](\\d{1,2})[/.-](\\d{1,4})$"));
    // Eight digits: yyyymmdd for year-month-day, otherwise two digits, two digits and a four-digit
    // year.
    static const QRegularExpression compact(QStringLiteral("^(\\d{8})$"));
    // Only the first word is read, so a time after the date, as in 05/01/2004 10:30, is ignored.
    const QString t = cell.trimmed().section(u' ', 0, 0);
    int a = 0, b = 0, c = 0;
    if (const auto m = parts.match(t); m.hasMatch()) {
        a = m.captured(1).toInt();
        b = m.captured(2).toInt();
        c = m.captured(3).toInt();
        if (m.captured(1).size() == 4)
            order = DateOrder::YearMonthDay;
        else if (m.captured(3).size() == 3 || m.captured(1).size() == 3)
            return std::nullopt;
    } else if (compact.match(t).hasMatch()) {
        if (order == DateOrder::YearMonthDay) {
            a = t.left(4).toInt();
            b = t.mid(4, 2).toInt();
            c = t.mid(6, 2).toInt();
        } else {
            a = t.left(2).toInt();
            b = t.mid(2, 2).toInt();
            c = t.mid(4, 4).toInt();
        }
    } else {
        return std::nullopt;
    }
    int day = a, month = b, year = c;
    if (order == DateOrder::YearMonthDay) {
        year = a;
        month = b;
        day = c;
    } else if (order == DateOrder::MonthDayYear) {
        month = a;
        day = b;
    }
    // Two-digit years below 80 are 20xx and the rest 19xx: 5-1-04 read day first is 5 January
    // 2004, and 3/4/85 gives 1985.
    if (year < 100)
        year += year < 80 ? 2000 : 1900;
    // QDate rejects impossible dates such as 31/02/2004 or month 13.
    const QDate d(year, month, day);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// Accepts an optional sign, digits with optional groups of three, one or two decimals, an optional
// trailing minus and a euro sign or EUR: 1.234,56 and -12,5 € match. An eight-digit date such as
// 20040105 matches too, so callers test for a date first.
bool looksLikeAmount(const QString& cell) {
    static const QRegularExpression amount(
        QStringLiteral("^[-+]?\\s*\\d{1,3}([.,  ]?\\d{3})*([.,]\\d{1,2})?\\s*-?\\s*(€|EUR)?$"));
    const QString t = cell.trimmed();
    return !t.isEmpty() && amount.match(t).hasMatch();
}

// Lets headings be compared without case or accents: decomposes, drops non-spacing marks,
// case-folds and simplifies spaces, so " Débito " becomes "debito".
QString folded(const QString& text) {
    QString out;
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c.toCaseFolded());
    }
    return out.simplified();
}

// A negative or missing column gives an empty string, so -1 can mark an unused column.
QString cellAt(const QStringList& cells, int col) {
    return col >= 0 && col < cells.size() ? cells[col].trimmed() : QString();
}

// The amount of a cell with the layout's decimal separator; a euro sign or "EUR" after it is
// allowed.
std::optional<qint64> amountOf(QString cell, QChar decimal) {
    // Strips the currency marks, non-breaking and ordinary spaces before ParseCents; EUR is
    // removed only in capitals.
    cell = cell.trimmed();
    cell.remove(u'€');
    cell.remove(QStringLiteral("EUR"));
    cell.remove(QChar(0x00A0));
    cell.remove(u' ');
    return ParseCents(cell, decimal);
}

} // namespace

// Writes key=value pairs joined by &; separator and decimal are written as Unicode numbers, so ;
// becomes 59 and , becomes 44, the description columns as a comma list such as 2,4, and the order
// as dma, amd or mda.
QString CsvLayout::toText() const {
    QStringList description;
    for (const int c : descriptionColumns)
        description.append(QString::number(c));
    const char* order = dateOrder == DateOrder::DayMonthYear   ? "dma"
                        : dateOrder == DateOrder::YearMonthDay ? "amd"
                                                               : "mda";
    return QStringLiteral("codificacion=%1&separador=%2&saltar=%3&fecha=%4&orden=%5&valor=%6&"
                          "importe=%7&cargo=%8&abono=%9&decimal=%10&descripcion=%11")
        .arg(encoding)
        .arg(separator.unicode())
        .arg(skipRows)
        .arg(dateColumn)
        .arg(QString::fromLatin1(order))
        .arg(valueDateColumn)
        .arg(amountColumn)
        .arg(debitColumn)
        .arg(creditColumn)
        .arg(decimal.unicode())
        .arg(description.join(u','));
}

// Reads toText's format: if any of the eleven keys is missing there is no layout, unknown keys and
// pairs without a key are ignored, and a value is split at its first =. Numbers are not checked:
// text toInt cannot read becomes 0, and an unknown order falls back to day-month-year.
std::optional<CsvLayout> CsvLayout::FromText(const QString& text) {
    QHash<QString, QString> values;
    for (const QString& pair : text.split(u'&')) {
        const qsizetype eq = pair.indexOf(u'=');
        if (eq > 0)
            values.insert(pair.left(eq), pair.mid(eq + 1));
    }
    const QStringList needed = {"codificacion", "separador", "saltar",     "fecha",
                                "orden",        "valor",     "importe",    "cargo",
                                "abono",        "decimal",   "descripcion"};
    for (const QString& key : needed) {
        if (!values.contains(key))
            return std::nullopt;
    }
    CsvLayout l;
    l.encoding = values["codificacion"];
    l.separator = QChar(char16_t(values["separador"].toUShort()));
    l.skipRows = values["saltar"].toInt();
    l.dateColumn = values["fecha"].toInt();
    const QString order = values["orden"];
    l.dateOrder = order == u"amd"   ? DateOrder::YearMonthDay
                  : order == u"mda" ? DateOrder::MonthDayYear
                                    : DateOrder::DayMonthYear;
    l.valueDateColumn = values["valor"].toInt();
    l.amountColumn = values["importe"].toInt();
    l.debitColumn = values["cargo"].toInt();
    l.creditColumn = values["abono"].toInt();
    l.decimal = QChar(char16_t(values["decimal"].toUShort()));
    l.descriptionColumns.clear();
    for (const QString& c : values["descripcion"].split(u',', Qt::SkipEmptyParts))
        l.descriptionColumns.append(c.toInt());
    return l;
}

// Decodes with the named encoding and, when DecodeAs cannot, with DecodeBankText's own choice; a
// leading byte order mark is removed so it does not stick to the first cell.
QString DecodeCsv(const QByteArray& bytes, const QString& encoding) {
    QString text;
    if (!DecodeAs(bytes, encoding, &text))
        text = DecodeBankText(bytes).text;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// Public form of splitRows without the line numbers.
QList<QStringList> SplitCsv(const QString& text, QChar separator, int maxRows) {
    QList<QStringList> out;
    for (const Row& r : splitRows(text, separator, maxRows))
        out.append(r.cells);
    return out;
}

// Judges only the first 8192 bytes: a NUL or any control byte other than newline, carriage return
// or tab means not text, and at least one of ; , tab or | must appear. Bytes above 0x7F pass, so
// 8-bit encodings are allowed.
bool LooksLikeCsv(const QByteArray& bytes) {
    const QByteArray head = bytes.left(8192);
    if (head.contains('\0'))
        return false;
    for (const char c : head) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\n' && c != '\r' && c != '\t')
            return false;
    }
    return head.contains(';') || head.contains(',') || head.contains('\t') || head.contains('|');
}

// An empty encoding asks for detection; the chosen name is returned with the preview and put in
// the guessed layout.
CsvPreview PreviewCsv(const QByteArray& bytes, const QString& encoding) {
    CsvPreview preview;
    preview.encoding = encoding.isEmpty() ? detectEncoding(bytes) : encoding;
    const QString text = DecodeCsv(bytes, preview.encoding);
    CsvLayout& g = preview.guess;
    g.encoding = preview.encoding;

    // The separator that gives the most rows of the same width (two columns at least).
    int bestScore = -1;
    // Score is the size of the largest group of equal-width rows times 100 plus that width: 30
    // rows of five cells score 3005, beating 30 rows of two (3002) and 10 rows of seven (1007).
    // Ties keep the earlier separator, and if no row splits, ; wins with 0 over the starting -1.
    for (const QChar sep : {u';', u',', u'\t', u'|'}) {
        const QList<Row> rows = splitRows(text, sep, 40);
        QHash<int, int> widths;
        for (const Row& r : rows) {
            if (r.cells.size() >= 2)
                ++widths[int(r.cells.size())];
        }
        int score = 0;
        for (auto it = widths.cbegin(); it != widths.cend(); ++it)
            score = std::max(score, it.value() * 100 + it.key());
        if (score > bestScore) {
            bestScore = score;
            g.separator = sep;
        }
    }
    const QList<Row> rows = splitRows(text, g.separator, 40);
    for (const Row& r : rows)
        preview.rows.append(r.cells);

    // The first movement: a row with a date and an amount.
    int first = -1;
    // Dates are tried day first only, and a cell counts as an amount only if it does not also read
    // as a date, because eight-digit dates pass looksLikeAmount. The index of this row is also the
    // number of rows to skip.
    for (qsizetype i = 0; i < rows.size() && first < 0; ++i) {
        bool date = false, amount = false;
        for (const QString& c : rows[i].cells) {
            date = date || readDate(c, DateOrder::DayMonthYear).has_value();
            amount = amount || (looksLikeAmount(c) && !readDate(c, DateOrder::DayMonthYear));
        }
        if (date && amount)
            first = int(i);
    }
    // Without a movement row the guess holds only the encoding and separator; the other fields
    // keep CsvLayout's defaults.
    if (first < 0)
        return preview;
    g.skipRows = first;
    const QStringList data = rows[first].cells;
    // The heading is the row just before the first movement; when the movement is the first row it
    // is empty and headed is always false.
    const QStringList heading = first > 0 ? rows[first - 1].cells : QStringList();
    // Substring test on the folded heading, so Fecha valor matches valor and Descripción matches
    // descrip.
    auto headed = [&](int col, std::initializer_list<const char*> words) {
        const QString h = folded(cellAt(heading, col));
        for (const char* w : words) {
            if (h.contains(QString::fromLatin1(w)))
                return true;
        }
        return false;
    };
    // Sorts the first movement's columns into dates, amounts and texts; an empty cell counts as an
    // amount only under a debit- or credit-like heading, so a blank debit or credit cell in this
    // row is still found, and other empty cells are left out.
    QList<int> dates, amounts, texts;
    for (int col = 0; col < data.size(); ++col) {
        const QString c = data[col].trimmed();
        if (readDate(c, DateOrder::DayMonthYear) || readDate(c, DateOrder::YearMonthDay))
            dates.append(col);
        else if (looksLikeAmount(c) || (c.isEmpty() && headed(col, {"cargo", "abono", "debe",
                                                                    "haber", "gasto", "ingreso"})))
            amounts.append(col);
        else if (!c.isEmpty())
            texts.append(col);
    }
    // The first date column is the operation date and a later one headed valor the value date; if
    // the first is itself headed valor and another exists, the two swap. The order is year first
    // when the cell starts with four digits, else day first; month first is never guessed.
    if (!dates.isEmpty()) {
        g.dateColumn = dates[0];
        g.valueDateColumn = -1;
        for (const int col : dates.mid(1)) {
            if (headed(col, {"valor"}))
                g.valueDateColumn = col;
        }
        if (headed(dates[0], {"valor"}) && dates.size() > 1) {
            g.valueDateColumn = dates[0];
            g.dateColumn = dates[1];
        }
        const QString d = data[g.dateColumn].trimmed();
        g.dateOrder = QRegularExpression(QStringLiteral("^\\d{4}")).match(d).hasMatch()
                          ? DateOrder::YearMonthDay
                          : DateOrder::DayMonthYear;
    }
    // Balance columns headed saldo are skipped; debit and credit headings fill those columns, and
    // the first other amount becomes the single amount column.
    g.amountColumn = g.debitColumn = g.creditColumn = -1;
    for (const int col : amounts) {
        if (headed(col, {"saldo"}))
            continue;
        if (headed(col, {"cargo", "debe", "gasto", "debito"}))
            g.debitColumn = col;
        else if (headed(col, {"abono", "haber", "ingreso", "credito"}))
            g.creditColumn = col;
        else if (g.amountColumn < 0)
            g.amountColumn = col;
    }
    // The pair is used only when both were found; with just one it is dropped. If no column is
    // left, the first amount column is taken even when it is a balance.
    if (g.debitColumn >= 0 && g.creditColumn >= 0)
        g.amountColumn = -1;
    else
        g.debitColumn = g.creditColumn = -1;
    if (g.amountColumn < 0 && g.debitColumn < 0 && !amounts.isEmpty())
        g.amountColumn = amounts[0];
    // The decimal separator: a comma or a point followed by one or two digits at the end.
    g.decimal = u',';
    // Any amount cell ending in a point and one or two digits, with an optional trailing minus,
    // switches to a point: 1,234.50 does, while 1.234,50 and 1.234 keep the comma.
    for (const int col : amounts) {
        const QString c = data[col].trimmed().remove(u'€').trimmed();
        static const QRegularExpression point(QStringLiteral("\\.\\d{1,2}-?$"));
        if (point.match(c).hasMatch())
            g.decimal = u'.';
    }
    // Text columns with a description-like heading are used; if none has one, every text column
    // is.
    g.descriptionColumns.clear();
    for (const int col : texts) {
        if (headed(col, {"concepto", "descrip", "movimiento", "detalle", "observ", "beneficiario",
                         "texto"}))
            g.descriptionColumns.append(col);
    }
    if (g.descriptionColumns.isEmpty())
        g.descriptionColumns = texts;
    return preview;
}

// Reads every row after skipRows with the given layout and refuses the whole file, through Refuse
// with the file line, at the first row it cannot read. The code after each check uses the checked
// value directly, so it depends on Refuse not returning.
Statement ReadCsv(const QByteArray& bytes, const QString& fileName, const CsvLayout& layout) {
    if (bytes.trimmed().isEmpty())
        Refuse(fileName, 0, QStringLiteral("está vacío."));
    if (bytes.contains('\0'))
        Refuse(fileName, 0, QStringLiteral("no es un archivo CSV: contiene datos binarios."));
    if (layout.amountColumn < 0 && (layout.debitColumn < 0 || layout.creditColumn < 0))
        Refuse(fileName, 0,
               QStringLiteral("falta la columna del importe, o las de cargos y "
                              "abonos."));
    Statement statement;
    statement.format = Format::Csv;
    statement.file = fileName;
    statement.encoding = layout.encoding;
    // The statement gets a single empty Account; no layout field describes an account.
    statement.accounts.append(Account{});
    const QList<Row> rows = splitRows(DecodeCsv(bytes, layout.encoding), layout.separator, -1);
    // Narrowest row the layout can read: the highest column used plus one, e.g. date 0, amount 3
    // and descriptions 1 and 5 need 6 cells; unused columns are -1 and add nothing.
    int needed = std::max({layout.dateColumn, layout.valueDateColumn, layout.amountColumn,
                           layout.debitColumn, layout.creditColumn}) +
                 1;
    for (const int col : layout.descriptionColumns)
        needed = std::max(needed, col + 1);
    // skipRows counts rows as splitRows returns them, blank lines already removed, the same way
    // PreviewCsv counted them.
    for (qsizetype i = layout.skipRows; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const QString dateCell = cellAt(row.cells, layout.dateColumn);
        // With split columns the two cells are joined only to test whether both are empty.
        const QString amountCell =
            layout.amountColumn >= 0
                ? cellAt(row.cells, layout.amountColumn)
                : cellAt(row.cells, layout.debitColumn) + cellAt(row.cells, layout.creditColumn);
        // Rows with neither a date nor an amount are skipped without error.
        if (dateCell.isEmpty() && amountCell.isEmpty())
            continue;
        auto refuse = [&](const QString& what) { Refuse(fileName, row.line, what); };
        if (row.cells.size() < needed)
            refuse(QStringLiteral("la fila tiene %1 columnas y el formato elegido necesita %2.")
                       .arg(row.cells.size())
                       .arg(needed));
        StatementLine line;
        line.sourceLine = row.line;
        const std::optional<QDate> date = readDate(dateCell, layout.dateOrder);
        if (!date)
            refuse(QStringLiteral("«%1» no es una fecha en el orden elegido.").arg(dateCell));
        line.operationDate = *date;
        // The value date defaults to the operation date; an empty value cell keeps that, an
        // unreadable one refuses the file.
        line.valueDate = *date;
        if (layout.valueDateColumn >= 0) {
            const QString valueCell = cellAt(row.cells, layout.valueDateColumn);
            const std::optional<QDate> value = readDate(valueCell, layout.dateOrder);
            if (!valueCell.isEmpty() && !value)
                refuse(QStringLiteral("«%1» no es una fecha valor en el orden elegido.")
                           .arg(valueCell));
            if (value)
                line.valueDate = *value;
        }
        // A single amount keeps its sign; with split columns a debit becomes negative and a credit
        // positive whatever sign they carry, an empty cell counts as zero, and a row with both is
        // refused. A zero result, such as both cells empty, skips the row.
        qint64 cents = 0;
        if (layout.amountColumn >= 0) {
            const std::optional<qint64> amount = amountOf(amountCell, layout.decimal);
            if (!amount)
                refuse(QStringLiteral("el importe «%1» no se puede leer con el separador "
                                      "decimal elegido, o no cabe.")
                           .arg(amountCell));
            cents = *amount;
        } else {
            const QString debit = cellAt(row.cells, layout.debitColumn);
            const QString credit = cellAt(row.cells, layout.creditColumn);
            const std::optional<qint64> d =
                debit.isEmpty() ? std::optional<qint64>(0) : amountOf(debit, layout.decimal);
            const std::optional<qint64> c =
                credit.isEmpty() ? std::optional<qint64>(0) : amountOf(credit, layout.decimal);
            if (!d || !c)
                refuse(QStringLiteral("el importe «%1» no se puede leer con el separador "
                                      "decimal elegido, o no cabe.")
                           .arg(!d ? debit : credit));
            if (*d != 0 && *c != 0)
                refuse(QStringLiteral("la fila trae a la vez un cargo y un abono."));
            cents = *d != 0 ? -std::abs(*d) : std::abs(*c);
        }
        if (cents == 0)
            continue;
        // The sign becomes the entry kind and the stored amount is always positive.
        line.kind = cents < 0 ? books::EntryKind::Expense : books::EntryKind::Income;
        line.cents = std::abs(cents);
        // Nonempty description cells are joined with single spaces; a row with none gets
        // Movimiento.
        QStringList texts;
        for (const int col : layout.descriptionColumns) {
            const QString t = cellAt(row.cells, col).simplified();
            if (!t.isEmpty())
                texts.append(t);
        }
        line.description = texts.join(u' ');
        if (line.description.isEmpty())
            line.description = QStringLiteral("Movimiento");
        statement.lines.append(line);
    }
    // A file with no nonzero movement is refused.
    if (statement.lines.isEmpty())
        Refuse(fileName, 0, QStringLiteral("no trae ningún movimiento con el formato elegido."));
    return statement;
}

// Identifies a file's shape for a layout: the separator's Unicode number, then the folded heading
// row just before the data or, with no rows to skip, the width of the first row. With ; and
// heading Fecha;Concepto;Importe the result is 59|fecha|concepto|importe. Only skipRows + 1 rows
// are read, and no rows gives an empty string.
QString CsvSignature(const QByteArray& bytes, const CsvLayout& layout) {
    const QList<Row> rows =
        splitRows(DecodeCsv(bytes, layout.encoding), layout.separator, layout.skipRows + 1);
    if (rows.isEmpty())
        return {};
    QString shape = QStringLiteral("%1|").arg(layout.separator.unicode());
    if (layout.skipRows >= 1 && rows.size() >= layout.skipRows) {
        QStringList cells;
        for (const QString& c : rows[layout.skipRows - 1].cells)
            cells.append(folded(c));
        return shape + cells.join(u'|');
    }
    return shape + QStringLiteral("columnas:%1").arg(rows.front().cells.size());
}

// Tries stored layouts newest first and returns the first whose signature, recomputed on these
// bytes with that layout's own encoding, separator and skip count, equals the stored one; text
// FromText cannot read is passed over. A missing table means nothing has been remembered.
std::optional<CsvLayout> RememberedLayout(data::Database& companyDb, const QByteArray& bytes) {
    const auto connection = books::sql::ConnectionOf(companyDb);
    data::Connection& c = *connection;
    if (!c.tableInfo(LayoutsTable))
        return std::nullopt;
    data::Statement st = c.prepare(
        QStringLiteral("SELECT firma, ajustes FROM %1 ORDER BY rowid DESC").arg(LayoutsTable));
    while (st.step()) {
        const QString signature = st.value(0, data::FieldKind::Text).toString();
        const std::optional<CsvLayout> layout =
            CsvLayout::FromText(st.value(1, data::FieldKind::Text).toString());
        if (layout && CsvSignature(bytes, *layout) == signature)
            return layout;
    }
    return std::nullopt;
}

// Creates the table on first use and tells the connection its schema changed before inserting. The
// signature is the primary key, so a layout for the same shape replaces the old row; SQLite gives
// the replacing row a new rowid, which makes it the newest for RememberedLayout.
void RememberLayout(data::Database& companyDb, const QByteArray& bytes, const CsvLayout& layout) {
    const auto connection = books::sql::ConnectionOf(companyDb);
    data::Connection& c = *connection;
    c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (firma TEXT PRIMARY KEY, ajustes TEXT "
                          "NOT NULL)")
               .arg(LayoutsTable));
    c.schemaChanged();
    c.exec(QStringLiteral("INSERT OR REPLACE INTO %1 (firma, ajustes) VALUES (?, ?)")
               .arg(LayoutsTable),
           {CsvSignature(bytes, layout), layout.toText()});
}

} // namespace hacendo::import
