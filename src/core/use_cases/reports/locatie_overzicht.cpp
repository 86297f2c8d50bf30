/*
 * Turns sale messages into one location overview as JSON, and reads such an object back into the
 * record a register holds. Building runs in one pass: messages are cut to the period, reduced to
 * one per sale id, summed per register, payment method and VAT rate, and then written as rows and
 * totals. The helpers for building are lenient and read odd values as zero or none, while the
 * helpers for reading throw LocatieOverzichtVormFout on most wrong shapes. Both sides share the
 * field lookup, so a missing key and a null look the same. The queries at the end work on the
 * record that was read.
 */
#include "core/use_cases/reports/locatie_overzicht.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace venquil {

namespace locatie_overzicht_detail {

// Sums of one register.
struct Bijdrage {
    qint64 transactionCount = 0;
    // Gross and net leave out deposits and gift cards, which are summed in their own two fields
    // below.
    qint64 grossCents = 0;
    qint64 netCents = 0;
    qint64 taxCents = 0;
    qint64 tipCents = 0;
    qint64 roundingCents = 0;
    qint64 changeCents = 0;
    qint64 statiegeldCents = 0;
    qint64 giftCardsIssuedCents = 0;
    // None until the first message is added; the latest time wins, so the order of messages does
    // not matter.
    std::optional<QDateTime> lastSaleInPeriodAt;
};

// Sums of one payment method. The id stays none for the shared entry of payments that carry no
// usable id.
struct Betaalwijze {
    std::optional<QString> paymentMethodId;
    std::optional<QString> displayName;
    qint64 totalCents = 0;
    qint64 transactionCount = 0;
};

// Sums of one VAT rate; the rate itself is the key of the map that holds this.
struct Tarief {
    std::optional<QString> displayName;
    qint64 baseCents = 0;
    qint64 taxCents = 0;
};

// A number rounded to the nearest whole number (halves away from zero); anything else, or a number that
// does not fit, is 0.
qint64 centOf(const Json& value) {
    if (value.is_number_integer()) {
        // Unsigned values also count as integers here, so they are checked first: one above the
        // signed maximum would otherwise come out as a different, possibly negative, amount.
        if (value.is_number_unsigned())
            return value.get<quint64>() <= quint64(std::numeric_limits<qint64>::max()) ? value.get<qint64>()
                                                                                       : 0;
        return value.get<qint64>();
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // The bound lies just under the signed 64-bit limit of about 9.22e18, so the rounding
        // below has a result that fits. NaN and infinity stop here too.
        if (!std::isfinite(number) || std::fabs(number) >= 9.0e18)
            return 0;
        return static_cast<qint64>(std::llround(number));
    }
    return 0;
}

// Lenient lookup for building: no object, no such key or a value that is no number all give 0, so
// one odd field does not stop the overview.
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

// Static, so that mapOf can return a reference that outlives the call.
const Json& emptyObject() {
    static const Json value = Json::object();
    return value;
}

// Returns a reference into the object, or to a static null when the key or the object is missing.
// Callers need no separate test for a missing key, but the object must outlive the reference.
const Json& veld(const Json& object, const char* key) {
    static const Json absent;
    if (!object.is_object())
        return absent;
    const auto found = object.find(key);
    return found == object.end() ? absent : *found;
}

// Lets the caller read on from a value of the wrong kind as if it were an object without keys.
const Json& mapOf(const Json& value) {
    return value.is_object() ? value : emptyObject();
}

// Gathers pointers to the objects in an array and skips other elements silently, where objecten
// throws on them. The pointers hold only while the array lives unchanged.
std::vector<const Json*> lijst(const Json& value) {
    std::vector<const Json*> objects;
    if (!value.is_array())
        return objects;
    for (const Json& element : value)
        if (element.is_object())
            objects.push_back(&element);
    return objects;
}

// The stored time is replaced only by a strictly later one; with nothing stored the candidate is
// taken as it is.
std::optional<QDateTime> later(const std::optional<QDateTime>& stored, const QDateTime& candidate) {
    if (!stored || *stored < candidate)
        return candidate;
    return stored;
}

// The name that sorts last by code units; a missing name counts lowest.
std::optional<QString> laatsteNaam(const std::optional<QString>& stored,
                                   const std::optional<QString>& candidate) {
    // Picking by sort order instead of by arrival makes the name independent of message order:
    // "Cash" and "Contant" give "Contant" either way.
    if (!candidate)
        return stored;
    if (!stored || *stored < *candidate)
        return candidate;
    return stored;
}

// (gift cards, deposits) of the lines: turnover that is not the register's own.
std::pair<qint64, qint64> buitenOmzet(const Json& payload) {
    // The result pair is gift cards first, deposits second. Both have the same type, so swapping
    // them would still compile.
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
        // A line whose quantity is the number zero adds nothing, whatever amount it carries. A
        // missing quantity, or one that is no number, does not exclude the line.
        const Json& quantity = veld(*line, "quantity");
        if (quantity.is_number() && quantity.get<double>() == 0.0)
            continue;
        // The gross amount goes first, even when it is 0; the line total is used only when the
        // gross amount is no number. With gross null and total 250 the line counts for 250.
        const Json& gross = veld(*line, "lineGrossCents");
        const Json& total = veld(*line, "lineTotalCents");
        const qint64 amount = gross.is_number() ? centOf(gross) : total.is_number() ? centOf(total) : 0;
        (isDeposit ? deposits : giftCards) += amount;
    }
    return {giftCards, deposits};
}

// An invalid time is written as null, just like a missing one.
Json timeOrNull(const std::optional<QDateTime>& time) {
    return time && time->isValid() ? Json(jsonUtcTime(*time)) : Json(nullptr);
}

Json textOrNull(const std::optional<QString>& text) {
    return text ? Json(*text) : Json(nullptr);
}

} // namespace locatie_overzicht_detail

namespace lod = locatie_overzicht_detail;

std::vector<LokaleVerkoopmelding> ontdubbelVerkoopmeldingen(std::vector<LokaleVerkoopmelding> messages) {
    // The stable sort leaves messages of equal time in the order they came in, so the outcome for
    // the same input is fixed.
    std::stable_sort(messages.begin(), messages.end(),
                     [](const LokaleVerkoopmelding& a, const LokaleVerkoopmelding& b) {
                         return a.occurredAt < b.occurredAt;
                     });
    std::vector<LokaleVerkoopmelding> kept;
    // Holds indexes into `kept`, not pointers, because the vector may move its elements as it
    // grows.
    std::map<QString, std::size_t> positionOfSale;
    std::vector<LokaleVerkoopmelding> withoutSale;
    for (LokaleVerkoopmelding& message : messages) {
        // The id is copied out before the message is moved, so it stays usable as the key below.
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
        // The replacement takes over the earlier slot. Say a copy with key "S1" for sale "S1"
        // comes at 10:00 and an event with another key at 10:02: the event ends up in the slot of
        // 10:00. A third message for "S1" is then dropped, since the kept key no longer equals the
        // sale id.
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
    // The bounds are put in UTC once, for the comparison and for the "from" and "to" texts at the
    // end.
    const QDateTime fromUtc = from.toUTC();
    const QDateTime toUtc = to.toUTC();
    std::vector<LokaleVerkoopmelding> inPeriod;
    // The start is included and the end is not, so a sale exactly on the border of two adjoining
    // periods counts in one of them. This filter runs before the deduplication, so only messages
    // inside the period compete for a sale id.
    for (const LokaleVerkoopmelding& message : messages)
        if (message.occurredAt.isValid() && fromUtc <= message.occurredAt && message.occurredAt < toUtc)
            inPeriod.push_back(message);

    std::vector<std::pair<QString, lod::Bijdrage>> sums; // in order of first use
    std::vector<std::pair<QString, lod::Betaalwijze>> methods;
    std::map<qint64, lod::Tarief> rates;
    // Finds or adds the register's sums. Adding may move the vector's elements, so a returned
    // reference holds only until the next call that adds one.
    const auto sumOf = [&sums](const QString& deviceId) -> lod::Bijdrage& {
        for (auto& [id, sum] : sums)
            if (id == deviceId)
                return sum;
        return sums.emplace_back(deviceId, lod::Bijdrage{}).second;
    };
    // Works like sumOf, with its limit on references. The empty key gathers payments without an
    // id, and its id is left none so that it is written as null.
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
        // The names must follow the order of the returned pair: gift cards, then deposits.
        const auto [giftCards, deposits] = lod::buitenOmzet(payload);
        const Json& totals = lod::mapOf(lod::veld(payload, "totals"));
        const Json& settlement = lod::mapOf(lod::veld(payload, "settlement"));
        // This reference stays valid through the whole pass, because sumOf is called once per
        // message and methodOf grows another vector.
        lod::Bijdrage& sum = sumOf(message.deviceId);
        sum.transactionCount += 1;
        // With a total of 2500, a deposit of 25 and a gift card of 1000, gross turnover grows by
        // 1475. Net takes the same two amounts off the subtotal, while the tax is added as
        // reported.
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
            // Counts payments, not sales: a sale paid in two parts with the same method adds 2.
            method.transactionCount += 1;
            method.displayName = lod::laatsteNaam(
                method.displayName, lod::tekst(lod::veld(*payment, "paymentMethodDisplayName")));
        }
        for (const Json* tax : lod::lijst(lod::veld(payload, "taxes"))) {
            // A tax entry without a readable rate lands under rate 0, together with entries that
            // really have rate 0.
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
    // Looks up without adding, unlike sumOf, so asking for a register without sales does not
    // create an entry. The pointer may be kept here because the sums no longer grow.
    const auto sumFor = [&sums](const QString& deviceId) -> const lod::Bijdrage* {
        for (const auto& [id, sum] : sums)
            if (id == deviceId)
                return &sum;
        return nullptr;
    };
    // Makes one row from two sources, either of which may be missing. A known register without
    // sales gets zero sums; a register that sold but is not known gets null for platform, label
    // and last seen, and counts as not reachable.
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
        // When a device id occurs twice among the known registers, the first entry makes the row.
        if (isListed(known.deviceId))
            continue;
        listed.push_back(known.deviceId);
        devices.push_back(row(known.deviceId, &known));
    }
    for (const auto& [deviceId, sum] : sums) {
        // Sales without a device id get no row here, but their sums still count in the totals
        // below.
        if (deviceId.isEmpty() || isListed(deviceId))
            continue;
        listed.push_back(deviceId);
        devices.push_back(row(deviceId, nullptr));
    }

    // Totals add up the sums, not the rows, so they also hold sales that have no row.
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

    // fromJson reads these keys by the same names, so a renamed key would read there as 0, none or
    // an empty list without an error.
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

namespace locatie_overzicht_lezen {

// Being marked as not returning, it lets the readers go on after a failed check without a return
// of their own. The text names the key, as in "locatie-overzicht: devices".
[[noreturn]] void vormFout(const char* what) {
    throw LocatieOverzichtVormFout(std::string("locatie-overzicht: ") + what);
}

// Covers a missing key as well, since veld gives null for it.
bool absent(const Json& value) {
    return value.is_null();
}

// A number cut toward zero; absent or null is 0; anything else is a wrong shape.
qint64 getal(const Json& object, const char* key) {
    // Differs from centOf in two ways: 12.9 reads as 12 instead of 13, and a text such as "12"
    // throws instead of giving 0. A number that does not fit still gives 0.
    const Json& value = lod::veld(object, key);
    if (absent(value))
        return 0;
    if (!value.is_number())
        vormFout(key);
    if (value.is_number_integer())
        return value.is_number_unsigned() &&
                       value.get<quint64>() > quint64(std::numeric_limits<qint64>::max())
                   ? 0
                   : value.get<qint64>();
    const double number = value.get<double>();
    return std::isfinite(number) && std::fabs(number) < 9.0e18 ? static_cast<qint64>(std::trunc(number)) : 0;
}

// A text as it is; none when absent or null; anything else is a wrong shape.
std::optional<QString> tekstVeld(const Json& object, const char* key) {
    const Json& value = lod::veld(object, key);
    if (absent(value))
        return std::nullopt;
    if (!value.is_string())
        vormFout(key);
    return QString::fromStdString(value.get<std::string>());
}

// The text form of a value: a text as it is, a number as written, absent as empty.
QString tekstvorm(const Json& value) {
    if (absent(value))
        return {};
    // Another kind does not throw here, so an id sent as the number 7 reads as "7".
    return value.is_string() ? QString::fromStdString(value.get<std::string>())
                             : QString::fromStdString(value.dump());
}

// The elements of an array key; absent or null is none; anything else, or an element that is no object, is
// a wrong shape.
std::vector<const Json*> objecten(const Json& object, const char* key) {
    // The pointers refer into the given object, which must stay alive and unchanged while they are
    // used.
    const Json& value = lod::veld(object, key);
    std::vector<const Json*> elements;
    if (absent(value))
        return elements;
    if (!value.is_array())
        vormFout(key);
    for (const Json& element : value) {
        if (!element.is_object())
            vormFout(key);
        elements.push_back(&element);
    }
    return elements;
}

// A non-empty ISO 8601 text in local time; anything else gives no time.
std::optional<QDateTime> tijd(const Json& object, const char* key) {
    // Times do not throw on a wrong kind: an unreadable one is merely unknown.
    const Json& value = lod::veld(object, key);
    if (!value.is_string() || value.get<std::string>().empty())
        return std::nullopt;
    const QDateTime parsed =
        QDateTime::fromString(QString::fromStdString(value.get<std::string>()), Qt::ISODateWithMs);
    // A text ending in "Z" is converted from UTC; one without an offset is already taken as local
    // time.
    return parsed.isValid() ? std::optional<QDateTime>(parsed.toLocalTime()) : std::nullopt;
}

// Whole percentages get no decimals: 2100 leaves no remainder and gives "21%", while 550 leaves 50
// and gives "5.50%".
QString procent(qint64 basisPoints) {
    if (basisPoints % 100 == 0)
        return QString::number(basisPoints / 100) + QLatin1Char('%');
    return QString::number(static_cast<double>(basisPoints) / 100.0, 'f', 2) + QLatin1Char('%');
}

} // namespace locatie_overzicht_lezen

LocatieOverzicht LocatieOverzicht::fromJson(const Json& json, const QString& ownDeviceId,
                                            bool periodeIsVandaag, const QDateTime& now) {
    namespace lees = locatie_overzicht_lezen;
    if (!json.is_object())
        lees::vormFout("object");
    LocatieOverzicht overzicht;
    const Json& totalsValue = lod::veld(json, "totals");
    // Null or missing totals are allowed and read as zeros through mapOf; another kind, such as an
    // array, throws.
    if (!totalsValue.is_null() && !totalsValue.is_object())
        lees::vormFout("totals");
    const Json& totals = lod::mapOf(totalsValue);
    overzicht.transactionCount = lees::getal(totals, "transactionCount");
    overzicht.grossCents = lees::getal(totals, "grossCents");
    overzicht.netCents = lees::getal(totals, "netCents");
    overzicht.taxCents = lees::getal(totals, "taxCents");
    overzicht.tipCents = lees::getal(totals, "tipCents");
    overzicht.roundingCents = lees::getal(totals, "roundingCents");
    overzicht.changeCents = lees::getal(totals, "changeCents");
    overzicht.statiegeldCents = lees::getal(totals, "statiegeldCents");
    overzicht.giftCardsIssuedCents = lees::getal(totals, "giftCardsIssuedCents");
    for (const Json* row : lees::objecten(json, "devices")) {
        KassaBijdrage kassa;
        kassa.deviceId = lees::tekstvorm(lod::veld(*row, "deviceId"));
        const std::optional<QString> label = lees::tekstVeld(*row, "label");
        const std::optional<QString> platform = lees::tekstVeld(*row, "platform");
        // The label is trimmed only for the test and stored as it came. The fallback uses a
        // platform even when it is an empty text; only a missing one becomes "Kassa".
        kassa.label =
            label && !label->trimmed().isEmpty()
                ? *label
                : platform.value_or(QStringLiteral("Kassa")) + QStringLiteral(" · ") + kassa.deviceId.left(8);
        kassa.transactionCount = lees::getal(*row, "transactionCount");
        kassa.grossCents = lees::getal(*row, "grossCents");
        kassa.lastSaleInPeriodAt = lees::tijd(*row, "lastSaleInPeriodAt");
        kassa.lastSaleEverAt = lees::tijd(*row, "lastSaleEverAt");
        kassa.lastSeenAt = lees::tijd(*row, "lastSeenAt");
        // Anything but a true boolean counts as not reachable, without throwing.
        const Json& reachable = lod::veld(*row, "reachable");
        kassa.reachable = reachable.is_boolean() && reachable.get<bool>();
        // Needs an exact match with the caller's id. The queries below leave out the row marked
        // here.
        kassa.isDitApparaat = kassa.deviceId == ownDeviceId;
        overzicht.devices.push_back(kassa);
    }
    for (const Json* method : lees::objecten(json, "paymentMethods")) {
        // The id stands in only when the name is missing or null; an empty name is kept.
        const QString naam = lees::tekstVeld(*method, "displayName")
                                 .value_or(lees::tekstvorm(lod::veld(*method, "paymentMethodId")));
        overzicht.paymentMethods.push_back(LocatieBetaalwijze{lees::getal(*method, "totalCents"), naam});
    }
    for (const Json* tax : lees::objecten(json, "taxes")) {
        // The fallback is worked out even when a name is present, so a rate of the wrong kind
        // throws in that case too.
        const QString naam = lees::tekstVeld(*tax, "displayName")
                                 .value_or(lees::procent(lees::getal(*tax, "percentBasisPoints")));
        // The record takes the tax before the base, and both are plain integers, so the order here
        // has to be kept.
        overzicht.taxes.push_back(
            LocatieBtwTarief{lees::getal(*tax, "taxCents"), lees::getal(*tax, "baseCents"), naam});
    }
    overzicht.generatedAt = lees::tijd(json, "generatedAt")
                                .value_or(now.isValid() ? now.toLocalTime() : QDateTime::currentDateTime());
    const Json& source = lod::veld(json, "source");
    // Any other source, or none, leaves this false without an error.
    overzicht.vanHoofdkassa = source.is_string() && source.get<std::string>() == "hoofdkassa";
    // Taken from the caller, not worked out from the "from" and "to" in the object.
    overzicht.periodeIsVandaag = periodeIsVandaag;
    return overzicht;
}

// An unreachable register is listed for any period. A reachable one without sales is listed only
// when the period is today, so a quiet register in an earlier period is not reported.
std::vector<KassaBijdrage> LocatieOverzicht::stilleKassas() const {
    std::vector<KassaBijdrage> found;
    for (const KassaBijdrage& kassa : devices)
        if (!kassa.isDitApparaat && (!kassa.reachable || (kassa.transactionCount == 0 && periodeIsVandaag)))
            found.push_back(kassa);
    return found;
}

// Reachability plays no part here: an unreachable register with zero sales today is in this list
// and in stilleKassas.
std::vector<KassaBijdrage> LocatieOverzicht::zwijgendeKassas() const {
    std::vector<KassaBijdrage> found;
    for (const KassaBijdrage& kassa : devices)
        if (!kassa.isDitApparaat && kassa.transactionCount == 0 && periodeIsVandaag)
            found.push_back(kassa);
    return found;
}

// Needs at least one sale, so a register cannot be both here and in zwijgendeKassas. One without a
// last seen time is left out.
std::vector<KassaBijdrage> LocatieOverzicht::onbereikbareKassas() const {
    std::vector<KassaBijdrage> found;
    for (const KassaBijdrage& kassa : devices)
        if (!kassa.isDitApparaat && !kassa.reachable && kassa.transactionCount >= 1 && kassa.lastSeenAt)
            found.push_back(kassa);
    return found;
}

// Not the same as stilleKassas being non-empty: an unreachable register without sales in an
// earlier period is in that list but does not make this true.
bool LocatieOverzicht::mogelijkOnvolledig() const {
    return !onbereikbareKassas().empty() || !zwijgendeKassas().empty();
}

} // namespace venquil
