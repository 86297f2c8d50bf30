#pragma once

// A main kitchen screen's link with the cloud portal through the customer API: it takes over the
// location's stations and routing rules when the portal manages them, and reports the till system, its
// groups and kitchen categories and the local configuration, sent only when the report changed. Without
// a customer API client both do nothing. Every log line begins with "[KdsService] ".

#include "core/kitchen/display/kds_portal_payloads.h"

#include <nlohmann/json_fwd.hpp>

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace venquil {

class AppDatabase;
class CustomerApiClient;

class KdsPortalLink {
public:
    using LogFunction = std::function<void(const QString& line)>;
    // Reloads the service's routing configuration after the portal's one was stored.
    using ReloadFunction = std::function<QCoro::Task<void>()>;

    static const QString& kConfigPath() {
        static const QString value = QStringLiteral("/customer/v1/device/kds/config");
        return value;
    }
    static const QString& kCatalogPath() {
        static const QString value = QStringLiteral("/customer/v1/device/kds/catalog");
        return value;
    }

    // The client may be null (no customer API configured); it must outlive the link.
    KdsPortalLink(AppDatabase& database, CustomerApiClient* client, QString locationId, LogFunction log);

    bool hasClient() const { return _client != nullptr; }
    // Whether the portal manages the stations and rules, as its last answer said.
    bool portalConfigured() const { return _portalConfigured; }
    const std::optional<QString>& lastCatalogueReport() const { return _lastCatalogueReport; }

    // Fetches the portal's configuration; when it manages this location, replaces every local station and
    // rule in one transaction and then reloads. No answer changes nothing; a malformed answer is logged
    // and nothing is stored.
    // The link is held through the run, so a run may outlive its service.
    static QCoro::Task<void> pullRoutingConfig(std::shared_ptr<KdsPortalLink> link, ReloadFunction reload);
    // Sends the report unless it equals the last one the portal accepted.
    static QCoro::Task<void> sendCatalogue(std::shared_ptr<KdsPortalLink> link,
                                           nlohmann::ordered_json report);

private:
    void log(const QString& message) const;

    AppDatabase& _database;
    CustomerApiClient* _client;
    QString _locationId;
    LogFunction _log;
    bool _portalConfigured = false;
    std::optional<QString> _lastCatalogueReport;
};

} // namespace venquil
