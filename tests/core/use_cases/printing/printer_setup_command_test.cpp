/*
 * Runs the printer set-up command against a temporary database and checks what it refuses, what it
 * stores and which print targets it derives from the routing. The fixture puts a command through
 * the bus in a transaction, then reads the targets and the settings row back through fresh
 * repositories, so the assertions see stored state rather than the executor's own. The same
 * database also serves the repair, which compares the stored targets with the stored routing. The
 * last two tests need no database: they call the derivation and the main register relay directly
 * on routings built in memory.
 */
#include "core/database/app_database.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "core/use_cases/printing/printer_setup_command.h"
#include "support/command_fixtures.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace printer_setup_command_test {

using venquil::testing::Bus;
using venquil::testing::TempAppDatabase;

namespace {

// Fixed so that stored times can be compared exactly; it is also the default time of an expected
// target, which makes rows written at another moment stand out.
const QDateTime kSaveTime = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

// The transport stays at the slot's own default, which the tests below treat as a network printer.
// Tests for other connections set it through withTransport and then fill in the field that
// connection needs.
NetworkPrinterSlotV1 networkSlot(const QString& id, const QString& label, const QString& host,
                                 qint64 port = 9100) {
    NetworkPrinterSlotV1 slot;
    slot.id = id;
    slot.label = label;
    slot.host = host;
    slot.port = port;
    return slot;
}

// Takes the slot by value, so the slot passed in keeps its own transport.
NetworkPrinterSlotV1 withTransport(NetworkPrinterSlotV1 slot, const QString& transport) {
    slot.transport = transport;
    return slot;
}

// The command is filled by position, so the order of these values has to follow its declaration.
// The optional ids name the receipt, report and order-number printers; left out, that role is
// unassigned.
SaveNetworkPrinterRoutingCommand command(std::vector<NetworkPrinterSlotV1> printers,
                                         std::optional<QString> receipt = std::nullopt,
                                         std::optional<QString> report = std::nullopt,
                                         std::optional<QString> orderNumbers = std::nullopt) {
    return SaveNetworkPrinterRoutingCommand{CommandMetadata{QStringLiteral("cmd-printers"),
                                                            QStringLiteral("kassa-1"), kSaveTime,
                                                            QStringLiteral("u1")},
                                            std::move(printers),
                                            std::move(receipt),
                                            true,
                                            std::move(report),
                                            std::move(orderNumbers)};
}

// The time takes part in the comparison: the repair test passes a later one for rewritten rows and
// relies on the default for rows that had to stay as they were.
PrintTargetEntry target(const QString& id, const QString& type, const QString& host, qint64 port,
                        std::optional<QString> windowsName = std::nullopt, const QDateTime& at = kSaveTime) {
    return PrintTargetEntry{id, type, host, port, std::move(windowsName), at};
}

class PrinterSetupTest : public ::testing::Test {
protected:
    // Takes the command by value because it changes the id: the run number is appended, so the
    // first two saves in a test go out as cmd-printers1 and cmd-printers2. The refusal cases and
    // the repeated save can therefore reuse a command without two runs sharing an id.
    CommandResult<QString> save(SaveNetworkPrinterRoutingCommand c) {
        c.metadata.commandId += QString::number(++_runs);
        return db.run([&](AppDatabase& d) {
            Bus bus(d);
            SaveNetworkPrinterRoutingCommandExecutor executor(d);
            return bus.handler.run(c, executor, {.runInTransaction = true});
        });
    }
    // Tests compare this list as a whole, so they depend on its order by target id: a row named
    // "eigen" that was added last is still expected before the vqnet__ rows.
    std::vector<PrintTargetEntry> targets() {
        return db.run([](AppDatabase& d) { return PrintTargetRepository(d).listAll(); });
    }
    std::vector<QString> targetIds() {
        std::vector<QString> ids;
        for (const PrintTargetEntry& t : targets())
            ids.push_back(t.targetId);
        return ids;
    }
    // Empty as long as no settings row was stored, which is how the refusal test sees that nothing
    // was saved.
    std::optional<PrintRoutingSettingEntry> settings() {
        return db.run([](AppDatabase& d) { return PrintRoutingSettingsRepository(d).load(); });
    }
    // Runs the start-up repair and returns whether it rewrote anything. The clock stands a day
    // after the save by default, so a false result also shows that a mere difference in time is no
    // reason to rewrite.
    bool repair(const QDateTime& now = kSaveTime.addDays(1)) {
        return db.run([now](AppDatabase& d) {
            PrintTargetRepository targets(d);
            PrintRoutingSettingsRepository settings(d);
            FixedClock clock(now);
            return ApparaatPrintroutes::herstelIndienNodig(targets, settings, clock);
        });
    }

    // Belongs to the fixture, so every test starts with an empty database of its own.
    TempAppDatabase db;

private:
    int _runs = 0;
};

// Starts with one target under the vqnet__ prefix, because a successful save replaces those rows.
// If a refused command got as far as writing, this row would be gone at the end.
TEST_F(PrinterSetupTest, RefusalsCarryTheirCodeAndMessageAndChangeNothing) {
    db.run([](AppDatabase& d) {
        PrintTargetRepository(d).upsert(target("vqnet__old__rcpt", "receipt", "oud", 9100));
    });
    const auto bar = networkSlot("bar", "Bar", "bon-printer");
    // Nine slots that are wrong in other ways too, with a bad id and no label. The expected
    // message is about the number of printers, so the count has to be checked before the separate
    // slots.
    std::vector<NetworkPrinterSlotV1> nine(9, networkSlot("not valid!", "", ""));
    // The label has spaces around it and the expected message says "Keuken", so messages quote the
    // trimmed label.
    NetworkPrinterSlotV1 serial = withTransport(networkSlot("k1", " Keuken ", ""), "serial");
    NetworkPrinterSlotV1 usb = withTransport(networkSlot("u1", "", ""), "usb");
    usb.label = "Bon";
    // Spaces alone count as no USB printer chosen.
    usb.usbIdentifier = "  ";
    NetworkPrinterSlotV1 hub = withTransport(networkSlot("h1", "Hoofd", ""), "hub");
    // The roles run from p1 to p8, one for each printer a set-up can hold. A role outside that
    // range gets the same message as a missing one.
    hub.hubRoleKey = "p9";
    NetworkPrinterSlotV1 hubWithoutKey = withTransport(networkSlot("h2", "Hoofd", ""), "hub");

    const char* required = "validation.required_field";
    const char* invalid = "validation.invalid_value";
    struct Case {
        const char* name;
        SaveNetworkPrinterRoutingCommand command;
        const char* code;
        QString message;
    };
    // Apart from the nine slots, a case has one thing wrong, placed so that earlier checks pass.
    // The faulty printer comes second in "no label", which must give "Printer 2" and so proves
    // counting from one. In "unknown report printer" the receipt printer " bar " has to be trimmed
    // and found before the report printer is looked at. Bar-1 and Bar_1 differ as ids but would
    // write to the same target rows, since a hyphen becomes an underscore there.
    const std::vector<Case> cases{
        {"no printers", command({}), required, "Voeg minimaal één netwerkprinter toe."},
        {"nine printers", command(nine), invalid, "Maximaal 8 printers toegestaan."},
        {"id of 49", command({networkSlot(QString(49, 'a'), "Bar", "h")}), invalid,
         "Printer-id \"" + QString(49, 'a') + "\" is ongeldig (alleen letters, cijfers, _ en -)."},
        {"id with space", command({bar, networkSlot("a b", "Bar", "h")}), invalid,
         "Printer-id \"a b\" is ongeldig (alleen letters, cijfers, _ en -)."},
        {"id with dot", command({networkSlot("a.b", "Bar", "h")}), invalid,
         "Printer-id \"a.b\" is ongeldig (alleen letters, cijfers, _ en -)."},
        {"no label", command({bar, networkSlot("b2", "  ", "h")}), required,
         "Printer 2 moet een naam hebben."},
        {"serial without port", command({serial}), required, "Printer 1 (Keuken): kies een seriële poort."},
        {"usb without printer", command({usb}), required, "Printer 1 (Bon): kies een USB-printer."},
        {"hub with p9", command({hub}), required,
         "Printer 1 (Hoofd): kies welke printer van de hoofdkassa gebruikt wordt."},
        {"hub without key", command({hubWithoutKey}), required,
         "Printer 1 (Hoofd): kies welke printer van de hoofdkassa gebruikt wordt."},
        {"port out of range", command({networkSlot("bar", "Bar", "h", 65536)}), invalid,
         "Printer 1 (Bar): poort moet tussen 1 en 65535 liggen."},
        {"duplicate trimmed id",
         command({networkSlot(" bar ", "Bar", "h"), networkSlot("bar", "Bar 2", "h")}), invalid,
         "Dubbele printer-id: bar."},
        {"ids that give the same target ids",
         command({networkSlot("Bar-1", "Bar", "eerste"), networkSlot(" Bar_1 ", "Bar 2", "tweede")}), invalid,
         "Printer-id's \"Bar-1\" en \"Bar_1\" verschillen alleen in - en _; kies een andere id."},
        {"unknown receipt printer", command({bar}, "kassa"), invalid,
         "Bonprinter verwijst naar onbekende printer."},
        {"unknown report printer", command({bar}, " bar ", "kassa"), invalid,
         "Rapportprinter verwijst naar onbekende printer."},
        {"unknown order-number printer", command({bar}, std::nullopt, std::nullopt, "kassa"), invalid,
         "Ordernummerbon-printer verwijst naar onbekende printer."},
    };
    // The cases share one database, so the two checks after the loop hold for all refusals
    // together.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = save(c.command);
        ASSERT_TRUE(result.isFailure());
        // Compares the whole error, including the empty details object, so extra details would
        // fail here as well.
        EXPECT_EQ(result.error(), (CommandError{c.code, c.message, Json::object()}));
    }
    EXPECT_EQ(targetIds(), std::vector<QString>{"vqnet__old__rcpt"});
    EXPECT_FALSE(settings());
}

// Prepares the database with a target from an earlier set-up, a target made by hand and a filled
// settings row. The save has to drop the first, keep the second, and replace part of the third
// while leaving the other settings alone.
TEST_F(PrinterSetupTest, SavingStoresTheRoutingAndRewritesTheDeviceTargets) {
    db.run([](AppDatabase& d) {
        PrintTargetRepository(d).upsert(target("vqnet__old__rcpt", "receipt", "oud", 9100));
        PrintTargetRepository(d).upsert(target("handmatig", "receipt", "eigen", 9100));
        PrintRoutingSettingEntry row;
        row.id = "default";
        // This flag and the mapping below are reset by a save. The routing mode, role labels,
        // margin, ticket styles and price setting further down have to survive it, so they get
        // values that can be recognised afterwards.
        row.printOrderTicketsOnParkedOrders = true;
        row.revenueGroupTargetMapping = Json{{"rg-1", "bar"}};
        // A day before the save, so the later check on updatedAt shows that the row was really
        // written again.
        row.updatedAt = kSaveTime.addDays(-1);
        row.printerRoutingMode = "per_groep";
        row.printerRoleLabelsJson = R"({"p1":"Bar"})";
        row.kpTopMarginLines = 3;
        row.orderTicketArticleStyle = "normaal";
        row.orderTicketHighlightStyle = "onderstreept";
        row.werkbonToonPrijzen = true;
        PrintRoutingSettingsRepository(d).upsert(row);
    });
    // Id, label, host, fallback and COM port all carry spaces, and the expected targets and JSON
    // hold the trimmed values.
    NetworkPrinterSlotV1 bar = networkSlot(" bar ", " Bar ", " bon-printer ");
    bar.fallbackPrinterId = " keuken ";
    NetworkPrinterSlotV1 keuken = withTransport(networkSlot("keuken", "Keuken", ""), "serial");
    keuken.comPort = " COM3 ";
    // Zero means no speed was chosen. The target then gets 9600, while the stored routing keeps
    // the 0 as entered.
    keuken.baudRate = 0;
    // Says "windows" but has no spooler name and no host: a network printer without an address.
    NetworkPrinterSlotV1 leeg = withTransport(networkSlot("leeg", "Leeg", ""), "windows");
    leeg.windowsPrinterName = " ";

    // The report printer is the one without an address. The save accepts that, because the
    // reference only has to exist in the list, but no report targets come out of it.
    ASSERT_EQ(save(command({bar, keuken, leeg}, " bar ", "leeg", "keuken")).valueOrNull(),
              QStringLiteral("saved"));

    // A printer with a usable connection gets an order ticket and a receipt target, whether or not
    // it is the chosen receipt printer: keuken has a receipt row although bar was chosen. The
    // order-number row exists just for the printer in that role. For a serial printer the port
    // column holds the baud rate.
    const std::vector<PrintTargetEntry> expected{
        target("handmatig", "receipt", "eigen", 9100),
        target("vqnet__bar__ord", "order_ticket", "bon-printer", 9100),
        target("vqnet__bar__rcpt", "receipt", "bon-printer", 9100),
        target("vqnet__keuken__ord", "order_ticket", "serial:COM3", 9600),
        target("vqnet__keuken__ord_num", "order_number_ticket", "serial:COM3", 9600),
        target("vqnet__keuken__rcpt", "receipt", "serial:COM3", 9600),
    };
    EXPECT_EQ(targets(), expected);

    const auto row = settings();
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->printOrderTicketsOnParkedOrders);
    EXPECT_TRUE(row->printOrderTicketsOnTableBooking);
    EXPECT_EQ(row->revenueGroupTargetMapping, Json::object());
    EXPECT_EQ(row->updatedAt, kSaveTime);
    EXPECT_EQ(row->printerRoutingMode, QStringLiteral("per_groep"));
    EXPECT_EQ(row->printerRoleLabelsJson, QStringLiteral(R"({"p1":"Bar"})"));
    EXPECT_EQ(row->kpTopMarginLines, 3);
    EXPECT_EQ(row->orderTicketArticleStyle, "normaal");
    EXPECT_EQ(row->orderTicketHighlightStyle, "onderstreept");
    EXPECT_TRUE(row->werkbonToonPrijzen);
    // Compared as text, so key order and left-out keys matter too. A network printer is written
    // without a transport, which is why "leeg" has none, and the serial printer still carries the
    // port 9100 from its slot.
    EXPECT_EQ(
        row->extendedRoutingJson,
        QStringLiteral(
            R"({"v":2,"printers":[)"
            R"({"id":"bar","label":"Bar","host":"bon-printer","port":9100,"fallbackPrinterId":"keuken"},)"
            R"({"id":"keuken","label":"Keuken","host":"","port":9100,"transport":"serial",)"
            R"("comPort":"COM3","baudRate":0},)"
            R"({"id":"leeg","label":"Leeg","host":"","port":9100}],)"
            R"("receiptPrinterId":"bar","printCategoryToPrinterIds":{},)"
            R"("reportPrinterId":"leeg","orderNumberTicketPrinterId":"keuken"})"));

    // The same list again leaves the same rows, and the start-up repair finds nothing to do.
    ASSERT_TRUE(save(command({bar, keuken, leeg}, " bar ", "leeg", "keuken")).isSuccess());
    EXPECT_EQ(targets(), expected);
    // The repair has to derive exactly what the save wrote, including the 9600 that replaces a
    // zero baud rate. If the two differed, every start would rewrite the targets.
    EXPECT_FALSE(repair());
    EXPECT_TRUE(db.run([](AppDatabase& d) {
        PrintRoutingSettingsRepository settings(d);
        return ApparaatPrintroutes::heeftEigenPrintersIn(settings);
    }));
}

// Eight is the highest number accepted. Two targets per printer make 16, and the report printer
// adds three for its report kinds, which gives the 19 expected below. Id p-8 shows up as p_8 in
// the target ids.
TEST_F(PrinterSetupTest, EightPrintersWithAReportPrinterAreAccepted) {
    std::vector<NetworkPrinterSlotV1> eight;
    for (int i = 1; i <= 8; ++i)
        eight.push_back(networkSlot("p-" + QString::number(i), "Printer", "printer-" + QString::number(i)));
    ASSERT_TRUE(save(command(eight, std::nullopt, "p-8")).isSuccess());
    const auto ids = targetIds();
    EXPECT_EQ(ids.size(), 19u);
    for (const char* id : {"vqnet__p_8__pos_rpt", "vqnet__p_8__x_rpt", "vqnet__p_8__z_rpt"})
        EXPECT_NE(std::find(ids.begin(), ids.end(), QString::fromLatin1(id)), ids.end()) << id;
    const auto row = settings();
    // No settings row existed before this save, so these are the defaults of a new row, in
    // contrast to the values kept in the previous test.
    EXPECT_EQ(row->orderTicketArticleStyle, "dubbel_breed_dubbel_hoog_vet");
    EXPECT_EQ(row->orderTicketHighlightStyle, "geen");
    EXPECT_FALSE(row->printerRoutingMode);
}

TEST_F(PrinterSetupTest, StoredPrintersWhoseIdsShareASlugKeepTheLaterOnesTargets) {
    // The set-up refuses such a list, but a routing from the portal is stored as it came.
    NetworkPrinterRoutingConfigV2 routing;
    // Both ids lead to the slug bar_1. The hosts differ so that the rows show which printer won.
    routing.printers = {networkSlot("bar-1", "Bar", "eerste"), networkSlot("bar_1", "Bar", "tweede")};
    // Stores the routing and writes its targets directly, without the command and its checks on
    // the ids.
    db.run([&](AppDatabase& d) {
        PrintRoutingSettingEntry row;
        row.id = PrintRoutingSettingsRepository::kDefaultId();
        row.updatedAt = kSaveTime;
        row.extendedRoutingJson = routing.encode();
        PrintRoutingSettingsRepository(d).upsert(row);
        PrintTargetRepository targets(d);
        ApparaatPrintroutes::schrijf(targets, routing, kSaveTime);
    });
    for (const PrintTargetEntry& t : targets())
        EXPECT_EQ(t.host, "tweede") << t.targetId.toStdString();
    // Two printers would normally give four rows. Here the later one overwrites the earlier one's,
    // which leaves one receipt and one order ticket row.
    EXPECT_EQ(targets().size(), 2u);
    // The repair has to settle the clash in the same way as the write. Expecting rows for the
    // first printer as well would make it find a difference on every start.
    EXPECT_FALSE(repair());
}

// Walks through the repair in order: nothing stored, one target changed behind the routing's back,
// a second run straight after, and finally a routing without a usable printer.
TEST_F(PrinterSetupTest, RepairRewritesTargetsThatNoLongerMatch) {
    EXPECT_FALSE(repair()); // nothing stored

    ASSERT_TRUE(save(command({networkSlot("bar", "Bar", "bon-printer")})).isSuccess());
    db.run([](AppDatabase& d) {
        // Points an existing target to another host without touching the routing, so routing and
        // targets no longer agree.
        PrintTargetRepository(d).upsert(target("vqnet__bar__ord", "order_ticket", "elders", 9100));
        PrintTargetRepository(d).upsert(target("eigen", "receipt", "eigen", 1));
    });
    const QDateTime later = kSaveTime.addDays(2);
    EXPECT_TRUE(repair(later));
    // Both rows of bar carry the later time although only the order ticket had changed: the repair
    // rewrites the whole set, not the single row that differs. The row "eigen" lies outside the
    // vqnet__ prefix and keeps its old time.
    EXPECT_EQ(targets(),
              (std::vector<PrintTargetEntry>{
                  target("eigen", "receipt", "eigen", 1),
                  target("vqnet__bar__ord", "order_ticket", "bon-printer", 9100, std::nullopt, later),
                  target("vqnet__bar__rcpt", "receipt", "bon-printer", 9100, std::nullopt, later)}));
    EXPECT_FALSE(repair());

    // A list without any address: no own printers, nothing to repair.
    ASSERT_TRUE(save(command({networkSlot("bar", "Bar", " ")})).isSuccess());
    EXPECT_FALSE(repair());
    EXPECT_EQ(targetIds(), std::vector<QString>{"eigen"});
    EXPECT_FALSE(db.run([](AppDatabase& d) {
        PrintRoutingSettingsRepository settings(d);
        return ApparaatPrintroutes::heeftEigenPrintersIn(settings);
    }));
}

// Checks per kind of connection how a slot turns into host, port and Windows name. The port column
// has a different meaning per kind: a TCP port for a network printer, the baud rate for a serial
// one and 0 for the others.
TEST(ApparaatPrintroutesTest, TargetsCarryTheConnectionOfTheirTransport) {
    struct Case {
        const char* name;
        NetworkPrinterSlotV1 slot;
        QString host;
        qint64 port;
        std::optional<QString> windowsName;
    };
    // No transport is set here: the Windows printer name alone makes it a Windows printer. The
    // host is then dropped, and the target gets an empty host with port 0 instead of 9100.
    NetworkPrinterSlotV1 windows = networkSlot("w", "W", "genegeerd");
    windows.windowsPrinterName = " EPSON TM ";
    NetworkPrinterSlotV1 usb = withTransport(networkSlot("u", "U", ""), "usb");
    usb.usbIdentifier = " 04b8:0202 ";
    NetworkPrinterSlotV1 hub = withTransport(networkSlot("h", "H", ""), "hub");
    hub.hubRoleKey = " p2 ";
    NetworkPrinterSlotV1 serial = withTransport(networkSlot("s", "S", ""), "serial");
    serial.comPort = "COM1";
    serial.baudRate = 19200;
    // Connections without a network address are put in the host with a prefix, after trimming: "
    // 04b8:0202 " becomes usb:04b8:0202 and " p2 " becomes hub:p2. The built-in printer needs
    // nothing but its transport.
    const std::vector<Case> cases{
        {"network", networkSlot("n", "N", " zaal-printer ", 9101), "zaal-printer", 9101, std::nullopt},
        {"windows", windows, "", 0, QStringLiteral("EPSON TM")},
        {"built in", withTransport(networkSlot("b", "B", ""), "sunmi_internal"), "sunmi_internal:built_in", 0,
         std::nullopt},
        {"usb", usb, "usb:04b8:0202", 0, std::nullopt},
        {"hub", hub, "hub:p2", 0, std::nullopt},
        {"serial", serial, "serial:COM1", 19200, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetworkPrinterRoutingConfigV2 routing;
        routing.printers = {c.slot};
        const auto derived = ApparaatPrintroutes::afleiden(routing, kSaveTime);
        // A single printer with no report or order-number role gives two targets, the receipt one
        // first. The checks below rely on that order.
        ASSERT_EQ(derived.size(), 2u);
        EXPECT_EQ(derived[0], target(NetworkPrinterMaterializer::receiptTargetId(c.slot.id), "receipt",
                                     c.host, c.port, c.windowsName));
        EXPECT_EQ(derived[1].documentType, "order_ticket");
        EXPECT_TRUE(ApparaatPrintroutes::heeftEigenPrinters(routing));
    }
    EXPECT_FALSE(ApparaatPrintroutes::heeftEigenPrinters(std::nullopt));
}

// The relay turns the main register's routing into one for an extra register: same ids and labels,
// but every printer reached through the main register by its place in the list.
TEST(ApparaatPrintroutesTest, TheMainRegistersPrintersAsAnExtraRegisterReachesThemByRole) {
    // Nine printers of every kind, the receipt printer ninth: the first eight are roles, the ninth none.
    NetworkPrinterRoutingConfigV2 main;
    // The third printer gets no host, so it would have no target on the main register itself. It
    // must still take p3; skipping it would move every later printer to another role.
    for (int i = 1; i <= 9; ++i)
        main.printers.push_back(networkSlot(QStringLiteral("pr%1").arg(i),
                                            QStringLiteral("Printer %1").arg(i),
                                            i == 3 ? QString() : QStringLiteral("10.0.0.%1").arg(i)));
    main.printers[1].windowsPrinterName = QStringLiteral("EPSON");
    main.printers[4].fallbackPrinterId = QStringLiteral("pr1");
    // The ninth printer falls outside the eight roles, so this reference has to disappear in the
    // relayed routing. The order-number printer below refers to an id that is not in the list and
    // disappears too, while pr2 stays.
    main.receiptPrinterId = QStringLiteral("pr9");
    main.reportPrinterId = QStringLiteral("pr2");
    main.orderNumberTicketPrinterId = QStringLiteral("weg");

    const NetworkPrinterRoutingConfigV2 relayed = ApparaatPrintroutes::viaHoofdkassa(main);
    ASSERT_EQ(relayed.printers.size(), 8u);
    for (std::size_t i = 0; i < relayed.printers.size(); ++i) {
        const NetworkPrinterSlotV1& slot = relayed.printers[i];
        SCOPED_TRACE(slot.id.toStdString());
        EXPECT_EQ(slot.id, main.printers[i].id);
        EXPECT_EQ(slot.label, main.printers[i].label);
        EXPECT_EQ(slot.transport, "hub");
        // The role follows from the position: index 0 is p1 and index 7 is p8.
        EXPECT_EQ(slot.hubRoleKey, QStringLiteral("p%1").arg(i + 1));
        EXPECT_TRUE(slot.host.isEmpty());
        // The Windows name of pr2 and the fallback of pr5 belong to the main register and must not
        // come along.
        EXPECT_FALSE(slot.windowsPrinterName || slot.fallbackPrinterId);
    }
    EXPECT_EQ(relayed.receiptPrinterId, std::nullopt);
    EXPECT_EQ(relayed.reportPrinterId, QStringLiteral("pr2"));
    EXPECT_EQ(relayed.orderNumberTicketPrinterId, std::nullopt);
    EXPECT_TRUE(ApparaatPrintroutes::alleenViaHoofdkassa(relayed));
    // A printer without an address on the main register still holds its role here.
    EXPECT_EQ(ApparaatPrintroutes::afleiden(relayed, kSaveTime).front().host, "hub:p1");

    EXPECT_FALSE(ApparaatPrintroutes::alleenViaHoofdkassa(main));
    EXPECT_FALSE(ApparaatPrintroutes::alleenViaHoofdkassa(std::nullopt));
    // An empty list does not count as going through the main register, although it holds no
    // printer that contradicts it.
    EXPECT_FALSE(ApparaatPrintroutes::alleenViaHoofdkassa(NetworkPrinterRoutingConfigV2{}));
    NetworkPrinterRoutingConfigV2 mixed = relayed;
    // One printer with its own address is enough to make the answer false.
    mixed.printers.push_back(networkSlot("eigen", "Eigen", "10.0.0.50"));
    EXPECT_FALSE(ApparaatPrintroutes::alleenViaHoofdkassa(mixed));
    NetworkPrinterRoutingConfigV2 badRole = relayed;
    // A hub printer with a role outside p1 to p8 does not count either, so looking at the
    // transport alone is not enough.
    badRole.printers[0].hubRoleKey = QStringLiteral("p9");
    EXPECT_FALSE(ApparaatPrintroutes::alleenViaHoofdkassa(badRole));
}

} // namespace

} // namespace printer_setup_command_test
