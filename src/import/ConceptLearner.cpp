#include "import/ConceptLearner.h"

#include "books/EntrySql.h"
#include "data/Connection.h"
#include "data/Database.h"
#include "import/StatementBooks.h"
#include "import/TextFolding.h"

#include <cmath>

namespace hacendo::import {

namespace {

// Calls `use` with each word of the text, folded, as UTF-8. Plain ASCII texts (nearly every
// bank text and description) are cut into words straight from their bytes, without making a
// string; any other goes through the one folding of the program.
template <class Use> void eachWord(QByteArrayView utf8, Use&& use) {
    for (const char ch : utf8) {
        if (uchar(ch) >= 0x80) {
            for (const QString& word : Words(QString::fromUtf8(utf8))) {
                const QByteArray bytes = word.toUtf8();
                use(QByteArrayView(bytes));
            }
            return;
        }
    }
    char buffer[256];
    qsizetype start = 0;
    const qsizetype n = utf8.size();
    auto isAlnum = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    while (start < n) {
        while (start < n && !isAlnum(utf8[start]))
            ++start;
        qsizetype end = start;
        bool digit = false;
        while (end < n && isAlnum(utf8[end])) {
            digit = digit || (utf8[end] >= '0' && utf8[end] <= '9');
            ++end;
        }
        if (!digit && end - start >= 3) {
            const qsizetype length = std::min<qsizetype>(end - start, sizeof buffer);
            for (qsizetype i = 0; i < length; ++i) {
                const char c = utf8[start + i];
                buffer[i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
            }
            use(QByteArrayView(buffer, length));
        }
        start = end;
    }
}

QList<QByteArray> wordsOf(QByteArrayView utf8) {
    QList<QByteArray> words;
    eachWord(utf8, [&](QByteArrayView word) { words.append(word.toByteArray()); });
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
int amountStep(qint64 cents) {
    return cents <= 0 ? 0 : int(std::floor(2 * std::log10(double(cents))));
}

QByteArray amountFeature(qint64 cents) {
    return QByteArrayLiteral("\x02") + QByteArray::number(amountStep(cents));
}

} // namespace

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

int ConceptLearner::featureId(QByteArrayView key) {
    const auto found = m_featureIndex.constFind(QByteArray::fromRawData(key.data(), key.size()));
    if (found != m_featureIndex.cend())
        return *found;
    const int id = int(m_counts.size());
    m_featureIndex.insert(key.toByteArray(), id);
    m_counts.emplace_back();
    return id;
}

void ConceptLearner::learnText(QByteArrayView utf8, books::EntryKind kind, qint64 cents,
                               int category) {
    m_scratch.clear();
    eachWord(utf8, [&](QByteArrayView word) { m_scratch.append(featureId(word)); });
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
        auto it = std::find_if(counts.begin(), counts.end(),
                               [&](const auto& c) { return c.first == category; });
        if (it == counts.end())
            counts.append({category, 1});
        else
            ++it->second;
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
        const auto found = m_featureIndex.constFind(word);
        if (found != m_featureIndex.cend()) {
            ids.append(*found);
            ++*knownWords;
        }
    }
    for (const QByteArray& key : {kindFeature(kind), amountFeature(cents)}) {
        const auto found = m_featureIndex.constFind(key);
        if (found != m_featureIndex.cend())
            ids.append(*found);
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
    for (const books::Book book : {books::Book::History, books::Book::Journal}) {
        const QString table = books::TableName(book);
        if (!c.tableInfo(table))
            continue;
        data::Statement st =
            c.prepare(QStringLiteral("SELECT nomconcep, concepto, euro, deb_hab FROM %1")
                          .arg(data::QuoteName(table)));
        QHash<QByteArray, QString> codes; // a category's code read once
        while (st.step()) {
            const QByteArrayView codeBytes = st.bytes(1);
            const QByteArray key = codeBytes.toByteArray();
            auto code = codes.find(key);
            if (code == codes.end())
                code = codes.insert(key, QString::fromUtf8(codeBytes).trimmed());
            const books::EntryKind kind =
                books::SummedKind(st.bytes(3)).value_or(books::EntryKind::Expense);
            const qint64 cents = std::llround(std::fabs(st.number(2)) * 100);
            learnUtf8(st.bytes(0), kind, cents, *code);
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
