/*
 * Pairs a fresh register with a main register in two stages. setup() builds the network setup
 * service that searches and pairs; the secret granted to its client lands in an in-memory holder
 * shared with this object. take() then turns the granted pairing into stored state: first the LAN
 * settings in the database, then the device secret, then the registration. When one of the last
 * two steps fails, settings that were there before are written back. setup() has to succeed before
 * take(), because it fills the install code that take() requires.
 */
#include "app/boot/first_start_join.h"
#include "core/runtime/owner_guard.h"

#include "app/boot/device_registration.h"
#include "app/boot/onboarding_view_model.h"
#include "core/audit/audit_repository.h"
#include "core/commands/runtime_command_handler.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/repositories/device/local_network_settings_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/network/network_settings_commands.h"
#include "platform/secure_key_store.h"
#include "services/network/lan_interfaces.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>

namespace venquil {

namespace first_start_join_detail {

// The one text take() gives the operator for each of its failures; the actual cause goes to the
// log only.
const QString& storeFailedText() {
    static const QString text = QStringLiteral("Netwerkinstellingen opslaan mislukt.");
    return text;
}

// Replaces the device's LAN settings through the command bus (audited); the settings stored before, or
// the failure's text.
struct SettingsReplaced {
    std::optional<VenquilNetworkSettings> previous;
    std::optional<QString> failure;
};

// Runs as database work for take(). A refused command comes back in `failure`, while an exception
// passes through to the asOutcome() around the call, so the caller has to check both.
SettingsReplaced replaceSettings(AppDatabase& database, const VenquilNetworkSettings& settings) {
    NetworkSettingsRepository repository(database);
    SettingsReplaced outcome;
    // Has to be read before the bus runs: afterwards the repository would give the new settings
    // and take() would have nothing to go back to.
    outcome.previous = repository.loadForDevice(settings.deviceId);
    AuditRepository audit(database);
    ReplaceVenquilNetworkSettingsCommandExecutor executor(repository, audit, UuidIdSource::instance());
    RuntimeTransactionRepository transactions(database);
    CommandIdempotencyRepository idempotency(database);
    RuntimeCommandHandler bus(transactions, idempotency);
    const ReplaceVenquilNetworkSettingsCommand command{
        CommandMetadata::fresh(SystemClock::instance(), UuidIdSource::instance(), settings.deviceId),
        settings};
    const CommandResult<Nothing> result =
        bus.run(command, executor, RunOptions{.runInTransaction = true, .requireIdempotency = true});
    // `previous` stays filled here too, but take() leaves at once on a failure and doesn't use it.
    if (result.isFailure())
        outcome.failure = result.error().code + QStringLiteral(": ") + result.error().message;
    return outcome;
}

} // namespace first_start_join_detail

namespace fsj = first_start_join_detail;

FirstStartJoin::FirstStartJoin(AppDatabase& database, DeviceRegistrationStore& registrations,
                               FirstStartJoinOptions options)
    : _database(database), _registrations(registrations), _options(std::move(options)) {}

// Defaulted here and not in the header, where SecureKeyStore is only declared: unique_ptr needs
// the complete type to delete it.
FirstStartJoin::~FirstStartJoin() = default;

// A store passed in the options wins and isn't owned; otherwise a file store is made at the first
// use and kept for as long as this object lives.
platform::SecureKeyStore& FirstStartJoin::keys() {
    if (_options.secureKeyStore)
        return *_options.secureKeyStore;
    if (!_ownKeys)
        _ownKeys =
            std::make_unique<platform::FileSecureKeyStore>(platform::FileSecureKeyStore::defaultFolder());
    return *_ownKeys;
}

NetworkSetupService* FirstStartJoin::setup() {
    if (_setup)
        return _setup.get();
    // A failure to get the install code isn't remembered: `_setup` stays empty, so the next call
    // tries again.
    const auto installed =
        outcomeOf<std::exception>([this] { return ensureDeviceInstallCode(_registrations); });
    if (!installed) {
        vlog(QStringLiteral("[boot] installatiecode voor koppelen niet beschikbaar: ") +
             installed.errorMessage());
        return nullptr;
    }
    // Kept for take(), which registers the device under the same id the service pairs with.
    _installCode = installed.value();
    NetworkSetupServiceOptions setup;
    setup.tenantId = OnboardingViewModel::localTenantId(_installCode);
    setup.locationId = OnboardingViewModel::localLocationId(_installCode);
    setup.deviceId = _installCode;
    setup.probeAddresses =
        _options.probeAddresses ? _options.probeAddresses : lanHubProbeAddresses(systemLanInterfaces());
    setup.discovery.port = _options.discoveryPort;
    setup.perHostTimeout = _options.perHostTimeout;
    setup.interfaces = systemLanInterfaces();
    setup.client.timeoutOverride = _options.hubCallTimeout;
    // The callbacks capture the shared holder and not `this`, so they don't depend on this
    // object's lifetime. They look into it at each call, so a secret stored by one call is seen by
    // the next.
    const std::shared_ptr<std::optional<QString>> secret = _secret;
    setup.client.deviceSecret = [secret] { return *secret; };
    setup.client.storeDeviceSecret = [secret](const QString& granted) { *secret = granted; };
    _setup = std::make_unique<NetworkSetupService>(_database, std::move(setup));
    return _setup.get();
}

QCoro::Task<std::optional<QString>> FirstStartJoin::take(SatellitePairResult pairedArgument) {
    const SatellitePairResult paired = pairedArgument;
    // Without a granted secret, settings or a successful setup() there is nothing complete to
    // store, so this leaves before the first write.
    if (!paired.settings || !*_secret || _installCode.isEmpty())
        co_return fsj::storeFailedText();
    const VenquilNetworkSettings settings = *paired.settings;

    // The settings are captured by value, so the database work doesn't refer to this coroutine's
    // frame.
    auto replacing = asOutcome<std::exception>(
        _database.run([settings](AppDatabase& d) { return fsj::replaceSettings(d, settings); }));
    const TaskOutcome<fsj::SettingsReplaced> replaced = co_await guard(_lifetime, replacing);
    // An empty outcome means the work threw; `failure` means the bus refused the command. The log
    // line takes its text from whichever applies.
    if (!replaced || replaced->failure) {
        vlog(QStringLiteral("[boot] netwerkinstellingen bij koppelen niet opgeslagen: ") +
             (replaced ? *replaced->failure : replaced.errorMessage()));
        co_return fsj::storeFailedText();
    }

    // Starts from the stored registration, so fields not set below keep their value, including the
    // tenant and location when the pairing brings no business.
    DeviceRegistration registration = _registrations.load();
    registration.deviceId = _installCode;
    registration.deviceCode = _installCode;
    if (paired.business) {
        registration.tenantId = paired.business->tenantId;
        registration.locationId = paired.business->locationId;
        registration.companyName = paired.business->companyName;
        registration.locationName = paired.business->locationName;
    }
    // Number and label change together: 3 gives the label "Kassa 3". Without a number both stay as
    // loaded.
    if (paired.kassanummer) {
        registration.kassanummer = *paired.kassanummer;
        registration.deviceLabel = QStringLiteral("Kassa %1").arg(*paired.kassanummer);
    }
    registration.onboardingCompleted = true;
    const QString secret = **_secret;
    // The secret goes first: if writing it throws, save() isn't reached and the register isn't
    // marked as onboarded.
    const TaskOutcome<void> stored = outcomeOf<std::exception>([&] {
        HubDeviceSecretStore(keys()).write(secret);
        _registrations.save(registration);
    });
    if (stored) {
        vlog(QStringLiteral("[boot] eerste start voltooid als extra kassa van ") +
             settings.hubEndpoint.value_or(QString()));
        co_return std::nullopt;
    }
    // The register stays unregistered: put the settings back as they were.
    vlog(QStringLiteral("[boot] koppelen opslaan mislukt: ") + stored.errorMessage());
    // Copied out of the outcome so the restoring work can capture it by value. This write goes
    // straight to the repository, not through the command bus.
    const std::optional<VenquilNetworkSettings> previous = replaced->previous;
    if (previous) {
        auto restoring = asOutcome<std::exception>(
            _database.run([previous](AppDatabase& d) { NetworkSettingsRepository(d).save(*previous); }));
        const TaskOutcome<void> restored = co_await guard(_lifetime, restoring);
        // A failed restore is only logged; the operator gets the same text either way.
        if (!restored)
            vlog(QStringLiteral("[boot] netwerkinstellingen terugzetten mislukt: ") +
                 restored.errorMessage());
    }
    co_return fsj::storeFailedText();
}

} // namespace venquil
