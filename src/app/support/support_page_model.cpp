/*
 * Holds the state behind the support page and runs its actions against the register's support
 * module, the clipboard and the fiscal journal. Setting a context leads to a reload, which fetches
 * the stored values, turns them into device facts and has the module make a diagnostics snapshot;
 * the getters then derive chips, rows and readiness from that snapshot on demand. The slow actions
 * are coroutines that hold the page by a QPointer and test it after each wait, because the page
 * can be destroyed meanwhile. A generation counter decides which of several overlapping reloads
 * may write its result. The chain check keeps its own flag and result, apart from the reload.
 */
#include "app/support/support_page_model.h"

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/network/hub_network_runtime_notifier.h"
#include "app/network/venquil_network_providers.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/support/support_page_rules.h"
#include "core/database/app_database.h"
#include "core/navigation/venquil_navigation_guard.h"
#include "core/settings/settings_permission_guard.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "platform/process_runner.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_providers.h"
#include "services/support/support_module.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTask>
#include <QGuiApplication>
#include <QSysInfo>

namespace venquil {

namespace {

// Shared by the "RustDesk ontbreekt" text and the website action, so the address shown and the
// address opened stay the same.
constexpr const char* kRustDeskWebsite = "https://rustdesk.com";

// What a reload reads from the module before it can build the facts. It travels as one value, so a
// failure in one of the three reads fails the whole set.
struct SupportPageLoaded {
    VenquilSupportMode mode = VenquilSupportMode::onDemand;
    SupportLocalDeploymentRecord record;
    std::optional<QDateTime> lastSupport;
};

// Takes what follows the first plus sign as the build: "2.4.1+57" gives "57", and "2.4.1" without
// a plus gives "0". A version that ends in the plus gives an empty string, not "0".
QString supportAppBuild(const QString& version) {
    const qsizetype plus = version.indexOf(QLatin1Char('+'));
    return plus >= 0 ? version.mid(plus + 1).trimmed() : QStringLiteral("0");
}

} // namespace

// The module is kept in the dependencies, so later calls get the same one. Whether a customer API
// address is set is passed on at that first call; setting one afterwards does not rebuild the
// module.
SupportModule& supportModuleProvider(PosShellDependencies& dependencies) {
    if (!dependencies.supportModule)
        dependencies.supportModule =
            SupportModule::defaultFactory(dependencies.database, dependencies.customerApiBaseUrl.has_value());
    return *dependencies.supportModule;
}

SupportPageModel::SupportPageModel(QObject* parent) : QObject(parent) {}

QObject* SupportPageModel::contextObject() const {
    return _context;
}

// An object of another type casts to null and so counts as clearing the context. Setting the same
// context again does nothing, not even a reload.
void SupportPageModel::setContextObject(QObject* context) {
    auto* typed = qobject_cast<VenquilBackofficeContext*>(context);
    if (typed == _context)
        return;
    // The old providers must be let go before the new ones are connected, or the page would keep
    // signalling for a context it no longer shows. Disconnecting a handle that was never connected
    // is harmless in Qt, so the first call needs no special case.
    for (QMetaObject::Connection& watch : _networkWatch)
        disconnect(watch);
    _context = typed;
    if (VenquilNetworkProviders* providers = _context ? _context->networkProviders() : nullptr) {
        // The network rows follow the LAN values live; the rest of the page only on a reload.
        _networkWatch[0] = connect(providers, &VenquilNetworkProviders::settingsChanged, this,
                                   &SupportPageModel::networkChanged);
        _networkWatch[1] = connect(providers, &VenquilNetworkProviders::telemetryChanged, this,
                                   &SupportPageModel::networkChanged);
        _networkWatch[2] = connect(providers, &VenquilNetworkProviders::uiStatusChanged, this,
                                   &SupportPageModel::networkChanged);
    }
    // The network rows are notified by their own signal, so a change of context has to raise it as
    // well; the reload below reports the other values through changed().
    Q_EMIT contextChanged();
    Q_EMIT networkChanged();
    reload();
}

PosShellSession* SupportPageModel::session() const {
    return _context ? _context->session() : nullptr;
}

// Without a context there is nowhere to show a message and it is dropped. The flows may therefore
// call this after a wait without testing the context first.
void SupportPageModel::snack(const QString& text, int ms, const QString& kind) {
    if (_context)
        _context->showSnack(text, ms, kind);
}

// The order of "modes" is part of the logic: the chosen position goes to saveMode() as an index,
// and supportModeAt() reads 0 as on demand, 1 as always and 2 as off. Reordering the labels alone
// would store another mode than the one picked.
QVariantMap SupportPageModel::texts() {
    return {
        {QStringLiteral("title"), QStringLiteral("Ondersteuning")},
        {QStringLiteral("intro"),
         QStringLiteral(
             "Best-effort remote support via RustDesk. Geen impact op verkoop of offline werking.")},
        {QStringLiteral("loadFailed"), QStringLiteral("Laden mislukt: ")},
        {QStringLiteral("retry"), QStringLiteral("Opnieuw")},
        {QStringLiteral("check"), QStringLiteral("Controleer supportstatus")},
        {QStringLiteral("copyId"), QStringLiteral("Kopieer Support-ID")},
        {QStringLiteral("open"), QStringLiteral("Open RustDesk")},
        {QStringLiteral("instructions"), QStringLiteral("Support instructies")},
        {QStringLiteral("copyDiagnostics"), QStringLiteral("Diagnostiek kopiëren")},
        {QStringLiteral("importButton"), QStringLiteral("JSON-config (valideren)")},
        {QStringLiteral("journalTitle"), QStringLiteral("Fiscaal journaal")},
        {QStringLiteral("journalText"),
         QStringLiteral(
             "Elke boeking draagt de controlewaarde van de vorige. Narekenen laat zien of de administratie "
             "van "
             "deze kassa intern nog sluit, en vanaf welke boeking niet meer. Werkt zonder internet.")},
        {QStringLiteral("journalButton"), QStringLiteral("Journaal narekenen")},
        {QStringLiteral("modeTitle"), QStringLiteral("Supportmodus")},
        {QStringLiteral("modes"),
         QStringList{QStringLiteral("On demand"), QStringLiteral("Altijd"), QStringLiteral("Uit")}},
        {QStringLiteral("modeHint"), QStringLiteral("Alleen manager/admin kan de supportmodus wijzigen.")},
        {QStringLiteral("readinessTitle"), QStringLiteral("Readiness")},
        {QStringLiteral("networkTitle"), QStringLiteral("Netwerk (technisch)")},
        {QStringLiteral("diagnosticsTitle"), QStringLiteral("Diagnostiek")},
        {QStringLiteral("notReadyTitle"), QStringLiteral("Support nog niet klaar")},
        {QStringLiteral("close"), QStringLiteral("Sluiten")},
        {QStringLiteral("missingTitle"), QStringLiteral("RustDesk ontbreekt")},
        {QStringLiteral("missingText"),
         QStringLiteral("Installeer RustDesk op dit apparaat (preferred remote support). Zie documentatie "
                        "bij uw beheerder of ") +
             QString::fromLatin1(kRustDeskWebsite)},
        {QStringLiteral("website"), QStringLiteral("Website")},
        {QStringLiteral("importTitle"), QStringLiteral("Supportconfig (JSON) valideren")},
        {QStringLiteral("importNote"),
         QStringLiteral("Plak alleen een host-envelope (idServerHost / relayHost). Geen private keys.")},
        {QStringLiteral("importHint"),
         QStringLiteral(R"({"schemaVersion":1,"idServerHost":"support.example.nl"})")},
        {QStringLiteral("validate"), QStringLiteral("Valideren")},
        {QStringLiteral("save"), QStringLiteral("Opslaan")},
    };
}

// Evaluated anew on each call from the current mode and the last snapshot, so nothing has to be
// invalidated when either changes. Before the first snapshot it is a default report, which is why
// the list getters test the snapshot themselves.
SupportReadinessReport SupportPageModel::report() const {
    if (!_snapshot)
        return {};
    return SupportReadinessService().evaluate(_mode, *_snapshot);
}

QVariantList SupportPageModel::chips() const {
    return _snapshot ? supportStatusChips(report(), *_snapshot, _mode) : QVariantList();
}

// Lets the view decide what to offer; saveMode() does its own check when a choice is made. Without
// a session the answer is no.
bool SupportPageModel::canManageSupport() const {
    PosShellSession* s = session();
    if (!s)
        return false;
    const VenquilUserContext& user = s->settings().userContext();
    return VenquilNavigationGuard::canAccessPermission(user.isSystemOwner,
                                                       s->settings().settings().permissions,
                                                       VenquilPermission::manageSettings, user.role);
}

int SupportPageModel::modeIndex() const {
    return supportModeIndex(_mode);
}

bool SupportPageModel::ready() const {
    return report().isReady;
}

QString SupportPageModel::readinessTitle() const {
    return ready() ? QStringLiteral("Klaar voor remote actie") : QStringLiteral("Nog niet klaar");
}

QVariantList SupportPageModel::readinessLines() const {
    return _snapshot ? supportReadinessLines(report(), *_snapshot) : QVariantList();
}

// The dialog gets the same list as the page, so it also holds the checks that passed, with their
// tick.
QVariantList SupportPageModel::notReadyLines() const {
    return readinessLines();
}

QString SupportPageModel::versionWarning() const {
    return _snapshot && _snapshot->versionWarning ? *_snapshot->versionWarning : QString();
}

// A missing session and a missing runtime both end as "no diagnostics", for which
// supportNetworkRows() returns a single status row instead of an empty list.
QVariantList SupportPageModel::networkRows() const {
    PosShellSession* s = session();
    const HubNetworkRuntimeNotifier* runtime = s ? s->dependencies().hubNetworkRuntime.get() : nullptr;
    return supportNetworkRows(runtime ? runtime->venquilNetworkDiagnostics() : std::nullopt);
}

QVariantList SupportPageModel::diagnosticsRows() const {
    return _snapshot ? supportDiagnosticsRows(*_snapshot, _lastSupport) : QVariantList();
}

// An empty map until a check has succeeded; hasChainResult tells the view the difference.
QVariantMap SupportPageModel::chainCard() const {
    return _chain ? ketenUitslagKaart(*_chain, _outbox) : QVariantMap();
}

// Combines the stored mode and hosts, passed in, with what the session knows now: device id,
// version and outbox state. Without a session the default facts are returned, so a caller gets a
// usable value but no support id.
SupportDeviceFacts SupportPageModel::buildFacts(VenquilSupportMode mode,
                                                const SupportLocalDeploymentRecord& record) const {
    SupportDeviceFacts facts;
    PosShellSession* s = session();
    if (!s)
        return facts;
    const PosShellDependencies& deps = s->dependencies();
    const PosShellState& state = s->controller().state();
    facts.supportId = deps.deviceId;
    facts.platform = QSysInfo::productType() + QLatin1Char(' ') + QSysInfo::productVersion();
    const QString version = QCoreApplication::applicationVersion();
    // Splits the version at the plus sign: "2.4.1+57" gives version "2.4.1" here and build "57" on
    // the next line. Without a plus the whole text is the version.
    facts.appVersion = version.section(QLatin1Char('+'), 0, 0);
    facts.appBuild = supportAppBuild(version);
    facts.pendingCount = state.syncOutboxPendingCount();
    facts.lastSuccessAtUtc = state.syncOutboxLastSuccessAt();
    facts.lastErrorSummary = state.syncOutboxLastErrorSummary();
    facts.supportMode = mode;
    facts.idServerHost = record.idServerHost;
    facts.relayHost = record.relayHost;
    facts.configurationSource = record.source;
    return facts;
}

// Starts a load and returns at once; the result arrives through changed(). An earlier snapshot
// stays in place while loading and also after a failure, so the page keeps its last known rows
// next to the error text.
void SupportPageModel::reload() {
    PosShellSession* s = session();
    if (!s)
        return;
    // Each load remembers its own number. If a second reload starts while number 1 is waiting, the
    // counter stands at 2, and load 1 leaves at its next test without touching the result or the
    // loading flag, which then belong to load 2.
    const quint64 generation = ++_generation;
    _loading = true;
    _error.clear();
    Q_EMIT changed();
    SupportModule* module = &supportModuleProvider(s->dependencies());
    const QString deviceId = s->dependencies().deviceId;
    QPointer<SupportPageModel> self(this);
    // The lambda captures nothing and takes all it needs as parameters. Parameters are copied into
    // the coroutine's frame, while captures would live in the temporary lambda, which is gone by
    // the time the coroutine resumes.
    [](QPointer<SupportPageModel> self, quint64 generation, SupportModule* module,
       QString deviceId) -> QCoro::Task<void> {
        // The reads run inside an inner task so that an error from them comes back as an outcome
        // to test, instead of leaving the page in its loading state.
        auto loading =
            asOutcome([](SupportModule* module, QString deviceId) -> QCoro::Task<SupportPageLoaded> {
                SupportPageLoaded loaded;
                loaded.mode = co_await module->loadSupportMode(deviceId);
                loaded.record = co_await module->loadDeploymentRecord(deviceId);
                loaded.lastSupport = co_await module->lastSuccessfulSessionAt(deviceId);
                co_return loaded;
            }(module, deviceId));
        const TaskOutcome<SupportPageLoaded> loaded = co_await loading;
        if (!self || self->_generation != generation)
            co_return;
        if (!loaded) {
            self->_loading = false;
            self->_error = loaded.errorMessage();
            Q_EMIT self->changed();
            co_return;
        }
        // Built after the wait, so the outbox counts in the facts are those of this moment and not
        // of the moment the reload was asked for.
        const SupportDeviceFacts facts = self->buildFacts(loaded->mode, loaded->record);
        const SupportDiagnosticsSnapshot snapshot = co_await module->loadDiagnostics(facts);
        if (!self || self->_generation != generation)
            co_return;
        // Mode, last session and snapshot are written together after the last wait. Writing the
        // mode earlier would let the chips judge an old snapshot by a newly loaded mode.
        self->_mode = loaded->mode;
        self->_lastSupport = loaded->lastSupport;
        self->_snapshot = snapshot;
        self->_loading = false;
        Q_EMIT self->changed();
    }(self, generation, module, deviceId);
}

// Copies the id from the snapshot, so the clipboard holds the same id as the diagnostics rows.
void SupportPageModel::copySupportId() {
    if (!_snapshot)
        return;
    QGuiApplication::clipboard()->setText(_snapshot->facts.supportId);
    snack(QStringLiteral("Support-ID gekopieerd naar klembord."), 1600);
}

void SupportPageModel::copyDiagnostics() {
    PosShellSession* s = session();
    if (!_snapshot || !s)
        return;
    HubNetworkRuntimeNotifier* runtime = s->dependencies().hubNetworkRuntime.get();
    // Without a network runtime the LAN part is passed as JSON null, and the rest can still be
    // copied.
    const Json lan = runtime ? runtime->lanRuntimeSupportPayload() : Json(nullptr);
    QGuiApplication::clipboard()->setText(
        SupportDiagnosticsExport::buildJsonPretty(lan, report(), *_snapshot));
    snack(QStringLiteral("Diagnostiek (JSON) gekopieerd."), 1800);
}

// The order of the tests decides what the user sees. A mode that is off is reported first, as a
// message; only then do failing checks open the dialog. With both true, the dialog does not
// appear.
void SupportPageModel::openRustDesk() {
    PosShellSession* s = session();
    if (!_snapshot || !s)
        return;
    if (_mode == VenquilSupportMode::disabled) {
        snack(QStringLiteral("Remote support staat uit (disabled)."), 4000);
        return;
    }
    if (!report().isReady) {
        Q_EMIT notReadyRequested();
        return;
    }
    SupportModule* module = &supportModuleProvider(s->dependencies());
    const QString deviceId = s->dependencies().deviceId;
    QPointer<SupportPageModel> self(this);
    [](QPointer<SupportPageModel> self, SupportModule* module, QString deviceId) -> QCoro::Task<void> {
        const SupportLaunchResult result = co_await module->openRustDesk();
        if (!self)
            co_return;
        // A launch that did not succeed shows the module's own message and records nothing, so the
        // last successful session keeps its earlier time.
        if (result.kind != SupportLaunchResult::Kind::succeeded) {
            self->snack(result.message, 4000);
            co_return;
        }
        // Recorded before the reload, because the reload reads the last session back and would
        // otherwise still show the previous one.
        co_await module->recordSuccessfulRemoteSession(deviceId);
        if (!self)
            co_return;
        self->snack(QStringLiteral("RustDesk geopend."), 4000);
        self->reload();
    }(self, module, deviceId);
}

// Checks the right to change system settings, stores the mode and reloads. An index outside the
// list, such as -1, becomes on demand.
void SupportPageModel::saveMode(int index) {
    PosShellSession* s = session();
    if (!s)
        return;
    const VenquilSupportMode mode = supportModeAt(index);
    // The guard has no return value; a refusal reaches this code as an error, which outcomeOf()
    // turns into something that can be tested here.
    auto guarded = outcomeOf([s] {
        SettingsPermissionGuard::shared().ensureCanChangeSystemSettings(s->settings().userContext(),
                                                                        s->settings().settings().permissions);
    });
    if (!guarded) {
        snack(QStringLiteral("Geen rechten om supportmodus te wijzigen (manager/admin nodig)."), 4000);
        Q_EMIT changed(); // the choice shows the stored mode again
        return;
    }
    SupportModule* module = &supportModuleProvider(s->dependencies());
    QPointer<SupportPageModel> self(this);
    [](QPointer<SupportPageModel> self, SupportModule* module, QString deviceId,
       VenquilSupportMode mode) -> QCoro::Task<void> {
        co_await module->saveSupportMode(deviceId, mode);
        if (!self)
            co_return;
        // Set only once the store has finished, so the page does not show a mode that was not
        // saved. The signal makes chips and readiness follow at once, still on the old snapshot,
        // until the reload brings a new one.
        self->_mode = mode;
        Q_EMIT self->changed();
        self->reload();
    }(self, module, s->dependencies().deviceId, mode);
}

// Only judges the text and sets the status line; nothing is stored. Several errors are joined in
// one line with "; " between them.
void SupportPageModel::validateImport(const QString& text) {
    const ImportedSupportConfiguration parsed = SupportConfigurationParser::parseJsonEnvelope(text);
    _importStatus = parsed.isAcceptable()
                        ? QStringLiteral("OK — klaar om op te slaan.")
                        : QStringLiteral("Fout: ") + parsed.errors.join(QStringLiteral("; "));
    Q_EMIT changed();
}

// Parses the text again rather than relying on an earlier validation, since it may have been
// edited in between. The return value speaks of the text alone: the store is still to finish, and
// its result comes later as a message.
bool SupportPageModel::saveImport(const QString& text) {
    PosShellSession* s = session();
    const ImportedSupportConfiguration parsed = SupportConfigurationParser::parseJsonEnvelope(text);
    if (!parsed.isAcceptable() || !s) {
        _importStatus = QStringLiteral("Eerst valideren — nog niet acceptabel.");
        Q_EMIT changed();
        return false;
    }
    _importStatus.clear();
    // The dialog is asked to close before the store starts, so a store that is turned down is
    // reported on the page and not in the dialog.
    Q_EMIT importDialogCloseRequested();
    SupportModule* module = &supportModuleProvider(s->dependencies());
    QPointer<SupportPageModel> self(this);
    [](QPointer<SupportPageModel> self, SupportModule* module, QString deviceId,
       ImportedSupportConfiguration parsed) -> QCoro::Task<void> {
        const bool stored = co_await module->persistValidatedSupportDeployment(deviceId, parsed);
        if (!self)
            co_return;
        self->snack(stored ? QStringLiteral("Support-hosts opgeslagen.")
                           : QStringLiteral("Opslaan mislukt (niet acceptabel)."),
                    4000);
        // The hosts are part of the facts, so the rows show the new ones after a reload. If
        // nothing was stored, the snapshot is still right.
        if (stored)
            self->reload();
    }(self, module, s->dependencies().deviceId, parsed);
    Q_EMIT changed();
    return true;
}

void SupportPageModel::clearImportStatus() {
    _importStatus.clear();
    Q_EMIT changed();
}

// Recomputes the journal chain of this device in the background and keeps the result for the card.
// A second call while one is running is ignored.
void SupportPageModel::controleerKeten() {
    PosShellSession* s = session();
    if (!s || _chainRunning)
        return;
    _chainRunning = true;
    Q_EMIT changed();
    const PosShellDependencies& deps = s->dependencies();
    const QString deviceId = deps.deviceId;
    const QString locationId = deps.locationId;
    const QString tenantId = deps.tenantId;
    struct Checked {
        FiscalKetenUitslag chain;
        SyncOutboxSoortStand outbox;
    };
    // Only a register with a cloud has entries that wait for it.
    const bool cloud = deps.customerApiBaseUrl && !deps.customerApiBaseUrl->trimmed().isEmpty();
    // The ids are captured by value because the job can run after this function has returned. Both
    // reads are done in one job, so the card gets a chain result and an outbox state from the same
    // run; without a cloud the outbox part keeps its defaults.
    auto checking = deps.database.run([deviceId, locationId, tenantId, cloud](AppDatabase& d) {
        Checked checked;
        checked.chain = FiscalJournalService(d).controleerKetenVoorApparaat(deviceId, locationId, tenantId);
        if (cloud)
            checked.outbox = SyncEventOutboxRepository(d).readStandVoorSoort();
        return checked;
    });
    QPointer<SupportPageModel> self(this);
    [](QPointer<SupportPageModel> self, QFuture<Checked> checking) -> QCoro::Task<void> {
        auto settling = asOutcome(std::move(checking));
        const TaskOutcome<Checked> checked = co_await settling;
        if (!self)
            co_return;
        // Cleared on success and on failure alike; were it left set, the test at the top would
        // refuse each later check.
        self->_chainRunning = false;
        // A failed check leaves the previous card as it was and shows only a message.
        if (checked) {
            self->_chain = checked->chain;
            self->_outbox = checked->outbox;
        } else {
            self->snack(QStringLiteral("Narekenen mislukt: ") + checked.errorMessage(), 4000,
                        QStringLiteral("error"));
        }
        Q_EMIT self->changed();
    }(self, checking);
}

// The signal follows whether or not the system can open the link, so it tells that the action was
// handled, not that a browser appeared.
void SupportPageModel::openRustDeskWebsite() {
    const QUrl site(QString::fromLatin1(kRustDeskWebsite));
    platform::LinkOpener& opener = platform::LinkOpener::system();
    if (opener.canOpen(site))
        opener.open(site);
    Q_EMIT websiteOpened();
}

} // namespace venquil
