// The headless Z of one register over a real register database and the real print pipeline: the command
// id and period, the second run of the same id, the print on a fake ESC/POS printer on loopback and the
// outcome the operator is told; an extra register that the main register asks for its Z over the LAN.

#include "app/reporting/z_report_headless.h"

#include "app/network/main_register_hub_wiring.h"

#include "app/pos_shell/session/create_pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/reporting/closeout_runs.h"
#include "core/database/app_database.h"
#include "core/database/schema/sales_ledger_tables.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/device/local_receipt_config_repository.h"
#include "core/repositories/journals/report_journal_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "services/network/hub_runtime/hub_network_runtime.h"
#include "services/printing/print_event_publisher.h"
#include "services/printing/report_print_outcome_watcher.h"
#include "support/fake_escpos_printer.h"
#include "support/hub_test_server.h"
#include "support/qstring_print.h"
#include "support/task_run.h"
#include "support/temp_database.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

using namespace venquil;

namespace z_report_headless_test {

using venquil::testing::FakeEscPosPrinter;
using venquil::testing::HubTestDevice;
using venquil::testing::HubTestServer;
using venquil::testing::runToEnd;
using venquil::testing::TempAppDatabase;

// The register, the seeded sales, the receipt configuration and the LAN runtime all use this one
// tenant and location, so a row written by a test belongs to the register that reads it.
const QString kTenant = QStringLiteral("tenant-1");
const QString kLocation = QStringLiteral("loc-1");

// The 640 ms are there on purpose: they show whether a Z cuts its moment to the second, and they
// leave room in second 15 for sales before and after the Z. The time is local, so expectations on
// payload texts convert it to UTC first.
QDateTime zMoment() {
    return QDateTime(QDate(2026, 3, 2), QTime(23, 30, 15, 640), Qt::LocalTime);
}

// One register "D1" with a temporary database of its own. Tests that need a second period run more
// commands on the same object; tests that need a clean period make a new one.
struct Register {
    Register() {
        PosShellRootOptions root;
        root.customerApiBaseUrl = QString();
        root.documentsFolder = db.folder();
        deps = createPosShellDependencies(db.database(), QStringLiteral("D1"), QStringLiteral("Kassa 1"),
                                          kLocation, kTenant, publisher, root);
    }
    // Fills in the fixed moment when the caller gives none, so that a run does not depend on the
    // wall clock. The check on `outcome` covers only the run itself: a refused command also comes
    // back as an ok outcome, with the refusal in `result`, so each test looks at `result` for
    // itself.
    ZReportHeadlessResult runZ(const QString& commandId, ZReportHeadlessOptions options = {}) {
        if (!options.now)
            options.now = zMoment();
        auto outcome = runToEnd(runZReportHeadless(commandId, *deps, 1, std::nullopt, options));
        EXPECT_TRUE(outcome.ok()) << outcome.errorMessage().toStdString();
        return outcome.value();
    }
    // Looks the print up by report id and report type together, with a new watcher on the
    // register's database for each call. Tests that must control time build their own watcher
    // instead.
    ThermalReportPrintObserveResult observe(const QString& reportId,
                                            const QString& type = QStringLiteral("z")) {
        ReportThermalPrintOutcomeWatcher watcher(db.database());
        return runToEnd(watcher.observeAfterEnqueue(reportId, type)).value();
    }
    // The order of these members matters: `deps` is built from the database and the publisher, and
    // being last it is destroyed first, while both still exist.
    TempAppDatabase db;
    PrintEventPublisher publisher;
    std::unique_ptr<PosShellDependencies> deps;
};

// The command id decides whether a run makes a Z or returns one: R1 makes it, R1 again gives the
// same one back, and R2 makes the next.
TEST(ZReportHeadlessTest, FirstZStartsAtTheEpochAndASecondRunIsTheSameZ) {
    Register reg;
    // Moves the order counter before the Z. Without this draw the later expectation of 1 would
    // also hold for a counter that no Z had reset.
    reg.db.run([](AppDatabase& d) { DeviceReceiptSequenceRepository(d).nextOrderSequence(kLocation, 1); });
    const ZReportHeadlessResult first = reg.runZ(QStringLiteral("R1"));
    ASSERT_TRUE(first.result.isSuccess()) << first.result.error().message.toStdString();
    ASSERT_TRUE(first.payload.has_value());
    // With no earlier Z in the journal there is no moment to continue from, so the first period is
    // open from the start of the epoch.
    EXPECT_EQ((*first.payload)["periodStart"], "1970-01-01T00:00:00.000Z");
    // The moment is cut to the whole second.
    EXPECT_EQ((*first.payload)["generatedAt"],
              zMoment().toUTC().toString("yyyy-MM-ddTHH:mm:ss").toStdString() + ".000Z");
    // The execution is stored under the command id and the device id joined by a colon, so the
    // same command id sent to several registers gives each its own row. Exactly one successful row
    // may exist after the first run.
    EXPECT_EQ(reg.db.run([](AppDatabase& d) {
        return d.connection().queryScalar<qint64>(
            "SELECT count(*) FROM command_executions WHERE command_id = "
            "'R1:D1' AND status = 'success'");
    }),
              1);
    // The order counter restarts: the next order number is the start value.
    EXPECT_EQ(reg.db.run([](AppDatabase& d) {
        return DeviceReceiptSequenceRepository(d).nextOrderSequence(kLocation, 1);
    }),
              1);

    // The repeat is reported as an error, yet it carries the stored payload and report id. A
    // caller that lost the first answer can still get its Z this way. The id is in `reportId`
    // here, because `result` holds the error and has no value.
    const ZReportHeadlessResult again = reg.runZ(QStringLiteral("R1"));
    EXPECT_EQ(again.result.error().code, QStringLiteral("runtime.command_already_executed"));
    EXPECT_EQ(again.payload, first.payload);
    EXPECT_EQ(again.reportId, first.result.value());

    // A fresh id in the same open period makes the next Z, from the first Z's creation time.
    const ZReportHeadlessResult next = reg.runZ(QStringLiteral("R2"), {.now = zMoment().addSecs(60)});
    ASSERT_TRUE(next.result.isSuccess());
    // The second period starts at the cut moment, 15.000, and not at 15.640, so the 640 ms between
    // them belong to the second Z.
    EXPECT_EQ((*next.payload)["periodStart"], (*first.payload)["generatedAt"]);
}

// A finalized sale of `totalCents` at `time`, written through the table layer as the ledger writes it.
void seedSale(AppDatabase& d, const QString& id, const QDateTime& time, qint64 totalCents) {
    schema::Sale row;
    row.id = id;
    row.tenantId = kTenant;
    row.locationId = kLocation;
    // Gives each sale an order id of its own: "before" and "edge" become "order-before" and
    // "order-edge".
    row.orderId = QStringLiteral("order-") + id;
    row.saleType = QStringLiteral("normal");
    row.status = QStringLiteral("finalized");
    row.settlementType = QStringLiteral("immediate");
    row.paymentStatus = QStringLiteral("paid");
    // Only the sale row is written, without line or payment rows, and subtotal and total are
    // equal. The turnover that the tests read from a report therefore follows from this one
    // amount.
    row.subtotalCents = totalCents;
    row.totalCents = totalCents;
    row.currencyCode = QStringLiteral("EUR");
    row.createdAt = time;
    row.version = 1;
    row.source = QStringLiteral("local");
    schema::salesTable().insert(d.connection(), row);
}

// Times are kept in whole seconds: a sale in the second of a Z, before or after the Z's moment within it,
// counts in one Z only, and consecutive Zs together count every sale once.
TEST(ZReportHeadlessTest, ASaleInTheSecondOfAZCountsInExactlyOneZ) {
    struct Case {
        const char* name;
        qint64 offsetMs; // from the first Z's moment (…:15.640)
        bool inFirstZ;
    };
    // The first Z is made at 15.640 and cut to 15.000, and it takes only sales from before that
    // second. Offset -1000 gives 14.640, which is in. Offset -600 gives 15.040, which is out
    // although it precedes the Z by the clock. Offsets 300 and 400 give 15.940 and 16.040, both
    // for the next Z.
    for (const Case& c : {Case{"earlier second", -1000, true}, Case{"same second, before the Z", -600, false},
                          Case{"same second, after the Z", 300, false}, Case{"next second", 400, false}}) {
        SCOPED_TRACE(c.name);
        // A new register for each case, since the command ids R1 and R2 and the open period would
        // otherwise carry over from the case before.
        Register reg;
        reg.db.run([&](AppDatabase& d) {
            // This sale lies 30 seconds before the Z and belongs to the first Z in all cases. It
            // makes a Z that counted nothing differ from a Z that left out only the edge sale.
            seedSale(d, QStringLiteral("before"), zMoment().addSecs(-30), 1000);
            seedSale(d, QStringLiteral("edge"), zMoment().addMSecs(c.offsetMs), 250);
        });
        const ZReportHeadlessResult first = reg.runZ(QStringLiteral("R1"));
        ASSERT_TRUE(first.result.isSuccess()) << first.result.error().message.toStdString();
        // An X at the end of the Z's second counts what the next Z will count of the sales made by then.
        const QDateTime xMoment = zMoment().addMSecs(350);
        // The X runs between the two Zs, at 15.990, and must leave the period open: the second Z
        // below still has to count the same edge sale.
        auto x = runToEnd(runXReportNow(*reg.deps, xMoment, false));
        ASSERT_TRUE(x.ok()) << x.errorMessage().toStdString();
        ASSERT_TRUE(x.value().isSuccess());
        // The X run returns only the report id, so its payload is read back from the journal. The
        // default of -1 equals neither expected amount, so a missing total fails the test and does
        // not pass for 0.
        const qint64 xTotal = reg.db.run([id = x.value().value()](AppDatabase& d) {
            return Json::parse(ReportJournalRepository(d).findById(id)->payloadJson.toStdString())
                .value("omzetInclCents", qint64(-1));
        });
        // The offset of 400 ms puts the sale at 16.040, after the X at 15.990, so that X shows 0
        // although the sale does belong to the open period. At 300 ms the sale is at 15.940 and
        // the X shows 250.
        const bool saleByX = zMoment().addMSecs(c.offsetMs) <= xMoment;
        EXPECT_EQ(xTotal, !c.inFirstZ && saleByX ? 250 : 0);
        const ZReportHeadlessResult second = reg.runZ(QStringLiteral("R2"), {.now = zMoment().addSecs(60)});
        ASSERT_TRUE(second.result.isSuccess()) << second.result.error().message.toStdString();
        const qint64 firstTotal = (*first.payload)["omzetInclCents"].get<qint64>();
        const qint64 secondTotal = (*second.payload)["omzetInclCents"].get<qint64>();
        EXPECT_EQ(firstTotal, c.inFirstZ ? 1250 : 1000);
        EXPECT_EQ(secondTotal, c.inFirstZ ? 0 : 250);
        // The sum catches a sale that is counted twice (1500) or in neither Z (1000). The number
        // of sales is checked apart from the money, as the two are separate payload fields.
        EXPECT_EQ(firstTotal + secondTotal, 1250);
        EXPECT_EQ((*first.payload)["aantalVerkopen"].get<qint64>() +
                      (*second.payload)["aantalVerkopen"].get<qint64>(),
                  2);
        // The Z ends where the next period starts.
        const auto instant = [](const Json& text) {
            // Compares moments and not texts, so two notations of the same instant count as equal.
            return QDateTime::fromString(text.get<QString>(), Qt::ISODateWithMs).toMSecsSinceEpoch();
        };
        EXPECT_EQ(instant((*first.payload)["periodEndExclusive"]), instant((*second.payload)["periodStart"]));
    }
}

TEST(ZReportHeadlessTest, TheZPrintsOnTheReportPrinterAndTheOperatorIsTold) {
    Register reg;
    FakeEscPosPrinter printer;
    // The target must be stored before the Z runs, because the print is queued as part of that
    // run. It ties the z_report purpose to the port on which the fake printer listens.
    reg.db.run([&](AppDatabase& d) {
        PrintTargetRepository(d).upsert({QStringLiteral("t1"), QStringLiteral("z_report"), printer.host(),
                                         printer.port(), std::nullopt, zMoment()});
    });
    const ZReportHeadlessResult z = reg.runZ(QStringLiteral("R1"));
    ASSERT_TRUE(z.result.isSuccess());
    // The value of a successful Z is its report id, and that is also the key under which the
    // watcher finds the print.
    const ThermalReportPrintObserveResult outcome = reg.observe(z.result.value());
    EXPECT_EQ(outcome.kind, ThermalReportPrintObserveKind::printed)
        << outcome.detail.value_or(QString()).toStdString();
    EXPECT_EQ(thermalReportSnackAfterObserve(true, outcome),
              QStringLiteral("Z-rapport opgeslagen en afgedrukt."));
    ASSERT_TRUE(printer.waitForJobs(1));
    // ESC @ resets the printer and ESC t chooses its character table. Both have to come before any
    // text, because the printer reads the text bytes through that table.
    EXPECT_TRUE(printer.jobs()[0].startsWith(QByteArray("\x1b\x40\x1b\x74\x13", 5)));
    EXPECT_TRUE(printer.jobs()[0].contains("Periode afgesloten"));
    // Reporting "x" for a Z finds no X print.
    EXPECT_EQ(thermalReportSnackAfterObserve(true, reg.observe(z.result.value(), QStringLiteral("x"))),
              QStringLiteral("Z-rapport opgeslagen."));
}

// The Z must succeed without a print target. Only the print outcome is `failed`, and the sentence
// for the operator says that the report itself was stored.
TEST(ZReportHeadlessTest, WithoutAReportPrinterTheSnackIsTheShortSentence) {
    Register reg;
    const ZReportHeadlessResult z = reg.runZ(QStringLiteral("R1"));
    ASSERT_TRUE(z.result.isSuccess());
    const ThermalReportPrintObserveResult outcome = reg.observe(z.result.value());
    EXPECT_EQ(outcome.kind, ThermalReportPrintObserveKind::failed);
    EXPECT_EQ(
        thermalReportSnackAfterObserve(true, outcome),
        QStringLiteral("Rapport is veilig opgeslagen, maar niet geprint. Controleer Print Management of "
                       "probeer opnieuw via Rapport printjournaal."));
}

TEST(ZReportHeadlessTest, APrintThatNeverFinishesIsStillPendingAfterEightSeconds) {
    Register reg;
    FakeEscPosPrinter printer;
    printer.setMode(FakeEscPosPrinter::Mode::stall);
    reg.db.run([&](AppDatabase& d) {
        PrintTargetRepository(d).upsert({QStringLiteral("t1"), QStringLiteral("z_report"), printer.host(),
                                         printer.port(), std::nullopt, zMoment()});
    });
    const ZReportHeadlessResult z = reg.runZ(QStringLiteral("R1"));
    ASSERT_TRUE(z.result.isSuccess());
    // The watcher gets a clock and a wait function from the test, so eight seconds pass without
    // any real waiting.
    FixedClock clock(zMoment());
    int waits = 0;
    ReportThermalPrintOutcomeWatcher watcher(reg.db.database(), clock,
                                             [&](std::chrono::milliseconds interval) -> QCoro::Task<void> {
                                                 ++waits;
                                                 // Each wait moves the clock by the interval that was
                                                 // asked for. Without this step the watcher's time
                                                 // limit would not come nearer and it would go on
                                                 // polling.
                                                 clock.set(clock.nowUtc().addMSecs(interval.count()));
                                                 co_return;
                                             });
    const ThermalReportPrintObserveResult outcome =
        runToEnd(watcher.observeAfterEnqueue(z.result.value(), QStringLiteral("z"))).value();
    EXPECT_EQ(outcome.kind, ThermalReportPrintObserveKind::stillPending);
    // After 66 waits 7920 ms have passed, still under the limit; the 67th brings it to 8040 ms and
    // ends the watch.
    EXPECT_EQ(waits, 67); // 8000 ms in steps of 120 ms
    EXPECT_EQ(thermalReportSnackAfterObserve(true, outcome),
              QStringLiteral("Z-rapport opgeslagen. Print nog niet afgerond — zie Rapport printjournaal."));
}

// An extra register keeps the main register's receipt configuration, headed by the business's name: its X
// and Z still name the location, by the name the register keeps for it, else by its registration.
TEST(ZReportHeadlessTest, XAndZNameTheLocationNotTheBusinessThatHeadsTheReceipt) {
    struct Case {
        const char* storedName;
        const char* registeredName;
    };
    // The cases are: only a stored name, only a registered name, and both with different values,
    // where the stored one has to win over "Oude naam".
    for (const Case& c : {Case{"Spaarne", nullptr}, Case{nullptr, "Spaarne"}, Case{"Spaarne", "Oude naam"}}) {
        SCOPED_TRACE(c.storedName ? c.storedName : "(none stored)");
        Register reg;
        const QString business = QString::fromUtf8("Eetcaf\u00e9 De Gouden Leeuw");
        reg.db.run([&](AppDatabase& d) {
            ReceiptConfigRepository(d, reg.db.folder())
                .save(ReceiptConfig::empty(kLocation, kTenant)
                          .copyWith({.headerLines = QStringList{business, QStringLiteral("Spaarne")}}));
            if (c.storedName)
                LocalPosPresentationPrefsRepository(d).upsertCachedLocationInfo(
                    kLocation, business, QString::fromLatin1(c.storedName));
        });
        // Replaced before the first report runs, since the reports read the registration through
        // this function. The lambda keeps its own copy of the name because it is called after this
        // statement has ended.
        if (c.registeredName)
            reg.deps->readRegistration = [name = QString::fromLatin1(c.registeredName)] {
                StoredDeviceRegistration registration;
                registration.locationName = name;
                return registration;
            };

        auto x = runToEnd(runXReportNow(*reg.deps, zMoment(), false));
        ASSERT_TRUE(x.ok()) << x.errorMessage().toStdString();
        ASSERT_TRUE(x.value().isSuccess());
        // The X run returns an id only, while the Z run brings its payload along. Reading the X
        // from the journal lets the loop below check both in the same way.
        const Json xPayload = reg.db.run([id = x.value().value()](AppDatabase& d) {
            return Json::parse(ReportJournalRepository(d).findById(id)->payloadJson.toStdString());
        });
        const ZReportHeadlessResult z = reg.runZ(QStringLiteral("R1"));
        ASSERT_TRUE(z.result.isSuccess());
        ASSERT_TRUE(z.payload.has_value());
        for (const Json& payload : {xPayload, *z.payload}) {
            EXPECT_EQ(payload["locationName"], "Spaarne");
            const QString text = payload["plainText"].get<QString>();
            // The receipt header also contains a bare "Spaarne", so the check includes the
            // "Locatie: " label; the name alone would be found even if the location line showed
            // the business.
            EXPECT_TRUE(text.contains(QStringLiteral("Locatie: Spaarne"))) << text.toStdString();
            EXPECT_TRUE(text.contains(business)) << text.toStdString();
        }
    }
}

// Handles this thread's Qt events while it waits; a plain sleep would leave them queued. `done` is
// called once more after the loop, so a condition that came true in the last round still counts.
// It must therefore be repeatable and change nothing.
template <typename Done> bool waitUntil(Done done, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

TEST(ZReportHeadlessTest, AnExtraRegisterAskedByTheMainRegisterMakesItsZAndAnswersClosed) {
    HubTestServer hub;
    std::vector<HubCloseoutZDeviceResult> answers;
    // The callback fills `answers` from the hub's side, and the test reads it only inside
    // `hub.hub`. Keep new reads of the vector there too.
    hub.hub([&answers](HubStateStore& store) {
        store.onCloseoutZResult = [&answers](const HubCloseoutZDeviceResult& r) { answers.push_back(r); };
    });
    // Pairing comes first, as the runtime needs the device id and secret that it yields.
    const HubTestDevice paired = hub.pairDevice(QStringLiteral("D1"));

    // The extra register "D1": its own database, its dependency holder and its LAN runtime in the satellite
    // role against the hub, with the program's own closeout runner.
    Register extra;
    const HubRuntimeSuppliers suppliers = MainRegisterHubWiring::suppliersFor(*extra.deps);
    FixedClock clock(hub.config().start);
    HubNetworkRuntimeInputs in;
    in.deviceId = paired.id;
    in.tenantId = kTenant;
    in.locationId = kLocation;
    in.settings = VenquilNetworkSettings::defaultsForDevice(in.deviceId, clock);
    in.settings.role = VenquilDeviceRole::satellite;
    in.settings.networkEnabled = true;
    in.settings.hubEndpoint = QStringLiteral("http://127.0.0.1:%1").arg(hub.port());
    in.settings.pairedHubDeviceId = hub.config().hubDeviceId;
    // The runtime keeps pointers to this clock and to the register's database. Both are declared
    // before the runtime, so they outlive it.
    in.clock = &clock;
    in.log = [](const QString&) {};
    in.registerDatabase = &extra.db.database();
    in.deviceSecret = [secret = paired.secret] { return std::optional<QString>(secret); };
    in.discoveryAddresses = [] { return QStringList(); };
    // One hour is far beyond the ten seconds that a wait in this test may take, so the periodic
    // checks do not come due and cannot disturb the exchange.
    in.healthPolicy.checkInterval = std::chrono::hours(1);
    in.intervals.recoveryProbe = std::chrono::hours(1);
    in.intervals.watchdogCheck = std::chrono::hours(1);
    in.closeoutZRunner = suppliers.closeoutZRunner;
    // `in` is moved from here on, which is why the checks below use `paired.id` and not
    // `in.deviceId`.
    HubNetworkRuntime runtime(std::move(in));
    ASSERT_TRUE(runToEnd(runtime.start()).ok());
    ASSERT_TRUE(waitUntil([&] { return runtime.connectionState() == NetworkConnectionState::connected; }));

    // The main register asks every register of the location for its Z.
    const QString commandId = QStringLiteral("closeout-1");
    hub.hub([&](HubStateStore& store) {
        // The command is marked as pending before the event goes out, so an answer that comes at
        // once already finds its entry.
        store.markPendingCloseoutZ(commandId, {paired.id});
        HubEventEnvelope envelope;
        envelope.eventId = store.nextEventId();
        envelope.eventType = QStringLiteral("location.closeout.z");
        envelope.sourceDeviceId = hub.config().hubDeviceId;
        envelope.occurredAt = hub.clock.nowUtc();
        // The event carries just the command id. The register runs its Z under that id, which is
        // why its own database shows "closeout-1:D1" further down.
        envelope.payload = Json{{"commandId", commandId}};
        store.broadcastEvent(envelope);
    });
    ASSERT_TRUE(waitUntil([&] { return !hub.hub([&](HubStateStore&) { return answers.empty(); }); }));

    // The extra register made its own Z headless and told the main register it closed, with the Z.
    const HubCloseoutZDeviceResult answer = hub.hub([&](HubStateStore&) { return answers.front(); });
    EXPECT_EQ(answer.commandId, commandId);
    EXPECT_EQ(answer.deviceId, paired.id);
    EXPECT_EQ(answer.status, HubCloseoutZStatus::closed) << answer.message.value_or(QString()).toStdString();
    const std::optional<QString> storedZ = extra.db.run([](AppDatabase& d) {
        return d.connection().queryScalar<QString>("SELECT id FROM report_journal WHERE report_type = 'z'");
    });
    ASSERT_TRUE(storedZ.has_value());
    // The id sent to the hub must be the one in the register's own journal, so that both sides
    // speak of the same Z.
    EXPECT_EQ(answer.reportId, storedZ);
    ASSERT_TRUE(answer.payload.has_value());
    EXPECT_EQ((*answer.payload)["reportScope"], "device");
    EXPECT_EQ((*answer.payload)["periodStart"], "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(extra.db.run([&](AppDatabase& d) {
        return d.connection().queryScalar<qint64>(
            "SELECT count(*) FROM command_executions WHERE command_id = 'closeout-1:D1'");
    }),
              1);
    // The hub also keeps the answer by command and device, and what it keeps must equal what the
    // callback received.
    EXPECT_EQ(hub.hub([&](HubStateStore& store) { return store.closeoutZResult(commandId, paired.id); }),
              std::optional<HubCloseoutZDeviceResult>(answer));
    // Stops the runtime while the hub, the clock and the database are all still there.
    runToEnd(runtime.stop());
}

} // namespace z_report_headless_test
