#include "app/sales/pos_shell_page_state.h"

#include "app/pos_shell/multiplier_keypad.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"

#include <QPointer>

// The product tap and the customisation of a product's options.

namespace venquil {

namespace pos_shell_page_product_tap_detail {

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

} // namespace pos_shell_page_product_tap_detail

QCoro::Task<void> PosShellPageState::_handleProductTap(PosProductView productArgument,
                                                       std::optional<PosProductGridCellView> cellArgument) {
    using namespace pos_shell_page_product_tap_detail;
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

void PosShellPageState::_aanpassenMetOpties(const QString& /*receiptLineKey*/) {
    if (_requirePosOperatorSession())
        _nogNietBeschikbaar();
}

} // namespace venquil
