#pragma once

// The sales session controller: holds the one immutable PosShellState the sales screens draw and runs every
// sales operation on the event loop, with its database work on the worker through the command bus. Each
// step assigns a whole new state; `stateChanged` follows every assignment. Operations interleave only at
// their waits; nothing here blocks the event loop.

#include "app/pos_shell/cash_journal/pos_shell_sale_views.h"
#include "app/pos_shell/catalogue/price_context.h"
#include "app/pos_shell/function_bar_layout.h"
#include "app/pos_shell/line_edit_rules.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/service_mode_rules.h"
#include "core/domain/sales/order_entries.h"
#include "core/settings/venquil_settings_enums.h"
#include "core/use_cases/sales/parked/parked_order_hub_ports.h"
#include "services/network/hub_runtime/hub_runtime_lock_ports.h"
#include "services/network/local_invalidation_hub.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QSet>

class QTimer;

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace venquil {

class AppDatabase;
class Clock;
class HubResourceLockGate;
class HubSaleReceiptPusher;
class MasterdataChangelogBackfill;
class MasterdataHubDistribution;
class IdSource;
class PosPriceContextNotifier;
class OnlineBestellingVerwerking;
class PosShellNumberSources;
class VenquilHubHttpClient;
class PosPriceLevelsConfigNotifier;
class VenquilSettingsProviders;
struct CommandMetadata;
enum class PaymentProviderStatusKind;
enum class VenquilPermission;
struct ExecuteLinkedRetourCommand;
struct HubTableSession;
struct LinkedRetourLineInput;
struct OnlineOrderDetail;
struct OnlineOrderLine;
struct RetourClaimUitkomst;
struct SplitLineSelection;
struct CustomerEntry;
struct GiftCardEntry;
struct GiftCardValidationResult;
struct OrderTicketPrintPolicy;
struct PosCheckoutResultAmounts;
struct PrintDocumentEntry;
struct MasterdataChangelogBackfillContext;
struct PosHubReceiptPorts;
struct PosShellDependencies;
struct ProductCustomizationDto;
struct SyncOutboxDiagnosticsSnapshot;

// The live values the controller reads at the moment it needs them, so a settings change or a sign-in takes
// effect at the next operation. An unset reader gives the value in its comment.
struct PosShellReaders {
    std::function<std::optional<QString>()> actorUserId;                            // none
    std::function<QString()> actorDisplayName;                                      // ""
    std::function<bool()> actorIsSystemOwner;                                       // false
    std::function<QString()> salesChannel;                                          // "pos"
    std::function<PosPriceContextRef()> priceContext;                               // "default", "Normaal"
    std::function<VenquilPosProductScreenCategoryMode()> productScreenCategoryMode; // omzetgroepen
    std::function<bool()> usesMainRegister;                                         // false
    std::function<bool()> autoReceiptPrint;                                         // false
    std::function<std::optional<QString>()> hubTenantId;                            // none
    std::function<std::optional<QString>()> hubLocationId;                          // none
    std::function<qint64()> orderNumberStartValue;                                  // 1
    std::function<bool()> cashManagementEnabled;                                    // false
    std::function<bool()> cashbackAllowed;                                          // false
    // Whether this register may write master data (the default payment methods are seeded only then).
    std::function<bool()> mayWriteMasterdata; // the holder's master-data guard
    // Whether the LAN state blocks shared resources (the main register is in emergency mode).
    std::function<bool()> hubBlocksSharedResources; // false
    // The LAN runtime's resource lock gate; none without a LAN runtime.
    std::function<std::shared_ptr<HubResourceLockGate>()> hubResourceLockGate; // none
    // The main register's client on an extra register with a running LAN runtime; none otherwise.
    std::function<std::shared_ptr<VenquilHubHttpClient>()> hubHttpClient; // none
    // Whether table and order claims go through the main register.
    std::function<TableOrderOperationContext()> tableOperationContext; // local only
    // The hub of this register when it runs the main-register hub; touch the store only inside a job of
    // its hub database, never from inside a register database job's own thread without a time-out.
    std::function<std::optional<HubStoreAccess>()> hubStateStore; // none
    // The checkout setting that makes cashback the default resolution of a card overpayment.
    std::function<bool()> cashbackDefaultForCardOverpayment; // true
    // The main register's table sessions as the sales screen keeps them from the hub's table events.
    std::function<std::vector<HubTableSession>()> hubRemoteTableSessions; // none
    // Whether the signed-in operator holds the permission (the guarded permission test).
    std::function<bool(VenquilPermission)> actorHasPermission; // true
};

// Waits on the event loop without blocking it; the controller's delays (payment polling, result view)
// all go through one, so tests can give a virtual one.
using PosShellSleep = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

// The readers over the settings providers (signed-in user, device type, category mode and the other
// settings) and the two price list holders. All three must outlive the readers.
PosShellReaders posShellReadersFrom(const VenquilSettingsProviders& settings,
                                    const PosPriceLevelsConfigNotifier& priceLevels,
                                    const PosPriceContextNotifier& priceContext);

// One option chosen in the customisation overlay.
struct ProductCustomizationSelectionInput {
    QString name;
    qint64 priceDeltaCents = 0;
    std::optional<QString> optionProductId;
    std::optional<QString> taxRateId;
    std::optional<QString> revenueGroupId;
    std::optional<QString> appliedProductPriceId;
    std::optional<QString> appliedPriceType;

    bool operator==(const ProductCustomizationSelectionInput&) const = default;
};

struct PosAddProductOptions {
    QList<ProductCustomizationSelectionInput> customizations;
    std::optional<qint64> overridePriceCents;
    int quantity = 1; // 0 or below counts as 1
    std::optional<double> weightQuantityKg;
};

// The open invoices of a customer: what is still to be paid on them and how many there are.
struct PosOpenInvoiceSummary {
    qint64 balanceCents = 0;
    qint64 count = 0;

    bool operator==(const PosOpenInvoiceSummary&) const = default;
};

// The customer's open invoices stored on this register (inside a database job); (0, 0) when they cannot be
// read.
PosOpenInvoiceSummary posOpenInvoiceSummary(AppDatabase& database, const QString& customerId,
                                            const QString& tenantId);

// What a sign-out preparation found: the operator may be signed out (ok), must not be (blocked), or the step
// that should have freed the register failed (failed). Blocked and failed carry the operator text.
struct PosLogoutPreparationResult {
    enum class Kind { ok, blocked, failed };
    Kind kind = Kind::ok;
    QString message;

    bool isOk() const { return kind == Kind::ok; }
    bool operator==(const PosLogoutPreparationResult&) const = default;
};

// What print management shows: the print targets, the routing settings, the print journal (unfiltered)
// and the printers the operating system offers.
struct PosShellPrintState {
    QList<PosPrintTargetView> targets;
    PosPrintRoutingSettingsView routingSettings;
    QList<PosPrintJournalView> journal;
    QStringList windowsPrinters;
    // False when the spooler gave no answer: the printers are unknown, not none.
    bool windowsPrintersAnswered = true;

    // The printers to put in the state: none without an answer, so the state keeps the last ones named.
    std::optional<QStringList> windowsPrintersKnown() const {
        return windowsPrintersAnswered ? std::optional<QStringList>(windowsPrinters) : std::nullopt;
    }

    bool operator==(const PosShellPrintState&) const = default;
};

// One kitchen change note of a line already sent: the product line and its option lines as they were at the
// first noted change, and the net quantity change since.
struct PosKeukenwijziging {
    std::vector<OrderLineEntry> lines;
    double delta = 0;
};

// Answers whether a product may be rung up (false when sold out and not allowed, or declined).
using PosStockCheck = std::function<QCoro::Task<bool>(PosProductView)>;

class PosShellController : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kActiveEditLockSeconds = 1800;
    static constexpr int kSearchResultLimit = 10;

    // No database access here; session start loads everything. `clock` and `ids` must outlive the
    // controller (null: the system clock and UUIDs).
    PosShellController(PosShellDependencies& dependencies, bool quickCashEnabled, PosShellReaders readers,
                       const Clock* clock = nullptr, IdSource* ids = nullptr, QObject* parent = nullptr);
    ~PosShellController() override;

    const PosShellState& state() const { return _state; }

    // Session start: seeding, leftover lock release, products and tabs, the resumable direct sale, parked
    // orders and tables, print and checkout state, the sale-finalized outbox scheduler and one hub receipt
    // outbox flush. Without `force` it does nothing once
    // loaded while an order is active. Never throws: a failure ends loading with the error message.
    QCoro::Task<void> initialize(bool force = false);

    // A product tap: adds the product (and its options) to the active order, opening one when needed.
    QCoro::Task<void> addProduct(PosProductView product, PosAddProductOptions options = {});
    QCoro::Task<void> addProductWithCustomizations(QList<ProductCustomizationSelectionInput> customizations,
                                                   PosProductView product, int quantity,
                                                   std::optional<double> weightQuantityKg = std::nullopt);
    // none clears the selection.
    void selectLine(const std::optional<QString>& lineId);

    // Products and tabs.
    QCoro::Task<void> refreshProductGrid();
    QCoro::Task<void> setSelectedProductCategory(std::optional<QString> tabId);
    // The options of a product for the customisation overlay, priced for the device's channel and the active
    // price list. Store errors reach the caller.
    QCoro::Task<ProductCustomizationDto> loadProductCustomization(QString productId);
    // Stores the layout mode and re-applies the grid surface without waiting for it.
    void setLayoutMode(PosLayoutMode mode);

    // Search and scanning.
    QCoro::Task<void> setSearchQuery(QString text);
    void clearSearchOverlay();
    // The sales screen registers (or clears with an empty function) the stock check of a scanned product.
    void setStockCheck(PosStockCheck check) { _stockCheck = std::move(check); }

    // Price lists.
    void syncActivePriceDisplayFromContext();
    QCoro::Task<void> onPosPriceContextChanged();

    // Reloads parked orders and/or tables and passes the event on to the device's other surfaces.
    QCoro::Task<void> ingestExternalSurfaceInvalidation(QSet<InvalidationTopic> topics);
    QCoro::Task<void> refreshTables();
    QCoro::Task<void> refreshParkedOrders();

    // The sync outbox figures into the state (an absent value keeps the old one).
    void applySyncOutboxDiagnostics(const SyncOutboxDiagnosticsSnapshot& snapshot);
    QCoro::Task<void> refreshSyncOutboxDiagnostics();

    // ---- Line editing (pos_shell_controller_lines.cpp) ----
    // Sets the quantity of one order line; 0 or less removes it (and cancels an emptied direct sale).
    QCoro::Task<void> updateQuantity(QString lineId, double quantity);
    // The same for the last order line of a bill line (the screens pass its own quantity plus or minus 1).
    QCoro::Task<void> adjustConsolidatedLineQuantity(QString lineId, double quantity);
    // Removes one order line with everything below it.
    QCoro::Task<void> removeLine(QString lineId);
    // Removes every order line behind a bill line.
    QCoro::Task<void> removeConsolidatedReceiptLine(PosReceiptLineView receiptLine);
    // Zero-priced reason lines ("Breuk", "Eigen gebruik", "Representatie") under the bill line's product.
    QCoro::Task<void> addReceiptLineWaste(PosReceiptLineView receiptLine);
    QCoro::Task<void> addReceiptLineOwnUse(PosReceiptLineView receiptLine);
    QCoro::Task<void> addReceiptLineRepresentation(PosReceiptLineView receiptLine);
    QCoro::Task<void> addReceiptLineDiscountPercent(PosReceiptLineView receiptLine, double percent);
    QCoro::Task<void> addReceiptLineDiscountGrossCents(qint64 grossCents, PosReceiptLineView receiptLine);
    QCoro::Task<void> addReceiptLineNote(QString text, PosReceiptLineView receiptLine);
    // An option cell of the fixed grid: the option goes under the selected product line. `priceMode` is
    // "product_price" (also when empty), "override_price" or "free".
    QCoro::Task<void> addModifierFromManualProductGrid(std::optional<qint64> priceDeltaCents,
                                                       QString priceMode, PosProductView product);
    // Empties a table bill, voids a direct sale with lines or drops an empty one; refused when a payment of
    // the order completed.
    QCoro::Task<void> clearOrder();
    // Arms the return mode for the next article.
    void setPendingReturnSale();
    // The net quantity changes noted for the kitchen on lines already sent (line id → change), per order,
    // since they were last sent.
    PosKitchenQuantityChanges pendingKitchenChanges(const QString& orderId) const;

    // ---- Options of a bill line (pos_shell_controller_options_change.cpp) ----
    // Puts `customizations` in place of the option lines of every product line behind the bill line, in one
    // transaction; unit prices (open and override prices included), quantities, notes, discounts and the
    // other attached lines stay. True when done; a refusal changes nothing and becomes the error feedback.
    QCoro::Task<bool> changeReceiptLineOptions(PosReceiptLineView receiptLine,
                                               QList<ProductCustomizationSelectionInput> customizations);

    // ---- Customers on the order (pos_shell_controller_customers.cpp) ----
    // Links a customer to the order on the screen, opening a direct sale when there is none.
    QCoro::Task<void> assignCustomerToActiveOrder(QString customerId);
    // Removes the customer id and name from the active order.
    QCoro::Task<void> clearCustomerFromActiveOrder();
    // The customers the picker offers: active ones of this location and of the whole tenant. Read errors
    // reach the caller.
    QCoro::Task<std::vector<CustomerEntry>> loadSelectableCustomers();
    // Sets (or, blank, clears) the free customer name of the open active order.
    QCoro::Task<void> setOrderCustomerName(QString name);

    // ---- Parking and session hand-over (pos_shell_controller_parking.cpp) ----
    QCoro::Task<void> parkCurrentOrder();
    QCoro::Task<void> resumeParkedOrder(QString orderId);
    // A parked order finished elsewhere (finalized) or taken off the main register's list.
    QCoro::Task<void> markParkedOrderTransferred(QString orderId, bool finalized);
    // On an extra register: offers the parked bills of this register that the main register does not hold
    // (refused, or not answered) to it again, oldest first, and notes each answer; a bill no longer parked
    // here is forgotten. Stops at the first push without an answer. One pass at a time; never throws.
    QCoro::Task<void> resendParkedOrdersToHub();
    // What the operator is told when the main register did not take a bill just parked.
    static QString parkedNotAtHubFeedback(const QString& reason);
    // Parks the open sale for the same operator's new register; reports nothing.
    QCoro::Task<void> parkForSessionTransfer();
    // The screen signs the operator out only on ok.
    QCoro::Task<PosLogoutPreparationResult> prepareSessionBeforePosLogout();
    // Puts the outgoing operator's open table aside; an open direct sale stays open under its owner.
    QCoro::Task<void> parkOutgoingWorkForUserSwitch(QString outgoingUserId);

    // ---- Service modes (pos_shell_controller_service_modes.cpp) ----
    // The per-order mode memory and the location's setting, one of each for the session.
    PosServiceModeStore& serviceModes() { return _serviceModes; }
    const BestelwijzeInstellingWaarde& bestelwijzeInstelling() const { return _bestelwijze; }
    // The mode the selector shows as chosen: none on a table bill; with an active order its mode (a pending
    // choice is first moved onto it); without an order the pending choice.
    std::optional<QString> chosenServiceMode();
    // A chip tap: sets the mode on the active order (or as the pending choice); the chosen mode again clears
    // it. Nothing on a table bill or for a text that is no mode.
    void selectServiceMode(const QString& mode);
    // Loads the setting once from the key-value table; whether the feature is on.
    QCoro::Task<bool> laadBestelwijze();
    QCoro::Task<void> zetBestelwijze(bool on);
    QCoro::Task<void> zetBestelwijzen(QStringList modes);
    // A setting received as a comma-separated text (main register, portal).
    QCoro::Task<void> zetBestelwijzeVanLijst(QString text);

    // ---- Multiplier keypad (pos_shell_controller_keypad.cpp) ----
    void handleMultiplierKeypadKey(const QString& key);
    // The quantity for the article being added (1 unless X was armed; armed, the keypad is emptied).
    qint64 consumePendingQuantity();
    const QString& currentPendingQuantity() const { return _state.pendingQuantity(); }
    bool currentIsMultiplyMode() const { return _state.isMultiplyMode(); }

    // ---- Function bar (pos_shell_controller_keypad.cpp) ----
    // The bar for the current state; `receiptPrinterConfigured` counts as true until set.
    PosFunctionBarResolvedLayout functionBarLayout() const;
    void setReceiptPrinterConfigured(bool configured);

    // ---- Session start: print state, checkout state, hub receipts, master data
    //      (pos_shell_controller_session.cpp) ----
    // Pushes the receipts waiting in the hub receipt outbox to the main register, oldest first; a push
    // that fails is counted on its row. Nothing on the main register, without a client or while a pass
    // runs. Never throws.
    QCoro::Task<void> flushHubReceiptOutbox();
    // How often the outbox is sent again while the register runs (besides the session start and each
    // connection to the main register): a push the main register refused or did not answer in time waits
    // no longer than this.
    static constexpr std::chrono::seconds kHubReceiptRetryInterval{30};
    void setHubReceiptPorts(PosHubReceiptPorts ports);
    bool isFlushingHubReceipts() const { return _hubReceiptFlushBusy; }
    // On the master-data authority with a running hub: backfills the changelog with the portal's changes
    // and broadcasts them to the satellites. One at a time; never throws (a failure is logged).
    // `distribution` must outlive the call.
    QCoro::Task<void> rebroadcastPortalMasterdata(MasterdataHubDistribution& distribution);
    // How a rebroadcast builds its backfill over the register database; unset: a rebroadcast does nothing.
    void setMasterdataChangelogBackfillFactory(std::function<std::unique_ptr<MasterdataChangelogBackfill>(
                                                   AppDatabase&, const MasterdataChangelogBackfillContext&)>
                                                   factory);
    bool isRebroadcastingMasterdata() const { return _masterdataRebroadcastRunning; }

    // The one wait of every delay of the controller; unset: a real timer.
    void setSleep(PosShellSleep sleep) { _sleepOverride = std::move(sleep); }

    // ---- Checkout (pos_shell_controller_checkout.cpp) ----
    // Opens the checkout of the active order; finalizes at once when earlier payments already cover it.
    QCoro::Task<void> openCheckout(std::optional<QString> buzzerNumber = std::nullopt);
    // Refused (false, nothing changes) while an electronic payment is starting, waiting or verifying.
    bool closeCheckout();
    void appendCheckoutNumpad(const QString& key);
    void backspaceCheckoutNumpad();
    void clearCheckoutNumpad();
    // Adds the amount (none: the open amount) to the typed amount.
    void applyQuickCashAmount(std::optional<qint64> amountCents = std::nullopt);
    void setCheckoutCashOverpaymentResolution(const QString& resolution);
    void setCheckoutElectronicOverpaymentResolution(const QString& resolution);
    void clearCheckoutOverpaymentResolutions();
    void setCheckoutPaymentMethod(const QString& method, const std::optional<QString>& paymentMethodId,
                                  const QString& provider, const QString& settlementIntent);
    QCoro::Task<void> selectCheckoutMethodAndProcess(QString method, std::optional<QString> paymentMethodId,
                                                     QString provider);
    void houdCheckoutResultaatOpen();

    // ---- Gift-card payment (pos_shell_controller_gift_card_payment.cpp) ----
    QCoro::Task<void> processGiftCardPayment(qint64 amountCents, QString code, QString paymentMethodId);

    // ---- Electronic payment flow and overlay actions (pos_shell_controller_payment.cpp,
    //      pos_shell_controller_payment_overlay.cpp) ----
    QCoro::Task<void> startCheckoutPayment();
    QCoro::Task<void> retryCheckoutAttempt(QString attemptId);
    QCoro::Task<void> recheckElectronicPaymentStatus();
    QCoro::Task<void> confirmPaymentManually();
    QCoro::Task<void> markElectronicPaymentNotPaid();
    void cancelElectronicPayment();
    void dismissElectronicPaymentOverlay();
    QCoro::Task<void> completeManualCheckoutAttempt(QString attemptId);
    QCoro::Task<void> cancelCheckoutAttempt(QString attemptId);

    // ---- Sale finalization (pos_shell_controller_finalize.cpp) ----
    // Never throws: errors become the error message and an error notice.
    QCoro::Task<void> finalizeCheckout();
    // True when the order was finalized here; never throws.
    QCoro::Task<bool> autoFinalizeRecoveredOrder(QString orderId);
    // At start: every direct sale of this register that a stop left paid but not finalized (completed
    // payments covering it, none in progress) is finalized as the operator meant it. The number finalized;
    // never throws.
    QCoro::Task<int> finishPaidUnfinishedSales();
    // Ends the result view and empties the bill (the sales screen calls it when the operator closes it).
    QCoro::Task<void> finishCheckoutResult();
    // A sale being paid in cash or finalized, or a product tap writing its order and line: local work the
    // close of the program waits for.
    bool saleWorkRunning() const { return *_saleWork > 0; }
    // Serves the event loop until no sale work runs (at most `timeoutMs`); false when it still runs then.
    bool waitForSaleWork(int timeoutMs);

    // ---- Receipts after the sale (pos_shell_controller_receipts.cpp) ----
    // None when there is nothing to print or the reprint command failed. Not a busy operation: the sales
    // screen stays free while the print goes on ("Bon wordt afgedrukt…"), however long the printer takes.
    QCoro::Task<std::optional<ReceiptPrintOutcome>> printLastCustomerReceipt();
    // The same for one stored customer receipt (a retry of the one that failed, whatever sold since).
    QCoro::Task<std::optional<ReceiptPrintOutcome>> printCustomerReceipt(QString documentId);
    QCoro::Task<void> emailLastCustomerReceipt(QString emailAddress);

    // ---- Gift cards and invoices of a sale, the drawer button (pos_shell_controller_gift_cards.cpp) ----
    QCoro::Task<void> printGiftCard(GiftCardEntry card);
    QCoro::Task<GiftCardValidationResult> lookupGiftCard(QString code);
    QCoro::Task<void> addGiftCardToSale(qint64 valueCents, qint64 quantity,
                                        std::optional<QString> linkedProductId = std::nullopt);
    QCoro::Task<void> openCashDrawer();

    // ---- Print management (pos_shell_controller_print.cpp) ----
    QCoro::Task<void> refreshPrintManagement();
    QCoro::Task<ReceiptPrintOutcome> retryOrReprintDocument(QString documentId);
    QCoro::Task<void> deletePrintJournalEntry(QString documentId);
    QCoro::Task<void> clearPrintBuffer();
    QCoro::Task<void> runTestPrint(QString targetId);

    // ---- Cash journal (pos_shell_controller_cash_journal.cpp); read errors reach the caller ----
    QCoro::Task<QList<PosCashJournalSaleView>> loadCashJournalSales();
    QCoro::Task<QList<PosCashJournalOrderView>> loadCashJournalParkedOrders();
    QCoro::Task<QList<PosCashJournalOrderView>> loadCashJournalCancelledOrders();
    QCoro::Task<std::optional<PosCashJournalSaleDetailView>> loadCashJournalSaleDetail(QString saleId);
    QCoro::Task<std::optional<PosCashJournalSaleDetailView>> loadCashJournalOrderDetail(QString orderId);
    QCoro::Task<std::optional<ReceiptPrintOutcome>> prepareCashJournalReceiptReprint(QString saleId);
    QCoro::Task<void> prepareCashJournalReceiptEmail(QString saleId, QString emailAddress);

    // ---- Table bill print and paid table receipts (pos_shell_controller_table_bill.cpp) ----
    QCoro::Task<void> printTableBill(QStringList orderIds, QString tableId, QString tableLabel);
    // Newest sale first; read errors reach the caller.
    QCoro::Task<QList<AfgerekendeTafelbon>> afgerekendeTafelbonnen();

    // ---- Bills on a table (pos_shell_controller_table_bills.cpp) ----
    // Ascending by bill number.
    QCoro::Task<QList<PosTafelRekening>> rekeningenVanTafel(QString tableId);
    // Opens a further bill on the active table (after sending the kitchen what is new on this one).
    QCoro::Task<void> nieuweRekeningOpTafel();
    // Adds a bill (a new order with the next bill number) to an occupied table and makes it active.
    QCoro::Task<void> addOrderToTable(QString tableId);
    // Switches to another bill of the active table.
    QCoro::Task<void> openRekening(qint64 rekening);
    // Books the current direct sale onto a table: a new bill (`nieuw`), onto bill `bij`, or bill 1 on a free
    // table.
    QCoro::Task<void> bookCurrentOrderToTable(QString tableId, bool nieuw,
                                              std::optional<QString> pagerNumber = std::nullopt,
                                              std::optional<qint64> bij = std::nullopt);

    // ---- Kitchen lines from the register (pos_shell_controller_kitchen.cpp) ----
    // Sends the order's noted changes, then its new lines, to the kitchen and stamps them as sent. Never
    // throws: the kitchen never holds up a sale.
    QCoro::Task<void> stuurNieuweKeukenregels(QString orderId,
                                              std::optional<QString> pagerNumber = std::nullopt);
    // The printer role keys the lines of the bill on the screen are routed to.
    QCoro::Task<QSet<QString>> printerRollenVanHuidigeBon();

    // ---- Opening and keeping tables (pos_shell_controller_tables.cpp) ----
    // `rekening`: the bill to show (none: the lowest).
    QCoro::Task<void> openTable(QString tableId, std::optional<qint64> rekening = std::nullopt);
    QCoro::Task<void> activateTable(QString tableId, std::optional<qint64> rekening = std::nullopt);
    // Keeps the active table ("bewaren"); an empty table order is cancelled instead. A second call while
    // one runs does nothing.
    QCoro::Task<void> suspendActiveTableOrder(std::optional<QString> pagerNumber = std::nullopt,
                                              bool verstuurKeukenbon = true);
    // After the session start and every sign-in: releases leftover main-register claims and opens a table
    // handed over to this operator.
    QCoro::Task<void> resumeActiveTableForActorIfAny();
    void showTableParkingBlockedInfo();

    // ---- Split, transfer and hand-over (pos_shell_controller_table_moves.cpp) ----
    QCoro::Task<void> splitsEnVerhuizen(QList<SplitLineSelection> selections, QString tableId,
                                        std::optional<qint64> bij, bool nieuw);
    QCoro::Task<void> splitsEnAfrekenen(QList<SplitLineSelection> selections);
    QCoro::Task<void> splitsNaarNieuweRekening(QList<SplitLineSelection> selections);
    QCoro::Task<void> transferActiveTableTo(QString tableId, std::optional<qint64> bij = std::nullopt,
                                            bool nieuw = false);
    // The main register revoked this operator's session for the given register: keep the table and hand
    // it over there.
    QCoro::Task<void> geefTafelDoorAanAndereKassa(QString deviceId);
    // A snapshot addressed to this register arrived: remember the hand-over and open it when its operator
    // is signed in.
    QCoro::Task<void> ontvangTafelOverdracht(QString ownerUserId, QString tableId);

    // ---- Takeover between registers (pos_shell_controller_takeover.cpp) ----
    // Another register adopted these orders of the table ("table.adopted", or a push answered 409).
    QCoro::Task<void> markTafelOvergenomen(QStringList orderIds, QString tableId);
    // Pushes the snapshots of this register's occupied tables again; never throws.
    QCoro::Task<void> herpubliceerEigenTafelbonnen();
    // Support tools: frees a stuck table without articles; refusals come back as (false, message).
    QCoro::Task<PosLegeTafelVrijgave> geefLegeTafelVrij(QString tableId, QString reden);
    QCoro::Task<QList<PosBezetteTafelSupport>> bezetteTafelsVoorSupport();

    // ---- Return on receipt (pos_shell_controller_returns.cpp) ----
    // Never throw: failures come back as the result's message.
    QCoro::Task<LinkedRetourLookupResult> lookupSaleForLinkedRetour(QString text);
    QCoro::Task<LinkedRetourLookupResult> kiesBonVoorLinkedRetour(QString saleId);
    QCoro::Task<PosTerugbetaalwijze> terugbetaalwijzeVoor(SaleEntry sale, QList<SalePaymentEntry> payments);
    QCoro::Task<QString> betaalwijzenVan(QList<SalePaymentEntry> payments);
    // The receipt number of a sale as its receipt shows it ("5-2" or "37").
    QString bonnummerVan(const SaleEntry& sale) const;
    // Books the return; none on success, else the operator message. `refundProvider` is "multisafepay" for
    // a card refund through the payment service, else "manual".
    QCoro::Task<std::optional<QString>> executeLinkedRetour(SaleEntry sale, QString refundPaymentMethodId,
                                                            QString refundProvider,
                                                            QList<LinkedRetourLineInput> lines,
                                                            std::optional<QString> reason = std::nullopt);

    // The main register's own return services (receipt search, claim, release), for a register that runs
    // the hub: the LAN wiring hands over the hub server's operation hooks. Unset, or none at the moment of
    // the call: the main register offers none in process.
    struct RetourOpHoofdkassaDiensten {
        std::function<QCoro::Task<std::vector<Json>>(qint64 nummer, std::optional<qint64> kassanummer)> zoek;
        std::function<QCoro::Task<Json>(Json request)> claim;
        std::function<QCoro::Task<void>(QString retourSaleId)> vrijgeven;
    };
    void setRetourOpHoofdkassa(std::function<std::optional<RetourOpHoofdkassaDiensten>()> diensten) {
        _retourOpHoofdkassa = std::move(diensten);
    }

    // ---- Table recall (pos_shell_controller_table_recall.cpp) ----
    // Why the receipt cannot be recalled, or none.
    QCoro::Task<std::optional<QString>> corrigeerBonBlokkade(QList<SaleLineEntry> saleLines, SaleEntry sale);
    // Returns every article line of a paid table receipt and reopens the table prefilled with them; none on
    // success, else the operator message.
    QCoro::Task<std::optional<QString>> corrigeerBonVolledig(QList<SaleLineEntry> saleLines, SaleEntry sale,
                                                             QString refundPaymentMethodId,
                                                             QString refundProvider);

    // ---- Online orders (pos_shell_controller_online.cpp) ----
    // The whole handling of an accepted order, at most once per order on this device; an operator text or
    // none.
    QCoro::Task<std::optional<QString>> verwerkOnlineBestellingEenmalig(OnlineOrderDetail detail);
    QCoro::Task<void> printOnlineOrderBonOnAccept(OnlineOrderDetail detail);
    QCoro::Task<std::optional<QString>> verwerkGeaccepteerdeOnlineBestelling(OnlineOrderDetail detail);
    // Undoes what the acceptance did here (kitchen ticket, booked sale), once; the operator text or none.
    QCoro::Task<std::optional<QString>> verwerkOnlineAnnulering(OnlineOrderDetail detail);
    QCoro::Task<PosOnlineLaadResultaat> loadOnlineOrderIntoActiveSale(QList<PosOnlineLaadRegel> lines,
                                                                      std::optional<QString> customerName,
                                                                      qint64 discountCents,
                                                                      std::optional<QString> onlineOrderId,
                                                                      QList<OnlineOrderLine> onlineLines);

    // ---- Sales of all registers (pos_shell_controller_network_sales.cpp) ----
    // None when this register has no main register to ask.
    QCoro::Task<std::optional<QList<PosNetworkSaleView>>> loadNetworkSales();
    QCoro::Task<std::optional<ReceiptPrintOutcome>> reprintNetworkSale(QString saleId);

Q_SIGNALS:
    void stateChanged();
    // The location's service-mode setting changed (on/off or the offered modes).
    void bestelwijzeInstellingChanged();
    // The automatic receipt of a sale did not print (it prints behind the screen): the stored receipt and
    // the label of the printer it was routed to (empty when none is known), for the printer error dialog.
    void automaticReceiptNotPrinted(const QString& documentId, const QString& printerLabel);

private:
    void assign(PosShellState next);
    void update(const PosShellStateUpdate& changes) { assign(_state.copyWith(changes)); }

    // Machinery shared by every operation.
    QCoro::Task<void> _withBusy(std::function<QCoro::Task<void>()> operation,
                                bool suppressCommandLoadingIndicator = false);
    CommandMetadata _metadata() const;
    CommandMetadata _metadataForUser(const QString& userId) const;
    void _setFeedback(const QString& message, bool isError);
    // A notice that something did not go as asked without being an error (kind "warning").
    void _setWarning(const QString& message);
    // Kicks the drawer without waiting; a kick that failed (a pulse the printer's queue held and that was
    // withdrawn, a printer that does not answer) is reported in the feedback ("Lade niet geopend: …"), as
    // the drawer did not open. With `forSale` the failure is one of the finalized sale's (`_tellSaleNotice`).
    void _kickDrawerAndReport(bool forSale = false);
    // What the after-sale work of sale notice `saleNotice` tells (its drawer kick, its automatic receipt).
    // Its failures are told together, in the order they came, so that one never replaces another; while
    // the sale's own steps run they wait for its notice. Another notice of it (the receipt under way or
    // printed) does not replace a failure already told. A sale no longer the last: told as it is.
    enum class SaleNoticeKind { info, warning, failure };
    void _tellSaleNotice(qint64 saleNotice, const QString& text, SaleNoticeKind kind);
    // The sale's own steps ended (its notice is shown): the failures kept back are told after it.
    void _releaseSaleNotices();
    QString _effectiveTenantId() const;
    QString _effectiveLocationId() const;
    std::optional<QString> _actorUserId() const;
    bool _actorIsSystemOwner() const;
    SalesChannel _salesChannel() const;
    PosPriceContextRef _priceContext() const;
    VenquilPosProductScreenCategoryMode _categoryMode() const;
    QDateTime _now() const;
    QString _newId() const;

    // Active order.
    bool _salesSessionMayOpenOrders() const;
    QCoro::Task<std::optional<QString>> _ensureActiveDirectSaleOrderForMutation();
    QCoro::Task<QString> _createAndActivateOrder();
    QCoro::Task<QString> _createOrder();
    QCoro::Task<void> _claimActiveEditLock(QString orderId, QString tenantId, QString locationId);
    QCoro::Task<QString> _addProductAndCustomizations(
        PosProductView product, QList<ProductCustomizationSelectionInput> customizations,
        std::optional<qint64> overridePriceCents, double quantity, bool isReturn, QString orderId);
    QCoro::Task<void> _refreshLinesAfterLineMutation(QString orderId);
    QCoro::Task<void> _syncActiveOrderContext(std::optional<QList<PosTableView>> tables = std::nullopt);
    QCoro::Task<void> _resetDirectSaleShellToEmpty(std::optional<QString> recoveryFeedback = std::nullopt);

    // Products, tabs and the grid.
    QCoro::Task<QList<PosProductView>> _loadProducts();
    QCoro::Task<QList<PosProductCategoryView>> _loadProductCategories();
    // `products` (the state's when null) decide whether a main tab has products of its own.
    std::optional<QString>
    _defaultProductCategoryTabId(const QList<PosProductCategoryView>& tabs,
                                 const std::optional<QString>& preferred,
                                 const QList<PosProductView>* products = nullptr) const;
    QString _bladVoor(const QString& id, const QList<PosProductCategoryView>& tabs,
                      const QList<PosProductView>* products = nullptr) const;
    void _onthoudSubtab(const QString& tabId);
    QCoro::Task<void> _springTerugNaarBovensteCategorie();
    QCoro::Task<void> _applyProductGridSurface(QList<PosProductView> products, std::optional<QString> tabId);
    QCoro::Task<void> _refreshProductGridPricesOnly();

    // Session lists.
    QCoro::Task<QList<PosParkedOrderView>> _loadParkedOrders();
    QCoro::Task<QList<PosTableView>> _loadTables();
    QCoro::Task<void> _applyShellInvalidation(ShellInvalidationEvent event);
    // Invalidations from outside (hub events, mostly) that arrive while one is being applied are applied
    // together once it is done: a burst of table events reloads the lists twice, not once per event.
    // The topics still to apply (none: nothing asked), the promise of the round that will take them
    // (its waiters), and whether a round runs.
    std::optional<QSet<InvalidationTopic>> _pendingInvalidation;
    std::shared_ptr<QPromise<void>> _nextInvalidationRound;
    bool _invalidationRunning = false;

    QCoro::Task<void> _initializeSteps();

    // Line editing.
    QCoro::Task<void> _removeOrderLineWithoutBusy(QString orderId, QString lineId, bool meldKeuken = true);
    QCoro::Task<void> _afterDirectSaleLineRemoval(QString orderId);
    QCoro::Task<void> _cancelEmptyOpenDirectSaleOrderIfNeeded(QString orderId);
    QCoro::Task<void> _addZeroReasonChildLine(PosOrderAttachedLineKind kind, PosReceiptLineView receiptLine);
    // Adds the planned child line, reloads its order and shows `notice` when given.
    QCoro::Task<void> _runAttachedLinePlan(PosAttachedLineDecision decision, std::optional<QString> notice);
    QCoro::Task<std::vector<OrderLineEntry>> _readOrderLines(QString orderId);
    // Notes quantity changes of lines already sent to the kitchen; `linesBefore` are the order's lines as
    // they were before the change.
    void _noteerKeukenwijziging(const QString& orderId, const std::vector<OrderLineEntry>& linesBefore,
                                const PosKitchenQuantityChanges& changes);
    // Throws the operator text when a payment attempt of one of the orders completed.
    QCoro::Task<void> _refuseWhenPaid(QStringList orderIds);

    // Parking.
    QCoro::Task<void> _parkOpenDirectSaleCommandForLogout(QString orderId);
    QCoro::Task<void> _suspendTableForOutgoingUser(QString tableId, QString orderId, QString userId);
    bool _hubBlocksSharedResources() const;

    // Service modes: stores the rows of a change in one transaction, then takes its value.
    QCoro::Task<void> _applyBestelwijzeWijziging(BestelwijzeWijziging change);

    // Multiplier keypad.
    void _clearPendingQuantity();

    // Session start (pos_shell_controller_session.cpp).
    bool _mayWriteMasterdata() const;
    QCoro::Task<PosShellPrintState> _loadPrintState();
    // The order's payment attempts, oldest first; none without an order.
    QCoro::Task<QList<PosPaymentAttemptView>> _loadPaymentAttempts(std::optional<QString> orderId);
    // Reloads the rounding flags of every payment method; a failure keeps the previous flags.
    QCoro::Task<void> _laadAfrondingPerBetaalwijze();

    PosShellDependencies& _deps;
    bool _quickCashEnabled;
    PosShellReaders _readers;
    const Clock& _clock;
    IdSource& _ids;
    PosShellState _state;
    // Operations running now; the state is busy while any runs.
    int _busyCount = 0;
    // Counts every change of the active order or its lines: a read that began before one is stale.
    quint64 _saleChanges = 0;
    // The order creation the first taps without an active order share.
    std::optional<QFuture<QString>> _pendingOrderCreation;
    // Main tab id → the tab last selected under it.
    QHash<QString, QString> _rememberedSubtabs;
    PosStockCheck _stockCheck;
    // Kitchen change notes per order, per product line id.
    QHash<QString, QHash<QString, PosKeukenwijziging>> _keukenwijzigingen;
    PosServiceModeStore _serviceModes;
    BestelwijzeInstellingWaarde _bestelwijze;
    bool _receiptPrinterConfigured = true;
    // Payment method id → rounds to five cents.
    QHash<QString, bool> _afrondingPerBetaalwijze;
    bool _hubReceiptFlushBusy = false;
    std::function<bool()> _hubIsMainRegister;
    std::function<std::shared_ptr<HubSaleReceiptPusher>()> _hubReceiptClient;
    // Sends the hub receipt outbox again every kHubReceiptRetryInterval once the session started (object
    // name "hubReceiptRetry").
    QTimer* _hubReceiptRetry = nullptr;
    // ---- parked bills the main register does not hold (pos_shell_controller_parking.cpp) ----
    // Hears the answers to the parked orders a park pushes.
    ParkedPushSink _parkedPushSink();
    // Notes the answer for the bill; `announce`: tells the operator when the main register did not take it.
    QCoro::Task<void> _recordParkedPushAnswer(QString orderId, ParkedPushAnswer answer, bool announce);
    // The bill `parkCurrentOrder` is parking, and the refusal heard for it meanwhile (shown at its end).
    std::optional<QString> _parkingOrderId;
    std::optional<QString> _parkRefusedWhileParking;
    bool _parkedResendBusy = false;
    bool _masterdataRebroadcastRunning = false;
    std::function<std::unique_ptr<MasterdataChangelogBackfill>(AppDatabase&,
                                                               const MasterdataChangelogBackfillContext&)>
        _backfillFactory;

    // ---- Delays ----
    QCoro::Task<void> _sleep(std::chrono::milliseconds duration);
    PosShellSleep _sleepOverride;

    // ---- Checkout ----
    QCoro::Task<void> _refreshCheckoutSummary(QString orderId);
    void _recomputeCheckoutSummaryFields();
    qint64 _parseCheckoutAmountCents() const;
    // Throws "checkout.table_stale: ..." when the active table order is no longer this register's.
    QCoro::Task<void> _controleerTafelVoorAfrekenen(QString orderId);
    QCoro::Task<qint64> _wisselKadobonInBijHoofdkassa(qint64 amountCents, QString code, QString reference);

    // ---- Electronic payment flow ----
    // Creates the attempt (new ids, "EUR") and starts it; the attempt id. Throws the command's or the
    // start's error.
    QCoro::Task<QString> _createAndStartPaymentAttempt(QString orderId, qint64 amountCents, QString method,
                                                       QString paymentMethodId, QString provider);
    QCoro::Task<void> _pollElectronicPaymentToResolution(QString attemptId, QString orderId);
    QCoro::Task<void> _startRefundPayment(QString orderId);
    // The operator's verdict on every open electronic attempt of the active order, inside the busy wrapper:
    // recorded, the checkout summary refreshed, then `then`. Without open attempts the overlay just closes.
    QCoro::Task<void> _recordOperatorVerdict(PaymentProviderStatusKind kind, std::optional<QString> reason,
                                             std::function<QCoro::Task<void>()> then);
    QCoro::Task<void> _recordOperatorVerdictSteps(QStringList attemptIds, QString orderId,
                                                  PaymentProviderStatusKind kind,
                                                  std::optional<QString> reason,
                                                  std::function<QCoro::Task<void>()> then);

    // ---- Finalization ----
    QCoro::Task<bool> _betaalwijzeOpentLade(QList<PosPaymentAttemptView> attempts);
    void _showCheckoutResultThenReset(const PosCheckoutResultAmounts& amounts, qint64 totalCents);
    qint64 _checkoutResultGeneration = 0;
    // The receipt and order number sources of one command, made on the event loop with the values of that
    // moment; the command's executor calls them on the database worker.
    std::shared_ptr<PosShellNumberSources> _numberSources();
    bool _heeftHoofdkassa() const;
    QCoro::Task<void> _rememberLastReceiptForSale(QString saleId);
    QCoro::Task<void> _meldBonAanBijHoofdkassa(QString saleId, PrintDocumentEntry document);
    // A booked return reported as a sale is: its return receipt to the main register. Ends once the report
    // is stored on the main register itself; an extra register's push runs on without being waited for.
    QCoro::Task<void> _meldRetourAanBijHoofdkassa(QString retourSaleId);

    // ---- Receipts and print management ----
    // Starts the automatic receipt behind the screen (not awaited by the sale); its failure is told by its
    // notice and `automaticReceiptNotPrinted`. The returned task ends with the print.
    // False once the checkout's completed payments cover the bill: no amount is typed or added any more.
    bool _checkoutTakesTender() const;
    QCoro::Task<void> _maybePrintAutoReceipt(std::optional<qint64> saleNotice = std::nullopt);
    // A stored customer receipt printed again; with `saleNotice` its notices are the sale's.
    QCoro::Task<std::optional<ReceiptPrintOutcome>> _printCustomerReceipt(QString documentId,
                                                                          std::optional<qint64> saleNotice);
    QCoro::Task<std::optional<QString>> _failedPrinterLabelForDocumentId(QString documentId);
    // The feedback of a print that counts as printed: "Bon afgedrukt.", or that the printer's queue holds it.
    QCoro::Task<QString> _printedFeedbackFor(QString documentId);
    std::optional<QString> _failedPrinterLabel(const QString& documentType) const;
    QCoro::Task<void> _refreshPrintJournalOnly();
    QCoro::Task<OrderTicketPrintPolicy> _resolveOrderTicketPrintPolicy();
    QCoro::Task<PosPrintRoutingSettingsView> _loadPrintRoutingSettings();
    // Reprints a stored document as a journal copy inside the busy wrapper, shows the one text or the
    // other and reloads the print journal; none when the command failed.
    QCoro::Task<std::optional<ReceiptPrintOutcome>>
    _reprintAsJournalCopy(PrintDocumentEntry document, QString printedText, QString failedText);

    // ---- Gift cards and invoices of a sale (never throw) ----
    QCoro::Task<void> _issueGiftCardsForFinalizedSale(QString saleId);
    QCoro::Task<void> _createInvoiceForFinalizedAccountSale(QString saleId);
    QCoro::Task<GiftCardValidationResult> _zoekKadobonOpBijHoofdkassa(QString code);

    // ---- Bills on a table and table-order snapshots ----
    QCoro::Task<QHash<QString, qint64>> _rekeningPerOrder(QStringList orderIds);
    QCoro::Task<PosRekeningKeuze> _kiesRekening(QStringList orderIds, std::optional<qint64> rekening);
    QCoro::Task<QStringList> _ordersVanActieveRekening();
    // The order ids that remain active on the table (closed ones leave the list and their snapshots go).
    QCoro::Task<QStringList> _normaliseerTafelbonnen(QString tableId, QStringList orderIds);
    // Never throw; callers may start them without waiting. `overdrachtNaarDeviceId` names the register a
    // table is handed over to.
    QCoro::Task<void> _pushOrderSnapshot(QString orderId,
                                         std::optional<QString> overdrachtNaarDeviceId = std::nullopt);
    QCoro::Task<void> _removeOrderSnapshot(QString orderId);
    QCoro::Task<void> _maybePushTableSnapshot(QString orderId);

    // ---- Helper sections: each helper adds the private members it cannot avoid in its own block ----
    // [tables overview]
    // The names the main register's registry gives the registers ("Hoofdkassa", "Kassa 2"), learnt on an
    // extra register for the lock labels of its tables sheet; ids asked once that it did not know.
    QHash<QString, QString> _registerNames;
    QSet<QString> _registerNamesAsked;
    bool _registerNamesFetching = false;
    void _learnRegisterNamesFor(const QList<PosTableView>& views);
    // Gives a table held by another register the name learnt for it; true when one got a name.
    bool _nameHoldingRegisters(QList<PosTableView>& views) const;
    QCoro::Task<void> _learnRegisterNames(std::shared_ptr<VenquilHubHttpClient> client, QStringList unknown);
    // [checkout]
    // After a choice for the excess: finalizes a checkout whose completed payments already cover the bill.
    void _finishPaidCheckoutOnChoice();
    // [payment]
    // [finalize]
    // Counts the sale work under way while it lives; shared, so a frame that outlives the controller
    // still counts down into living memory.
    class SaleWork {
    public:
        explicit SaleWork(std::shared_ptr<int> count) : _count(std::move(count)) { ++*_count; }
        SaleWork(SaleWork&& other) noexcept : _count(std::move(other._count)) {}
        SaleWork(const SaleWork&) = delete;
        SaleWork& operator=(const SaleWork&) = delete;
        SaleWork& operator=(SaleWork&&) = delete;
        ~SaleWork() { end(); }
        void end() {
            if (_count)
                --*std::exchange(_count, nullptr);
        }

    private:
        std::shared_ptr<int> _count;
    };
    SaleWork _beginSaleWork() { return SaleWork(_saleWork); }
    std::shared_ptr<int> _saleWork = std::make_shared<int>(0);
    // The last finalized sale's notices: its number, whether its own steps still run (its failures wait),
    // and the failures told of it.
    qint64 _saleNoticeNumber = 0;
    bool _saleNoticesHeld = false;
    QStringList _saleFailures;
    QCoro::Task<void> _finalizeCheckoutSteps(bool kickDrawer, QString orderId,
                                             std::optional<QString> tableId);
    QCoro::Task<bool> _autoFinalizeRecoveredOrderSteps(QString orderId);
    // Gift cards, invoice, receipt memory and report, then starts the automatic print behind the screen (not
    // awaited); never throws. `work` (when given) ends before the print: a close does not wait on a printer.
    QCoro::Task<void> _afterFinalizedSale(QString saleId, SaleWork* work = nullptr,
                                          std::optional<qint64> saleNotice = std::nullopt);
    QCoro::Task<void> _resetAfterCheckoutResult(qint64 generation, std::optional<QString> orderId);
    // The finalization and receipt report steps are reached by their tests through this.
    friend struct PosShellFinalizeTestAccess;
    // [receipts-print]
    // The receipt and print steps are reached by their tests through this.
    friend struct PosShellReceiptsTestAccess;
    // [gift-cards]
    // The after-sale steps are reached by their tests through this.
    friend struct PosShellGiftCardsTestAccess;
    // [cash-journal]
    // [table-bills]
    // The work of _pushOrderSnapshot; may throw. `overdrachtNaarDeviceId` names the register a table is
    // handed over to.
    QCoro::Task<void> _pushOrderSnapshotIntern(QString orderId,
                                               std::optional<QString> overdrachtNaarDeviceId);
    friend struct PosShellTableBillsTestAccess;

    // ---- Shared by the table, kitchen, return and online steps ----
    // Kitchen (pos_shell_controller_kitchen.cpp); never throw.
    QCoro::Task<void> _verstuurKeukenwijzigingen(QString orderId);
    // Watches the prints of kitchen tickets sent to printers only; a failed one replaces the notice with an
    // error.
    QCoro::Task<void> _followKitchenPrints(QStringList documentIds);
    // Stamps the sent lines (and their option lines) of `lines` as announced to the kitchen.
    QCoro::Task<void> _stempelKeukenregels(std::vector<OrderLineEntry> lines, QStringList sentLineIds);
    QCoro::Task<void> _stempelHeleBonAlsVerstuurd(QString orderId);
    // The order with its order number, drawn and stored when it had none (unchanged when none is drawn).
    QCoro::Task<OrderFoundationEntry> _ensureOrderNumber(OrderFoundationEntry order);
    QCoro::Task<std::optional<QString>> _tafelLabelVoorOrder(OrderFoundationEntry order);
    // Tables (pos_shell_controller_tables.cpp).
    // The order id after its local edit lock was claimed; throws "code: message" state errors.
    QCoro::Task<QString> _activateExistingTableOrder(QString orderId);
    QCoro::Task<PosTafelBonWeergave> _loadTableOrdersShellSnapshot(QStringList orderIds);
    QCoro::Task<PosTafelBonWeergave> _loadOrderShellSnapshot(QString orderId);
    // Hand-over (pos_shell_controller_table_moves.cpp).
    QCoro::Task<void> _openDoorgegevenTafel();
    // Takeover (pos_shell_controller_takeover.cpp).
    QCoro::Task<PosTafelOvername> _neemTafelbonnenOver(QString tableId);
    QCoro::Task<void> _neemEigenaarschapTafelbonnenOver(QStringList orderIds);
    QCoro::Task<void> _geefAchtergeblevenHubTafelsVrij();
    // Returns (pos_shell_controller_returns.cpp). A claim at the main register: none when nobody answered.
    QCoro::Task<std::optional<RetourClaimUitkomst>>
    _retourClaimen(QString saleId, QList<LinkedRetourLineInput> lines, QString retourSaleId);
    // Never throws.
    QCoro::Task<void> _retourVrijgeven(QString retourSaleId);
    // Opens the drawer after a booked return whose money left it (the same decision as a sale's payments).
    QCoro::Task<void> _openLadeNaRetour(QString refundPaymentMethodId);
    // Runs the return command with the register's return executor; the return sale id. Throws the state
    // error of a refused command.
    QCoro::Task<QString> _runLinkedRetourCommand(ExecuteLinkedRetourCommand command);

    // ---- Helper sections of this step ----
    // [kitchen]
    // [tables-overview]
    // [tables]
    // Set while a keep of the active table runs; a second keep meanwhile does nothing.
    bool _isSuspendingTable = false;
    // The bodies of the table operations, each run inside the busy wrapper.
    QCoro::Task<void> _openTableSteps(QString tableId, std::optional<qint64> rekening);
    QCoro::Task<void> _activateTableSteps(QString tableId, std::optional<qint64> rekening);
    QCoro::Task<void> _keepActiveTableSteps(std::optional<QString> pagerNumber, bool verstuurKeukenbon);
    QCoro::Task<void> _cancelEmptyTableOrderSteps(QString tableId, QString orderId);
    // Cancels an empty table order and frees its table here and at the main register (claims and
    // snapshots); the refusal's text when the command refused.
    QCoro::Task<std::optional<QString>> _cancelEmptyTableOrder(QString tableId, QString orderId);
    // An empty table on the screen that the operator leaves for another table.
    struct EmptyTableLeft {
        QString tableId;
        QString orderId;
    };
    std::optional<EmptyTableLeft> _emptyActiveTableLeftFor(const QString& tableId) const;
    // Once the other table's bill is on the screen, the empty one left behind is freed as a keep would free
    // it, instead of staying occupied at € 0,00.
    QCoro::Task<void> _freeEmptyTableLeft(std::optional<EmptyTableLeft> left);
    QCoro::Task<void> _suspendTableOrderSteps(QString tableId, QString orderId);
    // Empties the screen after a keep or cancel of `orderId`, only while that bill is still on it.
    QCoro::Task<void> _resetScreenIfStillShowing(QString orderId);
    QCoro::Task<void> _addOrderToTableSteps(QString tableId);
    QCoro::Task<void> _bookCurrentOrderToTableSteps(QString orderId, QString tableId, bool nieuw,
                                                    std::optional<QString> pagerNumber,
                                                    std::optional<qint64> bij);
    // Shows the orders of a bill (the first one active) and reloads parked orders and tables.
    QCoro::Task<void> _showTableBill(QStringList orderIds);
    // The table's open-table state as stored here; none without one.
    QCoro::Task<std::optional<OpenTableStateEntry>> _readOpenTableState(QString tableId);
    // The same after taking over other registers' bills when this register holds none on the table; none
    // when the takeover ended the operation with its message (shown).
    QCoro::Task<std::optional<std::optional<OpenTableStateEntry>>>
    _readOpenTableStateAfterTakeover(QString tableId);
    // [table-moves]
    // A table another register handed over, waiting for its operator to sign in here; at most one.
    struct OntvangenOverdracht {
        QString ownerUserId;
        QDateTime receivedAtUtc;
        QString tableId;
    };
    std::optional<OntvangenOverdracht> _ontvangenOverdracht;
    // What splitting lines off to another order did: the source orders whose lines moved, in order, and the
    // error text of the split that stopped it (none when every source moved).
    struct SplitsUitkomst {
        QStringList verplaatsteBronnen;
        std::optional<QString> fout;
    };
    // One split command per source order of the selected lines (the active order for an unknown line),
    // one after the other; a refused one ends it, the ones before it stay moved.
    QCoro::Task<SplitsUitkomst> _splitsNaar(QString activeOrderId, QString targetOrderId,
                                            QList<SplitLineSelection> selections, QString mode);
    // The order that lines split onto a table join: a new bill (`nieuw`), the first order of bill `bij`, or
    // a new table order on a free table. Throws the refusal of the command that made it.
    QCoro::Task<QString> _splitsDoelOrder(QString tableId, std::optional<qint64> bij, bool nieuw);
    // The register leaves the table's bill a part was split off from: its edit locks of those orders and
    // its claim of the table at the main register go, so the rest is free at once elsewhere.
    QCoro::Task<void> _laatTafelbonLos(QString tableId, QStringList orderIds);
    // The part of a table's bill split off to be paid: its order and the table's label, which its kitchen
    // tickets and receipt carry.
    struct DeelVanTafel {
        QString orderId;
        QString tableLabel;
    };
    std::optional<DeelVanTafel> _deelVanTafel;
    friend struct PosShellTableMovesTestAccess;
    // [takeover]
    // Per order, the ids ("line:" or "payment:" + id) of the last snapshot the main register accepted from
    // this register: what another register holds at least when no adopted version can be read.
    QHash<QString, QSet<QString>> _laatstGepubliceerd;
    // Set once the claims left from an earlier run were released for this controller's database.
    bool _hubTafelsOpgeschoond = false;
    // The orders a "taken over" marking is working on now.
    QSet<QString> _markeringBezig;
    struct MarkeringBezigGuard {
        QPointer<PosShellController> controller;
        QStringList orderIds;
        ~MarkeringBezigGuard();
    };
    friend struct PosShellTakeoverTestAccess;
    // [returns]
    // (location id, tenant id) pairs local sales may be stored under: the device's own pair.
    std::vector<std::pair<QString, QString>> _eigenBoekIdParen() const;
    // The receipt maps of every register with this number as the main register answers them; none
    // without a main register to ask or without its answer. A failure of the main register's own search
    // (on the main register) reaches the caller.
    QCoro::Task<std::optional<std::vector<Json>>> _netwerkBonnenZoeken(qint64 nummer,
                                                                       std::optional<qint64> kassanummer);
    QString _netwerkKassaNaam(const Json& bon) const;
    // The work of the public return operations; these may throw.
    QCoro::Task<LinkedRetourLookupResult> _zoekBonVoorLinkedRetour(QString text);
    QCoro::Task<LinkedRetourLookupResult> _laadBonVoorLinkedRetour(QString saleId);
    std::function<std::optional<RetourOpHoofdkassaDiensten>()> _retourOpHoofdkassa;
    // The receipts of other registers the last lookup found, by sale id.
    std::map<QString, Json> _netwerkBonnen;
    // What the main register counts as returned of this register's own receipts the last lookup found
    // (line key → quantity), by sale id.
    std::map<QString, std::map<QString, double>> _eigenBonnenTerug;
    // [table-recall]
    // Reopens the table of a returned table receipt (or a new bill on it, or a new order) and fills the
    // active order with the article lines and their children again. Throws on any failure.
    QCoro::Task<void> _heropenTafelbonMetRegels(SaleEntry sale, std::vector<SaleLineEntry> saleLines,
                                                std::vector<SaleLineEntry> articleLines);
    // [online]
    // The online order handling this controller delegates to, made on first use with its values; each
    // operation holds it while it runs.
    std::shared_ptr<OnlineBestellingVerwerking> _online();
    std::shared_ptr<OnlineBestellingVerwerking> _onlineVerwerking;
    friend struct PosShellOnlineTestAccess;
    // [network-sales]
};

} // namespace venquil
