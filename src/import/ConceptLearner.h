#pragma once

#include "books/Entry.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace hacendo::data {
class Database;
}

namespace hacendo::import {

// The folded words of pieces of text, by the piece's UTF-8 bytes.
using PieceWords = QHash<QByteArray, QList<QByteArray>>;

// The words the learner reads in a UTF-8 text: those of Words, as UTF-8.
QList<QByteArray> LearnerWords(QByteArrayView utf8);

// What the books teach about concepts: a naive Bayes classifier over the words of a text (see
// Words), the kind and the rough size of the amount, learned from entries already classified.
// It guesses only when it is sure enough and a word of the text stands for the concept (the
// books show it with that concept at least four times in five): an unknown payee is left
// without a concept rather than given a likely one.
class ConceptLearner final {
public:
    // Below this share of the belief the guess is left empty.
    static constexpr double Threshold = 0.6;

    struct Guess {
        QString conceptCode; // "" when not sure enough
        double confidence = 0;
    };

    // Learns from every entry of the journal and the history of the company (by its own
    // description) and from every imported line (by the bank's text), under their concepts.
    void train(data::Database& companyDb);
    // Learns one classified text; the amount in cents, positive.
    void learn(QStringView text, books::EntryKind kind, qint64 cents, const QString& conceptCode);
    void learnUtf8(QByteArrayView text, books::EntryKind kind, qint64 cents,
                   const QString& conceptCode);

    Guess guess(QStringView text, books::EntryKind kind, qint64 cents) const;

    qint64 examples() const { return m_examples; }
    void clear();

private:
    // Ids by a 64-bit key, open addressing: the learner looks a word or a (feature, concept)
    // pair up for every text it learns, a million times in a training.
    class IdTable {
    public:
        // The id stored under `key` that `same(id)` accepts; -1 when there is none.
        template <class Same> int find(quint64 key, Same&& same) const;
        // Stores `id` under `key`; the caller has made sure it is not there yet.
        void insert(quint64 key, int id);

    private:
        struct Slot {
            quint64 key = 0;
            int id = -1;
        };
        QList<Slot> m_slots;
        qsizetype m_used = 0;
    };

    // Learns a text's features (its words, its kind, its rough amount) under a concept.
    void learnText(QByteArrayView utf8, books::EntryKind kind, qint64 cents, int category);
    int featureId(QByteArrayView key);               // a new one for a feature not seen before
    int featureId(QByteArrayView key, quint64 hash); // the same, its key's hash known
    int knownFeature(QByteArrayView key) const;      // -1 for a feature never seen
    QList<int> knownFeatures(const QList<QByteArray>& words, books::EntryKind kind, qint64 cents,
                             int* knownWords) const;
    int conceptIndex(const QString& code);

    QStringList m_concepts;
    QHash<QString, int> m_conceptIndex;
    QList<qint64> m_documents;    // per concept: texts learned
    QList<qint64> m_featureSums;  // per concept: features counted
    QList<QByteArray> m_features; // per feature id: its key (a folded word, a kind, an amount)
    IdTable m_featureIndex;       // features by the hash of their key
    // Per feature, the concepts it was seen with and how often.
    QList<QList<std::pair<int, qint64>>> m_counts;
    IdTable m_countIndex; // where a (feature, concept) pair sits in its feature's counts
    qint64 m_examples = 0;
    // The ids of the kinds' and the amounts' features, once known; -1 before.
    int m_kindIds[2] = {-1, -1};
    QList<int> m_amountIds;
    QList<int> m_scratch; // the features of the text being learned
    PieceWords m_pieces;  // the words of the pieces with accents or other letters met so far
};

} // namespace hacendo::import
