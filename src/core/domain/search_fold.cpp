/*
 * Folds text by splitting accented letters into a base letter and combining marks, dropping the
 * marks and folding case last; both sides of a comparison must pass through it.
 */
#include "core/domain/search_fold.h"

namespace venquil {

QString foldedForSearch(const QString& text) {
    // Plain ASCII needs no decomposition: only the case.
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        return text.toCaseFolded();
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    // "é" arrives here as "e" followed by a combining accent.
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            folded.append(c);
    return folded.toCaseFolded();
}

} // namespace venquil
