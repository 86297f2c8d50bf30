/*
 * Checks and converts the content of an article between three forms: sync message, stored amount
 * in a base unit, and text typed in the dialog. Both ways in, inhoudUitSyncBericht and
 * leesInhoudInvoer, accept whole amounts from 1 to maxHoeveelheid in "g", "ml" or "st".
 * inhoudVoorInvoer goes the other way and picks the unit and text to show. All arithmetic on typed
 * text is done in integers, so no rounding can slip in.
 */
#include "core/domain/catalogue/artikel_inhoud.h"

#include <QRegularExpression>

#include <cmath>

namespace venquil {

namespace {

constexpr qint64 maxHoeveelheid = 1000000;

// An integer, or a finite number without fraction taken as that integer. Numbers far outside the valid range
// of a content are not converted at all (they would be refused anyway).
std::optional<qint64> integerOf(const Json& value) {
    // Must come before the signed test, because is_number_integer is also true for unsigned values
    // and a very large one would not fit in qint64.
    if (value.is_number_unsigned())
        return value.get<quint64>() <= static_cast<quint64>(maxHoeveelheid)
                   ? std::optional<qint64>(static_cast<qint64>(value.get<quint64>()))
                   : std::nullopt;
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // The bound keeps the cast below within qint64. 1500.0 is read as 1500, while 1500.5 gives
        // none.
        if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 1e15)
            return std::nullopt;
        return static_cast<qint64>(number);
    }
    return std::nullopt;
}

InhoudInvoerUitkomst fout(const QString& text) {
    return {text, std::nullopt, std::nullopt};
}

// amount ÷ factor with a decimal comma and no trailing zeros: 1500/1000 → "1,5", 1050 → "1,05", 2000 → "2".
QString decimaleKommaTekst(qint64 amount, qint64 factor) {
    const QString whole = QString::number(amount / factor);
    const qint64 remainder = amount % factor;
    if (remainder == 0)
        return whole;
    // The number of zeros in the factor, which must be a power of ten: 1000 gives 3. Padding to
    // that width keeps the leading zeros, so 1050 has the remainder "050" and not "50".
    const int places = static_cast<int>(QString::number(factor).size()) - 1;
    QString digits = QStringLiteral("%1").arg(remainder, places, 10, QLatin1Char('0'));
    // Ends before the text is empty, because the remainder is not zero here.
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    return whole + QLatin1Char(',') + digits;
}

} // namespace

QString inhoudEenheidLabel(InhoudInvoerEenheid eenheid) {
    switch (eenheid) {
    case InhoudInvoerEenheid::gram:
        return QStringLiteral("g");
    case InhoudInvoerEenheid::kilogram:
        return QStringLiteral("kg");
    case InhoudInvoerEenheid::milliliter:
        return QStringLiteral("ml");
    case InhoudInvoerEenheid::centiliter:
        return QStringLiteral("cl");
    case InhoudInvoerEenheid::liter:
        return QStringLiteral("l");
    case InhoudInvoerEenheid::stuks:
        return QStringLiteral("stuks");
    }
    return {};
}

QString inhoudEenheidBasis(InhoudInvoerEenheid eenheid) {
    switch (eenheid) {
    case InhoudInvoerEenheid::gram:
    case InhoudInvoerEenheid::kilogram:
        return QStringLiteral("g");
    case InhoudInvoerEenheid::milliliter:
    case InhoudInvoerEenheid::centiliter:
    case InhoudInvoerEenheid::liter:
        return QStringLiteral("ml");
    case InhoudInvoerEenheid::stuks:
        return QStringLiteral("st");
    }
    return {};
}

qint64 inhoudEenheidFactor(InhoudInvoerEenheid eenheid) {
    switch (eenheid) {
    case InhoudInvoerEenheid::kilogram:
    case InhoudInvoerEenheid::liter:
        return 1000;
    case InhoudInvoerEenheid::centiliter:
        return 10;
    case InhoudInvoerEenheid::gram:
    case InhoudInvoerEenheid::milliliter:
    case InhoudInvoerEenheid::stuks:
        return 1;
    }
    return 1;
}

bool isGeldigeArtikelInhoud(std::optional<qint64> hoeveelheid, const std::optional<QString>& eenheid) {
    if (!hoeveelheid && !eenheid)
        return true;
    // An amount without a unit, or a unit without an amount, is not valid content.
    if (!hoeveelheid || !eenheid)
        return false;
    return *hoeveelheid >= 1 && *hoeveelheid <= maxHoeveelheid &&
           (*eenheid == QLatin1String("g") || *eenheid == QLatin1String("ml") ||
            *eenheid == QLatin1String("st"));
}

std::optional<ArtikelInhoud> inhoudUitSyncBericht(const Json& message) {
    if (!message.is_object())
        return std::nullopt;
    const auto amount = message.find("contentAmount");
    const auto unit = message.find("contentUnit");
    // A missing key means the message does not speak about content, while two nulls clear it. A
    // null beside a real value falls through to the checks below and gives none.
    if (amount == message.end() || unit == message.end())
        return std::nullopt;
    if (amount->is_null() && unit->is_null())
        return ArtikelInhoud{};
    const std::optional<qint64> hoeveelheid = integerOf(*amount);
    if (!hoeveelheid || !unit->is_string())
        return std::nullopt;
    const QString eenheid = unit->get<QString>();
    if (!isGeldigeArtikelInhoud(hoeveelheid, eenheid))
        return std::nullopt;
    return ArtikelInhoud{hoeveelheid, eenheid};
}

std::optional<SchaplabelWaarde> schaplabelUitSyncBericht(const Json& message) {
    if (!message.is_object())
        return std::nullopt;
    const auto flag = message.find("shelfLabel");
    if (flag == message.end())
        return std::nullopt;
    if (flag->is_null())
        return SchaplabelWaarde{};
    if (flag->is_boolean())
        return SchaplabelWaarde{flag->get<bool>()};
    // A value of another type is treated like a missing key, so the caller sees no new flag.
    return std::nullopt;
}

InhoudInvoerWeergave inhoudVoorInvoer(std::optional<qint64> hoeveelheid,
                                      const std::optional<QString>& eenheid) {
    // Absent or invalid stored content shows as an empty field in grams.
    if (!hoeveelheid || !eenheid || !isGeldigeArtikelInhoud(hoeveelheid, eenheid))
        return {InhoudInvoerEenheid::gram, QString()};
    InhoudInvoerEenheid klein = InhoudInvoerEenheid::stuks;
    std::optional<InhoudInvoerEenheid> groot;
    if (*eenheid == QLatin1String("g")) {
        klein = InhoudInvoerEenheid::gram;
        groot = InhoudInvoerEenheid::kilogram;
    } else if (*eenheid == QLatin1String("ml")) {
        klein = InhoudInvoerEenheid::milliliter;
        groot = InhoudInvoerEenheid::liter;
    }
    // The large unit is used only for multiples of 10, which keeps the text to two decimals: 1500
    // g shows as "1,5" kilogram, but 1505 g as "1505" gram. Pieces have no large unit.
    if (groot && *hoeveelheid >= inhoudEenheidFactor(*groot) && *hoeveelheid % 10 == 0)
        return {*groot, decimaleKommaTekst(*hoeveelheid, inhoudEenheidFactor(*groot))};
    return {klein, QString::number(*hoeveelheid)};
}

InhoudInvoerUitkomst leesInhoudInvoer(const QString& tekst, InhoudInvoerEenheid eenheid) {
    QString text = tekst.trimmed();
    // Spaces inside the number go too, so "1 500" is read as 1500.
    text.remove(QLatin1Char(' '));
    if (text.isEmpty())
        return {};

    // Either side of the separator may be missing, as in ",5" or "5,"; a lone separator is refused
    // below. A dot is also a decimal mark, so "1.500" means 1,5.
    static const QRegularExpression pattern(QStringLiteral("^(\\d*)(?:[.,](\\d*))?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    QString whole = match.captured(1);
    QString fraction = match.captured(2);
    if (!match.hasMatch() || (whole.isEmpty() && fraction.isEmpty()))
        return fout(QStringLiteral("Alleen cijfers en één komma, bijvoorbeeld 1,5."));

    // Zeros without value go first, so that the length checks below count only digits that matter:
    // "1,5000" keeps one decimal.
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    while (whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    // Seven digits times the largest factor, 1000, fits easily in qint64; the exact limit is
    // tested further on.
    if (whole.size() > 7)
        return fout(QStringLiteral("Die inhoud is te groot."));

    const qint64 factor = inhoudEenheidFactor(eenheid);
    // The largest factor has three zeros, so a fourth significant decimal can never give a whole
    // base unit.
    if (fraction.size() <= 3) {
        qint64 scale = 1;
        for (qsizetype i = 0; i < fraction.size(); ++i)
            scale *= 10;
        const qint64 fractionValue = fraction.isEmpty() ? 0 : fraction.toLongLong();
        // Example in centiliters, factor 10: "1,5" has scale 10 and 50 divides evenly, giving 10 +
        // 5 = 15 ml. "1,25" has scale 100 and 250 does not, so it ends in the error below.
        if ((fractionValue * factor) % scale == 0) {
            const qint64 amount =
                (whole.isEmpty() ? 0 : whole.toLongLong()) * factor + fractionValue * factor / scale;
            if (amount < 1)
                return fout(QStringLiteral("De inhoud moet groter dan 0 zijn."));
            if (amount > maxHoeveelheid)
                return fout(QStringLiteral("Die inhoud is te groot."));
            return {std::nullopt, amount, inhoudEenheidBasis(eenheid)};
        }
    }

    // Reached only when the amount is not whole in the base unit.
    const QString basis = inhoudEenheidBasis(eenheid);
    if (basis == QLatin1String("g"))
        return fout(QStringLiteral("Dat komt niet uit op hele grammen."));
    if (basis == QLatin1String("ml"))
        return fout(QStringLiteral("Dat komt niet uit op hele milliliters."));
    return fout(QStringLiteral("Stuks zijn hele aantallen."));
}

} // namespace venquil
