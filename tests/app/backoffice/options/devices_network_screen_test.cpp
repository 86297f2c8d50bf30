// The devices and network panel, its sheets and the network setup wizard on real registers with a real
// main register on loopback: the main register's panel lists a paired register, counts its locks,
// releases one and marks the register defective (audited at the main register); a second register finds
// the main register through the wizard, is refused a wrong pairing code, joins with the right one, tests
// its connection and is refused a disconnect without a manager PIN; a register becomes the main register.

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/options/devices_network_panel_model.h"
#include "app/backoffice/options/devices_network_texts.h"
#include "app/network/hub_network_runtime_notifier.h"
#include "app/network/register_number_assigner.h"
#include "app/network/venquil_network_providers.h"
#include "app/sales/sales_page_fixture.h"
#include "core/database/app_database.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_lan_address.h"
#include "core/hub/hub_session_records.h"
#include "core/hub/hub_state_store.h"
#include "core/json/qt_json.h"
#include "core/network/lan_addresses.h"
#include "core/repositories/device/local_network_settings_repository.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "core/repositories/orders/floor_table_repository.h"
#include "platform/secure_key_store.h"
#include "services/hub/venquil_hub_server.h"
#include "services/network/hub_runtime/hub_network_runtime.h"
#include "services/network/lan_interfaces.h"
#include "support/lan_test_pings.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"
#include "support/sales_fixtures.h"
#include "support/screen_fit_check.h"
#include "support/task_run.h"

#include <QQuickItem>
#include <QTemporaryDir>

#include <algorithm>

namespace devices_network_screen_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::describeScreenFitFindings;
using venquil::testing::QmlScreenHarness;
using venquil::testing::runToEnd;
using venquil::testing::screenFitFindings;
using venquil::testing::screenFitOverlaps;

// Hosts the panel across the whole root. The object name "panel-host" is how a test reaches the
// panel's model, and `ctx` is required, so load() has to pass a context under that name.
const QByteArray kPanel = R"(import QtQuick
import Venquil.Backoffice
Item {
    required property VenquilBackofficeContext ctx
    DevicesNetworkPanel { objectName: "panel-host"; context: ctx; anchors.fill: parent }
})";

// A register of the example shop whose LAN runs on loopback: a hub on 127.0.0.1 port 0 with its database
// in a folder of its own, the device secret in a key store of a temporary folder, no probes of this
// machine's networks.
struct LanShopRegister {
    // The options are set before signIn() and initialize(), so they are in place before anything
    // starts the network. `keys` and the snack callback refer to this object by address, so a
    // LanShopRegister has to stay where it was built.
    explicit LanShopRegister(const QString& deviceId) : reg(deviceId), keys(keyDir.path()) {
        HubNetworkRuntimeNotifierOptions& o = reg.deps->hubNetworkRuntime->options();
        o.secureKeyStore = &keys;
        o.hubCallTimeout = std::chrono::milliseconds(2000);
        // An empty list means a search has no address to try. The wizard test replaces it with the
        // one address it needs.
        o.discoveryAddresses = [] { return QStringList{}; };
        // A retry after an hour does not happen within a test, so a join goes on only through the
        // steps the test takes. The search intervals are short to keep the waits brief.
        o.joinIntervals.retry = std::chrono::hours(1);
        o.joinIntervals.discoveryFast = std::chrono::milliseconds(50);
        o.joinIntervals.discoverySlow = std::chrono::milliseconds(50);
        const QString hubFolder = hubDir.path();
        // The folder path is captured by value, so this callback and the inner one do not depend
        // on the constructor's local variable.
        o.customizeRuntimeInputs = [hubFolder](HubNetworkRuntimeInputs& in) {
            in.hubDocumentsFolder = [hubFolder] { return hubFolder; };
            in.hubBindAddress = QHostAddress::LocalHost;
            // Port 0 lets the system choose a free port, so registers in the same or another test
            // run do not collide. The real number is known only after the start; hubPort() reads
            // it.
            in.hubListenPort = 0;
            venquil::testing::lanWithoutPings(in);
            // Reports an empty list of interfaces, which is a value and differs from an empty
            // optional.
            in.lanInterfaces = [] {
                return std::optional<std::vector<LanAdresKandidaat>>(std::vector<LanAdresKandidaat>{});
            };
            // The periodic checks are put an hour apart, so none of them changes a state halfway
            // through a test.
            in.healthPolicy.checkInterval = std::chrono::hours(1);
            in.intervals.recoveryProbe = std::chrono::hours(1);
            in.intervals.watchdogCheck = std::chrono::hours(1);
            in.intervals.firstHealthBound = std::chrono::seconds(3);
            // The backoff is the same for each attempt and does not grow, so a lost event stream
            // is picked up again soon.
            in.sseOptions.backoffForAttempt = [](int) { return 20; };
            in.sseOptions.minReconnectGap = std::chrono::milliseconds(0);
            in.sseOptions.connectTimeout = std::chrono::milliseconds(1000);
            in.discoveryAddresses = [] { return QStringList{}; };
            in.discoveryPerHostTimeout = std::chrono::milliseconds(50);
        };
        reg.signIn();
        reg.initialize();
        // Collects the text of each message the panel shows; the other two arguments are dropped.
        // The tests read the outcome of an action from this list.
        context = std::make_unique<VenquilBackofficeContext>(
            reg.session.get(), [this](const QString& text, int, const QString&) { snacks << text; });
    }

    HubNetworkRuntimeNotifier& notifier() { return *reg.deps->hubNetworkRuntime; }

    // Stores the settings of a main register and then runs the start to its end. It has to be
    // called before hubPort() and onHub(), which use the runtime without a null check.
    void startAsHub() {
        VenquilNetworkSettings settings;
        settings.deviceId = reg.deps->deviceId;
        settings.role = VenquilDeviceRole::hub;
        settings.networkEnabled = true;
        settings.updatedAt = QDateTime::currentDateTimeUtc();
        // Has to come before the start, which takes its role from the current settings.
        reg.deps->networkProviders->setSettings(settings);
        const TaskOutcome<void> started = runToEnd(notifier().startFromCurrentSettings());
        ASSERT_TRUE(started.ok()) << started.errorMessage().toStdString();
        ASSERT_NE(notifier().runtime(), nullptr);
        // A successful outcome alone is not enough for the tests: these two checks confirm that
        // there is a server behind it.
        ASSERT_NE(notifier().runtime()->hubServer(), nullptr);
    }
    quint16 hubPort() { return notifier().runtime()->hubServer()->port(); }

    // Runs `f` with the hub's state store on the hub database and waits for its value, so a test
    // sees the store as it is after the call. The shared pointer is captured and keeps the store
    // alive while the work runs. The lambdas passed here each return something, even when the test
    // ignores it.
    template <typename F> auto onHub(F f) {
        std::shared_ptr<HubStateStore> store = notifier().runtime()->hubStore();
        return notifier()
            .runtime()
            ->hubDatabase()
            ->run([store, f](HubDatabase&) { return f(*store); })
            .result();
    }
    // Counts the events of exactly this type in this register's own database. Called on the main
    // register, it shows that the action was audited there.
    qint64 auditCount(const QString& type) {
        return reg.db.run([type](AppDatabase& d) {
            return d.connection()
                .queryScalar<qint64>("SELECT COUNT(*) FROM audit_events WHERE type = ?", type)
                .value_or(0);
        });
    }
    // Matches a whole message, not a part of one. The list is not cleared, so a text that was seen
    // before counts again; within a test each awaited text belongs to a single action on that
    // register.
    bool sawSnack(const QString& text) const { return snacks.contains(text); }

    SalesRegister reg;
    QTemporaryDir keyDir;
    QTemporaryDir hubDir;
    // Built from the path of `keyDir`, and members are built in the order of declaration, so the
    // folder has to stay above it.
    platform::FileSecureKeyStore keys;
    // Holds a pointer to the session of `reg`. Declared below it, it is destroyed first.
    std::unique_ptr<VenquilBackofficeContext> context;
    QStringList snacks;
};

// Shared steps for the panel tests. The registers are made in the test bodies and not in SetUp,
// since the tests differ in how many they need and in the state these start from.
class DevicesNetworkScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QmlScreenHarness::guiAvailable())
            GTEST_SKIP() << "screen tests need a QGuiApplication";
    }

    // Shows the panel of one register. The context is passed as a pointer, so two harnesses can
    // show the same register at the same time, as the narrow screenshots do.
    void load(QmlScreenHarness& screen, LanShopRegister& shop) {
        ASSERT_TRUE(
            screen.loadInline(kPanel, {{QStringLiteral("ctx"), QVariant::fromValue(shop.context.get())}}))
            << screen.errors().toStdString();
    }

    // Types digits on the keypad of an open numeric dialog (a PIN field or the code prompt) and confirms.
    void typeDigits(QmlScreenHarness& screen, const QString& digits) {
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("num-input-dialog")); }));
        // The keys are found by digit: "123456" clicks num-input-1 up to num-input-6. A code or
        // PIN that starts with zeros keeps them, because it is passed as text.
        for (const QChar digit : digits)
            ASSERT_TRUE(screen.click(QStringLiteral("num-input-") + digit));
        ASSERT_TRUE(screen.click(QStringLiteral("num-input-confirm")));
        // The keypad must be gone from the tree before the next step, which may open the same
        // dialog again or click on what lay below it.
        ASSERT_TRUE(
            screen.waitFor([&] { return screen.find(QStringLiteral("num-input-dialog")) == nullptr; }));
    }

    // Completes a confirmation whose parts share the prefix `dialog`: it opens the PIN field,
    // types and confirms. The yes button is enabled by a PIN being there, not by its being right:
    // the cashier's PIN also gets this far and is refused only afterwards.
    void confirmWithPin(QmlScreenHarness& screen, const QString& dialog, const QString& pin) {
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(dialog + QStringLiteral("-ja")); }));
        ASSERT_TRUE(screen.click(dialog + QStringLiteral("-pin")));
        typeDigits(screen, pin);
        ASSERT_TRUE(screen.waitForProperty(dialog + QStringLiteral("-ja"), "enabled", true));
        ASSERT_TRUE(screen.click(dialog + QStringLiteral("-ja")));
    }
};

TEST_F(DevicesNetworkScreenTest, MainRegisterListsCountsReleasesAndMarksDefective) {
    LanShopRegister main(QStringLiteral("hub-kassa-0001"));
    main.startAsHub();
    // A register paired with the code shown here, holding two tables and a parked order.
    const QString bar = QStringLiteral("kassa-bar-0002");
    const bool granted = main.onHub([bar](HubStateStore& store) {
        // The offer is fetched and used within one call on the hub, so the code cannot change
        // between reading it and pairing with it.
        const std::optional<HubPairingOffer> offer =
            store.currentPairingOffer(QDateTime::currentDateTimeUtc());
        if (!offer)
            return false;
        const bool ok =
            store.validatePairingCode(offer->code, QStringLiteral("Bar"), QStringLiteral("127.0.0.1"), bar)
                .granted;
        // Three claims under the paired register's id, two tables and an order. They are the 3
        // that the card and the summary have to count.
        store.claimResource(QStringLiteral("table"), QStringLiteral("T1"), bar, QStringLiteral("u-anna"),
                            QStringLiteral("c-1"), false);
        store.claimResource(QStringLiteral("table"), QStringLiteral("T2"), bar, QStringLiteral("u-anna"),
                            QStringLiteral("c-2"), false);
        store.claimResource(QStringLiteral("order"), QStringLiteral("bon-7"), bar, QStringLiteral("u-anna"),
                            QStringLiteral("c-3"), false);
        // Going offline does not free anything: the three locks are still counted below, which is
        // what gives the manager something to release.
        store.markDeviceOffline(bar);
        return ok;
    });
    ASSERT_TRUE(granted);
    // Table T1 is the floor's table 7; T2 is not known here.
    main.reg.db.run([](AppDatabase& d) {
        // Only T1 gets a row in this register's floor, with "7" as its name. The lock sheet can
        // therefore show one table by name and has to fall back on the id for T2.
        TableFoundationEntry table;
        table.id = QStringLiteral("T1");
        table.tenantId = venquil::testing::kSalesTenant;
        table.locationId = venquil::testing::kSalesLocation;
        table.name = QStringLiteral("7");
        table.isActive = true;
        table.createdAt = table.updatedAt = QDateTime::currentDateTimeUtc();
        TableRepository(d).create(table);
    });

    QmlScreenHarness screen(QSize(1280, 900));
    load(screen, main);
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("devices-network-status"), "text",
                                       QStringLiteral("Actief als hoofdkassa")));
    EXPECT_EQ(screen.property(QStringLiteral("devices-network-rol"), "text").toString(),
              QStringLiteral("Hoofdkassa"));
    // The register's name from its number, not the tail of its id.
    EXPECT_EQ(screen.property(QStringLiteral("devices-network-naam"), "text").toString(),
              QStringLiteral("Kassa 1"));
    const QString card = QStringLiteral("device-card-") + bar;
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(card); }));
    // A card names the device as it named itself, as plain text.
    for (const char* field : {"-title", "-subtitle"})
        EXPECT_EQ(screen.property(card + QLatin1String(field), "textFormat").toInt(), Qt::PlainText) << field;
    // The subtitle joins several facts into one text, so its parts are checked with contains().
    EXPECT_TRUE(screen.property(card + QStringLiteral("-subtitle"), "text")
                    .toString()
                    .contains(QStringLiteral("Status: ")));
    EXPECT_TRUE(screen.property(card + QStringLiteral("-subtitle"), "text")
                    .toString()
                    .contains(QStringLiteral("3 blokkade(s)")));
    // The summary line is fed apart from the cards, so it is awaited by itself.
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("devices-network-blokkades"), "text",
                                       QStringLiteral("3 bezette resources gevonden.")));
    // The pairing code shown is the one of the main register's store: the code that paired "Bar" is used
    // up, so the panel drew the next one.
    ASSERT_TRUE(screen.waitFor([&] {
        return screen.property(QStringLiteral("devices-network-koppelcode"), "text")
            .toString()
            .startsWith(QStringLiteral("Koppelcode "));
    }));
    const QString code = main.onHub([](HubStateStore& store) {
        const std::optional<HubPairingOffer> offer = store.pairingOffer();
        return offer ? offer->code : QString();
    });
    // The two calls below split the code in the middle, which works out only for six digits:
    // 123456 is shown as "123 456".
    ASSERT_EQ(code.size(), 6);
    EXPECT_TRUE(
        screen.property(QStringLiteral("devices-network-koppelcode"), "text")
            .toString()
            .startsWith(QStringLiteral("Koppelcode ") + code.left(3) + QLatin1Char(' ') + code.mid(3)));
    screen.saveScreenshot(QStringLiteral("devices-network-panel-main-wide"));

    // Release table T1 from the locked resources sheet.
    ASSERT_TRUE(screen.click(QStringLiteral("devices-network-blokkades-bekijk")));
    // The row is named by the kind of resource and its id, joined with a colon.
    const QString row = QStringLiteral("hub-lock-table:T1");
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(row + QStringLiteral("-vrijgeven")); }));
    // A table by the name the floor gives it; one this register does not know keeps its id.
    EXPECT_EQ(screen.property(row + QStringLiteral("-title"), "text").toString(), QStringLiteral("Tafel 7"));
    EXPECT_EQ(screen.property(QStringLiteral("hub-lock-table:T2-title"), "text").toString(),
              QStringLiteral("Tafel T2"));
    // The first line names the holder. The second counts down the time left, so the comparison
    // stops before its value.
    EXPECT_TRUE(screen.property(row + QStringLiteral("-subtitle"), "text")
                    .toString()
                    .startsWith(QStringLiteral("Kassa: Bar\nVervalt over: ")));
    screen.saveScreenshot(QStringLiteral("devices-network-locked-sheet"));
    screen.view().resize(699, 720);
    screen.saveScreenshot(QStringLiteral("devices-network-locked-sheet-699"));
    // Back to the wide size before the next click, so the rest of the test runs in the layout it
    // started in.
    screen.view().resize(1280, 900);
    ASSERT_TRUE(screen.click(row + QStringLiteral("-vrijgeven")));
    confirmWithPin(screen, QStringLiteral("hub-lock-bevestig"),
                   QString::fromLatin1(sales_page_fixture::kManagerPin));
    ASSERT_TRUE(screen.waitFor([&] { return main.sawSnack(QStringLiteral("Vrijgegeven.")); }))
        << main.snacks.join(QStringLiteral(" | ")).toStdString();
    // The released row leaves the open sheet without reopening it.
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown(row); }));
    EXPECT_EQ(main.auditCount(QStringLiteral("network.hub.lock_released")), 1);
    // 3 - 1 = 2: the other table and the order are still held.
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("devices-network-blokkades"), "text",
                                       QStringLiteral("2 bezette resources gevonden.")));
    // The sheet lies over the panel and has to be closed before the card below can be clicked.
    ASSERT_TRUE(screen.click(QStringLiteral("hub-locked-resources-sluiten")));

    // Mark the register defective from its recovery sheet; the sheet closes.
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(card + QStringLiteral("-herstel")); }));
    ASSERT_TRUE(screen.click(card + QStringLiteral("-herstel")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("recovery-defect")); }));
    EXPECT_EQ(screen.property(QStringLiteral("recovery-titel"), "text").toString(), QStringLiteral("Bar"));
    // T1 has been released, so the table that is still tied to Bar is T2.
    EXPECT_TRUE(screen.property(QStringLiteral("recovery-lock-0-warning"), "text")
                    .toString()
                    .startsWith(QStringLiteral("Deze tafel is nog gekoppeld aan Bar")));
    screen.saveScreenshot(QStringLiteral("devices-network-recovery-sheet"));
    ASSERT_TRUE(screen.click(QStringLiteral("recovery-defect")));
    confirmWithPin(screen, QStringLiteral("recovery-bevestig"),
                   QString::fromLatin1(sales_page_fixture::kManagerPin));
    ASSERT_TRUE(screen.waitFor([&] { return main.sawSnack(QStringLiteral("Actie uitgevoerd.")); }))
        << main.snacks.join(QStringLiteral(" | ")).toStdString();
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown(QStringLiteral("recovery-defect")); }));
    // The event is counted on the main register, where the manager confirmed the action.
    EXPECT_EQ(main.auditCount(QStringLiteral("network.hub.device_marked_defective")), 1);
    // A defective register keeps its card and only changes its status. That is why it can still be
    // disconnected in the next step.
    ASSERT_TRUE(screen.waitFor([&] {
        return screen.property(card + QStringLiteral("-subtitle"), "text")
            .toString()
            .contains(QStringLiteral("Status: Defect gemarkeerd"));
    }));

    // "Ontkoppelen" on the main register drops the register from its own registry.
    ASSERT_TRUE(screen.click(card + QStringLiteral("-ontkoppelen")));
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("devices-network-bevestig-ja")); }));
    // On the main register itself this confirmation asks no PIN, so confirmWithPin() cannot be
    // used here. The extra register in the wizard test is asked for one.
    EXPECT_FALSE(screen.isShown(QStringLiteral("devices-network-bevestig-pin")));
    ASSERT_TRUE(screen.click(QStringLiteral("devices-network-bevestig-ja")));
    ASSERT_TRUE(screen.waitFor([&] { return main.sawSnack(QStringLiteral("Extra kassa ontkoppeld.")); }));
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown(card); }));
    // The card disappearing is only the screen's side; this asks the store whether the
    // registration is gone too.
    EXPECT_FALSE(main.onHub([bar](HubStateStore& store) { return store.isDeviceRegistered(bar); }));
}

// What of the pairing card is cut off or lies over another: "" when all of it reads.
QString pairingCardFindings(QmlScreenHarness& screen) {
    screen.settle(); // laid out as the next frame shows it
    QQuickItem* card = screen.find(QStringLiteral("devices-network-koppelcode-kaart"));
    // The bounds are the whole view, so a part of the card below the visible edge counts as cut
    // off.
    const QRectF window(QPointF(0, 0), screen.view().size());
    // Joins both kinds of findings into one text. Callers compare it with an empty string, so a
    // failing test prints what does not fit.
    return describeScreenFitFindings(screenFitFindings(card, window) + screenFitOverlaps(card, window));
}

TEST_F(DevicesNetworkScreenTest, PairingCodeControlsDrawANewCodeAndOpenTheWindow) {
    LanShopRegister main(QStringLiteral("hub-kassa-0001"));
    main.startAsHub();
    QmlScreenHarness screen;
    load(screen, main);
    ASSERT_TRUE(screen.waitFor([&] {
        return screen.property(QStringLiteral("devices-network-koppelcode"), "text")
            .toString()
            .startsWith(QStringLiteral("Koppelcode "));
    }));
    // The model gives the bare code, without the label and the space the screen adds, so it can be
    // compared directly with the store.
    auto* panel = qobject_cast<DevicesNetworkPanelModel*>(
        screen.findObject(QStringLiteral("panel-host"))->property("model").value<QObject*>());
    ASSERT_NE(panel, nullptr);
    // The machine's own addresses beside the code and on the IP line, whatever range they are in.
    const QStringList addresses = lanAdressenOpVoorkeur(systemLanInterfaces());
    const QString addressLine = pairingAddressLine(detectPrimaryLanIPv4(systemLanInterfaces()), addresses);
    EXPECT_EQ(screen.property(QStringLiteral("devices-network-koppeladres"), "text").toString(), addressLine);
    EXPECT_EQ(screen.isShown(QStringLiteral("devices-network-ip")), !addresses.isEmpty());
    for (const QString& address : addresses) {
        EXPECT_TRUE(addressLine.contains(address)) << address.toStdString();
        EXPECT_TRUE(
            screen.property(QStringLiteral("devices-network-ip"), "text").toString().contains(address));
    }
    const QString before = panel->pairingCode();
    // Wrong codes from the network show up in the panel, wide and narrow.
    main.onHub([before](HubStateStore& store) {
        // Picks a code that is sure to differ from the one on offer: 000000, or 000001 when the
        // offer happens to be 000000.
        const QString wrong =
            before == QLatin1String("000000") ? QStringLiteral("000001") : QStringLiteral("000000");
        // Three tries from the addresses ending in 2, 3 and 4, which give the 3 in the text below.
        for (int last = 2; last <= 4; ++last)
            store.validatePairingCode(wrong, QStringLiteral("Vreemd"),
                                      QStringLiteral("192.168.1.%1").arg(last), QStringLiteral("tablet-9"));
        return true;
    });
    const QString attempts =
        QStringLiteral("3 onjuiste koppelcodes geprobeerd sinds de laatst getoonde code.\n"
                       "Een kassa die nu de juiste code invoert, koppelt pas na uw toestemming hier.");
    // The store was changed behind the panel's back. The panel has to pick that up by itself, so
    // this wait gets a longer limit.
    ASSERT_TRUE(screen.waitFor(
        [&] { return screen.property(QStringLiteral("devices-network-koppelpogingen"), "text") == attempts; },
        12000));
    EXPECT_TRUE(screen.isShown(QStringLiteral("devices-network-koppelpogingen")));
    screen.saveScreenshot(QStringLiteral("devices-network-koppelpogingen-wide"));
    {
        // A second screen on the same register, next to the wide one. The block closes it before
        // the test goes on clicking in the wide screen.
        QmlScreenHarness narrow(QSize(699, 720));
        load(narrow, main);
        ASSERT_TRUE(narrow.waitFor(
            [&] {
                return narrow.property(QStringLiteral("devices-network-koppelpogingen"), "text") == attempts;
            },
            12000));
        narrow.saveScreenshot(QStringLiteral("devices-network-koppelpogingen-narrow"));
    }
    // The button may be unusable for a moment, and a click on a disabled button would draw no
    // code.
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("devices-network-nieuwe-code"), "enabled", true));
    ASSERT_TRUE(screen.click(QStringLiteral("devices-network-nieuwe-code")));
    // Asks the store for the code that counts now, to compare with the one in the panel. Called
    // again on each poll, so it follows a code that is renewed during the wait.
    const auto storeCode = [&] {
        return main.onHub([](HubStateStore& store) {
            const std::optional<HubPairingOffer> offer =
                store.currentPairingOffer(QDateTime::currentDateTimeUtc());
            return offer ? offer->code : QString();
        });
    };
    // A new offer (the code may repeat by chance, its expiry moves on).
    ASSERT_TRUE(screen.waitFor(
        [&] { return panel->pairingCode() == storeCode() && !panel->pairingCode().isEmpty(); }));
    Q_UNUSED(before);
    // A code drawn on this screen starts afresh.
    ASSERT_TRUE(
        screen.waitFor([&] { return !screen.isShown(QStringLiteral("devices-network-koppelpogingen")); }));
    ASSERT_TRUE(screen.click(QStringLiteral("devices-network-koppelvenster-openen")));
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("devices-network-koppelvenster")); }));
    // The open window is confirmed in the store, because that is what decides whether a register
    // may ask without a code.
    EXPECT_TRUE(main.onHub(
        [](HubStateStore& store) { return store.isPairingWindowOpen(QDateTime::currentDateTimeUtc()); }));
    EXPECT_TRUE(screen.isShown(QStringLiteral("devices-network-koppelvenster-sluiten")));

    // The window pairs a few devices, each asking here first ("Toestaan"), listed, then closes by itself.
    const auto askThroughTheWindow = [&main] {
        // Lets a full window of registers ask to pair and returns how many were granted. Names,
        // addresses and ids are the same on each call, so a second round consists of the same
        // registers asking again after their approval.
        return main.onHub([](HubStateStore& store) {
            int granted = 0;
            for (int i = 0; i < HubStateStore::kMaxDevicesPerWindow; ++i)
                granted += store.registerDeviceWithoutCode(QStringLiteral("Terras %1").arg(i + 1),
                                                           QStringLiteral("192.168.1.%1").arg(60 + i),
                                                           QStringLiteral("terras-%1").arg(i + 1))
                                   .granted
                               ? 1
                               : 0;
            return granted;
        });
    };
    // The first round only places requests: an open window alone does not let anyone in.
    EXPECT_EQ(askThroughTheWindow(), 0);
    for (int i = 0; i < HubStateStore::kMaxDevicesPerWindow; ++i) {
        // Each keeps its place in the list: an allowed one stays where it was, with its state.
        const QString row = QString::number(i);
        const QString question =
            QStringLiteral("Kassa wil koppelen vanaf 192.168.1.%1: toestaan?").arg(60 + i);
        ASSERT_TRUE(screen.waitFor(
            [&] {
                return screen.property(QStringLiteral("devices-network-toestemming-vraag-") + row, "text") ==
                       question;
            },
            12000))
            << i;
        // The first request was allowed in the first pass. From the second pass on, it must still
        // stand in row 0 with its new text, or the tap below would reach the wrong register.
        if (i > 0) {
            EXPECT_EQ(
                screen.property(QStringLiteral("devices-network-toestemming-vraag-0"), "text").toString(),
                QStringLiteral("Toegestaan: kassa vanaf 192.168.1.60 koppelt bij de volgende poging."));
        }
        // The name it gave, beside its address, as plain text.
        EXPECT_EQ(
            screen.property(QStringLiteral("devices-network-toestemming-naam-") + row, "text").toString(),
            QStringLiteral("Naam: Terras %1").arg(i + 1));
        EXPECT_EQ(
            screen.property(QStringLiteral("devices-network-toestemming-naam-") + row, "textFormat").toInt(),
            Qt::PlainText);
        // The fit of the card is checked while the first request is waiting, in both widths.
        if (i == 0) {
            screen.saveScreenshot(QStringLiteral("devices-network-koppelvenster-toestemming-wide"));
            EXPECT_EQ(pairingCardFindings(screen), QString());
            QmlScreenHarness narrow(QSize(699, 720));
            load(narrow, main);
            ASSERT_TRUE(narrow.waitFor(
                [&] { return narrow.isShown(QStringLiteral("devices-network-toestemming-naam-0")); }, 12000));
            narrow.saveScreenshot(QStringLiteral("devices-network-koppelvenster-toestemming-narrow"));
            EXPECT_EQ(pairingCardFindings(narrow), QString());
        }
        ASSERT_TRUE(screen.click(QStringLiteral("devices-network-toestemming-toestaan-") + row));
    }
    // A tap reaches the store some time later. Asking again before all requests are marked as
    // allowed would grant fewer than expected.
    ASSERT_TRUE(screen.waitFor(
        [&] {
            return main.onHub([](HubStateStore& store) {
                const auto asked = store.pairingApprovals();
                return std::all_of(asked.begin(), asked.end(),
                                   [](const HubPairingApproval& a) { return a.allowed; });
            });
        },
        15000));
    // The same registers ask a second time and are now paired, as many as the window takes.
    EXPECT_EQ(askThroughTheWindow(), HubStateStore::kMaxDevicesPerWindow);
    ASSERT_TRUE(screen.waitFor(
        [&] {
            return screen.property(QStringLiteral("devices-network-koppelvenster-gekoppeld"), "text")
                .toString()
                .startsWith(QStringLiteral("Gekoppeld in dit venster: Terras 1 (192.168.1.60, "));
        },
        12000));
    // One line per register, so the line breaks are one fewer: four registers give three breaks.
    EXPECT_EQ(screen.property(QStringLiteral("devices-network-koppelvenster-gekoppeld"), "text")
                  .toString()
                  .count('\n'),
              HubStateStore::kMaxDevicesPerWindow - 1);
    // Nobody closed this window: reaching its maximum did, and the button to open one is back.
    ASSERT_TRUE(screen.waitFor(
        [&] { return screen.isShown(QStringLiteral("devices-network-koppelvenster-openen")); }));
    EXPECT_FALSE(screen.isShown(QStringLiteral("devices-network-koppelvenster")));
    screen.saveScreenshot(QStringLiteral("devices-network-koppelvenster-gekoppeld-wide"));

    // Six blind pollers fill the places of a new window: the panel says how many more asked, and one tap
    // refuses every waiting request.
    ASSERT_TRUE(screen.click(QStringLiteral("devices-network-koppelvenster-openen")));
    // The requests below must meet an open window, so the store is polled before they are sent.
    ASSERT_TRUE(screen.waitFor([&] {
        return main.onHub(
            [](HubStateStore& store) { return store.isPairingWindowOpen(QDateTime::currentDateTimeUtc()); });
    }));
    main.onHub([](HubStateStore& store) {
        // The last address parts run from 70 to 75, which makes six requests. Four take the places
        // and 6 - 4 = 2 are only counted, as the text below says.
        for (int last = 70; last < 76; ++last)
            store.registerDeviceWithoutCode(QStringLiteral("Laptop"),
                                            QStringLiteral("192.168.1.%1").arg(last),
                                            QStringLiteral("blind-%1").arg(last));
        return 0;
    });
    ASSERT_TRUE(screen.waitFor(
        [&] {
            return screen.property(QStringLiteral("devices-network-toestemming-meer"), "text")
                .toString()
                .startsWith(QStringLiteral("Nog 2 apparaten vroegen om te koppelen, maar alle 4 plaatsen "));
        },
        12000));
    // With this many requests the card can be higher than the view, so the button is brought into
    // view before it is clicked.
    ASSERT_TRUE(screen.swipeIntoView(QStringLiteral("devices-network-toestemming-alles-weigeren")));
    screen.saveScreenshot(QStringLiteral("devices-network-koppelvenster-vol-wide"));
    ASSERT_TRUE(screen.click(QStringLiteral("devices-network-toestemming-alles-weigeren")));
    // Refusing empties the whole list of requests, which leaves row 0 free for the single request
    // checked further on.
    ASSERT_TRUE(screen.waitFor(
        [&] { return main.onHub([](HubStateStore& store) { return store.pairingApprovals().empty(); }); },
        12000));
    ASSERT_TRUE(screen.waitFor(
        [&] { return !screen.isShown(QStringLiteral("devices-network-toestemming-alles-weigeren")); }));
    ASSERT_TRUE(screen.swipeIntoView(QStringLiteral("devices-network-koppelvenster-sluiten")));
    ASSERT_TRUE(screen.click(QStringLiteral("devices-network-koppelvenster-sluiten")));
    ASSERT_TRUE(screen.waitFor(
        [&] { return screen.isShown(QStringLiteral("devices-network-koppelvenster-openen")); }));

    // Guessing from many addresses never voids the code: the register typing it waits for "Toestaan" here.
    const QString shown = panel->pairingCode();
    main.onHub([shown](HubStateStore& store) {
        const QString wrong =
            shown == QLatin1String("000000") ? QStringLiteral("000001") : QStringLiteral("000000");
        // Twelve wrong tries from as many addresses, ending in 10 up to 21. The right code follows
        // in the same call on the hub, so nothing can come between the guesses and the real
        // attempt.
        for (int last = 10; last < 22; ++last)
            store.validatePairingCode(wrong, QStringLiteral("Vreemd"),
                                      QStringLiteral("192.168.1.%1").arg(last), QStringLiteral("tablet-9"));
        return store
            .validatePairingCode(shown, QStringLiteral("Bar"), QStringLiteral("192.168.1.50"),
                                 QStringLiteral("kassa-bar"))
            .failureCode;
    });
    const QString question = QStringLiteral("Kassa wil koppelen vanaf 192.168.1.50: toestaan?");
    ASSERT_TRUE(screen.waitFor(
        [&] {
            return screen.property(QStringLiteral("devices-network-toestemming-vraag-0"), "text") == question;
        },
        12000));
    EXPECT_EQ(screen.property(QStringLiteral("devices-network-toestemming-naam-0"), "text").toString(),
              QStringLiteral("Naam: Bar"));
    // The code on screen is the same as before the guesses, so the person typing it does not have
    // to start over.
    EXPECT_EQ(panel->pairingCode(), shown);
    screen.saveScreenshot(QStringLiteral("devices-network-toestemming-wide"));
    EXPECT_EQ(pairingCardFindings(screen), QString());
    {
        QmlScreenHarness narrow(QSize(699, 720));
        load(narrow, main);
        ASSERT_TRUE(narrow.waitFor(
            [&] {
                return narrow.property(QStringLiteral("devices-network-toestemming-vraag-0"), "text") ==
                       question;
            },
            12000));
        narrow.saveScreenshot(QStringLiteral("devices-network-toestemming-narrow"));
        EXPECT_EQ(pairingCardFindings(narrow), QString());
    }
    ASSERT_TRUE(screen.click(QStringLiteral("devices-network-toestemming-toestaan-0")));
    // The check for an empty list comes first, since front() may not be called on one.
    ASSERT_TRUE(screen.waitFor([&] {
        return main.onHub([](HubStateStore& store) {
            return !store.pairingApprovals().empty() && store.pairingApprovals().front().allowed;
        });
    }));
    // Same code, address and id as in the request that was allowed. This time the answer is a
    // grant, which shows that the approval counts for the next attempt.
    EXPECT_TRUE(main.onHub([shown](HubStateStore& store) {
        return store
            .validatePairingCode(shown, QStringLiteral("Bar"), QStringLiteral("192.168.1.50"),
                                 QStringLiteral("kassa-bar"))
            .granted;
    }));
}

TEST_F(DevicesNetworkScreenTest, ExtraRegisterJoinsThroughTheWizardWithThePairingCode) {
    LanShopRegister main(QStringLiteral("hub-kassa-0001"));
    main.startAsHub();
    const quint16 port = main.hubPort();
    // A register the extra register will try to disconnect.
    main.onHub([](HubStateStore& store) {
        // Uses up a code to pair Terras, so there is a card the extra register can try to
        // disconnect at the end.
        const std::optional<HubPairingOffer> offer =
            store.currentPairingOffer(QDateTime::currentDateTimeUtc());
        return offer &&
               store
                   .validatePairingCode(offer->code, QStringLiteral("Terras"), QStringLiteral("127.0.0.1"),
                                        QStringLiteral("kassa-terras-0009"))
                   .granted;
    });
    // Drawn after Terras was paired, because that pairing used the previous code. This is the one
    // typed into the wizard.
    const QString code = main.onHub(
        [](HubStateStore& store) { return store.refreshPairingCode(QStringLiteral("hub-kassa-0001")).code; });

    LanShopRegister extra(QStringLiteral("kassa-extra-0003"));
    // The search probes only the main register on loopback.
    extra.notifier().options().discoveryAddresses = [] { return QStringList{QStringLiteral("127.0.0.1")}; };
    // The hub listens on a port chosen by the system, so the search has to be told which one. Both
    // options are set before the wizard starts searching.
    extra.notifier().options().discoveryPort = port;
    // Registered as number 3: staff see that name, not the tail of its id.
    extra.reg.deps->deviceLabel = QStringLiteral("Kassa 3");

    QmlScreenHarness screen(QSize(1280, 900));
    load(screen, extra);
    EXPECT_EQ(screen.property(QStringLiteral("devices-network-naam"), "text").toString(),
              QStringLiteral("Kassa 3"));
    // The setup button is not usable right after loading, so its state is awaited before the
    // click.
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("devices-network-instellen"), "enabled", true));
    ASSERT_TRUE(screen.click(QStringLiteral("devices-network-instellen")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("netwerk-setup-rol-wijzigen")); }));
    ASSERT_TRUE(screen.click(QStringLiteral("netwerk-setup-rol-wijzigen")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("netwerk-setup-verbinden")); }));
    ASSERT_TRUE(screen.click(QStringLiteral("netwerk-setup-verbinden")));
    // The search was started by the click before; the first result gets a longer limit because a
    // real request to the main register lies in between.
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("netwerk-setup-gevonden-0")); }, 10000));
    EXPECT_EQ(screen.property(QStringLiteral("netwerk-setup-zoek-kop"), "text").toString(),
              QStringLiteral("Gevonden op het netwerk — kies een hoofdkassa:"));
    EXPECT_TRUE(screen.property(QStringLiteral("netwerk-setup-gevonden-0-omschrijving"), "text")
                    .toString()
                    .endsWith(QStringLiteral("127.0.0.1")));
    screen.saveScreenshot(QStringLiteral("netwerk-setup-zoeken-gevonden"));

    // The pairing window is closed: the code is asked; a wrong one is refused on the step.
    ASSERT_TRUE(screen.click(QStringLiteral("netwerk-setup-gevonden-0")));
    // Differs from the real code in any case: 000000, unless that is the code, and then 111111.
    const QString wrong =
        code == QStringLiteral("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
    typeDigits(screen, wrong);
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("netwerk-setup-fout"), "text",
                                       QStringLiteral("Onjuiste koppelcode."), 10000));
    // The found register stays in the list after the refusal, so the next attempt starts from the
    // same step without searching again.
    EXPECT_TRUE(screen.isShown(QStringLiteral("netwerk-setup-gevonden-0")));
    // The main register answered: no hint about the network beside its refusal.
    EXPECT_FALSE(screen.isShown(QStringLiteral("netwerk-setup-fout-hint")));
    screen.saveScreenshot(QStringLiteral("netwerk-setup-onjuiste-code-wide"));
    screen.view().resize(699, 720);
    screen.saveScreenshot(QStringLiteral("netwerk-setup-onjuiste-code-699"));
    screen.view().resize(1280, 900);

    // Wrong codes from elsewhere: the right code now waits for "Toestaan" on the main register. That is a
    // step, said as what to do there, not an error; the register pairs by itself once it is allowed.
    main.onHub([&wrong](HubStateStore& store) {
        // A wrong code from an address and device that are not the extra register's. Together with
        // the wrong one typed before, it makes the right code wait for approval. `wrong` may be
        // captured by reference, as onHub() waits for the call to finish.
        return store
            .validatePairingCode(wrong, QStringLiteral("Onbekend"), QStringLiteral("10.0.0.99"),
                                 QStringLiteral("vreemd-apparaat-0001"))
            .granted;
    });
    ASSERT_TRUE(screen.click(QStringLiteral("netwerk-setup-gevonden-0")));
    typeDigits(screen, code);
    // Waits until the request has reached the main register. It would not get there if the wizard
    // had treated the answer as a refusal and stopped.
    ASSERT_TRUE(screen.waitFor(
        [&] {
            return main.onHub([](HubStateStore& store) { return store.pairingApprovals().size(); }) == 1u;
        },
        10000));
    ASSERT_TRUE(screen.waitForProperty(
        QStringLiteral("netwerk-setup-bezig-subtekst"), "text",
        QStringLiteral("Wacht op toestemming: laat de manager op de hoofdkassa \"Toestaan\" kiezen. Deze "
                       "kassa koppelt daarna vanzelf."),
        10000));
    EXPECT_FALSE(screen.isShown(QStringLiteral("netwerk-setup-fout-hint")));
    screen.settle();
    screen.saveScreenshot(QStringLiteral("netwerk-setup-wacht-op-toestaan-wide"));
    screen.view().resize(699, 720);
    screen.settle();
    screen.saveScreenshot(QStringLiteral("netwerk-setup-wacht-op-toestaan-699"));
    screen.view().resize(1280, 900);
    const auto asked = main.onHub([](HubStateStore& store) { return store.pairingApprovals(); });
    ASSERT_EQ(asked.size(), 1u);
    // Answers in the store, because no panel of the main register is open in this test. Address
    // and id are taken from the request itself, so the answer is sure to belong to it.
    EXPECT_TRUE(main.onHub([&asked](HubStateStore& store) {
        return store.answerPairingApproval(asked[0].address, asked[0].deviceId, true);
    }));
    // Nothing is clicked between the approval and this wait: the wizard tries again by itself. If
    // it does not finish, the message shows the error on its step.
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("netwerk-setup-klaar-sluiten")); }, 15000))
        << screen.property(QStringLiteral("netwerk-setup-fout"), "text").toString().toStdString();
    EXPECT_EQ(screen.property(QStringLiteral("netwerk-setup-klaar-tekst"), "text").toString(),
              QStringLiteral("Verbonden met hoofdkassa."));
    const VenquilNetworkSettings joined = extra.reg.db.run([](AppDatabase& d) {
        return NetworkSettingsRepository(d).loadForDevice(QStringLiteral("kassa-extra-0003"));
    });
    EXPECT_EQ(joined.role, VenquilDeviceRole::satellite);
    // The stored endpoint carries the port the system gave the hub, so the address came from the
    // search and not from a default.
    EXPECT_EQ(joined.hubEndpoint, std::optional<QString>(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    EXPECT_TRUE(main.onHub(
        [](HubStateStore& store) { return store.isDeviceRegistered(QStringLiteral("kassa-extra-0003")); }));
    // The register number the main register handed out is this register's own from now on.
    const QString handedOut = main.reg.db.run([](AppDatabase& d) {
        return PosLocalKvRepository(d)
            .getString(QString::fromLatin1(LocalRegisterNumbers::kKey))
            .value_or(QString());
    });
    // Parsing is told not to throw. Missing or broken text gives a value that is not an object,
    // and the next line then stops the test and prints the text.
    const Json numbers = Json::parse(handedOut.toStdString(), nullptr, false);
    ASSERT_TRUE(numbers.is_object() && numbers.contains("kassa-extra-0003")) << handedOut.toStdString();
    const QString location = extra.reg.deps->locationId;
    // Looked up by location in the extra register's own database. It must equal the number the
    // main register keeps for this device, since both sides go on using it.
    EXPECT_EQ(extra.reg.db.run([location](AppDatabase& d) {
        return DeviceReceiptSequenceRepository(d).getDeviceNumber(location);
    }),
              std::optional<qint64>(numbers["kassa-extra-0003"].get<qint64>()));
    ASSERT_TRUE(screen.click(QStringLiteral("netwerk-setup-klaar-sluiten")));

    // The extra register's panel: its role, its connection test.
    ASSERT_TRUE(
        screen.waitForProperty(QStringLiteral("devices-network-rol"), "text", QStringLiteral("Extra kassa")));
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("devices-network-testen"), "enabled", true));
    ASSERT_TRUE(screen.click(QStringLiteral("devices-network-testen")));
    // The message proves a round trip to the running hub, since the test button was clicked after
    // the join had finished.
    ASSERT_TRUE(
        screen.waitFor([&] { return extra.sawSnack(QStringLiteral("Verbonden met hoofdkassa")); }, 10000))
        << extra.snacks.join(QStringLiteral(" | ")).toStdString();
    screen.saveScreenshot(QStringLiteral("devices-network-panel-extra-wide"));

    // A disconnect with a PIN that is no manager's is refused by the main register.
    const QString terras = QStringLiteral("device-card-kassa-terras-0009");
    // This card describes a register known only to the main register, so it shows that the device
    // list has come over the network.
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(terras + QStringLiteral("-ontkoppelen")); }, 10000));
    ASSERT_TRUE(screen.click(terras + QStringLiteral("-ontkoppelen")));
    // A valid PIN of the shop, but the cashier's. The dialog accepts it as input and the refusal
    // comes back as a message.
    confirmWithPin(screen, QStringLiteral("devices-network-bevestig"),
                   QString::fromLatin1(sales_page_fixture::kCashierPin));
    ASSERT_TRUE(screen.waitFor([&] { return extra.sawSnack(QStringLiteral("Actie mislukt.")); }, 10000))
        << extra.snacks.join(QStringLiteral(" | ")).toStdString();
    // The refusal is also checked where it counts: the main register still knows the device.
    EXPECT_TRUE(main.onHub(
        [](HubStateStore& store) { return store.isDeviceRegistered(QStringLiteral("kassa-terras-0009")); }));
}

TEST_F(DevicesNetworkScreenTest, TheMainRegistersPanelFollowsItsHubSignInsAndHeldTables) {
    LanShopRegister main(QStringLiteral("hub-kassa-0001"));
    // The main register's role is stored, its hub does not listen yet.
    VenquilNetworkSettings settings;
    // Stores the same settings that startAsHub() writes, but starts nothing. That gives a register
    // whose role is known while no hub is running.
    settings.deviceId = main.reg.deps->deviceId;
    settings.role = VenquilDeviceRole::hub;
    settings.networkEnabled = true;
    settings.updatedAt = QDateTime::currentDateTimeUtc();
    main.reg.deps->networkProviders->setSettings(settings);
    // The model is used without QML, so the test reads its values directly. The short refresh
    // interval is set before the context, so it counts from the first round.
    DevicesNetworkPanelModel panel;
    panel.setDevicesRefreshInterval(std::chrono::milliseconds(50));
    panel.setContext(main.context.get());
    EXPECT_EQ(panel.statusText(), QStringLiteral("Alleen deze kassa"));

    // Writes the settings once more and starts the hub. The model already exists by then, so it
    // has to notice the change by itself.
    main.startAsHub();
    ASSERT_TRUE(
        main.reg.waitUntil([&] { return panel.statusText() == QStringLiteral("Actief als hoofdkassa"); }));

    // The cashier signs in on this register, then on a paired register that takes a table; the open
    // panel follows without being asked to.
    const QString hubId = main.reg.deps->deviceId;
    const QString bar = QStringLiteral("kassa-bar-0002");
    ASSERT_TRUE(main.onHub([bar, hubId](HubStateStore& store) {
        const std::optional<HubPairingOffer> offer =
            store.currentPairingOffer(QDateTime::currentDateTimeUtc());
        if (!offer)
            return false;
        // The session is placed on the hub's own device id before the other register is paired, so
        // the name first belongs on the main register's card.
        store.registerSessionLogin(QStringLiteral("Kassier"), QStringLiteral("s-1"), hubId,
                                   QStringLiteral("u-kassier"));
        return store.validatePairingCode(offer->code, QStringLiteral("Bar"), QStringLiteral("127.0.0.1"), bar)
            .granted;
    }));
    // Finds a card by its id and returns its subtitle. A register without a card gives an empty
    // text, so a contains() on it is false and the waits go on polling.
    const auto subtitleOf = [&panel](const QString& id) {
        for (const QVariant& card : panel.devices())
            if (card.toMap().value(QStringLiteral("id")).toString() == id)
                return card.toMap().value(QStringLiteral("subtitle")).toString();
        return QString();
    };
    ASSERT_TRUE(
        main.reg.waitUntil([&] { return subtitleOf(hubId).contains(QStringLiteral("Gebruiker: Kassier")); }));
    // Signing in takes no table, so nothing is held yet.
    EXPECT_EQ(panel.lockSummaryText(), QStringLiteral("Geen bezette tafels of bonnen."));

    // The same user signs in on the paired register under a new session, and that register then
    // claims one table. After this the name has to move to the other card.
    main.onHub([bar](HubStateStore& store) {
        store.registerSessionLogin(QStringLiteral("Kassier"), QStringLiteral("s-2"), bar,
                                   QStringLiteral("u-kassier"));
        store.claimResource(QStringLiteral("table"), QStringLiteral("T4"), bar, QStringLiteral("u-kassier"),
                            QStringLiteral("c-4"), false);
        return true;
    });
    ASSERT_TRUE(
        main.reg.waitUntil([&] { return subtitleOf(bar).contains(QStringLiteral("Gebruiker: Kassier")); }));
    // The main register's own card keeps naming the operator signed in there since before its hub ran.
    EXPECT_FALSE(subtitleOf(hubId).contains(QStringLiteral("Gebruiker: Kassier")));
    // Needed beside the check above, which a missing card would also pass: this one requires the
    // card to be there with the right operator.
    EXPECT_TRUE(subtitleOf(hubId).contains(QStringLiteral("Gebruiker: ") +
                                           main.reg.session->settings().userContext().displayName))
        << subtitleOf(hubId).toStdString();
    // One lock uses the singular text, unlike the counts of 2 and 3 in the first test.
    EXPECT_EQ(panel.lockSummaryText(), QStringLiteral("1 bezette resource gevonden."));
    EXPECT_FALSE(panel.devicesLoading());
}

TEST_F(DevicesNetworkScreenTest, MakeThisRegisterTheMainRegisterStoresHubSettings) {
    LanShopRegister shop(QStringLiteral("kassa-los-0004"));
    // Starts from a register that stands by itself, so the panel offers to make it the main
    // register.
    VenquilNetworkSettings standalone;
    standalone.deviceId = shop.reg.deps->deviceId;
    standalone.role = VenquilDeviceRole::standalone;
    standalone.updatedAt = QDateTime::currentDateTimeUtc();
    shop.reg.deps->networkProviders->setSettings(standalone);
    QmlScreenHarness screen(QSize(480, 900));
    load(screen, shop);
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("devices-network-promote")); }));
    screen.saveScreenshot(QStringLiteral("devices-network-panel-narrow"));
    ASSERT_TRUE(screen.click(QStringLiteral("devices-network-instellen")));
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("netwerk-setup-bevestig-hoofdkassa")); }));
    // The wizard opens on the present role with a button to confirm the main register. The choice
    // between the roles appears only after asking to change it.
    ASSERT_TRUE(screen.click(QStringLiteral("netwerk-setup-rol-wijzigen")));
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("netwerk-setup-maak-hoofdkassa")); }));
    screen.saveScreenshot(QStringLiteral("netwerk-setup-keuze-narrow"));
    ASSERT_TRUE(screen.click(QStringLiteral("netwerk-setup-maak-hoofdkassa")));
    // This step ends with a hub that has really been started, so it gets a longer limit than the
    // clicks before it.
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("netwerk-setup-klaar-sluiten")); }, 10000));
    ASSERT_TRUE(screen.waitForProperty(
        QStringLiteral("netwerk-setup-klaar-tekst"), "text",
        QStringLiteral("Deze kassa is nu de hoofdkassa. Extra kassa’s kunnen nu verbinden."), 10000));
    // The id is copied into the lambda, which then needs nothing of the register while it runs on
    // the database.
    const VenquilNetworkSettings stored = shop.reg.db.run([id = shop.reg.deps->deviceId](AppDatabase& d) {
        return NetworkSettingsRepository(d).loadForDevice(id);
    });
    // Role and network switch are both read back from the database, since a later start depends on
    // what is stored and not on the wizard's text.
    EXPECT_EQ(stored.role, VenquilDeviceRole::hub);
    EXPECT_TRUE(stored.networkEnabled);
    ASSERT_TRUE(screen.click(QStringLiteral("netwerk-setup-klaar-sluiten")));
    // The test itself never calls startAsHub(), so this status can only come from the hub that the
    // wizard started.
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("devices-network-status"), "text",
                                       QStringLiteral("Actief als hoofdkassa")));
}

} // namespace devices_network_screen_test
