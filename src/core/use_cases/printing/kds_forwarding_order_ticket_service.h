#pragma once

// The order-ticket service every register uses: it first sends the lines to the register's kitchen screens
// (straight over TCP in the kitchen ticket envelope, or through the main register), then stores the
// printed tickets.

#include "core/use_cases/printing/kds_forward_config.h"
#include "core/use_cases/printing/order_ticket_documents.h"

#include <functional>

namespace venquil {

class KdsTicketSender;

// Reads the register's forwarding settings anew on every call; may throw.
using KdsForwardConfigLoader = std::function<KdsForwardConfig()>;

class KdsForwardingOrderTicketService : public OrderTicketPrintDocumentService {
public:
    // `postbus` may be null: screens through the main register then get nothing.
    KdsForwardingOrderTicketService(AppDatabase& database, IdSource& ids, KdsForwardConfigLoader loader,
                                    KdsTicketSender& sender, KdsHubPostbus* postbus,
                                    ServiceModeLookup serviceModeFor = {});

    // A line counts for the kitchen when it is a top-level line with, for "annulering", a quantity below
    // 0; otherwise a quantity above 0, or below 0 on a product line (a return).
    static bool telt(const OrderLineEntry& line, const QString& trigger);

protected:
    OrderTicketHandOff handOff(const OrderTicketCall& call) override;

private:
    // Serves the screens in order; stops at the first failed direct send. The top-level lines that
    // reached a screen (or the main register's relay for it).
    QSet<QString> forwardToKds(const OrderTicketCall& call, const KdsForwardConfig& config);

    KdsForwardConfigLoader _loader;
    KdsTicketSender& _sender;
    KdsHubPostbus* _postbus;
};

} // namespace venquil
