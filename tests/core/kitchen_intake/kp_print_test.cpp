/*
 * Follows a KPPRINT document from raw text to kitchen event. KpPrintXmlParser cuts the text into
 * documents and turns each into a KpPrintTicket, and KpPrintMapper makes an order payload from
 * that ticket. The tests pin the fallbacks for absent fields, the refusal of DTDs and broken XML,
 * and the rounding of quantities. They also pin the keys and ids derived from machine, date and
 * ticket number, because a document that is printed twice has to lead to the same order.
 */
#include "core/json/qt_json.h"
#include "core/kitchen/intake/kp_print_xml_parser.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace kp_print_test {

namespace {

QDateTime kpNow() {
    return QDateTime(QDate(2025, 3, 12), QTime(14, 35), Qt::LocalTime);
}

// The items cover the variants the parser must tell apart: a product with condiment and text lines
// pointing to its record 101, a return whose name is the element's own text, and a CDATA name with
// a fractional quantity, no record and a category that is not a number.
const char* kTicket = R"(<?xml version="1.0" encoding="UTF-8"?>
<KPPRINT>
  <CONSEC>004711</CONSEC>
  <WAITER>Jan</WAITER>
  <MACHINE>T2</MACHINE>
  <HEADER><TABLE>12</TABLE><CHECK>345</CHECK><COVERS>4</COVERS></HEADER>
  <COLLECTIONPOINTCODE>KP1</COLLECTIONPOINTCODE>
  <CURRENTDATE>12/03/2025</CURRENTDATE>
  <ITEM><NAME>Biefstuk</NAME><QTY>2</QTY><RECORD>101</RECORD>
    <DEPT name="Keuken"/><GROUP name="Vlees"/><CAT number="2"/></ITEM>
  <ITEM><NAME>Medium</NAME><QTY>1</QTY><PARENT_PLUREC>101</PARENT_PLUREC><CONDIMENT/></ITEM>
  <ITEM><NAME>Saus apart</NAME><PARENT_PLUREC>101</PARENT_PLUREC><TEXTMESSAGE/></ITEM>
  <ITEM><NAME>graag snel</NAME><PARENT_PLUREC>101</PARENT_PLUREC><TEXTMESSAGE/></ITEM>
  <ITEM>Cola<QTY>-1</QTY><RECORD>7</RECORD><DEPT name="Dranken"/></ITEM>
  <ITEM><NAME><![CDATA[Soep & brood]]></NAME><QTY>2.5</QTY><CAT number="x"/></ITEM>
</KPPRINT>)";

Json kpPayloadOf(const KitchenEvent& event) {
    return Json::parse(event.payload.toStdString());
}

} // namespace

TEST(KpPrintXmlParser, CutsTextIntoDocuments) {
    // Text around the documents is dropped, tag names match in either case and a space before the
    // closing bracket is allowed. The third document never closes, so it is left out instead of
    // being returned half.
    const QString text =
        QStringLiteral("junk<KPPRINT><CONSEC>1</CONSEC></KPPRINT>more junk"
                       "<kpprint ><CONSEC>2</CONSEC></kpprint >tail<KPPRINT><CONSEC>3</CONSEC>");
    EXPECT_EQ(KpPrintXmlParser::extractDocuments(text),
              QStringList({QStringLiteral("<KPPRINT><CONSEC>1</CONSEC></KPPRINT>"),
                           QStringLiteral("<kpprint ><CONSEC>2</CONSEC></kpprint >")}));
    // The tag name must match as a whole; KPPRINTER merely starts with it.
    EXPECT_TRUE(KpPrintXmlParser::extractDocuments(QStringLiteral("<KPPRINTER></KPPRINT>")).isEmpty());
    EXPECT_TRUE(KpPrintXmlParser::extractDocuments(QStringLiteral("plain text")).isEmpty());
}

TEST(KpPrintXmlParser, ReadsHeaderAndItems) {
    const KpPrintTicket ticket = KpPrintXmlParser::parse(QString::fromUtf8(kTicket));
    EXPECT_EQ(ticket.consec, QStringLiteral("004711"));
    EXPECT_EQ(ticket.waiter, QStringLiteral("Jan"));
    EXPECT_EQ(ticket.machine, QStringLiteral("T2"));
    EXPECT_EQ(ticket.table, QStringLiteral("12"));
    EXPECT_EQ(ticket.check, QStringLiteral("345"));
    EXPECT_EQ(ticket.covers, 4);
    EXPECT_EQ(ticket.collectionPoint, QStringLiteral("KP1"));
    EXPECT_EQ(ticket.currentDate, QStringLiteral("12/03/2025"));
    ASSERT_EQ(ticket.items.size(), 6u);
    const KpPrintItem& steak = ticket.items[0];
    EXPECT_EQ(steak.name, QStringLiteral("Biefstuk"));
    EXPECT_EQ(steak.quantity, 2);
    EXPECT_EQ(steak.record, QStringLiteral("101"));
    EXPECT_EQ(steak.departmentName, QStringLiteral("Keuken"));
    EXPECT_EQ(steak.groupName, QStringLiteral("Vlees"));
    EXPECT_EQ(steak.categoryNumber, QStringLiteral("2"));
    EXPECT_TRUE(ticket.items[1].condiment);
    EXPECT_EQ(ticket.items[1].parentRecord, QStringLiteral("101"));
    EXPECT_TRUE(ticket.items[2].textMessage);
    // Without a QTY element the quantity is 1.
    EXPECT_EQ(ticket.items[2].quantity, 1);
    EXPECT_EQ(ticket.items[4].name, QStringLiteral("Cola")); // the item's own text without NAME
    EXPECT_EQ(ticket.items[5].name, QStringLiteral("Soep & brood"));
    // Biefstuk, Cola and Soep & brood remain; the condiment and the two text messages belong to
    // another item.
    EXPECT_EQ(ticket.mainItems().size(), 3u);
    // The key is machine, date and ticket number, joined by bars. The reference shown to people is
    // built separately, from table and check.
    EXPECT_EQ(ticket.dedupKey(), QStringLiteral("T2|12/03/2025|004711"));
    EXPECT_EQ(ticket.effectiveSourceRef(), QStringLiteral("12-345"));
}

TEST(KpPrintXmlParser, TrailerFallbacksAndMissingConsec) {
    const KpPrintTicket trailer =
        KpPrintXmlParser::parse(QStringLiteral("<KPPRINT><TRAILER><CONSEC>000123</CONSEC><CLERK>Piet</"
                                               "CLERK><MACHINE>T3</MACHINE></TRAILER></KPPRINT>"));
    // Number, waiter and machine are also found inside TRAILER, where CLERK stands in for WAITER.
    EXPECT_EQ(trailer.consec, QStringLiteral("000123"));
    EXPECT_EQ(trailer.waiter, QStringLiteral("Piet"));
    EXPECT_EQ(trailer.machine, QStringLiteral("T3"));
    // Without table and check the reference is the ticket number stripped of leading zeros, so
    // 000123 gives 123.
    EXPECT_EQ(trailer.effectiveSourceRef(), QStringLiteral("123"));

    const FixedClock clock(kpNow());
    const KpPrintTicket bare = KpPrintXmlParser::parse(
        QStringLiteral("<KPPRINT><CONSEC> </CONSEC><COVERS>2.5</COVERS></KPPRINT>"), clock);
    // A blank number counts as missing and is replaced by the clock in milliseconds, which is why
    // parse takes a clock and the test passes a fixed one.
    EXPECT_EQ(bare.consec, QString::number(kpNow().toMSecsSinceEpoch()));
    // Covers must be a whole number; 2.5 is not rounded but left out.
    EXPECT_FALSE(bare.covers);

    KpPrintTicket zeros;
    zeros.consec = QStringLiteral("000");
    // Stripping the zeros here would leave nothing, so the number stays as it is.
    EXPECT_EQ(zeros.effectiveSourceRef(), QStringLiteral("000"));
    zeros.table = QStringLiteral("5");
    EXPECT_EQ(zeros.effectiveSourceRef(), QStringLiteral("5"));
}

TEST(KpPrintXmlParser, RefusesDtdsEntitiesAndBrokenXml) {
    struct Case {
        const char* name;
        const char* text;
        const char* message;
    };
    // The first three cases share one message because the DTD itself is refused, whatever its
    // entities contain. For malformed XML only the prefix is compared, as the detail after it
    // comes from the XML reader.
    const Case cases[] = {
        {"internal entity",
         R"(<?xml version="1.0"?><!DOCTYPE KPPRINT [<!ENTITY x "Biefstuk">]><KPPRINT><ITEM><NAME>&x;</NAME></ITEM></KPPRINT>)",
         "Ongeldige XML: DTD en entiteiten worden niet geaccepteerd"},
        {"external entity",
         R"(<!DOCTYPE KPPRINT [<!ENTITY x SYSTEM "file:///etc/passwd">]><KPPRINT><NAME>&x;</NAME></KPPRINT>)",
         "Ongeldige XML: DTD en entiteiten worden niet geaccepteerd"},
        {"entity expansion",
         R"(<!DOCTYPE KPPRINT [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]><KPPRINT>&b;</KPPRINT>)",
         "Ongeldige XML: DTD en entiteiten worden niet geaccepteerd"},
        {"undeclared entity", "<KPPRINT><NAME>&x;</NAME></KPPRINT>", "Ongeldige XML: "},
        {"unclosed", "<KPPRINT><ITEM></KPPRINT>", "Ongeldige XML: "},
        {"no element", "   ", "Geen root-element gevonden (verwacht <KPPRINT>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            KpPrintXmlParser::parse(QString::fromUtf8(c.text));
            // Reached when parse returns normally, so that a document accepted by mistake fails
            // the test instead of passing unnoticed.
            ADD_FAILURE() << "parsed";
        } catch (const KpPrintParseException& e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.message))) << e.message().toStdString();
            EXPECT_EQ(e.toString(), QStringLiteral("KpPrintParseException: ") + e.message());
        }
    }
}

TEST(KpPrintTicket, DedupKeyNormalisesMachineAndDate) {
    KpPrintTicket ticket;
    ticket.machine = QStringLiteral(" t2 ");
    ticket.currentDate = QStringLiteral("12 / 03  2025");
    ticket.consec = QStringLiteral("77");
    // The machine is trimmed and put in upper case. In the date only runs of spaces are reduced to
    // one, so the spaces around the slash stay.
    EXPECT_EQ(ticket.dedupKey(), QStringLiteral("T2|12 / 03 2025|77"));
    // The literal id pins the derivation: another key format or namespace would give already known
    // tickets a new order id.
    EXPECT_EQ(KpPrintMapper::deterministicOrderId(ticket),
              QStringLiteral("c6f2a398-8f3c-598d-bcad-6595ad40c740"));
    EXPECT_EQ(KpPrintMapper::deterministicEventId(ticket), QStringLiteral("kpprint-T2|12 / 03 2025|77"));
    KpPrintTicket bare;
    bare.consec = QStringLiteral("5");
    // Absent parts leave their place empty but keep the bars, so the positions in the key do not
    // shift.
    EXPECT_EQ(bare.dedupKey(), QStringLiteral("||5"));
}

TEST(KpPrintMapper, MapsATicketIntoAnOrder) {
    const FixedClock clock(kpNow());
    SequenceIdSource ids(QStringLiteral("uuid"));
    // The resolver gets the record, the name and the group as hint. When it returns nothing the
    // line goes to the station "default", as Cola shows further on.
    const KpPrintMapper mapper(
        [](const std::optional<QString>& record, const std::optional<QString>& name,
           const std::optional<QString>& hint) -> std::optional<QString> {
            if (record == QStringLiteral("101") && name == QStringLiteral("Biefstuk") &&
                hint == QStringLiteral("Vlees"))
                return QStringLiteral("grill");
            return std::nullopt;
        },
        clock, ids);
    const KpPrintTicket ticket = KpPrintXmlParser::parse(QString::fromUtf8(kTicket));
    const auto event = mapper.toKitchenEvent(ticket);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->eventType, KitchenEventType::orderReceived);
    EXPECT_EQ(event->eventId, QStringLiteral("uuid-1"));
    EXPECT_EQ(event->sourceOrderId, QStringLiteral("004711"));
    EXPECT_EQ(event->sourceSystem, KitchenSourceSystem::icrtouch);
    EXPECT_EQ(event->sourceEventId, QStringLiteral("kpprint-T2|12/03/2025|004711"));
    // The sequence is the ticket number read as an integer, so the leading zeros of 004711
    // disappear here while sourceOrderId keeps them.
    EXPECT_EQ(event->sourceSequence, 4711);
    EXPECT_EQ(event->occurredAt, kpNow());

    const Json payload = kpPayloadOf(*event);
    EXPECT_EQ(payload["kpprint"], Json::parse(R"({"consec":"004711","table":"12","check":"345",
        "collection_point":"KP1","covers":4,"waiter":"Jan","machine":"T2"})"));
    const Json& order = payload["kitchen_order"];
    const std::string orderId = "382d54cd-2036-5594-ae7e-2775a202cc0f";
    EXPECT_EQ(order["kitchen_order_id"], orderId);
    EXPECT_EQ(order["source_ref"], "12-345");
    EXPECT_EQ(order["source_system"], "icrtouch");
    EXPECT_EQ(order["table_ref"], "12");
    EXPECT_EQ(order["covers"], 4);
    EXPECT_EQ(order["waiter_ref"], "Jan");
    EXPECT_EQ(order["machine_ref"], "T2");
    EXPECT_EQ(order["order_no_ref"], "345");
    EXPECT_TRUE(order["note"].is_null());
    EXPECT_TRUE(order["service_mode"].is_null());
    const Json& lines = order["lines"];
    // Six items become three lines: the condiment ends up in the modifiers of Biefstuk, and both
    // text messages are joined into its notes.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["kitchen_line_id"], orderId + "-l1");
    EXPECT_EQ(lines[0]["station_id"], "grill");
    EXPECT_EQ(lines[0]["course_number"], 2);
    EXPECT_EQ(lines[0]["category"], "Vlees");
    EXPECT_EQ(lines[0]["modifiers"], Json::array({"Medium"}));
    EXPECT_EQ(lines[0]["notes"], "Saus apart · graag snel");
    EXPECT_EQ(lines[0]["source_line_ref"], "101");
    EXPECT_EQ(lines[1]["kitchen_line_id"], orderId + "-l2");
    EXPECT_EQ(lines[1]["product_name"], "Cola");
    // A negative quantity becomes a cancelled line with a positive count: -1 gives quantity 1 and
    // cancelled true.
    EXPECT_EQ(lines[1]["cancelled"], true);
    EXPECT_EQ(lines[1]["quantity"], 1);
    // Cola has no group, so its department serves as category; Biefstuk has both and uses the
    // group.
    EXPECT_EQ(lines[1]["category"], "Dranken");
    EXPECT_EQ(lines[1]["station_id"], "default");
    EXPECT_EQ(lines[2]["quantity"], 3);
    // The category number "x" cannot be read as a number, which gives course 0.
    EXPECT_EQ(lines[2]["course_number"], 0);

    // The same document again: the same order and source event.
    const auto again = mapper.toKitchenEvent(KpPrintXmlParser::parse(QString::fromUtf8(kTicket)));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->sourceEventId, event->sourceEventId);
    EXPECT_EQ(kpPayloadOf(*again)["kitchen_order"]["kitchen_order_id"], orderId);
}

TEST(KpPrintMapper, QuantitiesAndReturnOnlyTickets) {
    struct Case {
        const char* qty;
        int quantity;
        bool cancelled;
    };
    // Halves round away from zero in both directions: 2.5 gives 3, and -2.5 gives 3 cancelled.
    // Zero and unreadable text fall back to 1, and 1500 is capped at 999.
    const Case cases[] = {{"2.5", 3, false},    {"-1", 1, true},   {"0", 1, false},
                          {"1500", 999, false}, {"abc", 1, false}, {"-2.5", 3, true}};
    const KpPrintMapper mapper;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qty);
        // Bier is an ordinary first line that keeps the ticket from consisting of returns alone,
        // which would give no event for the negative cases. The line under test is therefore at
        // index 1.
        const auto ticket =
            KpPrintXmlParser::parse(QStringLiteral("<KPPRINT><CONSEC>1</CONSEC><ITEM><NAME>Bier</NAME></"
                                                   "ITEM><ITEM><NAME>Soep</NAME><QTY>%1</QTY>"
                                                   "</ITEM></KPPRINT>")
                                        .arg(QString::fromLatin1(c.qty)));
        const auto event = mapper.toKitchenEvent(ticket);
        ASSERT_TRUE(event);
        const Json line = kpPayloadOf(*event)["kitchen_order"]["lines"][1];
        EXPECT_EQ(line["quantity"], c.quantity);
        EXPECT_EQ(line["cancelled"], c.cancelled);
    }
    // The text message has no negative quantity, yet it does not count as something to prepare, so
    // the ticket is still return-only.
    EXPECT_FALSE(mapper.toKitchenEvent(
        KpPrintXmlParser::parse(QStringLiteral("<KPPRINT><ITEM><NAME>Bier</NAME><QTY>-1</QTY></"
                                               "ITEM><ITEM><NAME>x</NAME><TEXTMESSAGE/></ITEM></KPPRINT>"))));
    EXPECT_FALSE(mapper.toKitchenEvent(KpPrintXmlParser::parse(QStringLiteral("<KPPRINT/>"))));
}

} // namespace kp_print_test
