/*
 * Two coroutines do the work, one pulling the portal's routing into the local database and one
 * pushing the catalogue report. Both take the link as a shared pointer and keep their results in
 * it: the configured flag from the last pull and the text of the last accepted report. Each step
 * that can throw is turned into an outcome, so a failure ends in a log line and not in an
 * exception for the caller.
 */
#include "services/kds/kds_portal_link.h"

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/json/qt_json.h"
#include "core/repositories/orders/kitchen_repository.h"
#include "services/customer_api/customer_api_client.h"
#include "services/runtime/task_outcome.h"

namespace venquil {

KdsPortalLink::KdsPortalLink(AppDatabase& database, CustomerApiClient* client, QString locationId,
                             LogFunction log)
    : _database(database), _client(client), _locationId(std::move(locationId)), _log(std::move(log)) {}

void KdsPortalLink::log(const QString& message) const {
    const QString line = QStringLiteral("[KdsService] ") + message;
    if (_log)
        _log(line);
    else
        vlog(line);
}

QCoro::Task<void> KdsPortalLink::pullRoutingConfig(std::shared_ptr<KdsPortalLink> linkArgument,
                                                   ReloadFunction reloadArgument) {
    const std::shared_ptr<KdsPortalLink> link = linkArgument;
    ReloadFunction reload = std::move(reloadArgument);
    if (!link->_client)
        co_return;
    CustomerApiHeaders headers;
    headers.insert("x-location-id", link->_locationId.toUtf8());
    auto fetching = asOutcome(link->_client->get(kConfigPath(), headers));
    const TaskOutcome<std::optional<Json>> answer = co_await fetching;
    if (!answer) {
        link->log(QStringLiteral("Portal-config ophalen mislukt: ") + answer.errorMessage());
        co_return;
    }
    // An empty answer leaves the flag and the stored rules as an earlier pull set them.
    if (!answer.value())
        co_return;
    const auto routing = outcomeOf([&] { return readKdsPortalRouting(*answer.value()); });
    if (!routing) {
        link->log(QStringLiteral("Portal-config ophalen mislukt: ") + routing.errorMessage());
        co_return;
    }
    // Set before anything is stored, so the flag follows the portal's answer even when the
    // database write below fails.
    link->_portalConfigured = routing->configured;
    if (!link->_portalConfigured)
        co_return;
    const auto rules = routing->rules;
    const auto stations = routing->stations;
    // The job captures copies, so it needs nothing from this coroutine's frame while it runs.
    auto storing = asOutcome(link->_database.run([rules, stations](AppDatabase& db) {
        KitchenRepository(db).replacePortalRoutingConfig(rules, stations);
    }));
    const TaskOutcome<void> stored = co_await storing;
    if (!stored) {
        link->log(QStringLiteral("Portal-config ophalen mislukt: ") + stored.errorMessage());
        co_return;
    }
    if (reload) {
        auto reloading = asOutcome([&] { return reload(); });
        const TaskOutcome<void> reloaded = co_await reloading;
        if (!reloaded) {
            link->log(QStringLiteral("Portal-config ophalen mislukt: ") + reloaded.errorMessage());
            co_return;
        }
    }
    link->log(QStringLiteral("Portal-werkplekken overgenomen (werkplekken: %1, regels: %2)")
                  .arg(stations.size())
                  .arg(rules.size()));
}

QCoro::Task<void> KdsPortalLink::sendCatalogue(std::shared_ptr<KdsPortalLink> linkArgument,
                                               Json reportArgument) {
    const std::shared_ptr<KdsPortalLink> link = linkArgument;
    const Json report = std::move(reportArgument);
    if (!link->_client)
        co_return;
    const QString text = jsonText(report);
    // Compares the serialised text. Before the first accepted report the optional is empty and
    // equals no text, so that report goes out.
    if (link->_lastCatalogueReport == text)
        co_return;
    CustomerApiHeaders headers;
    headers.insert("x-location-id", link->_locationId.toUtf8());
    auto sending = asOutcome(link->_client->put(kCatalogPath(), report, headers));
    const TaskOutcome<bool> sent = co_await sending;
    if (!sent) {
        link->log(QStringLiteral("Catalogus melden mislukt: ") + sent.errorMessage());
        co_return;
    }
    // Remembered only after a true answer. After an error or a false one the old text stays, and
    // the next call with the same report sends it again.
    if (sent.value())
        link->_lastCatalogueReport = text;
}

} // namespace venquil
