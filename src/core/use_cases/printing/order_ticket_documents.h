#pragma once

// Order tickets (werkbonnen) as stored print documents: which lines go to which printer, in which order
// they appear, and the ticket payload that the order-ticket renderer prints and the kitchen screens read.
// Nothing is printed here; callers publish a print request per returned document id after their commit.

#include "core/domain/print_entries.h"
#include "core/domain/sales/order_entries.h"
#include "core/json/qt_json.h"
#include "core/printing/order_ticket_service.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;
class IdSource;

// One ticket run; `onlineKop` carries the online header of an accepted online order ("soort", "label",
// "tijd", …).
using OrderTicketCall = OrderTicketRequest;

// The service mode the operator chose for an order ("eat_in", "take_away", "delivery"), or none.
using ServiceModeLookup = std::function<std::optional<QString>(const QString& orderId)>;

// Product id to the active, print-enabled category of the product.
using CategoryByProductId = std::map<QString, PrintCategoryEntry>;

// The style and reference values of a payload; the defaults are those of a kitchen-screen ticket.
struct OrderTicketPayloadOptions {
    qint64 topMarginLines = 0;
    QString articleStyle = QStringLiteral("dubbel_breed_dubbel_hoog_vet");
    QString highlightStyle = QStringLiteral("geen");
    bool werkbonToonPrijzen = false;
    std::optional<QString> saleId;
};

// Synchronous; runs inside the caller's database job (and its transaction, when it has one). Repository
// errors pass to the caller unchanged.
class OrderTicketPrintDocumentService : public OrderTicketService {
public:
    OrderTicketPrintDocumentService(AppDatabase& database, IdSource& ids,
                                    ServiceModeLookup serviceModeFor = {});
    ~OrderTicketPrintDocumentService() override = default;

    // One "order_ticket" document per target, in the order the targets are first met. Throws
    // OrderTicketRoutingException, before writing anything, for an untargeted line unless such lines are
    // skipped.
    QStringList createOrderTickets(const OrderTicketRequest& request) override;
    OrderTicketHandOff handOffOrderTickets(const OrderTicketRequest& request) override;

    // Copies of lines whose quantity went up, with the added quantity; untargeted lines are skipped.
    QStringList
    createBijboekingTickets(const std::optional<QString>& deviceLabel, const CommandMetadata& metadata,
                            const std::optional<QString>& operatorDisplayName,
                            const OrderFoundationEntry& order, const std::optional<QString>& orderNumber,
                            const OrderTicketPrintPolicy& policy, const std::vector<OrderLineEntry>& lines,
                            const std::optional<QString>& tableNumber = std::nullopt);
    // Copies of lines whose quantity went down, with the removed quantity negated.
    QStringList
    createAnnuleringTickets(const std::optional<QString>& deviceLabel, const CommandMetadata& metadata,
                            const std::optional<QString>& operatorDisplayName,
                            const OrderFoundationEntry& order, const std::optional<QString>& orderNumber,
                            const OrderTicketPrintPolicy& policy, const std::vector<OrderLineEntry>& lines,
                            const std::optional<Json>& onlineKop = std::nullopt,
                            const std::optional<QString>& tableNumber = std::nullopt);

    // The cancellation lines of removed quantities (line id to removed quantity).
    static std::vector<OrderLineEntry> annuleringsRegels(const std::vector<OrderLineEntry>& lines,
                                                         const QHash<QString, double>& removed);
    // Copies of the top-level lines named in the map with sign × the mapped quantity, each followed by
    // its children scaled alike.
    static std::vector<OrderLineEntry> regelsMetAantal(const std::vector<OrderLineEntry>& lines,
                                                       const QHash<QString, double>& quantities, int sign);
    // The chosen mode; else "delivery" with a delivery address, "take_away" without a table, "eat_in".
    static QString bepaalBestelwijze(const OrderFoundationEntry& order, const std::optional<QString>& chosen);

    // The ticket payload, keys in their fixed order. `lines` are already ordered.
    Json buildTicketPayload(const CategoryByProductId& categories, const QDateTime& createdAt,
                            const std::optional<QString>& deviceLabel,
                            const std::vector<OrderLineEntry>& lines, const std::optional<Json>& onlineKop,
                            const std::optional<QString>& operatorDisplayName,
                            const OrderFoundationEntry& order, const std::optional<QString>& orderNumber,
                            const std::optional<QString>& pagerNumber,
                            const std::optional<QString>& tableNumber, const QString& targetId,
                            const QString& trigger, const OrderTicketPayloadOptions& options = {}) const;

    // All lines, or the chosen top-level lines and their children, in input order.
    static std::vector<OrderLineEntry> filterRegels(const std::vector<OrderLineEntry>& lines,
                                                    const std::optional<QSet<QString>>& ids);
    // Top-level lines by category (sort order, then name within "article_number" categories, else entry
    // order; lines without a category last), each followed by its own children.
    static std::vector<OrderLineEntry> sortLinesByCategory(const std::vector<OrderLineEntry>& lines,
                                                           const CategoryByProductId& categories);

protected:
    // The one entry point of every call; the kitchen-screen forwarding overrides it.
    virtual OrderTicketHandOff handOff(const OrderTicketCall& call);
    QStringList createTickets(const OrderTicketCall& call) { return handOff(call).documentIds; }

    // The override lines, or the order's stored lines through the line filter.
    std::vector<OrderLineEntry> linesOf(const OrderTicketCall& call);
    CategoryByProductId categoryByProductId(const std::vector<OrderLineEntry>& lines,
                                            const OrderTicketPrintPolicy& policy);

    AppDatabase& database() { return _database; }

private:
    struct TargetGroup {
        QString targetId;
        std::vector<OrderLineEntry> lines;
    };
    std::vector<TargetGroup> groupByTarget(const std::vector<OrderLineEntry>& lines,
                                           const OrderTicketPrintPolicy& policy, bool skipUntargetedLines);

    AppDatabase& _database;
    IdSource& _ids;
    ServiceModeLookup _serviceModeFor;
};

} // namespace venquil
