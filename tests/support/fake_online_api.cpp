/*
 * Answers the order routes from orders and switches held in memory, so that a change made by one
 * request shows in the next answer. The HTTP work is left to _http, which hands requests to
 * answer(). That finds the route, applies a planned failure, checks the location header and passes
 * on to answerRoute(), which reads or changes _orders and _fulfillment. Orders are kept as plain
 * JSON, and the helpers read their fields without trusting the type.
 */
#include "support/fake_online_api.h"

#include "core/json/peer_json.h"

#include <QRegularExpression>

namespace venquil::testing {

namespace fake_online_api_detail {

CannedResponse jsonAnswer(int status, const Json& body) {
    return CannedResponse{status, QByteArray::fromStdString(body.dump())};
}

CannedResponse errorAnswer(int status, const char* code) {
    return jsonAnswer(status, Json{{"errorCode", code}});
}

// A missing key, the text "true" or the number 1 all count as false; the value has to be a JSON
// boolean.
bool isTrue(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

// A missing key and a value that is not text both give an empty text, so callers cannot tell them
// apart from an empty one.
QString textOf(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

} // namespace fake_online_api_detail

namespace foa = fake_online_api_detail;

std::optional<std::pair<FakeOnlineRoute, QString>> fakeOnlineRouteOf(const QString& method,
                                                                     const QString& path) {
    const QString prefix = QLatin1String(FakeOnlineApi::kPrefix);
    if (!path.startsWith(prefix))
        return std::nullopt;
    // For PATCH "/customer/v1/online/orders/A1/accept" the rest is "/orders/A1/accept", which
    // gives the accept route with id "A1".
    const QString rest = path.mid(prefix.size());
    if (method == QLatin1String("GET")) {
        if (rest == QLatin1String("/orders"))
            return std::pair{FakeOnlineRoute::orders, QString()};
        if (rest == QLatin1String("/status"))
            return std::pair{FakeOnlineRoute::onlineStatus, QString()};
        // The id may not contain a slash, so the longer action paths do not match here.
        static const QRegularExpression one(QStringLiteral("^/orders/([^/]+)$"));
        if (const auto match = one.match(rest); match.hasMatch())
            return std::pair{FakeOnlineRoute::order, match.captured(1)};
        return std::nullopt;
    }
    if (method == QLatin1String("PATCH")) {
        if (rest == QLatin1String("/quick"))
            return std::pair{FakeOnlineRoute::quick, QString()};
        static const QRegularExpression action(QStringLiteral("^/orders/([^/]+)/(accept|status|cancel)$"));
        if (const auto match = action.match(rest); match.hasMatch()) {
            const QString verb = match.captured(2);
            const FakeOnlineRoute route = verb == QLatin1String("accept")   ? FakeOnlineRoute::accept
                                          : verb == QLatin1String("status") ? FakeOnlineRoute::status
                                                                            : FakeOnlineRoute::cancel;
            return std::pair{route, match.captured(1)};
        }
    }
    return std::nullopt;
}

FakeOnlineApi::FakeOnlineApi()
    : _fulfillment(Json{{"pickupEnabled", true},
                        {"deliveryEnabled", false},
                        {"eatInEnabled", false},
                        {"busyActive", false},
                        {"pauseUntil", nullptr},
                        {"autoAcceptEnabled", false}}) {
    // The handler keeps the address of this object, so the object must stay in place while _http
    // can call it.
    _http.respondToOthers([this](const RecordedRequest& request) { return answer(request); });
}

// A replaced order keeps its place in the list. Orders without a text "id" all count as having the
// empty id, so a second one replaces the first.
void FakeOnlineApi::addOrder(Json order) {
    const int index = indexOf(foa::textOf(order, "id"));
    if (index >= 0)
        _orders[static_cast<std::size_t>(index)] = std::move(order);
    else
        _orders.push_back(std::move(order));
}

std::optional<Json> FakeOnlineApi::order(const QString& id) const {
    const int index = indexOf(id);
    if (index < 0)
        return std::nullopt;
    return _orders[static_cast<std::size_t>(index)];
}

// Top-level keys are replaced whole; nested objects are not merged. An unknown id changes nothing.
void FakeOnlineApi::updateOrder(const QString& id, const Json& changes) {
    const int index = indexOf(id);
    if (index < 0)
        return;
    for (auto it = changes.begin(); it != changes.end(); ++it)
        _orders[static_cast<std::size_t>(index)][it.key()] = it.value();
}

// Each route has one planned failure: a later fail() or hang() on the same route replaces the
// earlier one.
void FakeOnlineApi::fail(FakeOnlineRoute route, int status, QByteArray body) {
    _failures.insert(route, CannedResponse{status, std::move(body)});
}

void FakeOnlineApi::hang(FakeOnlineRoute route) {
    CannedResponse hanging;
    hanging.hang = true;
    _failures.insert(route, hanging);
}

// Works out the route again from each recorded request and returns copies, which stay usable after
// clearRequests().
std::vector<RecordedRequest> FakeOnlineApi::requestsOf(FakeOnlineRoute route) const {
    std::vector<RecordedRequest> result;
    for (const RecordedRequest& request : requests())
        if (const auto found = fakeOnlineRouteOf(request.method, request.path);
            found && found->first == route)
            result.push_back(request);
    return result;
}

int FakeOnlineApi::indexOf(const QString& id) const {
    for (std::size_t i = 0; i < _orders.size(); ++i)
        if (foa::textOf(_orders[i], "id") == id)
            return static_cast<int>(i);
    return -1;
}

CannedResponse FakeOnlineApi::answer(const RecordedRequest& request) {
    const auto route = fakeOnlineRouteOf(request.method, request.path);
    if (!route)
        return foa::errorAnswer(404, "not_found");
    // Comes before the header check and the route's own work, so a failing route gives its planned
    // answer even without a location, and stored orders and switches stay unchanged.
    if (const auto failure = _failures.constFind(route->first); failure != _failures.constEnd())
        return *failure;
    if (request.header(QStringLiteral("x-location-id")).isEmpty())
        return foa::errorAnswer(400, "location_required");
    return answerRoute(route->first, route->second, request);
}

CannedResponse FakeOnlineApi::answerRoute(FakeOnlineRoute route, const QString& id,
                                          const RecordedRequest& request) {
    // Stays an empty object for GET, so the lookups below need no special case.
    Json body = Json::object();
    if (request.method == QLatin1String("PATCH")) {
        body = parsePeerJson(request.body);
        if (body.is_discarded() || !body.is_object())
            return foa::errorAnswer(400, "invalid_body");
    }
    // The routes that name no order are finished here; the others fall through to the id lookup.
    switch (route) {
    case FakeOnlineRoute::orders: {
        Json list = Json::array();
        // Cancelled orders stay in the list; "completed" is the one status left out.
        for (const Json& order : _orders)
            if (foa::textOf(order, "status") != QLatin1String("completed"))
                list.push_back(order);
        return foa::jsonAnswer(200, Json{{"orders", list},
                                         {"autoAccept",
                                          {{"enabled", foa::isTrue(_fulfillment, "autoAcceptEnabled")},
                                           {"prepMinutes", _prepMinutes}}}});
    }
    case FakeOnlineRoute::onlineStatus:
        return foa::jsonAnswer(200, Json{{"fulfillment", _fulfillment}});
    case FakeOnlineRoute::quick:
        // Keys that were not there before are added, and a null value is stored as null.
        for (auto it = body.begin(); it != body.end(); ++it)
            _fulfillment[it.key()] = it.value();
        return foa::jsonAnswer(200, Json{{"fulfillment", _fulfillment}});
    default:
        break;
    }

    const int index = indexOf(id);
    if (index < 0)
        return foa::errorAnswer(404, "order_not_found");
    Json& order = _orders[static_cast<std::size_t>(index)];
    const QString status = foa::textOf(order, "status");
    // Taken before any change, so the branches below judge the order as it was when the request
    // came in.
    const bool isNew = status == QLatin1String("awaiting_acceptance");
    switch (route) {
    case FakeOnlineRoute::order:
        return foa::jsonAnswer(200, Json{{"order", order}});
    case FakeOnlineRoute::accept: {
        if (status == QLatin1String("cancelled"))
            return foa::errorAnswer(409, "order_cancelled");
        // Without "onlyIfNew" an order that was already accepted still gives 200 and can get a new
        // preparation time, but its status and device stay as they are.
        if (foa::isTrue(body, "onlyIfNew") && !isNew)
            return foa::errorAnswer(409, "order_already_accepted");
        // A value that is not a number is ignored without an error, and the old one stays.
        if (const auto minutes = body.find("prepMinutes"); minutes != body.end() && minutes->is_number())
            order["prepMinutes"] = *minutes;
        if (isNew) {
            order["status"] = "accepted";
            const QString deviceId = foa::textOf(body, "deviceId");
            // Without a device id the key is still written, as null, so a reader finds it on an
            // accepted order.
            order["acceptedByDeviceId"] = deviceId.isEmpty() ? Json(nullptr) : Json(deviceId);
        }
        return foa::jsonAnswer(200, Json{{"order", order}});
    }
    case FakeOnlineRoute::status: {
        // Any text that is not empty is stored; the step from the old status to the new one is not
        // checked.
        const QString next = foa::textOf(body, "status");
        if (next.isEmpty())
            return foa::errorAnswer(400, "status_required");
        order["status"] = next;
        return foa::jsonAnswer(200, Json{{"order", order}});
    }
    case FakeOnlineRoute::cancel: {
        if (status == QLatin1String("cancelled"))
            return foa::errorAnswer(409, "order_already_cancelled");
        if (foa::isTrue(body, "onlyIfNew") && !isNew)
            return foa::errorAnswer(409, "order_not_new");
        order["status"] = "cancelled";
        // An order that was not prepaid and paid online answers with this alone: zero cents and no
        // "refundStatus".
        Json answer{{"refundedCents", 0}};
        if (foa::textOf(order, "paymentMode") == QLatin1String("online_prepaid") &&
            foa::textOf(order, "paymentStatus") == QLatin1String("paid")) {
            // For a paid order "A1" with totalCents 1250, "msp" gives "refunded", 1250 and the
            // reference "refund-A1". Any other value, or none, gives "manual" and 0, with no
            // reference written.
            const bool viaProvider = foa::textOf(body, "refund") == QLatin1String("msp");
            order["refundStatus"] = viaProvider ? "refunded" : "manual";
            // An order without a total counts as 0, and the key is not added to it by the lookup.
            const Json total = order.contains("totalCents") ? order["totalCents"] : Json(0);
            order["refundedCents"] = viaProvider ? total : Json(0);
            if (viaProvider)
                order["refundReference"] = "refund-" + id.toStdString();
            answer["refundStatus"] = order["refundStatus"];
            answer["refundedCents"] = order["refundedCents"];
        }
        return foa::jsonAnswer(200, answer);
    }
    default:
        return foa::errorAnswer(404, "not_found");
    }
}

} // namespace venquil::testing
