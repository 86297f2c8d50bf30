// The printer set-up form without its screen: the load (defaults, stored routing, role labels, drawer
// printer, table flag), the form key, the card rules (transport, add/remove with role shifts, slots) and the
// save, which writes the register number and drawer printer only after the routing command succeeded.

#include "core/use_cases/printing/network_printer_setup.h"

#include "core/database/app_database.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "support/command_fixtures.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace network_printer_setup_test {

namespace {

// Host and port are the same for each slot, so slots from this helper differ only in id, label and
// transport. A test that needs another address or port sets it on the result.
NetworkPrinterSlotV1 slot(const QString& id, const QString& label, const QString& transport = "network") {
    NetworkPrinterSlotV1 s;
    s.id = id;
    s.label = label;
    s.host = QStringLiteral("10.0.0.5");
    s.port = 9100;
    s.transport = transport;
    return s;
}

// Writes the settings row as load finds it after an earlier save. The labels go in as raw JSON
// text, so a test can store values that decoding must drop. The table flag is false here by
// default, the opposite of what load gives without a row, so a false in the model must come from
// the stored row.
void storeRouting(AppDatabase& d, const NetworkPrinterRoutingConfigV2& routing,
                  std::optional<QString> labels = std::nullopt, bool tableFlag = false) {
    PrintRoutingSettingEntry entry;
    entry.id = QStringLiteral("default");
    entry.extendedRoutingJson = routing.encode();
    entry.printerRoleLabelsJson = std::move(labels);
    entry.printOrderTicketsOnTableBooking = tableFlag;
    entry.updatedAt = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    PrintRoutingSettingsRepository(d).upsert(entry);
}

} // namespace

TEST(NetworkPrinterSetupTest, AnUnconfiguredRegisterGetsTwoDefaultPrintersWithFreshIds) {
    venquil::testing::TempAppDatabase db;
    SequenceIdSource ids(QStringLiteral("ab-cd"));
    const auto model = db.run([&](AppDatabase& d) { return NetworkPrinterSetup::load(d, "loc-1", ids); });
    ASSERT_EQ(model.printers.size(), 2u);
    EXPECT_EQ(model.printers[0].label, "Rekening/kassabon printer");
    EXPECT_EQ(model.printers[1].label, "Bar printer");
    EXPECT_EQ(model.printers[0].id, "abcd1"); // dashes removed
    EXPECT_EQ(model.printers[1].id, "abcd2");
    // The dashes go before the cut: cutting first would take "0123-4567-" and leave only 8
    // characters. With 10 characters taken from the front, whatever the source adds at the end
    // does not show in this id.
    SequenceIdSource longIds(QStringLiteral("0123-4567-89abcdef"));
    EXPECT_EQ(NetworkPrinterSetup::newPrinterId(longIds), "0123456789"); // the first 10 characters
    EXPECT_EQ(model.printers[0].port, 9100);
    EXPECT_EQ(model.printers[0].host, "");
    // With defaults the first card becomes the receipt printer, while the report printer stays
    // unset.
    EXPECT_EQ(model.receiptPrinterId, model.printers[0].id);
    EXPECT_TRUE(model.printOrderTicketsOnTableBooking); // no settings row
    EXPECT_FALSE(model.reportPrinterId);
    // Nothing is stored yet, and that counts as having a receipt printer, although the default
    // cards have an empty host. Only a stored routing that names no receipt printer gives false,
    // as the next test shows.
    EXPECT_TRUE(db.run([](AppDatabase& d) { return NetworkPrinterSetup::receiptPrinterConfigured(d); }));
    // The next load makes new ids, so the form key changes.
    const auto again = db.run([&](AppDatabase& d) { return NetworkPrinterSetup::load(d, "loc-1", ids); });
    EXPECT_NE(NetworkPrinterSetup::formKey(model), NetworkPrinterSetup::formKey(again));
}

TEST(NetworkPrinterSetupTest, AStoredRoutingLoadsWithLabelsDrawerAndFlag) {
    venquil::testing::TempAppDatabase db;
    NetworkPrinterRoutingConfigV2 routing;
    routing.printers = {slot("a", "Kassa"), slot("b", "Bar")};
    routing.reportPrinterId = QStringLiteral("b");
    db.run([&](AppDatabase& d) {
        // Three kinds of label value: "  Bar  " is trimmed to "Bar", while the empty text of p2
        // and the number of p3 are dropped, so p1 alone reaches the model.
        storeRouting(d, routing, QStringLiteral(R"({"p1":"  Bar  ","p2":"","p3":5})"));
        // The drawer printer is kept per location in the presentation prefs and not in the routing
        // row, so load has to join two sources. The location must be the one passed to load.
        LocalPosPresentationPrefsRepository(d).upsertCashDrawerPrinterSlotId("loc-1", QStringLiteral("b"));
    });
    SequenceIdSource ids;
    const auto model = db.run([&](AppDatabase& d) { return NetworkPrinterSetup::load(d, "loc-1", ids); });
    EXPECT_EQ(model.printers, routing.printers);
    // The stored routing names no receipt printer and load leaves it that way; it does not fall
    // back to the first card as it does for an unconfigured register.
    EXPECT_FALSE(model.receiptPrinterId);
    EXPECT_EQ(model.reportPrinterId, "b");
    EXPECT_EQ(model.cashDrawerPrinterSlotId, "b");
    EXPECT_FALSE(model.printOrderTicketsOnTableBooking);
    EXPECT_EQ(model.roleLabels, (QMap<QString, QString>{{"p1", "Bar"}}));
    // Without a receipt printer the register is paperless.
    EXPECT_FALSE(db.run([](AppDatabase& d) { return NetworkPrinterSetup::receiptPrinterConfigured(d); }));
}

TEST(NetworkPrinterSetupTest, RoleLabelsDecodeOnlyTextMembers) {
    struct Case {
        std::optional<QString> text;
        QMap<QString, QString> expected;
    };
    // The first four texts hold no JSON object and give an empty map instead of an exception. The
    // last one shows that values are trimmed but keys are not: " p2 " keeps its spaces, so it is a
    // different key from "p2".
    const std::vector<Case> cases = {
        {std::nullopt, {}},
        {QStringLiteral("  "), {}},
        {QStringLiteral("not json"), {}},
        {QStringLiteral("[1,2]"), {}},
        {QStringLiteral(R"({" p2 ":"Keuken","p1":"x "})"), {{" p2 ", "Keuken"}, {"p1", "x"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NetworkPrinterSetup::decodeRoleLabels(c.text), c.expected)
            << c.text.value_or("none").toStdString();
}

TEST(NetworkPrinterSetupTest, TheFormKeyIgnoresRoleLabelsHubRolesAndBackups) {
    NetworkPrinterSetupLoadModel model;
    model.printers = {slot("a", "Kassa"), slot("b", "Bar")};
    model.receiptPrinterId = QStringLiteral("a");
    const QString key = NetworkPrinterSetup::formKey(model);
    // Fields of a card are divided by 0x1F and cards by 0x1E; the values for the whole form follow
    // after bars, starting with the receipt printer id. Unset values keep their empty place, so a
    // value cannot slide into the position of its neighbour. The literal is split where the next
    // character is a hex digit, such as the B of Bar or the 9 of 9100, which would otherwise
    // become part of the escape.
    EXPECT_EQ(key, QStringLiteral("a\x1F"
                                  "Kassa\x1F"
                                  "10.0.0.5\x1F"
                                  "9100\x1F\x1Fnetwork\x1F\x1F\x1F\x1E"
                                  "b\x1F"
                                  "Bar\x1F"
                                  "10.0.0.5\x1F"
                                  "9100\x1F\x1Fnetwork\x1F\x1F\x1F|a|true||"));
    NetworkPrinterSetupLoadModel other = model;
    other.roleLabels.insert("p1", "Bar");
    other.printers[0].hubRoleKey = QStringLiteral("p2");
    other.printers[0].fallbackPrinterId = QStringLiteral("b");
    // The printer for order number tickets is outside the key as well, though the test name does
    // not list it.
    other.orderNumberTicketPrinterId = QStringLiteral("b");
    EXPECT_EQ(NetworkPrinterSetup::formKey(other), key);
    // A counter-check: one changed port, 9100 to 515, is enough for another key, so the equality
    // above does not come from a key that ignores the cards.
    other.printers[1].port = 515;
    EXPECT_NE(NetworkPrinterSetup::formKey(other), key);
}

TEST(NetworkPrinterSetupTest, CardsFollowTheTransportAddAndRemoveRules) {
    NetworkPrinterSetupLoadModel model;
    NetworkPrinterSlotV1 windows = slot("w", "Win");
    // The slot still says "network" as its transport; the Windows printer name decides, and the
    // card becomes a "windows" card.
    windows.windowsPrinterName = QStringLiteral("EPSON");
    NetworkPrinterSlotV1 serial = slot("s", "Ser", "serial");
    serial.comPort = QStringLiteral("COM9");
    serial.baudRate = 250000;
    model.printers = {slot("a", "Kassa"), windows, serial};
    model.receiptPrinterId = QStringLiteral("w");
    model.cashDrawerPrinterSlotId = QStringLiteral("gone"); // names no card
    PrinterSetupFormValues values = PrinterSetupFormValues::fromModel(model);
    EXPECT_EQ(values.cards[1].transport, "windows");
    EXPECT_EQ(values.cards[2].host, "");
    EXPECT_EQ(values.cards[2].port, "9100");
    // An id that matches no card is dropped while the form is filled, so the form does not start
    // with a choice that cannot be shown.
    EXPECT_FALSE(values.cashDrawerPrinterSlotId);
    // COM9 is not among the ports passed in, yet it is added at the end, so the stored choice
    // stays selectable while the device is unplugged. The baud rate 250000 is added to the fixed
    // list in the same way.
    EXPECT_EQ(values.portOptions(2, {"COM3", "COM4"}), (QStringList{"COM3", "COM4", "COM9"}));
    EXPECT_EQ(values.baudOptions(2), (QList<qint64>{9600, 19200, 38400, 57600, 115200, 250000}));

    // Gives the serial card a backup on the card that is removed below, to see that reference
    // cleared.
    values.cards[2].fallbackPrinterId = QStringLiteral("w");
    values.changeTransport(1, "network"); // a Windows card gets port 9100 back
    EXPECT_EQ(values.cards[1].port, "9100");
    values.cards[0].port = QStringLiteral("515");
    // Card 0 already is a network card. The call still puts the port back to 9100, so choosing the
    // same transport again loses a port the user typed.
    values.changeTransport(0, "network");
    EXPECT_EQ(values.cards[0].port, "9100");

    // Removing card w must also clear the references to it: it was the receipt printer and the
    // backup of card s. Left in place, both would name a printer that no longer exists.
    ASSERT_TRUE(values.removePrinter(1));
    EXPECT_FALSE(values.receiptPrinterId);
    EXPECT_FALSE(values.cards[1].fallbackPrinterId);
    EXPECT_EQ(values.cards[1].id, "s"); // the former third printer is now role p2
    // The role follows from the position alone: index 1 is printer 2 with role p2, and the label
    // is trimmed. Index 8 is a ninth printer, for which there is no role, so the badge shows a
    // dash.
    EXPECT_EQ(PrinterSetupFormValues::roleBadgeText(1, QStringLiteral(" Bar ")), "Printer 2 · rol p2 — Bar");
    EXPECT_EQ(PrinterSetupFormValues::roleBadgeText(8, std::nullopt), "Printer 9 · rol –");

    // Two cards are left after the removal, so six more make 8, the maximum. The seventh call
    // would make 9 and is refused.
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(values.addPrinter(QStringLiteral("n%1").arg(i)));
    EXPECT_FALSE(values.addPrinter("too-many"));
    EXPECT_EQ(values.cards.back().label, "Nieuwe printer");
    // The loop ends because each removal succeeds while more than one card is left. The last card
    // cannot be removed, so a form keeps at least one.
    while (values.cards.size() > 1)
        values.removePrinter(0);
    EXPECT_FALSE(values.removePrinter(0));
}

TEST(NetworkPrinterSetupTest, SlotsRegisterNumbersAndRefusals) {
    PrinterSetupFormValues values;
    values.addPrinter("a");
    values.addPrinter("b");
    values.addPrinter("c");
    // Bad input on card 0 is repaired when the slots are made: the host is trimmed, "abc" becomes
    // port 9100, and a backup that names the card itself is dropped.
    values.cards[0].host = QStringLiteral(" 10.0.0.9 ");
    values.cards[0].port = QStringLiteral("abc");
    values.cards[0].fallbackPrinterId = QStringLiteral("a"); // itself
    values.cards[1].transport = QStringLiteral("serial");
    values.cards[1].comPort = QStringLiteral("COM3");
    // A baud rate of 0 is raised to 300. The serial slot gets port 0, and its backup stays because
    // it names another card.
    values.cards[1].baud = QStringLiteral("0");
    values.cards[1].fallbackPrinterId = QStringLiteral("a");
    values.cards[2].transport = QStringLiteral("sunmi_internal");
    const auto slots = values.slots();
    EXPECT_EQ(slots[0].host, "10.0.0.9");
    EXPECT_EQ(slots[0].port, 9100);
    EXPECT_FALSE(slots[0].fallbackPrinterId);
    EXPECT_EQ(slots[1].baudRate, 300);
    EXPECT_EQ(slots[1].port, 0);
    EXPECT_EQ(slots[1].fallbackPrinterId, "a");
    // The built-in printer has no address to type, so the slot gets a fixed host text made from
    // the transport name.
    EXPECT_EQ(slots[2].host, "sunmi_internal:built_in");

    EXPECT_EQ(PrinterSetupFormValues::paddedRegisterNumber("7"), "007");
    EXPECT_EQ(PrinterSetupFormValues::paddedRegisterNumber("12"), "012");
    // Only numbers from 1 to 999 are padded to three digits. "1000" and "0" come back unchanged,
    // so the user still sees the value that is out of range.
    EXPECT_EQ(PrinterSetupFormValues::paddedRegisterNumber("1000"), "1000");
    EXPECT_EQ(PrinterSetupFormValues::paddedRegisterNumber("0"), "0");
    values.registerNumber = QStringLiteral("1000");
    EXPECT_EQ(values.saveRefusal(), "Kassanummer moet tussen 001 en 999 liggen.");
    values.registerNumber = QString();
    // An empty register number is allowed. The port "abc" and baud "0" are still in the cards at
    // this point and do not block the save either, because slots() replaces them.
    EXPECT_FALSE(values.saveRefusal());
    values.cards[2].transport = QStringLiteral("windows");
    values.cards[2].label = QStringLiteral("Keuken");
    // The message counts printers from 1, so index 2 is "Printer 3", followed by its label.
    EXPECT_EQ(values.saveRefusal(), "Printer 3 (Keuken): kies een printer van het systeem.");
}

TEST(NetworkPrinterSetupTest, ASaveStoresNumberAndDrawerOnlyAfterTheRoutingCommandSucceeded) {
    venquil::testing::TempAppDatabase db;
    auto makeRequest = [](const QString& commandId) {
        PrinterSetupSaveRequest request;
        request.metadata = venquil::testing::metadataFor(commandId);
        request.locationId = QStringLiteral("loc-1");
        request.printers = {slot("a", "Kassa"), slot("b", "Bar")};
        request.receiptPrinterId = QStringLiteral("a");
        request.cashDrawerPrinterSlotId = QStringLiteral("b");
        request.registerNumber = 7;
        return request;
    };
    PrinterSetupSaveRequest refused = makeRequest("cmd-1");
    // The form allows this request to be built; the refusal comes from the routing command, which
    // is the step the other two writes depend on.
    refused.printers[1].label = QString(); // the executor refuses a printer without a name
    const auto outcome = db.run([&](AppDatabase& d) {
        venquil::testing::Bus b(d);
        return savePrinterSetup(d, b.handler, refused);
    });
    EXPECT_TRUE(outcome.result.isFailure());
    EXPECT_EQ(outcome.result.error().message, "Printer 2 moet een naam hebben.");
    // Reads the register number, the drawer printer and the presence of a routing row in one go,
    // so that both outcomes are compared across all three stores.
    const auto stored = [&] {
        return db.run([](AppDatabase& d) {
            return std::make_tuple(
                DeviceReceiptSequenceRepository(d).getDeviceNumber("loc-1"),
                LocalPosPresentationPrefsRepository(d).loadForLocation("loc-1").cashDrawerPrinterSlotId,
                PrintRoutingSettingsRepository(d).load().has_value());
        });
    };
    // After the refusal all three are still unset. Writing the number or the drawer printer first
    // would leave a half-applied save here.
    EXPECT_EQ(stored(), std::make_tuple(std::optional<qint64>(), std::optional<QString>(), false));

    const auto saved = db.run([&](AppDatabase& d) {
        venquil::testing::Bus b(d);
        return savePrinterSetup(d, b.handler, makeRequest("cmd-2"));
    });
    ASSERT_TRUE(saved.result.isSuccess());
    EXPECT_EQ(stored(), std::make_tuple(std::optional<qint64>(7), std::optional<QString>("b"), true));
    const auto routing = NetworkPrinterRoutingConfigV2::decodeAny(saved.storedRoutingJson);
    // decodeAny returns an optional, so the test must stop here when it is empty; the lines below
    // dereference it.
    ASSERT_TRUE(routing);
    EXPECT_EQ(routing->printers.size(), 2u);
    EXPECT_EQ(routing->receiptPrinterId, "a");
}

} // namespace network_printer_setup_test
