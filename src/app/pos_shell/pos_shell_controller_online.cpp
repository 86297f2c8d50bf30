// Online orders in the register: the handling of an accepted order, cancellations, and loading an
// order's lines into the active sale. The handling itself lives in OnlineBestellingVerwerking; the
// controller gives it its live values (tenant and location, ticket policy, cash management, number
// sources) and its return machinery.

#include "app/pos_shell/pos_shell_controller.h"
#include "core/runtime/owner_guard.h"

#include "app/online/online_bestelling_verwerking.h"
#include "app/pos_shell/receipts/pos_shell_number_sources.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/domain/catalogue/product_entry.h"
#include "core/online/online_booking_rules.h"
#include "core/online/online_order_records.h"
#include "core/repositories/device/local_receipt_config_repository.h"
#include "core/use_cases/returns/retour_op_hoofdkassa.h"
#include "core/use_cases/sales/returns/linked_retour_command.h"
#include "platform/documents_folder.h"

#include <QDir>
#include <QFileInfo>

namespace venquil {

namespace pos_shell_controller_online_detail {

// The documents folder the holder's receipt configuration was built over (its logos live in the branding
// folder below it); the platform's documents folder when that cannot be told.
QString onlineDocumentsFolder(const ReceiptConfigRepository* config) {
    // The question about a made-up logo "x" serves only to learn where logos live. If the answer
    // is /data/branding/header.png, the folder of that file is /data/branding and its cleaned ".."
    // is /data. No logo file has to exist for this, as the steps only work on the path text.
    const std::optional<QString> logo =
        config ? config->logoFilePath(QStringLiteral("x"), QStringLiteral("header")) : std::nullopt;
    if (!logo)
        return platform::applicationDocumentsFolder();
    const QDir branding = QFileInfo(*logo).dir();
    return QDir::cleanPath(branding.absoluteFilePath(QStringLiteral("..")));
}

// Treats missing, empty and blank text alike, as no value, so that callers need one test only.
// Other text comes back trimmed: "  Jan " becomes "Jan".
std::optional<QString> nietLeegOnline(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// Dresses a catalogue article as the view that addProduct takes, with the online order's unit
// price in place of a catalogue price. The amount actually charged travels separately, as
// overridePriceCents in the add options.
PosProductView onlineProductView(const ProductEntry& product, qint64 unitPriceCents) {
    PosProductView view;
    view.id = product.id;
    view.name = product.name;
    view.productRole = product.productRole;
    view.sku = product.sku;
    view.imageUrl = product.imageUrl;
    view.accentColorArgb = product.accentColorArgb;
    view.allowOpenPrice = product.allowOpenPrice;
    view.noDiscount = product.noDiscount;
    view.isWeightBased = product.isWeightBased;
    view.priceCents = unitPriceCents;
    view.sortOrder = 0;
    return view;
}

} // namespace pos_shell_controller_online_detail

std::shared_ptr<OnlineBestellingVerwerking> PosShellController::_online() {
    using namespace pos_shell_controller_online_detail;
    // Built on first use and then kept, so the online entry points below share one handling object
    // and the options are put together once.
    if (_onlineVerwerking)
        return _onlineVerwerking;
    OnlineBestellingVerwerkingOpties opties;
    // Tenant, location, ticket policy and number sources are handed over as callbacks, not as
    // values: the handling outlasts a single order and has to see what holds at the moment it
    // asks. The callbacks capture the controller itself, so they may run only while it lives.
    opties.tenantId = [this] { return _effectiveTenantId(); };
    opties.locationId = [this] { return _effectiveLocationId(); };
    opties.orderTicketPolicy = [this] { return _resolveOrderTicketPrintPolicy(); };
    // The reader is optional. Without one, cash management counts as off and the empty function is
    // not called.
    opties.cashManagementEnabled = [this] {
        return _readers.cashManagementEnabled && _readers.cashManagementEnabled();
    };
    // Unlike the callbacks around it, this is a plain value: the folder is worked out once, when
    // the handling is built, and stays the same afterwards.
    opties.documentsFolder = onlineDocumentsFolder(_deps.receiptConfig.get());
    opties.numberSources = [this] { return _numberSources(); };
    // Claiming, releasing and booking a return all run through the controller's own methods. The
    // claim and the release are tied together by retourSaleId, so the release must be given the
    // same id as the claim it undoes.
    opties.retour.claimen = [this](QString saleId, QList<LinkedRetourLineInput> lines, QString retourSaleId) {
        return _retourClaimen(std::move(saleId), std::move(lines), std::move(retourSaleId));
    };
    opties.retour.vrijgeven = [this](QString retourSaleId) {
        return _retourVrijgeven(std::move(retourSaleId));
    };
    opties.retour.boeken = [this](ExecuteLinkedRetourCommand command) {
        return _runLinkedRetourCommand(std::move(command));
    };
    _onlineVerwerking =
        std::make_shared<OnlineBestellingVerwerking>(_deps, _serviceModes, std::move(opties), &_clock, &_ids);
    return _onlineVerwerking;
}

QCoro::Task<std::optional<QString>>
PosShellController::verwerkOnlineBestellingEenmalig(OnlineOrderDetail detailArgument) {
    const OnlineOrderDetail detail = detailArgument;
    // This local shared pointer keeps the handling alive until the awaited task has ended, also if
    // the controller lets go of its own reference in the meantime. The three methods below hold it
    // for the same reason.
    const std::shared_ptr<OnlineBestellingVerwerking> online = _online();
    auto handling = online->verwerkOnlineBestellingEenmalig(detail);
    // Awaited without guard, because after the wait only locals of this frame are used. A line
    // added below that touches a member would need the guard, as the loading of lines further down
    // has it.
    const std::optional<QString> text = co_await handling;
    co_return text;
}

QCoro::Task<void> PosShellController::printOnlineOrderBonOnAccept(OnlineOrderDetail detailArgument) {
    const OnlineOrderDetail detail = detailArgument;
    const std::shared_ptr<OnlineBestellingVerwerking> online = _online();
    auto printing = online->printOnlineOrderBonOnAccept(detail);
    co_await printing;
}

QCoro::Task<std::optional<QString>>
PosShellController::verwerkGeaccepteerdeOnlineBestelling(OnlineOrderDetail detailArgument) {
    const OnlineOrderDetail detail = detailArgument;
    const std::shared_ptr<OnlineBestellingVerwerking> online = _online();
    auto handling = online->verwerkGeaccepteerdeOnlineBestelling(detail);
    const std::optional<QString> text = co_await handling;
    co_return text;
}

QCoro::Task<std::optional<QString>>
PosShellController::verwerkOnlineAnnulering(OnlineOrderDetail detailArgument) {
    const OnlineOrderDetail detail = detailArgument;
    const std::shared_ptr<OnlineBestellingVerwerking> online = _online();
    auto handling = online->verwerkOnlineAnnulering(detail);
    const std::optional<QString> text = co_await handling;
    co_return text;
}

// Adds the lines one by one through addProduct, the road of an ordinary tap, and then sets the
// discount, the customer name and the origin on the resulting bill. There is no rollback: a
// refused line is counted as skipped and the lines before it stay. The two counters together equal
// the number of lines given.
QCoro::Task<PosOnlineLaadResultaat> PosShellController::loadOnlineOrderIntoActiveSale(
    QList<PosOnlineLaadRegel> linesArgument, std::optional<QString> customerNameArgument,
    qint64 discountCents, std::optional<QString> onlineOrderIdArgument,
    QList<OnlineOrderLine> onlineLinesArgument) {
    using namespace pos_shell_controller_online_detail;
    const QList<PosOnlineLaadRegel> lines = linesArgument;
    const std::optional<QString> customerName = customerNameArgument;
    const std::optional<QString> onlineOrderId = onlineOrderIdArgument;
    const QList<OnlineOrderLine> onlineLines = onlineLinesArgument;
    const std::shared_ptr<OnlineBestellingVerwerking> online = _online();

    // The ids are gathered in line order, and the loop below reads products by the same index. The
    // answer therefore needs one entry per line, empty for an article that cannot be used;
    // dropping entries would shift articles onto the wrong lines.
    QStringList productIds;
    for (const PosOnlineLaadRegel& line : lines)
        productIds.append(line.productId);
    auto reading = online->bruikbareArtikelen(productIds);
    const std::vector<std::optional<ProductEntry>> products = co_await guard(this, reading);

    PosOnlineLaadResultaat result;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const PosOnlineLaadRegel& line = lines[index];
        const std::optional<ProductEntry>& product = products[static_cast<size_t>(index)];
        if (!product) {
            ++result.overgeslagen;
            continue;
        }
        // Order lines are matched to the lines to load by position. That list may be shorter or
        // empty; a line without a partner is loaded at its unit price and without options.
        const std::optional<OnlineRegelSplitsing> split =
            index < onlineLines.size() ? splitsOnlineRegel(onlineLines[index]) : std::nullopt;
        PosAddProductOptions options;
        options.quantity = static_cast<int>(line.quantity);
        // With a split, only the base price goes on the product line, since the options follow as
        // lines with prices of their own. A base of 1000 with one choice of 200 gives 1200;
        // putting the full 1200 on the product would charge the option twice.
        options.overridePriceCents = split ? split->basisPrijsCents : line.unitPriceCents;
        if (split) {
            auto choosing = online->onlineOptiesAlsKeuzes(split->opties);
            options.customizations = co_await guard(this, choosing);
        }
        // addProduct returns nothing, so success has to be read from the state afterwards.
        // Awaiting it before the next line also keeps the outcomes of two lines apart.
        auto adding = addProduct(onlineProductView(*product, line.unitPriceCents), options);
        co_await guard(this, adding);
        // A line the register refused (its error is on the screen) is not counted as loaded.
        if (_state.errorMessage() || !_state.activeOrderId())
            ++result.overgeslagen;
        else
            ++result.geladen;
    }

    // The order's discount goes as one amount on the last receipt line. The list is read only now,
    // because the additions above rebuild the receipt lines and an earlier copy would be out of
    // date.
    if (discountCents > 0 && !_state.receiptLines().isEmpty()) {
        auto discounting = addReceiptLineDiscountGrossCents(discountCents, _state.receiptLines().last());
        co_await guard(this, discounting);
    }
    // A blank name is no reason to overwrite: the name already on the bill then stays.
    if (const std::optional<QString> naam = nietLeegOnline(customerName)) {
        auto naming = setOrderCustomerName(*naam);
        co_await guard(this, naming);
    }
    // The order id comes from the state, since the first addProduct may have created the order. If
    // no line was loaded, the order is not marked as a webshop order. The external id and its
    // "online" label are given together or not at all.
    if (result.geladen > 0 && _state.activeOrderId()) {
        const std::optional<QString> externalId = nietLeegOnline(onlineOrderId);
        auto marking = online->werkOrderHerkomstBij(
            *_state.activeOrderId(), QStringLiteral("webshop"), std::nullopt, externalId,
            externalId ? std::optional<QString>(QStringLiteral("online")) : std::nullopt);
        co_await guard(this, marking);
    }
    co_return result;
}

} // namespace venquil
