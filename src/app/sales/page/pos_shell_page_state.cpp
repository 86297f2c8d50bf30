/*
 * Ties one sales page to its session and keeps the view state and notices the screen reads. The
 * session arrives through the constructor or the QML property, and attachSession then builds the
 * back-office context and connects the signals. After that initState runs, guarded by _started.
 * Setters store a value and emit pageChanged; notices go through _toonMelding and emit
 * noticeChanged. The accessors for the controller, dependencies and shell state dereference the
 * session, so they need one attached.
 */
#include "app/sales/page/pos_shell_page_state.h"
#include "app/backoffice/devices/printers_devices_page_model.h"

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "core/diagnostics/pilot_diag.h"
#include "services/settings/venquil_settings_providers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace venquil {

// Both constructors read this, so a page built after the checklist was closed starts with it
// hidden.
bool PosShellPageState::_satellietChecklistGesloten = false;

PosShellPageState::PosShellPageState(QObject* parent) : QObject(parent) {
    _toonSatellietChecklist = !_satellietChecklistGesloten;
    _installSideDialogSteps();
}

// _started is set before initState, so a later componentComplete does not start the page a second
// time. With startAtOnce false, componentComplete can still start it.
PosShellPageState::PosShellPageState(PosShellSession& session, bool startAtOnce, QObject* parent)
    : QObject(parent) {
    _toonSatellietChecklist = !_satellietChecklistGesloten;
    _installSideDialogSteps();
    attachSession(&session);
    if (startAtOnce) {
        _started = true;
        initState();
    }
}

PosShellPageState::~PosShellPageState() {
    dispose();
}

// The session has to be set by now: setSessionObject only attaches one and does not run initState
// itself.
void PosShellPageState::componentComplete() {
    if (_started || !_session)
        return;
    _started = true;
    initState();
}

QObject* PosShellPageState::sessionObject() const {
    return _session;
}

// Null, an object of another type or a second session is ignored, and sessionChanged is not
// emitted.
void PosShellPageState::setSessionObject(QObject* session) {
    // The session is given once; a page never moves to another session.
    if (_session || !session)
        return;
    auto* typed = qobject_cast<PosShellSession*>(session);
    if (!typed)
        return;
    attachSession(typed);
    // Emitted after attaching, so bindings that re-read controller and backoffice find both in
    // place.
    Q_EMIT sessionChanged();
}

// _session is assigned first because _toonMelding drops notices while isAlive() is false. The
// connections use the page as context object, so Qt ends them when the page is destroyed.
void PosShellPageState::attachSession(PosShellSession* session) {
    _session = session;
    // Back-office pages show their snack messages through this page's notice.
    _backoffice = std::make_unique<VenquilBackofficeContext>(
        session,
        [this](const QString& text, int durationMs, const QString& kind) {
            _toonMelding(PosPageNotice{text, durationMs, kind, 16, QString(), false});
        },
        [this](const QString& target) { _handleDrawerNavigation(target); }, nullptr,
        [this] { _openPrintManagement(); });
    _backoffice->setNetworkSetup([this] { _openNetworkSetup(); });
    refreshReceiptPrinterConfigured(session);
    connect(&session->settings(), &VenquilSettingsProviders::screensaverConfigSaved, this,
            [this](const QString& json) { _applySavedScreensaverConfig(json); });
    connect(&session->controller(), &PosShellController::automaticReceiptNotPrinted, this,
            [this](const QString& documentId, const QString& printerLabel) {
                // The task is not awaited; a QCoro coroutine runs on after its Task object is
                // gone. It takes its strings by value, so it does not depend on the signal's
                // references.
                [[maybe_unused]] auto handling = _handleAutomaticReceiptFailure(documentId, printerLabel);
            });
    // Taken before connecting, so a user who is already signed in does not count as a new sign-in
    // at the first change.
    _signedInUserId = session->settings().userContext().userId.value_or(QString());
    connect(&session->settings(), &VenquilSettingsProviders::changed, this,
            &PosShellPageState::followSignedInUser);
}

// Going from user "a" to signed out only stores the empty id and leaves the page as it is. When
// "a" signs in again, the ids differ and the page returns to the till. Other settings changes keep
// the same id and stop early.
void PosShellPageState::followSignedInUser() {
    if (!_session)
        return;
    const QString userId = _session->settings().userContext().userId.value_or(QString());
    if (userId == _signedInUserId)
        return;
    _signedInUserId = userId;
    if (!userId.isEmpty() && (_navigationTarget != VenquilNavigationTarget::kassa || _actionsPanelOpen)) {
        // Both fields are written directly instead of through their setters, so one pageChanged
        // covers them.
        _navigationTarget = VenquilNavigationTarget::kassa;
        _actionsPanelOpen = false;
        Q_EMIT pageChanged();
    }
}

QObject* PosShellPageState::backofficeObject() const {
    return _backoffice.get();
}

QObject* PosShellPageState::controllerObject() const {
    return _session ? &_session->controller() : nullptr;
}

PosShellController& PosShellPageState::controller() const {
    return _session->controller();
}

PosShellDependencies& PosShellPageState::dependencies() const {
    return _session->dependencies();
}

const PosShellState& PosShellPageState::shellState() const {
    return _session->controller().state();
}

QString PosShellPageState::navigationTargetName() const {
    return valueName(_navigationTarget);
}

// Like the setters below, this emits only on a real change. pageChanged notifies for many
// properties at once, so each emission makes QML re-read all bindings on them.
void PosShellPageState::setNavigationTarget(VenquilNavigationTarget target) {
    if (_navigationTarget == target)
        return;
    _navigationTarget = target;
    Q_EMIT pageChanged();
}

void PosShellPageState::setDrawerOpen(bool open) {
    if (_drawerOpen == open)
        return;
    _drawerOpen = open;
    Q_EMIT pageChanged();
}

void PosShellPageState::setUserMenuOpen(bool open) {
    if (_userMenuOpen == open)
        return;
    _userMenuOpen = open;
    Q_EMIT pageChanged();
}

void PosShellPageState::setActionsPanelOpen(bool open) {
    if (_actionsPanelOpen == open)
        return;
    _actionsPanelOpen = open;
    Q_EMIT pageChanged();
}

void PosShellPageState::setParkedOrdersPanelOpen(bool open) {
    if (_parkedOrdersPanelOpen == open)
        return;
    _parkedOrdersPanelOpen = open;
    Q_EMIT pageChanged();
}

void PosShellPageState::setVoorraadMeldModus(bool on) {
    if (_voorraadMeldModus == on)
        return;
    _voorraadMeldModus = on;
    Q_EMIT pageChanged();
}

// No line and an empty id are different values here, although lineActionsLineIdText gives an empty
// string for both.
void PosShellPageState::setLineActionsLineId(std::optional<QString> lineId) {
    if (_lineActionsLineId == lineId)
        return;
    _lineActionsLineId = std::move(lineId);
    Q_EMIT pageChanged();
}

void PosShellPageState::setScreensaverVisible(bool visible) {
    if (_screensaverVisible == visible)
        return;
    _screensaverVisible = visible;
    Q_EMIT pageChanged();
}

QString PosShellPageState::screensaverConfigJson() const {
    return _screensaverConfig.toJson();
}

void PosShellPageState::setSearchHasFocus(bool focused) {
    if (_searchHasFocus == focused)
        return;
    _searchHasFocus = focused;
    Q_EMIT pageChanged();
}

void PosShellPageState::pushModal() {
    ++_modalDepth;
    Q_EMIT pageChanged();
}

// An extra pop is ignored, so the depth cannot go below zero. With two dialogs open, closing one
// takes it from 2 to 1 and the page still counts as covered.
void PosShellPageState::popModal() {
    if (_modalDepth == 0)
        return;
    --_modalDepth;
    Q_EMIT pageChanged();
}

void PosShellPageState::_toonMelding(PosPageNotice notice) {
    if (!isAlive())
        return;
    _lastNotice = std::move(notice);
    // Raised even when the text is the same as before, so a repeated notice can still be told
    // apart from the previous one.
    ++_noticeVersion;
    Q_EMIT noticeChanged();
}

// Only the text is compared, so a newer notice with other words stays. The version grows on
// removal too.
void PosShellPageState::_trekMeldingIn(const QString& text) {
    if (!_lastNotice || _lastNotice->text != text)
        return;
    _lastNotice.reset();
    ++_noticeVersion;
    Q_EMIT noticeChanged();
}

// A user id of only spaces counts as nobody, while a system owner passes without any id.
bool PosShellPageState::operatorPresent() const {
    if (!_session)
        return false;
    const VenquilUserContext& user = _session->settings().userContext();
    return (user.userId && !user.userId->trimmed().isEmpty()) || user.isSystemOwner;
}

bool PosShellPageState::_requirePosOperatorSession() {
    if (operatorPresent())
        return true;
    _showPosOperatorRequiredSnack();
    return false;
}

void PosShellPageState::_showPosOperatorRequiredSnack() {
    _toonMelding(PosPageNotice{QStringLiteral("Meld een gebruiker aan om Venquil te gebruiken."), 1800,
                               QStringLiteral("default"), 112, QString(), false});
}

void PosShellPageState::_zijvensterOntbreekt(const QString& naam) {
    vlog(QStringLiteral("[zijvenster] niet geinstalleerd: ") + naam);
    _toonMelding(PosPageNotice{QStringLiteral("Dit venster kon niet worden geopend."), 1800,
                               QStringLiteral("default"), 112, QString(), false});
}

} // namespace venquil
