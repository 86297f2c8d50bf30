#include "app/sales/pos_shell_page_state.h"

#include "app/pos_shell/multiplier_keypad.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_dependencies.h"
#include "app/pos_shell/pos_shell_state.h"
#include "services/portal_sync/portal_sync_service.h"

#include <QPointer>
#include <QTimer>

#include <utility>

// Layout modes and the sales layout: the layout mode handed to the session, the slide-in panels, the bill
// panel's callbacks and the product tap.

namespace venquil {

namespace pos_shell_page_sales_layout_detail {

// The price mode of an option added from the grid: the cell's own (trimmed), else "product_price".
QString modifierPriceModeOf(const std::optional<PosProductGridCellView>& cell) {
    if (cell && cell->modifierPriceMode) {
        const QString mode = cell->modifierPriceMode->trimmed();
        if (!mode.isEmpty())
            return mode;
    }
    return QStringLiteral("product_price");
}

// Products that may act as an option and never stand on the main grid.
bool isOptionRole(const QString& role) {
    return role == QLatin1String("condiment") || role == QLatin1String("hidden");
}

} // namespace pos_shell_page_sales_layout_detail

void PosShellPageState::_syncLayoutMode(const QString& resolvedMode) {
    const std::optional<PosLayoutMode> mode = parseEnum<PosLayoutMode>(resolvedMode);
    if (!mode || !isAlive())
        return;
    if (PortalSyncService* portal = dependencies().portalSync.get())
        portal->setLayoutMode(valueName(*mode));
    if (!_pendingLayoutMode && *mode == shellState().layoutMode())
        return;
    const bool scheduled = _pendingLayoutMode.has_value();
    _pendingLayoutMode = *mode;
    if (scheduled)
        return;
    // Not during the layout that saw the new size: the state changes after the current event, and only
    // the last mode resolved until then reaches the controller.
    QTimer::singleShot(0, this, [this] {
        const std::optional<PosLayoutMode> pending = std::exchange(_pendingLayoutMode, std::nullopt);
        if (pending && isAlive())
            controller().setLayoutMode(*pending);
    });
}

void PosShellPageState::_toggleActionsPanel() {
    if (!isAlive())
        return;
    if (!_actionsPanelOpen && !_requirePosOperatorSession())
        return;
    _actionsPanelOpen = !_actionsPanelOpen;
    if (_actionsPanelOpen)
        _parkedOrdersPanelOpen = false;
    Q_EMIT pageChanged();
}

void PosShellPageState::_dismissSlidePanels() {
    if (!_actionsPanelOpen && !_parkedOrdersPanelOpen)
        return;
    _actionsPanelOpen = false;
    _parkedOrdersPanelOpen = false;
    Q_EMIT pageChanged();
}

void PosShellPageState::_closeParkedOrdersPanel() {
    setParkedOrdersPanelOpen(false);
}

void PosShellPageState::_resumeParkedOrderFromPanel(const QString& orderId) {
    if (!isAlive() || orderId.isEmpty())
        return;
    setParkedOrdersPanelOpen(false);
    [[maybe_unused]] auto resuming = controller().resumeParkedOrder(orderId);
}

void PosShellPageState::_openVoorraadLijst() {
    _nogNietBeschikbaar();
}

void PosShellPageState::_closeVoorraadMeldModus() {
    setVoorraadMeldModus(false);
}

QCoro::Task<void> PosShellPageState::_handleProductTap(PosProductView productArgument,
                                                       std::optional<PosProductGridCellView> cellArgument) {
    using namespace pos_shell_page_sales_layout_detail;
    const PosProductView product = productArgument;
    const std::optional<PosProductGridCellView> manualGridCell = cellArgument;
    if (!isAlive() || !_requirePosOperatorSession())
        co_return;
    if (_voorraadMeldModus) {
        // Stock-report mode reports the product's stock; nothing is sold.
        _nogNietBeschikbaar();
        co_return;
    }
    const QPointer<PosShellPageState> self(this);
    auto gating = _voorraadStaatAanslaanToe(product);
    const bool allowed = co_await gating;
    if (!self || !isAlive() || !allowed)
        co_return;
    PosShellController& shell = controller();

    if (manualGridCell && manualGridCell->isModifierGridTile()) {
        auto adding = shell.addModifierFromManualProductGrid(manualGridCell->modifierOverridePriceCents,
                                                             modifierPriceModeOf(manualGridCell), product);
        co_await adding;
        co_return;
    }
    if (isOptionRole(product.productRole)) {
        // The controller puts the option under the selected bill line.
        const std::optional<qint64> price =
            manualGridCell ? manualGridCell->modifierOverridePriceCents : std::nullopt;
        auto adding =
            shell.addModifierFromManualProductGrid(price, modifierPriceModeOf(manualGridCell), product);
        co_await adding;
        co_return;
    }
    // The weight and price prompts come with the customisation screens; until then such a product is not
    // rung up rather than sold as 1 kg or at a price nobody entered.
    if (product.isWeightBased) {
        _nogNietBeschikbaar();
        co_return;
    }
    PosAddProductOptions options;
    if (product.allowOpenPrice) {
        // Digits typed on the keypad outside multiply mode are the price, in cents; the keypad is then empty.
        if (shell.currentPendingQuantity().trimmed().isEmpty() || shell.currentIsMultiplyMode()) {
            _nogNietBeschikbaar();
            co_return;
        }
        options.overridePriceCents = multiplierOpenPriceCents(multiplierKeypadOf(shell.state()));
        shell.handleMultiplierKeypadKey(QStringLiteral("CLEAR"));
    }
    options.quantity = static_cast<int>(shell.consumePendingQuantity());
    auto adding = shell.addProduct(product, options);
    co_await adding;
}

std::optional<PosReceiptLineView> PosShellPageState::_receiptLineByKey(const QString& key) const {
    if (!isAlive())
        return std::nullopt;
    for (const PosReceiptLineView& line : shellState().receiptLines())
        if (line.id == key)
            return line;
    return std::nullopt;
}

void PosShellPageState::onSelectLine(const QString& lineId) {
    if (!isAlive() || !_requirePosOperatorSession())
        return;
    setLineActionsLineId(std::nullopt);
    controller().selectLine(lineId.isEmpty() ? std::nullopt : std::optional<QString>(lineId));
}

void PosShellPageState::_adjustReceiptLineBy(const QString& receiptLineKey, double delta) {
    if (!isAlive() || !_requirePosOperatorSession())
        return;
    const std::optional<PosReceiptLineView> line = _receiptLineByKey(receiptLineKey);
    if (!line)
        return;
    const std::optional<PosOrderLineView> orderLine = _lineById(line->mutationLineId());
    if (!orderLine)
        return;
    [[maybe_unused]] auto adjusting =
        controller().adjustConsolidatedLineQuantity(orderLine->id, orderLine->quantity + delta);
}

void PosShellPageState::onIncrement(const QString& receiptLineKey) {
    _adjustReceiptLineBy(receiptLineKey, 1);
}

void PosShellPageState::onDecrement(const QString& receiptLineKey) {
    _adjustReceiptLineBy(receiptLineKey, -1);
}

void PosShellPageState::onRemove(const QString& receiptLineKey) {
    if (!isAlive() || !_requirePosOperatorSession())
        return;
    const std::optional<PosReceiptLineView> line = _receiptLineByKey(receiptLineKey);
    if (!line)
        return;
    [[maybe_unused]] auto removing = controller().removeConsolidatedReceiptLine(*line);
}

void PosShellPageState::onMultiplierKey(const QString& key) {
    if (!isAlive() || !_requirePosOperatorSession())
        return;
    controller().handleMultiplierKeypadKey(key);
}

void PosShellPageState::onToggleLineActions(const QString& receiptLineKey) {
    if (!isAlive() || !_requirePosOperatorSession())
        return;
    _toggleReceiptLineActionsRow(receiptLineKey);
}

void PosShellPageState::onQuickAction(const QString& action, const QString& receiptLineKey) {
    if (!isAlive() || !_requirePosOperatorSession())
        return;
    _handleReceiptQuickAction(action, receiptLineKey);
}

bool PosShellPageState::noteReceiptLineCount(int count) {
    // The first build only notes the count; afterwards only a growing bill scrolls.
    const bool grew = _lastReceiptLineCount && *_lastReceiptLineCount < count;
    _lastReceiptLineCount = count;
    if (grew)
        QTimer::singleShot(0, this, [this] {
            if (isAlive())
                Q_EMIT receiptScrollToEndRequested();
        });
    return grew;
}

} // namespace venquil
