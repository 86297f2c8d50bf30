/*
 * Posts one request for a register number and sorts the answer into granted, full or unknown. The
 * result starts as `onbekend` and is returned as it stands at the early exits, so a number is
 * filled in only together with `toegekend`. The client and the location come from getters that are
 * called per request, and the await is bound to the lifetime member.
 */
#include "services/customer_api/satelliet_slot_service.h"
#include "core/runtime/owner_guard.h"

#include "services/customer_api/customer_api_client.h"
#include "services/runtime/task_outcome.h"

#include <nlohmann/json.hpp>

namespace venquil {

namespace satelliet_slot_service_detail {

// Gives " Kassa 2 " as "Kassa 2", and none for a key that is absent, not a text or blank. A body
// that is no JSON object has no keys to find, so it gives none as well.
std::optional<QString> textOf(const Json& body, const char* key) {
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(it->get<std::string>()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace satelliet_slot_service_detail

SatellietSlotService::SatellietSlotService(std::function<CustomerApiClient*()> client,
                                           std::function<QString()> locationId)
    : _client(std::move(client)), _locationId(std::move(locationId)) {}

QCoro::Task<SatellietSlotAanvraag> SatellietSlotService::vraagAan(QString deviceIdArgument,
                                                                  QString labelArgument) {
    using namespace satelliet_slot_service_detail;
    const QString deviceId = deviceIdArgument;
    const QString label = labelArgument;
    SatellietSlotAanvraag aanvraag;
    CustomerApiClient* client = _client ? _client() : nullptr;
    if (!client)
        co_return aanvraag;
    const Json body{{"locationId", _locationId ? _locationId() : QString()},
                    {"deviceId", deviceId},
                    {"label", label},
                    {"platform", "unknown"}};
    auto posting = asOutcome([&] { return client->postJson(QString::fromLatin1(kPath), body); });
    const TaskOutcome<std::optional<CustomerApiJsonAnswer>> sent = co_await guard(_lifetime, posting);
    if (!sent || !sent.value())
        co_return aanvraag;
    const CustomerApiJsonAnswer& answer = *sent.value();
    const Json reply = answer.body.value_or(Json::object());
    // Read before the status is judged, so a refusal or a server error still carries the portal's
    // text.
    aanvraag.melding = textOf(reply, "message");
    if (answer.statusCode == 409) {
        aanvraag.uitkomst = SlotAanvraagUitkomst::vol;
        co_return aanvraag;
    }
    if (answer.statusCode < 200 || answer.statusCode > 299)
        co_return aanvraag;
    const auto slot = reply.find("slotNumber");
    // Needs a JSON integer: a 200 answer with "3" as text or with 3.5 stays `onbekend`.
    if (slot == reply.end() || !slot->is_number_integer())
        co_return aanvraag;
    aanvraag.kassanummer = slot->get<int>();
    aanvraag.naam = textOf(reply, "label");
    aanvraag.uitkomst = SlotAanvraagUitkomst::toegekend;
    co_return aanvraag;
}

} // namespace venquil
