/*
 * Builds register envelopes as JSON, maps them with VenquilTicketMapper and inspects the kitchen
 * event and its payload. Small helpers make valid lines, tickets and envelopes, and each test
 * changes just the fields it is about. The tests separate three outcomes: an event, no event when
 * there is nothing to show, and a KitchenCodecError when a field has the wrong type. They also pin
 * how document and order ids are derived, since repeated tickets depend on them. The last test
 * sends a booking and its cancellation through a KitchenEngine to show that both sides count the
 * same pieces.
 */
#include "core/domain/kitchen/kds_routing_config.h"
#include "core/domain/kitchen/kitchen_json.h"
#include "core/json/qt_json.h"
#include "core/kitchen/intake/venquil_ticket_mapper.h"
#include "core/kitchen/kitchen_engine.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace venquil_ticket_mapper_test {

namespace {

QDateTime mapperNow() {
    return QDateTime(QDate(2025, 3, 12), QTime(14, 35), Qt::LocalTime);
}

// Each call of mapper() builds a new mapper with the resolver as it is then, so set resolver
// first. The id source is shared, so event ids keep counting across mappers. Several tests leave
// the resolver empty, which the mapper must accept.
struct MapperFixture {
    FixedClock clock{mapperNow()};
    SequenceIdSource ids{QStringLiteral("uuid")};
    KitchenStationResolver resolver;
    VenquilTicketMapper mapper() { return VenquilTicketMapper(resolver, clock, ids); }
};

Json productLine(const char* id, const char* name, double quantity) {
    Json l = Json::object();
    l["id"] = id;
    l["parentOrderLineId"] = nullptr;
    // The product id differs from the line id, l1 against p-l1, so a test can tell which of the
    // two the mapper used.
    l["productId"] = std::string("p-") + id;
    l["name"] = name;
    l["lineType"] = "product";
    l["quantity"] = quantity;
    return l;
}

// Starts as a product line and overwrites the parent and the type, so a change in productLine
// reaches options too.
Json optionLine(const char* id, const char* parent, const char* name) {
    Json l = productLine(id, name, 1);
    l["parentOrderLineId"] = parent;
    l["lineType"] = "option";
    return l;
}

Json envelope(Json ticket, const char* documentId = "doc-1") {
    Json e = Json::object();
    e["venquil_kds"] = 1;
    e["kind"] = "order_ticket";
    // A null documentId leaves the key out altogether, which is a different case from an empty or
    // blank id.
    if (documentId)
        e["document_id"] = documentId;
    e["ticket"] = std::move(ticket);
    return e;
}

// There is no table number, order number or online block here, so the displayed reference falls
// back to orderId until a test adds one of them.
Json baseTicket(std::vector<Json> lines) {
    Json t = Json::object();
    t["orderId"] = "ordr-2024-xyz";
    t["tableId"] = nullptr;
    t["orderType"] = "table";
    t["serviceMode"] = "eat_in";
    t["trigger"] = "table_booking";
    t["targetId"] = "k1";
    t["lines"] = std::move(lines);
    return t;
}

Json mapperPayloadOf(const KitchenEvent& event) {
    return Json::parse(event.payload.toStdString());
}

// Returns a reference into the payload, so the payload must outlive it. When it is called on a
// temporary, use the result within the same expression or copy it into a Json value, as the tests
// do; a reference kept longer would dangle.
const Json& orderOf(const Json& payload) {
    return payload.at("kitchen_order");
}

} // namespace

TEST(VenquilTicketMapper, MapsATableTicketIntoAReceivedOrder) {
    MapperFixture f;
    f.resolver = [](const std::optional<QString>& productId, const std::optional<QString>& name,
                    const std::optional<QString>& category) -> std::optional<QString> {
        if (category == QStringLiteral("Keuken") && productId == QStringLiteral("p-l1") &&
            name == QStringLiteral("Biefstuk"))
            return QStringLiteral("grill");
        return std::nullopt;
    };
    Json steak = productLine("l1", "Biefstuk", 2);
    steak["printCategoryName"] = "Keuken";
    steak["reasonText"] = "medium";
    // The options become modifiers of their parent l1 instead of lines. Their names are trimmed
    // and the blank one is dropped, so four register lines give two kitchen lines and one
    // modifier.
    Json ticket = baseTicket({steak, optionLine("o1", "l1", " Extra saus "), optionLine("o2", "l1", "  "),
                              productLine("l2", "Cola", 1)});
    // The spaces show where trimming happens: source_ref becomes 12, while table_ref keeps the
    // text as received.
    ticket["tableNumber"] = " 12 ";
    ticket["operatorDisplayName"] = "Jan";
    ticket["deviceLabel"] = "Kassa 2";
    ticket["customerName"] = "Fam. de Vries";
    ticket["orderNumber"] = "17"; // the register writes the number as text

    const auto event = f.mapper().toKitchenEvent(envelope(ticket, "fwd-o1-table_booking-k1-1741780000000"));
    ASSERT_TRUE(event);
    EXPECT_EQ(event->eventType, KitchenEventType::orderReceived);
    EXPECT_EQ(event->eventId, QStringLiteral("uuid-1"));
    EXPECT_EQ(event->sourceOrderId, QStringLiteral("ordr-2024-xyz"));
    EXPECT_EQ(event->sourceSystem, KitchenSourceSystem::venquil);
    EXPECT_EQ(event->sourceEventId, QStringLiteral("venquil-doc-fwd-o1-table_booking-k1-1741780000000"));
    EXPECT_EQ(event->sourceSequence, 0);
    EXPECT_FALSE(event->kitchenOrderId);
    EXPECT_FALSE(event->kitchenLineId);
    EXPECT_FALSE(event->stationId);
    EXPECT_FALSE(event->actorRef);
    EXPECT_EQ(event->occurredAt, mapperNow());

    const Json payload = mapperPayloadOf(*event);
    // Derived from the document id and not drawn from the id source, so it stays the same for a
    // repeated ticket.
    const QString orderId = QStringLiteral("26359e89-1570-5e77-a21b-ea78ec66e2b4");
    std::vector<std::string> keys;
    for (const auto& [key, value] : payload.items())
        keys.push_back(key);
    // Comparing the full key list also proves that an ordinary ticket carries no retour or
    // bijboeking mark.
    EXPECT_EQ(keys, (std::vector<std::string>{"kitchen_order", "venquil_ticket"}));
    const Json& order = orderOf(payload);
    EXPECT_EQ(order["kitchen_order_id"], orderId.toStdString());
    EXPECT_EQ(order["source_ref"], "12");
    EXPECT_EQ(order["table_ref"], " 12 ");
    EXPECT_EQ(order["source_system"], "venquil");
    EXPECT_EQ(order["service_mode"], "eat_in");
    EXPECT_EQ(order["customer_ref"], "Fam. de Vries");
    // The operator's name goes before the device label; the label is used only when no operator is
    // given, as a later test shows.
    EXPECT_EQ(order["waiter_ref"], "Jan");
    EXPECT_TRUE(order["note"].is_null());
    EXPECT_TRUE(order["machine_ref"].is_null());
    EXPECT_TRUE(order["order_no_ref"].is_null());
    ASSERT_EQ(order["lines"].size(), 2u);
    const Json& first = order["lines"][0];
    EXPECT_EQ(first["kitchen_line_id"], (orderId + QStringLiteral("-l1")).toStdString());
    EXPECT_EQ(first["product_name"], "Biefstuk");
    EXPECT_EQ(first["quantity"], 2);
    EXPECT_EQ(first["station_id"], "grill");
    EXPECT_EQ(first["category"], "Keuken");
    EXPECT_EQ(first["notes"], "medium");
    EXPECT_EQ(first["modifiers"], Json::array({"Extra saus"}));
    // The source reference is the product id, not the id of the register line.
    EXPECT_EQ(first["source_line_ref"], "p-l1");
    EXPECT_EQ(first["cancelled"], false);
    EXPECT_EQ(order["lines"][1]["station_id"], "default");
    EXPECT_EQ(
        payload["venquil_ticket"],
        Json::parse(R"({"document_id":"fwd-o1-table_booking-k1-1741780000000","order_id":"ordr-2024-xyz",)"
                    R"("trigger":"table_booking","target_id":"k1"})"));

    // The same ticket again: a new event, the same order and source event, so the engine keeps one.
    const auto again = f.mapper().toKitchenEvent(envelope(ticket, "fwd-o1-table_booking-k1-1741780000000"));
    ASSERT_TRUE(again);
    EXPECT_NE(again->eventId, event->eventId);
    EXPECT_EQ(again->sourceEventId, event->sourceEventId);
    EXPECT_EQ(orderOf(mapperPayloadOf(*again))["kitchen_order_id"], orderId.toStdString());
}

TEST(VenquilTicketMapper, QuantitiesRoundHalfAwayAndAHalfPortionStays) {
    struct Case {
        double quantity;
        const char* lineType;
        int expected; // 0: no line
        bool cancelled;
    };
    // Any amount above zero gives at least one piece, so 0.2 becomes 1; otherwise halves round
    // away from zero, 2.5 to 3 and 2.4 to 2. Zero gives no line. A negative product becomes a
    // cancelled line with a positive count, but a negative deposit is left out.
    const Case cases[] = {
        {0.5, "product", 1, false}, {0.2, "product", 1, false}, {2.9, "product", 3, false},
        {2.5, "product", 3, false}, {2.4, "product", 2, false}, {0, "product", 0, false},
        {-2, "product", 2, true},   {-0.5, "product", 1, true}, {-2, "deposit", 0, false},
        {3, "deposit", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quantity);
        SCOPED_TRACE(c.lineType);
        MapperFixture f;
        Json l = productLine("l1", "Soep", c.quantity);
        l["lineType"] = c.lineType;
        const auto event =
            f.mapper().toKitchenEvent(envelope(baseTicket({l, productLine("l2", "Brood", 1)})));
        ASSERT_TRUE(event);
        const Json lines = orderOf(mapperPayloadOf(*event))["lines"];
        if (c.expected == 0) {
            EXPECT_EQ(lines.size(), 1u);
            continue;
        }
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0]["quantity"], c.expected);
        EXPECT_EQ(lines[0]["cancelled"], c.cancelled);
        if (c.cancelled) {
            EXPECT_EQ(lines[0]["notes"], "Retour");
        }
    }
}

TEST(VenquilTicketMapper, ReturnOnlyAndAdditionTicketsAreMarked) {
    MapperFixture f;
    const auto retour = f.mapper().toKitchenEvent(envelope(baseTicket({productLine("l1", "Soep", -2)})));
    ASSERT_TRUE(retour);
    const Json retourPayload = mapperPayloadOf(*retour);
    // Reading with a default lets an absent mark fail the comparison instead of throwing.
    EXPECT_EQ(retourPayload.value("retour", Json()), Json(true));
    EXPECT_FALSE(retourPayload.contains("bijboeking"));

    Json added = productLine("l1", "Soep", 1);
    added["reasonText"] = " zonder ui ";
    Json blank = productLine("l2", "Brood", 1);
    blank["reasonText"] = "   ";
    Json ticket = baseTicket({added, blank});
    ticket["trigger"] = "bijboeking";
    const auto addition = f.mapper().toKitchenEvent(envelope(ticket));
    ASSERT_TRUE(addition);
    const Json payload = mapperPayloadOf(*addition);
    EXPECT_EQ(payload.value("bijboeking", Json()), Json(true));
    EXPECT_FALSE(payload.contains("retour"));
    // The addition mark comes before the trimmed reason. A blank reason adds nothing, not even the
    // separator.
    EXPECT_EQ(orderOf(payload)["lines"][0]["notes"], "Bijbesteld · zonder ui");
    EXPECT_EQ(orderOf(payload)["lines"][1]["notes"], "Bijbesteld");

    ticket["trigger"] = "table_reorder";
    const auto plain = f.mapper().toKitchenEvent(envelope(ticket));
    ASSERT_TRUE(plain);
    // With another trigger the same blank reason gives null rather than an empty text.
    EXPECT_TRUE(orderOf(mapperPayloadOf(*plain))["lines"][1]["notes"].is_null());
}

TEST(VenquilTicketMapper, DisplayReferenceNoteAndServiceMode) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        const char* sourceRef;
    };
    // The cases run down the order of preference: table number, online label, order number with a
    // hash sign, then the order id. Blank values are passed over. Of the order id the first eight
    // characters are used in upper case, so ordr-2024-xyz gives ORDR-202, and a shorter id is used
    // whole.
    const std::vector<Case> cases = {
        {"table first",
         [](Json& t) {
             t["tableNumber"] = "7";
             t["orderNumber"] = 17;
         },
         "7"},
        {"blank table, online label",
         [](Json& t) {
             t["tableNumber"] = "  ";
             t["online"] = Json::parse(R"({"soort":"afhalen","label":" W-12 "})");
         },
         "W-12"},
        {"order number", [](Json& t) { t["orderNumber"] = 17; }, "#17"},
        {"order number as text", [](Json& t) { t["orderNumber"] = "17"; }, "#17"},
        {"order id", [](Json&) {}, "ORDR-202"},
        {"short order id", [](Json& t) { t["orderId"] = "x7"; }, "X7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapperFixture f;
        Json ticket = baseTicket({productLine("l1", "Soep", 1)});
        c.change(ticket);
        const auto event = f.mapper().toKitchenEvent(envelope(ticket));
        ASSERT_TRUE(event);
        EXPECT_EQ(orderOf(mapperPayloadOf(*event))["source_ref"], c.sourceRef);
    }

    MapperFixture f;
    Json ticket = baseTicket({productLine("l1", "Soep", 1)});
    // Without a service mode it follows from the order type, and "direct" gives take_away.
    ticket.erase("serviceMode");
    ticket["orderType"] = "direct";
    ticket["pagerNumber"] = "5";
    ticket["deviceLabel"] = "Kassa 2";
    // The time is given in UTC and shown in local time: 17:30Z becomes 18:30 only where the local
    // zone is one hour ahead on that date.
    ticket["online"] = Json::parse(R"({"soort":"bezorgen","label":"W-3","tijd":"2025-03-12T17:30:00Z",
        "adres":"Dorpsstraat 1","postcodePlaats":"1234 AB Dorp","telefoon":"0612345678",
        "bezorgOpmerking":"achterdeur","opmerking":"geen bel"})");
    const auto event = f.mapper().toKitchenEvent(envelope(ticket));
    ASSERT_TRUE(event);
    const Json order = orderOf(mapperPayloadOf(*event));
    EXPECT_EQ(order["service_mode"], "take_away");
    EXPECT_EQ(order["waiter_ref"], "Kassa 2");
    EXPECT_EQ(QString::fromStdString(order["note"].get<std::string>()),
              QStringLiteral("Bezorgen 18:30 · Dorpsstraat 1 · 1234 AB Dorp · tel 0612345678 · achterdeur · "
                             "Opmerking: geen bel · Buzzer 5"));
    // A time that cannot be read does not fail the ticket; the text falls back to as soon as
    // possible.
    EXPECT_EQ(onlineKopKorteTekst(Json::parse(R"({"soort":"afhalen","tijd":"later"})")),
              QStringLiteral("Afhalen zo snel mogelijk"));
}

TEST(VenquilTicketMapper, CancellationNamesTheRegisterLines) {
    MapperFixture f;
    // Only negative product lines are named, with the same rounding as bookings: -1.5 gives 2 and
    // -0.4 gives 1. The positive Bier and the option are left out.
    Json ticket = baseTicket({productLine("l1", "Soep", -1.5), productLine("l2", "Cola", -0.4),
                              productLine("l3", "Bier", 2), optionLine("o1", "l1", "Extra")});
    ticket["trigger"] = "annulering";
    const auto event = f.mapper().toKitchenEvent(envelope(ticket));
    ASSERT_TRUE(event);
    EXPECT_EQ(event->eventType, KitchenEventType::lineCancelled);
    EXPECT_EQ(event->sourceEventId, QStringLiteral("venquil-doc-doc-1"));
    // The cancellation has a document id of its own, from which the original order id cannot be
    // derived. The payload therefore names register line ids, and the order id stays empty.
    EXPECT_FALSE(event->kitchenOrderId);
    EXPECT_EQ(mapperPayloadOf(*event),
              Json::parse(R"({"annulering":[{"bron_regel_id":"l1","aantal":2,"naam":"Soep"},
        {"bron_regel_id":"l2","aantal":1,"naam":"Cola"}]})"));

    Json positive = baseTicket({productLine("l3", "Bier", 2)});
    positive["trigger"] = "annulering";
    // A cancellation without any negative line has nothing to cancel, so it gives no event rather
    // than an empty list.
    EXPECT_FALSE(f.mapper().toKitchenEvent(envelope(positive)));
}

TEST(VenquilTicketMapper, NothingToShowAndWrongTypes) {
    MapperFixture f;
    const VenquilTicketMapper mapper = f.mapper();
    Json wrongVersion = envelope(baseTicket({productLine("l1", "Soep", 1)}));
    wrongVersion["venquil_kds"] = 2;
    EXPECT_FALSE(mapper.toKitchenEvent(wrongVersion));
    Json trueVersion = wrongVersion;
    // The version must be the number 1; a JSON true is not taken for it.
    trueVersion["venquil_kds"] = true;
    EXPECT_FALSE(mapper.toKitchenEvent(trueVersion));
    EXPECT_FALSE(mapper.toKitchenEvent(envelope(Json::array())));
    // An option without its product makes no line of its own, so this ticket is as empty as the
    // next one.
    EXPECT_FALSE(mapper.toKitchenEvent(envelope(baseTicket({optionLine("o1", "l1", "Extra")}))));
    EXPECT_FALSE(mapper.toKitchenEvent(envelope(baseTicket({}))));

    // Here the structure is wrong rather than empty, and the mapper throws so that the caller can
    // report it. The table number must be text, whereas the order number is accepted both as
    // number and as text.
    const std::vector<std::function<void(Json&)>> wrong = {
        [](Json& t) { t["lines"][0]["quantity"] = "2"; }, [](Json& t) { t["lines"][0]["name"] = 5; },
        [](Json& t) { t["lines"] = Json::object(); },     [](Json& t) { t["lines"][0] = "Soep"; },
        [](Json& t) { t["tableNumber"] = 12; },           [](Json& t) { t["online"] = "W-1"; },
    };
    for (std::size_t i = 0; i < wrong.size(); ++i) {
        SCOPED_TRACE(i);
        Json ticket = baseTicket({productLine("l1", "Soep", 1)});
        wrong[i](ticket);
        EXPECT_THROW(mapper.toKitchenEvent(envelope(ticket)), KitchenCodecError);
    }
}

TEST(VenquilTicketMapper, DocumentIdFallsBackToOrderIdThenANewId) {
    MapperFixture f;
    const VenquilTicketMapper mapper = f.mapper();
    const Json ticket = baseTicket({productLine("l1", "Soep", 1)});
    EXPECT_EQ(mapper.toKitchenEvent(envelope(ticket, nullptr))->sourceEventId,
              QStringLiteral("venquil-doc-ordr-2024-xyz"));
    // An empty id would merge unrelated tickets into one document.
    EXPECT_EQ(mapper.toKitchenEvent(envelope(ticket, "  "))->sourceEventId,
              QStringLiteral("venquil-doc-ordr-2024-xyz"));
    Json anonymous = ticket;
    anonymous.erase("orderId");
    const auto event = mapper.toKitchenEvent(envelope(anonymous, nullptr));
    ASSERT_TRUE(event);
    // Only the prefix is compared, because how many ids were drawn before this one is not what
    // matters here.
    EXPECT_TRUE(event->sourceEventId.startsWith(QStringLiteral("venquil-doc-uuid-")));
    // The prefix "venquil-doc-" is 12 characters long, so the rest is the generated id. Order and
    // document must share it, not draw one each.
    EXPECT_EQ(event->sourceOrderId, event->sourceEventId.mid(12));
    EXPECT_EQ(VenquilTicketMapper::kitchenOrderIdFor(QStringLiteral("doc-1")),
              QStringLiteral("74dafd5b-bbcd-5d99-a06e-a0dc291e16c7"));
}

TEST(VenquilTicketMapper, RecognisesEnvelopesCheaply) {
    // The check looks for an opening brace after whitespace and for the quoted key anywhere behind
    // it, without parsing. The second text therefore passes although its braces do not balance and
    // the key is nested; a real judgement is left to the mapper.
    EXPECT_TRUE(VenquilTicketMapper::looksLikeEnvelope(QStringLiteral(" \n{\"venquil_kds\":1}")));
    EXPECT_TRUE(VenquilTicketMapper::looksLikeEnvelope(QStringLiteral("{\"x\":{\"venquil_kds\":2}")));
    EXPECT_FALSE(VenquilTicketMapper::looksLikeEnvelope(QStringLiteral("x{\"venquil_kds\":1}")));
    EXPECT_FALSE(VenquilTicketMapper::looksLikeEnvelope(QStringLiteral("{venquil_kds:1}")));
    EXPECT_FALSE(VenquilTicketMapper::looksLikeEnvelope(QString()));
}

TEST(VenquilTicketMapper, RoutingResolverFollowsTheCurrentConfiguration) {
    KdsRoutingConfig config({{QStringLiteral("bar"), QStringLiteral("Bar"), 1, std::nullopt}},
                            {{QStringLiteral("category"), QStringLiteral("r1"), QStringLiteral("Dranken"),
                              QStringLiteral("bar"), std::nullopt, 0, std::nullopt}});
    const KdsRoutingConfig* current = nullptr;
    MapperFixture f;
    // The resolver keeps the function and not the configuration, and asks it again for each
    // lookup. The pointer may be null at first, which gives "default"; once it is set, the same
    // resolver finds the bar without being rebuilt. Both current and config must live as long as
    // the resolver is used.
    f.resolver = routingStationResolver([&] { return current; });
    Json cola = productLine("l1", "Cola", 1);
    cola["printCategoryName"] = "Dranken";
    const Json e = envelope(baseTicket({cola}));
    EXPECT_EQ(orderOf(mapperPayloadOf(*f.mapper().toKitchenEvent(e)))["lines"][0]["station_id"], "default");
    current = &config;
    EXPECT_EQ(orderOf(mapperPayloadOf(*f.mapper().toKitchenEvent(e)))["lines"][0]["station_id"], "bar");
}

TEST(VenquilTicketMapper, TicketsBookAndCancelTheSamePiecesInTheEngine) {
    MapperFixture f;
    const VenquilTicketMapper mapper = f.mapper();
    KitchenEngine engine([](const QString&) {}, f.clock, f.ids);
    engine.start();

    // Booking and cancellation must round alike: 1.5 and -1.5 both give 2, 0.5 and -0.5 both give
    // 1. If one side rounded differently, a piece would stay open on the screen or too many would
    // be cancelled.
    engine.handleEvent(*mapper.toKitchenEvent(
        envelope(baseTicket({productLine("l1", "Soep", 1.5), productLine("l2", "Brood", 0.5)}), "d1")));
    Json cancel = baseTicket({productLine("l1", "Soep", -1.5), productLine("l2", "Brood", -0.5)});
    cancel["trigger"] = "annulering";
    engine.handleEvent(*mapper.toKitchenEvent(envelope(cancel, "d2")));

    // The order is looked up under the booking's document d1; the cancellation came in as d2 and
    // has to change that order.
    const auto order = engine.order(VenquilTicketMapper::kitchenOrderIdFor(QStringLiteral("d1")));
    ASSERT_TRUE(order);
    ASSERT_EQ(order->lines.size(), 2u);
    for (const auto& kitchenLine : order->lines) {
        SCOPED_TRACE(kitchenLine.productName.toStdString());
        EXPECT_TRUE(kitchenLine.cancelled);
    }
    // Cancelling marks the lines but keeps their quantities, so they still show how much was
    // ordered.
    EXPECT_EQ(order->lines[0].quantity, 2);
    EXPECT_EQ(order->lines[1].quantity, 1);
}

} // namespace venquil_ticket_mapper_test
