/*
 * Adds a catalogue product to an open order as a line without a parent, after settling its price
 * and tax. The flow is seller check, signed quantity, name, open order, ownership gate, product,
 * price, tax rate and total, and a refusal at any step returns before the line is created. A
 * deposit article follows the same path but skips the tax rate and is held to its own sign rules.
 * The audit snapshot records how the price was chosen as well as the amounts.
 */
#include "core/use_cases/sales/orders/add_product_to_order_command.h"

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/domain/sales/statiegeld_regel.h"
#include "core/domain/sales/tax_amount_math.h"
#include "core/domain/validation/modifier_prompt_validator.h"
#include "core/domain/validation/order_line_validator.h"
#include "core/repositories/catalogue/product_price_repository.h"
#include "core/repositories/catalogue/product_repository.h"
#include "core/repositories/catalogue/tax_rate_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/runtime/pos_sale_mutation_actor_guard.h"
#include "core/use_cases/sales/orders/order_command_support.h"
#include "core/use_cases/sales/orders/order_ownership_gate.h"

namespace venquil {

namespace {

ValidationIssue addProductToOrderIssue(const char* code, const QString& message) {
    return ValidationIssue{QString::fromLatin1(code), message};
}

CommandResult<QString> refuseAddProduct(const char* code, const QString& message) {
    return orderCommandFailure<QString>(addProductToOrderIssue(code, message));
}

// The fixed price of the sales channel, when the channel has one and the product sets it.
std::optional<qint64> channelPriceCents(SalesChannel channel, const ProductEntry& product) {
    // The switch has no default label, so a compiler that warns about unhandled enum values can
    // point here when a channel is added. Channels without a fixed price leave through the final
    // return and get their price from the resolver.
    switch (channel) {
    case SalesChannel::webshop:
        return product.onlinePriceCents;
    case SalesChannel::kiosk:
        return product.kioskPriceCents;
    case SalesChannel::pos:
    case SalesChannel::handheld:
        break;
    }
    return std::nullopt;
}

} // namespace

CommandResult<QString> AddProductToOrderCommandExecutor::execute(const AddProductToOrderCommand& command) {
    const CommandMetadata& metadata = command.metadata;
    if (auto refused = PosSaleMutationActorGuard::checkSellerActor(metadata))
        return orderCommandFailure<QString>(*refused);

    // The signed result is used for the rest of the method: a command quantity of 3 with isReturn
    // gives -3, which makes the total of a positive price negative.
    const LineQuantityCheck quantityCheck = signedLineQuantity(command.quantity, command.isReturn);
    if (const auto* refused = std::get_if<ValidationIssue>(&quantityCheck))
        return orderCommandFailure<QString>(*refused);
    const double quantity = std::get<double>(quantityCheck);

    if (auto refused =
            ModifierPromptValidator::validateRequiredName(command.name, QStringLiteral("Order line")))
        return orderCommandFailure<QString>(*refused);

    OrderFoundationRepository orders(_database);
    OpenOrderCheck openCheck = loadOpenOrder(orders, command.orderId, kOrderNotOpenForArticlesMessage());
    if (const auto* refused = std::get_if<ValidationIssue>(&openCheck))
        return orderCommandFailure<QString>(*refused);

    AuditRepository audit(_database);
    OrderOwnershipGateResult gate = OrderOwnershipGate::prepareForMutation(
        audit, metadata, std::get<OrderFoundationEntry>(openCheck), orders, _ids);
    if (gate.denial)
        return orderCommandFailure<QString>(*gate.denial);
    const OrderFoundationEntry& order = gate.order;

    const auto product = ProductRepository(_database).findById(command.productId);
    if (!product)
        return refuseAddProduct("validation.related_record_not_found", QStringLiteral("Product not found."));
    if (!product->isActive || product->deletedAt)
        return refuseAddProduct("validation.related_record_inactive",
                                QStringLiteral("Dit artikel is niet meer actief."));
    // Refused by product type before any price is resolved, so an override price does not get
    // round it.
    if (product->productType == QLatin1String("gift_card"))
        return refuseAddProduct(
            "validation.gift_card_article_deprecated",
            QStringLiteral("Kadobon niet meer als artikel verkopen — gebruik Acties → Kadobon uitgeven."));

    // Three sources in order of precedence: a price given in the command, the fixed price of the
    // channel, then the price resolver. The first two are tested for presence and not for value,
    // so a price of 0 is used and does not fall through to the next source.
    ResolvedProductPrice price;
    if (command.overridePriceCents) {
        // No price record is involved, so the record id is left blank and no fallback is reported.
        // The requested and resolved types are the same text.
        price = {*command.overridePriceCents, QStringLiteral("open"), QString(), false,
                 QStringLiteral("open")};
    } else if (const auto channelPrice = channelPriceCents(command.salesChannel, *product)) {
        const QString channelName = toString(command.salesChannel);
        price = {*channelPrice, channelName, QString(), false, channelName};
    } else {
        ProductPriceRepository prices(_database);
        try {
            // A missing price key is passed as an empty text. The moment handed over is the
            // creation time of the command, not the current clock, which matters when a command is
            // executed later than it was made.
            price = _resolver.resolveProductPrice(command.priceKey.value_or(QString()), prices, product->id,
                                                  metadata.createdAt);
        } catch (const ProductPriceStateError& error) {
            const QString text = QString::fromUtf8(error.what());
            // The kinds of failure are told apart by searching the exception text for this code,
            // so the text the resolver throws is part of the contract. A different text ends up as
            // an invalid state, with the message passed on unchanged.
            if (text.contains(QLatin1String("validation.related_record_not_found")))
                return refuseAddProduct("validation.related_record_not_found",
                                        QStringLiteral("No active product price found."));
            return refuseAddProduct("validation.invalid_state", text);
        }
    }

    const bool isDeposit = isStatiegeldArtikelType(product->productType);
    const QString lineType = isDeposit ? QStringLiteral("deposit") : QStringLiteral("product");
    if (auto refused = OrderLineValidator::validateLineType(lineType))
        return orderCommandFailure<QString>(*refused);

    // Deposits are exempt because their price may itself be negative.
    if (!isDeposit && price.unitPriceCents < 0)
        return refuseAddProduct("validation.invalid_amount",
                                QStringLiteral("unitPriceCents must be >= 0 for product/modifier lines."));

    // These starting values are the ones a deposit keeps: a rate of 0 that counts as included, so
    // nothing is taken out of its price as tax.
    qint64 basisPoints = 0;
    bool includesTax = true;
    if (!isDeposit) {
        const auto rate = TaxRateRepository(_database).findById(product->taxRateId);
        if (!rate)
            return refuseAddProduct("validation.related_record_not_found",
                                    QStringLiteral("BTW-tarief niet gevonden."));
        if (!rate->isActive || rate->deletedAt)
            return refuseAddProduct("validation.related_record_inactive",
                                    QStringLiteral("BTW-tarief is inactief."));
        basisPoints = rate->rateBps;
        includesTax = rate->priceIncludesTax;
    }

    const qint64 totalCents = TaxAmountMath::netLineTotalCentsFromCatalogUnit(
        price.unitPriceCents, includesTax, basisPoints, quantity);
    // A deposit on its own must total 0 or less, whether or not it is a return. A deposit price of
    // -25 with a quantity of 2 totals -50 and passes; as a return the quantity is -2, the total is
    // 50 and it is refused.
    if (command.isReturn || isDeposit) {
        if (totalCents > 0)
            return refuseAddProduct("validation.invalid_amount",
                                    QStringLiteral("Return line totals must not be positive."));
    } else if (totalCents < 0) {
        return refuseAddProduct("validation.invalid_amount",
                                QStringLiteral("totalCents must be >= 0 in Stage 3A."));
    }

    OrderLineEntry line = newOrderLine(command.lineId, order, metadata);
    line.productId = product->id;
    line.lineType = lineType;
    // The line keeps the name given in the command, which may differ from the name in the
    // catalogue.
    line.name = command.name;
    line.quantity = quantity;
    line.unitPriceCents = price.unitPriceCents;
    line.totalCents = totalCents;
    // For a deposit the tax fields and revenue group of the line are not filled in, although the
    // snapshot below does record a rate of 0.
    if (!isDeposit) {
        line.taxRateId = product->taxRateId;
        line.taxRatePercentBasisPoints = basisPoints;
        line.revenueGroupId = product->revenueGroupId;
    }
    line.appliedProductPriceId = price.productPriceId;
    line.appliedPriceType = price.resolvedPriceType;
    line.isWeightLine = product->isWeightBased;
    OrderLineRepository(_database).create(line);

    Json snapshot = Json::object();
    snapshot["orderId"] = order.id;
    snapshot["productId"] = product->id;
    snapshot["parentOrderLineId"] = nullptr;
    snapshot["lineType"] = lineType;
    snapshot["name"] = command.name;
    snapshot["quantity"] = quantity;
    snapshot["unitPriceCents"] = price.unitPriceCents;
    snapshot["catalogUnitPriceCents"] = price.unitPriceCents;
    snapshot["taxPriceIncludesTax"] = includesTax;
    snapshot["taxRatePercentBasisPoints"] = basisPoints;
    snapshot["priceDeltaCents"] = nullptr;
    snapshot["totalCents"] = totalCents;
    // Requested and resolved type are both kept, so the audit shows when the resolver settled on
    // another type than the one asked for.
    snapshot["requestedPriceType"] = price.requestedPriceType;
    snapshot["resolvedPriceType"] = price.resolvedPriceType;
    snapshot["productPriceId"] = price.productPriceId;
    snapshot["fallbackUsed"] = price.fallbackUsed;
    snapshot["appliedProductPriceId"] = price.productPriceId;
    snapshot["appliedPriceType"] = price.resolvedPriceType;
    appendOrderLineAudit(audit, _ids, QStringLiteral("order_line.added"), metadata, line,
                         std::move(snapshot));
    return CommandResult<QString>::success(command.lineId);
}

} // namespace venquil
