/*
 * Chooses where the overview of all registers comes from and loads it for one period.
 * locatieOverzichtBron and laadLocatieOverzicht test the same conditions in the same order (local
 * handler, client to the main register, portal), so a change to one belongs in the other too. The
 * source is looked up again at each call, so a role change between the two calls can give
 * different answers. Whichever source answers, its JSON goes through the same parser.
 */
#include "app/reporting/locatie_overzicht_bron.h"

#include "app/network/hub_network_runtime_notifier.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/use_cases/reports/locatie_z_payload.h"
#include "services/customer_api/customer_api_client.h"
#include "services/hub/venquil_hub_server.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/network/hub_runtime/hub_network_runtime.h"

#include <QUrl>

namespace venquil {

namespace {

// The notifier, its runtime and the hub server can each be null, and the hook can be unset. All
// four cases give an empty function, which tests as false, so callers need one test only.
std::function<QCoro::Task<Json>(QDateTime, QDateTime)> localHandler(PosShellDependencies& dependencies) {
    HubNetworkRuntime* runtime =
        dependencies.hubNetworkRuntime ? dependencies.hubNetworkRuntime->runtime() : nullptr;
    VenquilHubServer* server = runtime ? runtime->hubServer() : nullptr;
    if (!server || !server->context().hooks().locatieOverzicht)
        return {};
    return server->context().hooks().locatieOverzicht;
}

// Colons and plus signs in a time would be ambiguous in a query: 10:30 becomes 10%3A30 and +
// becomes %2B, where a bare + may be read as a space.
QString percentEncoded(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

LocatieOverzichtBron locatieOverzichtBron(PosShellDependencies& dependencies) {
    if (localHandler(dependencies))
        return LocatieOverzichtBron::hoofdkassa;
    if (dependencies.hubNetworkRuntime && dependencies.hubNetworkRuntime->viaHoofdkassa())
        return LocatieOverzichtBron::viaHoofdkassa;
    return LocatieOverzichtBron::portal;
}

QCoro::Task<LocatieOverzicht> laadLocatieOverzicht(PosShellDependencies& dependencies,
                                                   LocatieOverzichtLaadInvoer invoer) {
    // One moment serves both the period bounds and the parser, so the two cannot fall on either
    // side of a day change.
    const QDateTime now = invoer.now.isValid() ? invoer.now : QDateTime::currentDateTime();
    const SalesReportPeriodBounds bounds =
        SalesReportPeriodBounds::fromPreset(invoer.preset, invoer.dagStartUur, now);
    const QString from = locatieUtcText(bounds.start);
    const QString to = locatieUtcText(bounds.endExclusive);
    const bool vandaag = invoer.preset == SalesReportPeriodPreset::today;
    const QString deviceId = dependencies.deviceId;

    std::optional<Json> answer;
    if (auto handler = localHandler(dependencies)) {
        // The route's own handler; an error of its computation reaches the caller.
        auto computing = handler(bounds.start.toUTC(), bounds.endExclusive.toUTC());
        answer = co_await computing;
        if (!answer || !answer->is_object())
            throw LocatieOverzichtLaadFout("Het overzicht kon niet worden berekend op deze hoofdkassa.");
    } else if (dependencies.hubNetworkRuntime && dependencies.hubNetworkRuntime->viaHoofdkassa()) {
        // The first call gives the stored function, the second pair of brackets runs it. A null
        // client leaves the answer empty and ends in the same error as a main register that does
        // not answer.
        const std::shared_ptr<VenquilHubHttpClient> client =
            dependencies.hubNetworkRuntime->viaHoofdkassa()();
        if (client) {
            auto asking = client->locatieOverzicht(bounds.start, bounds.endExclusive);
            answer = co_await asking;
        }
        if (!answer)
            throw LocatieOverzichtLaadFout("De hoofdkassa gaf geen antwoord. Controleer of die aan staat.");
    } else {
        CustomerApiClient* portal = dependencies.customerApi.get();
        if (!portal)
            throw LocatieOverzichtLaadFout("Geen verbinding met de portal ingesteld op dit apparaat.");
        const QString path = QStringLiteral("/customer/v1/device/reporting/location-closeout?from=") +
                             percentEncoded(from) + QStringLiteral("&to=") + percentEncoded(to);
        auto asking =
            portal->get(path, {{QByteArrayLiteral("x-location-id"), dependencies.locationId.toUtf8()}});
        answer = co_await asking;
        if (!answer)
            throw LocatieOverzichtLaadFout("De portal gaf geen antwoord. Controleer de verbinding.");
    }
    // Every branch above has filled the answer or thrown, so it can be dereferenced here.
    co_return LocatieOverzicht::fromJson(*answer, deviceId, vandaag, now);
}

} // namespace venquil
