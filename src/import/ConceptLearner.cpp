#include "import/ConceptLearner.h"

#include "books/EntrySql.h"
#include "data/Connection.h"
#include "data/Database.h"
#include "import/StatementBooks.h"
#include "import/TextFolding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace hacendo::import {

namespace {

// The key a word or another feature is looked up by (FNV-1a over its bytes).
constexpr quint64 HashStart = 0xcbf29ce484222325ULL;
constexpr quint64 hashStep(quint64 hash, char c) {
    return (hash ^ uchar(c)) * 0x100000001b3ULL;
}

quint64 keyOfBytes(QByteArrayView bytes) {
    quint64 hash = HashStart;
    for (const char c : bytes)
        hash = hashStep(hash, c);
    return hash;
}

// Calls `use` with each word of the text, folded, as UTF-8, and its key. The text is cut into
// pieces at ASCII bytes that are neither letters nor digits, as the program's folding would cut
// it. A piece of plain ASCII letters (nearly every one) is folded here, straight from its
// bytes; a piece holding any other character goes through the one folding of the program, and
// its words are kept in `pieces` (when given) for the next time the same piece comes.
template <class Use> void eachWord(QByteArrayView utf8, PieceWords* pieces, Use&& use) {
    // Per byte: 0 between words, 1 an ASCII letter, 2 a digit, 4 part of another character
    // (4 also marks a piece to fold the long way).
    static constexpr auto classes = [] {
        std::array<char, 256> table{};
        for (int c = 'a'; c <= 'z'; ++c)
            table[c] = table[c - 'a' + 'A'] = 1;
        for (int c = '0'; c <= '9'; ++c)
            table[c] = 2;
        for (int c = 0x80; c < 0x100; ++c)
            table[c] = 4;
        return table;
    }();
    char buffer[256];
    const char* at = utf8.data();
    const char* const end = at + utf8.size();
    while (at < end) {
        while (at < end && classes[uchar(*at)] == 0)
            ++at;
        const char* const start = at;
        char seen = 0;
        quint64 hash = HashStart;
        qsizetype length = 0;
        while (at < end && classes[uchar(*at)] != 0) {
            const char c = *at++;
            seen |= classes[uchar(c)];
            const char lower = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
            if (length < qsizetype(sizeof buffer)) {
                buffer[length++] = lower;
                hash = hashStep(hash, lower);
            } else {
                seen |= 4; // a word too long for the buffer is folded the long way
            }
        }
        if (seen & 4) {
            const QByteArrayView piece(start, at - start);
            auto foldedWords = [&] {
                QList<QByteArray> words;
                for (const QString& word : Words(QString::fromUtf8(piece)))
                    words.append(word.toUtf8());
                return words;
            };
            QList<QByteArray> words;
            if (!pieces) {
                words = foldedWords();
            } else {
                const QByteArray key = QByteArray::fromRawData(piece.data(), piece.size());
                auto found = pieces->constFind(key);
                if (found == pieces->cend()) {
                    // Pieces that never come back (references, names) must not fill the memory.
                    if (pieces->size() >= 100000)
                        pieces->clear();
                    found = pieces->insert(piece.toByteArray(), foldedWords());
                }
                words = *found;
            }
            for (const QByteArray& word : std::as_const(words))
                use(QByteArrayView(word), keyOfBytes(word));
        } else if (!(seen & 2) && at - start >= 3) {
            use(QByteArrayView(buffer, length), hash);
        }
    }
}

QList<QByteArray> wordsOf(QByteArrayView utf8) {
    QList<QByteArray> words;
    eachWord(utf8, nullptr,
             [&](QByteArrayView word, quint64) { words.append(word.toByteArray()); });
    return words;
}

QList<QByteArray> wordsOf(QStringView text) {
    return wordsOf(QByteArrayView(text.toUtf8()));
}

// Words and the other features never meet: these start with a byte no word holds.
QByteArray kindFeature(books::EntryKind kind) {
    return kind == books::EntryKind::Income ? QByteArrayLiteral("\x01I")
                                            : QByteArrayLiteral("\x01G");
}

// The amount's size in steps of about three times: 1-3 €, 3-10 €, 10-31 €, ...
int amountStepByLog(qint64 cents) {
    return cents <= 0 ? 0 : int(std::floor(2 * std::log10(double(cents))));
}

// The same steps without a logarithm per amount: the first amount of each step, found once by
// the rule itself, so both ways give the same step to every amount.
int amountStep(qint64 cents) {
    static const QList<qint64> firsts = [] {
        QList<qint64> list;
        const qint64 top = std::numeric_limits<qint64>::max();
        for (int step = 1; step <= amountStepByLog(top); ++step) {
            qint64 low = 1, high = top; // the first amount with at least this step
            while (low < high) {
                const qint64 middle = low + (high - low) / 2;
                if (amountStepByLog(middle) >= step)
                    high = middle;
                else
                    low = middle + 1;
            }
            list.append(low);
        }
        return list;
    }();
    if (cents <= 0)
        return 0;
    return int(std::upper_bound(firsts.cbegin(), firsts.cend(), cents) - firsts.cbegin());
}

QByteArray amountFeature(qint64 cents) {
    return QByteArrayLiteral("\x02") + QByteArray::number(amountStep(cents));
}

// Spreads the bits of a key over the table's positions.
quint64 spread(quint64 key) {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    key *= 0xc4ceb9fe1a85ec53ULL;
    return key ^ (key >> 33);
}

quint64 keyOfPair(int feature, int category) {
    return (quint64(quint32(feature)) << 32) | quint32(category);
}

} // namespace

template <class Same> int ConceptLearner::IdTable::find(quint64 key, Same&& same) const {
    if (m_slots.isEmpty())
        return -1;
    const qsizetype mask = m_slots.size() - 1;
    for (qsizetype i = qsizetype(spread(key)) & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.id < 0)
            return -1;
        if (slot.key == key && same(slot.id))
            return slot.id;
    }
}

void ConceptLearner::IdTable::insert(quint64 key, int id) {
    // At most half full, so a search meets an empty slot soon.
    if (2 * (m_used + 1) > m_slots.size()) {
        const QList<Slot> old =
            std::exchange(m_slots, QList<Slot>(std::max<qsizetype>(64, 2 * m_slots.size())));
        m_used = 0;
        for (const Slot& slot : old) {
            if (slot.id >= 0)
                insert(slot.key, slot.id);
        }
    }
    const qsizetype mask = m_slots.size() - 1;
    qsizetype i = qsizetype(spread(key)) & mask;
    while (m_slots[i].id >= 0)
        i = (i + 1) & mask;
    m_slots[i] = {key, id};
    ++m_used;
}

QList<QByteArray> LearnerWords(QByteArrayView utf8) {
    PieceWords pieces;
    QList<QByteArray> words;
    for (int pass = 0; pass < 2; ++pass) { // the second pass takes the pieces as kept
        words.clear();
        eachWord(utf8, &pieces,
                 [&](QByteArrayView word, quint64) { words.append(word.toByteArray()); });
    }
    return words;
}

void ConceptLearner::clear() {
    *this = ConceptLearner();
}

int ConceptLearner::conceptIndex(const QString& code) {
    const auto found = m_conceptIndex.constFind(code);
    if (found != m_conceptIndex.cend())
        return *found;
    const int index = int(m_concepts.size());
    m_concepts.append(code);
    m_conceptIndex.insert(code, index);
    m_documents.append(0);
    m_featureSums.append(0);
    return index;
}

int ConceptLearner::knownFeature(QByteArrayView key) const {
    return m_featureIndex.find(keyOfBytes(key),
                               [&](int id) { return QByteArrayView(m_features[id]) == key; });
}

int ConceptLearner::featureId(QByteArrayView key) {
    return featureId(key, keyOfBytes(key));
}

int ConceptLearner::featureId(QByteArrayView key, quint64 hash) {
    const int found =
        m_featureIndex.find(hash, [&](int id) { return QByteArrayView(m_features[id]) == key; });
    if (found >= 0)
        return found;
    const int id = int(m_counts.size());
    m_features.append(key.toByteArray());
    m_featureIndex.insert(hash, id);
    m_counts.emplace_back();
    return id;
}

void ConceptLearner::learnText(QByteArrayView utf8, books::EntryKind kind, qint64 cents,
                               int category) {
    m_scratch.clear();
    eachWord(utf8, &m_pieces,
             [&](QByteArrayView word, quint64 hash) { m_scratch.append(featureId(word, hash)); });
    if (m_scratch.isEmpty())
        return;
    int& kindId = m_kindIds[kind == books::EntryKind::Income ? 0 : 1];
    if (kindId < 0)
        kindId = featureId(kindFeature(kind));
    m_scratch.append(kindId);
    const int step = amountStep(cents);
    if (step >= m_amountIds.size())
        m_amountIds.resize(step + 1, -1);
    if (m_amountIds[step] < 0)
        m_amountIds[step] = featureId(amountFeature(cents));
    m_scratch.append(m_amountIds[step]);

    ++m_documents[category];
    m_featureSums[category] += m_scratch.size();
    for (const int id : std::as_const(m_scratch)) {
        auto& counts = m_counts[id];
        const quint64 pair = keyOfPair(id, category);
        const int at = m_countIndex.find(pair, [](int) { return true; });
        if (at >= 0) {
            ++counts[at].second;
        } else {
            m_countIndex.insert(pair, int(counts.size()));
            counts.append({category, 1});
        }
    }
    ++m_examples;
}

void ConceptLearner::learn(QStringView text, books::EntryKind kind, qint64 cents,
                           const QString& conceptCode) {
    learnUtf8(QByteArrayView(text.toUtf8()), kind, cents, conceptCode);
}

void ConceptLearner::learnUtf8(QByteArrayView text, books::EntryKind kind, qint64 cents,
                               const QString& conceptCode) {
    const QString code = conceptCode.trimmed();
    if (!code.isEmpty())
        learnText(text, kind, cents, conceptIndex(code));
}

QList<int> ConceptLearner::knownFeatures(const QList<QByteArray>& words, books::EntryKind kind,
                                         qint64 cents, int* knownWords) const {
    QList<int> ids;
    *knownWords = 0;
    for (const QByteArray& word : words) {
        const int found = knownFeature(word);
        if (found >= 0) {
            ids.append(found);
            ++*knownWords;
        }
    }
    for (const QByteArray& key : {kindFeature(kind), amountFeature(cents)}) {
        const int found = knownFeature(key);
        if (found >= 0)
            ids.append(found);
    }
    return ids;
}

ConceptLearner::Guess ConceptLearner::guess(QStringView text, books::EntryKind kind,
                                            qint64 cents) const {
    if (m_concepts.isEmpty())
        return {};
    int knownWords = 0;
    const QList<int> ids = knownFeatures(wordsOf(text), kind, cents, &knownWords);
    if (knownWords == 0)
        return {};
    // Multinomial naive Bayes with add-one smoothing. Every category's score starts from its
    // prior and the smoothing of every feature; only the concepts a feature was seen with
    // gain more from it.
    const qsizetype concepts = m_concepts.size();
    const double vocabulary = double(m_counts.size());
    const double priorBase = std::log(double(m_examples + concepts));
    QList<double> score(concepts);
    for (qsizetype c = 0; c < concepts; ++c) {
        score[c] = std::log(double(m_documents[c] + 1)) - priorBase -
                   double(ids.size()) * std::log(double(m_featureSums[c]) + vocabulary);
    }
    for (const int id : ids) {
        for (const auto& [category, count] : m_counts[id])
            score[category] += std::log(double(count + 1));
    }
    qsizetype best = 0;
    for (qsizetype c = 1; c < concepts; ++c) {
        if (score[c] > score[best])
            best = c;
    }
    // Words every kind of movement carries ("compra", a city) make a likely concept of any text;
    // a guess needs a word of the text that stands for the concept: one the books show with it
    // at least four times in five.
    bool telling = false;
    for (qsizetype i = 0; i < knownWords && !telling; ++i) {
        qint64 all = 0, withBest = 0;
        for (const auto& [category, count] : m_counts[ids[i]]) {
            all += count;
            if (category == best)
                withBest += count;
        }
        telling = withBest * 5 >= all * 4;
    }
    if (!telling)
        return {};
    double sum = 0;
    for (qsizetype c = 0; c < concepts; ++c)
        sum += std::exp(score[c] - score[best]);
    const double confidence = 1.0 / sum;
    if (confidence < Threshold)
        return {QString(), confidence};
    return {m_concepts[best], confidence};
}

void ConceptLearner::train(data::Database& companyDb) {
    clear();
    const auto connection = books::sql::ConnectionOf(companyDb);
    data::Connection& c = *connection;
    // Each stored code is read once: its concept, or -1 for a code that is only blanks.
    QList<QByteArray> codes;
    IdTable codeIndex;
    QList<int> categories;
    auto categoryOf = [&](QByteArrayView bytes) {
        const quint64 hash = keyOfBytes(bytes);
        const int found =
            codeIndex.find(hash, [&](int i) { return QByteArrayView(codes[i]) == bytes; });
        if (found >= 0)
            return categories[found];
        const QString code = QString::fromUtf8(bytes).trimmed();
        codeIndex.insert(hash, int(codes.size()));
        codes.append(bytes.toByteArray());
        categories.append(code.isEmpty() ? -1 : conceptIndex(code));
        return categories.back();
    };
    for (const books::Book book : {books::Book::History, books::Book::Journal}) {
        const QString table = books::TableName(book);
        if (!c.tableInfo(table))
            continue;
        data::Statement st =
            c.prepare(QStringLiteral("SELECT nomconcep, concepto, euro, deb_hab FROM %1")
                          .arg(data::QuoteName(table)));
        while (st.step()) {
            const int category = categoryOf(st.bytes(1));
            if (category < 0)
                continue;
            const books::EntryKind kind =
                books::SummedKind(st.bytes(3)).value_or(books::EntryKind::Expense);
            const qint64 cents = std::llround(std::fabs(st.number(2)) * 100);
            learnText(st.bytes(0), kind, cents, category);
        }
    }
    // The bank's texts of the lines imported, under the category their entries have now.
    if (c.tableInfo(LinesTable) && c.tableInfo(LinksTable)) {
        for (const books::Book book : {books::Book::History, books::Book::Journal}) {
            data::Statement st = c.prepare(
                QStringLiteral("SELECT l.descripcion, a.concepto, l.importe_cent, l.deb_hab FROM "
                               "%1 AS x JOIN %2 AS l ON l.id = x.linea JOIN %3 AS a ON a.apunte "
                               "= x.apunte")
                    .arg(LinksTable, LinesTable, data::QuoteName(books::TableName(book))));
            while (st.step()) {
                learnUtf8(st.bytes(0),
                          books::SummedKind(st.bytes(3)).value_or(books::EntryKind::Expense),
                          st.integer(2), QString::fromUtf8(st.bytes(1)).trimmed());
            }
        }
    }
}

} // namespace hacendo::import
