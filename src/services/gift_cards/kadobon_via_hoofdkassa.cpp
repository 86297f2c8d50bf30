/*
 * Asks the main register about gift cards and turns its answers into results. A lookup returns a
 * refusal as a value with an error code; a redemption returns the cents paid and throws when
 * refused. Redeeming keeps apart a refusal, a deduction and an answer that says neither, because
 * only the last, or no answer at all, leads to another attempt.
 */
#include "services/gift_cards/kadobon_via_hoofdkassa.h"
#include "core/runtime/owner_guard.h"

#include "core/diagnostics/pilot_diag.h"
#include "core/json/peer_json.h"
#include "core/json/qt_json.h"
#include "core/use_cases/gift_cards/kadobon_op_hoofdkassa.h"
#include "services/network/hub_client/venquil_hub_http_client.h"

#include <optional>

namespace venquil {

namespace kadobon_via_hoofdkassa_detail {

// The bare code goes into a lookup result; the text below starts with the same code and becomes
// the message of the redemption's exception. Keep the two in step.
constexpr const char* kOnbereikbaar = "gift_card.hub_unreachable";
constexpr const char* kOnbereikbaarTekst =
    "gift_card.hub_unreachable: De hoofdkassa is niet bereikbaar. Kadobonnen controleren en inwisselen kan "
    "alleen als die aan staat.";

std::optional<QString> nonEmptyText(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(found->get<std::string>()).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

GiftCardValidationResult refusedLookup(const QString& errorCode) {
    return GiftCardValidationResult{false, std::nullopt, errorCode};
}

// What a redemption answer says: a deduction, a refusal, or nothing usable (none in both).
struct RedeemReading {
    std::optional<qint64> deducted;
    std::optional<QString> errorCode;
};

// An error code wins: with one present the amount is not even read. The amount is checked against
// 0 to the requested cents, so on a request for 1500 an answer of 900 counts, while 1600 or -1
// leaves both fields empty.
RedeemReading readRedeemAnswer(const Json& answer, qint64 requestedCents) {
    RedeemReading reading;
    reading.errorCode = nonEmptyText(answer, "errorCode");
    if (reading.errorCode)
        return reading;
    const auto deducted = answer.find("deductedCents");
    if (deducted != answer.end())
        if (const auto cents = peerJsonIntInRange(*deducted, 0, requestedCents))
            reading.deducted = *cents;
    return reading;
}

} // namespace kadobon_via_hoofdkassa_detail

namespace kvd = kadobon_via_hoofdkassa_detail;

KadobonViaHoofdkassa::KadobonViaHoofdkassa(std::function<VenquilHubHttpClient*()> hub, QString locationId,
                                           QString tenantId)
    : _hub(std::move(hub)), _locationId(std::move(locationId)), _tenantId(std::move(tenantId)) {}

QCoro::Task<GiftCardValidationResult> KadobonViaHoofdkassa::zoekOp(QString codeArgument) {
    const QString code = codeArgument.trimmed();
    // A blank code is refused here, so it gives "gift_card.not_found" even when the main register
    // is unreachable.
    if (code.isEmpty())
        co_return kvd::refusedLookup(QStringLiteral("gift_card.not_found"));
    VenquilHubHttpClient* client = _hub ? _hub() : nullptr;
    if (!client)
        co_return kvd::refusedLookup(QString::fromLatin1(kvd::kOnbereikbaar));
    auto asking = client->kadobonOpzoeken(code);
    const std::optional<Json> answer = co_await guard(_lifetime, asking);
    if (!answer)
        co_return kvd::refusedLookup(QString::fromLatin1(kvd::kOnbereikbaar));

    const auto valid = answer->find("valid");
    const auto card = answer->find("card");
    // Needs the JSON boolean true and a card object together; "valid": "true" as text is not
    // enough.
    if (valid != answer->end() && valid->is_boolean() && valid->get<bool>() && card != answer->end() &&
        card->is_object()) {
        if (auto rebuilt = kadobonUitMap(*card, _locationId, _tenantId, QDateTime::currentDateTimeUtc()))
            co_return GiftCardValidationResult{true, std::move(rebuilt), std::nullopt};
        vlog(QStringLiteral("[KadobonViaHoofdkassa] lookup answer with an unreadable card"));
    }
    // Also the end for a card marked valid that could not be rebuilt: without an error code in the
    // answer it is reported as not found.
    co_return kvd::refusedLookup(
        kvd::nonEmptyText(*answer, "errorCode").value_or(QStringLiteral("gift_card.not_found")));
}

QCoro::Task<qint64> KadobonViaHoofdkassa::wisselIn(QString codeArgument, qint64 requestedCents,
                                                   QString saleIdArgument, QString sleutelArgument) {
    const QString code = codeArgument;
    const QString saleId = saleIdArgument;
    const QString sleutel = sleutelArgument;
    if (requestedCents <= 0)
        co_return 0; // nothing to pay: the main register is not asked

    // Both attempts send the same `sleutel`. If the first is deducted but its answer is lost, the
    // second asks for that same deduction again and does not start a new one.
    for (int poging = 1; poging <= kMaxPogingen; ++poging) {
        // Fetched again per attempt, so a client replaced during the await is picked up and the
        // old pointer is not reused. Without a client the loop ends at once.
        VenquilHubHttpClient* client = _hub ? _hub() : nullptr;
        if (!client)
            break;
        auto redeeming = client->kadobonInwisselen(code, requestedCents, saleId, sleutel);
        const std::optional<Json> answer = co_await guard(_lifetime, redeeming);
        if (!answer) {
            vlog(QStringLiteral("[KadobonViaHoofdkassa] redeem attempt %1 got no answer").arg(poging));
            continue;
        }
        const kvd::RedeemReading reading = kvd::readRedeemAnswer(*answer, requestedCents);
        // A refusal is a final answer, so it leaves the loop without a second attempt.
        if (reading.errorCode)
            throw GiftCardStateError(
                (*reading.errorCode + QStringLiteral(": Kadobon niet geldig of niet gevonden."))
                    .toStdString());
        // Tests whether an amount is present, not its size: a deduction of 0 cents is returned as
        // 0 and not retried.
        if (reading.deducted)
            co_return *reading.deducted;
        vlog(QStringLiteral("[KadobonViaHoofdkassa] redeem attempt %1 got an unusable answer").arg(poging));
    }
    // Reached without a client or after both attempts gave nothing usable. It does not prove that
    // nothing was deducted, so the caller must keep the key for a later call.
    throw GiftCardStateError(kvd::kOnbereikbaarTekst);
}

} // namespace venquil
