/*
 * Opens the checkout panel over the sales page, follows it until it closes and handles the receipt
 * actions of its result. _openCheckout stores the buzzer number and the quick method, numbers the
 * panel and queues _checkoutFirstFrame, which opens the controller's checkout and may start the
 * quick payment. State changes, the close button and taps outside lead to _closeCheckoutPanel,
 * which clears the stored values and emits checkoutPanelClosed, the signal the opening coroutine
 * waits for. Steps queued for one panel compare its number and do nothing once another panel has
 * taken its place.
 */
#include "app/sales/page/pos_shell_page_state.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/cash_journal/pos_shell_sale_views.h"
#include "app/pos_shell/checkout/checkout_method_providers.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/checkout/pos_checkout_flow.h"
#include "app/sales/checkout/pos_checkout_methods.h"
#include "app/sales/checkout/pos_printer_error_dialog.h"
#include "app/sales/products/pos_product_tile_at.h"
#include "core/domain/catalogue/payment_method_entry.h"
#include "core/environment/venquil_environment.h"
#include "services/runtime/signal_or_gone.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_providers.h"

#include <QCoroSignal>
#include <QMetaObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

// The checkout: opening it (guarded, quick), the panel's life over the page (first-frame step, closing in
// every way, closing itself when the controller ends the checkout), the result's receipt actions.

namespace venquil {

namespace pos_shell_page_checkout_detail {

// Prints the stored receipt `documentId`, or, without one, the last sale's (which says that there is none).
QCoro::Task<std::optional<ReceiptPrintOutcome>> printReceiptAgain(QPointer<PosShellPageState> page,
                                                                  std::optional<QString> documentIdArgument) {
    const std::optional<QString> documentId = documentIdArgument;
    if (!page || !page->isAlive())
        co_return std::nullopt;
    PosShellController& controller = page->controller();
    auto printing = asOutcome(documentId ? controller.printCustomerReceipt(*documentId)
                                         : controller.printLastCustomerReceipt());
    const TaskOutcome<std::optional<ReceiptPrintOutcome>> printed = co_await printing;
    // Without an outcome there is nothing to ask about: the loop in
    // _showPrinterErrorDialogIfNeeded runs only while it holds an outcome whose printed is false.
    if (!printed)
        co_return std::nullopt;
    co_return printed.value();
}

// Takes a QPointer because the page can go during the lookup. The first use of the page comes
// before that wait, so the caller must pass a live one.
QCoro::Task<void> quickCheckoutFromStore(QPointer<PosShellPageState> page) {
    auto lookup = asOutcome(quickCheckoutPaymentMethod(page->dependencies()));
    const TaskOutcome<std::optional<PaymentMethodEntry>> found = co_await lookup;
    if (!page || !page->isAlive() || !found || !found.value())
        co_return;
    // Goes through the guarded entry again, since the operator session may have ended while the
    // method was looked up.
    page->_guardedQuickCheckout(*found.value());
}

} // namespace pos_shell_page_checkout_detail

void PosShellPageState::_guardedOpenCheckout() {
    if (!isAlive() || !_requirePosOperatorSession())
        return;
    // The task handle is dropped on purpose: a QCoro task starts at once and runs on without it.
    [[maybe_unused]] auto flow = _guardedOpenCheckoutFlow();
}

// Asks for the pager number before the panel opens. The page is checked again after the answer,
// and _openCheckout itself returns at once if a panel was opened in the meantime.
QCoro::Task<void> PosShellPageState::_guardedOpenCheckoutFlow() {
    const QPointer<PosShellPageState> self(this);
    auto asking = _vraagPagernummerIndienNodig();
    const std::optional<QString> pager = co_await guard(this, asking);
    if (!self || !isAlive())
        co_return;
    auto opening = _openCheckout(pager);
    co_await opening;
}

// Opens the checkout for a quick payment, with the method and its provider when the payment may
// start by itself, and without them when the operator has to confirm first.
void PosShellPageState::_guardedQuickCheckout(const PaymentMethodEntry& method) {
    if (!isAlive() || !_requirePosOperatorSession())
        return;
    const bool customerApi = dependencies().customerApiBaseUrl.has_value();
    const QString provider =
        quickCheckoutProvider(method, customerApi, session()->settings().pinIntegrationPrefs());
    // A card payment on a separate terminal is never recorded unasked: the checkout opens for the
    // operator's confirmation instead.
    if (cardNeedsOperatorConfirmation(quickCheckoutMethodForBehavior(method.behavior).value_or(QString()),
                                      provider, dependencies().demonstrationRegister)) {
        // With no method stored, _checkoutFirstFrame opens the checkout and stops there, so no
        // payment starts.
        [[maybe_unused]] auto opening = _openCheckout(std::nullopt);
        return;
    }
    [[maybe_unused]] auto opening = _openCheckout(std::nullopt, method, provider);
}

void PosShellPageState::_guardedQuickCheckoutFromStore() {
    if (!isAlive() || !_requirePosOperatorSession())
        return;
    [[maybe_unused]] auto flow =
        pos_shell_page_checkout_detail::quickCheckoutFromStore(QPointer<PosShellPageState>(this));
}

QCoro::Task<void>
PosShellPageState::_openCheckout(std::optional<QString> buzzerNumberArgument,
                                 std::optional<PaymentMethodEntry> quickPaymentMethodArgument,
                                 std::optional<QString> quickPaymentProviderArgument) {
    const std::optional<QString> buzzerNumber = buzzerNumberArgument;
    const std::optional<PaymentMethodEntry> quickPaymentMethod = quickPaymentMethodArgument;
    const std::optional<QString> quickPaymentProvider = quickPaymentProviderArgument;
    // One panel at a time: a second request while one is open ends here and leaves the stored
    // values of the first untouched.
    if (!isAlive() || _checkoutPanelOpen)
        co_return;
    const QPointer<PosShellPageState> self(this);
    // Set before the signals and the modal, so that a call coming back in from one of them already
    // finds the panel open.
    _checkoutPanelOpen = true;
    // Tells this panel from later ones. If panel 1 closes before its first-frame step runs and
    // panel 2 opens, the step holding 1 finds 2 here and returns.
    const int number = ++_checkoutPanelNumber;
    // Starts afresh for each panel; _followCheckoutState hands it to checkoutPanelShouldClose
    // together with the current open state.
    _checkoutWasOpen = false;
    _checkoutBuzzerNumber = buzzerNumber;
    _checkoutQuickMethod = quickPaymentMethod;
    _checkoutQuickProvider = quickPaymentProvider;
    // The connection is kept so that closing can undo it. Otherwise each opening would add one
    // more call of _followCheckoutState per state change.
    _checkoutStateLink =
        connect(&controller(), &PosShellController::stateChanged, this, [this] { _followCheckoutState(); });
    pushModal();
    Q_EMIT checkoutPanelChanged();
    // The first-frame step runs once the panel is on the screen.
    QTimer::singleShot(0, this, [this, number] { [[maybe_unused]] auto step = _checkoutFirstFrame(number); });
    // Keeps the task running for as long as the panel is shown, so a caller that awaits it
    // continues after the close.
    auto closing = signalOrGone(this, &PosShellPageState::checkoutPanelClosed);
    co_await closing;
}

// Opens the controller's checkout for panel `number` and then, when a quick method was stored,
// starts its payment.
QCoro::Task<void> PosShellPageState::_checkoutFirstFrame(int number) {
    if (!isAlive() || !_checkoutPanelOpen || _checkoutPanelNumber != number)
        co_return;
    const QPointer<PosShellPageState> self(this);
    // Copied before the wait, because _closeCheckoutPanel resets these members and a next panel
    // overwrites them.
    const std::optional<QString> buzzerNumber = _checkoutBuzzerNumber;
    const std::optional<PaymentMethodEntry> method = _checkoutQuickMethod;
    const QString provider = _checkoutQuickProvider.value_or(QStringLiteral("manual"));
    auto opening = asOutcome(controller().openCheckout(buzzerNumber));
    const TaskOutcome<void> opened = co_await guard(this, opening);
    // During the wait the page may have gone, or this panel may have closed or made way for
    // another. In those cases, and when opening failed, no payment may start.
    if (!self || !isAlive() || !_checkoutPanelOpen || _checkoutPanelNumber != number || !opened)
        co_return;
    // Comes before the check on the method, so the notice also appears for a checkout opened
    // without a quick payment.
    if (const std::optional<QString> paid = checkoutPaidNotFinishedText(shellState()))
        _toonMelding(PosPageNotice{*paid, 12000, QStringLiteral("warning"), 112, QStringLiteral("OK"), true});
    if (!method)
        co_return;
    // Without an open checkout (no active order) or with the sale already finalized nothing is started.
    const PosShellState& state = shellState();
    if (!state.isCheckoutOpen() || state.checkoutResultVisible())
        co_return;
    const std::optional<QString> checkoutMethod = quickCheckoutMethodForBehavior(method->behavior);
    // A behavior without a checkout method starts nothing; the panel stays open for the operator
    // to go on by hand.
    if (!checkoutMethod)
        co_return;
    [[maybe_unused]] auto processing =
        controller().selectCheckoutMethodAndProcess(*checkoutMethod, method->id, provider);
}

// Runs on each stateChanged of the controller while the panel is open and queues the close once
// checkoutPanelShouldClose says so.
void PosShellPageState::_followCheckoutState() {
    if (!_checkoutPanelOpen || !isAlive())
        return;
    if (!checkoutPanelShouldClose(_checkoutWasOpen, shellState().isCheckoutOpen()))
        return;
    const int number = _checkoutPanelNumber;
    // Closing waits for the next turn of the event loop, since this runs inside the controller's
    // own stateChanged and closing calls back into that controller. Several state changes may
    // queue several closes; the first one clears the flag and the others then do nothing.
    QTimer::singleShot(0, this, [this, number] {
        if (_checkoutPanelOpen && _checkoutPanelNumber == number)
            _closeCheckoutPanel();
    });
}

// The single place where an open panel is taken down. A second call returns at the flag, so the
// modal is popped once for each panel.
void PosShellPageState::_closeCheckoutPanel() {
    if (!_checkoutPanelOpen)
        return;
    // Cleared first: whatever the calls below set off finds the panel closed already.
    _checkoutPanelOpen = false;
    // Undone before closeCheckout, so the state change which that call may cause no longer reaches
    // _followCheckoutState.
    disconnect(_checkoutStateLink);
    _pendingCheckoutOutsideTap.reset();
    if (_pendingCheckoutTapWatch)
        _pendingCheckoutTapWatch->stop();
    _checkoutQuickMethod.reset();
    _checkoutQuickProvider.reset();
    _checkoutBuzzerNumber.reset();
    // Pairs with the pushModal in _openCheckout.
    popModal();
    if (isAlive())
        controller().closeCheckout();
    Q_EMIT checkoutPanelChanged();
    // Comes last, because it resumes the coroutine in _openCheckout, and code waiting on that may
    // open a next panel at once.
    Q_EMIT checkoutPanelClosed();
}

void PosShellPageState::setCheckoutKioskMode(bool on) {
    if (_checkoutKioskMode == on)
        return;
    _checkoutKioskMode = on;
    Q_EMIT checkoutPanelChanged();
}

// With a result on show the button finishes that result and leaves the closing to the state
// change. Before that it closes the panel directly, provided the state allows a dismissal.
void PosShellPageState::_onCheckoutCloseButton() {
    if (!isAlive() || !_checkoutPanelOpen)
        return;
    const PosShellState& state = shellState();
    if (state.checkoutResultVisible()) {
        // Finishing empties the sale, which closes the controller's checkout and so the panel.
        [[maybe_unused]] auto finishing = controller().finishCheckoutResult();
        return;
    }
    if (!checkoutDismissAllowed(state))
        return;
    _closeCheckoutPanel();
}

// Differs from the close button in two ways: the dismissal check also applies to a visible result,
// and the panel closes here at once instead of following the controller's state.
void PosShellPageState::_onCheckoutOutsideTap() {
    if (!isAlive() || !_checkoutPanelOpen)
        return;
    const PosShellState& state = shellState();
    if (!checkoutDismissAllowed(state))
        return;
    // A held result would otherwise stay behind with the paid sale still on the bill.
    if (state.checkoutResultVisible()) {
        [[maybe_unused]] auto finishing = controller().finishCheckoutResult();
    }
    _closeCheckoutPanel();
}

// Decides what a tap outside the panel does, in this order: wait while the sale is still being
// worked on, pass to a product tile under the tap, or dismiss the panel.
void PosShellPageState::_onCheckoutOutsideTapAt(double x, double y) {
    if (!isAlive() || !_checkoutPanelOpen)
        return;
    if (checkoutOutsideTapWaits(shellState(), controller().saleWorkRunning())) {
        // "Contant" was just tapped: the tap beside the panel counts once the sale is finalized.
        _pendingCheckoutOutsideTap = QPointF(x, y);
        // Made on the first waiting tap and reused afterwards; the page is its parent and deletes
        // it. Another tap during the wait replaces the stored point and restarts the interval.
        if (!_pendingCheckoutTapWatch) {
            _pendingCheckoutTapWatch = new QTimer(this);
            _pendingCheckoutTapWatch->setInterval(30);
            connect(_pendingCheckoutTapWatch, &QTimer::timeout, this,
                    &PosShellPageState::_actOnPendingCheckoutTap);
        }
        _pendingCheckoutTapWatch->start();
        return;
    }
    auto* host = qobject_cast<QQuickItem*>(_checkoutDialogHost.data());
    QQuickWindow* window = host ? host->window() : nullptr;
    // A tap reaches a tile only with a result on show that may be dismissed. Without a dialog host
    // there is no window to search, and the tap counts as a plain dismissal.
    if (window && shellState().checkoutResultVisible() && checkoutDismissAllowed(shellState())) {
        if (QQuickItem* tile = posProductTileAt(window->contentItem(), QPointF(x, y), host)) {
            // The tile's own tap: the product tap ends the result first, then rings the product up.
            QMetaObject::invokeMethod(tile, "tapped");
            return;
        }
    }
    _onCheckoutOutsideTap();
}

// Runs every 30 ms while a tap is waiting and acts on it once the wait is over.
void PosShellPageState::_actOnPendingCheckoutTap() {
    // The panel the tap was meant for has gone, so the tap is dropped and cannot act on a later
    // panel.
    if (!isAlive() || !_checkoutPanelOpen || !_pendingCheckoutOutsideTap) {
        _pendingCheckoutOutsideTap.reset();
        if (_pendingCheckoutTapWatch)
            _pendingCheckoutTapWatch->stop();
        return;
    }
    // Still waiting: the timer keeps running and the next tick asks again.
    if (checkoutOutsideTapWaits(shellState(), controller().saleWorkRunning()))
        return;
    // The point is taken out and the timer stopped before the tap is replayed. The replay may
    // store a new waiting tap and start the timer again, which clearing afterwards would undo.
    const QPointF at = *_pendingCheckoutOutsideTap;
    _pendingCheckoutOutsideTap.reset();
    if (_pendingCheckoutTapWatch)
        _pendingCheckoutTapWatch->stop();
    // Goes through the full decision once more, so a delayed tap can still land on a product tile.
    _onCheckoutOutsideTapAt(at.x(), at.y());
}

// Handles the buttons of the result by name; an unknown name does nothing.
void PosShellPageState::_onCheckoutResultAction(const QString& action) {
    if (!isAlive())
        return;
    if (action == QLatin1String("print")) {
        // Called before the print starts, so that the result is already held while the printing
        // and a possible error dialog run.
        controller().houdCheckoutResultaatOpen();
        [[maybe_unused]] auto printing = _printReceiptAndHandleFailure();
    } else if (action == QLatin1String("email")) {
        controller().houdCheckoutResultaatOpen();
        _promptEmailLastReceipt();
    } else if (action == QLatin1String("close")) {
        [[maybe_unused]] auto finishing = controller().finishCheckoutResult();
    } else if (action == QLatin1String("hold")) {
        // Pressed, not yet released: the automatic end would take the button away under the finger.
        controller().houdCheckoutResultaatOpen();
    }
}

// The item serves two purposes here: the e-mail prompt is asked over it, and its window is
// searched for a product tile under an outside tap.
void PosShellPageState::_setCheckoutDialogHost(QObject* item) {
    _checkoutDialogHost = item;
}

void PosShellPageState::_promptEmailLastReceipt() {
    [[maybe_unused]] auto flow = _promptEmailLastReceiptFlow();
}

QCoro::Task<void> PosShellPageState::_promptEmailLastReceiptFlow() {
    if (!isAlive() || !_requirePosOperatorSession())
        co_return;
    const QPointer<PosShellPageState> self(this);
    const PosShellState& state = shellState();
    // Both the sale and its receipt document must be known before an address is asked for.
    if (!state.lastReceiptSaleId() || !state.lastReceiptPrintDocumentId())
        co_return;
    auto asking = _askBillInput(
        QStringLiteral("text"),
        {{QStringLiteral("title"), QStringLiteral("E-mail bon")},
         {QStringLiteral("hint"), QStringLiteral("E-mailadres klant (bijv. naam@voorbeeld.nl)")},
         {QStringLiteral("confirmLabel"), QStringLiteral("Verzenden")}},
        _checkoutDialogHost);
    const QVariant answer = co_await guard(this, asking);
    if (!self || !isAlive())
        co_return;
    // An invalid answer counts as an empty address: nothing is mailed, but the actions panel below
    // still closes.
    const QString address = answer.isValid() ? answer.toString().trimmed() : QString();
    if (!address.isEmpty()) {
        // A refused address gives a notice and ends the flow; the prompt does not come back by
        // itself.
        const QString problem = checkoutEmailAddressProblem(address);
        if (!problem.isEmpty()) {
            _toonMelding(PosPageNotice{problem, 3000, QStringLiteral("error"), 112, QString(), false});
        } else {
            auto mailing = asOutcome(controller().emailLastCustomerReceipt(address));
            const TaskOutcome<void> mailed = co_await guard(this, mailing);
            (void)mailed; // the controller reports the outcome in its feedback
            if (!self || !isAlive())
                co_return;
        }
    }
    // Reached after an empty answer, a refused address and a mailing alike, as long as the page is
    // alive.
    setActionsPanelOpen(false);
}

// Prints once and hands a failed outcome to the dialog loop, together with a function that prints
// the same document again.
QCoro::Task<void> PosShellPageState::_printReceiptAndHandleFailure() {
    const QPointer<PosShellPageState> self(this);
    // The receipt of the press: a retry prints that one, also when another sale ended meanwhile.
    const std::optional<QString> documentId = shellState().lastReceiptPrintDocumentId();
    auto printing = pos_shell_page_checkout_detail::printReceiptAgain(self, documentId);
    const std::optional<ReceiptPrintOutcome> outcome = co_await guard(this, printing);
    if (!self || !isAlive())
        co_return;
    // The function captures by value: it runs after an answer from the operator, and its QPointer
    // then tells whether the page still exists.
    auto handling = _showPrinterErrorDialogIfNeeded(outcome, [self, documentId] {
        return pos_shell_page_checkout_detail::printReceiptAgain(self, documentId);
    });
    co_await handling;
}

QCoro::Task<void> PosShellPageState::_handleAutomaticReceiptFailure(QString documentIdArgument,
                                                                    QString printerLabelArgument) {
    const QString documentId = documentIdArgument;
    const QString printerLabel = printerLabelArgument;
    // An open dialog is left alone, because a second vraag would answer the question on show with
    // false.
    if (!isAlive() || _isKioskModus() || printerErrorDialog().isOpen())
        co_return;
    const QPointer<PosShellPageState> self(this);
    // An empty label becomes no label, which gives the title "Printerfout" without a name; a
    // filled one is put after the dash.
    const ReceiptPrintOutcome outcome{false, printerLabel.isEmpty() ? std::nullopt
                                                                    : std::optional<QString>(printerLabel)};
    auto handling = _showPrinterErrorDialogIfNeeded(outcome, [self, documentId] {
        return pos_shell_page_checkout_detail::printReceiptAgain(self, std::optional<QString>(documentId));
    });
    co_await handling;
}

} // namespace venquil
