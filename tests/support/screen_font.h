#pragma once

// Whether the screens' font draws a text's signs: a sign outside it shows as an empty box (or in another
// font) on the register.

#include "app/theme/venquil_theme.h"
#include "support/qstring_print.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <QStringList>

namespace venquil::testing {

// "U+XXXX in <text>" for every character beyond ASCII of `texts` that the screens' font lacks.
inline QStringList glyphsMissingFromScreenFont(const QStringList& texts) {
    const VenquilTheme theme;
    const QFontMetrics metrics{QFont(theme.fontFamily())};
    QStringList missing;
    for (const QString& text : texts) {
        for (const char32_t codePoint : text.toUcs4()) {
            if (codePoint > 0x7F && !metrics.inFontUcs4(codePoint))
                missing << QStringLiteral("U+%1 in %2").arg(QString::number(codePoint, 16).toUpper(), text);
        }
    }
    return missing;
}

} // namespace venquil::testing
