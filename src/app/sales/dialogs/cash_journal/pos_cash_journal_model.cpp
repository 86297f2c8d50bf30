/*
 * Backs the cash journal dialog: it turns lists of sales and orders into rows for its tabs and
 * runs the reprint, detail and e-mail actions it was given as functions. The methods for the view
 * start a coroutine and drop its handle. _begin refuses a new action while _busy is set or the
 * journal is closed, and each flow clears _busy after its wait if the model still exists. The end
 * is signalled once, by close or else by the destructor.
 */
#include "app/sales/dialogs/cash_journal/pos_cash_journal_model.h"
#include "core/runtime/owner_guard.h"

#include "app/controls/input/pos_input_dialogs.h"
#include "app/sales/checkout/pos_checkout_flow.h"
#include "app/sales/dialogs/cash_journal/pos_cash_journal_rules.h"
#include "services/runtime/task_outcome.h"

#include <QDebug>
#include <QPointer>
#include <QSizeF>

namespace venquil {

PosCashJournalModel::PosCashJournalModel(PosCashJournalLists lists, PosCashJournalActions actions,
                                         QObject* parent)
    : QObject(parent), _lists(std::move(lists)), _actions(std::move(actions)) {
    // Built once from the stored lists, as the parameters have been moved from by now. The network
    // rows are left to networkRows, because they depend on the window width.
    _salesRows = cashJournalSalesRows(_lists.sales);
    _parkedRows = cashJournalOrderRows(_lists.parked);
    _cancelledRows = cashJournalOrderRows(_lists.cancelled);
}

// A model destroyed without close still emits closed, so whoever waits for the end hears it. After
// close the flag prevents a second signal.
PosCashJournalModel::~PosCashJournalModel() {
    if (!_closed) {
        _closed = true;
        Q_EMIT closed();
    }
}

// An unchanged width gives no signal, so bindings that write the same value back do not set off
// another round.
void PosCashJournalModel::setWindowWidth(double width) {
    if (width == _windowWidth)
        return;
    _windowWidth = width;
    Q_EMIT layoutChanged();
}

void PosCashJournalModel::setWindowHeight(double height) {
    if (height == _windowHeight)
        return;
    _windowHeight = height;
    Q_EMIT layoutChanged();
}

double PosCashJournalModel::contentWidth() const {
    return cashJournalWindowSize({_windowWidth, _windowHeight}, kCashJournalPreferredWidth,
                                 kCashJournalPreferredHeight)
        .width;
}

double PosCashJournalModel::contentHeight() const {
    return cashJournalWindowSize({_windowWidth, _windowHeight}, kCashJournalPreferredWidth,
                                 kCashJournalPreferredHeight)
        .height;
}

// Only the insets of the result are used here, so the preferred size is passed as 0 by 0.
double PosCashJournalModel::insetHorizontal() const {
    return cashJournalWindowSize({_windowWidth, _windowHeight}, 0, 0).insetHorizontal;
}

double PosCashJournalModel::insetVertical() const {
    return cashJournalWindowSize({_windowWidth, _windowHeight}, 0, 0).insetVertical;
}

bool PosCashJournalModel::compact() const {
    return cashJournalIsCompact(_windowWidth);
}

QStringList PosCashJournalModel::tabLabels() const {
    // The lists decide the tabs: the network labels are asked for only when a network list was
    // given, even if that list is empty.
    return cashJournalTabLabels(_lists.network.has_value());
}

double PosCashJournalModel::tabLabelSize() const {
    return cashJournalTabLabelSize(compact());
}

void PosCashJournalModel::setCurrentTab(int tab) {
    // A tab outside 0 to tabCount() - 1 is ignored, and the current tab stays.
    if (tab < 0 || tab >= tabCount() || tab == _currentTab)
        return;
    _currentTab = tab;
    Q_EMIT changed();
}

// Computed on each call, since compact changes with the window width. Without a network list there
// are no rows.
QVariantList PosCashJournalModel::networkRows() const {
    return _lists.network ? cashJournalNetworkRows(*_lists.network, compact()) : QVariantList();
}

// Holds one text per tab, in tab order, so a tab's index finds its own text.
QStringList PosCashJournalModel::emptyTexts() const {
    QStringList texts;
    for (int tab = 0; tab < tabCount(); ++tab)
        texts.append(cashJournalEmptyText(tab));
    return texts;
}

QVariantMap PosCashJournalModel::texts() const {
    return QVariantMap{
        {QStringLiteral("titel"), QStringLiteral("Kassa journaal")},
        {QStringLiteral("sluiten"), QStringLiteral("Sluiten")},
        {QStringLiteral("herafdrukken"), QStringLiteral("Bon herafdrukken (journaal)")},
        {QStringLiteral("netwerkHerafdrukken"), QStringLiteral("Bon herafdrukken op deze kassa")},
        {QStringLiteral("email"), QStringLiteral("Bon per e-mail versturen")},
        {QStringLiteral("detailHerafdrukken"), QStringLiteral("Bon herafdrukken")},
        {QStringLiteral("nietGevonden"), QStringLiteral("Bon niet gevonden.")},
        {QStringLiteral("geenRegels"), QStringLiteral("Geen regels gevonden.")},
        {QStringLiteral("betaalwijze"), QStringLiteral("Betaalwijze")},
        {QStringLiteral("geenBetaalwijze"), QStringLiteral("Geen betaalwijze geregistreerd.")},
        {QStringLiteral("kindMarker"), QStringLiteral("↳ ")},
        {QStringLiteral("emailTitel"), QStringLiteral("Bon per e-mail")},
        {QStringLiteral("emailLabel"), QStringLiteral("E-mailadres")},
        {QStringLiteral("emailHint"), QStringLiteral("naam@voorbeeld.nl")},
        {QStringLiteral("annuleren"), QStringLiteral("Annuleren")},
        {QStringLiteral("versturen"), QStringLiteral("Versturen")},
        {QStringLiteral("printGlyph"), QStringLiteral("\u2263")},
        {QStringLiteral("emailGlyph"), QStringLiteral("\u2709")}};
}

QColor PosCashJournalModel::saleTotalColor() const {
    return cashJournalSaleTotalColor();
}

QColor PosCashJournalModel::orderTotalColor() const {
    return cashJournalOrderTotalColor();
}

double PosCashJournalModel::detailWidth() const {
    return cashJournalWindowSize({_windowWidth, _windowHeight}, kCashJournalDetailPreferredWidth,
                                 kCashJournalDetailPreferredHeight)
        .width;
}

double PosCashJournalModel::detailHeight() const {
    return cashJournalWindowSize({_windowWidth, _windowHeight}, kCashJournalDetailPreferredWidth,
                                 kCashJournalDetailPreferredHeight)
        .height;
}

double PosCashJournalModel::emailDialogWidth() const {
    return posTextDialogLayout({_windowWidth, _windowHeight}).width;
}

double PosCashJournalModel::emailKeyboardHeight() const {
    // Title, label, field, message line and the buttons above and below the keyboard.
    constexpr double kEmailPromptOtherContent = 220;
    const QSizeF window(_windowWidth, _windowHeight);
    return posInputDialogPadHeight(posTextDialogLayout(window), window, kEmailPromptOtherContent);
}

void PosCashJournalModel::setEmailAddress(const QString& address) {
    if (address == _emailAddress)
        return;
    _emailAddress = address;
    Q_EMIT changed();
}

// The pointer leads into _lists and is null for an unknown id. openSaleFlow reads what it needs
// from it before its first wait and does not keep it.
const PosCashJournalSaleView* PosCashJournalModel::_sale(const QString& saleId) const {
    for (const PosCashJournalSaleView& sale : _lists.sales)
        if (sale.saleId == saleId)
            return &sale;
    return nullptr;
}

// Searches the parked orders first, so these win if an id is in both lists. `cancelled` is written
// only on a match; the caller gives it a starting value.
const PosCashJournalOrderView* PosCashJournalModel::_order(const QString& orderId, bool* cancelled) const {
    for (const PosCashJournalOrderView& order : _lists.parked)
        if (order.orderId == orderId) {
            *cancelled = false;
            return &order;
        }
    for (const PosCashJournalOrderView& order : _lists.cancelled)
        if (order.orderId == orderId) {
            *cancelled = true;
            return &order;
        }
    return nullptr;
}

// Claims the model for one action. After true the caller has to clear _busy again, through _end or
// by itself; after false nothing has changed and no signal went out.
bool PosCashJournalModel::_begin() {
    if (_busy || _closed)
        return false;
    _busy = true;
    Q_EMIT changed();
    return true;
}

void PosCashJournalModel::_end() {
    _busy = false;
    Q_EMIT changed();
}

void PosCashJournalModel::printSale(const QString& saleId) {
    [[maybe_unused]] auto printing = printSaleFlow(saleId);
}

void PosCashJournalModel::printNetworkSale(const QString& saleId) {
    [[maybe_unused]] auto printing = printNetworkSaleFlow(saleId);
}

void PosCashJournalModel::openSale(const QString& saleId) {
    [[maybe_unused]] auto opening = openSaleFlow(saleId);
}

void PosCashJournalModel::openOrder(const QString& orderId) {
    [[maybe_unused]] auto opening = openOrderFlow(orderId);
}

void PosCashJournalModel::printDetail() {
    // An order's detail is left out, because _detailId then holds an order id and printSale
    // expects a sale id.
    if (_detailOpen && _detailIsSale)
        printSale(_detailId);
}

void PosCashJournalModel::emailDetail() {
    if (_detailOpen && _detailIsSale)
        emailSale(_detailId);
}

QCoro::Task<void> PosCashJournalModel::printSaleFlow(QString saleIdArgument) {
    const QString saleId = saleIdArgument;
    auto printing = _printFlow(_actions.reprint, saleId);
    co_await printing;
}

QCoro::Task<void> PosCashJournalModel::printNetworkSaleFlow(QString saleIdArgument) {
    const QString saleId = saleIdArgument;
    auto printing = _printFlow(_actions.reprintNetwork, saleId);
    co_await printing;
}

// Shared by the reprint of an own sale and that of a network sale, which differ only in the
// function passed in.
QCoro::Task<void> PosCashJournalModel::_printFlow(std::function<QCoro::Task<void>(QString)> reprintArgument,
                                                  QString saleIdArgument) {
    const std::function<QCoro::Task<void>(QString)> reprint = reprintArgument;
    const QString saleId = saleIdArgument;
    const QPointer<PosCashJournalModel> self(this);
    // The function is tested before _begin: the other way round, a missing one would leave _busy
    // set with nothing to clear it.
    if (!reprint || !_begin())
        co_return;
    // The lambda refers to locals of this coroutine, which stay in its frame until the wait is
    // over.
    auto printing = asOutcome([&reprint, &saleId] { return reprint(saleId); });
    const TaskOutcome<void> printed = co_await guard(this, printing);
    Q_UNUSED(printed); // the controller reports the outcome on the sales page
    if (self)
        _end();
}

QCoro::Task<void> PosCashJournalModel::openSaleFlow(QString saleIdArgument) {
    const QString saleId = saleIdArgument;
    const PosCashJournalSaleView* sale = _sale(saleId);
    // An id that is not in the list opens nothing and gives no message.
    if (!sale)
        co_return;
    // The title is made now, while the pointer into the list is at hand, and passed on as a plain
    // string.
    const QString title = cashJournalDetailTitle(formatPosCashJournalDateTime(sale->createdAt),
                                                 cashJournalSaleReceiptLabel(*sale));
    auto opening = _openDetailFlow(_actions.loadSaleDetail, saleId, title, true);
    co_await opening;
}

QCoro::Task<void> PosCashJournalModel::openOrderFlow(QString orderIdArgument) {
    const QString orderId = orderIdArgument;
    bool cancelled = false;
    const PosCashJournalOrderView* order = _order(orderId, &cancelled);
    if (!order)
        co_return;
    // An order has no receipt label, so the title gets an empty one.
    const QString title = cashJournalDetailTitle(formatPosCashJournalDateTime(order->createdAt), QString());
    auto opening = _openDetailFlow(_actions.loadOrderDetail, orderId, title, false);
    co_await opening;
}

// Loads a detail and opens it over the journal. It does nothing when a detail is already open, the
// load function is empty or another action is running.
QCoro::Task<void> PosCashJournalModel::_openDetailFlow(
    std::function<QCoro::Task<std::optional<PosCashJournalSaleDetailView>>(QString)> loadArgument,
    QString idArgument, QString titleArgument, bool isSale) {
    const std::function<QCoro::Task<std::optional<PosCashJournalSaleDetailView>>(QString)> load =
        loadArgument;
    const QString id = idArgument;
    const QString title = titleArgument;
    const QPointer<PosCashJournalModel> self(this);
    if (_detailOpen || !load || !_begin())
        co_return;
    auto loading = asOutcome([&load, &id] { return load(id); });
    const TaskOutcome<std::optional<PosCashJournalSaleDetailView>> loaded = co_await guard(this, loading);
    if (!self)
        co_return;
    // Cleared directly instead of through _end, so that the view gets one changed signal with the
    // new detail already in place.
    _busy = false;
    // The journal was closed during the loading: the detail is dropped, and the signal only
    // reports that the work is over.
    if (_closed) {
        Q_EMIT changed();
        co_return;
    }
    if (!loaded)
        qWarning().noquote() << "[kassajournaal] detail laden mislukt:" << loaded.errorMessage();
    // A detail that could not be read shows as not found; a sale's print and e-mail buttons stay.
    _detail = cashJournalDetailContent(loaded ? loaded.value() : std::nullopt);
    // Kept so that printDetail and emailDetail can act on the sale shown. It is set after a failed
    // load too, which is why those two still work then.
    _detailId = id;
    _detailTitle = title;
    _detailIsSale = isSale;
    _detailOpen = true;
    Q_EMIT changed();
    Q_EMIT detailChanged();
}

// Resets the detail completely, including the id and kind, so the print and e-mail actions of the
// detail have nothing left to act on.
void PosCashJournalModel::closeDetail() {
    if (!_detailOpen)
        return;
    _detailOpen = false;
    _detailIsSale = false;
    _detailId.clear();
    _detailTitle.clear();
    _detail.clear();
    // A prompt opened from the detail goes with it.
    _emailSaleId.reset();
    Q_EMIT changed();
    Q_EMIT detailChanged();
}

// Opens the address prompt and sends nothing yet. It is refused while an action runs or a prompt
// is already open, so a half-typed address is not cleared by a second press.
void PosCashJournalModel::emailSale(const QString& saleId) {
    if (_busy || _closed || _emailSaleId)
        return;
    // The prompt counts as open for as long as this holds an id; clearing it closes the prompt.
    _emailSaleId = saleId;
    _emailAddress.clear();
    _emailError.clear();
    Q_EMIT changed();
}

void PosCashJournalModel::cancelEmail() {
    if (!_emailSaleId)
        return;
    // The typed address stays in its member, but the next emailSale clears it before the prompt
    // shows again.
    _emailSaleId.reset();
    _emailError.clear();
    Q_EMIT changed();
}

void PosCashJournalModel::sendEmail() {
    [[maybe_unused]] auto sending = sendEmailFlow();
}

// Checks the address, closes the prompt and then sends. The outcome does not bring the prompt
// back.
QCoro::Task<void> PosCashJournalModel::sendEmailFlow() {
    const QPointer<PosCashJournalModel> self(this);
    if (!_emailSaleId || _busy || _closed)
        co_return;
    // The trimmed text serves the check; the action receives the address as it was typed, spaces
    // included.
    const QString typed = _emailAddress;
    const QString trimmed = typed.trimmed();
    // An empty address goes on: the controller refuses it with its own message.
    if (!trimmed.isEmpty()) {
        const QString problem = checkoutEmailAddressProblem(trimmed);
        if (!problem.isEmpty()) {
            // _emailSaleId is left set here, so the prompt stays open with the message and the
            // operator can correct the address.
            _emailError = problem;
            Q_EMIT changed();
            co_return;
        }
    }
    // Copied out first, because the reset below closes the prompt and drops the id.
    const QString saleId = *_emailSaleId;
    _emailSaleId.reset();
    _emailError.clear();
    // The prompt is closed by now, and the view has to be told on either path: _begin emits
    // changed when it succeeds, and this branch does so when nothing is sent.
    if (!_actions.sendEmail || !_begin()) {
        Q_EMIT changed();
        co_return;
    }
    auto sending = asOutcome([this, &saleId, &typed] { return _actions.sendEmail(saleId, typed); });
    const TaskOutcome<void> sent = co_await guard(this, sending);
    Q_UNUSED(sent); // the controller reports the outcome on the sales page
    if (self)
        _end();
}

// Closes the journal together with its detail and e-mail prompt. An action already running is not
// stopped; its flow clears _busy later, and a detail that arrives after this is not shown.
void PosCashJournalModel::close() {
    if (_closed)
        return;
    _closed = true;
    // Remembered before the flag is cleared, so that detailChanged goes out only if a detail was
    // showing.
    const bool detailWasOpen = _detailOpen;
    _detailOpen = false;
    _emailSaleId.reset();
    Q_EMIT changed();
    if (detailWasOpen)
        Q_EMIT detailChanged();
    // Emitted after the state is final and as the last step, so a slot sees a fully closed
    // journal.
    Q_EMIT closed();
}

} // namespace venquil
