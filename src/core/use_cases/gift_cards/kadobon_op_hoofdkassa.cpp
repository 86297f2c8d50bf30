/*
 * Answers gift card lookups and redemptions as JSON, stores cards issued elsewhere, and converts
 * cards to and from their map form. The card rules stay in GiftCardService; what is added here is
 * a table that remembers the answer given to each redemption key, so that a repeated request does
 * not deduct again. Gift card refusals travel as an "errorCode" in the answer and not as
 * exceptions. Tenant and location come from functions asked during a call, so a change in them
 * takes effect without rebuilding the object.
 */
#include "core/use_cases/gift_cards/kadobon_op_hoofdkassa.h"

#include "core/database/app_database.h"
#include "core/json/peer_json.h"
#include "core/json/qt_json.h"
#include "core/masterdata/masterdata_snapshot_codec.h"
#include "core/repositories/money/gift_card_repository.h"
#include "core/use_cases/gift_cards/gift_card_service.h"

namespace venquil {

namespace kadobon_op_hoofdkassa_detail {

// Gives a pointer into `map`, so the map must outlive its use. A missing key, a JSON null and a
// value that is no object all answer nullptr, which lets callers treat them alike.
const Json* member(const Json& map, const char* key) {
    if (!map.is_object())
        return nullptr;
    const auto found = map.find(key);
    return found == map.end() || found->is_null() ? nullptr : &*found;
}

// The trimmed text; none when the value is absent, no text or blank.
std::optional<QString> trimmedText(const Json& map, const char* key) {
    const Json* value = member(map, key);
    if (!value || !value->is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(value->get<std::string>()).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Text that fails to parse, by exception or as an invalid date, counts as absent, so one bad
// timestamp does not reject a whole card.
std::optional<QDateTime> utcTime(const Json& map, const char* key) {
    const std::optional<QString> text = trimmedText(map, key);
    if (!text)
        return std::nullopt;
    try {
        const QDateTime parsed = MasterdataSnapshotCodec::parseIso8601(*text);
        if (parsed.isValid())
            return parsed.toUTC();
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// The counterpart of value_or(QString()) in kadobonUitMap: an empty text leaves as null and
// returns as empty.
Json textOrNull(const QString& text) {
    return text.isEmpty() ? Json(nullptr) : Json(text);
}

// "gift_card.invalid" of "gift_card.invalid: Kadobon niet geldig of niet gevonden.".
QString refusalCode(const std::exception& error) {
    const QString text = QString::fromUtf8(error.what());
    // Requires at least one character before the colon; a message without a usable code falls back
    // to the general one.
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    return colon > 0 ? text.left(colon) : QStringLiteral("gift_card.invalid");
}

} // namespace kadobon_op_hoofdkassa_detail

namespace kd = kadobon_op_hoofdkassa_detail;

KadobonOpHoofdkassa::KadobonOpHoofdkassa(AppDatabase& database, std::function<QString()> tenantId,
                                         std::function<QString()> locationId, const Clock& clock,
                                         IdSource& ids)
    : _database(database), _tenantId(std::move(tenantId)), _locationId(std::move(locationId)), _clock(clock),
      _ids(ids) {}

void KadobonOpHoofdkassa::maakTabel() {
    // Per connection, so every instance over the same database shares the mark; a rollback forgets it.
    sql::Connection& connection = _database.connection();
    // The statement itself uses IF NOT EXISTS, so running it against a database that already has
    // the table changes nothing.
    connection.once("hub_kadobon_inwisselingen", [&] { connection.exec(kCreateInwisselingenSql); });
}

// Only a check: no amount is held for the asker, so wisselIn validates the card again and may
// answer differently.
Json KadobonOpHoofdkassa::zoekOp(const QString& code) {
    GiftCardService cards(_database, _clock, _ids);
    const GiftCardValidationResult check = cards.validate(code, _locationId(), _tenantId());
    Json answer{{"valid", check.valid}};
    // On a refusal validate hands back no card, so such an answer consists of "valid" and
    // "errorCode" alone.
    if (!check.valid)
        answer["errorCode"] = check.errorCode.value_or(QStringLiteral("gift_card.not_found"));
    if (check.card)
        answer["card"] = kadobonNaarMap(*check.card);
    return answer;
}

Json KadobonOpHoofdkassa::wisselIn(const QString& code, qint64 requestedCents, const QString& saleId,
                                   const QString& sleutel) {
    // Must come before the SELECT below, which would otherwise fail on a database where no
    // redemption has taken place yet.
    maakTabel();
    sql::Connection& connection = _database.connection();
    return connection.transaction([&]() -> Json {
        // The key is looked up before the card is judged. If key K took the last 1000 off a card,
        // a retry with K would find that card "redeemed"; thanks to this order it still gets 1000
        // deducted and 0 left, as the first time.
        auto earlier = connection.prepareCached(
            "SELECT afgeschreven, saldo_na FROM hub_kadobon_inwisselingen WHERE sleutel = ?");
        earlier->bindAll(sleutel);
        if (earlier->step())
            return Json{{"deductedCents", earlier->readInt64(0)},
                        {"balanceAfterCents", earlier->readInt64(1)}};

        // Asked once, so that the check and the redemption work for the same tenant.
        const QString tenantId = _tenantId();
        GiftCardService cards(_database, _clock, _ids);
        // Applies the location rule that redeem leaves out, and supplies a precise reason where
        // redeem only knows "gift_card.invalid". It also yields the balance from before the
        // deduction, needed further down.
        const GiftCardValidationResult check = cards.validate(code, _locationId(), tenantId);
        if (!check.valid || !check.card)
            return Json{{"errorCode", check.errorCode.value_or(QStringLiteral("gift_card.not_found"))}};

        const QDateTime now = _clock.nowUtc();
        qint64 deducted = 0;
        try {
            deducted = cards.redeem(code, now, requestedCents, saleId, tenantId);
        } catch (const GiftCardStateError& refused) {
            // The redemption rolled its own work back; no key is kept, so a later try is checked afresh.
            return Json{{"errorCode", kd::refusalCode(refused)}};
        }
        // With 5000 on the card and 2000 deducted this is 3000, the same figure redeem wrote,
        // because both reads happen within one transaction.
        const qint64 balanceAfter = check.card->remainingValueCents - deducted;
        // Reached only after a successful deduction. Refusals return earlier and leave no row, so
        // their key stays free for a later attempt.
        connection.execute(
            "INSERT INTO hub_kadobon_inwisselingen (sleutel, afgeschreven, saldo_na, ontvangen_op) "
            "VALUES (?, ?, ?, ?)",
            sleutel, deducted, balanceAfter, now.toMSecsSinceEpoch());
        return Json{{"deductedCents", deducted}, {"balanceAfterCents", balanceAfter}};
    });
}

bool KadobonOpHoofdkassa::neemUitgifteOver(const Json& payload, const QString& locationId,
                                           const QString& tenantId) {
    // Parsed before the transaction opens, so an unusable payload never touches the database.
    const std::optional<GiftCardEntry> card = kadobonUitMap(payload, locationId, tenantId, _clock.nowUtc());
    if (!card)
        return false;
    _database.connection().transaction([&] {
        GiftCardRepository cards(_database);
        // Matching is by card id, not by code. The method still answers true afterwards, since the
        // card is present and the event has been dealt with.
        if (cards.findById(card->id))
            return; // a repeated event changes nothing
        cards.create(*card);
        // The movement takes the card's own creation time, not the time of arrival, so the history
        // shows when the card was issued.
        cards.createTransaction(GiftCardTransactionEntry{
            _ids.newId(), card->id, tenantId, QStringLiteral("issued"), card->initialValueCents,
            card->initialValueCents,
            card->issuedBySaleId.isEmpty() ? std::nullopt : std::optional<QString>(card->issuedBySaleId),
            std::nullopt, card->createdAt});
    });
    return true;
}

// Tenant, location, version and source are not part of the map; the reading side fills those in
// for itself.
Json kadobonNaarMap(const GiftCardEntry& card) {
    return Json{{"id", card.id},
                {"code", card.code},
                {"initialValueCents", card.initialValueCents},
                {"remainingValueCents", card.remainingValueCents},
                {"currencyCode", card.currencyCode.isEmpty() ? QStringLiteral("EUR") : card.currencyCode},
                {"status", card.status},
                {"expiresAt", jsonOrNull(card.expiresAt)},
                {"issuedBySaleId", kd::textOrNull(card.issuedBySaleId)},
                {"issuedByProductId", jsonOrNull(card.issuedByProductId)},
                {"redemptionScope", kd::textOrNull(card.redemptionScope)},
                {"linkedProductId", jsonOrNull(card.linkedProductId)},
                {"createdAt", jsonUtcTime(card.createdAt)}};
}

// Id, code and the initial value are required. The other fields are optional: currency and status
// fall back to "EUR" and "active", the rest stay empty.
std::optional<GiftCardEntry> kadobonUitMap(const Json& map, const QString& locationId,
                                           const QString& tenantId, const QDateTime& now) {
    const std::optional<QString> id = kd::trimmedText(map, "id");
    const std::optional<QString> code = kd::trimmedText(map, "code");
    if (!id || !code)
        return std::nullopt;
    const Json* initialValue = kd::member(map, "initialValueCents");
    const std::optional<std::int64_t> initial = initialValue ? peerJsonInt64(*initialValue) : std::nullopt;
    if (!initial)
        return std::nullopt;
    const Json* remainingValue = kd::member(map, "remainingValueCents");
    // A missing or null balance means nothing has been spent, so it equals the initial value. A
    // balance that is present but unreadable rejects the card instead, because assuming the full
    // value could hand out money already used.
    const std::optional<std::int64_t> remaining = remainingValue ? peerJsonInt64(*remainingValue) : initial;
    if (!remaining)
        return std::nullopt;

    // Also serves as updatedAt below, so a card taken over starts with both times equal.
    const QDateTime createdAt = kd::utcTime(map, "createdAt").value_or(now.toUTC());
    GiftCardEntry card;
    card.id = *id;
    card.tenantId = tenantId;
    card.locationId = locationId;
    card.code = *code;
    card.initialValueCents = *initial;
    card.remainingValueCents = *remaining;
    card.currencyCode = kd::trimmedText(map, "currencyCode").value_or(QStringLiteral("EUR"));
    card.status = kd::trimmedText(map, "status").value_or(QStringLiteral("active"));
    card.expiresAt = kd::utcTime(map, "expiresAt");
    card.issuedBySaleId = kd::trimmedText(map, "issuedBySaleId").value_or(QString());
    card.issuedByProductId = kd::trimmedText(map, "issuedByProductId");
    card.redemptionScope = kd::trimmedText(map, "redemptionScope").value_or(QString());
    card.linkedProductId = kd::trimmedText(map, "linkedProductId");
    card.version = 1;
    card.source = QStringLiteral("local");
    card.createdAt = createdAt;
    card.updatedAt = createdAt;
    return card;
}

bool isKadobonVoorHoofdkassa(const QString& eventType) {
    return eventType == QLatin1String("gift_card.issued.satellite");
}

} // namespace venquil
