#pragma once

// The sales session controller: holds the one immutable PosShellState the sales screens draw and runs every
// sales operation on the event loop, with its database work on the worker through the command bus. Each
// step assigns a whole new state; `stateChanged` follows every assignment. Operations interleave only at
// their waits; nothing here blocks the event loop.

#include "app/pos_shell/function_bar_layout.h"
#include "app/pos_shell/line_edit_rules.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/price_context.h"
#include "app/pos_shell/service_mode_rules.h"
#include "core/settings/venquil_settings_enums.h"
#include "services/network/local_invalidation_hub.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;
class Clock;
class HubSaleReceiptPusher;
class MasterdataChangelogBackfill;
class MasterdataHubDistribution;
class IdSource;
class PosPriceContextNotifier;
class PosPriceLevelsConfigNotifier;
class VenquilSettingsProviders;
struct CommandMetadata;
struct CustomerEntry;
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
};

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

    bool operator==(const PosShellPrintState&) const = default;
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
    // Quantity changes of lines noted for the kitchen, per order, since they were last taken.
    PosKitchenQuantityChanges pendingKitchenChanges(const QString& orderId) const {
        return _keukenwijzigingen.value(orderId);
    }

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

Q_SIGNALS:
    void stateChanged();
    // The location's service-mode setting changed (on/off or the offered modes).
    void bestelwijzeInstellingChanged();

private:
    void assign(PosShellState next);
    void update(const PosShellStateUpdate& changes) { assign(_state.copyWith(changes)); }

    // Machinery shared by every operation.
    QCoro::Task<void> _withBusy(std::function<QCoro::Task<void>()> operation,
                                bool suppressCommandLoadingIndicator = false);
    CommandMetadata _metadata() const;
    CommandMetadata _metadataForUser(const QString& userId) const;
    void _setFeedback(const QString& message, bool isError);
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

    QCoro::Task<void> _initializeSteps();

    // Line editing.
    QCoro::Task<void> _removeOrderLineWithoutBusy(QString orderId, QString lineId, bool meldKeuken = true);
    QCoro::Task<void> _afterDirectSaleLineRemoval(QString orderId);
    QCoro::Task<void> _cancelEmptyOpenDirectSaleOrderIfNeeded(QString orderId);
    QCoro::Task<void> _addZeroReasonChildLine(PosOrderAttachedLineKind kind, PosReceiptLineView receiptLine);
    // Adds the planned child line, reloads its order and shows `notice` when given.
    QCoro::Task<void> _runAttachedLinePlan(PosAttachedLineDecision decision, std::optional<QString> notice);
    QCoro::Task<std::vector<OrderLineEntry>> _readOrderLines(QString orderId);
    void _noteerKeukenwijziging(const QString& orderId, const PosKitchenQuantityChanges& changes);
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
    // The order creation the first taps without an active order share.
    std::optional<QFuture<QString>> _pendingOrderCreation;
    // Main tab id → the tab last selected under it.
    QHash<QString, QString> _rememberedSubtabs;
    PosStockCheck _stockCheck;
    // Kitchen quantity changes per order (line id → change).
    QHash<QString, PosKitchenQuantityChanges> _keukenwijzigingen;
    PosServiceModeStore _serviceModes;
    BestelwijzeInstellingWaarde _bestelwijze;
    bool _receiptPrinterConfigured = true;
    // Payment method id → rounds to five cents.
    QHash<QString, bool> _afrondingPerBetaalwijze;
    bool _hubReceiptFlushBusy = false;
    std::function<bool()> _hubIsMainRegister;
    std::function<std::shared_ptr<HubSaleReceiptPusher>()> _hubReceiptClient;
    bool _masterdataRebroadcastRunning = false;
    std::function<std::unique_ptr<MasterdataChangelogBackfill>(AppDatabase&,
                                                               const MasterdataChangelogBackfillContext&)>
        _backfillFactory;
};

} // namespace venquil
