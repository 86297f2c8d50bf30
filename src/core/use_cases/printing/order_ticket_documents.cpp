/*
 * Turns order lines into "order_ticket" print documents, one per print target. handOff drives the
 * work: it collects the lines, looks up their print categories, groups them by target, then sorts
 * each group, builds its payload and puts it in the print queue. The routing mode of the policy
 * decides the targets: per article, per group, or by revenue group for other values. Throughout, a
 * line without a parent is routed on its own account and a child line follows its parent.
 * Additions and cancellations bring their own lines, while other calls can have them read from the
 * order.
 */
#include "core/use_cases/printing/order_ticket_documents.h"

#include "core/database/app_database.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/printing/print_category_repository.h"
#include "core/repositories/printing/print_document_enqueue.h"
#include "core/repositories/printing/product_print_routing_repository.h"

#include <cmath>
#include <set>

namespace venquil {

namespace {

// Both defaults are compared in buildTicketPayload, which leaves a style out of the payload when
// it equals its default. A reader of the payload must therefore assume the same values.
const QString& kDefaultArticleStyle() {
    static const QString value = QStringLiteral("dubbel_breed_dubbel_hoog_vet");
    return value;
}
const QString& kDefaultHighlightStyle() {
    static const QString value = QStringLiteral("geen");
    return value;
}

// Writes an explicit null, so the member is present in the JSON even without a value.
Json orderTicketDocumentsTextOrNull(const std::optional<QString>& value) {
    return value ? Json(*value) : Json(nullptr);
}

bool isTopLevel(const OrderLineEntry& line) {
    return !line.parentOrderLineId.has_value();
}

// Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, so a negated amount
// rounds to the mirror image of the original.
qint64 roundHalfAway(double value) {
    return static_cast<qint64>(std::llround(value));
}

OrderTicketRoutingException routingError(const QString& message) {
    return OrderTicketRoutingException(
        ValidationIssue{QStringLiteral("print.order_ticket_target_missing"), message});
}

// The distinct product ids of the lines, in order of first appearance.
QStringList distinctProductIds(const std::vector<OrderLineEntry>& lines) {
    QStringList ids;
    for (const auto& line : lines)
        if (line.productId && !ids.contains(*line.productId))
            ids << *line.productId;
    return ids;
}

Json lineObject(const OrderLineEntry& line, const CategoryByProductId& categories) {
    Json object = Json::object();
    object["id"] = line.id;
    object["parentOrderLineId"] = orderTicketDocumentsTextOrNull(line.parentOrderLineId);
    object["productId"] = orderTicketDocumentsTextOrNull(line.productId);
    object["name"] = line.name;
    object["lineType"] = line.lineType;
    object["quantity"] = line.quantity;
    object["unitPriceCents"] = line.unitPriceCents;
    object["totalCents"] = line.totalCents;
    // Computed from quantity and unit price and independent of the stored line total: 0.125 at 100
    // cents is 12.5, which becomes 13.
    object["grossTotalCents"] = roundHalfAway(line.quantity * static_cast<double>(line.unitPriceCents));
    if (line.reasonText && !line.reasonText->isEmpty())
        object["reasonText"] = *line.reasonText;
    object["revenueGroupId"] = orderTicketDocumentsTextOrNull(line.revenueGroupId);
    object["appliedProductPriceId"] = orderTicketDocumentsTextOrNull(line.appliedProductPriceId);
    object["appliedPriceType"] = orderTicketDocumentsTextOrNull(line.appliedPriceType);
    object["isWeightLine"] = line.isWeightLine;
    // A child line gets no category name, even when its own product has one in the lookup; on the
    // ticket it belongs to its parent.
    if (isTopLevel(line) && line.productId) {
        const auto found = categories.find(*line.productId);
        if (found != categories.end())
            object["printCategoryName"] = found->second.name;
    }
    return object;
}

} // namespace

OrderTicketPrintDocumentService::OrderTicketPrintDocumentService(AppDatabase& database, IdSource& ids,
                                                                 ServiceModeLookup serviceModeFor)
    : _database(database), _ids(ids), _serviceModeFor(std::move(serviceModeFor)) {}

QStringList OrderTicketPrintDocumentService::createOrderTickets(const OrderTicketRequest& request) {
    return createTickets(request);
}

OrderTicketHandOff OrderTicketPrintDocumentService::handOffOrderTickets(const OrderTicketRequest& request) {
    return handOff(request);
}

QStringList OrderTicketPrintDocumentService::createBijboekingTickets(
    const std::optional<QString>& deviceLabel, const CommandMetadata& metadata,
    const std::optional<QString>& operatorDisplayName, const OrderFoundationEntry& order,
    const std::optional<QString>& orderNumber, const OrderTicketPrintPolicy& policy,
    const std::vector<OrderLineEntry>& lines, const std::optional<QString>& tableNumber) {
    if (lines.empty())
        return {};
    OrderTicketCall call;
    call.deviceLabel = deviceLabel;
    call.metadata = metadata;
    call.operatorDisplayName = operatorDisplayName;
    call.order = order;
    call.orderNumber = orderNumber;
    call.policy = policy;
    call.trigger = QStringLiteral("bijboeking");
    // An added line without a print target is left off the tickets. Without this flag
    // groupByTarget would throw and no ticket of the call would be made.
    call.skipUntargetedLines = true;
    call.tableNumber = tableNumber;
    // Makes linesOf use these lines as they are, so lines already on the order are not printed
    // again.
    call.regelsOverride = lines;
    return createTickets(call);
}

QStringList OrderTicketPrintDocumentService::createAnnuleringTickets(
    const std::optional<QString>& deviceLabel, const CommandMetadata& metadata,
    const std::optional<QString>& operatorDisplayName, const OrderFoundationEntry& order,
    const std::optional<QString>& orderNumber, const OrderTicketPrintPolicy& policy,
    const std::vector<OrderLineEntry>& lines, const std::optional<Json>& onlineKop,
    const std::optional<QString>& tableNumber) {
    if (lines.empty())
        return {};
    OrderTicketCall call;
    call.deviceLabel = deviceLabel;
    call.metadata = metadata;
    call.operatorDisplayName = operatorDisplayName;
    call.order = order;
    call.orderNumber = orderNumber;
    call.policy = policy;
    call.trigger = QStringLiteral("annulering");
    call.skipUntargetedLines = true;
    call.tableNumber = tableNumber;
    // The lines are printed as given. Turning quantities negative is the work of annuleringsRegels
    // and does not happen here.
    call.regelsOverride = lines;
    call.onlineKop = onlineKop;
    return createTickets(call);
}

std::vector<OrderLineEntry>
OrderTicketPrintDocumentService::annuleringsRegels(const std::vector<OrderLineEntry>& lines,
                                                   const QHash<QString, double>& removed) {
    // The sign -1 makes the removed quantities and their totals negative, for positive line
    // totals.
    return regelsMetAantal(lines, removed, -1);
}

// Copies the top-level lines named in the map with a new quantity, each followed by its children
// in the same proportion. Take a line of 4 for 1000 cents with a child of 8 for 400, quantity 1
// and sign -1: the line becomes -1 for -250 and the child -(1/4 × 8) = -2 for -100.
std::vector<OrderLineEntry>
OrderTicketPrintDocumentService::regelsMetAantal(const std::vector<OrderLineEntry>& lines,
                                                 const QHash<QString, double>& quantities, int sign) {
    const auto copyWith = [sign](const OrderLineEntry& line, double quantity) {
        OrderLineEntry copy = line;
        copy.quantity = quantity;
        // The total is scaled by the size of the new quantity and given its sign after rounding,
        // so plus and minus copies round alike. The zero check matters for children: their
        // parent's quantity is known to be above zero, their own is not.
        copy.totalCents =
            line.quantity == 0.0
                ? 0
                : roundHalfAway(static_cast<double>(line.totalCents) * (std::abs(quantity) / line.quantity)) *
                      sign;
        // The copy stands for a change in quantity, so the weight flag, the booked stock and the
        // deletion mark of the original line are not taken along.
        copy.isWeightLine = false;
        copy.stockBookedQty = 0;
        copy.deletedAt.reset();
        return copy;
    };
    std::vector<OrderLineEntry> result;
    for (const auto& line : lines) {
        // An id of a child line in the map has no effect by itself; children are reached through
        // their parent.
        if (!isTopLevel(line) || !quantities.contains(line.id))
            continue;
        const double q = quantities.value(line.id);
        const double e = line.quantity;
        // Written as negated comparisons so that NaN is refused as well as zero and negative
        // values. It also keeps the division by e below valid.
        if (!(q > 0) || !(e > 0))
            continue;
        result.push_back(copyWith(line, sign * q));
        for (const auto& child : lines)
            if (child.parentOrderLineId == line.id)
                result.push_back(copyWith(child, sign * (q / e * child.quantity)));
    }
    return result;
}

// The first rule that fits decides: an explicit choice, then a delivery address, then the absence
// of a table. An order with both an address and a table is therefore "delivery", and a blank
// address counts as none.
QString OrderTicketPrintDocumentService::bepaalBestelwijze(const OrderFoundationEntry& order,
                                                           const std::optional<QString>& chosen) {
    if (chosen)
        return *chosen;
    if (order.deliveryAddress && !order.deliveryAddress->trimmed().isEmpty())
        return QStringLiteral("delivery");
    if (!order.tableId || order.tableId->isEmpty())
        return QStringLiteral("take_away");
    return QStringLiteral("eat_in");
}

// Builds the JSON one target receives. Optional members are mostly left out when they have no
// value, but tableId is written as null. The lines arrive already filtered and sorted, and their
// order is kept.
Json OrderTicketPrintDocumentService::buildTicketPayload(
    const CategoryByProductId& categories, const QDateTime& createdAt,
    const std::optional<QString>& deviceLabel, const std::vector<OrderLineEntry>& lines,
    const std::optional<Json>& onlineKop, const std::optional<QString>& operatorDisplayName,
    const OrderFoundationEntry& order, const std::optional<QString>& orderNumber,
    const std::optional<QString>& pagerNumber, const std::optional<QString>& tableNumber,
    const QString& targetId, const QString& trigger, const OrderTicketPayloadOptions& options) const {
    // The lookup is optional: without one, nothing counts as chosen and the service mode is
    // derived from the order alone.
    const std::optional<QString> chosen = _serviceModeFor ? _serviceModeFor(order.id) : std::nullopt;
    const bool webshop = order.salesChannel == QStringLiteral("webshop");
    const QString serviceMode = bepaalBestelwijze(order, chosen);

    Json payload = Json::object();
    if (options.topMarginLines > 0)
        payload["topMarginLines"] = options.topMarginLines;
    if (options.articleStyle != kDefaultArticleStyle())
        payload["articleStyle"] = options.articleStyle;
    if (options.highlightStyle != kDefaultHighlightStyle())
        payload["highlightStyle"] = options.highlightStyle;
    payload["orderId"] = order.id;
    if (options.saleId && !options.saleId->isEmpty())
        payload["saleId"] = *options.saleId;
    payload["tableId"] = orderTicketDocumentsTextOrNull(order.tableId);
    if (tableNumber)
        payload["tableNumber"] = *tableNumber;
    if (orderNumber)
        payload["orderNumber"] = *orderNumber;
    if (pagerNumber && !pagerNumber->isEmpty())
        payload["pagerNumber"] = *pagerNumber;
    if (deviceLabel)
        payload["deviceLabel"] = *deviceLabel;
    if (operatorDisplayName)
        payload["operatorDisplayName"] = *operatorDisplayName;
    if (order.customerName && !order.customerName->isEmpty())
        payload["customerName"] = *order.customerName;
    payload["orderType"] = order.orderType;
    payload["salesChannel"] = order.salesChannel;
    // A webshop order for delivery gets "online_delivery", the same order from another channel
    // "delivery". Outside the webshop, the extra member below shows that the mode was chosen and
    // not derived.
    payload["serviceMode"] = webshop ? QStringLiteral("online_") + serviceMode : serviceMode;
    if (!webshop && chosen)
        payload["serviceModeChosen"] = *chosen;
    payload["status"] = order.status;
    payload["trigger"] = trigger;
    payload["targetId"] = targetId;
    // An online header that is no object, or an empty one, is left out entirely.
    if (onlineKop && onlineKop->is_object() && !onlineKop->empty())
        payload["online"] = *onlineKop;
    // Converted to UTC first, so the text does not depend on the time zone of the register.
    payload["createdAt"] = createdAt.toUTC().toString(Qt::ISODateWithMs);
    payload["showPrices"] = options.werkbonToonPrijzen;
    Json lineArray = Json::array();
    std::set<QString> lineIds;
    for (const auto& line : lines)
        lineIds.insert(line.id);
    for (const auto& line : lines) {
        // A deposit hanging under another line is part of that line on paper.
        if (line.lineType == QStringLiteral("deposit") && !isTopLevel(line))
            continue;
        lineArray.push_back(lineObject(line, categories));
    }
    payload["lines"] = std::move(lineArray);
    return payload;
}

std::vector<OrderLineEntry>
OrderTicketPrintDocumentService::filterRegels(const std::vector<OrderLineEntry>& lines,
                                              const std::optional<QSet<QString>>& ids) {
    // No set at all means every line, whereas an empty set selects nothing.
    if (!ids)
        return lines;
    // The chosen parents are collected in a pass of their own, because a child may stand before
    // its parent in the list. An id of a child line in the set is ignored.
    QSet<QString> chosen;
    for (const auto& line : lines)
        if (isTopLevel(line) && ids->contains(line.id))
            chosen.insert(line.id);
    std::vector<OrderLineEntry> result;
    for (const auto& line : lines)
        if (chosen.contains(line.id) || (line.parentOrderLineId && chosen.contains(*line.parentOrderLineId)))
            result.push_back(line);
    return result;
}

std::vector<OrderLineEntry>
OrderTicketPrintDocumentService::sortLinesByCategory(const std::vector<OrderLineEntry>& lines,
                                                     const CategoryByProductId& categories) {
    // Without categories there is nothing to sort by, and the lines come back untouched, children
    // included in their original places.
    if (lines.empty() || categories.empty())
        return lines;
    const auto catOf = [&](const OrderLineEntry& line) -> const PrintCategoryEntry* {
        if (!line.productId)
            return nullptr;
        const auto found = categories.find(*line.productId);
        return found == categories.end() ? nullptr : &found->second;
    };
    // Whether a goes before b; false keeps the input order.
    const auto before = [&](const OrderLineEntry& a, const OrderLineEntry& b) {
        const PrintCategoryEntry* ca = catOf(a);
        const PrintCategoryEntry* cb = catOf(b);
        // A line with a category goes before one without, so uncategorised lines end up last. Two
        // uncategorised lines keep their input order.
        if (!ca || !cb)
            return ca != nullptr && cb == nullptr;
        if (ca->sortOrder != cb->sortOrder)
            return ca->sortOrder < cb->sortOrder;
        if (ca->withinCategorySort == QStringLiteral("article_number"))
            return a.name < b.name;
        return false;
    };
    // A stable insertion sort: it keeps the input order wherever the comparison does not decide, and
    // stays well-defined whatever the categories hold.
    std::vector<const OrderLineEntry*> topLevel;
    // Holds pointers into the caller's vector, which stays unchanged while they are in use.
    // Children are skipped here and placed behind their parent below.
    for (const auto& line : lines) {
        if (!isTopLevel(line))
            continue;
        auto position = topLevel.end();
        while (position != topLevel.begin() && before(line, **(position - 1)))
            --position;
        topLevel.insert(position, &line);
    }
    std::vector<OrderLineEntry> result;
    for (const OrderLineEntry* parent : topLevel) {
        result.push_back(*parent);
        // A child appears only when its parent is in the same list. groupByTarget ensures that by
        // sending children to the targets of their parent.
        for (const auto& line : lines)
            if (line.parentOrderLineId == parent->id)
                result.push_back(line);
    }
    return result;
}

// An order without lines gives an empty result and queues nothing. Otherwise each target group
// becomes one document, and all documents of the call carry the creation time of the command.
OrderTicketHandOff OrderTicketPrintDocumentService::handOff(const OrderTicketCall& call) {
    const std::vector<OrderLineEntry> lines = linesOf(call);
    if (lines.empty())
        return {};
    const CategoryByProductId categories = categoryByProductId(lines, call.policy);
    // Grouping is complete before the first document is queued, so an exception for a missing
    // target leaves no part of this call's tickets in the queue.
    const std::vector<TargetGroup> groups = groupByTarget(lines, call.policy, call.skipUntargetedLines);
    OrderTicketPayloadOptions options;
    options.topMarginLines = call.policy.kpTopMarginLines;
    options.articleStyle = call.policy.orderTicketArticleStyle;
    options.highlightStyle = call.policy.orderTicketHighlightStyle;
    options.werkbonToonPrijzen = call.policy.werkbonToonPrijzen;
    options.saleId = call.saleId;
    OrderTicketHandOff handedOn;
    // This set follows from the print category and lineIds below from an actual target. A line can
    // be in one and not in the other, for example a categorised line that was skipped for want of
    // a target.
    for (const auto& line : lines)
        if (isTopLevel(line) && line.productId && categories.count(*line.productId))
            handedOn.destinedLineIds.insert(line.id);
    for (const auto& group : groups) {
        const Json payload =
            buildTicketPayload(categories, call.metadata.createdAt, call.deviceLabel,
                               sortLinesByCategory(group.lines, categories), call.onlineKop,
                               call.operatorDisplayName, call.order, call.orderNumber, call.pagerNumber,
                               call.tableNumber, group.targetId, call.trigger, options);
        handedOn.documentIds << enqueuePrintDocument(
            _database, _ids,
            {QStringLiteral("order_ticket"), call.order.id, jsonText(payload), call.metadata.createdAt});
        // A line sent to two targets is printed twice but listed once here.
        for (const auto& line : group.lines)
            if (isTopLevel(line))
                handedOn.lineIds.insert(line.id);
    }
    return handedOn;
}

std::vector<OrderLineEntry> OrderTicketPrintDocumentService::linesOf(const OrderTicketCall& call) {
    // Lines supplied by the caller win: the order is not read and alleenRegelIds is not applied.
    if (call.regelsOverride)
        return *call.regelsOverride;
    // Every live line: a kitchen must never miss the lines of a long order.
    return filterRegels(OrderLineRepository(_database).listAllByOrder(call.order.id), call.alleenRegelIds);
}

// Maps product ids to the category used for sorting and for the category name on the ticket. It
// has no say in where a line is printed; groupByTarget works that out separately.
CategoryByProductId
OrderTicketPrintDocumentService::categoryByProductId(const std::vector<OrderLineEntry>& lines,
                                                     const OrderTicketPrintPolicy& policy) {
    CategoryByProductId lookup;
    const std::vector<PrintCategoryEntry> active = PrintCategoryRepository(_database).listActive();
    // Without active categories the lookup must stay empty, so the routing queries below are
    // saved.
    if (active.empty())
        return lookup;
    const auto assign = [&](const QString& productId, const std::optional<QString>& categoryId) {
        // The first category found for a product stays. If two lines sell the same product under
        // different revenue groups, the earlier line with a usable category decides for both.
        if (!categoryId || lookup.contains(productId))
            return;
        for (const auto& category : active) {
            if (category.id == *categoryId) {
                // A category with printing switched off is not entered, so its products count as
                // uncategorised. The entry stays open, and a later line may still fill it through
                // another revenue group.
                if (category.printEnabled)
                    lookup.emplace(productId, category);
                return;
            }
        }
    };
    // In this mode the category comes from the product's own routing row. The other modes,
    // "per_groep" included, derive it from the revenue group of the line.
    if (policy.printerRoutingMode == QStringLiteral("per_artikel")) {
        ProductPrintRoutingRepository routing(_database);
        for (const QString& productId : distinctProductIds(lines)) {
            const auto row = routing.findByProductId(productId);
            assign(productId, row ? row->printCategoryId : std::nullopt);
        }
        return lookup;
    }
    for (const auto& line : lines) {
        if (!line.productId || !line.revenueGroupId)
            continue;
        const auto found = policy.revenueGroupPrintCategories.find(*line.revenueGroupId);
        if (found != policy.revenueGroupPrintCategories.end())
            assign(*line.productId, found->second);
    }
    return lookup;
}

// Works in two passes: top-level lines choose their targets, then children follow. A line with
// several targets is copied into each of their groups.
std::vector<OrderTicketPrintDocumentService::TargetGroup>
OrderTicketPrintDocumentService::groupByTarget(const std::vector<OrderLineEntry>& lines,
                                               const OrderTicketPrintPolicy& policy,
                                               bool skipUntargetedLines) {
    const bool perArtikel = policy.printerRoutingMode == QStringLiteral("per_artikel");
    const bool perGroep = policy.printerRoutingMode == QStringLiteral("per_groep");

    // Filled once per distinct product, so resolving the targets of a line needs no query of its
    // own.
    QHash<QString, QStringList> rolesByProduct;
    if (perArtikel) {
        ProductPrintRoutingRepository routing(_database);
        for (const QString& productId : distinctProductIds(lines)) {
            const auto row = routing.findByProductId(productId);
            rolesByProduct.insert(productId, row ? row->printerRoleKeys : QStringList());
        }
    }
    // Tries the target of the revenue group, then the catch-all target. An empty list means that
    // the line has nowhere to go, which the caller below either skips or reports.
    const auto revenueGroupTarget = [&](const OrderLineEntry& line) -> QStringList {
        if (line.revenueGroupId) {
            const auto found = policy.revenueGroupTargets.find(*line.revenueGroupId);
            if (found != policy.revenueGroupTargets.end())
                return {found->second};
        }
        if (policy.catchAllTargetId)
            return {*policy.catchAllTargetId};
        return {};
    };
    const auto resolveTargets = [&](const OrderLineEntry& line) -> QStringList {
        // Goes from revenue group to print category to the targets of that category. When a link
        // is missing or the target list is empty, the line falls back to the plain revenue group
        // rule.
        if (perGroep) {
            if (line.revenueGroupId) {
                const auto category = policy.revenueGroupPrintCategories.find(*line.revenueGroupId);
                if (category != policy.revenueGroupPrintCategories.end()) {
                    const auto targets = policy.printCategoryTargets.find(category->second);
                    if (targets != policy.printCategoryTargets.end() && !targets->second.isEmpty())
                        return targets->second;
                }
            }
            return revenueGroupTarget(line);
        }
        if (perArtikel) {
            QStringList targets;
            const QStringList roles = line.productId ? rolesByProduct.value(*line.productId) : QStringList();
            // Roles without a target are passed over, and roles sharing a target count once: if p1
            // and p2 both lead to the same target, the line is on one ticket there and not on two.
            for (const QString& role : roles) {
                const auto found = policy.printerRoleTargets.find(role);
                if (found != policy.printerRoleTargets.end() && !found->second.isEmpty() &&
                    !targets.contains(found->second))
                    targets << found->second;
            }
            if (!targets.isEmpty())
                return targets;
            // The revenue group is not consulted in this mode, so a product without a usable role
            // goes straight to the catch-all target.
            if (policy.catchAllTargetId)
                return {*policy.catchAllTargetId};
            return {};
        }
        return revenueGroupTarget(line);
    };

    // A vector searched in sequence keeps the targets in order of first use, which is also the
    // order in which handOff queues their documents.
    std::vector<TargetGroup> groups;
    const auto addTo = [&](const QString& targetId, const OrderLineEntry& line) {
        for (auto& group : groups) {
            if (group.targetId == targetId) {
                group.lines.push_back(line);
                return;
            }
        }
        groups.push_back({targetId, {line}});
    };
    QHash<QString, QStringList> targetsByLine;
    for (const auto& line : lines) {
        if (!isTopLevel(line))
            continue;
        const QStringList targets = resolveTargets(line);
        if (targets.isEmpty()) {
            // The skipped line is not recorded in targetsByLine, so its children find no targets
            // in the second pass and are left out with it.
            if (skipUntargetedLines)
                continue;
            throw routingError(QStringLiteral("No print target configured for revenueGroupId %1.")
                                   .arg(line.revenueGroupId.value_or(QStringLiteral("null"))));
        }
        for (const QString& target : targets)
            addTo(target, line);
        targetsByLine.insert(line.id, targets);
    }
    // Needs a pass of its own: a child may come before its parent in the input, and by now every
    // top-level line has been resolved.
    for (const auto& line : lines) {
        if (isTopLevel(line))
            continue;
        // An unknown parent gives an empty list. That includes a parent that is itself a child,
        // because only top-level lines are recorded; such a line is skipped or reported like one
        // without a target.
        const QStringList targets = targetsByLine.value(*line.parentOrderLineId);
        if (targets.isEmpty()) {
            if (skipUntargetedLines)
                continue;
            throw routingError(QStringLiteral("No parent target found for child line %1.").arg(line.id));
        }
        for (const QString& target : targets)
            addTo(target, line);
    }
    return groups;
}

} // namespace venquil
