/*
 * Turns a table's data into the short text lines of its tile and reads and writes the list of
 * fields that selects them. The parsed list goes to kiesTafelRegels, which asks tekstVoor for each
 * field's text in list order and skips fields that have none. Durations are measured against the
 * `now` passed in, so the same input gives the same lines.
 */
#include "core/settings/venquil_pos_table_tile_fields.h"

#include <QStringList>

#include <algorithm>

namespace venquil {

namespace {

constexpr std::size_t kMaxTileLines = 3;

// "€ 12,50"; a negative amount keeps its minus sign after "€ " ("€ -0,05").
QString euroText(qint64 cents) {
    // The sign is split off first because integer division would lose it: -5 / 100 is 0 and the
    // remainder is -5. With the magnitude 5, the parts are "0" and "05", giving "€ -0,05".
    const bool negative = cents < 0;
    const qint64 magnitude = negative ? -cents : cents;
    return QStringLiteral("€ ") + (negative ? QStringLiteral("-") : QString()) +
           QString::number(magnitude / 100) + QLatin1Char(',') +
           QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

std::optional<QString> tekstVoor(PosTableTileField field, const TafelRegelGegevens& g, const QDateTime& now) {
    // Name, balance and both durations need an occupied table; the seat count and the printed-bill
    // line do not look at bezet.
    switch (field) {
    case PosTableTileField::plaatsen:
        if (g.plaatsen > 0)
            return QString::number(g.plaatsen) + QStringLiteral(" pers.");
        return std::nullopt;
    case PosTableTileField::klantnaam:
        if (!g.bezet || !g.klantnaam)
            return std::nullopt;
        // A name of only blanks becomes an empty text here, which kiesTafelRegels then drops.
        return g.klantnaam->trimmed();
    case PosTableTileField::saldo:
        if (!g.bezet)
            return std::nullopt;
        // With 1250 cents open of 3000 this gives "€ 12,50 van € 30,00"; without a part payment
        // only the open amount is shown.
        if (g.deelsBetaald)
            return euroText(g.openstaandCents) + QStringLiteral(" van ") + euroText(g.totaalCents);
        return euroText(g.openstaandCents);
    case PosTableTileField::duur:
        if (!g.bezet || !g.geopendOp)
            return std::nullopt;
        return formatteerTafelDuur(std::chrono::milliseconds(g.geopendOp->msecsTo(now)));
    case PosTableTileField::laatsteActiviteit:
        if (!g.bezet || !g.laatsteActiviteitOp)
            return std::nullopt;
        return formatteerTafelDuur(std::chrono::milliseconds(g.laatsteActiviteitOp->msecsTo(now))) +
               QStringLiteral(" geleden");
    case PosTableTileField::rekening:
        if (g.rekeningGeprint)
            return QStringLiteral("Rekening geprint");
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::vector<PosTableTileField> defaultPosTableTileFields() {
    return {PosTableTileField::klantnaam, PosTableTileField::saldo, PosTableTileField::duur};
}

std::vector<PosTableTileField> parseTafelVelden(const std::optional<QString>& text) {
    if (!text)
        return defaultPosTableTileFields();
    const QString trimmed = text->trimmed();
    std::vector<PosTableTileField> fields;
    // An empty stored text is a deliberate empty list, so the tile shows no lines; only an absent
    // text selects the defaults.
    if (trimmed.isEmpty())
        return fields;
    for (const QString& part : trimmed.split(QLatin1Char(','))) {
        const auto field = parseEnum<PosTableTileField>(part.trimmed());
        // For "saldo, duur,saldo,x" the result is saldo, duur. A text with only unknown names
        // gives an empty list, not the defaults.
        if (field && std::find(fields.begin(), fields.end(), *field) == fields.end())
            fields.push_back(*field);
    }
    return fields;
}

QString serialiseerTafelVelden(const std::vector<PosTableTileField>& fields) {
    QStringList names;
    for (const PosTableTileField field : fields)
        names.append(toString(field));
    return names.join(QLatin1Char(','));
}

std::vector<TafelRegel> kiesTafelRegels(const TafelRegelGegevens& gegevens,
                                        const std::vector<PosTableTileField>& fields, const QDateTime& now) {
    std::vector<TafelRegel> lines;
    for (const PosTableTileField field : fields) {
        // The limit counts lines produced, not fields tried, so a fourth field can still appear
        // when an earlier one has no text.
        if (lines.size() >= kMaxTileLines)
            break;
        const auto text = tekstVoor(field, gegevens, now);
        if (text && !text->isEmpty())
            lines.push_back({*text});
    }
    return lines;
}

QString formatteerTafelDuur(std::chrono::milliseconds duration) {
    // The cast drops the remainder, so 59 minutes 59 seconds is "59m" and 65 minutes is "1u 5m". A
    // negative duration, from a start time later than `now`, falls under the first test and reads
    // "net".
    const qint64 minutes = std::chrono::duration_cast<std::chrono::minutes>(duration).count();
    if (minutes < 1)
        return QStringLiteral("net");
    if (minutes < 60)
        return QString::number(minutes) + QLatin1Char('m');
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (rest == 0)
        return QString::number(hours) + QLatin1Char('u');
    return QString::number(hours) + QStringLiteral("u ") + QString::number(rest) + QLatin1Char('m');
}

} // namespace venquil
