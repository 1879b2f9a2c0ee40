/*
 * Normalizes texts for comparison: WithoutAccents strips combining marks, Folded adds case folding
 * on top of that, and Words splits a folded text into the words the suggestions compare.
 */
#include "import/TextFolding.h"

namespace hacendo::import {

QString WithoutAccents(QStringView text) {
    bool ascii = true;
    // Pure ASCII has nothing to strip, so it is returned as a copy without normalizing.
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        return text.toString();
    // Form D splits a letter from its accent, for example "Ñ" into N plus a combining tilde;
    // dropping the non-spacing marks and recomposing to form C then leaves "N".
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_D);
    QString plain;
    plain.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            plain.append(c);
    }
    return plain.normalized(QString::NormalizationForm_C);
}

QString Folded(QStringView text) {
    return WithoutAccents(text).toCaseFolded();
}

} // namespace hacendo::import

namespace hacendo::import {

QStringList Words(QStringView text) {
    const QString folded = Folded(text);
    QStringList words;
    qsizetype start = 0;
    const qsizetype n = folded.size();
    while (start < n) {
        while (start < n && !folded[start].isLetterOrNumber())
            ++start;
        qsizetype end = start;
        bool digit = false;
        while (end < n && folded[end].isLetterOrNumber()) {
            digit = digit || folded[end].isDigit();
            ++end;
        }
        // For example, "Recibo 12/03 LUZ-Ibér" folds to "recibo 12/03 luz-iber" and gives recibo,
        // luz and iber; 12 and 03 are dropped because they hold digits, and a two-letter run would
        // be too short.
        if (!digit && end - start >= 3)
            words.append(folded.mid(start, end - start));
        start = end;
    }
    return words;
}

} // namespace hacendo::import
