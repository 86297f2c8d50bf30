// The printers page and its set-up form over the example shop's real register database: the first load of
// an unconfigured register, the automatic saves (what each stores, the register-number check, the one extra
// save after edits during a save), the test print and the network search against a fake printer on
// loopback, the portal copy at a fake customer API, and a settings manager without the devices right.

#include "app/backoffice/devices/printers_devices_page_model.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/sales_page_fixture.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "services/customer_api/customer_api_client.h"
#include "services/printing/printer_config_backup.h"
#include "services/printing/printer_discovery.h"
#include "support/fake_customer_api.h"
#include "support/fake_escpos_printer.h"
#include "support/fake_printer_spooler.h"
#include "support/qstring_print.h"

#include <QCoroTask>
#include <QSignalSpy>

#include <nlohmann/json.hpp>

namespace printers_devices_page_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;

// 127.0.0.1 to 127.0.0.254: every address is this machine, only the fake printer's port answers.
class LoopbackAddresses final : public PrinterProbeAddressSource {
public:
    QStringList probeAddresses() override {
        QStringList hosts;
        for (int i = 1; i <= 254; ++i)
            hosts.push_back(QStringLiteral("127.0.0.%1").arg(i));
        return hosts;
    }
};

// A test first arranges what the page must find at its start (the spooler, the backup, the stored
// rights) and then calls open(). After that it edits through form() and waits with idle() before
// it reads the database, since saves run in the background.
class PrintersDevicesPageTest : public ::testing::Test {
protected:
    void SetUp() override { reg = std::make_unique<SalesRegister>(); }

    // Signs in, builds the page and returns once the form is loaded and its first background work
    // is done.
    void open(const char* pin = sales_page_fixture::kManagerPin) {
        reg->signIn(pin);
        // The rights arrive some time after signIn(). A user without canChangeSettings fails here,
        // so open() fits settings managers only; the last test therefore keeps that right and
        // removes just the devices right.
        ASSERT_TRUE(reg->waitUntil(
            [&] { return reg->session->settings().settings().permissions.canChangeSettings; }));
        page = std::make_unique<PrintersDevicesPageModel>();
        // The lambda reads backup when the page calls it, not when it is written here, so a test
        // that wants a portal copy must set backup before open(). Otherwise the pointer stays
        // null.
        page->setServicesOverride([this](PrinterSetupFormServices& services) {
            services.probeAddresses = std::make_shared<LoopbackAddresses>();
            services.probePort = printer.port();
            services.backup = backup;
        });
        // The session comes after the override, so that the form is set up with the loopback
        // addresses and the fake printer's port and does not search a real network.
        page->setSession(reg->session.get());
        ASSERT_TRUE(reg->waitUntil([&] { return page->loadState() == "loaded"; }));
        settle();
    }
    NetworkPrinterSetupFormModel& form() { return *page->form(); }
    // Each round waits for an empty database job and then handles events for at most 20 ms. A
    // result that starts another job is thus picked up in a later round. Tests also call this
    // before they check that nothing happened, because there is no condition to wait for then.
    void settle() {
        for (int i = 0; i < 6; ++i) {
            reg->deps->database.run([](AppDatabase&) {}).waitForFinished();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
    // Looks twice: a follow-up save can start while settle() delivers events, and then the second
    // look gives false. When the first wait runs out, settle() is skipped and the result is false
    // at once.
    bool idle() {
        return reg->waitUntil([&] { return !form().saving(); }) && (settle(), !form().saving());
    }
    // Reads the database and not the form, so it proves what was really stored. An empty result
    // means that no save has got through yet.
    std::optional<PrintRoutingSettingEntry> routing() {
        return reg->db.run([](AppDatabase& d) { return PrintRoutingSettingsRepository(d).load(); });
    }
    // The location id is copied into the job, so the job needs nothing from the fixture. Empty as
    // long as the register has no number.
    std::optional<qint64> registerNumber() {
        const QString location = reg->deps->locationId;
        return reg->db.run([location](AppDatabase& d) {
            return DeviceReceiptSequenceRepository(d).getDeviceNumber(location);
        });
    }

    // Members are destroyed from last to first: the page goes before the register whose session it
    // uses, and the fake printer outlives both.
    venquil::testing::FakeEscPosPrinter printer;
    std::shared_ptr<PrinterConfigBackupPort> backup;
    std::unique_ptr<SalesRegister> reg;
    std::unique_ptr<PrintersDevicesPageModel> page;
};

TEST_F(PrintersDevicesPageTest, AnUnconfiguredRegisterShowsTwoDefaultPrintersAndStoresNothing) {
    open();
    ASSERT_NE(page->form(), nullptr);
    const QVariantList cards = form().cards();
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0].toMap()["label"].toString(), "Rekening/kassabon printer");
    EXPECT_EQ(cards[1].toMap()["label"].toString(), "Bar printer");
    EXPECT_EQ(cards[0].toMap()["roleBadge"].toString(), "Printer 1 · rol p1");
    EXPECT_EQ(form().receiptPrinterId(), cards[0].toMap()["id"].toString());
    // Default ids are generated, so only their length is fixed; tests read an id from its card and
    // never write one out.
    EXPECT_EQ(form().cards()[0].toMap()["id"].toString().size(), 10);
    EXPECT_EQ(form().statusText(), "Wijzigingen worden direct bewaard.");
    EXPECT_TRUE(form().canManage());
    // Gives a save that was started by loading alone the time to show up before the two checks
    // below.
    settle();
    EXPECT_FALSE(routing());
    EXPECT_EQ(form().savesStarted(), 0);

    // A reload with the same (unconfigured) store makes new default ids: a fresh form.
    NetworkPrinterSetupFormModel* before = page->form();
    // The key tells when the reload has replaced the form. The old form's pointer is only compared
    // afterwards, never used.
    const QString keyBefore = page->formKey();
    page->reload();
    ASSERT_TRUE(reg->waitUntil([&] { return page->formKey() != keyBefore; }));
    EXPECT_NE(page->form(), before);
}

// A queue added to the system while the register runs is offered as soon as the form opens.
TEST_F(PrintersDevicesPageTest, TheSystemsPrintersAreReadWhenTheFormOpens) {
    // Replaced after SetUp() has built the register but before open(), so the form can only know
    // this queue by asking the spooler on opening.
    reg->deps->windowsPrinters =
        std::make_shared<venquil::testing::FakePrinterSpooler>(QStringList{"Bon_CUPS"});
    open();
    EXPECT_TRUE(reg->waitUntil([&] { return form().windowsPrinters() == QStringList{"Bon_CUPS"}; }))
        << form().windowsPrinters().join(",").toStdString();
}

// A card on a system printer: while the spooler gives no answer the form says so and keeps the stored queue
// offered and chosen (also when the spooler never named it); a spooler that answers without printers is
// told apart ("none found", the stored name not chosen). Nothing is stored meanwhile.
TEST_F(PrintersDevicesPageTest, WithoutAnAnswerFromTheSpoolerTheStoredQueueStaysChosen) {
    // The test keeps its own pointer to the spooler, to change its answers while the form is open.
    auto spooler =
        std::make_shared<venquil::testing::FakePrinterSpooler>(QStringList{"Bonprinter", "Keuken"});
    reg->deps->windowsPrinters = spooler;
    open();
    ASSERT_TRUE(reg->waitUntil([&] { return form().windowsPrinters().size() == 2; }));
    // The new transport leaves the card without a queue for a moment, which the form refuses to
    // store. That is why saveError() is checked only after the queue is chosen.
    form().setTransport(0, QStringLiteral("windows"));
    ASSERT_TRUE(idle());
    form().setWindowsPrinter(0, QStringLiteral("Bonprinter"));
    ASSERT_TRUE(idle());
    ASSERT_EQ(form().saveError(), std::nullopt);
    EXPECT_EQ(form().systemPrintersNote(), "");
    const std::optional<QString> stored = routing()->extendedRoutingJson;
    // The JSON and the save count are both kept: a save that wrote the same JSON again would show
    // only in the count.
    const int saves = form().savesStarted();

    const QString noAnswer =
        "Het printsysteem (CUPS) antwoordt niet; de opgeslagen printer blijft staan. Open "
        "dit scherm opnieuw zodra CUPS weer draait.";
    const QString noneFound =
        "Geen printers in het printsysteem (CUPS) gevonden. Voeg de printer daar toe als "
        "raw wachtrij (printerinstellingen of lpadmin); een USB-printer koppel je zo ook.";
    struct Case {
        const char* name;
        bool answers;
        QStringList listed;
        QString note;
        QStringList offered;
        QString selection;
    };
    // The order matters, as each case builds on the one before. In the second the last answer was
    // an empty list, so only the stored Bonprinter is offered; in the fourth the last answer named
    // two queues, so both stay on offer.
    const Case cases[] = {
        {"answered without printers", true, {}, noneFound, {}, ""},
        {"no answer, the queue never named", false, {}, noAnswer, {"Bonprinter"}, "Bonprinter"},
        {"answered again", true, {"Bonprinter", "Keuken"}, "", {"Bonprinter", "Keuken"}, "Bonprinter"},
        {"no answer, the last named kept", false, {}, noAnswer, {"Bonprinter", "Keuken"}, "Bonprinter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spooler->setPrinters(c.listed);
        spooler->answerList(c.answers);
        // Runs the event loop until the refresh has ended, so the checks below see this case's
        // answer and not the previous one.
        QCoro::waitFor(reg->session->controller().refreshPrintManagement());
        EXPECT_EQ(reg->session->controller().state().windowsPrintersAnswered(), c.answers);
        EXPECT_EQ(form().systemPrintersNote(), c.note);
        const QVariantMap card = form().cards()[0].toMap();
        EXPECT_EQ(card["windowsNames"].toStringList(), c.offered);
        EXPECT_EQ(card["windowsSelection"].toString(), c.selection);
    }
    settle();
    EXPECT_EQ(routing()->extendedRoutingJson, stored);
    EXPECT_EQ(form().savesStarted(), saves);
}

TEST_F(PrintersDevicesPageTest, ChangesStoreRoutingTargetsNumberAndDrawerAndTheTestPrintArrives) {
    open();
    // Adding a card is a change in itself and is saved without any further edit.
    form().addPrinter();
    ASSERT_TRUE(idle());
    ASSERT_EQ(form().cardCount(), 3);
    EXPECT_EQ(form().statusText(), "Opgeslagen. Wijzigingen worden direct bewaard.");
    const QString third = form().cards()[2].toMap()["id"].toString();
    form().setHost(2, printer.host());
    ASSERT_TRUE(idle());
    // Waiting after each edit makes every step a save of its own; edits made during a save would
    // be joined, as the next test shows.
    form().setPort(2, QString::number(printer.port()));
    ASSERT_TRUE(idle());
    form().setReceiptPrinter(third);
    ASSERT_TRUE(idle());
    form().setCashDrawerPrinter(third);
    ASSERT_TRUE(idle());
    // The field pads the number at once, from 7 to 007, while the database holds the plain number
    // 7.
    form().setRegisterNumber(QStringLiteral("7"));
    EXPECT_EQ(form().registerNumber(), "007");
    ASSERT_TRUE(idle());
    EXPECT_EQ(form().saveError(), std::nullopt);

    const auto stored = routing();
    ASSERT_TRUE(stored);
    const auto decoded = NetworkPrinterRoutingConfigV2::decodeAny(stored->extendedRoutingJson);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->printers.size(), 3u);
    EXPECT_EQ(decoded->receiptPrinterId, third);
    EXPECT_EQ(decoded->printers[2].host, "127.0.0.1");
    EXPECT_EQ(decoded->printers[2].port, printer.port());
    EXPECT_EQ(registerNumber(), 7);
    // The drawer's printer is kept per location in the presentation preferences, apart from the
    // routing JSON, so it needs its own check.
    const QString location = reg->deps->locationId;
    EXPECT_EQ(reg->db.run([location](AppDatabase& d) {
        return LocalPosPresentationPrefsRepository(d).loadForLocation(location).cashDrawerPrinterSlotId;
    }),
              third);
    // The target's id is derived from the card's id, so the row can be looked up without
    // searching. Finding it shows that the save also wrote the print target, not only the routing.
    const QString target = NetworkPrinterMaterializer::receiptTargetId(third);
    EXPECT_TRUE(reg->db.run(
        [target](AppDatabase& d) { return PrintTargetRepository(d).findById(target).has_value(); }));

    // Goes to the host and port typed above; the job must really arrive over the loopback
    // connection.
    form().testPrint(2);
    EXPECT_TRUE(printer.waitForJobs(1));
}

TEST_F(PrintersDevicesPageTest, EditsDuringASaveGiveExactlyOneMoreSave) {
    open();
    form().setLabel(0, QStringLiteral("Kassa"));
    // The save starts inside setLabel() itself. No events are handled before the three edits
    // below, so all of them fall within this first save.
    ASSERT_TRUE(form().saving());
    form().setLabel(1, QStringLiteral("Bar 1"));
    form().setLabel(1, QStringLiteral("Bar 2"));
    form().setHost(1, QStringLiteral("10.1.1.1"));
    ASSERT_TRUE(idle());
    // One save for Kassa and one for the three later edits together makes 2. The second stores the
    // form as it is by then: Bar 2, not Bar 1, and the new host.
    EXPECT_EQ(form().savesStarted(), 2);
    const auto decoded = NetworkPrinterRoutingConfigV2::decodeAny(routing()->extendedRoutingJson);
    EXPECT_EQ(decoded->printers[1].label, "Bar 2");
    EXPECT_EQ(decoded->printers[1].host, "10.1.1.1");
}

TEST_F(PrintersDevicesPageTest, AnOutOfRangeRegisterNumberStoresNothingAndOffersARetry) {
    open();
    form().setRegisterNumber(QStringLiteral("1000"));
    ASSERT_TRUE(idle());
    // A refused number stays as it was typed, so that the user can correct it.
    EXPECT_EQ(form().registerNumber(), "1000");
    EXPECT_EQ(form().statusText(), "Niet opgeslagen: Kassanummer moet tussen 001 en 999 liggen.");
    EXPECT_TRUE(form().retryShown());
    EXPECT_TRUE(form().statusError());
    EXPECT_FALSE(routing());
    EXPECT_EQ(registerNumber(), std::nullopt);
    form().retry(); // stops at the same check
    ASSERT_TRUE(idle());
    EXPECT_FALSE(routing());

    // A Windows card without a chosen printer is refused too, until one is chosen.
    form().setRegisterNumber(QString());
    // An empty number is allowed. With the refusal gone, the routing is stored for the first time.
    ASSERT_TRUE(idle());
    ASSERT_TRUE(routing());
    // Card index 1 is the second card, which the message calls Printer 2.
    form().setTransport(1, QStringLiteral("windows"));
    ASSERT_TRUE(idle());
    EXPECT_EQ(form().statusText(),
              "Niet opgeslagen: Printer 2 (Bar printer): kies een printer van het systeem.");
    form().setWindowsPrinter(1, QStringLiteral("EPSON TM-T20"));
    ASSERT_TRUE(idle());
    EXPECT_EQ(form().statusText(), "Opgeslagen. Wijzigingen worden direct bewaard.");
    const auto decoded = NetworkPrinterRoutingConfigV2::decodeAny(routing()->extendedRoutingJson);
    EXPECT_EQ(decoded->printers[1].windowsPrinterName, "EPSON TM-T20");
}

TEST_F(PrintersDevicesPageTest, TheNetworkSearchFindsTheFakePrinterWhileTheFormStaysUsable) {
    open();
    // A spy records only what is emitted after it is made, so it must exist before the searches.
    QSignalSpy snacks(&form(), &NetworkPrinterSetupFormModel::snackShown);
    form().runDiscovery(1);
    EXPECT_TRUE(form().discovering());
    // The screen keeps working meanwhile: a change saves, a second search does nothing.
    form().setLabel(0, QStringLiteral("Kassa"));
    // The refused serial search must not open a dialog either, which would hide the result of the
    // running one.
    form().runSerialDiscovery(0);
    EXPECT_EQ(form().dialogKind(), "");
    // The search tries 254 addresses, hence the long limit of 20 seconds.
    ASSERT_TRUE(reg->waitUntil([&] { return form().dialogKind() == "network"; }, 20000));
    EXPECT_EQ(form().dialogTitle(), "Gevonden adressen (poort 9100)");
    ASSERT_EQ(form().dialogRows().size(), 1);
    EXPECT_EQ(form().dialogRows()[0].toMap()["title"].toString(), "127.0.0.1");
    // Choosing row 0 puts its address on card 1, the card the search was started for. This counts
    // as an edit and is saved like a typed host.
    form().closeDialog(0);
    EXPECT_FALSE(form().discovering());
    EXPECT_EQ(form().cards()[1].toMap()["host"].toString(), "127.0.0.1");
    ASSERT_TRUE(idle());
    EXPECT_EQ(NetworkPrinterRoutingConfigV2::decodeAny(routing()->extendedRoutingJson)->printers[1].host,
              "127.0.0.1");

    // USB never lists a device on the desktop.
    form().runUsbDiscovery(0);
    EXPECT_FALSE(form().discovering());
    ASSERT_FALSE(snacks.isEmpty());
    // Earlier steps may have shown messages too, so only the last one is compared.
    EXPECT_EQ(snacks.last().at(0).toString(),
              "Geen USB-apparaten gevonden. Sluit de USB-printer aan en controleer de kabel/hub.");
}

// The real backup, counting the pushes that have ended, so that the test ends none in flight.
class CountedBackup final : public PrinterConfigBackupPort {
public:
    explicit CountedBackup(CustomerApiClient& client) : _real(client) {}
    // The JSON is taken by value, so it stays alive while the coroutine is suspended.
    QCoro::Task<void> pushPrinterConfigBackup(QString extendedRoutingJson) override {
        auto pushing = _real.pushPrinterConfigBackup(extendedRoutingJson);
        co_await pushing;
        // Comes after the co_await, so a push still under way is not counted. One that the portal
        // answers with an error does count.
        ++ended;
    }
    int ended = 0;

private:
    CustomerApiPrinterConfigBackup _real;
};

TEST_F(PrintersDevicesPageTest, EveryStoredSaveSendsThePortalCopy) {
    venquil::testing::FakeCustomerApi api;
    api.respondJson("PUT", "/customer/v1/device/printer-config", 204, "");
    CustomerApiClient client(api.baseUrl(), QStringLiteral("device-1"),
                             QStringLiteral("3f1c2a4e-8b7d-4c1e-9a2b-5d6e7f8a9b0c"));
    const auto counted = std::make_shared<CountedBackup>(client);
    // Must be set before open(), which hands it to the form's services.
    backup = counted;
    open();
    form().setLabel(0, QStringLiteral("Kassa"));
    ASSERT_TRUE(idle());
    // idle() covers the local save only; the push may still be on its way, so the request is
    // awaited separately.
    ASSERT_TRUE(reg->waitUntil([&] { return !api.requests().empty(); }));
    const auto& request = api.requests().front();
    EXPECT_EQ(request.method, "PUT");
    // The routing travels as a string inside the body, not as a nested object, and must equal the
    // stored text exactly.
    const Json body = Json::parse(request.body.toStdString());
    EXPECT_EQ(QString::fromStdString(body["extendedRoutingJson"].get<std::string>()),
              *routing()->extendedRoutingJson);
    // A failing portal is not reported.
    api.respondJson("PUT", "/customer/v1/device/printer-config", 500, "{}");
    form().setLabel(0, QStringLiteral("Kassa 2"));
    ASSERT_TRUE(idle());
    EXPECT_EQ(form().saveError(), std::nullopt);
    // The client and the fake portal are locals of this test and are gone before the fixture's
    // page. Both pushes must have ended by then, or one would still be using them.
    EXPECT_TRUE(reg->waitUntil([&] { return counted->ended == 2; }));
}

TEST_F(PrintersDevicesPageTest, ASettingsManagerWithoutTheDevicesRightCannotChangeTheForm) {
    // Done before open(), so that the user signs in with the reduced rights. The pattern includes
    // the comma after the right; if it matched nothing, the canManage() checks below would fail.
    reg->db.run([](AppDatabase& d) {
        d.connection().execute("UPDATE local_pos_roles SET permissions_json = replace(permissions_json, "
                               "'\"devices.manage\",', '')");
    });
    open();
    EXPECT_TRUE(reg->session->settings().canAccess(VenquilPermission::manageSettings));
    EXPECT_FALSE(page->canManage());
    EXPECT_FALSE(form().canManage());
    EXPECT_FALSE(form().addEnabled());
    QSignalSpy snacks(&form(), &NetworkPrinterSetupFormModel::snackShown);
    form().setLabel(0, QStringLiteral("Kassa"));
    form().addPrinter();
    form().runDiscovery(0);
    settle();
    // Each of the three refused calls shows one message: the label, the added printer and the
    // search.
    ASSERT_EQ(snacks.size(), 3);
    EXPECT_EQ(snacks[0].at(0).toString(), "Geen rechten om instellingen te wijzigen. Meld aan als manager.");
    EXPECT_EQ(snacks[0].at(1).toInt(), 2200);
    EXPECT_FALSE(routing());
    EXPECT_FALSE(form().discovering());
}

} // namespace printers_devices_page_test
