/*
 * Drives the card-payment settings panel: it reads the stored PIN record, shows it as options and
 * form text, and writes back a changed copy for each choice. The stored record is the one source
 * of truth, so the actions here pass a set of changes to store() and follow() reads the result
 * back whenever the settings report a change. Choosing MultiSafepay with an API address set also
 * starts two portal look-ups, which run as coroutines beside the panel and may outlive it. The CCV
 * and Viva fields hold typed text that reaches the record only through their save methods. The CCV
 * test works on that typed text and stores nothing.
 */
#include "app/backoffice/settings/settings_pin_panel_model.h"

#include "app/controls/input/pos_form_text_controller.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "services/customer_api/pin_terminal_lookups.h"
#include "services/payments/multisafepay_cloud_payment_provider.h"
#include "services/settings/venquil_settings_mutation_service.h"
#include "services/settings/venquil_settings_providers.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QTcpSocket>
#include <QTimer>
#include <QVariantMap>

#include <nlohmann/json.hpp>

namespace venquil {

namespace {

// The timeout text in testCcv() spells out "5 seconden", so both have to change together.
constexpr int kCcvTestTimeoutMs = 5000;

// One row of the provider list. The code is what gets stored and compared, the label is shown to
// the operator, and needsApi disables the row while no customer API address is set.
struct ProviderEntry {
    const char* code;
    const char* label;
    bool needsApi;
    // Offered only on the demonstration register (true) or only on any other register (false); both when
    // absent.
    std::optional<bool> demonstration;
};

// The demonstration provider exists only on the demonstration register; elsewhere its place holds the
// separate terminal whose payments the operator confirms.
constexpr ProviderEntry kProviders[] = {{"mock_async", "Demo async", false, true},
                                        {"manual", "Losse pinautomaat (handmatig bevestigen)", false, false},
                                        {"multisafepay", "MultiSafepay", true, std::nullopt},
                                        {"ccv_its", "CCV ITS", false, std::nullopt},
                                        {"msp_app2app", "SmartPOS", false, std::nullopt},
                                        {"viva", "Viva", true, std::nullopt}};

// An absent flag passes on every register; otherwise it must equal the register's kind. With
// demonstrationRegister false, "mock_async" (true) is dropped, "manual" (false) stays and "viva"
// (absent) stays.
bool offeredOn(const ProviderEntry& entry, bool demonstrationRegister) {
    return !entry.demonstration || *entry.demonstration == demonstrationRegister;
}

// Serves both as the fallback of app2appPackage() and as the first entry of app2appOptions(), so
// the fallback always matches an option in the list.
const QString kSunmiPackage = QStringLiteral("com.multisafepay.pos.sunmi");

} // namespace

// The asynchronous work of the panel; each step drops its result when the panel is gone.
class SettingsPinPanelWork {
public:
    using Panel = QPointer<SettingsPinPanelModel>;

    // Dereferencing the address is valid only because apiConfigured() has just checked that it is
    // present and not blank. No value means that the look-ups send nothing.
    static std::optional<PinLookupIdentity> identity(const SettingsPinPanelModel& panel) {
        if (!panel.session() || !panel.apiConfigured())
            return std::nullopt;
        const PosShellDependencies& deps = panel.session()->dependencies();
        return PinLookupIdentity{*deps.customerApiBaseUrl, deps.tenantId, deps.locationId, deps.deviceId};
    }

    // Fetches the portal's configuration, shows its notice and stores the terminal that the portal
    // assigned to this register, if that calls for a change.
    static QCoro::Task<void> mspConfig(Panel panelArgument) {
        const Panel panel = panelArgument;
        if (!panel)
            co_return;
        // A copy in the coroutine's own frame, so the request does not depend on the panel or its
        // session while this is suspended.
        const std::optional<PinLookupIdentity> who = identity(*panel);
        if (!who)
            co_return;
        auto fetching = fetchMultisafepayConfig(*panel->_network, *who);
        const std::optional<Json> answer = co_await fetching;
        // The panel can be destroyed during the await, so the pointer is tested again before any
        // member is touched. A failed fetch leaves the notice and the stored terminal as they
        // were.
        if (!panel || !answer)
            co_return;
        panel->_mspNotice = MultisafepayTerminalListMessages::bannerFromConfigPayload(*answer);
        Q_EMIT panel->changed();
        // The stored terminal id goes in for comparison, and no result means there is nothing to
        // write. A write may bring follow() round again, but _lookupsScheduled is still set then,
        // so the look-ups do not start a second time.
        if (const auto assigned = assignedTerminalToStore(*answer, panel->stored().mspTerminalId)) {
            VenquilPinIntegrationPrefs::Changes changes;
            changes.mspTerminalId = assigned->first;
            changes.mspTerminalLabel = assigned->second;
            panel->store(changes);
        }
    }

    // Loads the terminal list once per panel. _terminalsLoaded is set only after a successful
    // parse, so a failed fetch or unreadable answer can be tried again when a provider is next
    // chosen, while an empty but valid list counts as loaded.
    static QCoro::Task<void> terminalList(Panel panelArgument) {
        const Panel panel = panelArgument;
        if (!panel || panel->_terminalsLoaded)
            co_return;
        const std::optional<PinLookupIdentity> who = identity(*panel);
        if (!who)
            co_return;
        auto fetching = fetchPinTerminals(*panel->_network, *who);
        const std::optional<Json> answer = co_await fetching;
        if (!panel || !answer)
            co_return;
        const std::optional<std::vector<PortalTerminal>> terminals = parsePortalTerminals(*answer);
        if (!terminals)
            co_return;
        panel->_terminals = *terminals;
        panel->_terminalsLoaded = true;
        Q_EMIT panel->changed();
    }
};

SettingsPinPanelModel::SettingsPinPanelModel(QObject* parent)
    : SettingsPanelModel(parent), _network(std::make_unique<QNetworkAccessManager>()),
      _ccvIp(new PosTextController(this)), _ccvPayPort(new PosTextController(this)),
      _ccvAdminPort(new PosTextController(this)), _ccvWorkStation(new PosTextController(this)),
      _ccvListenPort(new PosTextController(this)), _vivaTerminal(new PosTextController(this)) {}

// The connections are cut here because QObject's own clean-up runs only after this class's members
// are gone, and the connected lambda uses those members through follow().
SettingsPinPanelModel::~SettingsPinPanelModel() {
    for (const auto& connection : _connections)
        disconnect(connection);
}

// Without a session the result is an empty static record, so callers can hold the reference and
// read its unset fields without testing for a session first.
const VenquilPinIntegrationPrefs& SettingsPinPanelModel::stored() const {
    static const VenquilPinIntegrationPrefs none;
    return session() ? session()->settings().pinIntegrationPrefs() : none;
}

QString SettingsPinPanelModel::providerCode() const {
    return stored().electronicProviderCode.value_or(QStringLiteral("manual"));
}

bool SettingsPinPanelModel::apiConfigured() const {
    if (!session())
        return false;
    const std::optional<QString>& address = session()->dependencies().customerApiBaseUrl;
    return address && !address->trimmed().isEmpty();
}

// A provider that lacks its API address stays in the list but is disabled. An ordinary register
// without an address gets five rows: manual, ccv_its and msp_app2app enabled, multisafepay and
// viva disabled.
QVariantList SettingsPinPanelModel::providerOptions() const {
    const bool api = apiConfigured();
    QVariantList options;
    const bool demonstration = session() && session()->dependencies().demonstrationRegister;
    for (const ProviderEntry& entry : kProviders)
        if (offeredOn(entry, demonstration))
            options.append(QVariantMap{{QStringLiteral("value"), QString::fromLatin1(entry.code)},
                                       {QStringLiteral("label"), QString::fromUtf8(entry.label)},
                                       {QStringLiteral("enabled"), !entry.needsApi || api}});
    return options;
}

QString SettingsPinPanelModel::explanation() const {
    if (apiConfigured())
        return QStringLiteral(
            "Kies de elektronische provider. Voor MultiSafepay: de toegewezen pinterminal (TID) "
            "wordt automatisch ingesteld vanuit de beheerportal en vernieuwd via de "
            "30-seconden achtergrond-sync.");
    if (session() && session()->dependencies().demonstrationRegister)
        return QStringLiteral(
            "MultiSafepay vereist een geconfigureerde Customer API URL op dit device "
            "(VENQUIL_CUSTOMER_API_BASE_URL). Zonder URL blijft pin op de interne demo-provider.");
    // Any other register without a terminal integration: the operator confirms each card payment.
    return QStringLiteral(
        "MultiSafepay vereist een geconfigureerde Customer API URL op dit device "
        "(VENQUIL_CUSTOMER_API_BASE_URL). Zonder gekoppelde pinautomaat bevestig je elke pinbetaling "
        "zelf, nadat de losse pinautomaat haar heeft goedgekeurd.");
}

QVariantList SettingsPinPanelModel::terminalOptions() const {
    if (_terminals.empty())
        return {};
    QVariantList options;
    options.append(QVariantMap{{QStringLiteral("value"), QString()},
                               {QStringLiteral("label"), QStringLiteral("— kies —")}});
    for (const PortalTerminal& terminal : _terminals)
        options.append(QVariantMap{{QStringLiteral("value"), terminal.terminalId},
                                   {QStringLiteral("label"), portalTerminalLabel(terminal)}});
    return options;
}

// The stored id counts as selected only if the loaded list contains it. Otherwise the result is
// empty, which is also the value of the "— kies —" row, so before the list arrives nothing is
// selected even though an id is stored.
QString SettingsPinPanelModel::terminalSelected() const {
    const QString current = stored().mspTerminalId.value_or(QString()).trimmed();
    if (current.isEmpty())
        return {};
    for (const PortalTerminal& terminal : _terminals)
        if (terminal.terminalId == current)
            return current;
    return {};
}

QString SettingsPinPanelModel::app2appPackage() const {
    return stored().mspApp2AppPackage.value_or(kSunmiPackage);
}

QVariantList SettingsPinPanelModel::app2appOptions() const {
    return {QVariantMap{{QStringLiteral("value"), kSunmiPackage},
                        {QStringLiteral("label"), QStringLiteral("Sunmi SmartPOS (P3, Air, T-serie)")}},
            QVariantMap{{QStringLiteral("value"), QStringLiteral("com.multisafepay.pos.nokernels")},
                        {QStringLiteral("label"), QStringLiteral("MSP Tap to Pay (NFC Android)")}}};
}

// Changes only the form's value; it reaches the stored record when saveCcv() runs.
void SettingsPinPanelModel::setCcvRefund(bool on) {
    if (_ccvRefund == on)
        return;
    _ccvRefund = on;
    Q_EMIT changed();
}

void SettingsPinPanelModel::sessionSet() {
    // follow() comes before changed(), so views that re-read on the signal find the form already
    // up to date.
    _connections.push_back(connect(&session()->settings(), &VenquilSettingsProviders::changed, this, [this] {
        follow();
        Q_EMIT changed();
    }));
    follow();
}

// What every draw of the panel does with the stored record: schedule the look-ups, load a newly stored CCV
// configuration into the form, and show the stored Viva terminal id.
void SettingsPinPanelModel::follow() {
    const VenquilPinIntegrationPrefs& prefs = stored();
    // The flag limits the look-ups to one round per choice of provider, since this method runs on
    // every settings change. chooseProvider() clears it to allow a new round.
    if (apiConfigured() && providerCode() == QLatin1String("multisafepay") && !_lookupsScheduled) {
        _lookupsScheduled = true;
        const QPointer<SettingsPinPanelModel> self(this);
        // The zero timer starts the look-ups from the event loop instead of inside a settings
        // notification. The two tasks run side by side, and dropping a QCoro task object does not
        // stop its coroutine.
        QTimer::singleShot(0, this, [self] {
            [[maybe_unused]] auto config = SettingsPinPanelWork::mspConfig(self);
            [[maybe_unused]] auto list = SettingsPinPanelWork::terminalList(self);
        });
    }
    const std::optional<CcvItsConfig> ccv = CcvItsConfig::tryParseJsonString(prefs.ccvItsConfigJson);
    // The form is filled only when the stored configuration differs from the one loaded last. A
    // change to another setting, such as the Viva id, therefore leaves half-typed CCV fields
    // alone.
    if (ccv && ccv != _lastLoadedCcv) {
        _lastLoadedCcv = ccv;
        _ccvIp->setText(ccv->terminalIp);
        _ccvPayPort->setText(QString::number(ccv->payPort));
        _ccvAdminPort->setText(QString::number(ccv->adminPort));
        _ccvWorkStation->setText(ccv->workStationId);
        _ccvListenPort->setText(QString::number(ccv->posListenPort));
        _ccvRefund = ccv->refundEnabled;
    }
    _vivaTerminal->setText(prefs.vivaTerminalId.value_or(QString()));
}

// The whole record is written, with everything outside the given changes copied from the current
// one. The lambda holds its own copy, so it does not rely on the stored record staying the same
// until it runs.
void SettingsPinPanelModel::store(const VenquilPinIntegrationPrefs::Changes& changes) {
    const VenquilPinIntegrationPrefs next = stored().copyWith(changes);
    saveThrough([next](VenquilSettingsMutationService& s) { return s.setPinIntegrationPrefs(next); });
}

// Applies the same rules as providerOptions() again, so a disabled, unoffered or unknown code is
// ignored. "viva" without an API address, for example, changes nothing.
void SettingsPinPanelModel::chooseProvider(const QString& code) {
    bool selectable = false;
    const bool demonstration = session() && session()->dependencies().demonstrationRegister;
    for (const ProviderEntry& entry : kProviders)
        if (code == QLatin1String(entry.code))
            selectable = (!entry.needsApi || apiConfigured()) && offeredOn(entry, demonstration);
    if (!selectable)
        return;
    // Cleared before store(), so that when the settings report the new provider, follow() sees the
    // flag down and schedules the look-ups again.
    _lookupsScheduled = false;
    _mspNotice.reset();
    _ccvTestResult.reset();
    Q_EMIT changed();
    VenquilPinIntegrationPrefs::Changes changes;
    changes.electronicProviderCode = code;
    store(changes);
}

void SettingsPinPanelModel::chooseTerminal(const QString& terminalId) {
    if (terminalId.isEmpty())
        return; // "— kies —"
    // The id stands in as the label when the list has no such terminal.
    QString label = terminalId;
    for (const PortalTerminal& terminal : _terminals)
        if (terminal.terminalId == terminalId)
            label = terminal.displayName;
    VenquilPinIntegrationPrefs::Changes changes;
    changes.mspTerminalId = terminalId;
    changes.mspTerminalLabel = label;
    store(changes);
}

void SettingsPinPanelModel::chooseApp2AppPackage(const QString& package) {
    VenquilPinIntegrationPrefs::Changes changes;
    changes.mspApp2AppPackage = package;
    store(changes);
}

// Builds the configuration from what is typed now, not from what is stored. Saving and testing
// share it, so a configuration can be tested before it is saved.
CcvItsConfig SettingsPinPanelModel::formConfig() const {
    return ccvConfigFromForm(_ccvIp->text(), _ccvPayPort->text(), _ccvAdminPort->text(),
                             _ccvWorkStation->text(), _ccvListenPort->text(), _ccvRefund);
}

void SettingsPinPanelModel::saveCcv() {
    VenquilPinIntegrationPrefs::Changes changes;
    changes.ccvItsConfigJson = formConfig().toJsonString();
    store(changes);
}

// Checks only that a TCP connection to the typed address and pay port opens; no payment message is
// sent and the other ports are not tried. It ends in one of three ways: connected, socket error or
// timeout, each through finish().
void SettingsPinPanelModel::testCcv() {
    // One test at a time; the flag falls again in finish().
    if (_ccvTestRunning)
        return;
    const CcvItsConfig config = formConfig();
    if (config.terminalIp.isEmpty()) {
        _ccvTestResult = QString::fromUtf8(kCcvTestNoIp);
        Q_EMIT changed();
        return;
    }
    _ccvTestRunning = true;
    _ccvTestResult.reset();
    Q_EMIT changed();
    const QString ip = config.terminalIp;
    const qint64 port = config.payPort;
    auto* socket = new QTcpSocket(this);
    // As a child of the socket, the timer is deleted together with it.
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
    const QPointer<SettingsPinPanelModel> self(this);
    const auto finish = [self, socket](const QString& result) {
        // Signals are cut before abort(), so closing the socket cannot trigger another result.
        // Deletion is deferred because this usually runs inside a signal of that same socket.
        socket->disconnect();
        socket->abort();
        socket->deleteLater();
        if (!self)
            return;
        self->_ccvTestRunning = false;
        self->_ccvTestResult = result;
        Q_EMIT self->changed();
    };
    connect(socket, &QTcpSocket::connected, socket,
            [finish, ip, port] { finish(ccvTestReachable(ip, port)); });
    connect(socket, &QTcpSocket::errorOccurred, socket,
            [finish, socket, ip, port] { finish(ccvTestUnreachable(ip, port, socket->errorString())); });
    connect(timer, &QTimer::timeout, socket, [finish, ip, port] {
        finish(ccvTestUnreachable(ip, port, QStringLiteral("geen verbinding binnen 5 seconden")));
    });
    // All handlers are connected and the clock is running before the connection attempt begins, so
    // no early failure goes unnoticed.
    timer->start(kCcvTestTimeoutMs);
    socket->connectToHost(ip, quint16(port));
}

void SettingsPinPanelModel::saveViva() {
    const QString text = _vivaTerminal->text().trimmed();
    VenquilPinIntegrationPrefs::Changes changes;
    // An unset field in Changes leaves the stored value alone, as the other save methods rely on,
    // so removing the id needs its own flag.
    if (text.isEmpty())
        changes.clearVivaTerminal = true;
    else
        changes.vivaTerminalId = text;
    store(changes);
}

} // namespace venquil
