/*
 * Adds up sale receipts of several registers into one report payload.
 * buildLocatieZPayloadUitBonnen goes through the receipts once and collects totals, tax rates,
 * revenue groups, articles, payments and registers side by side, then writes them out after the
 * loop. Deposits and gift cards are taken out of the turnover and reported on their own. The lz
 * helpers read the JSON leniently: a missing or mistyped field becomes zero, an empty text or a
 * null value, so one odd receipt does not stop the report.
 */
#include "core/use_cases/reports/locatie_z_payload.h"

#include "core/domain/sales/tax_amount_math.h"

#include <algorithm>
#include <cmath>

namespace venquil {

namespace locatie_z_payload_detail {

// Fractions are cut towards zero, so 12.9 gives 12 and -12.9 gives -12. Texts, booleans, null and
// non-finite numbers give 0.
qint64 lzInt(const Json& value) {
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number()) {
        const double number = value.get<double>();
        return std::isfinite(number) ? static_cast<qint64>(std::trunc(number)) : 0;
    }
    return 0;
}

qint64 lzIntAt(const Json& map, const char* key) {
    if (!map.is_object())
        return 0;
    const auto found = map.find(key);
    return found == map.end() ? 0 : lzInt(*found);
}

// Used for quantities, which may be fractions and so must not pass through lzInt.
double lzDoubleAt(const Json& map, const char* key) {
    if (!map.is_object())
        return 0;
    const auto found = map.find(key);
    return found != map.end() && found->is_number() ? found->get<double>() : 0.0;
}

// The text form: a text as it is, a number or boolean as written, absent or null as `fallback`.
QString lzText(const Json& map, const char* key, const QString& fallback = {}) {
    if (!map.is_object())
        return fallback;
    const auto found = map.find(key);
    if (found == map.end() || found->is_null())
        return fallback;
    if (found->is_string())
        return found->get<QString>();
    return QString::fromStdString(found->dump());
}

// A key that holds null counts as absent, the same as in lzText.
bool lzHas(const Json& map, const char* key) {
    return map.is_object() && map.contains(key) && !map.at(key).is_null();
}

// Returns a reference into `map`, or to one shared null value when the key is absent. The map must
// outlive the result; the static keeps the fallback valid after the return.
const Json& lzAt(const Json& map, const char* key) {
    static const Json none;
    if (!map.is_object())
        return none;
    const auto found = map.find(key);
    return found == map.end() ? none : *found;
}

// The running figures of one register while the receipts are read, turned into a "perKassa" row at
// the end.
struct Kassa {
    qint64 count = 0;
    qint64 grossCents = 0;
    QString label;
};

} // namespace locatie_z_payload_detail

using namespace locatie_z_payload_detail;

// Qt keeps no microseconds, so the three extra digits never apply.
QString locatieUtcText(const QDateTime& time) {
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

// QString::number writes a decimal point whatever the locale, so 550 gives "5.50%" everywhere.
QString _percentLabel(qint64 basisPoints) {
    return QString::number(static_cast<double>(basisPoints) / 100.0, 'f', 2) + QLatin1Char('%');
}

QMap<QString, qint64> _buitenBtwBasisPerTarief(const Json& lines) {
    QMap<QString, qint64> out;
    if (!lines.is_array())
        return out;
    for (const Json& line : lines) {
        if (!line.is_object())
            continue;
        const QString type = lzText(line, "lineType");
        if (type != QLatin1String("deposit") && type != QLatin1String("gift_card"))
            continue;
        // The tax loop in buildLocatieZPayloadUitBonnen builds the same key, with the same
        // "unknown" fallback, to look these sums up. If the two differ, nothing is subtracted
        // there. Two deposit lines of 25 and 15 at rate "r1" and 2100 give "r1|2100" = 40.
        const QString key = lzText(line, "taxRateId", QStringLiteral("unknown")) + QLatin1Char('|') +
                            QString::number(lzIntAt(line, "taxRatePercentBasisPoints"));
        out[key] += lzIntAt(line, "totalCents");
    }
    return out;
}

Json buildLocatieZPayloadUitBonnen(const Json& base, const QDateTime& reportTime,
                                   const QMap<QString, QString>& revenueGroupNames,
                                   const std::vector<Json>& receipts,
                                   const QSet<QString>& onlineDeviceLabelsOfIds) {
    Json btwRows = Json::object();
    Json groupRows = Json::object();
    Json paymentRows = Json::object();
    Json paymentTotals = Json::object();
    Json articleRows = Json::object();
    // Keeps the registers in the order of their first receipt, since a QMap sorts by key.
    std::vector<QString> deviceOrder;
    QMap<QString, Kassa> kassas;
    qint64 incl = 0, btw = 0, giftCards = 0, statiegeld = 0, change = 0, tip = 0, rounding = 0;
    std::optional<Json> header, format;
    std::optional<QDateTime> earliest;

    for (const Json& receipt : receipts) {
        const QString deviceId = lzText(receipt, "sourceDeviceId");
        const Json& payloadValue = lzAt(receipt, "receiptPayload");
        // A receipt without a usable payload continues with an empty object. It still counts as a
        // sale and for its register, but adds no tax rows, lines or payments.
        const Json p = payloadValue.is_object() ? payloadValue : Json::object();
        // The first receipt with a header object supplies it for the whole report; the format
        // below is chosen separately and may come from another receipt.
        if (!header && lzAt(p, "header").is_object())
            header = p.at("header");
        if (!format && lzAt(p, "format").is_object())
            format = p.at("format");
        const QDateTime created = QDateTime::fromString(lzText(receipt, "createdAt"), Qt::ISODateWithMs);
        // An unreadable time is left out of the comparison, so it cannot become the start of the
        // period.
        if (created.isValid() && (!earliest || created < *earliest))
            earliest = created;

        qint64 amount = 0;
        if (lzAt(p, "totals").is_object()) {
            amount = lzIntAt(p.at("totals"), "totalCents");
            incl += amount;
            btw += lzIntAt(p.at("totals"), "taxCents");
        } else {
            // Without totals, the amount on the receipt itself counts as turnover and no tax is
            // added for it.
            amount = lzIntAt(receipt, "totalCents");
            incl += amount;
        }

        const Json& labelValue = lzAt(receipt, "deviceLabel");
        QString label = labelValue.is_string() ? labelValue.get<QString>().trimmed() : QString();
        // A missing or blank label falls back to the device id, and without an id to "Kassa".
        if (label.isEmpty())
            label = deviceId.isEmpty() ? QStringLiteral("Kassa") : deviceId;
        // This test must come before kassas[deviceId], which inserts the entry; afterwards the
        // register would never look new.
        if (!kassas.contains(deviceId))
            deviceOrder.push_back(deviceId);
        Kassa& kassa = kassas[deviceId];
        kassa.count += 1;
        // The register's figure is the full receipt amount. Deposits and gift cards are taken out
        // of `incl` further on but not out of this, so the register rows can add up to more than
        // the reported turnover.
        kassa.grossCents += amount;
        kassa.label = label;

        // With this flag the tax bases already leave out deposits and gift cards, so the empty map
        // prevents subtracting them twice. Anything other than a real boolean true means they are
        // still included.
        const bool excludes =
            lzAt(p, "taxesExcludeOutOfScope").is_boolean() && p.at("taxesExcludeOutOfScope").get<bool>();
        const QMap<QString, qint64> outOfScope =
            excludes ? QMap<QString, qint64>() : _buitenBtwBasisPerTarief(lzAt(p, "lines"));

        if (lzAt(p, "taxes").is_array()) {
            for (const Json& tax : p.at("taxes")) {
                if (!tax.is_object())
                    continue;
                const bool hasRate = lzHas(tax, "taxRateId");
                const QString rateKey = lzText(tax, "taxRateId", QStringLiteral("unknown"));
                const qint64 bp = lzIntAt(tax, "taxRatePercentBasisPoints");
                const qint64 baseCents = lzIntAt(tax, "baseCents");
                const qint64 out = outOfScope.value(rateKey + QLatin1Char('|') + QString::number(bp), 0);
                const Json& taxValue = lzAt(tax, "taxCents");
                // Skips a row without a rate id that has no tax and whose base consists wholly of
                // deposits and gift cards: base 500 with 500 out of scope would leave an empty
                // "unknown" rate in the report.
                if (!hasRate && baseCents == out && (!taxValue.is_number() || lzInt(taxValue) == 0))
                    continue;
                const std::string key = rateKey.toStdString();
                if (!btwRows.contains(key))
                    btwRows[key] = Json{{"displayName", "BTW"},
                                        {"percentLabel", _percentLabel(bp)},
                                        {"grondslagExclCents", 0},
                                        {"btwCents", 0},
                                        {"totaalInclCents", 0}};
                Json& row = btwRows[key];
                const qint64 taxCents = lzInt(taxValue);
                // With base 1040, of which 40 is out of scope, and 210 tax, the row grows by 1000
                // net, 210 tax and 1210 inclusive.
                row["grondslagExclCents"] = row["grondslagExclCents"].get<qint64>() + baseCents - out;
                row["btwCents"] = row["btwCents"].get<qint64>() + taxCents;
                row["totaalInclCents"] = row["totaalInclCents"].get<qint64>() + baseCents - out + taxCents;
            }
        }

        if (lzAt(p, "lines").is_array()) {
            for (const Json& line : p.at("lines")) {
                if (!line.is_object())
                    continue;
                const QString type = lzText(line, "lineType");
                const qint64 net = lzIntAt(line, "totalCents");
                const double qty = lzDoubleAt(line, "quantity");
                const qint64 bp = lzIntAt(line, "taxRatePercentBasisPoints");
                const qint64 unit = lzIntAt(line, "unitPriceCents");
                qint64 vat = 0;
                // Whether the unit price includes tax is worked out from the line. Unit 100 times
                // 2 equals a line total of 200, so the price is net and tax is put on top: 42 at
                // 2100. Unit 121 times 2 is 242, which differs from 200, so the tax is taken out
                // of 242: again 42. A line without a positive rate has no tax.
                if (bp > 0) {
                    const auto gross = static_cast<qint64>(std::round(static_cast<double>(unit) * qty));
                    vat = net == gross ? TaxAmountMath::taxCentsFromNetTaxableBase(net, bp)
                                       : TaxAmountMath::taxCentsFromGrossInclusiveLine(gross, bp);
                }
                // The conditional picks which counter to raise. The line then leaves the turnover
                // and its tax, and the continue keeps it out of the revenue groups and the
                // articles.
                if (type == QLatin1String("deposit") || type == QLatin1String("gift_card")) {
                    (type == QLatin1String("gift_card") ? giftCards : statiegeld) += net + vat;
                    btw -= vat;
                    incl -= net + vat;
                    continue;
                }
                QString group = lzText(line, "revenueGroupId").trimmed();
                if (group.isEmpty())
                    group = QStringLiteral("unknown");
                const std::string groupKey = group.toStdString();
                if (!groupRows.contains(groupKey)) {
                    // The name comes from the given map if it knows the id. Otherwise a line
                    // without a group shows "(onbekend)", and an id that the map lacks is shown as
                    // it is.
                    const QString name = revenueGroupNames.contains(group)   ? revenueGroupNames.value(group)
                                         : group == QLatin1String("unknown") ? QStringLiteral("(onbekend)")
                                                                             : group;
                    groupRows[groupKey] = Json{
                        {"name", name}, {"aantal", 0.0}, {"exclCents", 0}, {"btwCents", 0}, {"inclCents", 0}};
                }
                Json& groupRow = groupRows[groupKey];
                groupRow["aantal"] = groupRow["aantal"].get<double>() + qty;
                groupRow["exclCents"] = groupRow["exclCents"].get<qint64>() + net;
                groupRow["btwCents"] = groupRow["btwCents"].get<qint64>() + vat;
                groupRow["inclCents"] = groupRow["inclCents"].get<qint64>() + net + vat;

                const QString productId = lzText(line, "productId").trimmed();
                // Only products, and modifiers that refer to a product, count as articles. Other
                // lines have already been added to their revenue group above.
                if (type != QLatin1String("product") &&
                    !(type == QLatin1String("modifier") && !productId.isEmpty()))
                    continue;
                // Lines without a product id are joined by name, ignoring case and outer spaces:
                // "Cola " and "cola" both become "name:cola". The name shown is that of the first
                // such line.
                const QString key = !productId.isEmpty()
                                        ? productId
                                        : QStringLiteral("name:") + lzText(line, "name").trimmed().toLower();
                const std::string articleKey = key.toStdString();
                if (!articleRows.contains(articleKey))
                    articleRows[articleKey] = Json{{"productKey", key}, {"name", lzText(line, "name")},
                                                   {"quantity", 0.0},   {"exclCents", 0},
                                                   {"btwCents", 0},     {"inclCents", 0}};
                Json& article = articleRows[articleKey];
                article["quantity"] = article["quantity"].get<double>() + qty;
                article["exclCents"] = article["exclCents"].get<qint64>() + net;
                article["btwCents"] = article["btwCents"].get<qint64>() + vat;
                article["inclCents"] = article["inclCents"].get<qint64>() + net + vat;
            }
        }

        if (lzAt(p, "payments").is_array()) {
            for (const Json& payment : p.at("payments")) {
                if (!payment.is_object())
                    continue;
                const QString id = lzText(payment, "paymentMethodId");
                const qint64 amountCents = lzIntAt(payment, "amountCents");
                const Json& nameValue = lzAt(payment, "paymentMethodDisplayName");
                QString name = nameValue.is_string() ? nameValue.get<QString>().trimmed() : QString();
                if (name.isEmpty())
                    name = id;
                const std::string key = id.toStdString();
                // Both objects get their entry together, so the two additions below can read a
                // number back. One holds the rows to show, the other plain totals per method id.
                if (!paymentRows.contains(key)) {
                    paymentRows[key] = Json{{"paymentMethodId", id}, {"name", name}, {"amountCents", 0}};
                    paymentTotals[key] = 0;
                }
                paymentRows[key]["amountCents"] = paymentRows[key]["amountCents"].get<qint64>() + amountCents;
                paymentTotals[key] = paymentTotals[key].get<qint64>() + amountCents;
            }
        }

        if (lzAt(p, "settlement").is_object()) {
            const Json& settlement = p.at("settlement");
            change += lzIntAt(settlement, "changeCents");
            tip += lzIntAt(settlement, "tipCents");
            rounding += lzIntAt(settlement, "roundingCents");
        }
    }

    Json out = Json::object();
    // A header or format from a receipt goes before the one in `base`; if neither has it, the key
    // is left out.
    if (header)
        out["header"] = *header;
    else if (lzHas(base, "header"))
        out["header"] = base.at("header");
    if (format)
        out["format"] = *format;
    else if (lzHas(base, "format"))
        out["format"] = base.at("format");
    // These three keys are present in any case, with null as their value when `base` lacks them.
    out["locationName"] = lzAt(base, "locationName");
    out["tenantId"] = lzAt(base, "tenantId");
    out["locationId"] = lzAt(base, "locationId");
    out["deviceName"] = "Alle kassa's";
    out["reportScope"] = "locatie";
    out["dagStartUur"] = lzIntAt(base, "dagStartUur");
    // The start is the oldest readable receipt time, then the start given in `base`, then the
    // report time itself, which makes the period empty.
    QDateTime start = earliest.value_or(QDateTime());
    if (!start.isValid())
        start = QDateTime::fromString(lzText(base, "periodStart"), Qt::ISODateWithMs);
    if (!start.isValid())
        start = reportTime;
    out["periodStart"] = locatieUtcText(start);
    out["periodEndExclusive"] = locatieUtcText(reportTime);
    // Derived from the other two, so net plus tax equals inclusive. A receipt of 1235 with 210 tax
    // and an untaxed deposit of 25 ends as 1210 inclusive, 210 tax and 1000 net.
    out["omzetExclCents"] = incl - btw;
    out["omzetBtwCents"] = btw;
    out["omzetInclCents"] = incl;
    out["omzetTotaalCents"] = incl;
    out["aantalVerkopen"] = static_cast<qint64>(receipts.size());
    out["giftCardsIssuedCents"] = giftCards;
    out["statiegeldCents"] = statiegeld;
    out["changeTotalCents"] = change;
    out["tipTotalCents"] = tip;
    out["roundingTotalCents"] = rounding;
    out["btwPerTarief"] = btwRows;
    out["omzetgroepTotalen"] = groupRows;
    Json payments = Json::array();
    for (const auto& [key, row] : paymentRows.items())
        payments.push_back(row);
    out["betaalwijzen"] = payments;
    out["betaalwijzeTotalenCents"] = paymentTotals;
    std::vector<Json> articles;
    for (const auto& [key, row] : articleRows.items())
        articles.push_back(row);
    // Highest turnover first. The sort is stable, so articles with equal amounts stay in the order
    // in which articleRows holds them.
    std::stable_sort(articles.begin(), articles.end(), [](const Json& a, const Json& b) {
        return lzIntAt(a, "inclCents") > lzIntAt(b, "inclCents");
    });
    out["verkochteArtikelen"] = Json(articles);
    Json perKassa = Json::array();
    for (const QString& deviceId : deviceOrder) {
        const Kassa& kassa = kassas[deviceId];
        const bool afgesloten = onlineDeviceLabelsOfIds.isEmpty() ||
                                onlineDeviceLabelsOfIds.contains(deviceId) ||
                                onlineDeviceLabelsOfIds.contains(kassa.label);
        perKassa.push_back(Json{{"label", kassa.label},
                                {"grossCents", kassa.grossCents},
                                {"transactionCount", kassa.count},
                                {"afgesloten", afgesloten}});
    }
    out["perKassa"] = perKassa;
    return out;
}

} // namespace venquil
