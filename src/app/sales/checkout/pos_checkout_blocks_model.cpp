/*
 * Backs the QML blocks for the overpayment choice, the attempt list and the customer banner. The
 * panel writes its inputs through the setters, and the getters combine them with the page's shell
 * state on every read, so no derived value is stored and none can go stale. One shared signal,
 * changed(), announces both new inputs and new page state. Taps travel the other way, to the
 * page's controller, and are dropped while there is no page with a session.
 */
#include "app/sales/checkout/pos_checkout_blocks_model.h"

#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/checkout/pos_checkout_blocks.h"
#include "app/sales/page/pos_page_view_model.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "services/runtime/task_outcome.h"

#include <QCoroTask>

#include <cmath>

namespace venquil {

namespace pos_checkout_blocks_model_detail {

// The attempt actions run without waiting; a failure is the controller's to report, never a crash here.
QCoro::Task<void> runAttemptAction(QCoro::Task<void> taskArgument) {
    // The coroutine owns the task for its whole run. Its outcome is awaited as a value and then
    // discarded, so callers learn nothing about success from here.
    QCoro::Task<void> task = std::move(taskArgument);
    auto running = asOutcome(std::move(task));
    const TaskOutcome<void> done = co_await running;
    static_cast<void>(done);
}

} // namespace pos_checkout_blocks_model_detail

PosCheckoutBlocksModel::PosCheckoutBlocksModel(QObject* parent) : QObject(parent) {}

PosCheckoutBlocksModel::~PosCheckoutBlocksModel() = default;

QObject* PosCheckoutBlocksModel::pageObject() const {
    return _page.data();
}

void PosCheckoutBlocksModel::setPageObject(QObject* page) {
    // The callback turns what the watch reports about the page into changed(). When the attach
    // call answers false, neither signal is sent.
    if (!posAttachViewModelPage(this, _page, _watch, page, [this] { Q_EMIT changed(); }))
        return;
    // Both signals are needed: pageChanged() notifies only the `page` property, while the derived
    // properties listen to changed().
    Q_EMIT pageChanged();
    Q_EMIT changed();
}

void PosCheckoutBlocksModel::setCashSelected(bool on) {
    // Every derived property hangs on changed(), so writing the same value again must not emit it,
    // or QML would evaluate all those bindings for nothing.
    if (_cashSelected == on)
        return;
    _cashSelected = on;
    Q_EMIT changed();
}

void PosCheckoutBlocksModel::setCardSelected(bool on) {
    if (_cardSelected == on)
        return;
    _cardSelected = on;
    Q_EMIT changed();
}

void PosCheckoutBlocksModel::setPendingExtraCents(double cents) {
    // The amount is kept as written, fractions included; overpayment() does the rounding. NaN
    // never equals itself, so each write of NaN signals again.
    if (_pendingExtraCents == cents)
        return;
    _pendingExtraCents = cents;
    Q_EMIT changed();
}

void PosCheckoutBlocksModel::setCompact(bool on) {
    if (_compact == on)
        return;
    _compact = on;
    Q_EMIT changed();
}

void PosCheckoutBlocksModel::setKeypadKeyHeight(double height) {
    if (_keypadKeyHeight == height)
        return;
    _keypadKeyHeight = height;
    Q_EMIT changed();
}

bool PosCheckoutBlocksModel::hasState() const {
    // The QPointer becomes null when the page is destroyed, so it is tested before session(). Code
    // here that dereferences _page must pass this check first.
    return _page && _page->session();
}

// Builds the whole view anew from the panel's inputs and the shell state. The getters below each
// call it and pick one field, so values read between two changes agree with each other.
CheckoutOverpaymentView PosCheckoutBlocksModel::overpayment() const {
    CheckoutOverpaymentInput input;
    input.cashSelected = _cashSelected;
    input.cardSelected = _cardSelected;
    // QML numbers are doubles: 249.5 rounds away from zero to 250 cents. NaN and infinity have no
    // usable llround result, so they count as 0.
    input.pendingExtraCents =
        std::isfinite(_pendingExtraCents) ? qint64(std::llround(_pendingExtraCents)) : 0;
    input.compact = _compact;
    input.keypadKeyHeight = _keypadKeyHeight;
    // Without a session the completed excesses and choices keep the input's defaults, yet the
    // panel's own inputs still shape the view.
    if (hasState()) {
        const PosShellState& state = _page->shellState();
        input.completedCashExcessCents = state.checkoutCompletedCashExcessCents();
        input.completedElectronicExcessCents = state.checkoutCompletedElectronicExcessCents();
        input.cashResolution = state.checkoutCashOverpaymentResolution();
        input.electronicResolution = state.checkoutElectronicOverpaymentResolution();
    }
    return checkoutOverpaymentView(input);
}

bool PosCheckoutBlocksModel::overpaymentVisible() const {
    return overpayment().visible();
}
bool PosCheckoutBlocksModel::showCash() const {
    return overpayment().showCash;
}
bool PosCheckoutBlocksModel::showCard() const {
    return overpayment().showCard;
}
double PosCheckoutBlocksModel::chipHeight() const {
    return overpayment().chipHeight;
}
QString PosCheckoutBlocksModel::overpaymentTitle() const {
    return overpayment().title;
}
QString PosCheckoutBlocksModel::cashChangeText() const {
    return overpayment().cashChangeText;
}
QString PosCheckoutBlocksModel::cashTipText() const {
    return overpayment().cashTipText;
}
QString PosCheckoutBlocksModel::cardCashbackText() const {
    return overpayment().cardCashbackText;
}
QString PosCheckoutBlocksModel::cardTipText() const {
    return overpayment().cardTipText;
}
bool PosCheckoutBlocksModel::cashChangeSelected() const {
    return overpayment().cashChangeSelected;
}
bool PosCheckoutBlocksModel::cashTipSelected() const {
    return overpayment().cashTipSelected;
}
bool PosCheckoutBlocksModel::cardCashbackSelected() const {
    return overpayment().cardCashbackSelected;
}
bool PosCheckoutBlocksModel::cardTipSelected() const {
    return overpayment().cardTipSelected;
}

QVariantList PosCheckoutBlocksModel::attemptRows() const {
    QVariantList rows;
    // No session gives an empty list rather than an error, so QML can bind before the page is set.
    if (!hasState())
        return rows;
    for (const PosPaymentAttemptView& attempt : _page->shellState().checkoutAttempts())
        rows.append(checkoutAttemptRowToVariant(checkoutAttemptRow(attempt)));
    return rows;
}

CheckoutCustomerBannerView PosCheckoutBlocksModel::banner() const {
    // The absent customer goes through the same function as a real one, which leaves the look of
    // an empty banner decided in one place.
    if (!hasState())
        return checkoutCustomerBanner(std::nullopt, std::nullopt, false, 0, 0);
    const PosShellState& s = _page->shellState();
    return checkoutCustomerBanner(
        s.activeOrderCustomerName(), s.activeOrderCustomerId(), s.activeOrderCustomerAllowsAccount(),
        s.activeOrderCustomerOpenBalanceCents(), s.activeOrderCustomerOpenInvoiceCount());
}

bool PosCheckoutBlocksModel::bannerHasCustomer() const {
    return banner().hasCustomer;
}

QString PosCheckoutBlocksModel::bannerName() const {
    return banner().nameText;
}

QStringList PosCheckoutBlocksModel::bannerLines() const {
    return banner().extraLines;
}

void PosCheckoutBlocksModel::chooseCash(const QString& resolution) {
    // Matching is exact, and an unknown code is ignored without a signal. Nothing is stored here:
    // the chip's selected state is read back from the shell state.
    if (hasState() && (resolution == QLatin1String("change") || resolution == QLatin1String("tip")))
        _page->controller().setCheckoutCashOverpaymentResolution(resolution);
}

void PosCheckoutBlocksModel::chooseCard(const QString& resolution) {
    // The card side takes "cashback" where cash takes "change"; passing "change" here does
    // nothing.
    if (hasState() && (resolution == QLatin1String("cashback") || resolution == QLatin1String("tip")))
        _page->controller().setCheckoutElectronicOverpaymentResolution(resolution);
}

void PosCheckoutBlocksModel::correctAmount() {
    if (!hasState())
        return;
    // Only the controller's side is cleared. The inputs held in this model, such as the pending
    // extra, change when the panel writes them again.
    _page->controller().clearCheckoutOverpaymentResolutions();
    _page->controller().clearCheckoutNumpad();
}

void PosCheckoutBlocksModel::retryAttempt(const QString& attemptId) {
    // A QCoro task starts at once and keeps running after its handle is gone, so letting `running`
    // go out of scope right away does not stop the retry. The id is passed on unchecked.
    if (hasState()) [[maybe_unused]]
        auto running = pos_checkout_blocks_model_detail::runAttemptAction(
            _page->controller().retryCheckoutAttempt(attemptId));
}

void PosCheckoutBlocksModel::cancelAttempt(const QString& attemptId) {
    // Started like a retry: the call returns before the cancellation has necessarily finished, and
    // any visible result arrives through the page's state.
    if (hasState()) [[maybe_unused]]
        auto running = pos_checkout_blocks_model_detail::runAttemptAction(
            _page->controller().cancelCheckoutAttempt(attemptId));
}

void PosCheckoutBlocksModel::completeManualAttempt(const QString& attemptId) {
    // The third action started without waiting; without a session the tap has no effect.
    if (hasState()) [[maybe_unused]]
        auto running = pos_checkout_blocks_model_detail::runAttemptAction(
            _page->controller().completeManualCheckoutAttempt(attemptId));
}

} // namespace venquil
