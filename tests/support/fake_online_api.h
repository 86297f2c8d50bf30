#pragma once

// A stand-in for the online shop's order API of the cloud: a real HTTP server on 127.0.0.1 at a free port
// that keeps orders and the shop's switches, and answers the routes under "/customer/v1/online":
//   GET   /orders?scope=active    {"orders": [every order except completed ones, in the order added],
//                                  "autoAccept": {"enabled": <fulfillment.autoAcceptEnabled is true>,
//                                                 "prepMinutes": <prepMinutes()>}}
//   GET   /orders/<id>            {"order": <the order>}, 404 {"errorCode": "order_not_found"}
//   PATCH /orders/<id>/accept     sets "prepMinutes". With "onlyIfNew": only a new order
//                                 ("awaiting_acceptance") is taken: it becomes "accepted" with
//                                 "acceptedByDeviceId" = the body's "deviceId"; otherwise 409
//                                 {"errorCode": "order_already_accepted"} (or "order_cancelled").
//   PATCH /orders/<id>/status     sets "status" from the body.
//   PATCH /orders/<id>/cancel     "cancelled"; with "onlyIfNew" only a new order (else 409
//                                 {"errorCode": "order_not_new"}); an already cancelled order gives 409
//                                 {"errorCode": "order_already_cancelled"}. A paid "online_prepaid" order
//                                 gets "refundStatus" "refunded" (with "refund": "msp", refundedCents =
//                                 totalCents) or "manual" ("zelf", refundedCents 0). Answers
//                                 {"refundStatus"?, "refundedCents"}.
//   GET   /status                 {"fulfillment": <fulfillment()>}
//   PATCH /quick                  copies every key of the body into the fulfillment object.
// A request without "x-location-id" gets 400 {"errorCode": "location_required"}, a body that is no JSON
// object 400 {"errorCode": "invalid_body"}. Every request is recorded with its headers. Runs on the test's
// event loop.

#include "core/json/qt_json.h"
#include "support/fake_customer_api.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>
#include <vector>

namespace venquil::testing {

enum class FakeOnlineRoute { orders, order, accept, status, cancel, onlineStatus, quick };

class FakeOnlineApi {
public:
    static constexpr const char* kPrefix = "/customer/v1/online";

    FakeOnlineApi();

    // "http://127.0.0.1:<port>": the customer API base address.
    QString baseUrl() const { return _http.baseUrl(); }

    // Adds (or replaces, by "id") an order: one object with the summary keys and the detail keys
    // ("lines", "delivery", ...), as the detail answer holds it under "order".
    void addOrder(Json order);
    std::optional<Json> order(const QString& id) const;
    // Changes keys of a stored order (e.g. a cancellation from elsewhere).
    void updateOrder(const QString& id, const Json& changes);

    // The object under "fulfillment" of the status answer; starts with every switch present (pickup on,
    // the others off, no pause).
    Json fulfillment() const { return _fulfillment; }
    void setFulfillment(Json fulfillment) { _fulfillment = std::move(fulfillment); }
    // The queue's "autoAccept.prepMinutes" (20 at start).
    int prepMinutes() const { return _prepMinutes; }
    void setPrepMinutes(int minutes) { _prepMinutes = minutes; }

    // Until `heal`, the route answers with this status and body, or not at all.
    void fail(FakeOnlineRoute route, int status, QByteArray body = "{}");
    void hang(FakeOnlineRoute route);
    void heal(FakeOnlineRoute route) { _failures.remove(route); }

    // Every request received, in order.
    const std::vector<RecordedRequest>& requests() const { return _http.requests(); }
    // The requests of one route.
    std::vector<RecordedRequest> requestsOf(FakeOnlineRoute route) const;
    void clearRequests() { _http.clearRequests(); }

private:
    CannedResponse answer(const RecordedRequest& request);
    CannedResponse answerRoute(FakeOnlineRoute route, const QString& id, const RecordedRequest& request);
    int indexOf(const QString& id) const;

    FakeCustomerApi _http;
    std::vector<Json> _orders;
    Json _fulfillment;
    int _prepMinutes = 20;
    QMap<FakeOnlineRoute, CannedResponse> _failures;
};

// The route of a request under the prefix, with the order id where the path holds one; none for another
// path.
std::optional<std::pair<FakeOnlineRoute, QString>> fakeOnlineRouteOf(const QString& method,
                                                                     const QString& path);

} // namespace venquil::testing
