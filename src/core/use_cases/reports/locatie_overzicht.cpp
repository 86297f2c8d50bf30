#include "core/use_cases/reports/locatie_overzicht.h"

#include "core/masterdata/masterdata_snapshot_codec.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace venquil {

namespace locatie_overzicht_detail {

// Sums of one register.
struct Bijdrage {
    qint64 transactionCount = 0;
    qint64 grossCents = 0;
    qint64 netCents = 0;
    qint64 taxCents = 0;
    qint64 tipCents = 0;
    qint64 roundingCents = 0;
    qint64 changeCents = 0;
    qint64 statiegeldCents = 0;
    qint64 giftCardsIssuedCents = 0;
    std::optional<QDateTime> lastSaleInPeriodAt;
};

struct Betaalwijze {
    std::optional<QString> paymentMethodId;
    std::optional<QString> displayName;
    qint64 totalCents = 0;
    qint64 transactionCount = 0;
};

struct Tarief {
    std::optional<QString> displayName;
    qint64 baseCents = 0;
    qint64 taxCents = 0;
};

// A number rounded to the nearest whole number (halves away from zero); anything else, or a number that
// does not fit, is 0.
qint64 centOf(const Json& value) {
    if (value.is_number_integer()) {
        if (value.is_number_unsigned())
            return value.get<quint64>() <= quint64(std::numeric_limits<qint64>::max()) ? value.get<qint64>()
                                                                                       : 0;
        return value.get<qint64>();
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (!std::isfinite(number) || std::fabs(number) >= 9.0e18)
            return 0;
        return static_cast<qint64>(std::llround(number));
    }
    return 0;
}

qint64 cent(const Json& object, const char* key) {
    if (!object.is_object())
        return 0;
    const auto found = object.find(key);
    return found == object.end() ? 0 : centOf(*found);
}

// A text trimmed; none when it is no text or blank.
std::optional<QString> tekst(const Json& value) {
    if (!value.is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

const Json& emptyObject() {
    static const Json value = Json::object();
    return value;
}

const Json& veld(const Json& object, const char* key) {
    static const Json absent;
    if (!object.is_object())
        return absent;
    const auto found = object.find(key);
    return found == object.end() ? absent : *found;
}

const Json& mapOf(const Json& value) {
    return value.is_object() ? value : emptyObject();
}

std::vector<const Json*> lijst(const Json& value) {
    std::vector<const Json*> objects;
    if (!value.is_array())
        return objects;
    for (const Json& element : value)
        if (element.is_object())
            objects.push_back(&element);
    return objects;
}

std::optional<QDateTime> later(const std::optional<QDateTime>& stored, const QDateTime& candidate) {
    if (!stored || *stored < candidate)
        return candidate;
    return stored;
}

// The name that sorts last by code units; a missing name counts lowest.
std::optional<QString> laatsteNaam(const std::optional<QString>& stored,
                                   const std::optional<QString>& candidate) {
    if (!candidate)
        return stored;
    if (!stored || *stored < *candidate)
        return candidate;
    return stored;
}

// (gift cards, deposits) of the lines: turnover that is not the register's own.
std::pair<qint64, qint64> buitenOmzet(const Json& payload) {
    qint64 giftCards = 0;
    qint64 deposits = 0;
    for (const Json* line : lijst(veld(payload, "lines"))) {
        const Json& typeValue = veld(*line, "lineType");
        const QString type = typeValue.is_string()
                                 ? QString::fromStdString(typeValue.get<std::string>()).trimmed().toLower()
                                 : QString();
        const bool isDeposit = type == QLatin1String("deposit");
        const bool isGiftCard = type == QLatin1String("gift_card");
        if (!isDeposit && !isGiftCard)
            continue;
        const Json& quantity = veld(*line, "quantity");
        if (quantity.is_number() && quantity.get<double>() == 0.0)
            continue;
        const Json& gross = veld(*line, "lineGrossCents");
        const Json& total = veld(*line, "lineTotalCents");
        const qint64 amount = gross.is_number() ? centOf(gross) : total.is_number() ? centOf(total) : 0;
        (isDeposit ? deposits : giftCards) += amount;
    }
    return {giftCards, deposits};
}

Json timeOrNull(const std::optional<QDateTime>& time) {
    return time && time->isValid() ? Json(jsonUtcTime(*time)) : Json(nullptr);
}

Json textOrNull(const std::optional<QString>& text) {
    return text ? Json(*text) : Json(nullptr);
}

// An ISO 8601 text in local time; none when absent or unreadable.
std::optional<QDateTime> localTime(const Json& value) {
    const std::optional<QString> text = tekst(value);
    if (!text)
        return std::nullopt;
    try {
        const QDateTime parsed = MasterdataSnapshotCodec::parseIso8601(*text);
        if (parsed.isValid())
            return parsed.toLocalTime();
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

KassaBijdrage kassaUitRij(const Json& row, const QString& ownDeviceId) {
    KassaBijdrage kassa;
    kassa.deviceId = tekst(veld(row, "deviceId")).value_or(QString());
    const std::optional<QString> label = tekst(veld(row, "label"));
    kassa.label = label ? *label
                        : tekst(veld(row, "platform")).value_or(QStringLiteral("Kassa")) +
                              QStringLiteral(" · ") + kassa.deviceId.left(8);
    kassa.transactionCount = cent(row, "transactionCount");
    kassa.grossCents = cent(row, "grossCents");
    kassa.lastSaleInPeriodAt = localTime(veld(row, "lastSaleInPeriodAt"));
    kassa.lastSaleEverAt = localTime(veld(row, "lastSaleEverAt"));
    kassa.lastSeenAt = localTime(veld(row, "lastSeenAt"));
    const Json& reachable = veld(row, "reachable");
    kassa.reachable = reachable.is_boolean() && reachable.get<bool>();
    kassa.isDitApparaat = !kassa.deviceId.isEmpty() && kassa.deviceId == ownDeviceId;
    return kassa;
}

} // namespace locatie_overzicht_detail

namespace lod = locatie_overzicht_detail;

std::vector<LokaleVerkoopmelding> ontdubbelVerkoopmeldingen(std::vector<LokaleVerkoopmelding> messages) {
    std::stable_sort(messages.begin(), messages.end(),
                     [](const LokaleVerkoopmelding& a, const LokaleVerkoopmelding& b) {
                         return a.occurredAt < b.occurredAt;
                     });
    std::vector<LokaleVerkoopmelding> kept;
    std::map<QString, std::size_t> positionOfSale;
    std::vector<LokaleVerkoopmelding> withoutSale;
    for (LokaleVerkoopmelding& message : messages) {
        const std::optional<QString> saleId = lod::tekst(lod::veld(message.payload, "saleId"));
        if (!saleId) {
            withoutSale.push_back(std::move(message));
            continue;
        }
        const auto known = positionOfSale.find(*saleId);
        if (known == positionOfSale.end()) {
            positionOfSale.emplace(*saleId, kept.size());
            kept.push_back(std::move(message));
            continue;
        }
        LokaleVerkoopmelding& earlier = kept[known->second];
        // A copy rebuilt from a receipt carries the bare sale id; the register's own event replaces it.
        if (earlier.idempotencyKey == *saleId && message.idempotencyKey != *saleId)
            earlier = std::move(message);
    }
    for (LokaleVerkoopmelding& message : withoutSale)
        kept.push_back(std::move(message));
    return kept;
}

Json bouwLocatieOverzichtUitMeldingen(const std::vector<LokaalBekendApparaat>& bekend, const QDateTime& from,
                                      const std::map<QString, QDateTime>& laatsteEventPerApparaat,
                                      const std::vector<LokaleVerkoopmelding>& messages, const QDateTime& now,
                                      const QDateTime& to) {
    const QDateTime fromUtc = from.toUTC();
    const QDateTime toUtc = to.toUTC();
    std::vector<LokaleVerkoopmelding> inPeriod;
    for (const LokaleVerkoopmelding& message : messages)
        if (message.occurredAt.isValid() && fromUtc <= message.occurredAt && message.occurredAt < toUtc)
            inPeriod.push_back(message);

    std::vector<std::pair<QString, lod::Bijdrage>> sums; // in order of first use
    std::vector<std::pair<QString, lod::Betaalwijze>> methods;
    std::map<qint64, lod::Tarief> rates;
    const auto sumOf = [&sums](const QString& deviceId) -> lod::Bijdrage& {
        for (auto& [id, sum] : sums)
            if (id == deviceId)
                return sum;
        return sums.emplace_back(deviceId, lod::Bijdrage{}).second;
    };
    const auto methodOf = [&methods](const QString& key) -> lod::Betaalwijze& {
        for (auto& [id, method] : methods)
            if (id == key)
                return method;
        lod::Betaalwijze method;
        if (!key.isEmpty())
            method.paymentMethodId = key;
        return methods.emplace_back(key, method).second;
    };

    for (const LokaleVerkoopmelding& message : ontdubbelVerkoopmeldingen(std::move(inPeriod))) {
        const Json& payload = message.payload;
        const auto [giftCards, deposits] = lod::buitenOmzet(payload);
        const Json& totals = lod::mapOf(lod::veld(payload, "totals"));
        const Json& settlement = lod::mapOf(lod::veld(payload, "settlement"));
        lod::Bijdrage& sum = sumOf(message.deviceId);
        sum.transactionCount += 1;
        sum.grossCents += lod::cent(totals, "totalCents") - deposits - giftCards;
        sum.netCents += lod::cent(totals, "subtotalCents") - deposits - giftCards;
        sum.taxCents += lod::cent(totals, "taxCents");
        sum.tipCents += lod::cent(settlement, "tipCents");
        sum.roundingCents += lod::cent(settlement, "roundingCents");
        sum.changeCents += lod::cent(settlement, "changeCents");
        sum.statiegeldCents += deposits;
        sum.giftCardsIssuedCents += giftCards;
        sum.lastSaleInPeriodAt = lod::later(sum.lastSaleInPeriodAt, message.occurredAt);

        for (const Json* payment : lod::lijst(lod::veld(payload, "payments"))) {
            lod::Betaalwijze& method =
                methodOf(lod::tekst(lod::veld(*payment, "paymentMethodId")).value_or(QString()));
            method.totalCents += lod::cent(*payment, "amountCents");
            method.transactionCount += 1;
            method.displayName = lod::laatsteNaam(
                method.displayName, lod::tekst(lod::veld(*payment, "paymentMethodDisplayName")));
        }
        for (const Json* tax : lod::lijst(lod::veld(payload, "taxes"))) {
            lod::Tarief& rate = rates[lod::cent(*tax, "taxRatePercentBasisPoints")];
            rate.baseCents += lod::cent(*tax, "baseCents");
            rate.taxCents += lod::cent(*tax, "taxCents");
            rate.displayName =
                lod::laatsteNaam(rate.displayName, lod::tekst(lod::veld(*tax, "taxRateDisplayName")));
        }
    }

    const auto lastEventOf = [&laatsteEventPerApparaat](const QString& deviceId) -> std::optional<QDateTime> {
        const auto found = laatsteEventPerApparaat.find(deviceId);
        return found == laatsteEventPerApparaat.end() ? std::nullopt
                                                      : std::optional<QDateTime>(found->second);
    };
    const auto sumFor = [&sums](const QString& deviceId) -> const lod::Bijdrage* {
        for (const auto& [id, sum] : sums)
            if (id == deviceId)
                return &sum;
        return nullptr;
    };
    const auto row = [&](const QString& deviceId, const LokaalBekendApparaat* known) {
        const lod::Bijdrage* sum = sumFor(deviceId);
        return Json{{"deviceId", deviceId},
                    {"platform", known ? lod::textOrNull(known->platform) : Json(nullptr)},
                    {"label", known ? lod::textOrNull(known->label) : Json(nullptr)},
                    {"transactionCount", sum ? sum->transactionCount : 0},
                    {"grossCents", sum ? sum->grossCents : 0},
                    {"lastSaleInPeriodAt", sum ? lod::timeOrNull(sum->lastSaleInPeriodAt) : Json(nullptr)},
                    {"lastSaleEverAt", lod::timeOrNull(lastEventOf(deviceId))},
                    {"lastSeenAt", known ? lod::timeOrNull(known->lastSeenAt) : Json(nullptr)},
                    {"reachable", known ? known->reachable : false}};
    };
    Json devices = Json::array();
    std::vector<QString> listed;
    const auto isListed = [&listed](const QString& deviceId) {
        return std::find(listed.begin(), listed.end(), deviceId) != listed.end();
    };
    for (const LokaalBekendApparaat& known : bekend) {
        if (isListed(known.deviceId))
            continue;
        listed.push_back(known.deviceId);
        devices.push_back(row(known.deviceId, &known));
    }
    for (const auto& [deviceId, sum] : sums) {
        if (deviceId.isEmpty() || isListed(deviceId))
            continue;
        listed.push_back(deviceId);
        devices.push_back(row(deviceId, nullptr));
    }

    lod::Bijdrage all;
    for (const auto& [deviceId, sum] : sums) {
        all.transactionCount += sum.transactionCount;
        all.grossCents += sum.grossCents;
        all.netCents += sum.netCents;
        all.taxCents += sum.taxCents;
        all.tipCents += sum.tipCents;
        all.roundingCents += sum.roundingCents;
        all.changeCents += sum.changeCents;
        all.statiegeldCents += sum.statiegeldCents;
        all.giftCardsIssuedCents += sum.giftCardsIssuedCents;
    }

    // Equal totals keep the order in which the methods were first met.
    std::stable_sort(methods.begin(), methods.end(),
                     [](const auto& a, const auto& b) { return a.second.totalCents > b.second.totalCents; });
    Json paymentMethods = Json::array();
    for (const auto& [key, method] : methods)
        paymentMethods.push_back(Json{{"paymentMethodId", lod::textOrNull(method.paymentMethodId)},
                                      {"displayName", lod::textOrNull(method.displayName)},
                                      {"totalCents", method.totalCents},
                                      {"transactionCount", method.transactionCount}});
    Json taxes = Json::array();
    for (const auto& [basisPoints, rate] : rates) // the map keeps the lowest rate first
        taxes.push_back(Json{{"percentBasisPoints", basisPoints},
                             {"displayName", lod::textOrNull(rate.displayName)},
                             {"baseCents", rate.baseCents},
                             {"taxCents", rate.taxCents}});

    return Json{{"from", jsonUtcTime(fromUtc)},
                {"to", jsonUtcTime(toUtc)},
                {"totals",
                 {{"transactionCount", all.transactionCount},
                  {"grossCents", all.grossCents},
                  {"netCents", all.netCents},
                  {"taxCents", all.taxCents},
                  {"tipCents", all.tipCents},
                  {"roundingCents", all.roundingCents},
                  {"changeCents", all.changeCents},
                  {"statiegeldCents", all.statiegeldCents},
                  {"giftCardsIssuedCents", all.giftCardsIssuedCents}}},
                {"devices", devices},
                {"paymentMethods", paymentMethods},
                {"taxes", taxes},
                {"generatedAt", jsonUtcTime(now)},
                {"source", "hoofdkassa"}};
}

LocatieOverzicht LocatieOverzicht::fromJson(const Json& json, const QString& ownDeviceId,
                                            bool periodeIsVandaag) {
    LocatieOverzicht overzicht;
    const Json& totals = lod::mapOf(lod::veld(json, "totals"));
    overzicht.transactionCount = lod::cent(totals, "transactionCount");
    overzicht.grossCents = lod::cent(totals, "grossCents");
    overzicht.netCents = lod::cent(totals, "netCents");
    overzicht.taxCents = lod::cent(totals, "taxCents");
    overzicht.tipCents = lod::cent(totals, "tipCents");
    overzicht.roundingCents = lod::cent(totals, "roundingCents");
    overzicht.changeCents = lod::cent(totals, "changeCents");
    overzicht.statiegeldCents = lod::cent(totals, "statiegeldCents");
    overzicht.giftCardsIssuedCents = lod::cent(totals, "giftCardsIssuedCents");
    for (const Json* row : lod::lijst(lod::veld(json, "devices")))
        overzicht.devices.push_back(lod::kassaUitRij(*row, ownDeviceId));
    for (const Json* method : lod::lijst(lod::veld(json, "paymentMethods"))) {
        // Without a name the method's id is shown, so two unnamed methods stay apart.
        const QString naam = lod::tekst(lod::veld(*method, "displayName"))
                                 .value_or(lod::tekst(lod::veld(*method, "paymentMethodId"))
                                               .value_or(QStringLiteral("Onbekende betaalwijze")));
        overzicht.paymentMethods.push_back(LocatieBetaalwijze{lod::cent(*method, "totalCents"), naam});
    }
    for (const Json* tax : lod::lijst(lod::veld(json, "taxes"))) {
        const qint64 basisPoints = lod::cent(*tax, "percentBasisPoints");
        const QString naam =
            lod::tekst(lod::veld(*tax, "displayName"))
                .value_or(QStringLiteral("BTW %1%").arg(
                    QLocale(QLocale::Dutch).toString(static_cast<double>(basisPoints) / 100.0, 'g', 6)));
        overzicht.taxes.push_back(
            LocatieBtwTarief{lod::cent(*tax, "taxCents"), lod::cent(*tax, "baseCents"), naam});
    }
    overzicht.generatedAt = lod::localTime(lod::veld(json, "generatedAt")).value_or(QDateTime());
    const Json& source = lod::veld(json, "source");
    overzicht.vanHoofdkassa = source.is_string() && source.get<std::string>() == "hoofdkassa";
    overzicht.periodeIsVandaag = periodeIsVandaag;
    return overzicht;
}

std::vector<KassaBijdrage> LocatieOverzicht::stilleKassas() const {
    std::vector<KassaBijdrage> found;
    for (const KassaBijdrage& kassa : devices)
        if (!kassa.isDitApparaat && (!kassa.reachable || (kassa.transactionCount == 0 && periodeIsVandaag)))
            found.push_back(kassa);
    return found;
}

std::vector<KassaBijdrage> LocatieOverzicht::zwijgendeKassas() const {
    std::vector<KassaBijdrage> found;
    for (const KassaBijdrage& kassa : devices)
        if (!kassa.isDitApparaat && kassa.transactionCount == 0 && periodeIsVandaag)
            found.push_back(kassa);
    return found;
}

std::vector<KassaBijdrage> LocatieOverzicht::onbereikbareKassas() const {
    std::vector<KassaBijdrage> found;
    for (const KassaBijdrage& kassa : devices)
        if (!kassa.isDitApparaat && !kassa.reachable && kassa.transactionCount >= 1 && kassa.lastSeenAt)
            found.push_back(kassa);
    return found;
}

bool LocatieOverzicht::mogelijkOnvolledig() const {
    return !onbereikbareKassas().empty() || !zwijgendeKassas().empty();
}

} // namespace venquil
