/*
 * Finds main registers on the LAN, tests an address, pairs this register with a main register and
 * builds the network settings for either role. Pairing runs in a fixed order over one HTTP client:
 * ask for admission, fetch the location context, check for own trade, find the hub's device id,
 * close the client, build the result. Refusals come back as values with an operator text, while an
 * error thrown by the pairing call itself is thrown on. Settings are only returned here, not
 * stored; the database is used for the trade check and one audit event.
 */
#include "services/network/setup/network_setup_service.h"
#include "core/runtime/owner_guard.h"

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/database/app_database.h"
#include "core/hub/hub_lan_address.h"
#include "core/hub/network_operator_messages.h"
#include "core/json/qt_json.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "services/runtime/task_outcome.h"

#include <QUrl>

#include <nlohmann/json.hpp>

#include <set>

namespace venquil {

namespace network_setup_service_detail {

const QString& unreachableText() {
    static const QString text = QStringLiteral("Hoofdkassa niet bereikbaar");
    return text;
}

// "version" of the health answer's "protocol" object when it is a text; none otherwise (a main register
// that does not say which version it speaks counts as incompatible).
std::optional<QString> protocolVersionOf(const std::optional<Json>& body) {
    // Each level is checked before it is read, because the body comes from another device and may
    // be absent, not an object or of another shape.
    if (!body || !body->is_object())
        return std::nullopt;
    const auto protocol = body->find("protocol");
    if (protocol == body->end() || !protocol->is_object())
        return std::nullopt;
    const auto version = protocol->find("version");
    if (version == protocol->end() || !version->is_string())
        return std::nullopt;
    return QString::fromStdString(version->get<std::string>());
}

std::optional<QString> hubDeviceIdOf(const std::optional<Json>& body) {
    if (!body || !body->is_object())
        return std::nullopt;
    const auto id = body->find("hubDeviceId");
    if (id == body->end() || !id->is_string())
        return std::nullopt;
    // An id of spaces only counts as no id, so callers never get a blank one.
    const QString text = QString::fromStdString(id->get<std::string>()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace network_setup_service_detail

namespace nss = network_setup_service_detail;

// The discovery is built from _options and not from the parameter, which has been moved from by
// then; _options must therefore stay declared before _discovery.
NetworkSetupService::NetworkSetupService(AppDatabase& database, NetworkSetupServiceOptions options)
    : _database(database), _options(std::move(options)),
      _discovery(std::make_shared<HubLanDiscovery>(_options.probeAddresses, _options.discovery)) {}

NetworkSetupService::~NetworkSetupService() {
    // A running scan may still share ownership of the discovery, so dropping this pointer alone
    // would not end it; it is closed explicitly.
    _discovery->close();
}

// Every client carries this register's own device, location and tenant id, also towards a hub of
// another business. The caller owns the client and closes it when done.
std::unique_ptr<VenquilHubHttpClient> NetworkSetupService::makeClient(const QString& baseUrl) const {
    return std::make_unique<VenquilHubHttpClient>(baseUrl, _options.deviceId, _options.locationId,
                                                  _options.tenantId, _options.client);
}

QString NetworkSetupService::pairingLabel() const {
    // The label is asked for at each pairing, so a renamed device is announced under its current
    // name; without a label source the helper gets none.
    const std::optional<QString> label = _options.deviceLabel ? _options.deviceLabel() : std::nullopt;
    return NetworkOperatorMessages::deviceLabelForId(_options.deviceId, label);
}

QCoro::Task<std::vector<HubDiscoverResult>> NetworkSetupService::discoverHubsOnLan() {
    // Held by the frame too, so a scan in flight never outlives its discovery.
    const std::shared_ptr<HubLanDiscovery> discovery = _discovery;
    const QString ownDeviceId = _options.deviceId;
    auto scanning = discovery->discoverHubs(_options.perHostTimeout);
    const std::vector<HubDiscoverResult> found = co_await guard(_lifetime, scanning);
    co_return filterGevondenHoofdkassas(found, ownDeviceId);
}

std::vector<HubDiscoverResult>
NetworkSetupService::filterGevondenHoofdkassas(const std::vector<HubDiscoverResult>& found,
                                               const QString& ownDeviceId) {
    std::vector<HubDiscoverResult> kept;
    std::set<QString> keys;
    for (const HubDiscoverResult& result : found) {
        // Leaves out this register itself, which can answer its own scan. Results without an id
        // can't be recognised that way and stay in.
        if (!result.hubDeviceId.isEmpty() && result.hubDeviceId == ownDeviceId)
            continue;
        // The same hub found at two addresses has one key, "id:" plus its id, so only the first
        // address found is kept. Without an id the address is the key; the prefixes keep an id
        // from ever matching an address.
        const QString key = result.hubDeviceId.isEmpty() ? QStringLiteral("url:") + result.baseUrl
                                                         : QStringLiteral("id:") + result.hubDeviceId;
        if (keys.insert(key).second)
            kept.push_back(result);
    }
    return kept;
}

QCoro::Task<HubEndpointTestResult> NetworkSetupService::testHubEndpoint(QString baseUrlArgument) {
    const QString baseUrl = baseUrlArgument;
    const std::unique_ptr<VenquilHubHttpClient> client = makeClient(baseUrl);
    auto asking = client->health();
    const HubHealthRecord health = co_await guard(_lifetime, asking);
    // Closed before the answer is judged, so all three returns below leave a closed client behind.
    client->close();
    if (!health.ok)
        co_return HubEndpointTestResult{nss::unreachableText(), false};
    // A hub that answers but gives a mismatch text still fails the test, with that text shown
    // instead of the unreachable one. A missing version is passed on as none.
    if (std::optional<QString> mismatch =
            NetworkOperatorMessages::protocolMismatchDetail(nss::protocolVersionOf(health.body)))
        co_return HubEndpointTestResult{std::move(mismatch), false};
    co_return HubEndpointTestResult{std::nullopt, true};
}

QString NetworkSetupService::normalizeManualHubBaseUrl(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return trimmed;
    const QString withScheme =
        trimmed.startsWith(QLatin1String("http")) ? trimmed : QStringLiteral("http://") + trimmed;
    const QUrl url(withScheme, QUrl::StrictMode);
    // A port that was typed is respected. Text that can't be parsed or has no host is returned
    // with its scheme and otherwise untouched, so the connection attempt will show the problem.
    if (!url.isValid() || url.port() != -1 || url.host().isEmpty())
        return withScheme;
    QString host = url.host(QUrl::FullyEncoded);
    // QUrl gives an IPv6 host without its brackets; they must go back, or the port added next
    // would read as part of the address.
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    QString result = url.scheme() + QStringLiteral("://") + host + QLatin1Char(':') +
                     QString::number(kHubPort) + url.path(QUrl::FullyEncoded);
    if (url.hasQuery())
        result += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    return result;
}

// No code selects the automatic admission in pair(); an empty code would still count as a code and
// take the other route.
QCoro::Task<SatellitePairResult> NetworkSetupService::connectSatelliteAuto(HubDiscoverResult found) {
    return pair(std::move(found), std::nullopt);
}

QCoro::Task<SatellitePairResult> NetworkSetupService::connectSatelliteWithCode(HubDiscoverResult found,
                                                                               QString code) {
    return pair(std::move(found), std::move(code));
}

QCoro::Task<SatellitePairResult> NetworkSetupService::pair(HubDiscoverResult foundArgument,
                                                           std::optional<QString> codeArgument) {
    const HubDiscoverResult found = foundArgument;
    const std::optional<QString> code = codeArgument;
    const QString deviceId = _options.deviceId;
    const QString label = pairingLabel();
    const Clock& clock = _options.clock ? *_options.clock : SystemClock::instance();
    const std::unique_ptr<VenquilHubHttpClient> client = makeClient(found.baseUrl);

    // The outcome wrapper holds an exception as a value, so that the client can be closed before
    // the error is thrown on.
    auto pairing =
        asOutcome(code ? client->pairWithCode(code->trimmed(), label) : client->autoConnect(label));
    const TaskOutcome<HubPairingValidationResult> answer = co_await guard(_lifetime, pairing);
    if (!answer) {
        client->close();
        answer.rethrow();
        co_return SatellitePairResult{};
    }
    // The hub answered but did not admit this register. Its own message goes first and the
    // wrong-code text is the fallback; refusalCode stays unset when the hub gave no code.
    if (!answer->granted) {
        client->close();
        SatellitePairResult refused;
        refused.error = answer->failureMessage.isEmpty() ? QStringLiteral("Onjuiste koppelcode.")
                                                         : answer->failureMessage;
        if (!answer->failureCode.isEmpty())
            refused.refusalCode = answer->failureCode;
        co_return refused;
    }

    // The main register's business: a fresh register takes it, one with trade of its own is refused.
    auto askingContext = client->fetchLocationContext();
    const std::optional<HubLocationContext> context = co_await guard(_lifetime, askingContext);
    // Both ids are needed for the comparison below, so a context with a blank one is treated like
    // no answer at all.
    if (!context || context->tenantId.trimmed().isEmpty() || context->locationId.trimmed().isEmpty()) {
        client->close();
        SatellitePairResult failed;
        failed.error = nss::unreachableText();
        co_return failed;
    }
    std::optional<JoinedBusiness> business;
    // With equal tenant and location the register already belongs to this business: the trade
    // check is skipped and `business` stays empty. One differing id is enough to come in here.
    if (context->tenantId != _options.tenantId || context->locationId != _options.locationId) {
        // Must come before any result is built: a register with its own trade may not be given
        // another tenant and location.
        auto checking = _database.run([](AppDatabase& d) { return registerHasOwnTrade(d); });
        const bool ownTrade = co_await guard(_lifetime, checking);
        if (ownTrade) {
            client->close();
            SatellitePairResult refused;
            refused.error = QString::fromUtf8(kRegisterOfAnotherBusinessText);
            co_return refused;
        }
        // Blank names become none, so the caller can tell a missing display name from a real one.
        const auto named = [](const std::optional<QString>& text) -> std::optional<QString> {
            if (!text || text->trimmed().isEmpty())
                return std::nullopt;
            return text->trimmed();
        };
        business = JoinedBusiness{context->tenantId, context->locationId, named(found.tenantDisplayName),
                                  named(context->locationDisplayName)};
    }

    // An address typed by hand names no hub: ask the main register now that this register is paired, so
    // the settings bind the register to this hub.
    std::optional<QString> hubDeviceId;
    if (!found.hubDeviceId.trimmed().isEmpty()) {
        hubDeviceId = found.hubDeviceId;
    } else {
        auto asking = client->health();
        const HubHealthRecord health = co_await guard(_lifetime, asking);
        // The id is optional: when this answer holds none, the pairing still succeeds and the
        // settings carry no paired hub id.
        hubDeviceId = nss::hubDeviceIdOf(health.body);
    }
    client->close();

    VenquilNetworkSettings settings;
    settings.deviceId = deviceId;
    settings.role = VenquilDeviceRole::satellite;
    // A hub that names no version in its pairing answer is recorded with this register's current
    // one.
    settings.hubProtocolVersion = answer->protocolVersion.isEmpty()
                                      ? QString::fromLatin1(VenquilHubProtocolVersion::kCurrent)
                                      : answer->protocolVersion;
    settings.networkEnabled = true;
    // The address at which this register reached the hub, not the one the hub announces of itself.
    settings.hubEndpoint = found.baseUrl;
    settings.pairedHubDeviceId = hubDeviceId;
    settings.updatedAt = clock.nowUtc();

    SatellitePairResult result;
    result.kassanummer = answer->slotNumber;
    // Role, endpoint and business travel together in the result, so the caller can take them over
    // as one; `business` is filled only when this register changes tenant or location.
    result.settings = settings;
    result.business = business;
    co_return result;
}

// Needs no network traffic: the endpoint is derived from this machine's own interfaces and the hub
// port. No paired hub id is set, since this register is the hub itself.
VenquilNetworkSettings NetworkSetupService::settingsForNewHub() const {
    const Clock& clock = _options.clock ? *_options.clock : SystemClock::instance();
    VenquilNetworkSettings settings;
    settings.deviceId = _options.deviceId;
    settings.role = VenquilDeviceRole::hub;
    settings.hubProtocolVersion = QString::fromLatin1(VenquilHubProtocolVersion::kCurrent);
    settings.networkEnabled = true;
    settings.hubEndpoint = buildDefaultHubBaseUrl(kHubPort, _options.interfaces);
    settings.updatedAt = clock.nowUtc();
    return settings;
}

// Works on the caller's client, which is not closed here and must stay alive until the task ends.
// The outcome is passed on unchanged.
QCoro::Task<HubDeviceDisconnectOutcome>
NetworkSetupService::disconnectRegisteredDevice(VenquilHubHttpClient& client, QString deviceIdArgument,
                                                QString managerArgument, QString pinArgument) {
    const QString deviceId = deviceIdArgument;
    const QString managerUserId = managerArgument;
    const QString managerPin = pinArgument;
    auto disconnecting = client.disconnectDeviceOutcome(deviceId, managerUserId, managerPin);
    const HubDeviceDisconnectOutcome outcome = co_await disconnecting;
    co_return outcome;
}

QCoro::Task<void> NetworkSetupService::recordPromoteToHubRequested(std::optional<QString> actorArgument,
                                                                   CommandMetadata metadataArgument) {
    const std::optional<QString> actorUserId = actorArgument;
    const CommandMetadata metadata = metadataArgument;
    IdSource& ids = _options.ids ? *_options.ids : UuidIdSource::instance();
    AuditEvent event;
    event.id = ids.newId();
    event.type = QStringLiteral("network.promote_to_hub.requested");
    event.occurredAt = metadata.createdAt.toUTC();
    event.actorId = actorUserId;
    // Only the request is recorded: the payload says "not_implemented", and the role of this
    // register is not changed here.
    event.payload = Json{{"deviceId", _options.deviceId},
                         {"locationId", _options.locationId},
                         {"tenantId", _options.tenantId},
                         {"status", "not_implemented"},
                         {"warning", "split_brain_risk"}};
    // The job takes its own copy of the event, so it doesn't depend on this coroutine's frame
    // while it runs. Awaiting it means the caller continues only after the append has finished.
    auto writing = _database.run([event](AppDatabase& database) { AuditRepository(database).append(event); });
    co_await writing;
}

} // namespace venquil
