/*
 * Opens the sales page's print management, side dialogs and stock dialogs, and decides whether a
 * sold-out product may be rung up. The side dialogs come from PosSideDialogHooks: a flow takes the
 * current hooks, fills a request with callbacks and awaits the hook between pushModal and
 * popModal. Those callbacks run the free functions at the top, which reach the controller, session
 * or page through a QPointer and give an empty answer once it is gone. Questions go through
 * askOnPage and the PosPageDialogs object, made on first use. The stock dialogs read and report
 * through the session's VoorraadStanden, whose changes refill an open stock list.
 */
#include "app/sales/page/pos_shell_page_state.h"
#include "core/runtime/owner_guard.h"

// Print management, the side dialogs opened from the page and the stock gate.

#include "app/pos_shell/catalogue/voorraad_standen.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/dialogs/customers/pos_customer_dialog_rules.h"
#include "app/sales/kiosk/pos_kiosk_rules.h"
#include "app/sales/page/pos_page_dialogs.h"
#include "app/sales/page/pos_side_dialog_hooks.h"
#include "app/sales/products/pos_customisation_rules.h"
#include "app/sales/products/pos_stock_gate.h"
#include "core/database/app_database.h"
#include "core/navigation/venquil_navigation_guard.h"
#include "core/repositories/catalogue/product_repository.h"
#include "services/backoffice/venquil_customer_admin_service.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_providers.h"

namespace venquil {

namespace pos_shell_page_dialogs_detail {

// Shows `question` over the page (as a modal) and answers whether it was confirmed; false once the page
// went.
QCoro::Task<bool> askOnPage(QPointer<PosShellPageState> page, PosPageQuestion question) {
    const PosPageQuestion asked = question;
    if (!page || !page->isAlive())
        co_return false;
    // The push is matched by the pop below on every path where the page still exists. A page that
    // went took its modal count with it.
    page->pushModal();
    auto asking = page->pageDialogs().ask(asked);
    const bool confirmed = co_await asking;
    if (!page)
        co_return false;
    page->popModal();
    // A confirmation counts only on a live page, so a caller that gets true may go on with the
    // action it asked about.
    co_return confirmed && page->isAlive();
}

void showDialogsNoAccess(PosShellPageState& page) {
    page._toonMelding(PosPageNotice{QStringLiteral("Geen toegang"), 1400, QStringLiteral("default"), 112,
                                    QString(), false});
}

// A page without a session is treated as an ordinary register.
bool isKioskPage(const PosShellPageState& page) {
    return page.session() && posIsKioskDeviceType(page.session()->settings().settings().device.deviceType);
}

// A finished task for the customer editor callback, which must return something to await even when
// there is no editor to show.
QCoro::Task<void> dialogsNothing() {
    co_return;
}

// ---- The callbacks handed to the side dialogs: each a call of the controller that does nothing once the
// controller is gone.

QCoro::Task<std::vector<CustomerEntry>> dialogsLoadCustomers(QPointer<PosShellController> controller) {
    // An empty list is the answer once the controller is gone, so the picker shows no customers
    // instead of failing.
    if (!controller)
        co_return std::vector<CustomerEntry>{};
    auto loading = controller->loadSelectableCustomers();
    std::vector<CustomerEntry> customers = co_await loading;
    co_return customers;
}

QCoro::Task<void> dialogsAssignCustomer(QPointer<PosShellController> controller, QString customerId) {
    const QString id = customerId;
    if (!controller)
        co_return;
    auto assigning = controller->assignCustomerToActiveOrder(id);
    co_await assigning;
}

QCoro::Task<void> dialogsClearCustomer(QPointer<PosShellController> controller) {
    if (!controller)
        co_return;
    auto clearing = controller->clearCustomerFromActiveOrder();
    co_await clearing;
}

// Turns the editor's optional values into field updates. An absent value becomes a default-built
// update, while a present one is passed on even if it is an empty string. An edit with just a
// phone number gives one update with a value and nine default-built ones.
CustomerUpdateFields dialogsCustomerUpdate(const PosCustomerEdit& edit) {
    const auto field = [](const std::optional<QString>& value) {
        return value ? CustomerFieldUpdate<QString>(*value) : CustomerFieldUpdate<QString>();
    };
    CustomerUpdateFields fields;
    fields.firstName = field(edit.firstName);
    fields.lastName = field(edit.lastName);
    fields.companyName = field(edit.companyName);
    fields.email = field(edit.email);
    fields.phone = field(edit.phone);
    fields.street = field(edit.street);
    fields.houseNumber = field(edit.houseNumber);
    fields.postalCode = field(edit.postalCode);
    fields.city = field(edit.city);
    fields.note = field(edit.note);
    return fields;
}

// The customer editor's save: the customer file's update with the signed-in user's rights.
QCoro::Task<PosCustomerSaveResult> dialogsSaveCustomer(QPointer<PosShellSession> session,
                                                       CustomerEntry customer, PosCustomerEdit edit) {
    const CustomerEntry stored = customer;
    const PosCustomerEdit edited = edit;
    // Refused without a text: the session went, so nothing was tried and there is nothing to
    // explain.
    if (!session)
        co_return PosCustomerSaveResult{false, std::nullopt};
    PosShellDependencies& deps = session->dependencies();
    QPointer<VenquilSettingsProviders> settings(&session->settings());
    BackofficeServiceContext context;
    context.tenantId = deps.tenantId;
    context.locationId = deps.locationId;
    context.deviceId = deps.deviceId;
    // The user and the permissions are read when the service asks for them, not when the editor
    // opens. With the settings gone the service gets an empty user.
    context.signedInUser = [settings]() {
        if (!settings)
            return BackofficeUser{};
        return BackofficeUser{settings->userContext(), settings->settings().permissions};
    };
    context.portal = deps.customerArCloudPush.get();
    // Held by this coroutine, so the service outlives the update it runs.
    auto service = std::make_shared<VenquilCustomerAdminService>(deps.database, context);
    auto updating = asOutcome(service->updateCustomer(stored, dialogsCustomerUpdate(edited)));
    const TaskOutcome<CommandResult<QString>> outcome = co_await updating;
    // Two kinds of failure give two kinds of text. An exception gives the general one; a refusal
    // by the service gives one built from its error code and message.
    if (!outcome)
        co_return PosCustomerSaveResult{false, posCustomerSaveFailedText()};
    const CommandResult<QString>& result = outcome.value();
    if (result.isFailure())
        co_return PosCustomerSaveResult{
            false, posCustomerSaveRefusalText(result.error().code, result.error().message)};
    co_return PosCustomerSaveResult{true, std::nullopt};
}

QCoro::Task<void> dialogsIssueGiftCard(QPointer<PosShellController> controller,
                                       std::optional<QString> linkedProductId, qint64 quantity,
                                       qint64 valueCents) {
    const std::optional<QString> linked = linkedProductId;
    if (!controller)
        co_return;
    // The order of the arguments changes here: the dialog hands over quantity and then value, the
    // controller takes value first. Both are qint64, so a swap would compile. Two cards of 2500
    // cents arrive as quantity 2 and valueCents 2500 and go on as (2500, 2, linked).
    auto adding = controller->addGiftCardToSale(valueCents, quantity, linked);
    co_await adding;
}

QCoro::Task<LinkedRetourLookupResult> dialogsLookupRetour(QPointer<PosShellController> controller,
                                                          QString receiptNumber) {
    const QString text = receiptNumber;
    // A default-built result is the answer without a controller; the choice of a receipt below
    // does the same.
    if (!controller)
        co_return LinkedRetourLookupResult{};
    auto looking = controller->lookupSaleForLinkedRetour(text);
    LinkedRetourLookupResult result = co_await looking;
    co_return result;
}

QCoro::Task<LinkedRetourLookupResult> dialogsChooseRetour(QPointer<PosShellController> controller,
                                                          QString saleId) {
    const QString id = saleId;
    if (!controller)
        co_return LinkedRetourLookupResult{};
    auto loading = controller->kiesBonVoorLinkedRetour(id);
    LinkedRetourLookupResult result = co_await loading;
    co_return result;
}

QCoro::Task<std::optional<QString>> dialogsExecuteRetour(QPointer<PosShellController> controller,
                                                         SaleEntry sale, QString refundPaymentMethodId,
                                                         QString refundProvider,
                                                         QList<LinkedRetourLineInput> lines,
                                                         std::optional<QString> note) {
    const SaleEntry origin = sale;
    const QString method = refundPaymentMethodId;
    const QString provider = refundProvider;
    const QList<LinkedRetourLineInput> chosen = lines;
    const std::optional<QString> reason = note;
    if (!controller)
        co_return std::nullopt;
    // The text the controller returns goes back to the dialog unchanged. No value is also the
    // answer when the controller is gone, in which case no return was made.
    auto executing = controller->executeLinkedRetour(origin, method, provider, chosen, reason);
    std::optional<QString> message = co_await executing;
    co_return message;
}

// The online orders panel's state-changing callbacks need a signed-in operator (the guard's notice
// otherwise).
bool dialogsOnlineOperatorPresent(const QPointer<PosShellPageState>& page) {
    // The operator test stands last because it can show a notice, which needs a page that is still
    // alive.
    return page && page->isAlive() && page->_requirePosOperatorSession();
}

QCoro::Task<std::optional<QString>> dialogsOnlineAccepted(QPointer<PosShellPageState> page,
                                                          QPointer<PosShellController> controller,
                                                          OnlineOrderDetail detail, bool wasAwaiting) {
    const OnlineOrderDetail order = detail;
    if (!controller || !dialogsOnlineOperatorPresent(page))
        co_return std::nullopt;
    // An order that was still awaiting acceptance is processed by the controller and may bring
    // back a text. For one accepted earlier this callback does no more than print the receipt.
    if (wasAwaiting) {
        auto handling = controller->verwerkOnlineBestellingEenmalig(order);
        std::optional<QString> message = co_await handling;
        co_return message;
    }
    // Printed again; a failing printer does not hold up the panel.
    auto printing = asOutcome(controller->printOnlineOrderBonOnAccept(order));
    const TaskOutcome<void> printed = co_await printing;
    Q_UNUSED(printed);
    co_return std::nullopt;
}

QCoro::Task<bool> dialogsOnlineSettle(QPointer<PosShellPageState> page,
                                      QPointer<PosShellController> controller, OnlineOrderDetail detail) {
    const OnlineOrderDetail order = detail;
    if (!controller || !dialogsOnlineOperatorPresent(page))
        co_return false;
    // The order's lines go along twice: as short load lines with product, quantity and price, and
    // as the full online lines. Both lists are filled in the same pass and keep the same order.
    QList<PosOnlineLaadRegel> lines;
    QList<OnlineOrderLine> onlineLines;
    for (const OnlineOrderLine& line : order.lines) {
        lines.append(PosOnlineLaadRegel{line.productId, line.quantity, line.unitPriceCents});
        onlineLines.append(line);
    }
    const QString customer = order.summary.customerName;
    // A name of only spaces counts as no name. Any other name is passed on as it is, with its
    // outer spaces.
    const std::optional<QString> customerName =
        customer.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(customer);
    auto loading = controller->loadOnlineOrderIntoActiveSale(lines, customerName, order.discountCents,
                                                             order.summary.id, onlineLines);
    const PosOnlineLaadResultaat loaded = co_await loading;
    // One loaded line is enough for success: an order of three lines of which one could be loaded
    // answers true, and with none loaded it answers false.
    co_return loaded.geladen > 0;
}

QCoro::Task<std::optional<QString>> dialogsOnlineCancelled(QPointer<PosShellPageState> page,
                                                           QPointer<PosShellController> controller,
                                                           OnlineOrderDetail detail) {
    const OnlineOrderDetail order = detail;
    if (!controller || !dialogsOnlineOperatorPresent(page))
        co_return std::nullopt;
    // The controller undoes the order's handling, and its text, if there is one, goes back to the
    // panel.
    auto undoing = controller->verwerkOnlineAnnulering(order);
    std::optional<QString> message = co_await undoing;
    co_return message;
}

// The names the sales screen knows: its products, over the choice articles' names.
QMap<QString, QString> voorraadNamenVoorPagina(const PosShellPageState& page,
                                               const QList<VoorraadKeuzeArtikel>& keuzes) {
    // Keyed by product id. If an id occurs twice among the products, the later name replaces the
    // earlier one.
    QMap<QString, QString> given;
    for (const PosProductView& product : page.shellState().products())
        given.insert(product.id, product.name);
    return voorraadNamen(keuzes, given);
}

} // namespace pos_shell_page_dialogs_detail

using namespace pos_shell_page_dialogs_detail;

// Makes the dialogs object on first use with the page as its parent, so it goes with the page and
// later calls get the same one.
PosPageDialogs& PosShellPageState::pageDialogs() {
    if (!_pageDialogs)
        _pageDialogs = new PosPageDialogs(this);
    return *_pageDialogs;
}

QObject* PosShellPageState::pageDialogsObject() {
    return &pageDialogs();
}

// Stores a fresh copy instead of changing the old set. A flow already under way holds its own
// pointer to the hooks it began with and is not disturbed.
void PosShellPageState::setSideDialogHooks(const PosSideDialogHooks& hooks) {
    _sideDialogHooks = std::make_shared<PosSideDialogHooks>(hooks);
}

// Fills a new set step by step and puts it in place at the end, so hooks set earlier are replaced
// as a whole.
void PosShellPageState::_installSideDialogSteps() {
    auto hooks = std::make_shared<PosSideDialogHooks>();
    _installGiftCardIssueStep(*hooks);
    _installCashJournalStep(*hooks);
    _installLinkedRetourStep(*hooks);
    _installCustomerSteps(*hooks);
    _installOnlineOrdersStep(*hooks);
    _sideDialogHooks = std::move(hooks);
}

// Without a session there are no rights.
bool PosShellPageState::_canManageDevices() const {
    return _session && _session->settings().canAccess(VenquilPermission::manageDevices);
}

// ---- Print management ----

void PosShellPageState::_openPrintManagement() {
    if (!_requirePosOperatorSession())
        return;
    [[maybe_unused]] auto opening = _openPrintManagementFlow();
}

// Refreshes the print data first, so the dialog opens on current rows.
QCoro::Task<void> PosShellPageState::_openPrintManagementFlow() {
    const QPointer<PosShellPageState> self(this);
    auto refreshing = controller().refreshPrintManagement();
    co_await guard(this, refreshing);
    // Tested after the refresh and not before it: two quick requests can both be waiting for their
    // refresh. The second to finish then finds the dialog open and leaves without a second push.
    if (!self || !isAlive() || pageDialogs().printManagementOpen())
        co_return;
    pushModal();
    auto showing = pageDialogs().showPrintManagement();
    co_await guard(this, showing);
    if (self)
        popModal();
}

void PosShellPageState::_reprintPrintDocument(const QString& documentId) {
    // A busy register ignores the request silently; the operator test comes last, so its notice
    // does not appear in that case.
    if (!isAlive() || shellState().isBusy() || !_requirePosOperatorSession())
        return;
    // The outcome comes back as the controller's feedback and a new row.
    [[maybe_unused]] auto printing = controller().retryOrReprintDocument(documentId);
}

void PosShellPageState::_deletePrintJournalEntry(const QString& documentId) {
    if (!isAlive() || shellState().isBusy() || !_requirePosOperatorSession())
        return;
    // Deleting a row takes the right to manage devices, on top of the signed-in operator that is
    // enough for a reprint.
    if (!_canManageDevices()) {
        showDialogsNoAccess(*this);
        return;
    }
    [[maybe_unused]] auto deleting = controller().deletePrintJournalEntry(documentId);
}

void PosShellPageState::_clearPrintBuffer() {
    if (!isAlive() || !_requirePosOperatorSession())
        return;
    // Tested before the question is asked, so somebody without the right does not get to see it.
    if (!_canManageDevices()) {
        showDialogsNoAccess(*this);
        return;
    }
    [[maybe_unused]] auto clearing = _clearPrintBufferFlow();
}

// Asks before the buffer is emptied and answers false on cancel or when the page goes during the
// question.
QCoro::Task<bool> PosShellPageState::_bevestigBufferLegen() {
    PosPageQuestion question;
    question.key = QStringLiteral("print-buffer-clear-dialog");
    question.title = QStringLiteral("Afdrukbuffer legen?");
    question.text =
        QStringLiteral("Alle mislukte en wachtende bonnen worden uit de buffer verwijderd. Ze worden "
                       "dan niet meer automatisch afgedrukt. Al afgedrukte bonnen blijven in de "
                       "historie.");
    question.cancelLabel = QStringLiteral("Annuleren");
    question.confirmLabel = QStringLiteral("Buffer legen");
    question.confirmKey = QStringLiteral("print-buffer-clear-confirm");
    question.danger = true;
    auto asking = askOnPage(QPointer<PosShellPageState>(this), question);
    const bool confirmed = co_await asking;
    co_return confirmed;
}

QCoro::Task<void> PosShellPageState::_clearPrintBufferFlow() {
    const QPointer<PosShellPageState> self(this);
    auto asking = _bevestigBufferLegen();
    const bool confirmed = co_await guard(this, asking);
    // The rights are checked again: the operator may have changed while the question was open.
    if (!confirmed || !self || !isAlive() || !_canManageDevices())
        co_return;
    auto clearing = controller().clearPrintBuffer();
    // Nothing of the page is used after this await, so it needs no further test.
    co_await clearing;
}

// ---- Side dialogs ----

void PosShellPageState::_openJournalThenClosePanel() {
    if (!_requirePosOperatorSession())
        return;
    [[maybe_unused]] auto opening = _openJournalThenClosePanelFlow();
}

// Shows the cash journal and closes the actions panel afterwards, where the other side dialogs
// close it before they open.
QCoro::Task<void> PosShellPageState::_openJournalThenClosePanelFlow() {
    const QPointer<PosShellPageState> self(this);
    // A local share of the hooks keeps the called function alive while its dialog is open, even if
    // the page gets other hooks meanwhile. The flows below do the same.
    const std::shared_ptr<PosSideDialogHooks> hooks = _sideDialogHooks;
    if (!hooks || !hooks->cashJournal) {
        // A missing step gives a notice that names the window, and the panel is still closed
        // below.
        _zijvensterOntbreekt(QStringLiteral("kasboek"));
    } else {
        PosCashJournalRequest request{nullptr, QPointer<PosShellController>(&controller())};
        pushModal();
        auto showing = hooks->cashJournal(request);
        co_await guard(this, showing);
        if (!self)
            co_return;
        popModal();
    }
    if (isAlive())
        setActionsPanelOpen(false);
}

void PosShellPageState::_openCustomerPicker(QObject* context) {
    if (!_requirePosOperatorSession())
        return;
    // Closed before the flow starts, so the picker does not open over the actions panel.
    setActionsPanelOpen(false);
    [[maybe_unused]] auto opening = _openCustomerPickerFlow(QPointer<QObject>(context));
}

// Builds the picker's request. The callbacks hold QPointers to the controller and the session, so
// the picker may still call them after either has gone.
QCoro::Task<void> PosShellPageState::_openCustomerPickerFlow(QPointer<QObject> context) {
    const QPointer<QObject> where = context;
    const QPointer<PosShellPageState> self(this);
    const std::shared_ptr<PosSideDialogHooks> hooks = _sideDialogHooks;
    // Has to come before the controller and the shell state are read for the request.
    if (!isAlive())
        co_return;
    if (!hooks || !hooks->customerPicker) {
        _zijvensterOntbreekt(QStringLiteral("klanten"));
        co_return;
    }
    const QPointer<PosShellController> shell(&controller());
    const QPointer<PosShellSession> session(_session);
    PosCustomerPickerRequest request;
    request.context = where;
    request.activeCustomerId = shellState().activeOrderCustomerId();
    request.loadCustomers = [shell] { return dialogsLoadCustomers(shell); };
    request.assignCustomer = [shell](QString id) { return dialogsAssignCustomer(shell, std::move(id)); };
    request.clearCustomer = [shell] { return dialogsClearCustomer(shell); };
    // Opens the editor from within the picker. It captures the hooks as a shared pointer, so the
    // editor step stays available for as long as the picker can ask for it.
    request.editCustomer = [self, hooks, session, where](CustomerEntry customer) {
        PosCustomerEditorRequest editor;
        editor.context = where;
        editor.customer = customer;
        // The save is bound to the customer as it was picked: the editor returns just the edit,
        // and the stored entry is added here.
        editor.save = [session, customer](PosCustomerEdit edit) {
            return dialogsSaveCustomer(session, customer, std::move(edit));
        };
        // Without an editor step the operator gets a notice and the picker a finished task, so it
        // carries on as if the editor had been closed.
        if (!hooks->customerEditor) {
            if (self)
                self->_zijvensterOntbreekt(QStringLiteral("klant bewerken"));
            return dialogsNothing();
        }
        return hooks->customerEditor(std::move(editor));
    };
    pushModal();
    auto showing = hooks->customerPicker(std::move(request));
    co_await guard(this, showing);
    if (self)
        popModal();
}

void PosShellPageState::_openGiftCardIssueDialog(QObject* context) {
    if (!_requirePosOperatorSession())
        return;
    setActionsPanelOpen(false);
    [[maybe_unused]] auto opening = _openGiftCardIssueFlow(QPointer<QObject>(context));
}

// Hands the dialog the products of the sales screen, from which a card can be linked to one, and a
// callback that puts the cards into the sale.
QCoro::Task<void> PosShellPageState::_openGiftCardIssueFlow(QPointer<QObject> context) {
    const QPointer<QObject> where = context;
    const QPointer<PosShellPageState> self(this);
    const std::shared_ptr<PosSideDialogHooks> hooks = _sideDialogHooks;
    if (!isAlive())
        co_return;
    // Leaves before pushModal, so a missing step does not leave the page marked as covered.
    if (!hooks || !hooks->giftCardIssue) {
        _zijvensterOntbreekt(QStringLiteral("cadeaukaart"));
        co_return;
    }
    const QPointer<PosShellController> shell(&controller());
    PosGiftCardIssueRequest request;
    request.context = where;
    request.products = shellState().products();
    request.issue = [shell](std::optional<QString> linkedProductId, qint64 quantity, qint64 valueCents) {
        return dialogsIssueGiftCard(shell, std::move(linkedProductId), quantity, valueCents);
    };
    pushModal();
    auto showing = hooks->giftCardIssue(std::move(request));
    co_await guard(this, showing);
    if (self)
        popModal();
}

void PosShellPageState::_openLinkedRetourModal() {
    if (!_requirePosOperatorSession())
        return;
    setActionsPanelOpen(false);
    [[maybe_unused]] auto opening = _openLinkedRetourFlow();
}

// The request carries the three stages of a return against an earlier sale: look up by receipt
// number, choose a sale by its id and execute with the chosen lines. Each goes to the controller,
// and this flow keeps no state between them.
QCoro::Task<void> PosShellPageState::_openLinkedRetourFlow() {
    const QPointer<PosShellPageState> self(this);
    const std::shared_ptr<PosSideDialogHooks> hooks = _sideDialogHooks;
    if (!isAlive())
        co_return;
    if (!hooks || !hooks->linkedRetour) {
        _zijvensterOntbreekt(QStringLiteral("retour"));
        co_return;
    }
    const QPointer<PosShellController> shell(&controller());
    PosLinkedRetourRequest request;
    request.lookup = [shell](QString text) { return dialogsLookupRetour(shell, std::move(text)); };
    request.choose = [shell](QString saleId) { return dialogsChooseRetour(shell, std::move(saleId)); };
    request.execute = [shell](SaleEntry sale, QString method, QString provider,
                              QList<LinkedRetourLineInput> lines, std::optional<QString> note) {
        // The arguments are moved on; the function called keeps its own copies for the time the
        // return takes.
        return dialogsExecuteRetour(shell, std::move(sale), std::move(method), std::move(provider),
                                    std::move(lines), std::move(note));
    };
    pushModal();
    auto showing = hooks->linkedRetour(std::move(request));
    co_await guard(this, showing);
    if (self)
        popModal();
}

void PosShellPageState::_openOnlineOrders() {
    // Looking at the online orders needs nobody signed in; the panel's actions do.
    if (!isAlive())
        return;
    setActionsPanelOpen(false);
    [[maybe_unused]] auto opening = _openOnlineOrdersFlow();
}

// Gives the panel the register's ids, the user's name and rights and the callbacks for its
// actions. Those callbacks ask for an operator themselves, since the panel can be opened without
// one.
QCoro::Task<void> PosShellPageState::_openOnlineOrdersFlow() {
    const QPointer<PosShellPageState> self(this);
    const std::shared_ptr<PosSideDialogHooks> hooks = _sideDialogHooks;
    if (!isAlive())
        co_return;
    if (!hooks || !hooks->onlineOrders) {
        _zijvensterOntbreekt(QStringLiteral("online bestellingen"));
        co_return;
    }
    PosShellDependencies& deps = dependencies();
    const QPointer<PosShellController> shell(&controller());
    PosOnlineOrdersRequest request;
    request.tenantId = deps.tenantId;
    request.locationId = deps.locationId;
    request.deviceId = deps.deviceId;
    // The name and the refund right are taken once, at opening. An operator who signs in while the
    // panel is open does not change them for this showing.
    request.userDisplayName = _session->settings().userContext().displayName;
    request.refundAllowed = _session->settings().canAccess(VenquilPermission::refund);
    if (const std::shared_ptr<HubPrintRelayBinding> binding = deps.hubPrintRelayBinding;
        binding && binding->hubClient) {
        // Read at each call: the LAN runtime binds and rebinds the client.
        const std::weak_ptr<HubPrintRelayBinding> weak = binding;
        // Holds the binding weakly, so an open panel does not keep it alive. If the binding has
        // gone or gives no client at the moment of the call, the panel gets a null pointer.
        request.viaHoofdkassa = [weak]() -> std::shared_ptr<HubHttpClient> {
            const std::shared_ptr<HubPrintRelayBinding> bound = weak.lock();
            return bound && bound->hubClient ? bound->hubClient() : nullptr;
        };
    }
    // Holds both the page and the controller: the page for the operator test, the controller for
    // the work.
    request.accepted = [self, shell](OnlineOrderDetail detail, bool wasAwaiting) {
        return dialogsOnlineAccepted(self, shell, std::move(detail), wasAwaiting);
    };
    request.settleAtRegister = [self, shell](OnlineOrderDetail detail) {
        return dialogsOnlineSettle(self, shell, std::move(detail));
    };
    request.cancelled = [self, shell](OnlineOrderDetail detail) {
        return dialogsOnlineCancelled(self, shell, std::move(detail));
    };
    pushModal();
    auto showing = hooks->onlineOrders(std::move(request));
    co_await guard(this, showing);
    if (self)
        popModal();
}

// Asks whether the whole sale may go. It only answers; emptying the order is left to the caller.
QCoro::Task<bool> PosShellPageState::showPosCancelSaleConfirmDialog() {
    PosPageQuestion question;
    question.key = QStringLiteral("pos-cancel-sale-dialog");
    question.title = QStringLiteral("Verkoop annuleren?");
    question.text = QStringLiteral("Alle regels op deze bon worden verwijderd.");
    question.cancelLabel = QStringLiteral("Terug");
    question.confirmLabel = QStringLiteral("Annuleer verkoop");
    question.confirmKey = QStringLiteral("cancel-sale-confirm-button");
    question.cancelKey = QStringLiteral("cancel-sale-back-button");
    question.danger = true;
    auto asking = askOnPage(QPointer<PosShellPageState>(this), question);
    const bool confirmed = co_await asking;
    co_return confirmed;
}

void PosShellPageState::_confirmAndVoidSaleOrder() {
    if (!_requirePosOperatorSession())
        return;
    [[maybe_unused]] auto asking = _confirmAndVoidSaleOrderFlow();
}

QCoro::Task<void> PosShellPageState::_confirmAndVoidSaleOrderFlow() {
    const QPointer<PosShellPageState> self(this);
    auto asking = showPosCancelSaleConfirmDialog();
    const bool confirmed = co_await guard(this, asking);
    // The sale is cleared after a confirmation on a page that is still alive. Cancelling, or a
    // page that went, leaves the order as it is.
    if (!confirmed || !self || !isAlive())
        co_return;
    auto clearing = controller().clearOrder();
    co_await clearing;
}

// ---- Stock gate and stock-report mode ----

bool PosShellPageState::_uitverkochtTochVerkopen() const {
    // Without a session there is no stock information to refuse a sale on, so selling is allowed.
    return !_session || _session->voorraadStanden().tochVerkopen();
}

QCoro::Task<void> PosShellPageState::meldUitverkocht(QString text) {
    const QString shown = text;
    // Uses the question dialog as a plain message: the answer is thrown away, and the await lets
    // the caller wait until the message is closed.
    auto telling = askOnPage(QPointer<PosShellPageState>(this), uitverkochtMelding(shown));
    co_await telling;
}

QCoro::Task<bool> PosShellPageState::bevestigUitverkochtVerkopen(QString name) {
    const QString asked = name;
    const QPointer<PosShellPageState> self(this);
    auto asking = askOnPage(self, uitverkochtWaarschuwing(asked));
    const bool confirmed = co_await asking; // unguarded: a page that goes answers false, read through `self`
    co_return confirmed&& self && self->isAlive();
}

// Tells whether a product may be rung up. It asks the rules for a verdict from three facts: sold
// out or not, kiosk or not, and whether sold-out products may still be sold. The verdict is then
// carried out as a yes, a refusal with a message, or a question.
QCoro::Task<bool> PosShellPageState::_voorraadStaatAanslaanToe(PosProductView product) {
    const PosProductView asked = product;
    const QPointer<PosShellPageState> self(this);
    // Selling goes on without a session, in line with _uitverkochtTochVerkopen.
    if (!_session)
        co_return true;
    // Read once: a change while a dialog is open does not change this answer.
    const bool uitverkocht = artikelIsOp(_session->voorraadStanden().standen(), asked.id);
    const UitverkochtAanslaan verdict =
        uitverkochtAanslaan(uitverkocht, isKioskPage(*this), _uitverkochtTochVerkopen());
    switch (verdict) {
    case UitverkochtAanslaan::gewoon:
        co_return true;
    case UitverkochtAanslaan::weigeren: {
        // A kiosk gets its own notice, and the answer does not wait for it. On a register the
        // message is awaited, so the refusal comes back after it is closed.
        if (isKioskPage(*this)) {
            _meldKioskOp(asked.name);
            co_return false;
        }
        auto telling = meldUitverkocht(voorraadUitverkochtTekst(asked.name));
        co_await telling;
        co_return false;
    }
    case UitverkochtAanslaan::waarschuwen:
        // Leaves the switch for the question below, where the operator's choice becomes the
        // answer.
        break;
    }
    auto asking = bevestigUitverkochtVerkopen(asked.name);
    const bool confirmed = co_await asking;
    co_return confirmed;
}

QCoro::Task<void> PosShellPageState::_meldVoorraadVoor(PosProductView product) {
    const PosProductView asked = product;
    const QPointer<PosShellPageState> self(this);
    if (!isAlive())
        co_return;
    // Watched through a QPointer because it is used again after the dialog, when the store may
    // have gone.
    const QPointer<VoorraadStanden> store(&_session->voorraadStanden());
    pushModal();
    // The dialog starts from the status and count that are known now for this product.
    auto showing = pageDialogs().showMeld(asked.name, store->statusVan(asked.id), store->aantalVan(asked.id));
    const std::optional<VoorraadMelding> melding = co_await guard(this, showing);
    if (!self)
        co_return;
    popModal();
    // No report means the dialog was closed without a choice; nothing is stored and no notice
    // follows.
    if (!melding || !isAlive() || !store)
        co_return;
    auto reporting = store->meld(asked.id, melding->status, melding->aantal);
    const std::optional<QString> failure = co_await guard(this, reporting);
    if (!self || !self->isAlive())
        co_return;
    PosPageNotice notice;
    notice.durationMs = 2000;
    // The store returns a text when the report failed and no value when it was taken. The notice
    // shows that text as an error, or else confirms what was reported.
    notice.text = failure ? *failure : voorraadGemeldTekst(asked.name, *melding);
    if (failure)
        notice.kind = QStringLiteral("error");
    _toonMelding(notice);
}

QCoro::Task<QList<VoorraadKeuzeArtikel>> PosShellPageState::_laadVoorraadKeuzeArtikelen() {
    PosShellDependencies& deps = dependencies();
    ProductRepository* products = deps.products.get();
    const QString tenantId = deps.tenantId;
    const QString locationId = deps.locationId;
    // The closure gets copies of the ids and the repository pointer, so it does not touch the page
    // while the read runs.
    auto reading = asOutcome(deps.database.run([products, tenantId, locationId](AppDatabase&) {
        return keuzeArtikelenUit(products->listActive(tenantId, locationId, 5000));
    }));
    const TaskOutcome<QList<VoorraadKeuzeArtikel>> read = co_await guard(this, reading);
    // A failed read gives an empty list, so the stock list stays usable without choice articles.
    // Only the local outcome is used after the await, so a page that went does no harm here.
    co_return read ? read.value() : QList<VoorraadKeuzeArtikel>();
}

// Shows the stock list and keeps it current while it is open. The list appears first with what the
// session knows; the choice articles follow from the database, and every later change of the stock
// refills it.
QCoro::Task<void> PosShellPageState::_openVoorraadLijstFlow() {
    const QPointer<PosShellPageState> self(this);
    if (!isAlive() || pageDialogs().lijstOpen())
        co_return;
    // A new, empty list for this showing. The closure below reads it at each refill, so it works
    // before the choice articles have arrived and picks them up afterwards.
    _voorraadKeuzes = std::make_shared<QList<VoorraadKeuzeArtikel>>();
    const auto vullen = [this] {
        if (!isAlive())
            return;
        const QMap<QString, ProductAvailabilityEntry>& standen = _session->voorraadStanden().standen();
        pageDialogs().setLijst(voorraadLijstRegels(standen, voorraadNamenVoorPagina(*this, *_voorraadKeuzes)),
                               voorraadKeuzeChips(*_voorraadKeuzes, standen));
    };
    // Connections left from an earlier showing are cut before new ones are made. Two sets at once
    // would run two reports for one tap on a product.
    disconnect(_voorraadLijstVolgen);
    for (const QMetaObject::Connection& connection : std::as_const(_voorraadLijstKnoppen))
        disconnect(connection);
    _voorraadLijstKnoppen.clear();
    // The page is the receiver of these connections, so Qt drops them with the page and the
    // closures do not run with a dangling this.
    _voorraadLijstVolgen = connect(&_session->voorraadStanden(), &VoorraadStanden::changed, this, vullen);
    PosPageDialogs& dialogs = pageDialogs();
    _voorraadLijstKnoppen = {
        connect(&dialogs, &PosPageDialogs::allesOpVoorraadGevraagd, this,
                [this] { [[maybe_unused]] auto resetting = _allesOpVoorraadFlow(); }),
        connect(&dialogs, &PosPageDialogs::opVoorraadGevraagd, this,
                [this](const QString& id) { [[maybe_unused]] auto reporting = _opVoorraadFlow(id); }),
        connect(&dialogs, &PosPageDialogs::keuzeGekozen, this,
                [this](const QString& id) { [[maybe_unused]] auto reporting = _meldKeuzeFlow(id); }),
    };
    pushModal();
    const QMap<QString, ProductAvailabilityEntry>& standen = _session->voorraadStanden().standen();
    // Opens with an empty set of choice articles, so the operator does not wait for the database.
    auto showing =
        pageDialogs().showLijst(voorraadLijstRegels(standen, voorraadNamenVoorPagina(*this, {})), {});
    // The choice articles arrive while the list is shown.
    [](QPointer<PosShellPageState> pageArgument) -> QCoro::Task<void> {
        // The page comes in as a parameter and not as a capture: the closure is a temporary that
        // is gone after the call, while parameters live in the coroutine's own frame.
        const QPointer<PosShellPageState> page = pageArgument;
        auto loading = page->_laadVoorraadKeuzeArtikelen();
        const QList<VoorraadKeuzeArtikel> keuzes = co_await loading;
        // The list may have been closed while the articles were loading; the result is then
        // dropped. Otherwise it is written into the shared list, so that refills after a stock
        // change contain the choice articles as well.
        if (!page || !page->isAlive() || !page->pageDialogs().lijstOpen() || !page->_voorraadKeuzes)
            co_return;
        *page->_voorraadKeuzes = keuzes;
        const QMap<QString, ProductAvailabilityEntry>& current = page->_session->voorraadStanden().standen();
        page->pageDialogs().setLijst(voorraadLijstRegels(current, voorraadNamenVoorPagina(*page, keuzes)),
                                     voorraadKeuzeChips(keuzes, current));
    }(self);
    // The flow stays here until the list closes; the buttons' reports run as separate coroutines
    // in the meantime.
    co_await guard(this, showing);
    if (!self)
        co_return;
    // Cut as soon as the list is closed, so stock changes no longer refill a list that nobody
    // sees.
    disconnect(_voorraadLijstVolgen);
    for (const QMetaObject::Connection& connection : std::as_const(_voorraadLijstKnoppen))
        disconnect(connection);
    _voorraadLijstKnoppen.clear();
    popModal();
}

// Puts all products back in stock. The list closes whether or not that worked, and the notice
// tells which it was.
QCoro::Task<void> PosShellPageState::_allesOpVoorraadFlow() {
    const QPointer<PosShellPageState> self(this);
    if (!isAlive())
        co_return;
    auto resetting = _session->voorraadStanden().allesOpVoorraad();
    const std::optional<int> count = co_await guard(this, resetting);
    if (!self || !self->isAlive())
        co_return;
    self->pageDialogs().closeLijst();
    PosPageNotice notice;
    notice.text = voorraadTeruggezetTekst(count);
    // Tests whether there is a count, not whether it is zero: no value means failure, while a
    // count of 0 is a success with nothing to put back.
    if (!count)
        notice.kind = QStringLiteral("error");
    self->_toonMelding(notice);
}

// Reports one product as back in stock from its row in the list. Success gives no notice of its
// own; a failure is shown if the list is still open.
QCoro::Task<void> PosShellPageState::_opVoorraadFlow(QString productIdArgument) {
    const QString productId = productIdArgument;
    const QPointer<PosShellPageState> self(this);
    if (!isAlive())
        co_return;
    auto reporting = _session->voorraadStanden().meld(productId, ProductAvailabilityStatus::inStock);
    const std::optional<QString> failure = co_await guard(this, reporting);
    if (!failure || !self || !self->isAlive() || !self->pageDialogs().lijstOpen())
        co_return;
    PosPageNotice notice;
    notice.text = *failure;
    notice.kind = QStringLiteral("error");
    self->_toonMelding(notice);
}

// Reports stock for a choice article from its chip in the open list. It pushes no modal of its
// own, because the list beneath it already holds one.
QCoro::Task<void> PosShellPageState::_meldKeuzeFlow(QString productIdArgument) {
    const QString productId = productIdArgument;
    const QPointer<PosShellPageState> self(this);
    if (!isAlive() || !_voorraadKeuzes)
        co_return;
    QString name;
    // The name comes from the list loaded for this showing. An id that is not in it leaves the
    // name empty, and the report itself goes by the id.
    for (const VoorraadKeuzeArtikel& keuze : std::as_const(*_voorraadKeuzes))
        if (keuze.productId == productId)
            name = keuze.naam;
    const QPointer<VoorraadStanden> store(&_session->voorraadStanden());
    auto showing = pageDialogs().showMeld(name, store->statusVan(productId), store->aantalVan(productId));
    const std::optional<VoorraadMelding> melding = co_await guard(this, showing);
    // The list has to be open still: if it closed while this dialog was up, the choice is dropped
    // and nothing is reported.
    if (!melding || !self || !self->isAlive() || !self->pageDialogs().lijstOpen() || !store)
        co_return;
    auto reporting = store->meld(productId, melding->status, melding->aantal);
    const std::optional<QString> failure = co_await guard(this, reporting);
    // By now the report has been made. Closing the list at this point takes away the notice, not
    // the report.
    if (!self || !self->isAlive() || !self->pageDialogs().lijstOpen())
        co_return;
    PosPageNotice notice;
    notice.durationMs = 2000;
    notice.text = failure ? *failure : voorraadKeuzeGemeldTekst(name, *melding);
    if (failure)
        notice.kind = QStringLiteral("error");
    self->_toonMelding(notice);
}

} // namespace venquil
