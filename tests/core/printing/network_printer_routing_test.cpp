/*
 * Checks how printer routing is read from JSON, written back, and turned into print target ids.
 * The decode tests feed whole documents and look at which printers survive, since one bad printer
 * entry is skipped while a bad version or a missing printer list rejects the document. decode
 * handles version two, and decodeAny also takes version one and converts it to the same structure.
 * The materializer tests cover the other half: an id is built from a printer slug and a role
 * suffix, parsed back to the printer, or moved to a fallback printer with its role kept.
 */
#include "core/printing/network_printer_routing.h"

#include <gtest/gtest.h>

namespace venquil::network_printer_routing_test {
namespace {

TEST(NetworkPrinterRoutingTest, DecodesVersionTwoLoosely) {
    // Six entries, of which a1, a2 and a4 survive. Numbers may be written as text, as "v" and the
    // port of a1 show. "negen" is no number and costs a3 its place, an id must be text, and an
    // element that is no object is passed over.
    const auto routing = NetworkPrinterRoutingConfigV2::decode(QStringLiteral(R"({
        "v": "2",
        "printers": [
            {"id": "a1", "label": "Bar", "host": "10.0.0.5", "port": "9100", "transport": "WINDOWS"},
            {"id": "a2", "label": "Keuken", "host": "", "port": 0, "windowsPrinterName": "  EPSON  "},
            {"id": "a3", "label": "Kapot", "host": "x", "port": "negen"},
            {"id": "a4", "label": "Serieel", "host": "serial:9600", "port": 9100.7, "transport": "serial",
             "comPort": " COM3 ", "baudRate": 9600.9, "hubRoleKey": " ", "fallbackPrinterId": " a1 "},
            {"id": 5, "label": "Geen tekst-id", "host": "", "port": 1},
            "geen object"
        ],
        "receiptPrinterId": " a1 ",
        "reportPrinterId": "  ",
        "printCategoryToPrinterIds": {"cat1": ["a1", 3, "a2"], "cat2": [7], "cat3": "a1"}
    })"));
    ASSERT_TRUE(routing);
    // The checks below index the list, so the test has to stop here when the count is off.
    ASSERT_EQ(routing->printers.size(), 3u);

    const auto& bar = routing->printers[0];
    EXPECT_EQ(bar.port, 9100);
    EXPECT_EQ(bar.transport, "network") << "an unknown transport spelling without printer name";
    // This entry names no transport. The printer name, trimmed of its spaces, is what makes it a
    // Windows printer.
    EXPECT_EQ(routing->printers[1].transport, "windows");
    EXPECT_EQ(routing->printers[1].windowsPrinterName, QStringLiteral("EPSON"));

    const auto& serial = routing->printers[2];
    EXPECT_EQ(serial.id, "a4");
    // Fractions are cut, not rounded: 9100.7 gives 9100, and the baud rate 9600.9 gives 9600.
    EXPECT_EQ(serial.port, 9100);
    EXPECT_EQ(serial.transport, "serial");
    EXPECT_EQ(serial.comPort, QStringLiteral("COM3"));
    EXPECT_EQ(serial.baudRate, 9600);
    // A text of only spaces counts as absent, as it does for reportPrinterId below.
    EXPECT_EQ(serial.hubRoleKey, std::nullopt);
    EXPECT_EQ(serial.fallbackPrinterId, QStringLiteral("a1"));

    EXPECT_EQ(routing->receiptPrinterId, QStringLiteral("a1"));
    EXPECT_EQ(routing->reportPrinterId, std::nullopt);
    // cat1 loses the number 3 and keeps the order of the rest. cat2 has no text id left and cat3
    // is no list, so neither category gets an entry.
    ASSERT_EQ(routing->printCategoryToPrinterIds.size(), 1u);
    EXPECT_EQ(routing->printCategoryToPrinterIds[0].first, "cat1");
    EXPECT_EQ(routing->printCategoryToPrinterIds[0].second, (QStringList{"a1", "a2"}));
}

TEST(NetworkPrinterRoutingTest, DecodeAnyAcceptsOnlyWellFormedDocuments) {
    struct Case {
        const char* name;
        const char* text;
        bool decodes;
        std::size_t printers;
    };
    // A rejected text yields nullopt, which is something else than an accepted routing with zero
    // printers. The printers column is therefore compared only when decoding succeeded.
    const std::vector<Case> cases = {
        {"version two text, empty printers", R"({"v":"2","printers":[]})", true, 0},
        {"version two without printers", R"({"v":2})", false, 0},
        {"version three", R"({"v":3,"printers":[]})", false, 0},
        {"not json", "{v:2", false, 0},
        {"json array", "[1,2]", false, 0},
        {"blank", "   ", false, 0},
        {"version one", R"({"v":1,"printers":[{"id":"p","label":"L","host":"h","port":9100}],
            "receiptPrinterId":"p","orderChannelToPrinter":{},"revenueGroupToChannel":{}})",
         true, 1},
        {"version one without revenue group map", R"({"v":1,"printers":[],"orderChannelToPrinter":{}})",
         false, 0},
    };
    for (const auto& c : cases) {
        const auto routing = NetworkPrinterRoutingConfigV2::decodeAny(QString::fromUtf8(c.text));
        EXPECT_EQ(routing.has_value(), c.decodes) << c.name;
        if (routing) {
            EXPECT_EQ(routing->printers.size(), c.printers) << c.name;
        }
    }
    // An absent stored text gives an absent routing, just like a text that can't be read.
    EXPECT_EQ(NetworkPrinterRoutingConfigV2::decodeAny(std::optional<QString>()), std::nullopt);
}

// The port range is 0 to 65535 with both ends included, and it holds for quoted numbers too. A
// value outside it removes that printer but leaves the routing itself readable.
TEST(NetworkPrinterRoutingTest, NumbersAreRangeCheckedBeforeTheyAreConverted) {
    // One printer with the given "port" (and "baudRate"): kept with that port, or skipped.
    struct Case {
        const char* port;
        std::optional<qint64> kept;
    };
    const std::vector<Case> cases = {
        {"9100", 9100},
        {"0", 0},
        {"65535", 65535},
        {"65536", std::nullopt},
        {"-1", std::nullopt},
        {"18446744073709551615", std::nullopt}, // 2^64 - 1 once became -1
        {"9223372036854775808", std::nullopt},
        {"1e30", std::nullopt},
        {"\"99999999999999999999\"", std::nullopt},
        {"\"70000\"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        // The raw case text becomes the port value, so the very large numbers reach the parser as
        // written.
        const QString text =
            QStringLiteral(R"({"v":2,"printers":[{"id":"p","label":"L","host":"h","port":%1}]})")
                .arg(QString::fromLatin1(c.port));
        const auto routing = NetworkPrinterRoutingConfigV2::decode(text);
        ASSERT_TRUE(routing);
        if (c.kept) {
            ASSERT_EQ(routing->printers.size(), 1u);
            EXPECT_EQ(routing->printers[0].port, *c.kept);
        } else {
            EXPECT_TRUE(routing->printers.empty());
        }
    }

    // A baud rate out of range is milder than a port out of range: only the field is cleared and
    // the printer stays.
    const auto baud = NetworkPrinterRoutingConfigV2::decode(QStringLiteral(
        R"({"v":2,"printers":[{"id":"p","label":"L","host":"","port":0,"transport":"serial","comPort":"COM1",)"
        R"("baudRate":18446744073709551615}]})"));
    ASSERT_TRUE(baud);
    ASSERT_EQ(baud->printers.size(), 1u);
    EXPECT_EQ(baud->printers[0].baudRate, std::nullopt);

    // A version that only matches after it is cut to 32 bits is no version 2.
    EXPECT_FALSE(NetworkPrinterRoutingConfigV2::decode(QStringLiteral(R"({"v":4294967298,"printers":[]})")));

    // Deep nesting where a text is expected ends in "no routing", not in a crash.
    const QString deep = QStringLiteral(R"({"v":2,"printers":[{"id":"p","label":)") +
                         QString(100000, QLatin1Char('[')) + QString(100000, QLatin1Char(']')) +
                         QStringLiteral(R"(,"host":"h","port":9100}]})");
    EXPECT_FALSE(NetworkPrinterRoutingConfigV2::decodeAny(deep));
}

TEST(NetworkPrinterRoutingTest, VersionOneConvertsWithNetworkPrinters) {
    const auto routing = NetworkPrinterRoutingConfigV2::decodeAny(QStringLiteral(
        R"({"v":1,"printers":[{"id":"p","label":"L","host":"h","port":9100,"transport":"serial","comPort":"COM1"}],
            "receiptPrinterId":"p","reportPrinterId":"p","orderChannelToPrinter":{},"revenueGroupToChannel":{}})"));
    ASSERT_TRUE(routing);
    // The version one entry above carries a transport and a COM port, yet this expected slot
    // leaves both at their defaults. Comparing whole slots proves that the conversion ignores
    // those two keys.
    const NetworkPrinterSlotV1 expected{.id = "p", .label = "L", .host = "h", .port = 9100};
    EXPECT_EQ(routing->printers, std::vector<NetworkPrinterSlotV1>{expected});
    EXPECT_EQ(routing->receiptPrinterId, QStringLiteral("p"));
    EXPECT_EQ(routing->reportPrinterId, QStringLiteral("p"));
    EXPECT_TRUE(routing->printCategoryToPrinterIds.empty());
    EXPECT_EQ(routing->orderNumberTicketPrinterId, std::nullopt);
}

// Compares the exact text first, so key order and left-out keys count, and then decodes that same
// text to see what comes back.
TEST(NetworkPrinterRoutingTest, EncodesInStoredOrderAndRoundTrips) {
    NetworkPrinterRoutingConfigV2 routing;
    routing.printers.push_back({.id = "a1", .label = "Bar", .host = "10.0.0.5", .port = 9100});
    // The padded name is written as "HP". The transport is not written for this slot, because
    // decoding derives it again from the printer name.
    routing.printers.push_back({.id = "a2",
                                .label = "Kantoor",
                                .host = "",
                                .port = 0,
                                .windowsPrinterName = QStringLiteral(" HP "),
                                .transport = "windows"});
    // The hub transport can't be derived from a printer name, so it is the one slot here whose
    // transport appears in the text.
    routing.printers.push_back({.id = "a3",
                                .label = "Hub",
                                .host = "hub:p2",
                                .port = 0,
                                .transport = "hub",
                                .baudRate = 19200,
                                .hubRoleKey = QStringLiteral("p2"),
                                .fallbackPrinterId = QStringLiteral("a1")});
    routing.receiptPrinterId = QStringLiteral(" a1 ");
    // A category without printers is left out of the encoded text, so "leeg" does not come back
    // after a round trip.
    routing.printCategoryToPrinterIds = {{"c1", {"a1"}}, {"leeg", {}}};
    routing.orderNumberTicketPrinterId = QStringLiteral("a3");

    const QString text = routing.encode();
    EXPECT_EQ(text,
              QStringLiteral(
                  R"({"v":2,"printers":[{"id":"a1","label":"Bar","host":"10.0.0.5","port":9100},)"
                  R"({"id":"a2","label":"Kantoor","host":"","port":0,"windowsPrinterName":"HP"},)"
                  R"({"id":"a3","label":"Hub","host":"hub:p2","port":0,"transport":"hub","hubRoleKey":"p2",)"
                  R"("baudRate":19200,"fallbackPrinterId":"a1"}],"receiptPrinterId":"a1",)"
                  R"("printCategoryToPrinterIds":{"c1":["a1"]},"orderNumberTicketPrinterId":"a3"})"));

    const auto decoded = NetworkPrinterRoutingConfigV2::decode(text);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->printers[1].transport, "windows") << "restored from the printer name";
    // Whole-slot equality works for this printer because its texts have no outer spaces. The
    // second one would differ, as its " HP " came back trimmed.
    EXPECT_EQ(decoded->printers[2], routing.printers[2]);
    EXPECT_EQ(decoded->receiptPrinterId, QStringLiteral("a1"));
}

TEST(NetworkPrinterMaterializerTest, TargetIdsAndSlugs) {
    // A blank printer id has no slug of its own and gets "x", so the id keeps its three parts.
    EXPECT_EQ(NetworkPrinterMaterializer::receiptTargetId("  "), "vqnet__x__rcpt");
    // Outer spaces are trimmed first, then the hyphen and the inner space each become an
    // underscore. Letters, digits and existing underscores stay.
    EXPECT_EQ(NetworkPrinterMaterializer::slug(" a-b c_9 "), "a_b_c_9");
    EXPECT_EQ(NetworkPrinterMaterializer::orderTargetId("p1"), "vqnet__p1__ord");
    EXPECT_EQ(NetworkPrinterMaterializer::orderNumberTicketTargetId("p1"), "vqnet__p1__ord_num");
    EXPECT_EQ(NetworkPrinterMaterializer::reportPosTargetId("p1"), "vqnet__p1__pos_rpt");
    EXPECT_EQ(NetworkPrinterMaterializer::reportXTargetId("p1"), "vqnet__p1__x_rpt");
    EXPECT_EQ(NetworkPrinterMaterializer::reportZTargetId("p1"), "vqnet__p1__z_rpt");
}

TEST(NetworkPrinterMaterializerTest, ParsesAndFallsBack) {
    struct Case {
        const char* target;
        std::optional<QString> printer;
    };
    // The prefix, a printer part and a known role suffix must all be there. "vqnet___rcpt" has 12
    // characters, while "vqnet__" and "__rcpt" need 13 together, so the two would share an
    // underscore and no printer part is left between them.
    const std::vector<Case> cases = {
        {"vqnet__abc__ord_num", QStringLiteral("abc")}, {"vqnet__abc__ord", QStringLiteral("abc")},
        {"vqnet__abc__z_rpt", QStringLiteral("abc")},   {"other__abc__rcpt", std::nullopt},
        {"vqnet__abc__unknown", std::nullopt},          {"vqnet___rcpt", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NetworkPrinterMaterializer::parseSlotFromMaterializedTargetId(c.target), c.printer)
            << c.target;

    // The role suffix of the failed id is kept and only the printer part changes, so an X report
    // stays an X report on the other printer.
    EXPECT_EQ(NetworkPrinterMaterializer::fallbackTargetId("vqnet__a__x_rpt", "b"),
              QStringLiteral("vqnet__b__x_rpt"));
    // Unlike parsing, this needs no "vqnet__" prefix: a known role suffix at the end is enough.
    EXPECT_EQ(NetworkPrinterMaterializer::fallbackTargetId("legacy__rcpt", "b"),
              QStringLiteral("vqnet__b__rcpt"));
    // Without a role suffix there is nothing to carry over, hence no id.
    EXPECT_EQ(NetworkPrinterMaterializer::fallbackTargetId("vqnet__a", "b"), std::nullopt);
}

} // namespace
} // namespace venquil::network_printer_routing_test
