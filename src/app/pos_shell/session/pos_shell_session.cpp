/*
 * Builds the services of a sales session in the order of their needs and ties them together:
 * settings first, because the back office services, the sign-in and the controller are built on
 * them, and the stock state last. Callables handed to longer-lived objects hold QPointers, so they
 * still answer after the session has gone. A change to the local users table starts a check that
 * signs the operator out when their account is missing or inactive. The destructor ends the parts
 * in a fixed order and waits for a running sale before the controller goes.
 */
#include "app/pos_shell/session/pos_shell_session.h"
#include "core/runtime/owner_guard.h"

#include "app/backoffice/products/article_management_controller.h"
#include "app/network/hub_network_runtime_notifier.h"
#include "app/network/lan_hub_adapters.h"
#include "app/network/masterdata_wiring.h"
#include "app/pos_shell/catalogue/pos_price_context_notifier.h"
#include "app/pos_shell/catalogue/pos_price_levels_config_notifier.h"
#include "app/pos_shell/catalogue/voorraad_standen.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/session/hub_session_login.h"
#include "app/pos_shell/session/pos_auth_service.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_lan_readers.h"
#include "app/pos_shell/session/support_owner_admin_service.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/repositories/device/local_user_repository.h"
#include "core/use_cases/fiscal/satelliet_id_vertaling.h"
#include "services/backoffice/article_management_service.h"
#include "services/backoffice/venquil_customer_admin_service.h"
#include "services/backoffice/venquil_invoice_admin_service.h"
#include "services/backoffice/venquil_local_pos_user_admin_service.h"
#include "services/database/database_change_notifier.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"
#include "services/network/hub_runtime/hub_network_runtime.h"
#include "services/portal_sync/portal_sync_service.h"
#include "services/portal_sync/portal_sync_settings_reporter.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/local_role_permission_source.h"
#include "services/settings/print_routing_settings_store_adapter.h"
#include "services/settings/venquil_settings_mutation_service.h"
#include "services/settings/venquil_settings_providers.h"

#include <QPointer>
#include <memory>
#include <optional>

namespace venquil {

namespace pos_shell_session_detail {

// How long a close waits at most for a sale being paid or finalized (local work on the database worker,
// and the main register's receipt number with its own time-out).
constexpr int kSaleWorkCloseWaitMs = 20'000;

// A sign-in reported to the main register through the running LAN runtime.
class RuntimeSessionLogin final : public HubSessionLoginPort {
public:
    explicit RuntimeSessionLogin(QPointer<HubNetworkRuntimeNotifier> runtime)
        : _runtime(std::move(runtime)) {}

    // Looks up the runtime when the sign-in is reported. After the co_await this body reads
    // nothing but the result, so it no longer needs the port or the notifier.
    QCoro::Task<HubSessionLoginAnswer> registerSessionLogin(QString displayName, QString userId,
                                                            std::optional<QString> pinArgument) override {
        const QString name = displayName;
        const QString user = userId;
        const std::optional<QString> pin = pinArgument;
        // Null both when the notifier is gone and when it has no runtime; either way the answer is
        // ok with no revoked device, so a register without a running LAN gets no refusal from
        // here.
        HubNetworkRuntime* runtime = _runtime ? _runtime->runtime() : nullptr;
        if (!runtime)
            co_return HubSessionLoginAnswer{true, std::nullopt};
        auto registering = runtime->registerSessionLogin(name, user, pin);
        const HubSessionLoginResult result = co_await registering;
        co_return HubSessionLoginAnswer{result.ok, result.revokedDeviceId};
    }

private:
    QPointer<HubNetworkRuntimeNotifier> _runtime;
};

} // namespace pos_shell_session_detail

// Portal sync, the LAN runtime, the master data and the satellite ids may be absent. What depends
// on them is then passed as null or left unset, so a new use of one of them needs its own null
// test.
PosShellSession::PosShellSession(PosShellDependencies& dependencies, PosShellSessionOptions options,
                                 QObject* parent)
    : QObject(parent), _deps(dependencies), _options(std::move(options)) {
    _settings = std::make_unique<VenquilSettingsProviders>();
    // The settings' portal reports go through the portal sync when there is one.
    std::shared_ptr<SettingsPortalReporter> portalReporter;
    if (_deps.portalSync)
        portalReporter = std::make_shared<PortalSyncSettingsReporter>(*_deps.portalSync);
    _settings->setShellDependencies(SettingsShellDependencies{
        &_deps.database, _deps.locationId, std::make_shared<LocalRolePermissionSource>(_deps.database),
        std::make_shared<PrintRoutingSettingsStoreAdapter>(), std::move(portalReporter)});
    _settingsMutation = std::make_unique<VenquilSettingsMutationService>(*_settings);
    // The argument of value_or is evaluated in any case, so defaultFilePath() also runs when the
    // options name a file.
    _priceLevels = std::make_unique<PosPriceLevelsConfigNotifier>(
        _options.priceListsFile.value_or(PosPriceLevelsConfigNotifier::defaultFilePath()));
    _priceContext = std::make_unique<PosPriceContextNotifier>();
    _supportOwnerAdmin = std::make_unique<VenquilSupportOwnerAdminService>(
        _deps.database, *_settings, _deps.tenantId, _deps.locationId, _deps.deviceId, clock(), ids());

    BackofficeServiceContext adminContext;
    adminContext.tenantId = _deps.tenantId;
    adminContext.locationId = _deps.locationId;
    adminContext.deviceId = _deps.deviceId;
    // The LAN options below keep lambdas that can be called after this session is destroyed;
    // through the QPointer they then see null instead of a dangling pointer.
    QPointer<VenquilSettingsProviders> settings(_settings.get());
    // A kitchen display signs no operators in, so the main register sends it no PIN verifiers.
    if (HubNetworkRuntimeNotifier* lan = _deps.hubNetworkRuntime.get())
        lan->options().signsOperatorsIn = [settings] {
            // Without settings the answer is true, as for an ordinary register. The device type is
            // compared trimmed and in lower case, so " KDS " also counts as a kitchen display.
            return !settings ||
                   settings->localDeviceSettings().deviceType.trimmed().toLower() != QLatin1String("kds");
        };
    // The main register shows which registers count their drawer at the Z: this register tells it its
    // mode with every request, and at once when the mode changes.
    if (HubNetworkRuntimeNotifier* lan = _deps.hubNetworkRuntime.get()) {
        // Nullopt means that the settings are gone and nothing can be told; a mode that was never
        // set is told as uit.
        lan->options().kasbeheerModus = [settings]() -> std::optional<QString> {
            if (!settings)
                return std::nullopt;
            return toString(
                settings->localSystemSettings().kasbeheerModus.value_or(VenquilKasbeheerModus::uit));
        };
        QPointer<HubNetworkRuntimeNotifier> lanPointer(lan);
        // The last known mode lives in a shared_ptr because the handler has to remember it between
        // signals. It starts at the current mode, so a first signal about some other setting
        // reports nothing.
        auto reported = std::make_shared<std::optional<VenquilKasbeheerModus>>(
            _settings->localSystemSettings().kasbeheerModus);
        connect(_settings.get(), &VenquilSettingsProviders::changed, this, [settings, lanPointer, reported] {
            if (!settings || !lanPointer)
                return;
            const std::optional<VenquilKasbeheerModus> now = settings->localSystemSettings().kasbeheerModus;
            if (now == *reported)
                return;
            *reported = now;
            // The new mode is stored before this call, so a changed signal raised during the
            // report finds no difference and does not start a second one.
            lanPointer->reportToMainRegisterNow();
        });
    }
    // Read at each call, so after a change of operator the services get the new user and
    // permissions without being rebuilt.
    adminContext.signedInUser = [settings] {
        return settings ? BackofficeUser{settings->userContext(), settings->settings().permissions}
                        : BackofficeUser{};
    };
    adminContext.clock = &clock();
    adminContext.ids = &ids();
    VenquilUserAdminHooks adminHooks;
    if (_deps.portalSync) {
        QPointer<PortalSyncService> portal(_deps.portalSync.get());
        adminHooks.pushSection = [portal](const QString& entityType) {
            if (portal)
                portal->pushSectionForEntity(entityType);
        };
    }
    // Setting the tick again fetches the signed-in user's permissions and role name anew.
    adminHooks.reloadOwnRights = [settings] {
        if (settings)
            settings->setMasterdataApplyTick(settings->masterdataApplyTick());
    };
    // This copy must be made before adminContext is moved into the user administration below. The
    // portal push and the main register route are added to the copy, so customers and invoices get
    // them and the user administration does not.
    BackofficeServiceContext moneyContext = adminContext;
    moneyContext.portal = _deps.customerArCloudPush.get();
    if (HubNetworkRuntimeNotifier* lan = _deps.hubNetworkRuntime.get())
        moneyContext.hoofdkassaRoute = lan->hoofdkassaRoute();
    _customerAdmin = std::make_unique<VenquilCustomerAdminService>(
        _deps.database, moneyContext, _deps.masterdataGuard.get(),
        _deps.masterdata ? &_deps.masterdata->distribution() : nullptr);
    _invoiceAdmin = std::make_unique<VenquilInvoiceAdminService>(
        _deps.database, moneyContext, _deps.satelliteIds.get(),
        _deps.satelliteIds ? _deps.satelliteIds->equivalentIds() : EquivalentIds{});
    _userAdmin = std::make_unique<VenquilLocalPosUserAdminService>(
        _deps.database, std::move(adminContext), std::move(adminHooks), _deps.masterdataGuard.get(),
        _deps.masterdata ? &_deps.masterdata->distribution() : nullptr);

    ArticleManagementServiceParts articleParts;
    articleParts.database = &_deps.database;
    articleParts.guard = _deps.masterdataGuard.get();
    articleParts.distribution = _deps.masterdata ? &_deps.masterdata->distribution() : nullptr;
    if (_deps.portalSync) {
        QPointer<PortalSyncService> portal(_deps.portalSync.get());
        articleParts.pushSection = [portal](const QString& entityType) {
            if (portal)
                portal->pushSectionForEntity(entityType);
        };
    }
    articleParts.tenantId = _deps.tenantId;
    articleParts.locationId = _deps.locationId;
    articleParts.deviceId = _deps.deviceId;
    articleParts.clock = &clock();
    articleParts.ids = &ids();
    // The parts are moved in here, so a field has to be filled above this line to reach the
    // service.
    _articleManagement = std::make_unique<ArticleManagementService>(std::move(articleParts));
    _articleController = std::make_unique<ArticleManagementController>(*_articleManagement);
    // The article controller is the connection's receiver, so Qt drops the connection when the
    // controller is destroyed, even if the portal sync lives on.
    if (_deps.portalSync)
        connect(_deps.portalSync.get(), &PortalSyncService::syncCompleted, _articleController.get(),
                &ArticleManagementController::onPortalSyncCompleted);

    QPointer<HubNetworkRuntimeNotifier> runtime(_deps.hubNetworkRuntime.get());
    VenquilPosAuthService::HubSessionReader hubSession;
    // Without LAN readers or a runtime owner hubSession stays an empty function. Otherwise the
    // port is made once and handed out while a runtime runs; if the runtime stops between that
    // test and the report, the port itself answers ok.
    if (_options.wireLanReaders && runtime) {
        auto port = std::make_shared<pos_shell_session_detail::RuntimeSessionLogin>(runtime);
        hubSession = [port, runtime]() -> std::shared_ptr<HubSessionLoginPort> {
            return runtime && runtime->hasRuntime() ? port : nullptr;
        };
    }
    _auth = std::make_unique<VenquilPosAuthService>(_deps.database, *_settings, *_supportOwnerAdmin,
                                                    _deps.tenantId, _deps.locationId, _deps.deviceId,
                                                    std::move(hubSession), clock(), ids());
    // The operator signed in before the LAN runtime started (a register made the main register while the
    // manager works on it) is reported once it runs, so the devices panel names them on this register.
    if (_options.wireLanReaders && runtime)
        connect(runtime.data(), &HubNetworkRuntimeNotifier::runtimeStarted, this,
                [this] { _auth->reportSignedInUserToHub(); });

    // The settings and price readers come first and the LAN readers are added to the same struct.
    // It has to be complete before it is moved into the controller.
    PosShellReaders readers = posShellReadersFrom(*_settings, *_priceLevels, *_priceContext);
    if (_options.wireLanReaders && _deps.hubNetworkRuntime)
        addPosShellLanReaders(readers, *_deps.hubNetworkRuntime);
    if (_options.wireLanReaders && _deps.networkProviders)
        addPosShellTableSessionReader(readers, *_deps.networkProviders);
    _controller = std::make_unique<PosShellController>(_deps, _settings->quickCashEnabled(),
                                                       std::move(readers), _options.clock, _options.ids);
    // These two are set on the controller itself, so they can follow only after it has been built.
    if (_options.wireLanReaders && _deps.hubNetworkRuntime) {
        addPosShellMainRegisterReturns(*_controller, *_deps.hubNetworkRuntime);
        addPosShellHubReceiptPorts(*_controller, *_deps.hubNetworkRuntime);
    }
    // After a portal pull the main register backfills the changelog with the portal's changes and
    // broadcasts them to its extra registers.
    _controller->setMasterdataChangelogBackfillFactory(masterdataChangelogBackfillFactory());
    // The stock state receives this object by reference, so it has to exist first.
    _voorraadTochVerkopen = std::make_unique<VoorraadTochVerkopen>(_deps);
    VoorraadStandenOpties stockOptions;
    stockOptions.clock = _options.clock;
    stockOptions.ids = _options.ids;
    // A plain pointer, unlike the QPointers above: it holds because the destructor resets the
    // stock state first, while the settings stay until the members are destroyed after its body.
    // Changing that order would leave this callable dangling.
    stockOptions.gebruiker = [settings = _settings.get()] { return settings->userContext(); };
    _voorraadStanden =
        std::make_unique<VoorraadStanden>(_deps, *_voorraadTochVerkopen, std::move(stockOptions));

    _userChanges = std::make_unique<DatabaseChangeNotifier>(_deps.database);
    // A change to local_pos_roles alone emits localUsersChanged and stops there; a change to
    // local_users also checks the signed-in operator. Changes that touch neither table are
    // ignored.
    connect(_userChanges.get(), &DatabaseChangeNotifier::tablesChanged, this,
            [this](const QStringList& tables) {
                const bool users = tables.contains(QStringLiteral("local_users"));
                if (!users && !tables.contains(QStringLiteral("local_pos_roles")))
                    return;
                Q_EMIT localUsersChanged();
                // The task object goes out of scope at once and the coroutine runs on by itself,
                // so nobody waits for it and it has to cope with the session ending meanwhile.
                if (users) [[maybe_unused]]
                    auto ending = endSessionOfRemovedUser();
            });
}

// Looks up the signed-in user's row on the database and signs them out when it is missing or
// inactive. Session and operator can both change during the read, so both are checked again after
// the co_await before anything is touched.
QCoro::Task<void> PosShellSession::endSessionOfRemovedUser() {
    const QPointer<PosShellSession> self(this);
    const VenquilUserContext user = _settings->userContext();
    // With nobody signed in there is nothing to end, and the system owner's session is left alone
    // whatever the table holds.
    if (!user.userId || user.userId->trimmed().isEmpty() || user.isSystemOwner)
        co_return;
    // A copy of the id, used by the query and again after the read to see whether the same user is
    // still signed in.
    const QString userId = *user.userId;
    auto reading = asOutcome<std::exception>(_deps.database.run([userId](AppDatabase& d) {
        const std::optional<schema::LocalUser> row = LocalUserRepository(d).findById(userId);
        // A missing row and an inactive row both give false; an exception in the query ends up in
        // the outcome instead, so a failed read is not taken for a removed user.
        return row && row->isActive;
    }));
    const TaskOutcome<bool> present = co_await guard(this, reading);
    // A read that fails leaves the session as it is.
    if (!self || !present || present.value())
        co_return;
    // If user A is looked up and B signs in before the answer comes, a false result is about A and
    // must not sign B out.
    if (self->_settings->userContext().userId != std::optional<QString>(userId))
        co_return;
    vlog(QStringLiteral("[sessie] aangemelde gebruiker staat niet meer op deze kassa; afgemeld: ") + userId);
    // The signal comes after the logout call, so its receivers do not run while the removed user's
    // session is still to be ended.
    self->_auth->logout();
    Q_EMIT self->signedOutWithReason(QString::fromUtf8(kAfgemeldAccountNietActief));
}

// Resets the parts that work with the settings and price lists by hand; the settings and price
// lists themselves are members left alone here, so they outlast this body. When the wait of 20000
// ms runs out, a log line is written and the close goes on.
PosShellSession::~PosShellSession() {
    // The stock state's timers and pending work end first.
    _voorraadStanden.reset();
    // A sale being paid or finalized is local work: it ends before the controller goes (a paid sale is
    // never left unfinished by a close). The bound only guards against a worker that no longer answers.
    if (_controller && !_controller->waitForSaleWork(pos_shell_session_detail::kSaleWorkCloseWaitMs))
        vlog(QStringLiteral("[PosShellSession] afsluiten: verkoop nog niet afgerond na %1 ms")
                 .arg(pos_shell_session_detail::kSaleWorkCloseWaitMs));
    // The controller reads the settings and price lists until it goes.
    _controller.reset();
    _auth.reset();
    _articleController.reset();
}

// Falls back to the shared system clock when the options give none. The constructor can call this
// because _options is set in its initializer list. The controller and the stock state get the
// option itself, which may be null, not this result.
const Clock& PosShellSession::clock() const {
    return _options.clock ? *_options.clock : SystemClock::instance();
}

IdSource& PosShellSession::ids() const {
    return _options.ids ? *_options.ids : UuidIdSource::instance();
}

// The prompt flag is set last, so a receiver of its signal finds the start settings and the theme
// already handed over.
void PosShellSession::applyStartValues(const SystemLocationSettingsPatch& localSettings,
                                       VenquilThemeMode themeMode, bool firstStart) {
    _settings->setLocalSystemSettings(localSettings);
    _settings->setThemeMode(themeMode);
    setPendingFirstStartRestartPrompt(firstStart);
}

// Setting the value it already has emits nothing. The field is written before the signal, so a
// receiver that reads it back gets the new value.
void PosShellSession::setPendingFirstStartRestartPrompt(bool pending) {
    if (_pendingFirstStartRestartPrompt == pending)
        return;
    _pendingFirstStartRestartPrompt = pending;
    Q_EMIT pendingFirstStartRestartPromptChanged();
}

} // namespace venquil
