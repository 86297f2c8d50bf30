/*
 * Ties the users page to a back-office context and its session, and gathers the facts from which
 * the tabs' rights and notices are worked out. Setting a context also installs the leave guard,
 * the snack sink and the session, whose signals are then passed on as one change signal. Switching
 * the section and leaving through the context both go through the same question about unsaved role
 * changes.
 */
#include "app/backoffice/users/users_page_model.h"

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/users/roles_tab_model.h"
#include "app/network/venquil_network_providers.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "services/portal_sync/portal_sync_service.h"
#include "services/settings/venquil_settings_providers.h"

#include <QVariantMap>

namespace venquil {

void UsersPageModel::setRolesTab(RolesTabModel* tab) {
    _rolesTab = tab;
}

UsersPageModel::UsersPageModel(QObject* parent) : QObject(parent) {}

PosShellSession* UsersPageModel::session() const {
    return _session;
}

void UsersPageModel::setContext(VenquilBackofficeContext* context) {
    if (_context == context)
        return;
    // The previous context must let go of this page's callback, or leaving there would still ask
    // about this page's roles.
    if (_context)
        _context->setLeaveGuard(nullptr, {});
    _context = context;
    if (context)
        context->setLeaveGuard(this, [this](std::function<void()> proceed) { return holdLeave(proceed); });
    // The sink can be called after the context is gone, so it holds a guarded pointer and then
    // drops the text. A duration of 0 becomes 4000 ms here, while the signal still carries 0.
    QPointer<VenquilBackofficeContext> target(context);
    _snackSink = [target](const QString& text, int durationMs) {
        if (target)
            target->showSnack(text, durationMs > 0 ? durationMs : 4000);
    };
    // Emits by itself only when the session differs; the emit below also covers a new context with
    // the same session.
    setSession(context ? context->session() : nullptr);
    Q_EMIT changed();
}

void UsersPageModel::setSession(PosShellSession* session) {
    if (_session == session)
        return;
    _session = session;
    watch();
    Q_EMIT changed();
}

void UsersPageModel::watch() {
    // Old connections go first, also when the session becomes null, so a former session no longer
    // triggers updates here.
    for (const auto& connection : _connections)
        disconnect(connection);
    _connections.clear();
    if (!_session)
        return;
    const auto notify = [this] { Q_EMIT changed(); };
    _connections.push_back(connect(&_session->settings(), &VenquilSettingsProviders::changed, this, notify));
    PosShellDependencies& deps = _session->dependencies();
    if (deps.networkProviders)
        _connections.push_back(
            connect(deps.networkProviders.get(), &VenquilNetworkProviders::settingsChanged, this, notify));
    if (deps.portalSync)
        _connections.push_back(
            connect(deps.portalSync.get(), &PortalSyncService::masterdataPushEnabledChanged, this, notify));
}

VenquilLocalPosUserAdminService* UsersPageModel::service() const {
    return _session ? &_session->userAdmin() : nullptr;
}

QVariantList UsersPageModel::tabs() const {
    const auto tab = [](const char* id, const char* label, const char* icon) {
        return QVariantMap{{QStringLiteral("value"), QString::fromUtf8(id)},
                           {QStringLiteral("label"), QString::fromUtf8(label)},
                           {QStringLiteral("id"), QString::fromUtf8(id)},
                           {QStringLiteral("icon"), QString::fromUtf8(icon)}};
    };
    return {tab("gebruikers", "Gebruikers", "\u263A"), tab("rollen", "Rollen", "\u2637")};
}

void UsersPageModel::setSection(const QString& section) {
    if (section != QLatin1String("gebruikers") && section != QLatin1String("rollen"))
        return;
    if (_section == section)
        return;
    // The question can stay open longer than this page lives, hence the guarded pointer. After
    // saving or discarding, the callback enters this method again; with nothing left to lose,
    // holdLeave returns false and the section changes.
    const QPointer<UsersPageModel> self(this);
    if (holdLeave([self, section] {
            if (self)
                self->setSection(section);
        }))
        return;
    _section = section;
    Q_EMIT changed();
}

bool UsersPageModel::holdLeave(std::function<void()> proceed) {
    // While "gebruikers" is shown the tab isn't consulted and the answer is false, so the caller
    // goes on at once and `proceed` is not run.
    return _section == QLatin1String("rollen") && _rolesTab && _rolesTab->holdLeave(std::move(proceed));
}

UsersPageSituation UsersPageModel::situation() const {
    UsersPageSituation situation;
    // With every flag still false, the rules give a read-only tab without a notice.
    if (!_session)
        return situation;
    PosShellDependencies& deps = _session->dependencies();
    if (deps.networkProviders && deps.networkProviders->settings()) {
        situation.lanSettingsLoaded = true;
        situation.isSatellite = deps.networkProviders->settings()->role == VenquilDeviceRole::satellite;
    }
    situation.hasPortalSync = deps.portalSync != nullptr;
    situation.masterdataPushEnabled = deps.portalSync && deps.portalSync->masterdataPushEnabled();
    return situation;
}

bool UsersPageModel::mayChange() const {
    return _session && _session->settings().canAccess(VenquilPermission::manageSettings);
}

bool UsersPageModel::tablesEnabled() const {
    return _session && _session->settings().settings().modules.tablesEnabled;
}

void UsersPageModel::showSnack(const QString& text, int durationMs) {
    Q_EMIT snackShown(text, durationMs);
    if (_snackSink)
        _snackSink(text, durationMs);
}

} // namespace venquil
