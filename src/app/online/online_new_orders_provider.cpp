/*
 * Runs one polling loop for as long as somebody watches, and publishes the order count that loop
 * reports. The first watch() builds a service, a watcher with its callbacks and the loop; the last
 * unwatch() or the destructor ends them. The callbacks share one Run object, whose stop flag
 * silences a pass that outlives its run. onlineNewOrdersConfig connects the callbacks to the
 * register's database and to the shell controller, which does the handling of accepted and
 * cancelled orders.
 */
#include "app/online/online_new_orders_provider.h"

#include "app/online/online_wachter_melding_provider.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/database/app_database.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/settings/venquil_settings_sources.h"
#include "services/customer_api/customer_api_client.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/online/online_orders_service.h"
#include "services/online/online_wachter.h"
#include "services/online/online_wachter_lus.h"

#include <QPointer>

namespace venquil {

// One polling run: its service (kept alive by the watcher's callbacks for as long as a pass may use it), the
// stop flag and the notice counter.
struct OnlineNewOrdersProvider::Run {
    std::shared_ptr<OnlineOrdersService> service;
    bool gestopt = false;
    int teller = 0;
};

namespace online_new_orders_provider_detail {

// Wraps a ready answer in a task, for callbacks that must return one even when there is nothing to
// wait for.
QCoro::Task<bool> onlineProviderAntwoord(bool answer) {
    co_return answer;
}

QCoro::Task<std::optional<QString>> onlineProviderGeenTekst() {
    co_return std::nullopt;
}

QCoro::Task<bool> onlineMarkerInDatabase(AppDatabase* database, QString keyArgument) {
    const QString key = keyArgument;
    // Only the presence of the key counts; the stored value is not looked at.
    auto reading =
        database->run([key](AppDatabase& d) { return PosLocalKvRepository(d).getString(key).has_value(); });
    const bool found = co_await reading;
    co_return found;
}

// True while an operator is signed in, else the built-in owner's flag.
bool onlineOperatorAanwezig(const VenquilUserContext& user) {
    // A user id of only spaces counts as nobody signed in, so the owner flag then decides.
    if (user.userId && !user.userId->trimmed().isEmpty())
        return true;
    return user.isSystemOwner;
}

} // namespace online_new_orders_provider_detail

OnlineNewOrdersProvider::OnlineNewOrdersProvider(Config config, QObject* parent)
    : QObject(parent), _config(std::move(config)) {}

OnlineNewOrdersProvider::~OnlineNewOrdersProvider() {
    stopRun();
}

bool OnlineNewOrdersProvider::isBusy() const {
    return _lus && _lus->isBezig();
}

void OnlineNewOrdersProvider::watch() {
    // Watchers are counted: after two watch() calls and one unwatch() the count is 1 and the loop
    // keeps running.
    ++_watchers;
    if (_watchers == 1)
        startRun();
}

void OnlineNewOrdersProvider::unwatch() {
    if (_watchers == 0)
        return;
    --_watchers;
    if (_watchers == 0)
        stopRun();
}

void OnlineNewOrdersProvider::setCount(int count) {
    if (_count == count)
        return;
    _count = count;
    Q_EMIT countChanged();
}

void OnlineNewOrdersProvider::startRun() {
    using namespace online_new_orders_provider_detail;
    std::unique_ptr<OnlineOrdersService> service = _config.maakService ? _config.maakService() : nullptr;
    // Without a service there is no run, yet the watcher stays counted. A new attempt comes only
    // after the count has dropped to 0 and watch() is called again.
    if (!service) {
        setCount(0);
        return;
    }
    // Each start gets its own Run, so the flag of an earlier run stays set and its late pass
    // cannot publish into the new one.
    const auto run = std::make_shared<Run>();
    run->service = std::move(service);
    OnlineWachterMeldingProvider* meldingen =
        _config.meldingen ? _config.meldingen : &onlineWachterMeldingProvider();

    OnlineWachter::Deps deps;
    deps.service = run->service.get();
    deps.deviceId = _config.deviceId;
    // A register that works through a main register may not accept orders by itself.
    deps.magZelfAccepteren = !_config.viaHoofdkassa;
    deps.markerBestaat = [markerBestaat = _config.markerBestaat](QString key) {
        return markerBestaat ? markerBestaat(std::move(key)) : onlineProviderAntwoord(false);
    };
    // The user is asked for at every call, so signing in or out counts without a restart of the
    // loop.
    deps.automatischAccepteren = [run, gebruiker = _config.gebruiker] {
        const bool aanwezig = !run->gestopt && gebruiker && onlineOperatorAanwezig(gebruiker());
        return onlineProviderAntwoord(aanwezig);
    };
    deps.melding = [run, meldingen](QString tekst) {
        if (run->gestopt)
            return;
        // The number differs per notice within a run, so the same text twice in a row gives two
        // distinct notices, for example 1 and 2.
        ++run->teller;
        meldingen->setMelding(OnlineWachterMelding{std::move(tekst), run->teller});
    };
    deps.verwerk = [verwerk = _config.verwerk](OnlineOrderDetail detail) {
        return verwerk ? verwerk(std::move(detail)) : onlineProviderGeenTekst();
    };
    deps.annuleer = [annuleer = _config.annuleer](OnlineOrderDetail detail) {
        return annuleer ? annuleer(std::move(detail)) : onlineProviderGeenTekst();
    };

    _run = run;
    // The count callback holds a plain `this`; the destructor sets the stop flag through stopRun,
    // so the check comes before any use of the provider.
    _lus = std::make_unique<OnlineWachterLus>(
        std::make_shared<OnlineWachter>(std::move(deps)),
        [this, run](int count) {
            if (!run->gestopt)
                setCount(count);
        },
        _config.pauze);
    _lus->start();
}

void OnlineNewOrdersProvider::stopRun() {
    if (!_run)
        return;
    // Set first, so whatever disposing and stopping set off already finds the run stopped. The
    // last count stays published.
    _run->gestopt = true;
    _run->service->dispose();
    // A pass still running keeps the watcher and the run; it ends on the disposed service.
    _lus->stop();
    _lus.reset();
    _run.reset();
}

OnlineNewOrdersProvider::Config
onlineNewOrdersConfig(PosShellDependencies& deps, PosShellController& controller,
                      std::function<std::shared_ptr<VenquilHubHttpClient>()> viaHoofdkassa,
                      std::function<VenquilUserContext()> gebruiker) {
    using namespace online_new_orders_provider_detail;
    OnlineNewOrdersProvider::Config config;
    config.deviceId = deps.deviceId;
    config.viaHoofdkassa = static_cast<bool>(viaHoofdkassa);
    const std::optional<QString> baseUrl =
        deps.customerApi ? std::optional<QString>(deps.customerApi->baseUrl()) : std::nullopt;
    // Called at every start, so `deps` must outlive the provider; the base URL is the one read
    // when the config was made.
    config.maakService = [&deps, viaHoofdkassa, baseUrl]() {
        OnlineHubClientGetter hub;
        if (viaHoofdkassa)
            hub = [viaHoofdkassa]() -> VenquilHubHttpClient* { return viaHoofdkassa().get(); };
        return OnlineOrdersService::tryCreate(deps.deviceId, deps.locationId, deps.tenantId, std::move(hub),
                                              baseUrl);
    };
    config.gebruiker = std::move(gebruiker);
    config.markerBestaat = [database = &deps.database](QString key) {
        return onlineMarkerInDatabase(database, std::move(key));
    };
    // Becomes null when the controller is destroyed; later calls then give no text.
    const QPointer<PosShellController> guarded(&controller);
    config.verwerk = [guarded](OnlineOrderDetail detail) {
        return guarded ? guarded->verwerkOnlineBestellingEenmalig(std::move(detail))
                       : onlineProviderGeenTekst();
    };
    config.annuleer = [guarded](OnlineOrderDetail detail) {
        return guarded ? guarded->verwerkOnlineAnnulering(std::move(detail)) : onlineProviderGeenTekst();
    };
    return config;
}

} // namespace venquil
