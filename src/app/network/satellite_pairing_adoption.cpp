/*
 * Runs a granted pairing through three steps in a fixed order: the business, then the settings,
 * then the register number. The business goes first, so that the later steps work with the tenant
 * and location the dependency holder has by then. Each step turns its exceptions into an outcome,
 * and the first one that fails ends the task with its text and step name. A settings failure puts
 * the own business back; a number failure leaves the business and settings as adopted.
 */
#include "app/network/satellite_pairing_adoption.h"

#include "app/network/hub_network_runtime_notifier.h"
#include "app/pos_shell/session/location_info.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>

namespace venquil {

QCoro::Task<SatellitePairingAdoption>
adoptSatellitePairing(PosShellDependencies& dependencies, SatellitePairResult pairedArgument,
                      std::function<QCoro::Task<void>(VenquilNetworkSettings)> applyArgument) {
    PosShellDependencies* deps = &dependencies;
    const SatellitePairResult paired = pairedArgument;
    std::function<QCoro::Task<void>(VenquilNetworkSettings)> apply = applyArgument;
    HubNetworkRuntimeNotifier* runtime = deps->hubNetworkRuntime.get();
    // Checked before the first step, so this exit has changed nothing yet.
    if (!paired.settings || (!apply && !runtime))
        co_return SatellitePairingAdoption{QStringLiteral("Netwerkinstellingen opslaan mislukt."),
                                           QStringLiteral("settings")};

    std::optional<JoinedBusiness> ownBusiness;
    bool businessChanged = false;
    if (const std::optional<JoinedBusiness> business = paired.business) {
        const LocationInfo shown = locationInfoProvider().value();
        // Must be read before adoptBusiness: it is both what a rollback restores and what the ids
        // are compared with afterwards.
        ownBusiness = JoinedBusiness{deps->tenantId, deps->locationId, shown.companyName, shown.locationName};
        const auto adopted = outcomeOf<std::exception>([&] {
            if (runtime)
                runtime->adoptBusiness(*business);
        });
        // Compares the ids from before with those held now; names do not count. Own location "1"
        // and "1" afterwards gives false, "2" gives true. Without a runtime nothing was adopted,
        // so it stays false.
        businessChanged = adopted && (deps->tenantId != ownBusiness->tenantId ||
                                      deps->locationId != ownBusiness->locationId);
        if (!adopted)
            co_return SatellitePairingAdoption{adopted.errorMessage(), QStringLiteral("business")};
    }

    if (!apply)
        apply = [runtime](VenquilNetworkSettings settings) {
            return runtime->applySettings(std::move(settings));
        };
    const VenquilNetworkSettings settings = *paired.settings;
    auto applying = asOutcome<std::exception>([&] { return apply(settings); });
    const TaskOutcome<void> applied = co_await applying;
    if (!applied) {
        // Runs only when a business was adopted above. A failed restore is just logged, so the
        // caller still gets the settings failure that caused it.
        if (runtime && ownBusiness) {
            const auto restored = outcomeOf<std::exception>([&] { runtime->adoptBusiness(*ownBusiness); });
            if (!restored)
                vlog(QStringLiteral("[koppelen] eigen zaak terugzetten mislukt: ") + restored.errorMessage());
        }
        // A blank message, such as only spaces, trims to empty and gives way to the fixed text, so
        // a failure never shows without words.
        const QString text = applied.errorMessage().trimmed();
        co_return SatellitePairingAdoption{
            text.isEmpty() ? QStringLiteral("Netwerkinstellingen opslaan mislukt.") : text,
            QStringLiteral("settings")};
    }

    if (const std::optional<int> kassanummer = paired.kassanummer) {
        // Read only now, after the adoption, so the number is stored under the location the
        // register has joined.
        const QString locationId = deps->locationId;
        const qint64 nummer = *kassanummer;
        auto storing = asOutcome<std::exception>(deps->database.run([nummer, locationId](AppDatabase& d) {
            DeviceReceiptSequenceRepository(d).configureDeviceNumber(nummer, locationId);
        }));
        const TaskOutcome<void> stored = co_await storing;
        if (!stored)
            co_return SatellitePairingAdoption{stored.errorMessage(), QStringLiteral("number"),
                                               businessChanged};
        // The next start takes the number from the registration.
        if (deps->updateRegistration) {
            RegistrationChange change;
            change.kassanummer = *kassanummer;
            // The number is already in the database here, so a failed registration is logged and
            // the pairing still counts as successful.
            const auto registered = outcomeOf<std::exception>([&] { deps->updateRegistration(change); });
            if (!registered)
                vlog(QStringLiteral("[koppelen] kassanummer in registratie opslaan mislukt: ") +
                     registered.errorMessage());
        }
    }
    SatellitePairingAdoption adoption;
    adoption.businessChanged = businessChanged;
    co_return adoption;
}

} // namespace venquil
