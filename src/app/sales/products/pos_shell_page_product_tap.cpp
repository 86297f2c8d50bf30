/*
 * Takes a tapped product through every question that must be answered before it reaches the bill,
 * and lets the options of an existing bill line be chosen anew. A tap first settles an open
 * checkout result, stock reporting and the stock check, then asks weight or price, loads the
 * options and shows the overlay if there is something to choose. Both flows share the refusal
 * check and the overlay. They are coroutines on the page, which can go away during any wait, so
 * they test a QPointer and isAlive() before touching it again.
 */
#include "app/sales/page/pos_shell_page_state.h"
#include "core/runtime/owner_guard.h"

#include "app/controls/input/pos_ask_input_dialog.h"
#include "app/controls/input/pos_input_dialogs.h"
#include "app/pos_shell/catalogue/voorraad_standen.h"
#include "app/pos_shell/multiplier_keypad.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/checkout/pos_checkout_flow.h"
#include "app/sales/page/pos_page_dialogs.h"
#include "app/sales/products/pos_customisation_overlay_model.h"
#include "app/sales/products/pos_customisation_rules.h"
#include "app/sales/products/pos_stock_gate.h"
#include "core/use_cases/sales/orders/product_customization_query.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_providers.h"

#include <QPointer>
#include <QQuickItem>

#include <cmath>

// The product tap and the customisation of a product's options, also of a bill line already rung up.

namespace venquil {

namespace pos_shell_page_product_tap_detail {

// The price mode of an option added from the grid: the cell's own (trimmed), else "product_price".
QString modifierPriceModeOf(const std::optional<PosProductGridCellView>& cell) {
    if (cell && cell->modifierPriceMode) {
        const QString mode = cell->modifierPriceMode->trimmed();
        // A mode of only spaces counts as not set, so the caller never gets an empty text.
        if (!mode.isEmpty())
            return mode;
    }
    return QStringLiteral("product_price");
}

// Products that may act as an option and never stand on the main grid.
bool isOptionRole(const QString& role) {
    return role == QLatin1String("condiment") || role == QLatin1String("hidden");
}

// Read once per flow: a stock change while a dialog is open does not change an answer already given.
struct ProductTapStockView {
    bool kiosk = false;
    PosVoorraadKaart standen;
    bool soldOutBlocked = false;
};

// A kiosk blocks sold-out items whatever the setting says; at a staffed till the setting decides.
ProductTapStockView productTapStockViewOf(const PosShellPageState& page) {
    ProductTapStockView view;
    view.kiosk = page._isKioskModus();
    view.standen = page.session()->voorraadStanden().standen();
    view.soldOutBlocked = view.kiosk || !page._uitverkochtTochVerkopen();
    return view;
}

QString helaasOpTekst(const QString& name) {
    return name + QStringLiteral(" is helaas op.");
}

// The quantity a changed bill line is added again with: 1 for a weighed line, else its quantity rounded
// (halves away from zero).
int readdQuantityOf(const PosReceiptLineView& line) {
    if (line.isWeightLine)
        return 1;
    return static_cast<int>(std::round(line.quantity));
}

// The refusal of a product whose required option group has only sold-out options, when those are blocked:
// the kiosk notice or the sold-out dialog (awaited). True when refused.
QCoro::Task<bool> refuseUnsatisfiableOptions(QPointer<PosShellPageState> page, PosProductView productArgument,
                                             std::shared_ptr<const ProductCustomizationDto> options) {
    const PosProductView product = productArgument;
    const std::shared_ptr<const ProductCustomizationDto> customization = options;
    // A page that is gone counts as refused, so the caller stops instead of going on to the
    // overlay.
    if (!page || !page->isAlive())
        co_return true;
    const ProductTapStockView stock = productTapStockViewOf(*page);
    // When sold-out options may still be sold, a required group can be met after all, and the
    // overlay asks for confirmation per option instead.
    if (!stock.soldOutBlocked || !verplichteGroepOp(*customization, stock.standen))
        co_return false;
    // The kiosk gets a notice that is not waited for; elsewhere the flow stays here until the
    // dialog is closed.
    if (stock.kiosk) {
        page->_meldKioskOp(product.name);
        co_return true;
    }
    auto telling = page->_askProductTap(QStringLiteral("soldOut"),
                                        {{QStringLiteral("text"), helaasOpTekst(product.name)}});
    co_await telling;
    co_return true;
}

// Opens the overlay for the product with the stock states of this moment; the option lines, or none.
QCoro::Task<std::optional<QList<ProductCustomizationSelectionInput>>>
showProductCustomizationOverlay(QPointer<PosShellPageState> page, PosProductView productArgument,
                                std::shared_ptr<const ProductCustomizationDto> options,
                                QString confirmLabelArgument,
                                std::optional<ProductCustomizationSelectionState> initial) {
    if (!page || !page->isAlive())
        co_return std::nullopt;
    // Stock is read again here and not passed on from the refusal check, since a dialog may have
    // been open in between.
    const ProductTapStockView stock = productTapStockViewOf(*page);
    PosCustomisationRequest request;
    request.product = productArgument;
    request.options = options;
    request.kiosk = stock.kiosk;
    request.tileVisualMode = page->session()->settings().posProductTileVisualMode();
    request.standen = stock.standen;
    // Three cases: a kiosk sends only its own flag, a till that blocks sold-out options sends
    // soldOutClosed, and a till that allows them sends neither but gets the confirmation callback
    // below.
    request.soldOutClosed = stock.soldOutBlocked && !stock.kiosk;
    request.confirmLabel = confirmLabelArgument;
    request.initialSelections = initial;
    if (!stock.soldOutBlocked) {
        request.soldOutConfirmation = [page](QString optionName) -> QCoro::Task<bool> {
            // The captures live in the lambda object, not in the coroutine. Copying them to locals
            // before the first wait keeps them valid if the request holding the lambda is
            // destroyed while the question is open.
            const QString name = optionName;
            const QPointer<PosShellPageState> asker = page;
            if (!asker || !asker->isAlive())
                co_return false;
            auto asking = asker->_askProductTap(
                QStringLiteral("confirmSoldOut"),
                {{QStringLiteral("text"), voorraadTochVerkopenVraag(name)}, {QStringLiteral("name"), name}});
            const QVariant answer = co_await asking;
            co_return answer.toBool();
        };
    }
    // Paired with popModal after the wait, which runs for a cancelled overlay too; an extra return
    // between the two would leave the page counted as modal.
    page->pushModal();
    auto showing = page->customisationOverlay().show(std::move(request));
    std::optional<QList<ProductCustomizationSelectionInput>> chosen = co_await showing;
    if (page)
        page->popModal();
    // None means cancelled, while an empty list is a confirmed choice without options; callers
    // depend on that difference.
    co_return chosen;
}

} // namespace pos_shell_page_product_tap_detail

QObject* PosShellPageState::customisationOverlayObject() const {
    return &customisationOverlay();
}

// Made on first use and kept, so the object handed out by customisationOverlayObject and the one
// the tap flow shows are the same. The static_cast relies on the field holding no other type.
PosCustomisationOverlayModel& PosShellPageState::customisationOverlay() const {
    if (!_customisationOverlay)
        _customisationOverlay = new PosCustomisationOverlayModel(const_cast<PosShellPageState*>(this));
    return *static_cast<PosCustomisationOverlayModel*>(_customisationOverlay);
}

void PosShellPageState::_setProductTapDialogHost(QObject* item) {
    _productTapDialogHost = item;
}

QCoro::Task<QVariant> PosShellPageState::_askProductTap(QString kindArgument, QVariantMap optionsArgument) {
    using namespace pos_shell_page_product_tap_detail;
    const QString kind = kindArgument;
    const QVariantMap options = optionsArgument;
    // An installed asker replaces all the dialogs, for every kind. The page is not used after this
    // wait, so it needs no check.
    if (_productTapAsker) {
        auto answering = _productTapAsker(kind, options);
        const QVariant answer = co_await answering;
        co_return answer;
    }
    const QPointer<PosShellPageState> self(this);
    if (kind == QLatin1String("soldOut")) {
        auto telling = meldUitverkocht(options.value(QStringLiteral("text")).toString());
        co_await guard(this, telling);
        co_return QVariant(false);
    }
    if (kind == QLatin1String("confirmSoldOut")) {
        auto asking = bevestigUitverkochtVerkopen(options.value(QStringLiteral("name")).toString());
        const bool confirmed = co_await guard(this, asking);
        co_return QVariant(confirmed);
    }
    // Any kind other than weight ends up as a price prompt, so a new kind needs its own branch
    // above this line.
    const PosInputDialogs::Kind dialogKind =
        kind == QLatin1String("weight") ? PosInputDialogs::Kind::weight : PosInputDialogs::Kind::price;
    pushModal();
    auto asking = askPosInputDialog(
        dialogKind, options, QPointer<QQuickItem>(qobject_cast<QQuickItem*>(_productTapDialogHost.data())));
    const QVariant answer = co_await guard(this, asking);
    // The page may have been destroyed while the prompt was open; the answer is a local and can
    // still be returned.
    if (self)
        self->popModal();
    co_return answer;
}

// The order of steps matters: each one can end the tap, and the product is added only at the very
// end, so a cancelled question leaves the bill as it was. The cell is present for a tap on a
// manually arranged grid and absent for one from the search results.
QCoro::Task<void> PosShellPageState::_handleProductTap(PosProductView productArgument,
                                                       std::optional<PosProductGridCellView> cellArgument) {
    using namespace pos_shell_page_product_tap_detail;
    const PosProductView product = productArgument;
    const std::optional<PosProductGridCellView> manualGridCell = cellArgument;
    if (!isAlive() || !_requirePosOperatorSession())
        co_return;
    const QPointer<PosShellPageState> self(this);
    // A tap for the next sale while the last one's result is still shown (held by "Print bon"): the result
    // ends first, then the product counts for a new bill.
    if (_checkoutPanelOpen && shellState().checkoutResultVisible()) {
        // A result that may not be dismissed yet swallows the tap; the product is not remembered
        // for later.
        if (!checkoutDismissAllowed(shellState()))
            co_return;
        // Finishing is started before the panel closes and awaited after it, so the panel does not
        // stay up during the wait.
        auto finishing = controller().finishCheckoutResult();
        _closeCheckoutPanel();
        co_await guard(this, finishing);
        if (!self || !isAlive())
            co_return;
    }
    // Comes before the stock check, so that a product already marked sold out can still be
    // reported on.
    if (_voorraadMeldModus) {
        // Stock-report mode reports the product's stock; nothing is sold.
        auto reporting = _meldVoorraadVoor(product);
        co_await reporting;
        co_return;
    }
    auto gating = _voorraadStaatAanslaanToe(product);
    const bool allowed = co_await guard(this, gating);
    if (!self || !isAlive() || !allowed)
        co_return;
    PosShellController& shell = controller();

    // A modifier tile is added with the cell's price and mode and skips the weight, price and
    // option questions. It also leaves a typed quantity untouched, since that is read further
    // down.
    if (manualGridCell && manualGridCell->isModifierGridTile()) {
        auto adding = shell.addModifierFromManualProductGrid(manualGridCell->modifierOverridePriceCents,
                                                             modifierPriceModeOf(manualGridCell), product);
        co_await adding;
        co_return;
    }
    // Such a product can still arrive here through the search, then without a cell: the price is
    // none and the mode "product_price".
    if (isOptionRole(product.productRole)) {
        // The controller puts the option under the selected bill line.
        const std::optional<qint64> price =
            manualGridCell ? manualGridCell->modifierOverridePriceCents : std::nullopt;
        auto adding =
            shell.addModifierFromManualProductGrid(price, modifierPriceModeOf(manualGridCell), product);
        co_await adding;
        co_return;
    }

    PosAddProductOptions options;
    if (product.isWeightBased) {
        // A typed multiplier means nothing for a weighed article.
        shell.handleMultiplierKeypadKey(QStringLiteral("CLEAR"));
        auto asking = _askProductTap(QStringLiteral("weight"), {});
        const QVariant grams = co_await guard(this, asking);
        if (!self || !isAlive() || !grams.isValid())
            co_return;
        // The prompt answers in grams and the bill line counts in kilograms: 250 becomes 0.25.
        options.weightQuantityKg = grams.toDouble() / 1000.0;
    } else if (product.allowOpenPrice) {
        // In multiply mode the typed number stays a quantity and the price is asked: 3 and the
        // multiply key, then a price, gives three pieces at that price.
        if (!shell.currentPendingQuantity().trimmed().isEmpty() && !shell.currentIsMultiplyMode()) {
            // Digits typed without the multiply key are the price, in cents; the keypad is then empty.
            options.overridePriceCents = multiplierOpenPriceCents(multiplierKeypadOf(shell.state()));
            // Must follow the line above, which reads the price from the keypad state that this
            // key empties.
            shell.handleMultiplierKeypadKey(QStringLiteral("CLEAR"));
        } else {
            auto asking = _askProductTap(QStringLiteral("price"),
                                         {{QStringLiteral("allowZero"), false},
                                          {QStringLiteral("confirmLabel"), QStringLiteral("OK")}});
            const QVariant cents = co_await guard(this, asking);
            if (!self || !isAlive() || !cents.isValid())
                co_return;
            options.overridePriceCents = cents.toLongLong();
        }
    }
    // Read only after the weight and price questions, so cancelling one of those returns before
    // the typed quantity is taken.
    options.quantity = static_cast<int>(shell.consumePendingQuantity());

    // Wrapped so that a failed load comes back as a value to test instead of an exception leaving
    // the flow. The captured references stay valid during the wait, as both are bound in this
    // coroutine's own frame.
    auto loading = asOutcome([&shell, &product] { return shell.loadProductCustomization(product.id); });
    const TaskOutcome<ProductCustomizationDto> loaded = co_await guard(this, loading);
    if (!self || !isAlive())
        co_return;
    if (!loaded) {
        // Never sold without the options it may require.
        _toonMelding(PosPageNotice{QStringLiteral("Opties van ") + product.name +
                                       QStringLiteral(" konden niet worden geladen."),
                                   4000, QStringLiteral("error")});
        co_return;
    }
    // Shared and const, because the refusal check and the overlay request both hold on to it
    // across waits.
    const auto customization = std::make_shared<const ProductCustomizationDto>(loaded.value());
    if (!customization->promptGroups.empty()) {
        // Checked before the overlay opens, as a required group with nothing left to choose could
        // never be completed there.
        auto refusing = refuseUnsatisfiableOptions(self, product, customization);
        const bool refused = co_await guard(this, refusing);
        if (!self || !isAlive() || refused)
            co_return;
        auto showing = showProductCustomizationOverlay(self, product, customization,
                                                       QStringLiteral("Toevoegen"), std::nullopt);
        const std::optional<QList<ProductCustomizationSelectionInput>> chosen = co_await guard(this, showing);
        // Only a cancelled overlay stops here; an empty list goes on and adds the product without
        // options.
        if (!self || !isAlive() || !chosen)
            co_return;
        options.customizations = *chosen;
    } else if (!customization->modifiers.empty()) {
        // There is nothing to ask, so the selections are collected from an empty choice and no
        // overlay appears.
        options.customizations = collectCustomizationSelections(*customization, {});
    }
    auto adding = controller().addProduct(product, options);
    co_await adding;
}

// Starts the change without waiting for it. The actions of the line are closed only after a real
// change; after a cancel or an error they stay open for another try.
void PosShellPageState::_aanpassenMetOpties(const QString& receiptLineKey) {
    if (!isAlive())
        return;
    // The lambda captures nothing and gets the page and key as parameters, which are copied into
    // the coroutine frame; captures would be gone once this statement ends and the lambda object
    // with it.
    [[maybe_unused]] auto running = [](QPointer<PosShellPageState> self, QString key) -> QCoro::Task<void> {
        auto changing = self->_aanpassenMetOptiesFlow(key);
        const bool changed = co_await changing;
        if (changed && self && self->isAlive())
            self->setLineActionsLineId(std::nullopt);
    }(QPointer<PosShellPageState>(this), receiptLineKey);
}

// Goes from the bill line's id to its order line, from there to the product, and then follows the
// same load, refusal and overlay steps as a tap. True only when the controller reports a change;
// every other way out gives false.
QCoro::Task<bool> PosShellPageState::_aanpassenMetOptiesFlow(QString receiptLineKeyArgument) {
    using namespace pos_shell_page_product_tap_detail;
    const QString key = receiptLineKeyArgument;
    const QPointer<PosShellPageState> self(this);
    if (!isAlive())
        co_return false;
    std::optional<PosReceiptLineView> line;
    for (const PosReceiptLineView& view : shellState().receiptLines())
        if (view.id == key)
            line = view;
    const std::optional<PosOrderLineView> orderLine = line ? _lineById(line->mutationLineId()) : std::nullopt;
    std::optional<PosProductView> product;
    if (orderLine && orderLine->productId)
        for (const PosProductView& candidate : shellState().products())
            if (candidate.id == *orderLine->productId)
                product = candidate;
    // Also reached when the order line has no product id or the product has left the catalogue,
    // since its options could then not be looked up.
    if (!line || !product) {
        _toonMelding(
            PosPageNotice{QStringLiteral("Artikel niet gevonden — mogelijk gewijzigd of verwijderd."), 4000});
        co_return false;
    }
    // Copies, because the bill and the catalogue may change during the waits that follow.
    const PosProductView found = *product;
    const PosReceiptLineView receiptLine = *line;
    auto loading = asOutcome([this, &found] { return controller().loadProductCustomization(found.id); });
    const TaskOutcome<ProductCustomizationDto> loaded = co_await guard(this, loading);
    if (!self || !isAlive())
        co_return false;
    if (!loaded) {
        _toonMelding(PosPageNotice{QStringLiteral("Opties van ") + found.name +
                                       QStringLiteral(" konden niet worden geladen."),
                                   4000, QStringLiteral("error")});
        co_return false;
    }
    const auto customization = std::make_shared<const ProductCustomizationDto>(loaded.value());
    // Turns the option lines now under the bill line back into a selection, so the overlay opens
    // with the present choice instead of an empty one.
    const ProductCustomizationSelectionState initial =
        buildInitialSelectionFromChildLines(*customization, receiptLine.children);
    auto refusing = refuseUnsatisfiableOptions(self, found, customization);
    const bool refused = co_await guard(this, refusing);
    if (!self || !isAlive() || refused)
        co_return false;
    auto showing =
        showProductCustomizationOverlay(self, found, customization, QStringLiteral("Bijwerken"), initial);
    const std::optional<QList<ProductCustomizationSelectionInput>> chosen = co_await guard(this, showing);
    if (!self || !isAlive() || !chosen)
        co_return false;
    // Only the option lines change; price, quantity, notes and discounts stay with the line.
    auto changing = controller().changeReceiptLineOptions(receiptLine, *chosen);
    // The page is not used after this wait; the caller checks it again before closing the line
    // actions.
    const bool changed = co_await changing;
    co_return changed;
}

} // namespace venquil
