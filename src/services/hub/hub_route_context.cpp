#include "services/hub/hub_route_context.h"

#include "core/json/peer_json.h"

#include <nlohmann/json.hpp>

namespace venquil {

Json readHubJsonBody(const LanHttpRequest& request) {
    if (request.json)
        return *request.json;
    const std::shared_ptr<const Json> decoded =
        decodeLanJsonBody(request.body, request.header(QStringLiteral("content-type")));
    if (!decoded)
        throw LanHttpInvalidJson();
    return *decoded;
}

std::optional<LanHttpResponse> hubManagerFieldsMissing(const Json& body, bool needsConfirmation) {
    if (needsConfirmation) {
        auto confirmed = body.find("confirmed");
        if (confirmed == body.end() || !confirmed->is_boolean() || !confirmed->get<bool>())
            return LanHttpResponse::text(400, "confirmed required");
    }
    if (hubOptionalText(body, "managerUserId").value_or(QString()).isEmpty())
        return LanHttpResponse::text(400, "managerUserId required");
    return std::nullopt;
}

QCoro::Task<HubPinCheck> proveHubManager(HubRouteContext& context, Json body, QDateTime now,
                                         std::function<void(const QString&)> log) {
    const QString userId = hubOptionalText(body, "managerUserId").value_or(QString()).trimmed();
    const std::optional<QString> pin = hubOptionalText(body, "managerPin");
    auto checking = checkHubUserPin(context.registerDatabase(), userId, pin.value_or(QString()),
                                    HubStateStore::kManagerLockPermission(), now);
    const HubPinCheck check = co_await checking;
    if (check.verdict == HubPinVerdict::proven || !log)
        co_return check;
    QString reason;
    if (check.verdict == HubPinVerdict::throttled)
        reason = QStringLiteral("te veel onjuiste pincodes, nog %1 s wachten").arg(check.waitSeconds);
    else if (!pin || pin->trimmed().isEmpty())
        reason = QStringLiteral("geen pincode");
    else
        reason = QStringLiteral("pincode onjuist of geen recht op apparaatbeheer");
    log(QStringLiteral("[hub] beheeractie geweigerd voor gebruiker %1: %2").arg(userId, reason));
    co_return check;
}

LanHttpResponse hubManagerRefused() {
    return LanHttpResponse::json(403, Json{{"error", "manager_not_allowed"}});
}

LanHttpResponse hubNietGereed() {
    return LanHttpResponse::json(503, Json{{"error", "hub_niet_gereed"}});
}

} // namespace venquil
