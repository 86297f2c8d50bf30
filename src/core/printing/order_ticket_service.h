#pragma once

// What the order commands need of the order-ticket service: the settings of a run and the one call that
// stores the order tickets of an order. The service itself (routing, kitchen-screen forwarding, the
// ticket documents) lives with the print pipeline.

#include "core/commands/command_metadata.h"
#include "core/commands/command_result.h"
#include "core/domain/sales/order_entries.h"
#include "core/json/qt_json.h"
#include "core/printing/printer_routing_mode.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace venquil {

struct OrderTicketPrintPolicy {
    bool printOrderTicketsOnTableBooking = true;
    bool werkbonToonPrijzen = false;
    std::map<QString, QString> revenueGroupTargets;
    std::map<QString, QStringList> printCategoryTargets;
    std::map<QString, QString> revenueGroupPrintCategories;
    std::map<QString, QString> printerRoleTargets;
    QString printerRoutingMode = defaultPrinterRoutingMode();
    std::optional<QString> catchAllTargetId;
    QString defaultStation = QStringLiteral("kitchen");
    qint64 kpTopMarginLines = 0;
    QString orderTicketArticleStyle = QStringLiteral("dubbel_breed_dubbel_hoog_vet");
    QString orderTicketHighlightStyle = QStringLiteral("geen");

    bool operator==(const OrderTicketPrintPolicy&) const = default;
};

// A line without a print target while the caller does not skip such lines.
class OrderTicketRoutingException : public std::runtime_error {
public:
    explicit OrderTicketRoutingException(ValidationIssue issue)
        : std::runtime_error(issue.message.toStdString()), _issue(std::move(issue)) {}
    const ValidationIssue& issue() const { return _issue; }

private:
    ValidationIssue _issue;
};

struct OrderTicketRequest {
    std::optional<QString> deviceLabel;
    CommandMetadata metadata;
    std::optional<QString> operatorDisplayName;
    OrderFoundationEntry order;
    std::optional<QString> orderNumber;
    OrderTicketPrintPolicy policy;
    QString trigger; // "direct_sale", "table_booking", "table_reorder", "bijboeking", "annulering",
                     // "online_order"
    bool skipUntargetedLines = false;
    std::optional<QString> tableNumber;
    std::optional<QString> pagerNumber;
    std::optional<QSet<QString>> alleenRegelIds;
    std::optional<QString> saleId;
    std::optional<std::vector<OrderLineEntry>> regelsOverride;
    std::optional<Json> onlineKop; // the online order's header block
};

// What a ticket run handed on: the stored documents (the print buffer sends them to their printers) and
// the top-level lines that reached a printer's document or a kitchen screen.
struct OrderTicketHandOff {
    QStringList documentIds;
    QSet<QString> lineIds;
    // The top-level lines whose product has a print category: meant for a printer or kitchen screen.
    QSet<QString> destinedLineIds;
    // Set when this register forwards to no kitchen screen (none set, or forwarding off): what reached
    // someone went to printers only.
    bool withoutKitchenScreen = false;
};

// Runs inside the caller's database job and transaction.
class OrderTicketService {
public:
    virtual ~OrderTicketService() = default;
    // The ids of the stored order-ticket documents in target order, possibly empty.
    virtual QStringList createOrderTickets(const OrderTicketRequest& request) = 0;
    // The same run, with the lines it handed on; a service that cannot tell counts the chosen lines.
    virtual OrderTicketHandOff handOffOrderTickets(const OrderTicketRequest& request) {
        OrderTicketHandOff handOff;
        handOff.documentIds = createOrderTickets(request);
        handOff.lineIds = request.alleenRegelIds.value_or(QSet<QString>());
        return handOff;
    }
};

} // namespace venquil
