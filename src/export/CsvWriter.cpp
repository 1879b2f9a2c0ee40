/*
 * Writes a table as CSV text. BufferedFile gathers the bytes of each line and hands them to the
 * file, and CsvWriter turns each row's cells into one line through it. begin opens the file and
 * writes the byte order mark and the heading row, row appends one line per call, and finish
 * flushes and closes. MakeCsvWriter returns the writer behind the TableWriter interface. Texts a
 * spreadsheet would take for formulas are quoted behind an apostrophe, and numbers and dates use
 * fixed patterns rather than what a grid displays.
 */
#include "data/Regional.h"
#include "export/TableWriter.h"

#include <array>
#include <optional>

namespace hacendo::exporting {

// An empty buffer counts as written. Otherwise the buffer is emptied whether or not the write was
// whole, so the same bytes are never written twice.
bool BufferedFile::flush() {
    if (m_buffer.isEmpty())
        return true;
    const bool written = m_file.write(m_buffer) == m_buffer.size();
    m_buffer.clear();
    return written;
}

// The file is closed even when a flush failed. The result is true only when both flushes succeeded
// and the file reports no error afterwards.
bool BufferedFile::close() {
    const bool flushed = flush() && m_file.flush();
    m_file.close();
    return flushed && m_file.error() == QFileDevice::NoError;
}

namespace {

// A spreadsheet takes a cell that starts with one of these for a formula. Descriptions come
// from bank statements too, so such a text is written behind an apostrophe, which keeps it
// text when the file is opened.
bool LooksLikeFormula(const QString& text) {
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    if (first != u'=' && first != u'+' && first != u'-' && first != u'@' && first != u'\t' &&
        first != u'\r')
        return false;
    // "-12,50" or "+3" typed as a text is still a number, not a formula.
    return !regional::IsNumeric(text);
}

class CsvWriter final : public TableWriter {
public:
    // With a comma as the regional decimal sign, as in "12,50", cells are split by semicolons so
    // that numbers need no quotes; otherwise they are split by commas.
    explicit CsvWriter(const QString& path)
        : m_file(path), m_separator(regional::Current().decimal == u',' ? ';' : ','),
          m_date(u"dd/mm/yyyy") {}

    bool begin(const Table& table) override {
        if (!m_file.open()) {
            m_error = m_file.errorString();
            return false;
        }
        // The UTF-8 byte order mark goes first, ahead of any heading, and marks the bytes that
        // follow as UTF-8.
        m_file.buffer().append("\xEF\xBB\xBF");
        Row headings;
        headings.reserve(size_t(table.headings.size()));
        for (const QString& heading : table.headings)
            headings.push_back(Cell::Text(heading));
        // The headings go through row(), so they are quoted and escaped like any other text.
        return row(headings);
    }

    bool row(const Row& row) override {
        QByteArray& out = m_file.buffer();
        for (size_t i = 0; i < row.size(); ++i) {
            if (i > 0)
                out.append(m_separator);
            const Cell& cell = row[i];
            // An empty cell, or a date that is not valid, writes nothing between its separators,
            // so every line keeps the same count of fields.
            switch (cell.kind) {
            case Cell::Kind::Empty:
                break;
            case Cell::Kind::Text:
                text(out, cell.text);
                break;
            case Cell::Kind::Number:
                out.append(numberFormat(cell.decimals)(cell.number).toUtf8());
                break;
            case Cell::Kind::Date:
                if (cell.date.isValid())
                    out.append(m_date(cell.date).toUtf8());
                break;
            }
        }
        out.append("\r\n");
        if (!m_file.spill()) {
            m_error = m_file.errorString();
            return false;
        }
        return true;
    }

    bool finish() override {
        if (!m_file.close()) {
            m_error = m_file.errorString();
            return false;
        }
        return true;
    }

private:
    void text(QByteArray& out, const QString& text) const {
        const bool formula = LooksLikeFormula(text);
        // A formula-like text is always quoted, so its apostrophe sits inside the quotes: =A1 is
        // written as "'=A1".
        bool quoted = formula;
        for (QChar c : text) {
            if (c == QChar::fromLatin1(m_separator) || c == u'"' || c == u'\n' || c == u'\r') {
                quoted = true;
                break;
            }
        }
        if (!quoted) {
            out.append(text.toUtf8());
            return;
        }
        out.append('"');
        if (formula)
            out.append('\'');
        QByteArray bytes = text.toUtf8();
        // Quotes inside the text are doubled: say "hi" is written as "say ""hi""".
        bytes.replace("\"", "\"\"");
        out.append(bytes);
        out.append('"');
    }

    // Plain digits, the regional decimal separator and no thousands groups: a number a
    // spreadsheet reads as a number.
    const regional::NumberFormat& numberFormat(int decimals) {
        // Decimals outside 0 to 9 are clamped, so -1 gives the pattern "0" and 12 gives nine
        // decimals. Each pattern is built on first use and kept for later cells.
        const int d = std::clamp(decimals, 0, int(m_numbers.size()) - 1);
        if (!m_numbers[size_t(d)]) {
            QString pattern = QStringLiteral("0");
            if (d > 0)
                pattern += u'.' + QString(d, u'0');
            m_numbers[size_t(d)].emplace(pattern);
        }
        return *m_numbers[size_t(d)];
    }

    BufferedFile m_file;
    char m_separator;
    regional::DateFormat m_date;
    // One cached format per count of decimals, indexed by that count.
    std::array<std::optional<regional::NumberFormat>, 10> m_numbers;
};

} // namespace

std::unique_ptr<TableWriter> MakeCsvWriter(const QString& path) {
    return std::make_unique<CsvWriter>(path);
}

} // namespace hacendo::exporting
