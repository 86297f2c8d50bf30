/*
 * Sends single changes directly to a portal collection over HTTP and reads that collection back.
 * The create, update, remove and put methods only build a path and body and hand them to `push`,
 * which sends once. When that fails it logs the refusal and marks the section as pending through
 * the callback, if there is one. Callers get no error back from a failed request, neither from
 * `push` nor from `fetch`, which then returns an empty list.
 */
#include "services/portal_sync/portal_direct_requests.h"
#include "core/runtime/owner_guard.h"

#include "core/diagnostics/pilot_diag.h"
#include "core/json/peer_json.h"
#include "core/settings/location_email_settings.h"
#include "services/customer_api/customer_api_http.h"
#include "services/runtime/task_outcome.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <exception>

namespace venquil {

namespace portal_direct_requests_detail {

// No result here turns the whole object off: `push` and `fetch` then return without sending.
// Trailing slashes go because paths are appended as plain text, so " host// " becomes "host" and
// each path must bring its own leading slash. A base of only slashes counts as none.
std::optional<QString> usableBase(const std::optional<QString>& baseUrl, const QString& tenantId) {
    if (!heeftCloudTenant(tenantId) || !baseUrl)
        return std::nullopt;
    QString base = baseUrl->trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.isEmpty())
        return std::nullopt;
    return base;
}

// A body of another shape, a missing key or a value that is not an array gives an empty list.
// Entries that are not objects are skipped, so [{"id":1}, null, 5] yields one item.
std::vector<Json> objectsUnder(const QByteArray& body, const QString& key) {
    std::vector<Json> out;
    const Json json = parsePeerJson(body);
    if (!json.is_object())
        return out;
    const auto list = json.find(key.toStdString());
    if (list == json.end() || !list->is_array())
        return out;
    for (const Json& item : *list) {
        if (item.is_object())
            out.push_back(item);
    }
    return out;
}

} // namespace portal_direct_requests_detail

// `usableBase` reads `tenantId` before it is moved into its member. Members are initialised in the
// order of their declaration, so `_baseUrl` must stay declared ahead of `_tenantId`.
PortalDirectRequests::PortalDirectRequests(const std::optional<QString>& baseUrl, QString tenantId,
                                           QString locationId, QString section, QString collectionPath,
                                           PendingSectionMark markPending)
    : _baseUrl(portal_direct_requests_detail::usableBase(baseUrl, tenantId)), _tenantId(std::move(tenantId)),
      _locationId(std::move(locationId)), _section(std::move(section)),
      _collectionPath(std::move(collectionPath)), _markPending(std::move(markPending)),
      _network(std::make_unique<QNetworkAccessManager>()) {}

PortalDirectRequests::~PortalDirectRequests() = default;

// The position in the list becomes the sort order, counted from 0: the ids b, a give b the order 0
// and a the order 1.
Json PortalDirectRequests::reorderBody(const QStringList& ids) {
    Json order = Json::array();
    for (qsizetype i = 0; i < ids.size(); ++i)
        order.push_back(Json{{"id", ids[i]}, {"sortOrder", static_cast<qint64>(i)}});
    return Json{{"order", order}};
}

QCoro::Task<void> PortalDirectRequests::push(QByteArray verbArgument, QString pathArgument,
                                             std::optional<Json> bodyArgument) {
    const QByteArray verb = verbArgument;
    const QString path = pathArgument;
    const std::optional<Json> body = bodyArgument;
    // Returns before the marking step, so a register without a usable base leaves no pending
    // section behind.
    if (!_baseUrl)
        co_return;
    // The request is built inside the wrapped call, so an exception there counts as a failed send
    // too. For example, `dump` throws on text that is not valid UTF-8.
    auto sending = asOutcome<std::exception>([&] {
        QNetworkRequest request{QUrl(*_baseUrl + path)};
        request.setRawHeader("x-tenant-id", _tenantId.toUtf8());
        request.setRawHeader("x-location-id", _locationId.toUtf8());
        // A removal has no body and therefore goes out without a content type.
        if (body)
            request.setRawHeader("content-type", "application/json");
        request.setTransferTimeout(kTimeoutMs);
        return customerApiSend(*_network, verb, request,
                               body ? QByteArray::fromStdString(body->dump()) : QByteArray(),
                               CustomerApiExchangeLimits{kTimeoutMs, kMaxAnswerBytes});
    });
    const TaskOutcome<CustomerApiAnswer> answer = co_await guard(_lifetime, sending);
    if (answer && answer->isSuccess())
        co_return;
    // Logs the HTTP status when the portal answered, such as 409, and otherwise a snippet of the
    // error.
    vlog(QStringLiteral("portal_sync.%1.push_refused %2 %3: %4")
             .arg(_section, QString::fromLatin1(verb), path,
                  answer ? QString::number(answer->status) : customerApiErrorSnippet(answer.errorMessage())));
    if (!_markPending)
        co_return;
    // A failure to record the mark is only logged, so it does not reach the caller that made the
    // change.
    auto marking = asOutcome([&] { return _markPending(_section); });
    const TaskOutcome<void> marked = co_await guard(_lifetime, marking);
    if (!marked)
        vlog(QStringLiteral("portal_sync.%1.pending_not_recorded: %2").arg(_section, marked.errorMessage()));
}

QCoro::Task<void> PortalDirectRequests::create(Json body) {
    return push("POST", _collectionPath, std::move(body));
}

QCoro::Task<void> PortalDirectRequests::update(const QString& id, Json body) {
    // This is not a coroutine: the path is complete before `push` takes it by value, so the
    // reference to `id` is not needed after the call returns.
    return push("PUT", _collectionPath + QLatin1Char('/') + customerApiEncoded(id), std::move(body));
}

QCoro::Task<void> PortalDirectRequests::remove(const QString& id) {
    return push("DELETE", _collectionPath + QLatin1Char('/') + customerApiEncoded(id), std::nullopt);
}

QCoro::Task<void> PortalDirectRequests::put(const QString& part, Json body) {
    // `part` enters the path as it is, unlike the encoded ids above, so it must already be valid
    // path text.
    return push("PUT", _collectionPath + QLatin1Char('/') + part, std::move(body));
}

QCoro::Task<std::vector<Json>> PortalDirectRequests::fetch(QString keyArgument) {
    const QString path = _collectionPath;
    const QString key = keyArgument;
    if (!_baseUrl)
        co_return std::vector<Json>{};
    auto sending = asOutcome<std::exception>([&] {
        QNetworkRequest request{QUrl(*_baseUrl + path)};
        request.setRawHeader("x-tenant-id", _tenantId.toUtf8());
        request.setRawHeader("x-location-id", _locationId.toUtf8());
        request.setTransferTimeout(kTimeoutMs);
        return customerApiSend(*_network, "GET", request, QByteArray(),
                               CustomerApiExchangeLimits{kTimeoutMs, kMaxAnswerBytes});
    });
    const TaskOutcome<CustomerApiAnswer> answer = co_await guard(_lifetime, sending);
    // Only 200 counts here, while `push` accepts each success status. A failure looks the same as
    // an empty collection, so an empty result does not prove that the portal holds no records.
    if (!answer || answer->status != 200)
        co_return std::vector<Json>{};
    co_return portal_direct_requests_detail::objectsUnder(answer->body, key);
}

} // namespace venquil
