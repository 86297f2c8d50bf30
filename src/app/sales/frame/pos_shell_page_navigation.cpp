/*
 * Every route to another page ends in one method, which checks the operator session and access
 * rights, lets an open back-office page hold the move, and then changes the target. Rail taps
 * reach it by index, the string handler by parsed name, and a held move by calling it again later.
 * The Escape handler works beside it and closes one open layer per key press, in a fixed order.
 * All of them read and write the page's shared flags for the drawer, panels and target.
 */
#include "app/sales/page/pos_shell_page_state.h"

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/dialogs/returns/pos_linked_retour_sheet_model.h"
#include "app/sales/frame/pos_navigation.h"
#include "core/navigation/venquil_navigation_guard.h"
#include "services/settings/venquil_settings_providers.h"

// The one navigation operation the side drawer and the shortcut rail share: switches the page's body
// between the till and the back-office pages.

namespace venquil {

// A name that parseEnum does not recognise is ignored: the page stays put and the drawer is left
// as it is.
void PosShellPageState::_handleDrawerNavigation(const QString& target) {
    if (const std::optional<VenquilNavigationTarget> parsed = parseEnum<VenquilNavigationTarget>(target))
        _handleDrawerNavigationTo(*parsed);
}

void PosShellPageState::_handleDrawerNavigationTo(VenquilNavigationTarget target) {
    if (!isAlive())
        return;
    if (_requirePosOperatorSession()) {
        const VenquilSettingsProviders& settings = session()->settings();
        const VenquilUserContext& user = settings.userContext();
        if (!VenquilNavigationGuard::canAccess(user.isSystemOwner, settings.settings().permissions, user.role,
                                               target)) {
            _maybeCloseDrawer();
            _toonMelding(PosPageNotice{QStringLiteral("Geen toegang"), 1400, QStringLiteral("default"), 112,
                                       QString(), false});
            return;
        }
        // A page with unsaved changes asks first; the navigation follows when the operator goes on.
        if (target != _navigationTarget && _backoffice) {
            // The callback can run long after this call, so it holds a QPointer that turns null if
            // the page is destroyed. It re-enters the whole method, so session and access are
            // checked again at that moment.
            const QPointer<PosShellPageState> self(this);
            if (_backoffice->holdLeave([self, target] {
                    if (self)
                        self->_handleDrawerNavigationTo(target);
                })) {
                // The target has not changed yet at this point; only the drawer closes while the
                // move is on hold.
                _maybeCloseDrawer();
                return;
            }
        }
        // Read before the target is overwritten, because the product grid reloads only on a return
        // from another page. Going from kassa to kassa reloads nothing.
        const VenquilNavigationTarget previous = _navigationTarget;
        // One change of the view state.
        const bool changed = _navigationTarget != target || _actionsPanelOpen;
        _navigationTarget = target;
        _actionsPanelOpen = false;
        if (changed)
            Q_EMIT pageChanged();
        if (target != VenquilNavigationTarget::kassa) {
            controller().clearSearchOverlay();
            Q_EMIT focusReleaseRequested();
        } else if (previous != VenquilNavigationTarget::kassa) {
            [[maybe_unused]] auto reloading = controller().refreshProductGrid();
        }
    }
    _maybeCloseDrawer();
}

void PosShellPageState::_maybeCloseDrawer() {
    // Closing the drawer also locks its support tools again.
    if (_drawerOpen)
        _onDrawerClosed();
}

// True means the key was used up here, false leaves it to the caller. The order of the checks
// decides which layer goes first: with drawer and user menu both open, the first press closes the
// drawer and the second the menu.
bool PosShellPageState::closeTopLayerOnEscape() {
    if (!isAlive())
        return false;
    if (_drawerOpen) {
        _maybeCloseDrawer();
        return true;
    }
    if (checkoutPanelOpen())
        return false;
    if (PosLinkedRetourSheetModel* sheet = linkedRetourSheet()) {
        // While the sheet is processing, the key is swallowed but the sheet stays open.
        if (sheet->processing())
            return true;
        sheet->dismiss();
        return true;
    }
    if (_tablesSheet) {
        _closeTablesSheet();
        return true;
    }
    if (_volledigeBonOpen) {
        _sluitVolledigeBon();
        return true;
    }
    if (_userMenuOpen) {
        setUserMenuOpen(false);
        return true;
    }
    if (_parkedOrdersPanelOpen) {
        setParkedOrdersPanelOpen(false);
        return true;
    }
    if (_actionsPanelOpen) {
        setActionsPanelOpen(false);
        return true;
    }
    return false;
}

QList<VenquilNavigationTarget> PosShellPageState::_railTargetsForUser() const {
    if (!_session)
        return {};
    const VenquilSettingsProviders& settings = _session->settings();
    const VenquilUserContext& user = settings.userContext();
    return posRailTargetsForUser(user.isSystemOwner, settings.settings().permissions, user.role);
}

void PosShellPageState::_onRailEntryChosen(int index) {
    if (!_requirePosOperatorSession())
        return;
    // The list is rebuilt at the moment of the tap, so an index from an older, longer rail can
    // fall outside it and is then ignored.
    const QList<VenquilNavigationTarget> targets = _railTargetsForUser();
    if (index >= 0 && index < targets.size())
        _handleDrawerNavigationTo(targets.at(index));
}

void PosShellPageState::_openFullMenu() {
    if (!_requirePosOperatorSession())
        return;
    setDrawerOpen(true);
}

} // namespace venquil
