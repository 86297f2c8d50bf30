/*
 * Runs the kiosk side of the sales page as asynchronous flows around a few page flags and two
 * single-shot timers. A finished order starts the after-order countdown and the thank-you screen;
 * when the countdown ends, the screensaver clears an abandoned order and ends the staff session.
 * Staff get in through the PIN dialog, which opens the drawer, and closing the drawer signs them
 * out again. Since the page can go away during a wait, most flows check it again after a co_await
 * before touching its members.
 */
#include "app/sales/page/pos_shell_page_state.h"
#include "core/runtime/owner_guard.h"

#include "app/controls/login/pos_login_gate.h"
#include "app/pos_shell/checkout/checkout_method_providers.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/service_mode_rules.h"
#include "app/pos_shell/session/pos_auth_service.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/checkout/pos_checkout_methods.h"
#include "app/sales/kiosk/kiosk_checkout_dialog_model.h"
#include "app/sales/kiosk/pos_kiosk_rules.h"
#include "app/sales/page/pos_shell_page_reactions.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/domain/catalogue/payment_method_entry.h"
#include "core/environment/venquil_environment.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/money/sales_repository.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_providers.h"

#include <QPointer>
#include <QTimer>

// The kiosk: the automatic sign-in of the kiosk user, the screensaver after an order, the thank-you screen,
// staff access by PIN and the guest's checkout.

namespace venquil {

namespace pos_shell_page_kiosk_detail {

bool kioskNiemandAangemeld(const VenquilUserContext& context) {
    return context.userId.value_or(QString()).trimmed().isEmpty() && !context.isSystemOwner;
}

} // namespace pos_shell_page_kiosk_detail

bool PosShellPageState::_isKioskModus() const {
    // Without a session there are no device settings to read, so the page does not count as a
    // kiosk.
    return _session && posIsKioskDeviceType(_session->settings().localDeviceSettings().deviceType);
}

// ==== Automatic sign-in ====

void PosShellPageState::_zorgKioskAangemeld() {
    // The task object is dropped at once; a QCoro coroutine starts immediately and runs on without
    // it.
    [[maybe_unused]] auto signingIn = _zorgKioskAangemeldFlow();
}

QCoro::Task<void> PosShellPageState::_zorgKioskAangemeldFlow() {
    if (!isAlive() || !_isKioskModus())
        co_return;
    // Comes before the sign-in check, so the watches are in place even when somebody is already
    // signed in.
    _kioskKoppel();
    // Anyone signed in, staff included, stops the automatic sign-in, so it cannot push out a staff
    // member at work.
    if (!pos_shell_page_kiosk_detail::kioskNiemandAangemeld(session()->settings().userContext()))
        co_return;
    PosShellSession* session = _session;
    auto signingIn = asOutcome([session] { return session->auth().loginAsKiosk(); });
    const TaskOutcome<VenquilLoginResult> outcome = co_await guard(this, signingIn);
    const QString prefix = QString::fromUtf8(pos_kiosk_texts::kAanmeldenMisluktLog);
    if (!outcome) {
        vlog(prefix + outcome.errorMessage());
        co_return;
    }
    // Nothing is shown to the guest: the sign-in gate stays in its kiosk form for staff.
    if (const auto* fail = std::get_if<VenquilLoginFail>(&outcome.value()))
        vlog(prefix + fail->message);
}

// ==== Watches ====

void PosShellPageState::_kioskKoppel() {
    // The flag lets the coupling happen once; a second connection would handle each page change
    // twice.
    if (!isAlive() || _kioskGekoppeld)
        return;
    _kioskGekoppeld = true;
    ReactionParts& parts = reactionParts();
    // A handler that is already set is kept.
    if (!parts.kioskBedankt) {
        parts.kioskBedankt = [this](QString saleId) {
            if (!isAlive())
                return;
            _startAfterOrderTimer();
            [[maybe_unused]] auto showing = _toonKioskBedankt(saleId);
        };
    }
    // The present drawer state is the starting point, taken before the connection, so the first
    // page change is compared with a real value.
    _kioskLadeWasOpen = _drawerOpen;
    connect(this, &PosShellPageState::pageChanged, this, [this] { _kioskOpPaginaWijziging(); });
}

// Detects the moment of closing by comparing with the previous state: open then closed counts,
// closed then closed does not.
void PosShellPageState::_kioskOpPaginaWijziging() {
    const bool open = _drawerOpen;
    const bool gesloten = _kioskLadeWasOpen && !open;
    // Stored before the reaction, so one closing counts once however many page changes follow.
    _kioskLadeWasOpen = open;
    // A staff member who closes the drawer on the till leaves the kiosk to the guests again; choosing a
    // back-office page also closes it, and that keeps the staff member signed in.
    if (gesloten && _navigationTarget == VenquilNavigationTarget::kassa)
        _kioskBeeindigPersoneel();
}

void PosShellPageState::_kioskBeeindigPersoneel() {
    // Without staff signed in there is nothing to end, so the kiosk user's own session is left
    // alone.
    if (!isAlive() || !_isKioskModus() || !posKioskPersoneelAangemeld(session()->settings().userContext()))
        return;
    // After the current event: the sign-out changes the settings the page's watchers are reading.
    QTimer::singleShot(0, this, [this] {
        // Checked again because the state may have changed before the timer fired. Two requests
        // can also be queued, one from the drawer closing and one from the screensaver, and the
        // later one must not sign out the kiosk user.
        if (!isAlive() || !_isKioskModus() ||
            !posKioskPersoneelAangemeld(session()->settings().userContext()))
            return;
        // The page's sign-in watch brings the kiosk user back.
        session()->auth().logout();
    });
}

// ==== Screensaver after an order ====

void PosShellPageState::_startAfterOrderTimer() {
    if (!isAlive())
        return;
    // Only the after-order countdown should bring up the screensaver now; the idle timer starts
    // again when that countdown ends.
    if (_kioskIdleTimer)
        _kioskIdleTimer->stop();
    // Created and connected once, then reused, so repeated orders do not add more timeout
    // handlers.
    if (!_afterOrderTimer) {
        _afterOrderTimer = std::make_shared<QTimer>();
        _afterOrderTimer->setSingleShot(true);
        connect(_afterOrderTimer.get(), &QTimer::timeout, this, [this] {
            if (!isAlive())
                return;
            // No check for a dialog here: the order is done.
            const bool changed = !_screensaverVisible || _kioskBedanktZichtbaar;
            _screensaverVisible = true;
            _kioskBedanktZichtbaar = false;
            if (changed)
                Q_EMIT pageChanged();
            // Runs even when the screensaver was already visible, so the order and the staff
            // session are still dealt with.
            _kioskScreensaverBegint();
            _startKioskIdleTimer();
        });
    }
    _afterOrderTimer->stop();
    // A new order restarts the full countdown. A setting of 5 gives 5000 ms; a negative one
    // becomes 0, which fires on the next pass of the event loop.
    _afterOrderTimer->start(std::max(0, _screensaverConfig.afterOrderSeconds) * 1000);
}

void PosShellPageState::_kioskScreensaverBegint() {
    [[maybe_unused]] auto starting = _kioskScreensaverBegintFlow();
}

QCoro::Task<void> PosShellPageState::_kioskScreensaverBegintFlow() {
    if (!isAlive() || !_isKioskModus())
        co_return;
    QPointer<PosShellPageState> self(this);
    // The PIN dialog closes before the first wait, so a half-typed PIN does not stay behind under
    // the screensaver.
    _kioskPinSluit();
    // The order a guest walked away from goes, so the next guest starts empty; a payment on it keeps it.
    const PosShellState state = shellState();
    if (state.activeOrderId() && !state.lines().isEmpty()) {
        const QString orderId = *state.activeOrderId();
        PaymentAttemptRepository* attempts = dependencies().paymentAttempts.get();
        // The repository pointer and the order id are captured by value, so the work does not read
        // page members.
        auto reading = asOutcome(dependencies().database.run([attempts, orderId](AppDatabase&) {
            QStringList statuses;
            for (const PaymentAttemptEntry& attempt : attempts->listByOrderId(orderId))
                statuses.append(attempt.status);
            return statuses;
        }));
        const TaskOutcome<QStringList> statuses = co_await guard(this, reading);
        // The QPointer is tested first, because calling isAlive() on a destroyed page would be
        // invalid.
        if (!self || !isAlive())
            co_return;
        // The state is read again because the order may have changed during the wait. If the
        // attempts of order A were read and order B is now active, the ids differ and nothing is
        // cleared; the same order must also still pass the rule.
        const PosShellState now = shellState();
        if (statuses && now.activeOrderId() == orderId && posKioskLaatOrderVallen(now, statuses.value())) {
            PosShellController* controller = &this->controller();
            auto clearing = asOutcome([controller] { return controller->clearOrder(); });
            const TaskOutcome<void> cleared = co_await guard(this, clearing);
            if (!cleared)
                vlog(QStringLiteral("[kiosk] achtergelaten bestelling annuleren mislukt: ") +
                     cleared.errorMessage());
            if (!self || !isAlive())
                co_return;
        } else if (!statuses) {
            // With the attempts unknown, the order stays: a payment on it cannot be ruled out.
            vlog(QStringLiteral("[kiosk] betaalpogingen lezen mislukt: ") + statuses.errorMessage());
        }
    }
    // A staff session ends with the screensaver.
    _maybeCloseDrawer();
    // Called directly as well, because a drawer that was already closed gives no closing for the
    // page watch to notice. It is reached whether the order was cleared, kept or could not be
    // read.
    _kioskBeeindigPersoneel();
}

// ==== Thank-you screen ====

QCoro::Task<void> PosShellPageState::_toonKioskBedankt(QString saleIdArgument) {
    const QString saleId = saleIdArgument;
    QPointer<PosShellPageState> self(this);
    // A countdown left from an earlier sale would otherwise hide this screen too soon.
    if (_kioskBedanktTimer)
        _kioskBedanktTimer->stop();
    if (!isAlive())
        co_return;
    _kioskBedanktZichtbaar = true;
    // Cleared before the page is told, so the previous guest's number does not appear while this
    // one is being looked up.
    _kioskBedanktBonnummer.reset();
    Q_EMIT pageChanged();
    if (!_kioskBedanktTimer) {
        _kioskBedanktTimer = std::make_shared<QTimer>();
        _kioskBedanktTimer->setSingleShot(true);
        connect(_kioskBedanktTimer.get(), &QTimer::timeout, this, [this] {
            if (!isAlive() || !_kioskBedanktZichtbaar)
                return;
            _kioskBedanktZichtbaar = false;
            Q_EMIT pageChanged();
        });
    }
    // Starts before the lookup, so a slow database does not lengthen the screen. A number that
    // arrives after the 6000 ms finds the screen hidden and is dropped.
    _kioskBedanktTimer->start(kKioskBedanktMs);

    SalesRepository* sales = dependencies().sales.get();
    auto loading = asOutcome(
        dependencies().database.run([sales, saleId](AppDatabase&) { return sales->findById(saleId); }));
    const TaskOutcome<std::optional<SaleEntry>> found = co_await guard(this, loading);
    // Only for the sale the screen is still thanking for; a failed lookup leaves it without a number.
    if (!self || !isAlive() || !_kioskBedanktZichtbaar || _laatsteKioskVerkoopId != saleId || !found)
        co_return;
    // A sale without a receipt number yet shows none.
    const QString bonnummer = found.value() ? controller().bonnummerVan(*found.value()) : QString();
    const std::optional<QString> nummer =
        bonnummer.isEmpty() ? std::nullopt : std::optional<QString>(bonnummer);
    // When no number was found the value is still empty, and the page needs no second update.
    if (nummer == _kioskBedanktBonnummer)
        co_return;
    _kioskBedanktBonnummer = nummer;
    Q_EMIT pageChanged();
}

void PosShellPageState::_verbergKioskBedankt() {
    if (_kioskBedanktTimer)
        _kioskBedanktTimer->stop();
    // Once the timer has hidden the screen there is nothing left to do. That route leaves the
    // number set, which is harmless to the next sale because showing the screen resets it.
    if (!isAlive() || !_kioskBedanktZichtbaar)
        return;
    _kioskBedanktZichtbaar = false;
    _kioskBedanktBonnummer.reset();
    Q_EMIT pageChanged();
}

void PosShellPageState::_kioskBedanktAangeraakt() {
    // The thank-you screen lies on the page body: a touch on it is activity like any other.
    _dismissScreensaver();
    _verbergKioskBedankt();
}

// ==== Staff PIN ====

void PosShellPageState::_showKioskAdminPinDialog() {
    // A second tap must not push another modal, since closing pops just one.
    if (!isAlive() || _kioskPinOpen)
        return;
    // The dialog may be opened before the automatic sign-in flow has coupled the watches, and
    // without them closing the drawer would not sign the staff member out.
    _kioskKoppel();
    _kioskPin.clear();
    _kioskPinOpen = true;
    pushModal();
}

void PosShellPageState::_kioskPinToets(const QString& key) {
    if (!_kioskPinOpen)
        return;
    const QString next = posPinNaToets(_kioskPin, key, kPosPinFieldMaxDigits);
    // A key that leaves the entry as it was causes no page update.
    if (next == _kioskPin)
        return;
    _kioskPin = next;
    Q_EMIT pageChanged();
}

void PosShellPageState::_kioskPinAnnuleren() {
    _kioskPinSluit();
}

// The one way to close the dialog, shared by cancelling, confirming and the screensaver. The flag
// drops before popModal(), so a repeated call returns early and each pushModal() is matched by one
// pop.
void PosShellPageState::_kioskPinSluit() {
    if (!_kioskPinOpen)
        return;
    _kioskPinOpen = false;
    _kioskPin.clear();
    popModal();
}

void PosShellPageState::_kioskPinOpenen() {
    if (!_kioskPinOpen)
        return;
    // Copied first, because closing the dialog wipes the entry.
    const QString pin = _kioskPin;
    _kioskPinSluit();
    // An empty entry does nothing.
    if (!pin.isEmpty()) [[maybe_unused]]
        auto signingIn = _kioskPinAanmelden(pin);
}

QString PosShellPageState::kioskPinStippen() const {
    return posPinStippen(_kioskPin);
}

QCoro::Task<void> PosShellPageState::_kioskPinAanmelden(QString pinArgument) {
    const QString pin = pinArgument;
    QPointer<PosShellPageState> self(this);
    if (!isAlive() || pin.isEmpty())
        co_return;
    PosShellSession* session = _session;
    // The sign-in service checks the code as at every PIN prompt (support code, then the users' PINs) and
    // counts wrong ones toward its wait; nothing is compared here.
    auto signingIn = asOutcome([session, pin] { return session->auth().loginWithPin(pin, std::nullopt); });
    const TaskOutcome<VenquilLoginResult> outcome = co_await guard(this, signingIn);
    if (!self || !isAlive())
        co_return;
    // A sign-in call that itself failed is handled like a wrong PIN: the operator notice appears
    // and the drawer stays closed.
    const PosKioskPinGevolg gevolg =
        outcome ? posKioskPinGevolg(outcome.value()) : PosKioskPinGevolg{false, true, QString(), 0};
    if (gevolg.openLade) {
        setDrawerOpen(true);
    } else if (gevolg.operatorMelding) {
        _showPosOperatorRequiredSnack();
    } else {
        // What remains is the wait after too many wrong PINs, shown with the service's own text
        // for 4000 ms.
        _toonMelding(
            PosPageNotice{gevolg.melding, gevolg.meldingMs, QStringLiteral("default"), 16, QString(), false});
    }
}

// ==== Checkout ====

QObject* PosShellPageState::kioskAfrekenDialoogObject() const {
    return &kioskAfrekenDialoog();
}

KioskCheckoutDialogModel& PosShellPageState::kioskAfrekenDialoog() const {
    // Made on first request and then reused, so the open check and the checkout flow look at the
    // same dialog. The getter is const while the model takes a mutable page, hence the cast.
    if (!_kioskAfrekenDialoog)
        _kioskAfrekenDialoog = new KioskCheckoutDialogModel(const_cast<PosShellPageState*>(this));
    return *static_cast<KioskCheckoutDialogModel*>(_kioskAfrekenDialoog);
}

void PosShellPageState::_openKioskCheckout() {
    [[maybe_unused]] auto opening = _openKioskCheckoutFlow();
}

QCoro::Task<void> PosShellPageState::_openKioskCheckoutFlow() {
    QPointer<PosShellPageState> self(this);
    // One at a time: a second tap while the first is loading or shown does nothing.
    if (!isAlive() || _kioskAfrekenenBezig || kioskAfrekenDialoog().isOpen())
        co_return;
    if (!_requirePosOperatorSession())
        co_return;
    // One snapshot supplies the dialog's lines, total and images, so they agree with each other
    // even if the order changes during the loads below.
    const PosShellState state = shellState();
    if (state.receiptLines().isEmpty())
        co_return;
    // Set before the first wait to shut out a second tap. A way out that leaves the page in use
    // has to clear it again, or the checkout could not be opened any more.
    _kioskAfrekenenBezig = true;
    PosShellDependencies* deps = &dependencies();
    auto loading = asOutcome([deps] { return activeCheckoutPaymentMethods(*deps); });
    const TaskOutcome<std::vector<PaymentMethodEntry>> methods = co_await guard(this, loading);
    if (!self || !isAlive())
        co_return;
    if (!methods)
        vlog(QStringLiteral("[kiosk] betaalmethoden laden mislukt: ") + methods.errorMessage());
    const std::optional<PaymentMethodEntry> method =
        methods ? posKioskBetaalmethode(methods.value()) : std::nullopt;
    // Guests pay by card only, through a terminal the register drives itself: a method left to the
    // operator's confirmation ("manual") cannot be used here.
    const bool customerApi = dependencies().customerApiBaseUrl.has_value();
    const QString provider =
        method ? resolveElectronicProviderForMethod(customerApi, method->id,
                                                    session()->settings().pinIntegrationPrefs())
               : QString();
    // A failed load, no electronic method and a provider the register cannot drive all end here
    // with the same notice, before any dialog is shown.
    if (!method || !isIntegratedElectronicProvider(provider)) {
        _kioskAfrekenenBezig = false;
        _toonMelding(PosPageNotice{QString::fromUtf8(pos_kiosk_texts::kGeenPin), kKioskWeigeringMs,
                                   QStringLiteral("default"), 16, QString(), false});
        co_return;
    }
    const std::optional<QString> orderId = state.activeOrderId();

    PosLocalKvRepository* kv = deps->localKv.get();
    auto reading = asOutcome(deps->database.run(
        [kv](AppDatabase&) { return kv->getBool(QString::fromLatin1(kServiceModeEnabledKey)); }));
    const TaskOutcome<bool> serviceModeOn = co_await guard(this, reading);
    if (!self || !isAlive())
        co_return;
    // The dialog's isOpen() takes over as the barrier from here. There is no wait between this
    // line and toon(), so no tap can slip in between.
    _kioskAfrekenenBezig = false;

    KioskCheckoutDialogModel::Inhoud inhoud;
    inhoud.regels = state.receiptLines();
    inhoud.totaalCents = state.totalCents();
    inhoud.beeldVoorRegel = [state](const PosReceiptLineView& line) {
        return posKioskBeeldVoorRegel(state, line);
    };
    // A setting that could not be read counts as off. Without an active order the question is
    // skipped too, since the answer is stored under the order's id.
    inhoud.vraagBestelwijze = serviceModeOn && serviceModeOn.value() && orderId.has_value();
    inhoud.bekendeBestelwijze = orderId ? controller().serviceModes().modeFor(orderId) : std::nullopt;
    if (orderId) {
        // The callback is handed to the dialog, so it checks that the controller still exists. The
        // id is fixed here, which ties the answer to the order the dialog was opened for.
        QPointer<PosShellController> controller(&this->controller());
        const QString id = *orderId;
        inhoud.meldBestelwijze = [controller, id](const QString& code) {
            if (controller)
                controller->serviceModes().setMode(id, code);
        };
    }
    pushModal();
    auto asking = kioskAfrekenDialoog().toon(inhoud);
    const std::optional<bool> betalen = co_await guard(this, asking);
    if (!self)
        co_return;
    // Undoes the pushModal() above for every answer, so it comes before the test that ends the
    // flow when the guest does not pay.
    popModal();
    // An empty answer differs from true just as false does, so only an explicit yes goes on to
    // payment.
    if (!isAlive() || betalen != true)
        co_return;
    // When this callback is set it takes the place of the page's guarded quick checkout; either
    // way the method chosen before the dialog opened is the one used.
    if (_kioskSnelAfrekenen)
        _kioskSnelAfrekenen(*method);
    else
        _guardedQuickCheckout(*method);
}

} // namespace venquil
