/*
 * Presents the sales page's shell state as values for the checkout's QML, and passes taps on to
 * the controller or the page. Getters work their value out on each read from the shell state, the
 * sizes QML has set and the payment methods last read, so emitting `changed` is enough to refresh
 * the view. A live page has to be attached first; without one, state getters return neutral values
 * and payment taps do nothing. Opening the checkout starts an asynchronous read of the methods,
 * numbered so that only the newest counts. A card choice that needs confirmation is held until it
 * is confirmed, cancelled or the checkout closes.
 */
#include "app/sales/checkout/pos_checkout_panel_model.h"

#include "app/pos_shell/checkout/checkout_method_providers.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/checkout/pos_checkout_amounts.h"
#include "app/sales/checkout/pos_checkout_flow.h"
#include "app/sales/checkout/pos_checkout_methods.h"
#include "app/sales/frame/pos_layout.h"
#include "app/sales/frame/pos_layout_qml.h"
#include "app/sales/page/pos_display_formats.h"
#include "app/sales/page/pos_page_view_model.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "core/domain/enum_names.h"
#include "core/environment/venquil_environment.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_providers.h"

#include <QCoroTask>
#include <QFile>

#include <array>

namespace venquil {

namespace pos_checkout_panel_model_detail {

// Values in cents, ascending: 5 cents to 2 euro here, 5 to 100 euro below. The button lists keep
// this order.
constexpr std::array<qint64, 6> kCoins{5, 10, 20, 50, 100, 200};
constexpr std::array<qint64, 5> kNotes{500, 1000, 2000, 5000, 10000};

// A picture of a coin or note, when the program carries one.
QVariantMap cashButton(qint64 cents) {
    // One path serves two readers: QFile needs the ":/" form, QML the same path with "qrc" in
    // front. 500 cents gives ":/assets/checkout/cash/500cents.png" for the check and
    // "qrc:/assets/checkout/cash/500cents.png" as the source.
    const QString resource = QStringLiteral(":/assets/checkout/cash/%1cents.png").arg(cents);
    // Cents travel to QML as double, the number type of JavaScript, which holds whole amounts
    // exactly up to 2^53. The entry is made even when the picture is missing, with imageAvailable
    // false.
    return {{QStringLiteral("cents"), double(cents)},
            {QStringLiteral("label"), formatEuroNl(cents)},
            {QStringLiteral("source"), QStringLiteral("qrc") + resource},
            {QStringLiteral("imageAvailable"), QFile::exists(resource)}};
}

// Both objects come in as QPointer by value, because either may be destroyed while the coroutine
// is suspended. `done` runs at most once, and not at all when the model or page is gone.
QCoro::Task<void>
loadActiveMethods(QPointer<PosCheckoutPanelModel> model, QPointer<PosShellPageState> page,
                  std::function<void(std::optional<std::vector<PaymentMethodEntry>>)> done) {
    if (!page || !page->isAlive())
        co_return;
    auto loading = asOutcome(activeCheckoutPaymentMethods(page->dependencies()));
    const TaskOutcome<std::vector<PaymentMethodEntry>> loaded = co_await loading;
    // Tested again after the wait: what held before the co_await may no longer hold when the read
    // finishes.
    if (!model || !page || !page->isAlive())
        co_return;
    // A store that cannot be read leaves the list absent (the fixed pair of buttons then).
    done(loaded ? std::optional(loaded.value()) : std::nullopt);
}

} // namespace pos_checkout_panel_model_detail

namespace cpmd = pos_checkout_panel_model_detail;

PosCheckoutPanelModel::PosCheckoutPanelModel(QObject* parent) : QObject(parent) {}

PosCheckoutPanelModel::~PosCheckoutPanelModel() = default;

QObject* PosCheckoutPanelModel::pageObject() const {
    return _page.data();
}

// When attaching returns false the method stops here, so nothing is read and no signal goes out.
void PosCheckoutPanelModel::setPageObject(QObject* page) {
    if (!posAttachViewModelPage(this, _page, _watch, page, [this] { redraw(); }))
        return;
    connect(_page, &PosShellPageState::checkoutPanelChanged, this, [this] { redraw(); });
    // Records the current state before any redraw compares against it. If the checkout is already
    // open on attaching, the next redraw then sees no new opening and does not repeat the read
    // started below.
    _wasCheckoutOpen = _page->shellState().isCheckoutOpen();
    reloadMethods();
    Q_EMIT pageObjectChanged();
    // `pageObjectChanged` covers only the `page` property; the getters that read the page's state
    // are bound to `changed`.
    Q_EMIT changed();
}

// Empties the list at once, so until the read finishes the getters work with no list rather than
// with the previous one. The read is not awaited; its result arrives through the callback.
void PosCheckoutPanelModel::reloadMethods() {
    const int number = ++_loadNumber;
    _activeMethods.reset();
    const QPointer<PosCheckoutPanelModel> self(this);
    [[maybe_unused]] auto loading = cpmd::loadActiveMethods(
        self, _page, [self, number](std::optional<std::vector<PaymentMethodEntry>> methods) {
            // Drops an overtaken read. If read 1 finishes after read 2 was started, _loadNumber is
            // 2 and the result of 1 is ignored, whichever of them ends first.
            if (!self || self->_loadNumber != number)
                return;
            self->_activeMethods = std::move(methods);
            Q_EMIT self->changed();
        });
}

// Runs on page changes and acts on the step from closed to open, which it finds by comparing with
// the state stored by the previous run.
void PosCheckoutPanelModel::redraw() {
    if (!hasState())
        return;
    // Each opened checkout reads the methods anew.
    const bool open = _page->shellState().isCheckoutOpen();
    // Without the comparison, every redraw of an open checkout would empty the method list and
    // read it again.
    if (open && !_wasCheckoutOpen)
        reloadMethods();
    if (!open)
        _pendingCard.reset(); // a closed checkout asks nothing
    // Stored only after the comparison above, which needs the previous value.
    _wasCheckoutOpen = open;
    Q_EMIT changed();
}

// The guard before access to the shell state. The QPointer becomes null when the page is
// destroyed, and isAlive covers a page object that still exists but no longer counts as live; the
// pointer has to be tested first.
bool PosCheckoutPanelModel::hasState() const {
    return _page && _page->isAlive();
}

// qFuzzyCompare compares relative to the size of its arguments and does not work against 0, the
// starting value of the panel sizes, hence the + 1 on both sides. An unchanged value emits
// nothing. Screen setters also emit `screenChanged`, the only signal the frame's size listens to,
// while `changed` follows for the others that depend on the screen, such as `compact` and
// `metrics`.
#define VENQUIL_CHECKOUT_SETTER(Name, member, screen)                                                        \
    void PosCheckoutPanelModel::Name(double value) {                                                         \
        if (qFuzzyCompare(member + 1, value + 1))                                                            \
            return;                                                                                          \
        member = value;                                                                                      \
        if (screen)                                                                                          \
            Q_EMIT screenChanged();                                                                          \
        Q_EMIT changed();                                                                                    \
    }
VENQUIL_CHECKOUT_SETTER(setScreenWidth, _screenWidth, true)
VENQUIL_CHECKOUT_SETTER(setScreenHeight, _screenHeight, true)
VENQUIL_CHECKOUT_SETTER(setDevicePixelRatio, _devicePixelRatio, true)
VENQUIL_CHECKOUT_SETTER(setPanelWidth, _panelWidth, false)
VENQUIL_CHECKOUT_SETTER(setPanelHeight, _panelHeight, false)
VENQUIL_CHECKOUT_SETTER(setTextScale, _textScale, false)
#undef VENQUIL_CHECKOUT_SETTER

// ---- Frame ----

double PosCheckoutPanelModel::frameMaxWidth() const {
    // Same call and arguments as in frameMaxHeight; keep the two alike, or width and height would
    // belong to different sizes.
    return checkoutFrameMaxSize(_screenWidth, _screenHeight, isWideDisplay(_screenWidth, _devicePixelRatio))
        .width();
}

double PosCheckoutPanelModel::frameMaxHeight() const {
    return checkoutFrameMaxSize(_screenWidth, _screenHeight, isWideDisplay(_screenWidth, _devicePixelRatio))
        .height();
}

bool PosCheckoutPanelModel::checkoutOpen() const {
    return hasState() && _page->shellState().isCheckoutOpen();
}

// Needs an open checkout as well as a phase. The overlay getters below do not look at whether the
// checkout is open, so they can still return values while the overlay is hidden.
bool PosCheckoutPanelModel::showOverlay() const {
    return checkoutOpen() && _page->shellState().electronicPaymentPhase().has_value();
}

QString PosCheckoutPanelModel::overlayPhase() const {
    // The phase is optional, so its presence is tested before it is dereferenced below.
    if (!hasState() || !_page->shellState().electronicPaymentPhase())
        return QString();
    return toString(*_page->shellState().electronicPaymentPhase());
}

// A missing amount and a missing page both give 0, so 0 does not tell them apart.
double PosCheckoutPanelModel::overlayAmountCents() const {
    return hasState() ? double(_page->shellState().electronicPaymentAmountCents().value_or(0)) : 0;
}

QString PosCheckoutPanelModel::overlayMessage() const {
    return hasState() ? _page->shellState().electronicPaymentMessage().value_or(QString()) : QString();
}

QString PosCheckoutPanelModel::overlayStatusText() const {
    return hasState() ? _page->shellState().electronicPaymentStatusText().value_or(QString()) : QString();
}

QString PosCheckoutPanelModel::overlayQrUrl() const {
    return hasState() ? _page->shellState().electronicPaymentQrUrl().value_or(QString()) : QString();
}

// Each flag picks one field from the actions the current phase offers. overlayAction asks the same
// function, so a button shown and the action accepted follow one rule.
#define VENQUIL_CHECKOUT_OVERLAY_FLAG(Name, field)                                                           \
    bool PosCheckoutPanelModel::Name() const {                                                               \
        return hasState() && checkoutOverlayActions(_page->shellState().electronicPaymentPhase()).field;     \
    }
VENQUIL_CHECKOUT_OVERLAY_FLAG(overlayCanClose, close)
VENQUIL_CHECKOUT_OVERLAY_FLAG(overlayCanRetry, retry)
VENQUIL_CHECKOUT_OVERLAY_FLAG(overlayCanCancel, cancel)
VENQUIL_CHECKOUT_OVERLAY_FLAG(overlayCanConfirmPaid, confirmPaid)
VENQUIL_CHECKOUT_OVERLAY_FLAG(overlayCanRecheck, recheck)
VENQUIL_CHECKOUT_OVERLAY_FLAG(overlayCanMarkNotPaid, markNotPaid)
#undef VENQUIL_CHECKOUT_OVERLAY_FLAG

bool PosCheckoutPanelModel::busy() const {
    return hasState() && _page->shellState().isBusy();
}

QString PosCheckoutPanelModel::headerTitle() const {
    return resultVisible() ? QStringLiteral("Afgerekend") : QStringLiteral("Afrekenen");
}

// A visible result can be closed at any time; before that, checkoutDismissAllowed decides from the
// shell state.
bool PosCheckoutPanelModel::closeEnabled() const {
    if (!hasState())
        return false;
    return resultVisible() || checkoutDismissAllowed(_page->shellState());
}

bool PosCheckoutPanelModel::resultVisible() const {
    return hasState() && _page->shellState().checkoutResultVisible();
}

double PosCheckoutPanelModel::resultTotalCents() const {
    return hasState() ? double(_page->shellState().checkoutResultTotalCents()) : 0;
}

double PosCheckoutPanelModel::resultChangeCents() const {
    return hasState() ? double(_page->shellState().checkoutResultChangeCents()) : 0;
}

double PosCheckoutPanelModel::resultTipCents() const {
    return hasState() ? double(_page->shellState().checkoutResultTipCents()) : 0;
}

// Both ids are needed; with only a sale id or only a print document id the actions stay disabled.
bool PosCheckoutPanelModel::receiptActionsEnabled() const {
    return hasState() && _page->shellState().lastReceiptSaleId() &&
           _page->shellState().lastReceiptPrintDocumentId();
}

// Measured on the whole screen, whereas `telefoon` looks at the panel's own width.
bool PosCheckoutPanelModel::compact() const {
    return _screenWidth < kCheckoutCompactScreenWidth;
}

// ---- Payment panel ----

namespace pos_checkout_panel_model_detail {

// The methods take part in the rounding, so the amounts can change when a read finishes although
// the shell state did not. That is why the callback in reloadMethods emits `changed`.
CheckoutAmounts amountsOf(const PosShellPageState& page,
                          const std::optional<std::vector<PaymentMethodEntry>>& methods) {
    const PosShellState& state = page.shellState();
    return computeCheckoutAmounts(state, afrondingVoorGeselecteerdeBetaalwijze(methods, state));
}

} // namespace pos_checkout_panel_model_detail

// Each getter computes the full set of amounts again; `a` is the name the expressions below rely
// on. The fallback is used without a live page, before the page is dereferenced.
#define VENQUIL_CHECKOUT_AMOUNT(Type, Name, expression, fallback)                                            \
    Type PosCheckoutPanelModel::Name() const {                                                               \
        if (!hasState())                                                                                     \
            return fallback;                                                                                 \
        const CheckoutAmounts a = cpmd::amountsOf(*_page, _activeMethods);                                   \
        return expression;                                                                                   \
    }
VENQUIL_CHECKOUT_AMOUNT(QString, teBetalenText, teBetalenLabel(a.rounding), teBetalenLabel(0))
VENQUIL_CHECKOUT_AMOUNT(QString, amountToPayText, formatEuroNl(a.amountToPay), formatEuroNl(0))
VENQUIL_CHECKOUT_AMOUNT(QString, inputText, formatEuroNl(a.input), formatEuroNl(0))
VENQUIL_CHECKOUT_AMOUNT(QString, restText, formatEuroNl(a.rest), formatEuroNl(0))
VENQUIL_CHECKOUT_AMOUNT(QString, totalText, formatEuroNl(a.total), formatEuroNl(0))
VENQUIL_CHECKOUT_AMOUNT(QString, receivedText, formatEuroNl(a.received), formatEuroNl(0))
VENQUIL_CHECKOUT_AMOUNT(QString, paidText, formatEuroNl(a.paid), formatEuroNl(0))
VENQUIL_CHECKOUT_AMOUNT(QString, extraText, formatEuroNl(a.extra), formatEuroNl(0))
VENQUIL_CHECKOUT_AMOUNT(QString, telefoonMainText, formatEuroNl(a.hasInput ? a.rest : a.amountToPay),
                        formatEuroNl(0))
VENQUIL_CHECKOUT_AMOUNT(double, extraCents, double(a.extra), 0.0)
VENQUIL_CHECKOUT_AMOUNT(bool, showExtra, a.showExtra, false)
VENQUIL_CHECKOUT_AMOUNT(bool, quickCash, a.quickCash, false)
VENQUIL_CHECKOUT_AMOUNT(bool, cashSelected, a.cashSelected, false)
VENQUIL_CHECKOUT_AMOUNT(bool, cardSelected, a.cardSelected, false)
VENQUIL_CHECKOUT_AMOUNT(bool, onAccount, a.onAccount, false)
VENQUIL_CHECKOUT_AMOUNT(bool, hasInput, a.hasInput, false)
#undef VENQUIL_CHECKOUT_AMOUNT

bool PosCheckoutPanelModel::telefoon() const {
    // A width of 0 means not laid out yet and does not count as narrow, so the narrow layout waits
    // for a real width.
    return _panelWidth > 0 && _panelWidth < kCheckoutTelefoonMaxWidth;
}

int PosCheckoutPanelModel::leftShare() const {
    // The three share getters pass the same arguments and each take one part, so the parts belong
    // to a single division.
    return checkoutZoneShares(compact(), showCashZone()).left;
}

int PosCheckoutPanelModel::cashShare() const {
    return checkoutZoneShares(compact(), showCashZone()).cash;
}

int PosCheckoutPanelModel::rightShare() const {
    return checkoutZoneShares(compact(), showCashZone()).right;
}

// Without a page the kiosk test passes, but quickCash is false then, so the zone stays hidden.
// showKeypad has no such second condition and is true without a page.
bool PosCheckoutPanelModel::showCashZone() const {
    return quickCash() && !compact() && !(_page && _page->checkoutKioskMode());
}

bool PosCheckoutPanelModel::showKeypad() const {
    return !(_page && _page->checkoutKioskMode());
}

QVariantList PosCheckoutPanelModel::options() const {
    if (!hasState())
        return {};
    // The total's sign decides what counts as a refund: -1250 does, 0 does not. The customer API
    // counts as configured once a base URL is present; whether it answers is not tested here.
    // While the methods load, _activeMethods is passed on empty.
    const PosShellState& state = _page->shellState();
    const bool customerApi = _page->dependencies().customerApiBaseUrl.has_value();
    return checkoutMethodOptionsToVariant(buildCheckoutMethodOptions(
        state.activeOrderCustomerAllowsAccount(), customerApi, state.totalCents() < 0, _activeMethods,
        QStringLiteral("Pin"), _page->session()->settings().pinIntegrationPrefs()));
}

QString PosCheckoutPanelModel::selectedPaymentMethodId() const {
    return hasState() ? _page->shellState().checkoutSelectedPaymentMethodId() : QString();
}

bool PosCheckoutPanelModel::dense() const {
    return !isWideDisplay(_screenWidth, _devicePixelRatio);
}

QVariantMap PosCheckoutPanelModel::metrics() const {
    return PosLayoutQml().uiMetrics(_screenWidth, _devicePixelRatio);
}

QString PosCheckoutPanelModel::keypadSize() const {
    // The limit is inclusive: a key height of 80 gives "large", anything below it "regular".
    const PosUiMetrics m = PosUiMetrics::forScreen(_screenWidth, _devicePixelRatio);
    return m.keypadKeyHeight >= 80 ? QStringLiteral("large") : QStringLiteral("regular");
}

// Like notes, compactCash and quickAmounts, this is a CONSTANT property: QML is never told of a
// change, so these lists may only be built from fixed values.
QVariantList PosCheckoutPanelModel::coins() const {
    QVariantList list;
    for (const qint64 cents : cpmd::kCoins)
        list.append(cpmd::cashButton(cents));
    return list;
}

QVariantList PosCheckoutPanelModel::notes() const {
    QVariantList list;
    for (const qint64 cents : cpmd::kNotes)
        list.append(cpmd::cashButton(cents));
    return list;
}

// Notes only, without coins and without the picture keys that cashButton adds.
QVariantList PosCheckoutPanelModel::compactCash() const {
    QVariantList list;
    for (const qint64 cents : cpmd::kNotes)
        list.append(QVariantMap{{QStringLiteral("cents"), double(cents)},
                                {QStringLiteral("label"), formatEuroNl(cents)}});
    return list;
}

// The key is what a tap hands back to quickAmount, which reads it as cents: "1000" becomes 1000
// cents, the button "€ 10". The `cents` value is not looked at there, so key, label and cents have
// to be kept in step by hand.
QVariantList PosCheckoutPanelModel::quickAmounts() const {
    const auto entry = [](const QString& key, const QString& label, qint64 cents) {
        return QVariantMap{{QStringLiteral("key"), key},
                           {QStringLiteral("label"), label},
                           {QStringLiteral("cents"), double(cents)}};
    };
    return {entry(QStringLiteral("gepast"), QStringLiteral("Gepast"), 0),
            entry(QStringLiteral("1000"), QStringLiteral("€ 10"), 1000),
            entry(QStringLiteral("2000"), QStringLiteral("€ 20"), 2000),
            entry(QStringLiteral("5000"), QStringLiteral("€ 50"), 5000)};
}

int PosCheckoutPanelModel::attemptCount() const {
    return hasState() ? int(_page->shellState().checkoutAttempts().size()) : 0;
}

bool PosCheckoutPanelModel::hasCustomerId() const {
    return hasState() && _page->shellState().activeOrderCustomerId().has_value();
}

bool PosCheckoutPanelModel::telefoonQuickAmountsShown() const {
    return quickCash() && !onAccount() && showKeypad();
}

double PosCheckoutPanelModel::telefoonMethodAreaHeight() const {
    // The height follows the number of options, so it can change when the payment methods arrive.
    const PosUiMetrics m = PosUiMetrics::forScreen(_screenWidth, _devicePixelRatio);
    return checkoutTelefoonMethodAreaHeight(int(options().size()), m.methodButtonGap);
}

double PosCheckoutPanelModel::telefoonKeypadHeight() const {
    CheckoutTelefoonBlocks blocks;
    // Before the panel is laid out its height is 0; `available` then keeps the default of the
    // struct instead of claiming there is no room.
    if (_panelHeight > 0)
        blocks.available = _panelHeight;
    blocks.textScale = _textScale;
    blocks.hasInput = hasInput();
    blocks.showExtra = showExtra();
    // Taken from the same getters the QML properties read, so the space reserved matches the
    // blocks reported as shown. A new condition on a block belongs in its getter, not here.
    blocks.quickCashShown = telefoonQuickAmountsShown();
    blocks.attemptCount = attemptCount();
    blocks.hasCustomerId = hasCustomerId();
    blocks.onAccount = onAccount();
    blocks.methodAreaHeight = telefoonMethodAreaHeight();
    return checkoutTelefoonKeypadHeight(blocks);
}

double PosCheckoutPanelModel::telefoonAttemptBoxHeight() const {
    return checkoutTelefoonAttemptBoxHeight(attemptCount());
}

// ---- Taps ----

void PosCheckoutPanelModel::pressKey(const QString& value) {
    if (!hasState())
        return;
    PosShellController& controller = _page->controller();
    // Only these two names are special; any other value goes to the controller unchanged, so "00"
    // arrives as one key.
    if (value == QLatin1String("CLEAR"))
        controller.clearCheckoutNumpad();
    else if (value == QLatin1String("BACKSPACE"))
        controller.backspaceCheckoutNumpad();
    else
        controller.appendCheckoutNumpad(value);
}

void PosCheckoutPanelModel::addCash(double cents) {
    // Values below 1, and NaN, are ignored. The conversion cuts off a fraction: 500.9 would add
    // 500 cents.
    if (hasState() && cents >= 1)
        _page->controller().applyQuickCashAmount(qint64(cents));
}

void PosCheckoutPanelModel::quickAmount(const QString& key) {
    if (!hasState() || _page->shellState().isBusy())
        return;
    PosShellController& controller = _page->controller();
    if (key == QLatin1String("gepast")) {
        // Typed digits are cleared first, so that they do not remain beneath the exact amount
        // applied next.
        controller.clearCheckoutNumpad();
        controller.applyQuickCashAmount();
        return;
    }
    // A key that is no number leaves `ok` false, and "0" or a negative number fails the second
    // test; in these cases nothing is applied.
    bool ok = false;
    const qint64 cents = key.toLongLong(&ok);
    if (ok && cents > 0)
        controller.applyQuickCashAmount(cents);
}

// Takes one of three routes: the gift-card dialog, the operator's confirmation, or payment at
// once. Taps while the shell is busy are dropped, not queued.
void PosCheckoutPanelModel::chooseMethod(const QString& id, const QString& provider,
                                         const QString& paymentMethodId) {
    if (!hasState() || _page->shellState().isBusy())
        return;
    if (id == QLatin1String("voucher")) {
        [[maybe_unused]] auto redeeming = _page->_showGiftCardRedeemDialog(paymentMethodId);
        return;
    }
    // The provider is tested as it came from the button, before an empty one is replaced by
    // "manual" further down.
    if (cardNeedsOperatorConfirmation(id, provider, _page->dependencies().demonstrationRegister)) {
        // Only remembers the choice; the controller hears nothing until confirmCardPayment.
        // Choosing another such card method replaces the one waiting.
        _pendingCard = PendingCard{id, provider, paymentMethodId};
        Q_EMIT changed();
        return;
    }
    // An empty method id is passed as no id, and an empty provider as "manual". The payment is not
    // awaited, so this returns before its outcome is known. confirmCardPayment makes the same
    // call; change both together.
    [[maybe_unused]] auto processing = _page->controller().selectCheckoutMethodAndProcess(
        id, paymentMethodId.isEmpty() ? std::nullopt : std::optional<QString>(paymentMethodId),
        provider.isEmpty() ? QStringLiteral("manual") : provider);
}

bool PosCheckoutPanelModel::cardConfirmShown() const {
    // Tests the open checkout itself instead of relying on redraw to clear the choice, so the
    // question is already hidden if the state is read before that redraw.
    return _pendingCard.has_value() && hasState() && _page->shellState().isCheckoutOpen();
}

QString PosCheckoutPanelModel::cardConfirmTitle() {
    return cardConfirmationTitle();
}

QString PosCheckoutPanelModel::cardConfirmText() const {
    if (!hasState())
        return {};
    // The amount the payment will take: the typed amount, else what is still open.
    const PosShellState& state = _page->shellState();
    // Keeps the digits only and reads them as cents: both "12,50" and "1250" give 1250.
    QString digits;
    for (const QChar c : state.checkoutAmountInput())
        if (c.isDigit())
            digits.append(c);
    // An empty input gives 0, and so does a number too large for qint64, since toLongLong returns
    // 0 on failure. Any 0 makes the line below use the remaining amount.
    const qint64 typed = digits.isEmpty() ? 0 : digits.toLongLong();
    return cardConfirmationText(typed > 0 ? typed : state.checkoutRemainingCents());
}

QString PosCheckoutPanelModel::cardConfirmYesText() {
    return cardConfirmationYes();
}

QString PosCheckoutPanelModel::cardConfirmNoText() {
    return cardConfirmationNo();
}

void PosCheckoutPanelModel::confirmCardPayment() {
    // While the shell is busy the choice stays pending, so the operator can answer again
    // afterwards.
    if (!_pendingCard || !hasState() || _page->shellState().isBusy())
        return;
    // Copied first, because the reset destroys the stored choice. Resetting before the payment
    // starts means a second tap finds nothing pending and cannot start the payment twice, and the
    // question disappears at once.
    const PendingCard card = *_pendingCard;
    _pendingCard.reset();
    Q_EMIT changed();
    [[maybe_unused]] auto processing = _page->controller().selectCheckoutMethodAndProcess(
        card.id, card.paymentMethodId.isEmpty() ? std::nullopt : std::optional<QString>(card.paymentMethodId),
        card.provider.isEmpty() ? QStringLiteral("manual") : card.provider);
}

bool PosCheckoutPanelModel::cardConfirmButtonsStacked(double columnWidth) const {
    return cardConfirmationButtonsStacked(columnWidth);
}

// Needs no live page, as it only drops the model's own pending choice; the controller is not
// called.
void PosCheckoutPanelModel::cancelCardPayment() {
    if (!_pendingCard)
        return;
    _pendingCard.reset();
    Q_EMIT changed();
}

void PosCheckoutPanelModel::overlayAction(const QString& action) {
    if (!hasState())
        return;
    const PosShellState& state = _page->shellState();
    // Worked out at the moment of the tap, as the phase may have moved on since the button was
    // drawn. An action no longer offered, or an unknown name, falls through without effect.
    const CheckoutOverlayActions offered = checkoutOverlayActions(state.electronicPaymentPhase());
    PosShellController& controller = _page->controller();
    if (action == QLatin1String("close") && offered.close) {
        controller.dismissElectronicPaymentOverlay();
    } else if (action == QLatin1String("retry") && offered.retry) {
        // The attempt is looked up before the overlay is dismissed, because `state` is a reference
        // to the live shell state, which the dismissal may alter. Without a failed card attempt,
        // "retry" only dismisses the overlay.
        const std::optional<QString> failed = firstFailedCardAttemptId(state.checkoutAttempts());
        controller.dismissElectronicPaymentOverlay();
        if (failed) {
            [[maybe_unused]] auto retrying = controller.retryCheckoutAttempt(*failed);
        }
    } else if (action == QLatin1String("cancel") && offered.cancel) {
        controller.cancelElectronicPayment();
    } else if (action == QLatin1String("confirmPaid") && offered.confirmPaid) {
        // This call and the two below start tasks that are not awaited; their outcome is not
        // handled here.
        [[maybe_unused]] auto confirming = controller.confirmPaymentManually();
    } else if (action == QLatin1String("recheck") && offered.recheck) {
        [[maybe_unused]] auto rechecking = controller.recheckElectronicPaymentStatus();
    } else if (action == QLatin1String("markNotPaid") && offered.markNotPaid) {
        [[maybe_unused]] auto marking = controller.markElectronicPaymentNotPaid();
    }
}

} // namespace venquil
