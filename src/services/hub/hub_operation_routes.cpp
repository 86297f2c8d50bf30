// Relays and operations that other registers reach through the main register: the master-data snapshot,
// kitchen tickets, printing, the location Z closeout result, sync-outbox events, stock, returns, gift
// cards, online orders, invoices and the location overview. Every input is checked before anything
// changes; an operation the register has not set up answers "hub_niet_gereed".

#include "core/hub/hub_shared_pins.h"
#include "core/repositories/journals/masterdata_changelog_repository.h"
#include "core/runtime/owner_guard.h"
#include "services/hub/hub_masterdata_events.h"
#include "services/hub/hub_masterdata_reads.h"
#include "services/hub/hub_register_database.h"
#include "services/hub/hub_route_context.h"
#include "services/hub/hub_route_groups.h"
#include "services/runtime/task_outcome.h"

#include "core/database/app_database.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace venquil {

namespace hub_operation_routes_detail {

using Handler = QCoro::Task<LanHttpResponse> (*)(HubRouteContext&, LanHttpRequest);

// Used when "limit" is absent or not a whole number, such as "abc". A number outside the range is
// not replaced by this default but clamped: 0 becomes 1, and 50000 becomes 20000.
constexpr int kSnapshotDefaultLimit = 5000;
constexpr int kSnapshotMaxLimit = 20000;
// Fixed for the invoice list: the route reads no limit from the request, so a caller cannot raise
// it.
constexpr int kInvoiceLimit = 200;

// The trimmed text under `key`; empty when absent or not a text.
QString trimmedText(const Json& body, const char* key) {
    // On a body that is not an object, find gives end() too, so an array or a bare number reads as
    // having no such field.
    auto it = body.find(key);
    // A value of another type counts as absent, so the callers' isEmpty() checks cover a missing
    // field, a blank one and a number where text belongs.
    if (it == body.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>()).trimmed();
}

// Absent and malformed look the same to the caller: " 12 " gives 12, while "12abc", an empty text
// and a number too large for 64 bits all give nullopt.
std::optional<qint64> wholeNumber(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Blank text and impossible dates, such as 30 February, both give nullopt. Qt reads a text without
// an offset as local time, so a sender in another time zone has to include its offset.
std::optional<QDateTime> isoTime(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QDateTime time = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    return time.isValid() ? std::optional<QDateTime>(time) : std::nullopt;
}

// The value of a settled job; a failed job's error passes on to the server (500).
template <typename T> T settledValue(TaskOutcome<T>&& outcome) {
    // The error has to be raised before value() is touched, as a failed outcome holds no value to
    // move out. The outcome is used up here, which is why callers pass it with std::move.
    outcome.rethrow();
    return std::move(outcome).value();
}

// The hook chooses the status; only a null body is replaced, by {}, so the receiver can parse an
// object instead of "null".
LanHttpResponse hookAnswer(const HubHookAnswer& answer) {
    return LanHttpResponse::json(answer.status, answer.body.is_null() ? Json::object() : answer.body);
}

// --- master-data snapshot ---

QCoro::Task<LanHttpResponse> masterdataSnapshot(HubRouteContext& context, LanHttpRequest requestArgument) {
    // The request is a value in the coroutine's own frame, so it stays readable after each
    // suspension. The context is only a reference and has to outlive the whole call.
    const LanHttpRequest request = requestArgument;
    const std::optional<qint64> asked = wholeNumber(request.queryValue(QStringLiteral("limit")));
    // Clamped as a 64-bit number before the cast to int: 5000000000 becomes 20000, where casting
    // first would cut off its high bits and give an unrelated limit.
    const int limit =
        asked ? static_cast<int>(std::clamp<qint64>(*asked, 1, kSnapshotMaxLimit)) : kSnapshotDefaultLimit;
    const QString tenantId = context.identity().tenantId;
    const bool withhold = context.hooks().withholdsPinHashes && context.hooks().withholdsPinHashes(request);
    // The verifiers being derived ahead are waited for, not derived a second time here.
    if (!withhold && context.hooks().sharedPinsSettled) {
        // Held in a named local so that it lives in the coroutine's frame until the guarded await
        // is over.
        auto settling = context.hooks().sharedPinsSettled();
        co_await guard(context.lifetime(), settling);
    }
    // Read and written into text on the long reads' reader, in one read transaction: the sale's worker and
    // the event loop only see the finished bytes.
    HubMasterdataAsk ask;
    // Pages with and without the users' PIN forms have different contents, so the flag is part of
    // the family: "snapshot|1" never joins or is cut from a "snapshot|0" build. Anything else that
    // changes the rows for the same limit would have to be added here too.
    ask.family = QStringLiteral("snapshot|%1").arg(withhold ? 1 : 0);
    // Kept out of the family, so that a request for 1000 rows can take its first events from a
    // running build of 5000.
    ask.limit = limit;
    ask.cut = hubSnapshotCut;
    // Captures values only, no context or request: the read runs on the reader, away from the
    // event loop, and its page may serve other callers that joined the build.
    ask.read = [limit, tenantId, withhold](AppDatabase& reader, const std::function<bool()>& stop) {
        // The rows and the PIN forms looked up for them come from the same state of the database;
        // without the transaction a change between the two reads could mix them.
        return reader.connection().transaction([&] {
            HubReadPage page;
            // The rows are altered in place below, so the PIN step has to come before the text is
            // written from them.
            std::vector<schema::MasterdataChangelogData> rows =
                MasterdataChangelogRepository(reader).listSnapshotForTenant(limit, tenantId);
            // PINs leave only as hashes, and only to devices that sign operators in.
            if (withhold)
                withholdUserPinsInRows(rows);
            else
                page.missingPins = shareKnownUserPinsInRows(reader, rows);
            // With forms still missing, the body stays empty and only the list goes back;
            // serveHubMasterdataRead derives them and runs this read again. Otherwise the call
            // also fills the marks and takes the tail, which hubSnapshotCut needs to cut a shorter
            // page, and `stop` lets it end early once all callers have left.
            if (page.missingPins.empty())
                page.body = hubMasterdataEventsAnswer(rows, tenantId, page.tail, stop, &page.marks);
            return page;
        });
    };
    // `ask` is moved from here and must not be used after this call. The lifetime goes along
    // because the task guards its own awaits with it.
    auto serving =
        serveHubMasterdataRead(context.masterdataReads(), context.registerDatabaseLink(), context.lifetime(),
                               request, std::move(ask), context.hooks().sharedPinsDerivedOnRequest);
    co_return co_await serving;
}

// --- kitchen ticket relay ---

QCoro::Task<LanHttpResponse> kdsTicket(HubRouteContext& context, LanHttpRequest requestArgument) {
    const LanHttpRequest request = requestArgument;
    const Json body = readHubJsonBody(request);
    const QString screenKey = trimmedText(body, "screenKey");
    const QString documentId = trimmedText(body, "documentId");
    auto ticket = body.find("ticket");
    // The ticket has to be an object; its contents are relayed as they are, without further checks
    // here.
    if (screenKey.isEmpty() || documentId.isEmpty() || ticket == body.end() || !ticket->is_object())
        co_return LanHttpResponse::json(400, Json{{"error", "screenKey, documentId en ticket vereist"}});
    // The signed caller, never a body's or a header's claim.
    const QString source = request.caller.isEmpty() ? context.identity().hubDeviceId : request.caller;
    Json relayed = *ticket;
    // The ticket counts as delivered only when a kitchen screen for its key had it; otherwise the sending
    // register keeps it in its buffer and tries again (a screen that got it twice shows it once).
    const auto& watch = context.hooks().kdsTicketWatch;
    // The watch is set before the ticket is broadcast. Set afterwards, it could miss a screen that
    // takes the ticket at once, and the sender would repeat a ticket that had arrived.
    std::optional<QFuture<bool>> handedOut;
    if (watch)
        handedOut = watch(documentId);
    // The job gets copies of the texts and the ticket, so it does not depend on this coroutine's
    // locals while it runs on the store.
    auto relaying =
        asOutcome(context.withStore([documentId, screenKey, source, relayed](HubStateStore& store) {
            return store.broadcastKdsTicket(documentId, screenKey, source, relayed);
        }));
    auto relayedId = co_await guard(context.lifetime(), relaying);
    // Only the failure matters, as the relayed id is not part of the answer. A failed broadcast
    // leaves here as an error, before any wait for a screen that would have nothing to show.
    relayedId.rethrow();
    bool delivered = false;
    if (handedOut) {
        auto handing = asOutcome(*handedOut);
        const TaskOutcome<bool> had = co_await guard(context.lifetime(), handing);
        // A watch that fails counts as not delivered instead of failing the request: the broadcast
        // has already succeeded, and "delivered": false makes the sender try again.
        delivered = had && had.value();
    } else {
        // Without a watch there is no proof of a handover, so the answer rests on whether a screen
        // for this key is listening at this moment, after the broadcast.
        const auto& listening = context.hooks().kdsScreenListening;
        delivered = listening && listening(screenKey);
    }
    // "ok" says that the relay took the ticket, "delivered" that a screen had it. The sender has
    // to look at "delivered", since the status is 200 in both cases.
    co_return LanHttpResponse::json(200, Json{{"ok", true}, {"delivered", delivered}});
}

// --- print relay ---

QCoro::Task<LanHttpResponse> printRelay(HubRouteContext& context, LanHttpRequest requestArgument) {
    const LanHttpRequest request = requestArgument;
    const Json body = readHubJsonBody(request);
    // documentType may be empty and is passed on as such; only roleKey and the bytes are required.
    const QString roleKey = trimmedText(body, "roleKey");
    const QString documentType = trimmedText(body, "documentType");
    auto base64Field = body.find("bytesBase64");
    const QString base64 = base64Field != body.end() && base64Field->is_string()
                               ? QString::fromStdString(base64Field->get<std::string>())
                               : QString();
    if (roleKey.isEmpty() || base64.isEmpty())
        co_return LanHttpResponse::json(
            400, Json{{"ok", false}, {"error", "roleKey en bytesBase64 zijn verplicht."}});
    // Padding alone carries no bytes: an empty print rather than bad base64.
    const bool paddingOnly = QString(base64).remove(QLatin1Char('=')).isEmpty();
    // The abort option makes one wrong character fail the whole decode. Qt's default skips such
    // characters, which would send damaged bytes to the printer.
    const auto decoded =
        QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded && !paddingOnly)
        co_return LanHttpResponse::json(
            400, Json{{"ok", false}, {"error", "bytesBase64 is geen geldige base64."}});
    // paddingOnly is tested first because its decode may have failed. For example "==" is left
    // empty once the "=" signs are removed, passes the check above and is answered here as an
    // empty print.
    if (paddingOnly || decoded.decoded.isEmpty())
        co_return LanHttpResponse::json(400, Json{{"ok", false}, {"error", "Lege afdruk ontvangen."}});
    const QByteArray bytes = *decoded;
    const auto& handler = context.hooks().printRelayHandler;
    // Unlike the other routes, a missing handler is answered as a failed print (502 with a text)
    // and not as "hub_niet_gereed".
    if (!handler)
        co_return LanHttpResponse::json(
            502, Json{{"ok", false},
                      {"error", "Printen op de hoofdkassa mislukte: Bad state: geen printservice op de "
                                "hoofdkassa."}});
    auto printing = asOutcome([&] { return handler(roleKey, documentType, bytes); });
    const TaskOutcome<void> printed = co_await guard(context.lifetime(), printing);
    // The outcome is read, not rethrown, so the sender gets the printer's error text in a 502
    // instead of a general 500.
    if (!printed)
        co_return LanHttpResponse::json(
            502,
            Json{{"ok", false}, {"error", "Printen op de hoofdkassa mislukte: " + printed.errorMessage()}});
    co_return LanHttpResponse::json(200, Json{{"ok", true}});
}

// --- location Z closeout result ---

QCoro::Task<LanHttpResponse> closeoutZResult(HubRouteContext& context, LanHttpRequest requestArgument) {
    const LanHttpRequest request = requestArgument;
    Json body = readHubJsonBody(request);
    const QString commandId = trimmedText(body, "commandId");
    // The body's id goes first; the header is consulted only when the body has none or a blank
    // one.
    QString deviceId = trimmedText(body, "deviceId");
    if (deviceId.isEmpty())
        deviceId = request.header(QStringLiteral("x-device-id")).trimmed();
    if (commandId.isEmpty() || deviceId.isEmpty())
        co_return LanHttpResponse::json(400, Json{{"error", "commandId and deviceId required"}});
    // A register answers only for itself.
    if (!request.caller.isEmpty() && deviceId != request.caller)
        co_return LanHttpResponse::json(403, Json{{"error", "device_id_mismatch"}});
    // The values checked above are written back, so fromJson sees those and not the raw ones: " K2
    // " is stored as "K2", and an id that came from the header is present in the body as well.
    body["commandId"] = commandId;
    body["deviceId"] = deviceId;
    // A text field of another type fails here, before anything is stored.
    const HubCloseoutZDeviceResult result = HubCloseoutZDeviceResult::fromJson(body);
    auto recording =
        asOutcome(context.withStore([result](HubStateStore& store) { store.recordCloseoutZResult(result); }));
    const TaskOutcome<void> recorded = co_await guard(context.lifetime(), recording);
    recorded.rethrow();
    co_return LanHttpResponse::json(200, Json{{"ok", true}});
}

// --- sync events ---

QCoro::Task<LanHttpResponse> satelliteSyncEvent(HubRouteContext& context, LanHttpRequest requestArgument) {
    const LanHttpRequest request = requestArgument;
    const auto& receiver = context.hooks().satelliteSyncReceiver;
    // Filled by one of two paths: the receiver hook when it is set, otherwise the handler on the
    // state store. Both end in the same status handling below.
    std::optional<int> status;
    if (receiver) {
        // Read only once a receiver is known to exist; the other path does the same after its
        // probe, so a register that is not set up answers "hub_niet_gereed" even to a malformed
        // body.
        const Json body = readHubJsonBody(request);
        // Events are taken only under the calling register's own id.
        const QString deviceId = trimmedText(body, "deviceId");
        if (!request.caller.isEmpty() && !deviceId.isEmpty() && deviceId != request.caller)
            co_return LanHttpResponse::json(403, Json{{"error", "device_id_mismatch"}});
        auto receiving = asOutcome([&] { return receiver(body); });
        auto received = co_await guard(context.lifetime(), receiving);
        status = settledValue(std::move(received));
    } else {
        // The handler belongs to the store, so even the question whether it is set goes through a
        // store job and not through a direct look from here.
        auto probing = asOutcome(context.withStore(
            [](HubStateStore& store) { return static_cast<bool>(store.satellietSyncHandler); }));
        auto hasHandler = co_await guard(context.lifetime(), probing);
        if (!settledValue(std::move(hasHandler)))
            co_return hubNietGereed();
        const Json body = readHubJsonBody(request);
        const QString deviceId = trimmedText(body, "deviceId");
        if (!request.caller.isEmpty() && !deviceId.isEmpty() && deviceId != request.caller)
            co_return LanHttpResponse::json(403, Json{{"error", "device_id_mismatch"}});
        // The probe and this call are separate jobs, so the handler can be gone by now. It is
        // tested again within the job that calls it, and nullopt keeps "no handler" apart from any
        // status a handler returns.
        auto handling = asOutcome(context.withStore([body](HubStateStore& store) -> std::optional<int> {
            if (!store.satellietSyncHandler)
                return std::nullopt;
            return store.satellietSyncHandler(body);
        }));
        auto handled = co_await guard(context.lifetime(), handling);
        status = settledValue(std::move(handled));
        if (!status)
            co_return hubNietGereed();
    }
    // A receiver that cannot apply the event's kind yet: the register's outbox pauses on this answer.
    if (*status == 503)
        co_return LanHttpResponse::json(503, Json{{"ok", false}, {"error", "hub_niet_gereed"}});
    // The receiver's status is passed on unchanged, and only 200 counts as ok: a 409 goes out as
    // 409 with {"ok": false}.
    co_return LanHttpResponse::json(*status, Json{{"ok", *status == 200}});
}

// --- stock ---

QCoro::Task<LanHttpResponse> stockAvailability(HubRouteContext& context, LanHttpRequest) {
    // A copy of the hook, not a reference, so the callable stays in this coroutine's frame while
    // the call is suspended. The routes below do the same.
    const auto hook = context.hooks().voorraadStand;
    if (!hook)
        co_return hubNietGereed();
    auto reading = asOutcome([&] { return hook(); });
    auto read = co_await guard(context.lifetime(), reading);
    const Json answer = settledValue(std::move(read));
    // Any answer that is not an object, null included, becomes an empty item list, so the caller
    // can count on an object.
    co_return LanHttpResponse::json(200, answer.is_object() ? answer : Json{{"items", Json::array()}});
}

// --- returns ---

QCoro::Task<LanHttpResponse> returnSearch(HubRouteContext& context, LanHttpRequest requestArgument) {
    const LanHttpRequest request = requestArgument;
    const auto hook = context.hooks().retourBonnenZoeker;
    if (!hook)
        co_return hubNietGereed();
    // Absent, "abc", 0 and negative numbers all end in the same 400; the hook only ever gets a
    // number from 1 up.
    const std::optional<qint64> nummer = wholeNumber(request.queryValue(QStringLiteral("nummer")));
    if (!nummer || *nummer < 1)
        co_return LanHttpResponse::json(400, Json{{"error", "nummer_ontbreekt"}});
    // Optional: without a readable number the hook gets nullopt and the search is not tied to a
    // register.
    const std::optional<qint64> kassa = wholeNumber(request.queryValue(QStringLiteral("kassa")));
    auto searching = asOutcome([&] { return hook(*nummer, kassa); });
    auto found = co_await guard(context.lifetime(), searching);
    co_return LanHttpResponse::json(200, Json{{"bonnen", settledValue(std::move(found))}});
}

QCoro::Task<LanHttpResponse> returnClaim(HubRouteContext& context, LanHttpRequest requestArgument) {
    const LanHttpRequest request = requestArgument;
    const auto hook = context.hooks().retourClaimer;
    if (!hook)
        co_return hubNietGereed();
    const Json body = readHubJsonBody(request);
    auto claiming = asOutcome([&] { return hook(body); });
    auto claimed = co_await guard(context.lifetime(), claiming);
    const Json outcome = settledValue(std::move(claimed));
    auto ok = outcome.find("ok");
    // Only a real boolean true grants the claim. A missing "ok", the number 1, the text "true" or
    // an outcome that is not an object all give 409, so an unclear result never lets a return go
    // ahead.
    const bool granted = ok != outcome.end() && ok->is_boolean() && ok->get<bool>();
    // The hook's own object is sent along with a refusal too, so whatever it says besides "ok"
    // reaches the register.
    co_return LanHttpResponse::json(granted ? 200 : 409, outcome.is_object() ? outcome : Json::object());
}

QCoro::Task<LanHttpResponse> returnRelease(HubRouteContext& context, LanHttpRequest requestArgument) {
    const LanHttpRequest request = requestArgument;
    const auto hook = context.hooks().retourVrijgever;
    if (!hook)
        co_return hubNietGereed();
    const Json body = readHubJsonBody(request);
    const QString returnSaleId = trimmedText(body, "retourSaleId");
    // A blank id skips the hook and still gets 200, as there is nothing to release. With an id, a
    // failed release is rethrown below, so the register is not told that it succeeded.
    if (!returnSaleId.isEmpty()) {
        auto releasing = asOutcome([&] { return hook(returnSaleId); });
        const TaskOutcome<void> released = co_await guard(context.lifetime(), releasing);
        released.rethrow();
    }
    co_return LanHttpResponse::json(200, Json{{"ok", true}});
}

// --- gift cards ---

QCoro::Task<LanHttpResponse> giftCardLookup(HubRouteContext& context, LanHttpRequest requestArgument) {
    const LanHttpRequest request = requestArgument;
    const QString code = request.queryValue(QStringLiteral("code")).value_or(QString()).trimmed();
    const auto hook = context.hooks().kadobonOpzoeker;
    // Readiness comes before the input check: a register without this hook answers
    // "hub_niet_gereed" even when the code is missing.
    if (!hook)
        co_return hubNietGereed();
    if (code.isEmpty())
        co_return LanHttpResponse::json(400, Json{{"error", "code_ontbreekt"}});
    auto looking = asOutcome([&] { return hook(code); });
    auto looked = co_await guard(context.lifetime(), looking);
    co_return LanHttpResponse::json(200, settledValue(std::move(looked)));
}

QCoro::Task<LanHttpResponse> giftCardRedeem(HubRouteContext& context, LanHttpRequest requestArgument) {
    const LanHttpRequest request = requestArgument;
    const auto hook = context.hooks().kadobonInwisselaar;
    if (!hook)
        co_return hubNietGereed();
    const Json body = readHubJsonBody(request);
    auto code = body.find("code");
    auto cents = body.find("requestedCents");
    auto saleId = body.find("saleId");
    auto sleutel = body.find("sleutel");
    // The order matters: each iterator is compared with end() before it is read. The JSON library
    // keeps parsed non-negative integers as unsigned, hence two branches for the amount: 1250
    // passes the unsigned one, 9223372036854775808 fails it as one more than qint64 holds, -5
    // fails the signed one, and 12.5 is no integer at all. saleId must be a text but may be empty.
    const bool valid = code != body.end() && code->is_string() && !trimmedText(body, "code").isEmpty() &&
                       cents != body.end() && cents->is_number_integer() &&
                       (cents->is_number_unsigned()
                            ? cents->get<quint64>() > 0 &&
                                  cents->get<quint64>() <= quint64(std::numeric_limits<qint64>::max())
                            : cents->get<qint64>() > 0) &&
                       saleId != body.end() && saleId->is_string() && sleutel != body.end() &&
                       sleutel->is_string() && !trimmedText(body, "sleutel").isEmpty();
    if (!valid)
        co_return LanHttpResponse::json(400, Json{{"error", "ongeldig"}});
    const QString codeText = QString::fromStdString(code->get<std::string>());
    // Cannot overflow, since amounts above the qint64 maximum were refused above.
    const qint64 requested = cents->get<qint64>();
    const QString saleText = QString::fromStdString(saleId->get<std::string>());
    const QString key = QString::fromStdString(sleutel->get<std::string>());
    auto redeeming = asOutcome([&] { return hook(codeText, requested, saleText, key); });
    auto redeemed = co_await guard(context.lifetime(), redeeming);
    co_return LanHttpResponse::json(200, settledValue(std::move(redeemed)));
}

// --- online orders ---

QCoro::Task<LanHttpResponse> onlineRelay(HubRouteContext& context, LanHttpRequest requestArgument) {
    const LanHttpRequest request = requestArgument;
    const auto hook = context.hooks().onlineDoorgever;
    if (!hook)
        co_return hubNietGereed();
    const QString method = request.method.toUpper();
    // Cuts by length without comparing the text, so each route given to this handler has to start
    // with "/hub/v1/online". "/hub/v1/online/orders/12/accept" becomes "/orders/12/accept", and a
    // query is put back after a "?".
    QString path = request.path.mid(QStringLiteral("/hub/v1/online").size());
    if (!request.query.isEmpty())
        path += QLatin1Char('?') + request.query;
    std::optional<Json> body;
    // Only PATCH carries a body onward; for GET the hook gets nullopt. A route with another method
    // that sends a body would need to be added here.
    if (method == QStringLiteral("PATCH"))
        body = readHubJsonBody(request);
    auto relaying = asOutcome([&] { return hook(method, path, body); });
    auto relayed = co_await guard(context.lifetime(), relaying);
    co_return hookAnswer(settledValue(std::move(relayed)));
}

// --- invoices ---

QCoro::Task<LanHttpResponse> invoiceList(HubRouteContext& context, LanHttpRequest requestArgument) {
    const LanHttpRequest request = requestArgument;
    const auto hook = context.hooks().facturenLijst;
    if (!hook)
        co_return hubNietGereed();
    const QString customer = request.queryValue(QStringLiteral("customerId")).value_or(QString()).trimmed();
    // A blank customerId means no customer filter, not a customer with an empty id.
    const std::optional<QString> customerId =
        customer.isEmpty() ? std::nullopt : std::optional<QString>(customer);
    // Open invoices only, unless the text is exactly "false": an absent parameter, "0" and "False"
    // all leave the filter on.
    const bool alleenOpen =
        request.queryValue(QStringLiteral("alleenOpen")) != std::optional<QString>(QStringLiteral("false"));
    auto listing = asOutcome([&] { return hook(customerId, alleenOpen, kInvoiceLimit); });
    auto listed = co_await guard(context.lifetime(), listing);
    co_return LanHttpResponse::json(200, Json{{"invoices", settledValue(std::move(listed))}});
}

QCoro::Task<LanHttpResponse> invoiceMail(HubRouteContext& context, LanHttpRequest requestArgument) {
    const LanHttpRequest request = requestArgument;
    const auto hook = context.hooks().factuurMailer;
    if (!hook)
        co_return hubNietGereed();
    const Json body = readHubJsonBody(request);
    auto reminder = body.find("herinnering");
    // Anything but a boolean true, including the text "true", sends the mail as an ordinary one
    // and not with the reminder flag.
    const bool herinnering = reminder != body.end() && reminder->is_boolean() && reminder->get<bool>();
    const QString invoiceId = request.param(QStringLiteral("invoiceId"));
    auto mailing = asOutcome([&] { return hook(invoiceId, herinnering); });
    auto mailed = co_await guard(context.lifetime(), mailing);
    const bool sent = settledValue(std::move(mailed));
    // A hook that returns false gives 502 with "ok": false; one that fails with an error was
    // already rethrown by settledValue and ends as a 500.
    co_return LanHttpResponse::json(sent ? 200 : 502, Json{{"ok", sent}});
}

// --- location overview ---

QCoro::Task<LanHttpResponse> locationOverview(HubRouteContext& context, LanHttpRequest requestArgument) {
    const LanHttpRequest request = requestArgument;
    const auto hook = context.hooks().locatieOverzicht;
    if (!hook)
        co_return hubNietGereed();
    const std::optional<QDateTime> from =
        isoTime(request.queryValue(QStringLiteral("from")).value_or(QString()));
    const std::optional<QDateTime> to = isoTime(request.queryValue(QStringLiteral("to")).value_or(QString()));
    // Both ends are required: one missing or unreadable time refuses the request, and no default
    // period is filled in.
    if (!from || !to)
        co_return LanHttpResponse::json(400, Json{{"error", "periode_ongeldig"}});
    const QDateTime fromTime = *from;
    const QDateTime toTime = *to;
    auto computing = asOutcome([&] { return hook(fromTime, toTime); });
    auto computed = co_await guard(context.lifetime(), computing);
    co_return LanHttpResponse::json(200, settledValue(std::move(computed)));
}

void addRoute(LanHttpRouter& router, HubRouteContext& context, const char* method, const char* pattern,
              Handler handler) {
    // The route keeps this pointer and uses it at each request, so the context has to outlive the
    // router's routes and the handlers still suspended on it.
    HubRouteContext* shared = &context;
    router.add(QString::fromLatin1(method), QString::fromLatin1(pattern),
               [shared, handler](LanHttpRequest request) { return handler(*shared, std::move(request)); });
}

} // namespace hub_operation_routes_detail

// Only stores the routes; the hooks are looked up at each request, so a hook set after this call
// is used from then on.
void registerHubOperationRoutes(LanHttpRouter& router, HubRouteContext& context) {
    using namespace hub_operation_routes_detail;
    addRoute(router, context, "GET", "/hub/v1/masterdata/snapshot", masterdataSnapshot);
    addRoute(router, context, "POST", "/hub/v1/kds/ticket", kdsTicket);
    addRoute(router, context, "POST", "/hub/v1/print", printRelay);
    addRoute(router, context, "POST", "/hub/v1/closeout/z/result", closeoutZResult);
    addRoute(router, context, "POST", "/hub/v1/sync/events", satelliteSyncEvent);
    addRoute(router, context, "GET", "/hub/v1/stock/availability", stockAvailability);
    addRoute(router, context, "GET", "/hub/v1/retour/bonnen", returnSearch);
    addRoute(router, context, "POST", "/hub/v1/retour/claim", returnClaim);
    addRoute(router, context, "POST", "/hub/v1/retour/vrijgeven", returnRelease);
    addRoute(router, context, "GET", "/hub/v1/gift-cards/lookup", giftCardLookup);
    addRoute(router, context, "POST", "/hub/v1/gift-cards/redeem", giftCardRedeem);
    // All online routes share one handler, which passes on the path itself. The <orderId> part
    // serves the matching only and is not read as a parameter.
    addRoute(router, context, "GET", "/hub/v1/online/orders", onlineRelay);
    addRoute(router, context, "GET", "/hub/v1/online/orders/<orderId>", onlineRelay);
    addRoute(router, context, "PATCH", "/hub/v1/online/orders/<orderId>/accept", onlineRelay);
    addRoute(router, context, "PATCH", "/hub/v1/online/orders/<orderId>/status", onlineRelay);
    addRoute(router, context, "PATCH", "/hub/v1/online/orders/<orderId>/cancel", onlineRelay);
    addRoute(router, context, "GET", "/hub/v1/online/status", onlineRelay);
    addRoute(router, context, "PATCH", "/hub/v1/online/quick", onlineRelay);
    addRoute(router, context, "GET", "/hub/v1/invoices", invoiceList);
    // The name between the brackets has to stay equal to the one invoiceMail asks for with
    // request.param.
    addRoute(router, context, "POST", "/hub/v1/invoices/<invoiceId>/email", invoiceMail);
    addRoute(router, context, "GET", "/hub/v1/reporting/location-closeout", locationOverview);
}

} // namespace venquil
