#pragma once

// The fixed-width plain text of an X, Z or location report, built from its payload. Pure: reads the
// payload defensively (a missing or odd key makes its line fall back, never fails) and returns one text
// whose every line ends with "\n". Widths count UTF-16 code units.

#include "core/json/qt_json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace venquil {

class PosReportPlainTextBuilder {
public:
    // A line that begins with it is an emphasised title on the thermal printer.
    static const QString& emphasisMarker();

    static QString build(const QString& footer, const Json& payload, const QString& reportId,
                         const QString& title, bool emphasizeTitle = false,
                         const std::optional<QString>& payloadHash = std::nullopt);

    // The line helpers, public for their tests.
    static int _charsPerLine(const Json& payload);
    static QString _centsToComma(qint64 cents);
    static QString _money(const Json* value);
    static QString _labelValue(const QString& label, const QString& value, int width);
    static QString _padRight(const QString& text, int n);
    static QString _padLeft(const QString& text, int n);
    static QString _formatQty(const Json* quantity, bool isWeightBased);
    static QString _nameQtyAmount(const QString& name, const Json* quantity, const Json* amount, int width,
                                  bool isWeightBased = false);
    static QString _nameOr(const Json* value, const QString& fallback);
    static QString _dateTime(const Json* value);
    static QStringList _wrap(const QString& text, int width);
    static QStringList _wrapCenter(const QString& text, int width);
    static QStringList _centeredBrandLines(const Json* lines, int width);
};

} // namespace venquil
