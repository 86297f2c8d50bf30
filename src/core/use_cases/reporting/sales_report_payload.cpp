/*
 * Turns a snapshot into the report's JSON object and hashes the text of such an object. The mapper
 * copies figures under fixed keys and leaves the computing to whoever filled the snapshot, apart
 * from the invoice receipt total, which it asks the snapshot to sum. Rows become either an object
 * keyed by id or an array that keeps their order, and payments appear in both forms. Since the
 * hash covers the whole text, a renamed, moved or added key gives a different hash for the same
 * figures.
 */
#include "core/use_cases/reporting/sales_report_payload.h"

#include <QCryptographicHash>

namespace venquil {

namespace sales_report_payload_detail {

// Shared by the register-wide payment list and the list of each channel, so both have the same
// item shape. No rows give an empty array, not null.
Json paymentItems(const std::vector<SalesDashboardPaymentRow>& rows) {
    Json items = Json::array();
    for (const auto& row : rows)
        items.push_back(
            {{"paymentMethodId", row.paymentMethodId}, {"name", row.name}, {"amountCents", row.amountCents}});
    return items;
}

} // namespace sales_report_payload_detail

using namespace sales_report_payload_detail;

// Builds an object keyed by row key, from the list that the summary's all() returns. Lines with a
// count of zero are written too, so a reader finds the same lines in each report.
Json correctiesEnGebeurtenissenPayloadJson(const CorrectiesEnGebeurtenissenSummary& summary) {
    Json section = Json::object();
    for (const auto& row : summary.all()) {
        Json item = {{"label", row.label}, {"count", row.count}};
        // An absent amount leaves the key out instead of writing null or 0, which keeps lines that
        // only count apart from lines whose amount happens to be zero.
        if (row.totalCents)
            item["totalCents"] = *row.totalCents;
        section[row.key.toStdString()] = std::move(item);
    }
    return section;
}

// Takes the creation time as finished text and reads no clock, so the same arguments give the same
// payload.
Json SalesReportPayloadMapper::build(const QString& generatedAt, const SalesDashboardSnapshot& s) {
    Json p = Json::object();
    p["tenantId"] = s.tenantId;
    p["locationId"] = s.locationId;
    p["deviceId"] = s.deviceId;
    p["reportScope"] = "device";
    // Part of the hashed text: two reports with equal figures but different creation times have
    // different hashes.
    p["generatedAt"] = generatedAt;
    // The bounds keep the time kind they have in the snapshot: a UTC time gets a "Z" and a local
    // one no suffix. The same moment in another kind would therefore change the text and the hash.
    p["periodStart"] = reportTimeText(s.periodStart);
    p["periodEndExclusive"] = reportTimeText(s.periodEndExclusive);
    p["dagStartUur"] = s.dagStartUur;
    p["omzetExclCents"] = s.totals.omzetExclCents;
    p["omzetBtwCents"] = s.totals.omzetBtwCents;
    p["omzetInclCents"] = s.totals.omzetInclCents;
    p["aantalVerkopen"] = s.totals.aantalVerkopen;
    // The same gross turnover as omzetInclCents, repeated under a second key; both must stay
    // equal.
    p["omzetTotaalCents"] = s.totals.omzetInclCents;
    Json taxes = Json::object();
    // Assigning by id means that a repeated id overwrites the earlier row instead of adding to it.
    for (const auto& row : s.taxRates)
        taxes[row.taxRateId.toStdString()] = {{"displayName", row.displayName},
                                              {"percentLabel", row.percentLabel},
                                              {"grondslagExclCents", row.grondslagExclCents},
                                              {"btwCents", row.btwCents},
                                              {"totaalInclCents", row.totaalInclCents}};
    p["btwPerTarief"] = std::move(taxes);
    Json groups = Json::object();
    for (const auto& row : s.revenueGroups)
        groups[row.revenueGroupId.toStdString()] = {{"name", row.name},
                                                    {"aantal", row.quantity},
                                                    {"exclCents", row.exclCents},
                                                    {"btwCents", row.btwCents},
                                                    {"inclCents", row.inclCents}};
    p["omzetgroepTotalen"] = std::move(groups);
    Json articles = Json::array();
    for (const auto& row : s.verkochteArtikelen) {
        Json item = {{"productKey", row.productKey}, {"name", row.name},
                     {"quantity", row.quantity},     {"exclCents", row.exclCents},
                     {"btwCents", row.btwCents},     {"inclCents", row.inclCents}};
        // The flag is written only for weighed articles, so a reader has to treat a missing key as
        // false.
        if (row.isWeightBased)
            item["isWeightBased"] = true;
        articles.push_back(std::move(item));
    }
    p["verkochteArtikelen"] = std::move(articles);
    Json paymentTotals = Json::object();
    // This object gives quick lookup of an amount by method id, without names. The array after it
    // carries the same amounts with names and in row order, and would also keep rows that share an
    // id.
    for (const auto& row : s.betaalwijzen)
        paymentTotals[row.paymentMethodId.toStdString()] = row.amountCents;
    p["betaalwijzeTotalenCents"] = std::move(paymentTotals);
    p["betaalwijzen"] = paymentItems(s.betaalwijzen);
    Json drawers = Json::array();
    for (const auto& row : s.ladesaldo)
        drawers.push_back(
            {{"drawerKey", row.drawerKey}, {"name", row.name}, {"balanceCents", row.balanceCents}});
    p["ladesaldo"] = std::move(drawers);
    p["unpaidTotalCents"] = s.unpaidTotalCents;
    p["paidTotalCents"] = s.paidTotalCents;
    p["partiallyPaidTotalCents"] = s.partiallyPaidTotalCents;
    p["refundedTotalCents"] = s.refundedTotalCents;
    p["accountSalesTotalCents"] = s.accountSalesTotalCents;
    p["tipTotalCents"] = s.tipTotalCents;
    p["changeTotalCents"] = s.changeTotalCents;
    p["cashbackTotalCents"] = s.cashbackTotalCents;
    p["roundingTotalCents"] = s.roundingTotalCents;
    p["giftCardsIssuedCents"] = s.giftCardsIssuedCents;
    p["statiegeldCents"] = s.statiegeldCents;
    // Summed from the same rows that are listed below, so the total and the list agree.
    p["debiteurenontvangstenCents"] = s.invoicePaymentsTotalCents();
    Json receipts = Json::array();
    for (const auto& row : s.debiteurenontvangsten)
        receipts.push_back({{"paidVia", row.paidVia},
                            {"name", row.name},
                            {"amountCents", row.amountCents},
                            {"count", row.count}});
    p["debiteurenontvangsten"] = std::move(receipts);
    p["correctiesEnGebeurtenissen"] = correctiesEnGebeurtenissenPayloadJson(s.correctiesEnGebeurtenissen);
    Json channels = Json::array();
    // Channel articles get a shorter form than the register-wide ones: no exclCents or btwCents.
    // They are built separately here for that reason.
    for (const auto& channel : s.perKanaal) {
        Json items = Json::array();
        for (const auto& row : channel.artikelen) {
            Json item = {{"productKey", row.productKey},
                         {"name", row.name},
                         {"quantity", row.quantity},
                         {"inclCents", row.inclCents}};
            if (row.isWeightBased)
                item["isWeightBased"] = true;
            items.push_back(std::move(item));
        }
        // The article array is moved into the channel object, so it must be complete before this
        // point and is not used afterwards.
        channels.push_back({{"channel", channel.channel},
                            {"name", channel.name},
                            {"aantalVerkopen", channel.aantalVerkopen},
                            {"inclCents", channel.inclCents},
                            {"betaalwijzen", paymentItems(channel.betaalwijzen)},
                            {"artikelen", std::move(items)}});
    }
    p["perKanaal"] = std::move(channels);
    return p;
}

// Hashes the payload exactly as it stands at the call. Adding a key such as "plainText" first
// would give another hash, so the order of those two steps matters.
QString reportPayloadHash(const Json& payload) {
    // Without an indent argument the dump has no added spaces or line breaks; an indented text of
    // the same object would hash differently.
    const std::string text = payload.dump();
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256).toHex());
}

} // namespace venquil
