/*
 * Reads fields from JSON payloads sent by the hub and decides what its events mean for this
 * register. The payload readers look a field up through payloadMember and answer with none, false
 * or an empty list when it is missing or of the wrong type, so the rules built on them need no
 * type checks. Those rules work on their arguments alone and return new values. hubZonderWachten
 * stands apart: it starts a task nobody waits for and has its failure logged.
 */
#include "app/sales/page/hub_event_reactions.h"

#include "app/sales/page/pos_shell_page_state.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/json/peer_json.h"
#include "core/json/qt_json.h"
#include "services/runtime/task_outcome.h"

#include <nlohmann/json.hpp>

namespace venquil {

namespace hub_event_reactions_detail {

// The pointer refers into `payload` and is valid only as long as that stays alive and unchanged.
// Null means there is no such member; a JSON null does give a pointer.
const Json* payloadMember(const Json& payload, const char* key) {
    if (!payload.is_object())
        return nullptr;
    const auto found = payload.find(key);
    return found == payload.end() ? nullptr : &*found;
}

QCoro::Task<void> settleHubTask(QCoro::Task<void> taskArgument, QString labelArgument) {
    const QString label = labelArgument;
    // Since nobody awaits this coroutine, the failure has to be caught here; it ends in the log
    // and goes no further.
    auto settling = asOutcome(std::move(taskArgument));
    const TaskOutcome<void> outcome = co_await settling;
    if (!outcome)
        vlog(QStringLiteral("[kassa] ") + label + QStringLiteral(" mislukt: ") + outcome.errorMessage());
}

} // namespace hub_event_reactions_detail

std::optional<QString> hubPayloadText(const Json& payload, const char* key) {
    const Json* value = hub_event_reactions_detail::payloadMember(payload, key);
    // Nothing is converted: the number 12 gives none, while "" gives an empty text and not none.
    if (value == nullptr || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

std::optional<qint64> hubPayloadInteger(const Json& payload, const char* key) {
    const Json* value = hub_event_reactions_detail::payloadMember(payload, key);
    if (value == nullptr)
        return std::nullopt;
    return peerJsonInt64(*value);
}

bool hubPayloadTrue(const Json& payload, const char* key) {
    const Json* value = hub_event_reactions_detail::payloadMember(payload, key);
    // Only a JSON true counts; 1 and "true" give false.
    return value != nullptr && value->is_boolean() && value->get<bool>();
}

QStringList hubPayloadTexts(const Json& payload, const char* key) {
    QStringList texts;
    const Json* value = hub_event_reactions_detail::payloadMember(payload, key);
    if (value == nullptr || !value->is_array())
        return texts;
    // Entries that are no text are passed over: ["a", 3, "b"] gives a and b.
    for (const Json& entry : *value)
        if (entry.is_string())
            texts.append(QString::fromStdString(entry.get<std::string>()));
    return texts;
}

std::vector<HubTableSession> hubTafelSessiesZonder(const std::vector<HubTableSession>& sessions,
                                                   const QString& tableId) {
    std::vector<HubTableSession> kept;
    kept.reserve(sessions.size());
    for (const HubTableSession& session : sessions)
        if (session.tableId != tableId)
            kept.push_back(session);
    return kept;
}

std::vector<HubTableSession> hubTafelSessiesBezet(const std::vector<HubTableSession>& sessions,
                                                  const QString& tableId, const QString& deviceId,
                                                  const QDateTime& occurredAt) {
    // Taking the table out first keeps one session per table, whichever device held it. With T1 at
    // A and T2 at B, T1 taken by C gives T2 at B, then T1 at C.
    std::vector<HubTableSession> next = hubTafelSessiesZonder(sessions, tableId);
    next.push_back(HubTableSession{tableId, QStringLiteral("occupied"), deviceId, std::nullopt, occurredAt});
    return next;
}

bool hubSnapshotIsOverdrachtNaarHier(const Json& payload, const QString& sourceDeviceId,
                                     const QString& ownDeviceId) {
    // A payload without a target device never matches, as none differs from any id. A snapshot
    // this register sent itself is no handover, and the table and owner only have to be present as
    // text.
    return hubPayloadText(payload, "overdrachtNaarDeviceId") == ownDeviceId &&
           sourceDeviceId != ownDeviceId && hubPayloadText(payload, "tableId") &&
           hubPayloadText(payload, "ownerUserId");
}

// With u1 signed in on K2, revoking u1 on K1 gives false here, and revoking u1 without a device
// gives true.
bool hubSessieIntrekkingGeldtHier(const QString& revokedUserId, const std::optional<QString>& revokedDeviceId,
                                  const std::optional<QString>& signedInUserId, const QString& ownDeviceId) {
    // Only the revoked user's own session ends: an event without a user, or a register where someone else
    // (or nobody) is signed in, never signs anyone out. The user's old session may still be registered on
    // this device after another operator signed in here.
    if (revokedUserId.isEmpty() || !signedInUserId || *signedInUserId != revokedUserId)
        return false;
    // A named device must be this one; without one (a forced logout) the user is meant wherever signed in.
    return !revokedDeviceId || revokedDeviceId->isEmpty() || *revokedDeviceId == ownDeviceId;
}

std::optional<PosPageNotice> hubClaimGeweigerdMelding(const QString& eventType) {
    if (eventType == QLatin1String("table.claim_denied"))
        return PosPageNotice{QStringLiteral("Tafel is al in gebruik op een andere kassa."), 4000};
    if (eventType == QLatin1String("parked.claim_denied"))
        return PosPageNotice{QStringLiteral("Bon is al in gebruik op een andere kassa."), 4000};
    // Other event types give no notice.
    return std::nullopt;
}

PosPageNotice hubAccountElders() {
    return PosPageNotice{QStringLiteral("Uw account is aangemeld op een andere kassa."), 4000};
}

QString hubAfgemeldMelding(const std::optional<QString>& deviceName) {
    // A missing name and one of only spaces both become "een ander apparaat", so the sentence
    // never has a gap.
    const QString where = deviceName && !deviceName->trimmed().isEmpty()
                              ? deviceName->trimmed()
                              : QStringLiteral("een ander apparaat");
    return QStringLiteral("U bent hier afgemeld: uw account is aangemeld op %1. Meld u opnieuw aan om hier "
                          "verder te werken.")
        .arg(where);
}

bool hubEventHerlaadtLijsten(const QString& eventType) {
    // The prefixes end in a dot and cover whole families, "table.claim_denied" included. Device
    // events are named in full, so other ones starting with "device." do not reload the lists.
    return eventType.startsWith(QLatin1String("table.")) || eventType.startsWith(QLatin1String("parked.")) ||
           eventType.startsWith(QLatin1String("order.snapshot.")) ||
           eventType == QLatin1String("device.online") || eventType == QLatin1String("device.offline");
}

void hubZonderWachten(QCoro::Task<void> task, const QString& label) {
    // The task moves into settleHubTask's own frame, which keeps it alive after this function
    // returns; dropping the outer handle does not stop it.
    [[maybe_unused]] auto running = hub_event_reactions_detail::settleHubTask(std::move(task), label);
}

} // namespace venquil
