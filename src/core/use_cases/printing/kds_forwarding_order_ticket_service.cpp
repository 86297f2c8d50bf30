/*
 * Hands an order ticket to the kitchen screens first and then to the base class, which deals with
 * the printed tickets. Errors on the screen side are caught, so they do not keep the printing from
 * running. The ids of lines that went to a screen are merged into the base class's result. Each
 * screen gets its own selection of lines, chosen by screen key or, when no category names a
 * screen, by whether the product has a category.
 */
#include "core/use_cases/printing/kds_forwarding_order_ticket_service.h"

#include "core/diagnostics/pilot_diag.h"
#include "core/printing/kds_ticket_sender.h"
#include "core/repositories/printing/print_category_repository.h"
#include "core/use_cases/printing/kds_ticket_envelope.h"

#include <algorithm>

namespace venquil {

// The sender is held by reference and the postbus by plain pointer, so both must outlive this
// service.
KdsForwardingOrderTicketService::KdsForwardingOrderTicketService(AppDatabase& database, IdSource& ids,
                                                                 KdsForwardConfigLoader loader,
                                                                 KdsTicketSender& sender,
                                                                 KdsHubPostbus* postbus,
                                                                 ServiceModeLookup serviceModeFor)
    : OrderTicketPrintDocumentService(database, ids, std::move(serviceModeFor)), _loader(std::move(loader)),
      _sender(sender), _postbus(postbus) {}

// With "annulering" a quantity of -1 counts and 1 does not. With another trigger 2 counts, -1
// counts only on a "product" line, and 0 does not count.
bool KdsForwardingOrderTicketService::telt(const OrderLineEntry& line, const QString& trigger) {
    if (line.parentOrderLineId)
        return false;
    if (trigger == QStringLiteral("annulering"))
        return line.quantity < 0;
    return line.quantity > 0 || (line.quantity < 0 && line.lineType == QStringLiteral("product"));
}

OrderTicketHandOff KdsForwardingOrderTicketService::handOff(const OrderTicketCall& call) {
    // A missing or throwing loader leaves the default settings, which are disabled: the order is
    // then handled without kitchen screens.
    KdsForwardConfig config;
    try {
        if (_loader)
            config = _loader();
    } catch (...) {
        config = KdsForwardConfig{};
    }
    const bool usable = config.isUsable();
    QSet<QString> onScreens;
    if (usable) {
        // Printing goes on whatever happens to the screens.
        try {
            onScreens = forwardToKds(call, config);
        } catch (const std::exception& e) {
            vlog(QStringLiteral("[kds] forwarding failed: %1").arg(QString::fromUtf8(e.what())));
        } catch (...) {
            vlog(QStringLiteral("[kds] forwarding failed"));
        }
    }
    // Stays empty when the base class finds no route for the lines and screens are usable; the
    // result then holds just the ids added from the screens. Without usable screens that exception
    // goes on to the caller, as other exceptions do in either case.
    OrderTicketHandOff handedOn;
    try {
        handedOn = OrderTicketPrintDocumentService::handOff(call);
    } catch (const OrderTicketRoutingException&) {
        // The kitchen screens are then the only recipients.
        if (!usable)
            throw;
    }
    handedOn.lineIds.unite(onScreens);
    handedOn.withoutKitchenScreen = !usable;
    return handedOn;
}

namespace {

// The lines a screen serves when no print category chose screens: those whose product has a print
// category, like the kitchen printers; every line while the location has no print category at all.
std::vector<OrderLineEntry> kdsLinesWithCategory(const std::vector<OrderLineEntry>& lines,
                                                 const CategoryByProductId& categories, bool anyCategory) {
    // An empty category map alone is not enough to pass everything: it may also mean that
    // categories exist but none fits these lines, and then nothing is chosen.
    if (!anyCategory)
        return lines;
    QSet<QString> chosen;
    for (const auto& line : lines)
        if (!line.parentOrderLineId && line.productId && categories.count(*line.productId))
            chosen.insert(line.id);
    std::vector<OrderLineEntry> result;
    for (const auto& line : lines)
        if (chosen.contains(line.id) || (line.parentOrderLineId && chosen.contains(*line.parentOrderLineId)))
            result.push_back(line);
    return result;
}

} // namespace

QSet<QString> KdsForwardingOrderTicketService::forwardToKds(const OrderTicketCall& call,
                                                            const KdsForwardConfig& config) {
    QSet<QString> reached;
    const std::vector<OrderLineEntry> lines = linesOf(call);
    // Used twice: on the whole ticket, to stop before any lookup, and on each screen's share. One
    // counting line is enough to send that share whole, including lines that do not count
    // themselves.
    const auto counts = [&](const OrderLineEntry& line) { return telt(line, call.trigger); };
    if (std::none_of(lines.begin(), lines.end(), counts))
        return reached;
    CategoryByProductId categories;
    try {
        categories = categoryByProductId(lines, call.policy);
    } catch (...) {
        categories.clear();
    }
    const std::vector<KdsScherm> screens = config.effectieveSchermen();
    if (screens.empty())
        return reached;
    // Routing by screen is switched for the whole ticket: once one active category names a screen,
    // lines whose category names none go to no screen.
    bool routingByScreen = false;
    bool anyCategory = !categories.empty();
    try {
        const std::vector<PrintCategoryEntry> active = PrintCategoryRepository(database()).listActive();
        routingByScreen = ergensSchermGekozen(active);
        anyCategory = anyCategory || !active.empty();
    } catch (...) {
        // Without the full list, the categories found for this ticket's lines decide. If that
        // lookup failed too, both flags stay false and each screen gets all lines.
        std::vector<PrintCategoryEntry> known;
        for (const auto& [productId, category] : categories)
            known.push_back(category);
        routingByScreen = ergensSchermGekozen(known);
    }
    for (const KdsScherm& screen : screens) {
        const std::vector<OrderLineEntry> screenLines =
            routingByScreen ? regelsVoorScherm(lines, categories, screen.key)
                            : kdsLinesWithCategory(lines, categories, anyCategory);
        if (std::none_of(screenLines.begin(), screenLines.end(), counts))
            continue;
        const Json ticket =
            buildTicketPayload(categories, call.metadata.createdAt, call.deviceLabel, screenLines,
                               call.onlineKop, call.operatorDisplayName, call.order, call.orderNumber,
                               call.pagerNumber, call.tableNumber, screen.key, call.trigger);
        const QString documentId =
            kdsForwardDocumentId(call.order.id, call.trigger, screen.key, call.metadata.createdAt);
        if (screen.viaHub) {
            // The result of verstuur is not needed, since the postbus buffers and retries what was
            // not taken; the lines count as reached either way. Without a postbus they do not, and
            // the next screen is tried.
            if (_postbus) {
                _postbus->verstuur(documentId, screen.key, ticket);
                for (const auto& line : screenLines)
                    if (!line.parentOrderLineId)
                        reached.insert(line.id);
            }
            continue;
        }
        // A failed send ends the round but keeps what was reached. If k1 succeeds and k2 fails,
        // the lines of k1 are returned and k3 is not tried.
        if (const auto error = _sender.send(screen.host.trimmed(), screen.port,
                                            kdsTicketEnvelopeBytes(documentId, ticket))) {
            vlog(QStringLiteral("[kds] screen %1 not reached: %2").arg(screen.key, *error));
            return reached;
        }
        // Only top-level ids are reported; children travelled in the same ticket as their parent.
        for (const auto& line : screenLines)
            if (!line.parentOrderLineId)
                reached.insert(line.id);
    }
    return reached;
}

} // namespace venquil
