/*
 * Supplies the frame around the sales page: login gate, user menu, network banner, bottom bar,
 * notices and screensaver. Setting a page runs attach, which builds the gate and menu for the
 * page's session and starts a watch; the watch reports changes to onPageChange, which refreshes
 * the models and banner where needed and emits changed. Many getters read the page's state at the
 * moment of the call, whereas the banner is cached and renewed by refreshBanner. Taps go the other
 * way, from QML through the handlers at the end to the page.
 */
#include "app/sales/frame/pos_page_frame.h"

#include "app/branding/venquil_app_theme.h"
#include "app/branding/venquil_brand_colors.h"
#include "app/branding/venquil_semantic_colors.h"
#include "app/controls/kiosk_screensaver.h"
#include "app/controls/login/pos_login_gate.h"
#include "app/controls/login/pos_user_menu.h"
#include "app/network/venquil_network_providers.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/frame/pos_layout.h"
#include "app/sales/page/pos_shell_page_reactions.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "core/navigation/venquil_navigation_target.h"
#include "services/settings/venquil_settings_providers.h"

#include <QTimer>

#include <algorithm>

namespace venquil {

namespace pos_page_frame_detail {

// A task that finishes at once, so the sign-out callback still has something to return when the
// page has gone.
QCoro::Task<void> frameSignOutWithoutPage() {
    co_return;
}

VenquilThemeData frameTheme(bool dark) {
    return venquilAppTheme(dark ? VenquilBrightness::dark : VenquilBrightness::light);
}

} // namespace pos_page_frame_detail

QString posShellRoleLabel(const VenquilUserContext& context, const std::optional<QString>& roleName) {
    // A role name of only spaces counts as no role name; the label function then gets an empty
    // optional.
    std::optional<QString> trimmed;
    if (roleName && !roleName->trimmed().isEmpty())
        trimmed = roleName->trimmed();
    return posUserMenuRolLabel(context, trimmed);
}

bool posShowsCompactBottomBar(bool kiosk, VenquilNavigationTarget target, PosLayoutMode layoutMode) {
    return !kiosk && target == VenquilNavigationTarget::kassa && layoutMode == PosLayoutMode::compact;
}

PosCompactBottomBarEnables posCompactBottomBarEnables(const PosShellState& state) {
    const bool idle = !state.isBusy();
    // An empty receipt or a missing order id keeps checkout off, and so does a running command.
    const bool checkout = idle && !state.receiptLines().isEmpty() && state.activeOrderId().has_value();
    // "Tafels" stays usable while a command runs (a save just sent): its tap is kept until the command ended.
    return PosCompactBottomBarEnables{idle, true, idle, checkout};
}

PosNoticeColors posNoticeColors(const QString& kind, bool dark) {
    const VenquilThemeData theme = pos_page_frame_detail::frameTheme(dark);
    if (kind == QLatin1String("error")) {
        const VenquilSemanticColors colors = VenquilSemanticColors::of(theme);
        return PosNoticeColors{colors.danger, colors.onDanger};
    }
    if (kind == QLatin1String("warning"))
        return PosNoticeColors{0xFFEF6C00, 0xFFFFFFFF};
    // Any kind other than error and warning ends here, including the empty kind used when there is
    // no page.
    return PosNoticeColors{VenquilBrandColors::snackbarBackground(theme.colorScheme), 0xFFE2E8F0};
}

int posFeedbackNoticeDurationMs(const QString& text, const QString& kind) {
    if (kind != QLatin1String("error") && kind != QLatin1String("warning"))
        return 1400;
    constexpr int kMinimum = 4000;
    constexpr int kMaximum = 15000;
    // Reading time grows by 60 ms per character: 20 characters want 3200 ms and are raised to
    // 4000, 50 give 5000, and 220 want 15200 and are cut to 15000.
    const qsizetype wanted = 2000 + 60 * text.trimmed().size();
    return int(std::clamp<qsizetype>(wanted, kMinimum, kMaximum));
}

// Narrows the feedback kind to the three kinds the notice knows; unknown or empty text becomes
// "default".
QString posFeedbackNoticeKind(const QString& feedbackKind) {
    if (feedbackKind == QLatin1String("error") || feedbackKind == QLatin1String("warning"))
        return feedbackKind;
    return QStringLiteral("default");
}

PosPageFrame::PosPageFrame(QObject* parent) : QObject(parent) {
    // The banner holds a new troubled status back for a moment; this tick shows it once it is due.
    _bannerTick = new QTimer(this);
    _bannerTick->setInterval(500);
    connect(_bannerTick, &QTimer::timeout, this, [this] {
        // The tick runs twice a second, so the old banner is compared with the new one and QML is
        // only told about a real difference.
        const HubNetworkStatusBannerModel before = _banner;
        refreshBanner();
        if (!(before == _banner))
            Q_EMIT changed();
    });
}

PosPageFrame::~PosPageFrame() {
    // The watch's callback captures this object, so it is stopped before the members it uses are
    // destroyed.
    _watch.stop();
}

QObject* PosPageFrame::pageObject() const {
    return _page;
}

void PosPageFrame::setPageObject(QObject* page) {
    setPage(qobject_cast<PosShellPageState*>(page));
}

void PosPageFrame::setPage(PosShellPageState* page) {
    if (_page == page)
        return;
    _page = page;
    attach();
    Q_EMIT pageChanged();
    Q_EMIT changed();
}

// Ends what belongs to the previous session. The pointers are cleared as well because other
// methods test them to see whether a gate or menu exists.
void PosPageFrame::dropModels() {
    _bannerTick->stop();
    delete _loginGate;
    _loginGate = nullptr;
    delete _userMenu;
    _userMenu = nullptr;
}

// Runs for a new page and again when the page's session changes. The old models go first, so none
// stays bound to the previous session. The watch starts before the early return: a page that has
// no session yet gets its models when the session change arrives and calls this method again.
void PosPageFrame::attach() {
    dropModels();
    _watch.start(this, _page, [this](PosPageChange change) { onPageChange(change); });
    // attach can run several times for one page; without this, each run would add another
    // connection and changed would fire repeatedly for one notice.
    disconnect(_noticeConnection);
    if (_page)
        _noticeConnection = connect(_page, &PosShellPageState::noticeChanged, this, &PosPageFrame::changed);
    PosShellSession* session = _page ? _page->session() : nullptr;
    if (!session)
        return;
    // Takes the present state as the starting point, so the first change reported is compared with
    // this page and not with values left from an earlier one.
    _drawerWasOpen = _page->drawerOpen();
    _sessionLoading = session->controller().state().isLoading();
    _page->_bindFrame();

    // The callbacks below can run after the page was deleted, so they hold a guarded pointer and
    // test it each time.
    QPointer<PosShellPageState> guardedPage(_page.data());
    _loginGate = new PosLoginGateModel(PosSignInPort::of(session->auth()), session->settings(), this);
    // Users that change (a join, the main register, an edit here) are read again by a shown gate.
    connect(session, &PosShellSession::localUsersChanged, _loginGate, &PosLoginGateModel::usersChanged);
    connect(_page, &PosShellPageState::sessionTakenElsewhere, _loginGate,
            &PosLoginGateModel::setAfgemeldMelding);
    connect(session, &PosShellSession::signedOutWithReason, _loginGate,
            &PosLoginGateModel::setAfgemeldMelding);
    _userMenu = new PosUserMenuModel(
        PosSignInPort::of(session->auth()),
        [guardedPage]() -> QCoro::Task<void> {
            if (!guardedPage)
                return pos_page_frame_detail::frameSignOutWithoutPage();
            return guardedPage->_signOutFromUserMenu();
        },
        this);
    connect(_userMenu, &PosUserMenuModel::closeRequested, this, [guardedPage] {
        if (guardedPage)
            guardedPage->setUserMenuOpen(false);
    });
    // The new models get their settings and the banner its content before setPage or onPageChange
    // emits changed, so QML does not read them half set up.
    refreshModels();
    refreshBanner();
    _bannerTick->start();
}

// Handles what needs more than a repaint for each kind of change, then emits changed in every
// case, because the getters may give new values even where no model is touched.
void PosPageFrame::onPageChange(PosPageChange change) {
    switch (change) {
    case PosPageChange::session:
        attach();
        Q_EMIT pageChanged();
        break;
    case PosPageChange::page: {
        // However the drawer closed (its scrim, a choice, the menu), the support tools lock again.
        const bool open = _page->drawerOpen();
        if (_drawerWasOpen && !open)
            _page->_onDrawerClosed();
        // Remembered for the next change: only the step from open to closed calls _onDrawerClosed,
        // not each page change while the drawer is closed.
        _drawerWasOpen = open;
        break;
    }
    case PosPageChange::settings:
        refreshModels();
        refreshBanner();
        break;
    case PosPageChange::network: {
        refreshBanner();
        // A completed join brought the main register's users: the gate lists them, not the ones before.
        VenquilNetworkProviders* network = _watch.network();
        // The previous state is kept so that the step to ready can be recognised; a gate that is
        // not shown is not reloaded here.
        const std::optional<SatelliteJoinState> previous = _joinState;
        _joinState = network ? std::optional(network->joinNotifier().snapshot().state) : std::nullopt;
        if (_joinState && pageJoinBecameReady(previous, *_joinState) && _loginGate && _loginGate->shown())
            _loginGate->reload();
        break;
    }
    case PosPageChange::state: {
        // The session start creates the default operators; a gate that listed nobody reads again after it.
        const bool loading = _page->session() && _page->session()->controller().state().isLoading();
        if (_sessionLoading && !loading && _loginGate)
            _loginGate->usersMayHaveChanged();
        _sessionLoading = loading;
        // A "Tafels" tap kept while a command ran is carried out now that it ended.
        if (_tablesTapKept && _page->session() && !_page->shellState().isBusy()) {
            // Cleared before the call, so a state change that arrives while the tables open does
            // not open them a second time.
            _tablesTapKept = false;
            _page->_guardedOpenTables();
        }
        break;
    }
    case PosPageChange::stock:
        break;
    }
    Q_EMIT changed();
}

// Pushes the session's settings into the gate and menu, which hold their own copies of these
// values. It is called on attaching, on a settings change and when the screen width or pixel ratio
// changes, the last for the menu's maximum width.
void PosPageFrame::refreshModels() {
    if (!_page || !_page->session())
        return;
    const VenquilSettingsProviders& settings = _page->session()->settings();
    if (_loginGate) {
        _loginGate->setKioskMode(isKiosk());
        _loginGate->setLoginMode(settings.posLoginMode());
    }
    if (_userMenu) {
        _userMenu->setUserContext(settings.userContext());
        _userMenu->setRoleName(settings.rolNaam());
        _userMenu->setLoginMode(settings.posLoginMode());
        _userMenu->setMaxWidth(dropdownWidth());
    }
}

void PosPageFrame::refreshBanner() {
    VenquilNetworkProviders* network = _watch.network();
    if (!_page || !_page->session() || !network) {
        // Without a page, session or network the banner is reset, so no earlier status stays on
        // screen.
        _banner = HubNetworkStatusBannerModel{};
        return;
    }
    const bool canManage = _page->session()->settings().canAccess(VenquilPermission::manageSettings);
    const HubBannerDecision decision = decideHubNetworkStatusBanner(
        network->settings(), network->uiStatus(), network->joinNotifier().snapshot(), canManage,
        QDateTime::currentDateTimeUtc(), _bannerDebounce);
    _banner = decision.model;
    // The debounce state goes into the next decision; dropping it would make the holding-back of a
    // new status start over at each tick.
    _bannerDebounce = decision.debounce;
}

void PosPageFrame::setScreenWidth(double width) {
    if (qFuzzyCompare(_screenWidth, width))
        return;
    _screenWidth = width;
    refreshModels();
    Q_EMIT changed();
}

void PosPageFrame::setDevicePixelRatio(double ratio) {
    if (qFuzzyCompare(_devicePixelRatio, ratio))
        return;
    _devicePixelRatio = ratio;
    refreshModels();
    Q_EMIT changed();
}

// Trimmed and lower-cased, so spaces or capitals in the stored setting do not matter to
// comparisons. Without a session the device counts as "pos".
QString PosPageFrame::deviceType() const {
    if (!_page || !_page->session())
        return QStringLiteral("pos");
    return _page->session()->settings().settings().device.deviceType.trimmed().toLower();
}

bool PosPageFrame::isLoading() const {
    return _page && _page->session() && _page->shellState().isLoading();
}

bool PosPageFrame::commandLoadingVisible() const {
    if (!_page || !_page->session())
        return false;
    const PosShellState& state = _page->shellState();
    // A command may ask for no indicator; the state is then still busy, and the bottom bar still
    // treats it so.
    return state.isBusy() && !state.suppressCommandLoadingIndicator();
}

bool PosPageFrame::searchResultsVisible() const {
    if (!_page || !_page->session() || isKiosk())
        return false;
    const PosShellState& state = _page->shellState();
    return state.isSearchOpen() && !state.searchResults().isEmpty();
}

bool PosPageFrame::operatorPresent() const {
    return _page && _page->operatorPresent();
}

bool PosPageFrame::salesTarget() const {
    // A missing page counts as the till.
    return !_page || _page->navigationTarget() == VenquilNavigationTarget::kassa;
}

bool PosPageFrame::showsBottomBar() const {
    if (!_page || !_page->session())
        return false;
    // The layout mode comes from the shell state and is not worked out here from the screen width.
    return posShowsCompactBottomBar(isKiosk(), _page->navigationTarget(), _page->shellState().layoutMode());
}

PosCompactBottomBarEnables PosPageFrame::bottomBarEnables() const {
    if (!_page || !_page->session())
        return PosCompactBottomBarEnables{};
    return posCompactBottomBarEnables(_page->shellState());
}

TopBarLayout PosPageFrame::topBarLayout() const {
    // The wide check uses physical pixels, while the second argument stays logical.
    return resolveTopBarLayout(isWideDisplay(_screenWidth, _devicePixelRatio), _screenWidth);
}

bool PosPageFrame::bannerShown() const {
    // The satellite checklist takes precedence: while it is shown the banner stays hidden, though
    // its model keeps being refreshed.
    return _banner.kind != HubBannerKind::none && !(_page && _page->toonSatellietChecklist());
}

QString PosPageFrame::bannerButtonText() const {
    // Only an enabled reconnect button yields a text, since bannerButtonTapped can do nothing but
    // reconnect. Other actions and disabled buttons give an empty string.
    for (const HubBannerButton& button : _banner.buttons)
        if (button.action == HubBannerAction::reconnect && button.enabled)
            return button.text;
    return QString();
}

QColor PosPageFrame::bannerBackground() const {
    const bool dark = _page && _page->session() && _page->session()->settings().isDarkTheme();
    const VenquilThemeData theme = pos_page_frame_detail::frameTheme(dark);
    const VenquilSemanticColors colors = VenquilSemanticColors::of(theme);
    // The roles here must match those in bannerForeground, or text and background would come from
    // different colour pairs. Neutral uses the plain surface colours.
    switch (_banner.colorRole) {
    case HubBannerColorRole::info:
        return QColor::fromRgba(colors.infoContainer);
    case HubBannerColorRole::warning:
        return QColor::fromRgba(colors.warningContainer);
    case HubBannerColorRole::danger:
        return QColor::fromRgba(colors.dangerContainer);
    case HubBannerColorRole::neutral:
        break;
    }
    return QColor::fromRgba(theme.colorScheme.surface);
}

QColor PosPageFrame::bannerForeground() const {
    const bool dark = _page && _page->session() && _page->session()->settings().isDarkTheme();
    const VenquilThemeData theme = pos_page_frame_detail::frameTheme(dark);
    const VenquilSemanticColors colors = VenquilSemanticColors::of(theme);
    switch (_banner.colorRole) {
    case HubBannerColorRole::info:
        return QColor::fromRgba(colors.onInfoContainer);
    case HubBannerColorRole::warning:
        return QColor::fromRgba(colors.onWarningContainer);
    case HubBannerColorRole::danger:
        return QColor::fromRgba(colors.onDangerContainer);
    case HubBannerColorRole::neutral:
        break;
    }
    return QColor::fromRgba(theme.colorScheme.onSurface);
}

bool PosPageFrame::screensaverApplies() const {
    // On a kiosk the screensaver applies whatever its configuration says; elsewhere it must be
    // enabled.
    return isKiosk() || (_page && _page->screensaverConfig().enabled);
}

bool PosPageFrame::screensaverShown() const {
    return screensaverApplies() && _page && _page->screensaverVisible();
}

QString PosPageFrame::screensaverHint() const {
    return kioskScreensaverHint(isKiosk());
}

QObject* PosPageFrame::networkProviders() const {
    return _watch.network();
}

bool PosPageFrame::exitDialogOpen() const {
    return _page && _page->exitDialogOpen();
}

QColor PosPageFrame::noticeBackground() const {
    const bool dark = _page && _page->session() && _page->session()->settings().isDarkTheme();
    return QColor::fromRgba(posNoticeColors(_page ? _page->noticeKind() : QString(), dark).background);
}

QColor PosPageFrame::noticeTextColor() const {
    const bool dark = _page && _page->session() && _page->session()->settings().isDarkTheme();
    return QColor::fromRgba(posNoticeColors(_page ? _page->noticeKind() : QString(), dark).text);
}

void PosPageFrame::journalTapped() {
    // The enabled state is tested again at the tap, because it may have changed since the button
    // was drawn.
    if (_page && journalEnabled())
        _page->_openJournalThenClosePanel();
}

void PosPageFrame::tablesTapped() {
    if (!_page || !_page->session() || !tablesEnabled())
        return;
    if (_page->shellState().isBusy()) {
        // Several taps during one command set the same flag, so the tables open once when
        // onPageChange sees the command ended.
        _tablesTapKept = true;
        return;
    }
    _tablesTapKept = false;
    _page->_guardedOpenTables();
}

void PosPageFrame::actionsTapped() {
    if (_page && actionsEnabled())
        _page->_toggleActionsPanel();
}

void PosPageFrame::checkoutTapped() {
    if (_page && checkoutEnabled())
        _page->_guardedOpenCheckout();
}

void PosPageFrame::closeUserMenu() {
    if (_userMenu)
        _userMenu->dismiss();
    // The page's flag is cleared even when there is no menu model, so the page does not go on
    // believing the menu is open.
    if (_page)
        _page->setUserMenuOpen(false);
}

void PosPageFrame::bannerButtonTapped() {
    // The same reconnect as the checklist's retry.
    if (_page)
        _page->_retrySatellietChecklist();
}

void PosPageFrame::pointerActivity() {
    // Activity is not passed on while no screensaver applies.
    if (_page && screensaverApplies())
        _page->_dismissScreensaver();
}

void PosPageFrame::loginGateExit() {
    if (_page)
        _page->_exitFromLoginGate(isKiosk());
}

} // namespace venquil
