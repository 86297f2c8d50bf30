#pragma once

// The concrete client of the main register over the LAN: one base address, this device's identity headers
// and its device secret on every request, a time-out per call, a cap on answer size, no proxy and no
// redirects. Most calls turn every failure into their failure value; claims, releases, session login and
// the master-data change pull pass transport failures on to the caller.

#include "core/hub/hub_claim_records.h"
#include "core/hub/hub_location_context.h"
#include "core/hub/hub_pairing_guard.h"
#include "core/hub/hub_state_records.h"
#include "core/hub/network_operator_messages.h"
#include "core/runtime/owner_guard.h"
#include "core/use_cases/sales/parked/parked_order_hub_ports.h"
#include "services/network/hub_client/hub_http_client.h"

#include <nlohmann/json_fwd.hpp>

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QUrlQuery>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QNetworkAccessManager;

namespace venquil {

namespace platform {
class SecureKeyStore;
}

using Json = nlohmann::ordered_json;

// No HTTP answer came (refused, dropped, timed out, too large); what() starts with "hub.unreachable: ".
class HubTransportError : public std::runtime_error {
public:
    explicit HubTransportError(const QString& message)
        : std::runtime_error("hub.unreachable: " + message.toStdString()) {}
};

// Where this device keeps the secret the main register handed out at pairing (the secure key store).
class HubDeviceSecretStore {
public:
    explicit HubDeviceSecretStore(platform::SecureKeyStore& store) : _store(store) {}
    // None when not paired or when the entry cannot be read.
    std::optional<QString> read() const;
    void write(const QString& secret);
    static QString key();

private:
    platform::SecureKeyStore& _store;
};

enum class SnapshotPushResultaat { aangenomen, overgenomenDoorAnder, mislukt };
// "SnapshotPushResultaat.<name>"
QString snapshotPushResultaatText(SnapshotPushResultaat value);

struct HubHealthRecord {
    std::optional<Json> body;
    std::optional<qint64> latencyMs;
    bool ok = false;
};

struct HubSessionLoginRecord {
    bool granted = false;
    std::optional<QString> revokedDeviceId;
};

// One page of master-data changes; the cursor names where the next page starts (none: no rows came).
struct HubMasterdataChangesPage {
    std::vector<Json> events;
    std::optional<QDateTime> cursorSince;
    std::optional<QString> cursorAfterId;
    std::optional<QString> epoch; // the main register's master-data epoch, when it has one
};

// Stock availability as the main register sent it.
struct HubStockRecord {
    Json items;                       // the list as it came
    std::optional<bool> tochVerkopen; // the "uitverkochtTochVerkopen" setting, when known
};

// An online pass-through answer with its status; `body` only when the answer is a JSON object.
struct HubOnlineStatusRecord {
    std::optional<Json> body;
    int status = 0;
};

// The named arguments of the invoice list.
struct HubFacturenVraag {
    bool alleenOpen = true;
    std::optional<QString> customerId;
    std::chrono::milliseconds wachttijd = std::chrono::seconds(8);
};

struct HubHttpAnswer {
    int status = 0;
    QByteArray body;
    // The seconds of a "Retry-After" header (a refusal of the main register's bounds), when it has one.
    std::optional<int> retryAfterSeconds;
};

// `url` without user info ("user:pw@"), for logs and diagnostics.
QString hubEndpointForLog(const QString& url);
// `name` trimmed and percent-encoded as a URI component; none when it is empty after trimming.
std::optional<QByteArray> hubDeviceNameHeader(const std::optional<QString>& name);

struct VenquilHubHttpClientOptions {
    // Replaces every call's own time-out when set (tests).
    std::optional<std::chrono::milliseconds> timeoutOverride;
    qint64 maxAnswerBytes = 32 * 1024 * 1024;
    std::function<std::optional<QString>()> kassaNaam;
    // This register's cash management mode by value name, sent with every request; none sends nothing.
    std::function<std::optional<QString>()> kasbeheerModus;
    // Gives the device secret for the header; none sends no secret header.
    std::function<std::optional<QString>()> deviceSecret;
    // Receives the secret a granted pairing returns.
    std::function<void(const QString&)> storeDeviceSecret;
    // A device that signs no operators in (a kitchen display): its master-data pulls ask for no PIN
    // verifiers ("pinHashes=0").
    bool withoutPinHashes = false;
};

// What the main register answered to a disconnect: done, refused, or nothing usable (no answer).
enum class HubDeviceDisconnectOutcome { disconnected, refused, unreachable };

class VenquilHubHttpClient final : public HubHttpClient {
public:
    using Options = VenquilHubHttpClientOptions;

    VenquilHubHttpClient(QString baseUrl, QString deviceId, QString locationId, QString tenantId,
                         Options options = {});
    ~VenquilHubHttpClient() override;

    const QString& baseUrl() const { return _baseUrl; }
    const QString& deviceId() const { return _deviceId; }
    // Closes the owned network access; running requests fail.
    void close();

    // One request to `path` (with `query` when not empty). Throws HubTransportError when no answer came.
    // Refused as stale because this register's clock is off, it goes once more with the main register's
    // time, and later requests keep to that time.
    QCoro::Task<HubHttpAnswer> send(QByteArray method, QString path, QByteArray body,
                                    std::chrono::milliseconds timeout, QUrlQuery query = {});
    // How far the main register's clock is ahead of this one's, as its last stale refusal said (ms).
    qint64 clockOffsetMs() const { return _clockOffsetMs; }

    // Shared orders.
    QCoro::Task<HubOrderClaimResponse> claimTable(std::optional<QString> actorUserId, QString commandId,
                                                  QString tableId);
    QCoro::Task<HubOrderClaimResponse> claimOrder(std::optional<QString> actorUserId, QString commandId,
                                                  QString orderId);
    QCoro::Task<bool> releaseTable(QString tableId);
    QCoro::Task<bool> releaseOrder(QString orderId);
    // The table's orders the hub handed to this register; none on any failure.
    QCoro::Task<std::optional<std::vector<Json>>> adoptTableOrders(QString tableId);
    // The hub's table states; none when they could not be read (no answer, another status than 200, an
    // unreadable answer), so a failed read is told apart from an empty list.
    QCoro::Task<std::optional<std::vector<HubTableSession>>> listTableSessions();
    QCoro::Task<std::vector<Json>> fetchOrderSnapshots();
    QCoro::Task<SnapshotPushResultaat> pushOrderSnapshot(Json snapshot);
    QCoro::Task<bool> removeOrderSnapshot(QString orderId);
    QCoro::Task<std::vector<Json>> listParkedOrders();
    QCoro::Task<std::optional<Json>> fetchParkedOrder(QString orderId);
    // What the main register made of a parked order: held, refused with its reason, already paid elsewhere,
    // or no answer (also a failure of the main register itself, 5xx).
    QCoro::Task<ParkedPushAnswer> pushParkedOrder(Json parkedOrder);
    QCoro::Task<bool> notifyParkedOrderFinalized(QString orderId);
    QCoro::Task<std::optional<bool>> deleteParkedOrder(QString orderId);
    QCoro::Task<std::optional<qint64>> nextOrderSequence(QString locationId, qint64 startValue = 1);
    QCoro::Task<std::optional<qint64>> nextReceiptSequence(QString locationId);

    // Health, pairing, sessions, devices, master data.
    QCoro::Task<HubHealthRecord> health();
    // Pairs with the code shown on the main register; a granted answer's secret goes to storeDeviceSecret
    // and is cleared from the result.
    QCoro::Task<HubPairingValidationResult> pairWithCode(QString code, QString displayName);
    QCoro::Task<HubPairingValidationResult> autoConnect(QString displayName);
    // `pin` (the user's; when given, a proof of it goes out, see withPinProof, never the PIN) lets the main
    // register end the user's session on another register; without it such a sign-in is refused (403
    // "pin_required"), which gives `granted` false.
    QCoro::Task<HubSessionLoginRecord> sessionLogin(QString displayName, QString sessionId, QString userId,
                                                    std::optional<QString> pin = {});
    QCoro::Task<std::vector<HubRegisteredDevice>> listDevices();
    // The main register checks a proof that `managerPin` is the PIN of `managerUserId`, a manager of its own
    // users and roles; the PIN itself is not sent.
    QCoro::Task<bool> disconnectDevice(QString deviceId, std::optional<QString> managerUserId = {},
                                       std::optional<QString> managerPin = {});
    // The same, telling a refusal (an answer without "disconnected") from no answer at all.
    QCoro::Task<HubDeviceDisconnectOutcome> disconnectDeviceOutcome(QString deviceId,
                                                                    std::optional<QString> managerUserId,
                                                                    std::optional<QString> managerPin);
    // Throws when the main register cannot be asked or its answer is unusable, so a resync never takes a
    // failure for "no changes".
    // `afterId` (the cursor's) continues after the rows at exactly `since`.
    QCoro::Task<HubMasterdataChangesPage> fetchMasterdataChanges(int limit, QDateTime since,
                                                                 std::optional<QString> afterId = {});

    // The whole master data as events; none (fall back to the change history) on 404 or any failure.
    QCoro::Task<std::optional<std::vector<Json>>> fetchMasterdataSnapshot();

    // The location the main register serves; none on any failure.
    QCoro::Task<std::optional<HubLocationContext>> fetchLocationContext();

    // Operations through the main register. Each sends one request and gives the answer as it came, or
    // none / false on any failure (no answer, another status, an unreadable answer); none of them throws.
    QCoro::Task<std::optional<HubStockRecord>> fetchVoorraadStandEnInstelling();
    QCoro::Task<std::optional<Json>> kadobonOpzoeken(QString code);
    QCoro::Task<std::optional<Json>> kadobonInwisselen(QString code, qint64 requestedCents, QString saleId,
                                                       QString sleutel);
    // The receipts with this number (of one register when `kassa` is given); only the JSON objects.
    QCoro::Task<std::optional<std::vector<Json>>> retourBonnenZoeken(std::optional<qint64> kassa,
                                                                     qint64 nummer);
    // The claim answer for 200 and also for the refusal of 409.
    QCoro::Task<std::optional<Json>> retourClaimen(Json claimRequest);
    // Every failure is ignored.
    QCoro::Task<void> retourVrijgeven(QString retourSaleId);
    QCoro::Task<std::optional<Json>> facturenOpvragen(HubFacturenVraag vraag = {});
    QCoro::Task<bool> factuurMailen(QString invoiceId, bool herinnering);
    QCoro::Task<std::optional<Json>> locatieOverzicht(QDateTime from, QDateTime to);
    QCoro::Task<bool> reportCloseoutZResult(QString commandId, std::optional<QString> message,
                                            std::optional<Json> payload, std::optional<QString> reportId,
                                            HubCloseoutZStatus status);
    QCoro::Task<bool> stuurKdsBon(QString documentId, QString screenKey, Json ticket);
    // Sale receipts kept by the main register.
    QCoro::Task<bool> pushSaleReceipt(Json receipt);
    QCoro::Task<std::vector<Json>> fetchSaleReceipts();
    QCoro::Task<std::optional<Json>> fetchSaleReceipt(QString saleId);
    // Online ordering through the main register; `path` (with its query, e.g. "/orders?scope=active") is
    // appended to "/hub/v1/online" unchanged.
    QCoro::Task<std::optional<Json>> onlineGet(QString path);
    QCoro::Task<bool> onlinePatch(QString path, Json body);
    // Any answer with its status; none only when no answer came.
    QCoro::Task<std::optional<HubOnlineStatusRecord>> onlinePatchMetStatus(QString path, Json body);

    // Manager recovery through the main register, proven by a proof of the manager's PIN. Never throw:
    // another status than 200 (a PIN refused included) gives "Actie mislukt.", no usable answer gives
    // "Hoofdkassa niet bereikbaar.".
    QCoro::Task<HubManagerRecoveryResult> managerForceRelease(QString commandId, QString managerUserId,
                                                              QString managerPin, QString resourceId,
                                                              QString resourceType);
    QCoro::Task<HubManagerRecoveryResult> managerTakeover(QString commandId, QString managerUserId,
                                                          QString managerPin, QString resourceId,
                                                          QString resourceType);
    QCoro::Task<HubManagerRecoveryResult> managerForceLogout(QString commandId, QString managerUserId,
                                                             QString managerPin, QString userId);
    QCoro::Task<HubManagerRecoveryResult> markDeviceDefective(QString commandId, QString managerUserId,
                                                              QString managerPin, QString deviceId);

    QCoro::Task<void> stuurPrintNaarHoofdkassa(QByteArray bytes, QString documentId, QString documentType,
                                               QString roleKey) override;

    // One device object as the device list gives it; throws HubProtocolError for a wrong type or time.
    static HubRegisteredDevice deviceFromJson(const Json& json, const QDateTime& now);

private:
    std::chrono::milliseconds timeoutFor(std::chrono::milliseconds own) const;
    QCoro::Task<HubHttpAnswer> sendOnce(QByteArray method, QString path, QByteArray body,
                                        std::chrono::milliseconds timeout, QUrlQuery query);
    // send(), and while the main register answers 503 or 429 with a "Retry-After", the same again after
    // that wait, as long as the answer can still come within `timeout` counted from the first try.
    QCoro::Task<HubHttpAnswer> sendTakingTurns(QByteArray method, QString path,
                                               std::chrono::milliseconds timeout, QUrlQuery query);
    QCoro::Task<HubOrderClaimResponse> claim(QString path, std::optional<QString> actorUserId,
                                             QString commandId, QString resourceId);
    QCoro::Task<bool> release(QString path);
    QCoro::Task<std::vector<Json>> objectList(QString path, std::chrono::milliseconds timeout,
                                              const char* key);
    QCoro::Task<HubPairingValidationResult> pairing(QString path, Json body);
    QCoro::Task<std::optional<qint64>> nextSequence(QString locationId, qint64 startValue, QString soort);
    Json sourceBody() const;
    // The answer, or none when no answer came (the failure is not thrown).
    QCoro::Task<std::optional<HubHttpAnswer>> trySend(QByteArray method, QString path, QByteArray body,
                                                      std::chrono::milliseconds timeout,
                                                      QUrlQuery query = {});
    // A 200 answer that is a JSON object; none otherwise.
    QCoro::Task<std::optional<Json>> objectOn200(QByteArray method, QString path, QByteArray body,
                                                 std::chrono::milliseconds timeout, QUrlQuery query = {});
    QCoro::Task<HubManagerRecoveryResult> managerPost(QString path, Json body);
    // `body` with a proof of `pin` as the PIN of `userId` for POST `path` ("pinProof", see HubPinProof):
    // asks the main register for a nonce and the user's salt, derives the key off the event loop. The PIN
    // itself never goes out; without an answer or a salt the body goes without a proof (and is refused).
    QCoro::Task<Json> withPinProof(QString path, Json body, QString userId, QString pin);

    QString _baseUrl;
    QString _deviceId;
    QString _locationId;
    QString _tenantId;
    Options _options;
    std::unique_ptr<QNetworkAccessManager> _network;
    bool _closed = false;
    qint64 _clockOffsetMs = 0;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
