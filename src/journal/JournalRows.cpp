#include "journal/JournalRows.h"

#include "books/EntryQueries.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace hacendo::journal {

JournalRows::JournalRows(data::Database& db, int readAhead)
    : m_db(&db), m_readAhead(std::max(readAhead, 1)) {}

std::pair<qint64, qint64> JournalRows::fileVersion() const {
    return books::WriteVersion(*m_db);
}

JournalRows::Change JournalRows::reload(const money::Currency& currency) {
    if (!m_db)
        return {1, m_numbers.count, 0};
    const bool sameCurrency = currency.WorkingCurrency == m_currency.WorkingCurrency &&
                              currency.EuroRate == m_currency.EuroRate;
    m_currency = currency;
    m_amount = regional::NumberFormat(money::AmountFormat(currency));
    const std::pair<qint64, qint64> version = fileVersion();
    if (version == m_readAt) {
        if (!sameCurrency)
            m_blocks.clear();
        return {1, 0, 0};
    }

    Numbers before = std::move(m_numbers);
    m_numbers = {};
    m_blocks.clear();
    try {
        const books::NumberSpan span = books::SpanOfNumbers(*m_db, books::Book::Journal);
        m_numbers.count = int(span.count);
        if (m_numbers.count > 0) {
            // When every number between the lowest and the highest is there, they are all
            // that needs holding.
            m_numbers.top = span.highest;
            m_numbers.dense = m_numbers.top - span.lowest + 1 == m_numbers.count;
            if (!m_numbers.dense) {
                // The rows on show after a reading are the newest; the oldest are read too,
                // so that a change near either end is told as that change alone.
                if (m_numbers.count <= 4 * m_readAhead) {
                    readWhole();
                } else {
                    readMore(true, m_readAhead);
                    readMore(false, m_readAhead);
                }
            }
        }
    } catch (...) {
        m_numbers = std::move(before);
        throw;
    }
    m_readAt = version;
    return difference(before, m_numbers);
}

void JournalRows::readMore(bool fromTheTop, int rows) const {
    Numbers& n = m_numbers;
    // Read by key, between the last numbers read from either end.
    const std::vector<qint64> more = books::NumbersBetween(
        *m_db, books::Book::Journal,
        n.fromBottom.empty() ? std::numeric_limits<qint64>::min() : n.fromBottom.back(),
        n.fromTop.empty() ? std::numeric_limits<qint64>::max() : n.fromTop.back(), fromTheTop,
        rows);
    std::vector<qint64>& list = fromTheTop ? n.fromTop : n.fromBottom;
    list.insert(list.end(), more.begin(), more.end());
    const int read = int(more.size());
    // The ends met, here or because entries were taken away since the count.
    if (read < rows || n.fromTop.size() + n.fromBottom.size() >= size_t(n.count))
        n.whole = true;
}

void JournalRows::readWhole() const {
    Numbers& n = m_numbers;
    // Read off the smallest index and put in order here, the numbers come far quicker than
    // by walking the table itself in key order.
    std::vector<qint64> all = books::EveryNumber(*m_db, books::Book::Journal, n.count);
    // Entries are mostly posted in date order, so the date index mostly gives them in
    // ascending number already.
    if (std::is_sorted(all.begin(), all.end()))
        std::reverse(all.begin(), all.end());
    else
        std::sort(all.begin(), all.end(), std::greater<>());
    n.fromTop = std::move(all);
    n.fromBottom.clear();
    n.whole = true;
}

qint64 JournalRows::number(int i) const {
    Numbers& n = m_numbers;
    if (i < 0 || i >= n.count)
        return 0;
    if (n.dense)
        return n.top - i;
    const int fromEnd = n.count - 1 - i;
    if (!n.whole && m_db && i >= int(n.fromTop.size()) && fromEnd >= int(n.fromBottom.size())) {
        // Read on from the nearer end, at least as many again as that end holds, so that
        // paging through costs one reading per doubling; a row far from both ends has every
        // number read.
        const int top = int(n.fromTop.size()), bottom = int(n.fromBottom.size());
        const bool fromTheTop = i - top <= fromEnd - bottom;
        const int held = fromTheTop ? top : bottom;
        const int wanted =
            std::max((fromTheTop ? i - top : fromEnd - bottom) + RowBlocks::BlockRows, held);
        try {
            if (held + wanted > n.count / 8)
                readWhole();
            else
                readMore(fromTheTop, wanted);
        } catch (const std::exception&) {
            // Asked for from a paint: the row shows empty, and the next reading tries again.
            n.whole = true;
        }
    }
    if (i < int(n.fromTop.size()))
        return n.fromTop[size_t(i)];
    if (fromEnd < int(n.fromBottom.size()))
        return n.fromBottom[size_t(fromEnd)];
    return 0;
}

namespace {

// Two readings of the numbers walked from one end, as far as both know them: `same` rows alike
// from that end, then the rows up to `endBefore` and `endAfter` that one has and the other
// lacks. `restAlike` when what both know after those matches too.
struct Walk {
    int same = 0;
    int endBefore = 0;
    int endAfter = 0;
    bool restAlike = false;
};

template <typename Before, typename After, typename Precedes>
Walk WalkFromOneEnd(Before before, int knownBefore, int countBefore, After after, int knownAfter,
                    int countAfter, Precedes precedes) {
    int i = 0, j = 0;
    while (i < knownBefore && j < knownAfter && before(i) == after(j))
        ++i, ++j;
    Walk walk{i, i, j, false};
    bool matchedSince = false;
    while (i < knownBefore && j < knownAfter) {
        if (before(i) == after(j)) {
            ++i, ++j;
            matchedSince = true;
            continue;
        }
        if (precedes(before(i), after(j)))
            ++i; // taken away
        else
            ++j; // added
        walk.endBefore = i, walk.endAfter = j;
        matchedSince = false;
    }
    walk.restAlike = (walk.endBefore == walk.same && walk.endAfter == walk.same) || matchedSince ||
                     walk.endBefore == countBefore || walk.endAfter == countAfter;
    return walk;
}

} // namespace

JournalRows::Change JournalRows::difference(const Numbers& before, const Numbers& after) {
    const int shorter = std::min(before.count, after.count);
    if (before.dense && after.dense) {
        const int same = before.top == after.top ? shorter : 0;
        const int sameAtEnd =
            before.top - before.count == after.top - after.count ? shorter - same : 0;
        return {1 + same, before.count - same - sameAtEnd, after.count - same - sameAtEnd};
    }
    // Entries are added at the top and taken away anywhere, mostly one at a time: walked from
    // the top, then from the bottom, a change that leaves as many rows after it as before is
    // told as that change alone. The rows past what both readings know are taken as alike
    // then; they are not on show, and every row is read again when drawn.
    const Walk top = WalkFromOneEnd([&](int i) { return before.topAt(i); }, before.knownFromTop(),
                                    before.count, [&](int i) { return after.topAt(i); },
                                    after.knownFromTop(), after.count, std::greater<>());
    if (top.restAlike && before.count - top.endBefore == after.count - top.endAfter)
        return {1 + top.same, top.endBefore - top.same, top.endAfter - top.same};
    const Walk bottom =
        WalkFromOneEnd([&](int k) { return before.bottomAt(k); }, before.knownFromBottom(),
                       before.count, [&](int k) { return after.bottomAt(k); },
                       after.knownFromBottom(), after.count, std::less<>());
    if (bottom.restAlike && before.count - bottom.endBefore == after.count - bottom.endAfter)
        return {1 + before.count - bottom.endBefore, bottom.endBefore - bottom.same,
                bottom.endAfter - bottom.same};
    // Otherwise every row between those known alike at either end changed.
    const int same = std::min(top.same, shorter);
    const int sameAtEnd = std::min(bottom.same, shorter - same);
    return {1 + same, before.count - same - sameAtEnd, after.count - same - sameAtEnd};
}

void JournalRows::forget() {
    m_db = nullptr;
    m_numbers = {};
    m_blocks.clear();
}

int JournalRows::rowCount() const {
    return m_numbers.count;
}

qint64 JournalRows::numberAt(int row) const {
    return number(row - 1);
}

QString JournalRows::text(int row, int col) const {
    if (row < 1 || row > m_numbers.count || col < 0 || col >= books::EntryColumn::Count)
        return {};
    const auto read = [this](int first, std::vector<EntryCells>& rows) {
        return readBlock(first, rows);
    };
    return m_blocks.row(row - 1, m_numbers.count, read)[size_t(col)];
}

// A block of rows in one query over the key.
bool JournalRows::readBlock(int first, std::vector<EntryCells>& rows) const {
    if (!m_db)
        return false;
    const int last = first + int(rows.size()) - 1;
    try {
        int i = first;
        const auto fill = [&](const books::Entry& entry) {
            // Entries written since the numbers were read are left for the next reading.
            while (i <= last && number(i) > entry.number)
                ++i;
            if (i > last || number(i) != entry.number)
                return;
            WriteEntryCells(rows[size_t(i - first)], entry, m_currency, m_amount, m_date);
            ++i;
        };
        books::ForEachEntryNumbered(*m_db, books::Book::Journal, number(first), number(last), fill);
    } catch (const std::exception&) {
        // Drawn from a paint: a file that cannot be read shows empty rows, and the block is
        // tried again next time.
        return false;
    }
    return true;
}

} // namespace hacendo::journal
