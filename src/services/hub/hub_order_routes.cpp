// Shared order data of the location on the hub: table-order snapshots, parked orders, the order and
// receipt counters, and the sale receipts the registers report. Every store call runs in one hub database
// job, so the ownership check, the change and its event of one request happen together.

#include "core/diagnostics/once_per_change_log.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_state_store.h"
#include "core/json/peer_json.h"
#include "core/runtime/owner_guard.h"
#include "services/hub/hub_route_context.h"
#include "services/hub/hub_route_groups.h"
#include "services/runtime/task_outcome.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace venquil {

namespace hub_order_routes_detail {

// The acting device where a route takes it from the "x-device-id" header: the header, else the device the
// guard authenticated, else `fallback`.
QString headerDevice(const LanHttpRequest& request, const QString& fallback) {
    const QString header = request.header(QStringLiteral("x-device-id")).trimmed();
    if (!header.isEmpty())
        return header;
    return request.caller.isEmpty() ? fallback : request.caller;
}

// A required id of the body: a non-empty text; a value of another type throws (the server answers 500).
std::optional<QString> requiredText(const Json& body, const char* key) {
    std::optional<QString> value = hubOptionalText(body, key);
    if (value && value->isEmpty())
        return std::nullopt;
    return value;
}

// "startValue" as a whole number cut toward zero; 1 when missing or below 1. Another type, or a number
// too large to count with, is refused.
qint64 startValueOf(const Json& body) {
    auto it = body.find("startValue");
    if (it == body.end() || it->is_null())
        return 1;
    if (!it->is_number())
        throw HubBodyError("startValue is not a number");
    constexpr double kLargest = 9007199254740992.0; // 2^53: past it a count is no longer exact
    qint64 value = 1;
    if (it->is_number_unsigned()) {
        const auto raw = it->get<std::uint64_t>();
        if (raw > static_cast<std::uint64_t>(kLargest))
            throw HubBodyError("startValue out of range");
        value = static_cast<qint64>(raw);
    } else if (it->is_number_integer()) {
        value = it->get<std::int64_t>();
    } else {
        const double raw = std::trunc(it->get<double>());
        if (!std::isfinite(raw) || std::fabs(raw) > kLargest)
            throw HubBodyError("startValue out of range");
        value = static_cast<qint64>(raw);
    }
    if (value > static_cast<qint64>(kLargest))
        throw HubBodyError("startValue out of range");
    return value < 1 ? 1 : value;
}

// The query "limit" clamped to 1..2000; 200 when missing or not a whole number.
int saleListLimit(const LanHttpRequest& request) {
    const std::optional<QString> text = request.queryValue(QStringLiteral("limit"));
    if (!text)
        return 200;
    bool ok = false;
    const qlonglong value = text->trimmed().toLongLong(&ok);
    if (!ok)
        return 200;
    return static_cast<int>(std::clamp<qlonglong>(value, 1, 2000));
}

// The main register's own parked orders; no hook, no answer or a failure count as none.
QCoro::Task<std::vector<Json>> ownParkedOrders(const HubRouteContext& context) {
    const auto& provider = context.hooks().localParkedOrdersProvider;
    if (!provider)
        co_return std::vector<Json>{};
    auto asking = asOutcome(provider());
    TaskOutcome<std::optional<std::vector<Json>>> answer = co_await guard(context.lifetime(), asking);
    if (!answer) {
        vlog(QStringLiteral("[hub] eigen geparkeerde bonnen niet te lezen: ") + answer.errorMessage());
        co_return std::vector<Json>{};
    }
    co_return answer.value().value_or(std::vector<Json>{});
}

QString orderIdOf(const Json& order) {
    auto it = order.find("orderId");
    return it != order.end() && it->is_string() ? it->get<QString>() : QString();
}

// A non-empty text under `key` (a value of another type is no text here).
std::optional<QString> nonEmptyText(const Json& record, const char* key) {
    auto it = record.find(key);
    if (it == record.end() || !it->is_string() || it->get<std::string>().empty())
        return std::nullopt;
    return it->get<QString>();
}

// The register a stored shared record belongs to: its "ownerDeviceId" (parked orders only) or its
// "sourceDeviceId"; the main register when it names none.
QString recordOwner(const Json& record, const QString& hubDeviceId, bool parkedOrder) {
    if (parkedOrder) {
        if (auto owner = nonEmptyText(record, "ownerDeviceId"))
            return *owner;
    }
    return nonEmptyText(record, "sourceDeviceId").value_or(hubDeviceId);
}

// 403 {"error": "not_owner"}: a register touched a shared record of another register; logged.
LanHttpResponse notOwner(const LanHttpRequest& request, const QString& what, const QString& owner) {
    vlog(QStringLiteral("[hub] %1 %2 geweigerd: %3 is van %4, niet van %5")
             .arg(request.method, request.path, what, owner, request.caller));
    return LanHttpResponse::json(403, Json{{"error", "not_owner"}});
}

// What a write of a register's shared record came to inside its job.
enum class SharedWrite { done, refused, finalized, tooLarge };

// The parked-order list as sent: within the 32 MiB a register reads, with room for the list's own frame.
inline constexpr std::size_t kParkedListMaxBytes = 30 * 1024 * 1024;

// A shared-order list as one list every register reads whole, `{"<field>": [...]}` as the answer's body: an
// entry nested too deep or past the list's size is left out, once logged per change. Each entry is written
// once; run it off the event loop (the list may be tens of megabytes).
QByteArray readableListBody(const std::vector<Json>& orders, const char* field, const QString& key,
                            const QString& tag) {
    QByteArray body = QByteArray("{\"") + field + "\":[";
    QStringList skipped;
    std::size_t bytes = 0;
    bool first = true;
    for (const Json& order : orders) {
        if (!peerJsonWithinDepth(order, HubStateStore::kParkedOrderMaxDepth)) {
            skipped.append(orderIdOf(order) + QStringLiteral(" (te diep genest)"));
            continue;
        }
        const std::string text = order.dump();
        if (bytes + text.size() > kParkedListMaxBytes) {
            skipped.append(orderIdOf(order) + QStringLiteral(" (lijst te groot)"));
            continue;
        }
        bytes += text.size();
        if (!first)
            body += ',';
        first = false;
        body.append(text.data(), static_cast<qsizetype>(text.size()));
    }
    body += "]}";
    reportSkippedEntries(key, tag, skipped, orders.size());
    return body;
}

LanHttpResponse jsonBody(QByteArray body) {
    LanHttpResponse response;
    response.contentType = "application/json; charset=utf-8";
    response.body = std::move(body);
    return response;
}

// What a push of a table-order snapshot came to inside its job.
struct SnapshotPush {
    bool stored = false;
    std::optional<QString> owner;   // the owner that refused it
    std::optional<QString> refusal; // kept out: the reason
};

} // namespace hub_order_routes_detail

void registerHubOrderRoutes(LanHttpRouter& router, HubRouteContext& context) {
    using namespace hub_order_routes_detail;
    HubRouteContext* hub = &context;

    // --- parked orders ---
    router.add("GET", "/hub/v1/parked-orders", [hub](LanHttpRequest) -> QCoro::Task<LanHttpResponse> {
        auto listing = hub->withStore([](HubStateStore& store) { return store.listParkedOrders(); });
        const std::vector<Json> stored = co_await guard(hub->lifetime(), listing);
        auto asking = ownParkedOrders(*hub);
        const std::vector<Json> own = co_await guard(hub->lifetime(), asking);
        HubInsertionMap<Json> merged;
        for (const Json& order : stored)
            merged.put(orderIdOf(order), order);
        for (const Json& order : own)
            merged.put(orderIdOf(order), order);
        merged.erase(QString());
        std::vector<Json> orders;
        for (const auto& [id, order] : merged.entries())
            orders.push_back(order);
        auto writing = hub->withStore([orders = std::move(orders)](HubStateStore&) {
            return readableListBody(orders, "orders", QStringLiteral("[hub] GET /hub/v1/parked-orders"),
                                    QStringLiteral("[hub] lijst geparkeerde bonnen:"));
        });
        co_return jsonBody(co_await guard(hub->lifetime(), writing));
    });

    router.add(
        "POST", "/hub/v1/parked-orders", [hub](LanHttpRequest request) -> QCoro::Task<LanHttpResponse> {
            Json body = readHubJsonBody(request);
            const std::optional<QString> orderId = requiredText(body, "orderId");
            if (!orderId)
                co_return LanHttpResponse::text(400, "orderId required");
            // A register parks only its own bills; one that names no owner is the caller's.
            const std::optional<QString> named = hubOptionalText(body, "ownerDeviceId");
            if (named && !named->isEmpty() && *named != request.caller)
                co_return notOwner(request, QStringLiteral("geparkeerde bon ") + *orderId, *named);
            if ((!named || named->isEmpty()) && !nonEmptyText(body, "sourceDeviceId"))
                body["sourceDeviceId"] = request.caller;
            auto storing = hub->withStore([id = *orderId, body = std::move(body), caller = request.caller,
                                           hubId = hub->identity().hubDeviceId](HubStateStore& store) {
                if (store.isParkedOrderFinalized(id))
                    return std::make_pair(SharedWrite::finalized, QString());
                if (const std::optional<Json> stored = store.getParkedOrder(id)) {
                    const QString owner = recordOwner(*stored, hubId, true);
                    if (owner != caller)
                        return std::make_pair(SharedWrite::refused, owner);
                }
                if (const auto fit = store.upsertParkedOrder(id, body);
                    fit != HubStateStore::ParkedOrderFit::fits)
                    return std::make_pair(SharedWrite::tooLarge,
                                          QString::fromLatin1(HubStateStore::parkedOrderRefusal(fit)));
                return std::make_pair(SharedWrite::done, QString());
            });
            const auto [outcome, owner] = co_await guard(hub->lifetime(), storing);
            if (outcome == SharedWrite::refused)
                co_return notOwner(request, QStringLiteral("geparkeerde bon ") + *orderId, owner);
            // Kept out of the list every register reads whole.
            if (outcome == SharedWrite::tooLarge)
                co_return LanHttpResponse::json(413, Json{{"accepted", false}, {"reason", owner}});
            if (outcome == SharedWrite::finalized)
                co_return LanHttpResponse::json(200,
                                                Json{{"accepted", false}, {"reason", "already_finalized"}});
            co_return LanHttpResponse::json(200, Json{{"accepted", true}});
        });

    router.add("GET", "/hub/v1/parked-orders/<orderId>",
               [hub](LanHttpRequest request) -> QCoro::Task<LanHttpResponse> {
                   const QString orderId = request.param(QStringLiteral("orderId"));
                   auto reading = hub->withStore(
                       [orderId](HubStateStore& store) { return store.getParkedOrder(orderId); });
                   const std::optional<Json> stored = co_await guard(hub->lifetime(), reading);
                   if (stored)
                       co_return LanHttpResponse::json(200, *stored);
                   auto asking = ownParkedOrders(*hub);
                   const std::vector<Json> own = co_await guard(hub->lifetime(), asking);
                   for (const Json& order : own) {
                       if (orderIdOf(order) == orderId)
                           co_return LanHttpResponse::json(200, order);
                   }
                   co_return LanHttpResponse::text(404, "not found");
               });

    router.add(
        "POST", "/hub/v1/parked-orders/<orderId>/finalized",
        [hub](LanHttpRequest request) -> QCoro::Task<LanHttpResponse> {
            const Json body = readHubJsonBody(request);
            auto source = body.find("sourceDeviceId");
            const QString named =
                source != body.end() && source->is_string() ? source->get<QString>() : QString();
            const QString device = named.isEmpty() ? headerDevice(request, QStringLiteral("hub")) : named;
            auto marking = hub->withStore(
                [orderId = request.param(QStringLiteral("orderId")), device](HubStateStore& store) {
                    return store.markParkedOrderFinalized(orderId, device);
                });
            switch (co_await guard(hub->lifetime(), marking)) {
            case HubStateStore::FinalizedMark::idTooLong:
                co_return LanHttpResponse::json(400, Json{{"ok", false}, {"reason", "order_id_too_long"}});
            case HubStateStore::FinalizedMark::tooMany:
                co_return LanHttpResponse::json(413, Json{{"ok", false}, {"reason", "too_many_marks"}});
            case HubStateStore::FinalizedMark::marked:
                break;
            }
            co_return LanHttpResponse::json(200, Json{{"ok", true}});
        });

    router.add("DELETE", "/hub/v1/parked-orders/<orderId>",
               [hub](LanHttpRequest request) -> QCoro::Task<LanHttpResponse> {
                   const QString orderId = request.param(QStringLiteral("orderId"));
                   // Any paired register takes a parked order off the hub: that is how it resumes an order
                   // parked elsewhere, and "existed" false tells a second one that it was taken already.
                   auto removing = hub->withStore([orderId, caller = request.caller](HubStateStore& store) {
                       return store.removeParkedOrder(orderId, caller);
                   });
                   const bool existed = co_await guard(hub->lifetime(), removing);
                   co_return LanHttpResponse::json(200, Json{{"removed", true}, {"existed", existed}});
               });

    // --- counters ---
    router.add(
        "POST", "/hub/v1/sequence/next", [hub](LanHttpRequest request) -> QCoro::Task<LanHttpResponse> {
            const Json body = readHubJsonBody(request);
            auto kindField = body.find("soort");
            const bool receipt = kindField != body.end() && kindField->is_string() &&
                                 kindField->get<QString>().trimmed() == QStringLiteral("bon");
            // Validated before anything is drawn.
            const qint64 startValue = receipt ? 1 : startValueOf(body);
            auto drawing =
                hub->withStore([receipt, startValue, key = hub->identity().locationId](HubStateStore& store) {
                    return receipt ? store.nextReceiptSequence(key)
                                   : store.nextOrderSequence(key, startValue);
                });
            const qint64 next = co_await guard(hub->lifetime(), drawing);
            co_return LanHttpResponse::json(200, Json{{"next", next}, {"type", receipt ? "bon" : "order"}});
        });

    // --- table-order snapshots ---
    router.add(
        "POST", "/hub/v1/orders/snapshot", [hub](LanHttpRequest request) -> QCoro::Task<LanHttpResponse> {
            Json snapshot = readHubJsonBody(request);
            const std::optional<QString> orderId = requiredText(snapshot, "orderId");
            if (!orderId)
                co_return LanHttpResponse::text(400, R"({"error":"orderId required"})");
            // The snapshot is the signed caller's: a body naming another device was refused.
            if (!request.caller.isEmpty())
                snapshot["sourceDeviceId"] = request.caller;
            auto pushing = hub->withStore([id = *orderId, snapshot = std::move(snapshot),
                                           hubId = hub->identity().hubDeviceId](HubStateStore& store) {
                SnapshotPush push;
                // A stored snapshot that names no owner is the main register's own.
                if (store.hasTableOrderSnapshot(id) && !store.tableOrderOwner(id)) {
                    push.owner = hubId;
                    return push;
                }
                if (const auto fit = store.tableOrderSnapshotFit(id, snapshot);
                    fit != HubStateStore::ParkedOrderFit::fits) {
                    push.refusal = QString::fromLatin1(HubStateStore::parkedOrderRefusal(fit));
                    vlog(QStringLiteral("[hub] tafelorder %1 niet bewaard: %2").arg(id, *push.refusal));
                    return push;
                }
                push.stored = store.upsertTableOrderSnapshot(id, snapshot);
                if (!push.stored)
                    push.owner = store.tableOrderOwner(id);
                return push;
            });
            const SnapshotPush push = co_await guard(hub->lifetime(), pushing);
            if (push.refusal)
                co_return LanHttpResponse::json(413, Json{{"ok", false}, {"reason", *push.refusal}});
            if (!push.stored) {
                co_return LanHttpResponse::json(409, Json{{"error", "adopted_by_other"},
                                                          {"orderId", *orderId},
                                                          {"ownerDeviceId", jsonOrNull(push.owner)}});
            }
            co_return LanHttpResponse::json(200, Json{{"ok", true}});
        });

    router.add("DELETE", "/hub/v1/orders/snapshot/<orderId>",
               [hub](LanHttpRequest request) -> QCoro::Task<LanHttpResponse> {
                   const QString orderId = request.param(QStringLiteral("orderId"));
                   auto removing =
                       hub->withStore([orderId, caller = request.caller,
                                       hubId = hub->identity().hubDeviceId](HubStateStore& store) {
                           // Only the register that owns a table order (pushed or adopted it) removes it.
                           if (store.hasTableOrderSnapshot(orderId)) {
                               const QString owner = store.tableOrderOwner(orderId).value_or(hubId);
                               if (owner != caller)
                                   return std::make_pair(SharedWrite::refused, owner);
                           }
                           store.removeTableOrderSnapshot(orderId, caller);
                           return std::make_pair(SharedWrite::done, QString());
                       });
                   const auto [outcome, owner] = co_await guard(hub->lifetime(), removing);
                   if (outcome == SharedWrite::refused)
                       co_return notOwner(request, QStringLiteral("tafelorder ") + orderId, owner);
                   co_return LanHttpResponse::json(200, Json{{"ok", true}});
               });

    router.add("GET", "/hub/v1/orders/snapshots", [hub](LanHttpRequest) -> QCoro::Task<LanHttpResponse> {
        // Listed and written on the hub worker: the event loop never holds the list.
        auto listing = hub->withStore([](HubStateStore& store) {
            return readableListBody(store.listTableOrderSnapshots(), "snapshots",
                                    QStringLiteral("[hub] GET /hub/v1/orders/snapshots"),
                                    QStringLiteral("[hub] lijst tafelorders:"));
        });
        co_return jsonBody(co_await guard(hub->lifetime(), listing));
    });

    // --- sale receipts ---
    router.add(
        "POST", "/hub/v1/sales/receipt", [hub](LanHttpRequest request) -> QCoro::Task<LanHttpResponse> {
            Json receipt = readHubJsonBody(request);
            if (!requiredText(receipt, "saleId"))
                co_return LanHttpResponse::text(400, R"({"error":"saleId required"})");
            // A receipt that names no register is the caller's.
            if (!nonEmptyText(receipt, "sourceDeviceId"))
                receipt["sourceDeviceId"] = request.caller;
            auto storing =
                hub->withStore([receipt = std::move(receipt), caller = request.caller](HubStateStore& store) {
                    return store.upsertSaleReceipt(receipt, caller);
                });
            // Written once: a retry with the same content is answered as the first time.
            switch (co_await guard(hub->lifetime(), storing)) {
            case HubStateStore::SaleReceiptWrite::notOwner:
                co_return LanHttpResponse::json(403, Json{{"error", "not_owner"}});
            case HubStateStore::SaleReceiptWrite::conflict:
                co_return LanHttpResponse::json(409, Json{{"error", "receipt_conflict"}});
            case HubStateStore::SaleReceiptWrite::stored:
            case HubStateStore::SaleReceiptWrite::unchanged:
                break;
            }
            co_return LanHttpResponse::json(200, Json{{"ok", true}});
        });

    router.add("GET", "/hub/v1/sales", [hub](LanHttpRequest request) -> QCoro::Task<LanHttpResponse> {
        auto listing = hub->withStore(
            [limit = saleListLimit(request)](HubStateStore& store) { return store.listSaleReceipts(limit); });
        const std::vector<Json> sales = co_await guard(hub->lifetime(), listing);
        Json list = Json::array();
        for (const Json& sale : sales)
            list.push_back(sale);
        co_return LanHttpResponse::json(200, Json{{"sales", std::move(list)}});
    });

    router.add(
        "GET", "/hub/v1/sales/<saleId>", [hub](LanHttpRequest request) -> QCoro::Task<LanHttpResponse> {
            const QString saleId = request.param(QStringLiteral("saleId"));
            auto reading =
                hub->withStore([saleId](HubStateStore& store) { return store.findSaleReceipt(saleId); });
            const std::optional<Json> sale = co_await guard(hub->lifetime(), reading);
            if (!sale)
                co_return LanHttpResponse::json(404, Json{{"error", "sale_not_found"}, {"saleId", saleId}});
            co_return LanHttpResponse::json(200, Json{{"sale", *sale}});
        });
}

} // namespace venquil
