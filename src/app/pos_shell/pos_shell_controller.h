#pragma once

// The sales session controller: holds the one immutable PosShellState the sales screens draw and runs every
// sales operation on the event loop, with its database work on the worker through the command bus. Each
// step assigns a whole new state; `stateChanged` follows every assignment. Operations interleave only at
// their waits; nothing here blocks the event loop.

#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/price_context.h"
#include "core/settings/venquil_settings_enums.h"
#include "services/network/local_invalidation_hub.h"

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace venquil {

class Clock;
class IdSource;
class PosPriceContextNotifier;
class PosPriceLevelsConfigNotifier;
class VenquilSettingsProviders;
struct CommandMetadata;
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
    // orders and tables, and the sale-finalized outbox scheduler. Without `force` it does nothing once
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

Q_SIGNALS:
    void stateChanged();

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
};

} // namespace venquil
