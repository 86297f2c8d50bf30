/*
 * Links a back-office page to the register around it: it finds page files, forwards requests to
 * callbacks and signals a change of the master-data role. A callback that was not supplied is
 * skipped, so a context works with only some of them. The role is worked out from the network
 * settings at each read; the stored copy only decides whether a settings change is worth a signal.
 */
#include "app/backoffice/admin/venquil_backoffice_context.h"

#include "app/network/venquil_network_providers.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"

#include <array>
#include <utility>

namespace venquil {

namespace {

struct BackofficePage {
    VenquilNavigationTarget target;
    const char* file;
};

// One line per back-office target that has a page.
constexpr std::array kBackofficePages{
    BackofficePage{VenquilNavigationTarget::rapportage, "ReportingPage.qml"},
    BackofficePage{VenquilNavigationTarget::kassaAfsluiting, "KassaAfsluitingPage.qml"},
    BackofficePage{VenquilNavigationTarget::schermIndeling, "ScreenLayoutPage.qml"},
    BackofficePage{VenquilNavigationTarget::gebruikers, "UsersPage.qml"},
    BackofficePage{VenquilNavigationTarget::instellingen, "SettingsPage.qml"},
    BackofficePage{VenquilNavigationTarget::artikelen, "ProductsPage.qml"},
    BackofficePage{VenquilNavigationTarget::groepen, "GroupsPage.qml"},
    BackofficePage{VenquilNavigationTarget::btw, "TaxPage.qml"},
    BackofficePage{VenquilNavigationTarget::kasBeheer, "CashManagementPage.qml"},
    BackofficePage{VenquilNavigationTarget::klanten, "KlantenPage.qml"},
    BackofficePage{VenquilNavigationTarget::facturen, "FacturenPage.qml"},
    BackofficePage{VenquilNavigationTarget::printersEnApparaten, "PrintersDevicesTabsPage.qml"},
    BackofficePage{VenquilNavigationTarget::opties, "OptionsPage.qml"},
};

} // namespace

std::optional<QString> venquilBackofficePageFile(VenquilNavigationTarget target) {
    // The first match wins, so a second entry for the same target would have no effect.
    for (const BackofficePage& page : kBackofficePages) {
        if (page.target == target)
            return QString::fromLatin1(page.file);
    }
    return std::nullopt;
}

VenquilBackofficeContext::VenquilBackofficeContext(PosShellSession* session, SnackSink snack,
                                                   NavigateSink navigate, QObject* parent,
                                                   PrintBufferSink printBuffer)
    : QObject(parent), _session(session), _snack(std::move(snack)), _navigate(std::move(navigate)),
      _printBuffer(std::move(printBuffer)) {
    // Sets the starting point for the comparison below. Without it a register that starts as a
    // replica would be compared with the member's default, authority, and the first settings
    // change of whatever kind would emit a role change.
    _lastAuthority = masterdataAuthority();
    // Without a session there is nothing to follow. Passing `this` as the context object ends the
    // connection when the context is destroyed.
    if (VenquilNetworkProviders* providers = networkProviders()) {
        connect(providers, &VenquilNetworkProviders::settingsChanged, this, [this] {
            const RuntimeMasterdataAuthority now = masterdataAuthority();
            if (now == _lastAuthority)
                return;
            _lastAuthority = now;
            Q_EMIT masterdataAuthorityChanged();
        });
    }
}

PosShellSession* VenquilBackofficeContext::session() const {
    return _session;
}

VenquilNetworkProviders* VenquilBackofficeContext::networkProviders() const {
    // _session is a QPointer, so this gives null once the session is destroyed. The result is
    // borrowed from the session's dependencies and is not for the caller to delete.
    return _session ? _session->dependencies().networkProviders.get() : nullptr;
}

RuntimeMasterdataAuthority VenquilBackofficeContext::masterdataAuthority() const {
    const VenquilNetworkProviders* providers = networkProviders();
    return runtimeMasterdataAuthorityFor(providers ? providers->settings() : std::nullopt);
}

void VenquilBackofficeContext::setLeaveGuard(QObject* owner, LeaveGuard guard) {
    _leaveOwner = owner;
    // A null owner also drops the stored function, and with it whatever it captured. A new call
    // replaces the previous guard.
    _leaveGuard = owner ? std::move(guard) : LeaveGuard{};
}

bool VenquilBackofficeContext::holdLeave(std::function<void()> proceed) const {
    // _leaveOwner turns null when its object is destroyed, so the guard of a page that is gone is
    // not called. On false the caller carries on with leaving itself.
    return _leaveOwner && _leaveGuard && _leaveGuard(std::move(proceed));
}

void VenquilBackofficeContext::showSnack(const QString& text, int durationMs, const QString& kind) {
    if (_snack && !text.isEmpty())
        _snack(text, durationMs, kind);
}

void VenquilBackofficeContext::navigate(const QString& target) {
    if (_navigate)
        _navigate(target);
}

void VenquilBackofficeContext::openPrintBuffer() {
    if (_printBuffer)
        _printBuffer();
}

void VenquilBackofficeContext::openNetworkSetup() {
    if (_networkSetup)
        _networkSetup();
}

QUrl VenquilBackofficeContext::pageUrl(const QString& target) const {
    // An unknown name and a known target without a page both end in an empty URL. For example,
    // "artikelen" leads to ProductsPage.qml in the module's resource folder.
    const std::optional<VenquilNavigationTarget> parsed = parseEnum<VenquilNavigationTarget>(target);
    if (!parsed)
        return {};
    const std::optional<QString> file = venquilBackofficePageFile(*parsed);
    return file ? QUrl(QStringLiteral("qrc:/qt/qml/Venquil/Backoffice/") + *file) : QUrl();
}

} // namespace venquil
