#pragma once

// The pure decisions behind the sales page's reactions to the main register's realtime events: reading an
// event's payload, rewriting the list of the other registers' table sessions, who a session revoke means,
// and the operator notices. The page (pos_shell_page_hub.cpp) does the waiting and the writing.

#include "core/hub/hub_state_records.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace venquil {

struct PosPageNotice;

// The text under `key` of an event payload; none when the payload is no object, the key is absent or its
// value is no text.
std::optional<QString> hubPayloadText(const Json& payload, const char* key);
// The whole number under `key` (an integral float such as 12.0 too); none when absent, fractional, out
// of 64 bits or not a number.
std::optional<qint64> hubPayloadInteger(const Json& payload, const char* key);
// True only for a JSON true under `key`.
bool hubPayloadTrue(const Json& payload, const char* key);
// The text entries of the list under `key` (other entries skipped); empty when absent or no list.
QStringList hubPayloadTexts(const Json& payload, const char* key);

// `sessions` without any entry of `tableId`.
std::vector<HubTableSession> hubTafelSessiesZonder(const std::vector<HubTableSession>& sessions,
                                                   const QString& tableId);
// `sessions` without the entries of `tableId`, followed by one occupied entry of it, assigned to
// `deviceId` (no user) at `occurredAt`: a table has at most one entry, the last event wins.
std::vector<HubTableSession> hubTafelSessiesBezet(const std::vector<HubTableSession>& sessions,
                                                  const QString& tableId, const QString& deviceId,
                                                  const QDateTime& occurredAt);

// Whether a table-order snapshot hands its table to this register: addressed here
// ("overdrachtNaarDeviceId"), sent by another register, and naming the table and its operator.
bool hubSnapshotIsOverdrachtNaarHier(const Json& payload, const QString& sourceDeviceId,
                                     const QString& ownDeviceId);

// Whether a revoked session means this register: the signed-in operator must be the revoked user (nobody
// signed in, or another operator, is never meant), and a revoked device, when named, this register's device.
bool hubSessieIntrekkingGeldtHier(const QString& revokedUserId, const std::optional<QString>& revokedDeviceId,
                                  const std::optional<QString>& signedInUserId, const QString& ownDeviceId);

// The notice of a refused claim ("table.claim_denied", "parked.claim_denied"); none for other types.
std::optional<PosPageNotice> hubClaimGeweigerdMelding(const QString& eventType);
// The notice after this register's operator session was taken over by another register.
PosPageNotice hubAccountElders();
// What the sign-in screen says after that sign-out: where the account went (its name when known).
QString hubAfgemeldMelding(const std::optional<QString>& deviceName);

// Whether an event makes the tables and parked orders reload: types beginning with "table.", "parked." or
// "order.snapshot.", and "device.online" / "device.offline".
bool hubEventHerlaadtLijsten(const QString& eventType);

// Runs a task nobody waits for; a failure is written to the diagnostics log with `label`.
void hubZonderWachten(QCoro::Task<void> task, const QString& label);

} // namespace venquil
