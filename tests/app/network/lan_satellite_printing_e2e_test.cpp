// An extra register without printers of its own, on 127.0.0.1 with a main register that has a receipt
// printer and a kitchen printer (fake ESC/POS printers): the extra register takes the main register's
// printers as printers reached through the main register, by role, and its receipt comes out on the main
// register's receipt printer with the extra register's own receipt number. Printers of its own stay.

#include "app/network/lan_e2e_fixture.h"

#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/session/pos_shell_lan_readers.h"
#include "app/pos_shell/session/pos_shell_session_ports.h"
#include "core/database/schema/menu_reference_tables.h"
#include "core/json/peer_json.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "core/repositories/printing/print_document_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "core/use_cases/example_data/provision_demo_data_command.h"
#include "core/use_cases/printing/printer_setup_command.h"
#include "core/use_cases/printing/receipt_thermal_text_layout.h"
#include "support/command_fixtures.h"
#include "support/fake_escpos_printer.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace lan_satellite_printing_e2e_test {

using venquil::testing::FakeEscPosPrinter;
using venquil::testing::LanE2eSatellite;
using venquil::testing::LanRegister;
using venquil::testing::lanWaitUntil;

// Runs a hub register and a satellite in one process and checks both what the satellite stores and
// what arrives at the fake printers. The fixture provisions the hub, saves its two printers and
// only then starts its LAN, so a joining satellite finds a finished setup. Each test creates and
// joins its own satellite, then reads routing and print targets from its database, drives a sales
// controller on it, or both. Waiting goes through lanWaitUntil and QCoro::waitFor, which keep the
// Qt event loop running so that the LAN work can go on meanwhile.
NetworkPrinterSlotV1 networkSlot(const QString& id, const QString& label, const FakeEscPosPrinter& printer) {
    NetworkPrinterSlotV1 slot;
    slot.id = id;
    slot.label = label;
    slot.host = printer.host();
    slot.port = printer.port();
    return slot;
}

// Stores the printers through the real setup command, so routing settings and print targets come
// about as they do for a user. Both callers pass the id of a printer in the list as
// `receiptPrinterId`. A failed ASSERT inside the lambda leaves only the lambda: the failure is
// recorded, but the caller runs on.
void savePrinters(LanRegister& reg, const std::vector<NetworkPrinterSlotV1>& printers,
                  const QString& receiptPrinterId) {
    reg.db.run([&](AppDatabase& d) {
        venquil::testing::Bus bus(d);
        SaveNetworkPrinterRoutingCommand command{venquil::testing::metadataFor(QStringLiteral("printers")),
                                                 printers,
                                                 receiptPrinterId,
                                                 true,
                                                 receiptPrinterId,
                                                 std::nullopt};
        SaveNetworkPrinterRoutingCommandExecutor executor(d);
        ASSERT_TRUE(bus.handler.run(command, executor, {.runInTransaction = true}).isSuccess());
    });
}

// The example shop on a register, with its register number.
void provision(LanRegister& reg, qint64 registerNumber) {
    reg.db.run([registerNumber](AppDatabase& d) {
        venquil::testing::Bus bus(d);
        ProvisionDemoDataCommand command{venquil::testing::metadataFor(QStringLiteral("demo")),
                                         QStringLiteral("tenant-1"), QStringLiteral("loc-1")};
        ProvisionDemoDataCommandExecutor executor(d);
        ASSERT_TRUE(bus.handler.run(command, executor, {.runInTransaction = true}).isSuccess());
        // The number belongs to a location, so it is set under the same location id as the example
        // data. The hub gets 1 here, and the tests expect a joined satellite to end up with 2.
        DeviceReceiptSequenceRepository(d).configureDeviceNumber(registerNumber, QStringLiteral("loc-1"));
    });
}

// Keyed by target id, so comparing with a literal map checks the complete set at once: a target
// too many, a missing one or a wrong host each fail, and the order of listAll does not matter.
std::map<QString, QString> targetHosts(LanRegister& reg) {
    return reg.db.run([](AppDatabase& d) {
        std::map<QString, QString> hosts;
        for (const PrintTargetEntry& target : PrintTargetRepository(d).listAll())
            hosts[target.targetId] = target.host;
        return hosts;
    });
}

// A register without a settings row and a row without routing JSON both reach decodeAny as
// nullopt. Callers test the result before they use it.
std::optional<NetworkPrinterRoutingConfigV2> storedRouting(LanRegister& reg) {
    return reg.db.run([](AppDatabase& d) {
        const std::optional<PrintRoutingSettingEntry> entry = PrintRoutingSettingsRepository(d).load();
        return NetworkPrinterRoutingConfigV2::decodeAny(entry ? entry->extendedRoutingJson : std::nullopt);
    });
}

// A controller of the register, as the sales screen makes it, after a cash sale of the first product.
std::unique_ptr<PosShellController> sellOne(LanE2eSatellite& sat) {
    PosShellReaders readers;
    readers.actorUserId = [] { return std::optional<QString>(QStringLiteral("user-manager")); };
    readers.actorDisplayName = [] { return QStringLiteral("Manager"); };
    // The LAN readers are added before the controller is built, as the constructor takes the
    // finished set.
    addPosShellLanReaders(readers, sat.reg.notifier());
    auto sales = std::make_unique<PosShellController>(*sat.reg.deps, true, readers);
    // In place before initialize and the sale. The ports are handed over whether the hub runs or
    // not, so the same steps serve the test with a stopped hub.
    sales->setHubReceiptPorts(sat.reg.notifier().hubReceiptPorts());
    // The replacement coroutine returns at once, so a pause the controller asks for through it
    // costs the test no time.
    sales->setSleep([](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
    QCoro::waitFor(sales->initialize());
    // ASSERT cannot be used in a function that returns a value, so the check is an EXPECT followed
    // by an early return. Without that return, front() would be called on an empty list.
    EXPECT_FALSE(sales->state().products().isEmpty());
    if (sales->state().products().isEmpty())
        return sales;
    QCoro::waitFor(sales->addProduct(sales->state().products().front(), PosAddProductOptions{}));
    QCoro::waitFor(sales->openCheckout());
    sales->applyQuickCashAmount();
    QCoro::waitFor(sales->selectCheckoutMethodAndProcess(QStringLiteral("cash"), QStringLiteral("cash"),
                                                         QStringLiteral("manual")));
    // A sale that went wrong shows its message here, before the callers look for a receipt.
    EXPECT_EQ(sales->state().errorMessage(), std::nullopt);
    QCoro::waitFor(sales->finishCheckoutResult());
    return sales;
}

// The "Bonnr:" line of the receipt stored for the register's last sale.
QString receiptNumberLine(LanE2eSatellite& sat, const PosShellController& sales) {
    // The line is rebuilt from the stored document and not read from a printer, so it can be
    // checked without anything being printed. A missing document or a receipt without the line
    // gives an empty string, which fails the callers' comparisons.
    const QString documentId = sales.state().lastReceiptPrintDocumentId().value_or(QString());
    const std::optional<PrintDocumentEntry> document = sat.reg.db.run(
        [documentId](AppDatabase& d) { return PrintDocumentRepository(d).findById(documentId); });
    if (!document)
        return QString();
    for (const QString& line : buildReceiptThermalTextLines(parsePeerJson(document->payloadJson)))
        if (line.startsWith(QStringLiteral("Bonnr:")))
            return line.simplified();
    return QString();
}

// Each test gets a new fixture, with its own hub database and printers. The printers are declared
// before the hub, so they are built first and destroyed last: the hub never outlives the printers
// it sends to. A satellite is a local of the test body and is gone before the hub.
class LanSatellitePrinting : public ::testing::Test {
protected:
    LanSatellitePrinting() {
        provision(hub, 1);
        // The order of the list returns in the role keys the tests expect: "bon" comes first and
        // is p1, "keuken" comes second and is p2.
        savePrinters(hub,
                     {networkSlot(QStringLiteral("bon"), QStringLiteral("Bonprinter"), bonPrinter),
                      networkSlot(QStringLiteral("keuken"), QStringLiteral("Keuken"), kitchenPrinter)},
                     QStringLiteral("bon"));
        hub.startAsHub();
    }

    // Needs a started hub: it listens on port 0, so its real port is known only once it runs.
    // Pairing alone is not enough for the tests, hence the wait for runtimeReady, with the join's
    // failure code in the message when it is not reached.
    void join(LanE2eSatellite& sat) {
        venquil::testing::lanE2ePairAndJoin(sat, hub, venquil::testing::lanE2eHubPort(hub));
        ASSERT_TRUE(lanWaitUntil([&] { return sat.join().state == SatelliteJoinState::runtimeReady; }))
            << sat.join().failureCode.value_or(QString()).toStdString();
    }

    FakeEscPosPrinter bonPrinter;
    FakeEscPosPrinter kitchenPrinter;
    LanRegister hub{QStringLiteral("kassa-1")};
};

TEST_F(LanSatellitePrinting, AJoinedRegisterWithoutPrintersPrintsItsReceiptOnTheMainRegistersReceiptPrinter) {
    LanE2eSatellite sat(QStringLiteral("kassa-2"));
    join(sat);

    // The main register's printers, in their roles, reached through the main register; no direct copy of
    // the main register's addresses is left beside them.
    const std::optional<NetworkPrinterRoutingConfigV2> routing = storedRouting(sat.reg);
    ASSERT_TRUE(routing);
    // Guards the indexing below; a shorter list would be read out of bounds.
    ASSERT_EQ(routing->printers.size(), 2u);
    EXPECT_EQ(routing->printers[0].label, QStringLiteral("Bonprinter"));
    EXPECT_EQ(routing->printers[1].hubRoleKey, QStringLiteral("p2"));
    EXPECT_EQ(routing->receiptPrinterId, QStringLiteral("bon"));
    const std::map<QString, QString> hosts = targetHosts(sat.reg);
    // For a printer reached through the main register the host holds "hub:" and a role key in
    // place of an address. The receipt printer has five targets, the kitchen printer two.
    EXPECT_EQ(hosts, (std::map<QString, QString>{
                         {QStringLiteral("vqnet__bon__ord"), QStringLiteral("hub:p1")},
                         {QStringLiteral("vqnet__bon__pos_rpt"), QStringLiteral("hub:p1")},
                         {QStringLiteral("vqnet__bon__rcpt"), QStringLiteral("hub:p1")},
                         {QStringLiteral("vqnet__bon__x_rpt"), QStringLiteral("hub:p1")},
                         {QStringLiteral("vqnet__bon__z_rpt"), QStringLiteral("hub:p1")},
                         {QStringLiteral("vqnet__keuken__ord"), QStringLiteral("hub:p2")},
                         {QStringLiteral("vqnet__keuken__rcpt"), QStringLiteral("hub:p2")}}));

    // A cash sale on the extra register; its receipt comes out on the main register's receipt printer.
    ASSERT_TRUE(lanWaitUntil([&] {
        // The register number can still be absent when the join is ready. An empty optional is
        // unequal to 2, so the wait goes on until the number is stored.
        return sat.reg.db.run([](AppDatabase& d) {
            return DeviceReceiptSequenceRepository(d).getDeviceNumber(QStringLiteral("loc-1"));
        }) == 2;
    }));
    std::unique_ptr<PosShellController> controller = sellOne(sat);
    PosShellController& sales = *controller;
    const std::optional<ReceiptPrintOutcome> outcome = QCoro::waitFor(sales.printLastCustomerReceipt());
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->printed) << outcome->failedPrinterLabel.value_or(QString()).toStdString();
    // The job arrives over a socket, so it is awaited before front() is used below.
    ASSERT_TRUE(bonPrinter.waitForJobs(1));
    // The extra register's own receipt: its sale's reference.
    const QString saleId = sales.state().lastReceiptSaleId().value_or(QString());
    // Every text contains an empty string, so without this check the search for the sale's
    // reference would pass on a missing id.
    ASSERT_FALSE(saleId.isEmpty());
    // Latin-1 turns each byte into one character, so printer control bytes cannot upset the text
    // search.
    const QString text = QString::fromLatin1(bonPrinter.jobs().front());
    EXPECT_TRUE(text.contains(QStringLiteral("Ref:")) && text.contains(saleId.left(8))) << text.toStdString();
    EXPECT_TRUE(kitchenPrinter.jobs().empty());
    // Numbered by the main register: the number alone.
    EXPECT_EQ(receiptNumberLine(sat, sales), QStringLiteral("Bonnr: 1"));
}

TEST_F(LanSatellitePrinting, AnExtraRegisterThatCannotReachTheMainRegisterNumbersInItsOwnSeries) {
    LanE2eSatellite sat(QStringLiteral("kassa-2"));
    join(sat);
    // The number has to be there before the hub stops, because the expected "2-1" starts with it.
    ASSERT_TRUE(lanWaitUntil([&] {
        return sat.reg.db.run([](AppDatabase& d) {
            return DeviceReceiptSequenceRepository(d).getDeviceNumber(QStringLiteral("loc-1"));
        }) == 2;
    }));
    ASSERT_TRUE(venquil::testing::runToEnd(hub.notifier().stop()).ok());
    const std::unique_ptr<PosShellController> sales = sellOne(sat);
    // The register series: its register number beside the receipt number.
    EXPECT_EQ(receiptNumberLine(sat, *sales), QStringLiteral("Bonnr: 2-1"));
}

TEST_F(LanSatellitePrinting, AJoinedRegisterSendsItsKitchenTicketToTheMainRegistersKitchenPrinter) {
    // The location's kitchen category on the main register's second printer; food goes to it.
    hub.db.run([](AppDatabase& d) {
        schema::PrintCategory category;
        category.id = QStringLiteral("pc-keuken");
        category.tenantId = QStringLiteral("tenant-1");
        category.name = QStringLiteral("Keuken");
        // The category names its printer by role key, so p2 leads to the "keuken" printer saved
        // second in the fixture.
        category.printerRoleKeysJson = QStringLiteral(R"(["p2"])");
        category.createdAt = category.updatedAt = QDateTime::currentDateTimeUtc();
        schema::printCategoriesTable().insert(d.connection(), category);
        PrintRoutingSettingsRepository settings(d);
        // value() relies on the settings row being there from the fixture's savePrinters. Only two
        // fields change, so the stored printers stay as they are.
        PrintRoutingSettingEntry entry = settings.load().value();
        entry.printerRoutingMode = QStringLiteral("per_groep");
        // The whole path of a food line is rev-food, then category pc-keuken, then role p2, then
        // the kitchen printer.
        entry.revenueGroupPrintCategoryJson = QStringLiteral(R"({"rev-food":"pc-keuken"})");
        settings.upsert(entry);
    });
    // The hub publishes the category from its next start on.
    ASSERT_TRUE(venquil::testing::runToEnd(hub.notifier().stop()).ok());
    hub.startAsHub();
    // Created after the restart, so that it joins on the port of the running hub; listening on
    // port 0 again can give another port.
    LanE2eSatellite sat(QStringLiteral("kassa-2"));
    join(sat);

    PosShellReaders readers;
    readers.actorUserId = [] { return std::optional<QString>(QStringLiteral("user-manager")); };
    readers.actorDisplayName = [] { return QStringLiteral("Manager"); };
    addPosShellLanReaders(readers, sat.reg.notifier());
    PosShellController sales(*sat.reg.deps, true, readers);
    sales.setSleep([](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
    QCoro::waitFor(sales.initialize());
    QCoro::waitFor(sales.openTable(QStringLiteral("table-01")));
    // Without an active table the product would not land on the table order whose ticket is
    // checked below.
    ASSERT_EQ(sales.state().activeTableId(), QStringLiteral("table-01"));
    // If the product is not offered, nothing is added here and the test fails further on, when no
    // ticket arrives.
    for (const PosProductView& product : sales.state().products())
        if (product.id == QStringLiteral("prod-bitterballen"))
            QCoro::waitFor(sales.addProduct(product, PosAddProductOptions{}));
    // No payment takes place: suspending the table order is what sends the kitchen ticket.
    QCoro::waitFor(sales.suspendActiveTableOrder());
    ASSERT_EQ(sales.state().errorMessage(), std::nullopt);

    ASSERT_TRUE(kitchenPrinter.waitForJobs(1));
    const QString ticket = QString::fromLatin1(kitchenPrinter.jobs().front());
    EXPECT_TRUE(ticket.contains(QStringLiteral("TAFEL: Tafel 1"))) << ticket.toStdString();
    EXPECT_TRUE(ticket.contains(QStringLiteral("1 x Bitterballen 8 st"))) << ticket.toStdString();
    // A second ticket would come later than the first, so events run for another 200 ms before the
    // count is checked.
    venquil::testing::lanSpin(200);
    EXPECT_EQ(kitchenPrinter.jobs().size(), 1u);
    EXPECT_TRUE(bonPrinter.jobs().empty());
}

TEST_F(LanSatellitePrinting, AJoinedRegisterKeepsPrintersOfItsOwn) {
    FakeEscPosPrinter ownPrinter;
    LanE2eSatellite sat(QStringLiteral("kassa-2"));
    // Saved before the join, as the test is about printers the register already has when it joins.
    savePrinters(sat.reg, {networkSlot(QStringLiteral("eigen"), QStringLiteral("Eigen bon"), ownPrinter)},
                 QStringLiteral("eigen"));
    join(sat);

    const std::optional<NetworkPrinterRoutingConfigV2> routing = storedRouting(sat.reg);
    ASSERT_TRUE(routing);
    ASSERT_EQ(routing->printers.size(), 1u);
    EXPECT_EQ(routing->printers[0].host, ownPrinter.host());
    // The port tells the fake printers apart when they share a host address.
    EXPECT_EQ(routing->printers[0].port, ownPrinter.port());
    const std::map<QString, QString> hosts = targetHosts(sat.reg);
    // All five targets keep a direct address; one "hub:" entry, or a target for a printer of the
    // main register, would break the equality.
    EXPECT_EQ(hosts,
              (std::map<QString, QString>{{QStringLiteral("vqnet__eigen__ord"), ownPrinter.host()},
                                          {QStringLiteral("vqnet__eigen__pos_rpt"), ownPrinter.host()},
                                          {QStringLiteral("vqnet__eigen__rcpt"), ownPrinter.host()},
                                          {QStringLiteral("vqnet__eigen__x_rpt"), ownPrinter.host()},
                                          {QStringLiteral("vqnet__eigen__z_rpt"), ownPrinter.host()}}));
}

} // namespace lan_satellite_printing_e2e_test
