#include "core/use_cases/printing/kds_forwarding_order_ticket_service.h"

#include "core/diagnostics/pilot_diag.h"
#include "core/printing/kds_ticket_sender.h"
#include "core/repositories/printing/print_category_repository.h"
#include "core/use_cases/printing/kds_ticket_envelope.h"

#include <algorithm>

namespace venquil {

KdsForwardingOrderTicketService::KdsForwardingOrderTicketService(AppDatabase& database, IdSource& ids,
                                                                 KdsForwardConfigLoader loader,
                                                                 KdsTicketSender& sender,
                                                                 KdsHubPostbus* postbus,
                                                                 ServiceModeLookup serviceModeFor)
    : OrderTicketPrintDocumentService(database, ids, std::move(serviceModeFor)), _loader(std::move(loader)),
      _sender(sender), _postbus(postbus) {}

bool KdsForwardingOrderTicketService::telt(const OrderLineEntry& line, const QString& trigger) {
    if (line.parentOrderLineId)
        return false;
    if (trigger == QStringLiteral("annulering"))
        return line.quantity < 0;
    return line.quantity > 0 || (line.quantity < 0 && line.lineType == QStringLiteral("product"));
}

QStringList KdsForwardingOrderTicketService::createTickets(const OrderTicketCall& call) {
    KdsForwardConfig config;
    try {
        if (_loader)
            config = _loader();
    } catch (...) {
        config = KdsForwardConfig{};
    }
    const bool usable = config.isUsable();
    if (usable) {
        // Printing goes on whatever happens to the screens.
        try {
            forwardToKds(call, config);
        } catch (const std::exception& e) {
            vlog(QStringLiteral("[kds] forwarding failed: %1").arg(QString::fromUtf8(e.what())));
        } catch (...) {
            vlog(QStringLiteral("[kds] forwarding failed"));
        }
    }
    try {
        return OrderTicketPrintDocumentService::createTickets(call);
    } catch (const OrderTicketRoutingException&) {
        // The kitchen screens are then the only recipients.
        if (usable)
            return {};
        throw;
    }
}

void KdsForwardingOrderTicketService::forwardToKds(const OrderTicketCall& call,
                                                   const KdsForwardConfig& config) {
    const std::vector<OrderLineEntry> lines = linesOf(call);
    const auto counts = [&](const OrderLineEntry& line) { return telt(line, call.trigger); };
    if (std::none_of(lines.begin(), lines.end(), counts))
        return;
    CategoryByProductId categories;
    try {
        categories = categoryByProductId(lines, call.policy);
    } catch (...) {
        categories.clear();
    }
    const std::vector<KdsScherm> screens = config.effectieveSchermen();
    if (screens.empty())
        return;
    bool routingByScreen = false;
    try {
        routingByScreen = ergensSchermGekozen(PrintCategoryRepository(database()).listActive());
    } catch (...) {
        std::vector<PrintCategoryEntry> known;
        for (const auto& [productId, category] : categories)
            known.push_back(category);
        routingByScreen = ergensSchermGekozen(known);
    }
    for (const KdsScherm& screen : screens) {
        const std::vector<OrderLineEntry> screenLines =
            routingByScreen ? regelsVoorScherm(lines, categories, screen.key) : lines;
        if (std::none_of(screenLines.begin(), screenLines.end(), counts))
            continue;
        const Json ticket =
            buildTicketPayload(categories, call.metadata.createdAt, call.deviceLabel, screenLines,
                               call.onlineKop, call.operatorDisplayName, call.order, call.orderNumber,
                               call.pagerNumber, call.tableNumber, screen.key, call.trigger);
        const QString documentId =
            kdsForwardDocumentId(call.order.id, call.trigger, screen.key, call.metadata.createdAt);
        if (screen.viaHub) {
            if (_postbus)
                _postbus->verstuur(documentId, screen.key, ticket);
            continue;
        }
        if (const auto error = _sender.send(screen.host.trimmed(), screen.port,
                                            kdsTicketEnvelopeBytes(documentId, ticket))) {
            vlog(QStringLiteral("[kds] screen %1 not reached: %2").arg(screen.key, *error));
            return;
        }
    }
}

} // namespace venquil
