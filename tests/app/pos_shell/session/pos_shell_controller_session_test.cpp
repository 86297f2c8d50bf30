// The session start's print and checkout state, the hub receipt outbox flush it starts, and the rebroadcast
// of portal master data, on a register filled with the example shop.

#include "app/pos_shell/pos_shell_controller_fixture.h"
#include "app/pos_shell/session/pos_shell_session_ports.h"
#include "core/database/schema/outbox_tables.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/printing/network_printer_routing.h"
#include "core/repositories/journals/hub_receipt_outbox_repository.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/printing/print_category_repository.h"
#include "core/repositories/printing/print_document_repository.h"
#include "core/repositories/printing/print_journal_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "core/use_cases/printing/print_management_query.h"
#include "platform/raw_printer_spooler.h"
#include "support/fake_printer_spooler.h"
#include "support/qstring_print.h"

#include <QCoroTimer>
#include <QTimer>

#include <chrono>

using namespace venquil;

namespace pos_shell_controller_session_test {

using venquil::pos_shell_controller_fixture::ExampleShopController;
using venquil::testing::kSalesLocation;
using venquil::testing::kSalesTenant;

// A fixed day and hour; only the minute differs, which gives rows a known order in time.
QDateTime at(int minute) {
    return QDateTime(QDate(2026, 3, 14), QTime(12, minute), Qt::UTC);
}

// Accepts every report except that of sale `refused`; records the sale ids in push order.
class RecordingPusher : public HubSaleReceiptPusher {
public:
    // Refusal is an answer of false, not an exception. A report without a saleId is recorded as an
    // empty id.
    QCoro::Task<bool> pushSaleReceipt(Json report) override {
        const QString saleId = QString::fromStdString(report.value("saleId", std::string()));
        pushed.append(saleId);
        co_return saleId != refused;
    }
    QStringList pushed;
    // Cleared by a test to let the main register accept the sale: no real sale id equals the empty
    // string.
    QString refused = QStringLiteral("s-refused");
};

// Changes are dropped; only the answer to whether there is a hub matters, and tests flip it
// through the field.
class FakeDistribution : public MasterdataHubDistribution {
public:
    QCoro::Task<void> recordHubChange(QString, QString, std::optional<QString>, Json, QString, QString,
                                      qint64, MasterdataChangeSource) override {
        co_return;
    }
    bool heeftHub() const override { return hub; }
    bool hub = true;
};

// Takes a moment, like a real backfill, then answers 7 rows or throws.
class SlowBackfill : public MasterdataChangelogBackfill {
public:
    explicit SlowBackfill(bool fail) : _fail(fail) {}
    // The pause keeps a run open long enough for a second one to be tried meanwhile. The exception
    // comes after it, so it arises in a resumed coroutine and not in the caller's first step.
    QCoro::Task<qint64> rebroadcastCloudChanges(MasterdataDistributionService&) override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(30));
        if (_fail)
            throw std::runtime_error("portal.backfill_failed: changelog niet bereikbaar");
        co_return 7;
    }

private:
    bool _fail;
};

class SessionStartTest : public ExampleShopController {
protected:
    // Replaces the controller of an earlier call, so a reference returned before is dead
    // afterwards. The printers go into the dependencies first, as the controller is built from
    // them. The actor is read from the fixture at each call, while the authority is fixed here.
    PosShellController& make(bool authority = false) {
        // The machine's spooler is never asked in these tests.
        deps->windowsPrinters = std::make_shared<venquil::testing::FakePrinterSpooler>(
            QStringList{QStringLiteral("Bonprinter"), QStringLiteral("Keuken")});
        PosShellReaders readers;
        readers.actorUserId = [this] { return actor; };
        readers.salesChannel = [] { return QStringLiteral("pos"); };
        readers.mayWriteMasterdata = [authority] { return authority; };
        controller = std::make_unique<PosShellController>(*deps, true, readers);
        return *controller;
    }

    // Nullopt means the row is gone, which in these tests is the sign of an accepted report.
    std::optional<schema::HubReceiptOutboxData> outboxRow(const QString& saleId) {
        return db.run([saleId](AppDatabase& d) {
            return schema::hubReceiptOutboxTable().selectOne(d.connection(), "WHERE sale_id = ?", saleId);
        });
    }

    // Runs the event loop so that timers and suspended coroutines can go on, for at most five
    // seconds. The condition is evaluated many times and once more at the end, so it must not
    // change anything. A failing assert leaves only this helper; the calling test continues.
    void waitUntil(const std::function<bool()>& done) {
        QDeadlineTimer deadline(5'000);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(done());
    }

    // Looks for part of a message in the process-wide diagnostics. Clear them first where an older
    // entry could match.
    bool logged(const QString& text) const {
        for (const PilotDiagEntry& entry : PilotDiag::recent())
            if (entry.message.contains(text))
                return true;
        return false;
    }
};

TEST_F(SessionStartTest, LoadsPrintTargetsRoutingJournalAndInstalledPrinters) {
    PosShellController& c = make();
    QCoro::waitFor(c.initialize());
    ASSERT_EQ(c.state().errorMessage(), std::nullopt);
    EXPECT_EQ(c.state().windowsPrinters(), QStringList({"Bonprinter", "Keuken"}));
    // Without stored routing the holder's default policy shows.
    ASSERT_FALSE(
        db.run([](AppDatabase& d) { return PrintManagementQuery(d).loadRoutingSettings().has_value(); }));
    // These values come from the controller's state alone, as the assert above shows that nothing
    // is stored.
    EXPECT_TRUE(c.state().printRoutingSettings().printOrderTicketsOnTableBooking);
    EXPECT_EQ(c.state().printRoutingSettings().revenueGroupTargets,
              (QMap<QString, QString>{{"rev-food", "kitchen"}, {"rev-drinks", "bar"}}));

    NetworkPrinterRoutingConfigV2 routing;
    // Printers get their role from their place in the list: the first becomes p1, the second p2.
    // There is no third, so p7 below has no printer.
    routing.printers.resize(2);
    routing.printers[0].id = QStringLiteral("bar");
    routing.printers[1].id = QStringLiteral("keuken");
    db.run([&routing](AppDatabase& d) {
        PrintTargetRepository(d).upsert({"bon-1", "receipt", "192.0.2.10", 9100, std::nullopt, at(0)});
        PrintRoutingSettingEntry row;
        row.id = QStringLiteral("default");
        row.printOrderTicketsOnTableBooking = false;
        // A target must be text: rev-x with a number is left out of the view, and rev-food stays.
        // The stored print category mapping further down treats rev-y the same way.
        row.revenueGroupTargetMapping = Json{{"rev-food", "keuken-1"}, {"rev-x", 5}};
        row.updatedAt = at(0);
        row.extendedRoutingJson = routing.encode();
        row.revenueGroupPrintCategoryJson = QStringLiteral(R"({"rev-food":"pc-warm","rev-y":3})");
        row.kpTopMarginLines = 2;
        row.orderTicketArticleStyle = QStringLiteral("normaal");
        row.orderTicketHighlightStyle = QStringLiteral("vet");
        row.werkbonToonPrijzen = true;
        PrintRoutingSettingsRepository(d).upsert(row);
        PrintCategoryEntry category;
        category.id = QStringLiteral("pc-warm");
        category.tenantId = kSalesTenant;
        category.name = QStringLiteral("Warm");
        category.printEnabled = true;
        category.createdAt = at(0);
        category.updatedAt = at(0);
        // Out of order, with a repeat and an unknown role on purpose: p2, p1, p2, p7 has to become
        // p1, p2, so the bar first and then the kitchen.
        category.printerRoleKeys = {"p2", "p1", "p2", "p7"};
        PrintCategoryRepository(d).upsert(category);
        PrintDocumentRepository(d).create({"doc-1", "receipt", "sale-1", "{}", at(1)});
        PrintJournalRepository(d).create(
            {"pj-1", "doc-1", "h", "failed", 3, QStringLiteral("geen papier"), at(1)});
    });
    // The controller has already started once; this second start has to pick up the rows written
    // since.
    QCoro::waitFor(c.initialize(true));
    ASSERT_EQ(c.state().errorMessage(), std::nullopt);

    // Only this target is looked for, as others may be present beside it.
    EXPECT_TRUE(c.state().printTargets().contains(PosPrintTargetView{"bon-1", "receipt", "192.0.2.10"}));
    const PosPrintRoutingSettingsView& view = c.state().printRoutingSettings();
    // The expected ids come from the same function that makes the order targets, so the test does
    // not depend on how an id is written.
    const QString barTarget = NetworkPrinterMaterializer::orderTargetId("bar");
    const QString keukenTarget = NetworkPrinterMaterializer::orderTargetId("keuken");
    EXPECT_FALSE(view.printOrderTicketsOnTableBooking);
    EXPECT_TRUE(view.werkbonToonPrijzen);
    // The stored mapping replaces the default one as a whole: rev-drinks is gone, not filled in
    // from the defaults.
    EXPECT_EQ(view.revenueGroupTargets, (QMap<QString, QString>{{"rev-food", "keuken-1"}}));
    EXPECT_EQ(view.orderTargetIdByRole, (QMap<QString, QString>{{"p1", barTarget}, {"p2", keukenTarget}}));
    // Role-key order, no repeats, roles without a printer left out.
    EXPECT_EQ(view.printCategoryOrderTargets.value("pc-warm"), QStringList({barTarget, keukenTarget}));
    EXPECT_EQ(view.revenueGroupPrintCategories, (QMap<QString, QString>{{"rev-food", "pc-warm"}}));
    // A row without a chosen mode routes per print category.
    EXPECT_EQ(view.printerRoutingMode, "per_groep");
    EXPECT_EQ(view.kpTopMarginLines, 2);
    EXPECT_EQ(view.orderTicketArticleStyle, "normaal");
    EXPECT_EQ(view.orderTicketHighlightStyle, "vet");
    // The view joins two rows: type and sale come from the document, status, number of attempts
    // and error from the journal entry that points to it.
    EXPECT_TRUE(c.state().printJournalEntries().contains(
        PosPrintJournalView{"doc-1", "receipt", "sale-1", "failed", 3, QStringLiteral("geen papier")}));
}

TEST_F(SessionStartTest, ResumedSaleCarriesItsPaymentAttemptsAndSummary) {
    PosShellController& c = make();
    QCoro::waitFor(c.initialize());
    // Nothing to resume: no attempts, a zero total that may finalize.
    EXPECT_TRUE(c.state().checkoutAttempts().isEmpty());
    EXPECT_EQ(c.state().checkoutPaidCents(), 0);
    EXPECT_EQ(c.state().checkoutRemainingCents(), 0);

    // Fills an order with two of the first product, so the next start has something to resume.
    tap(state().products().first().id, 2);
    const QString orderId = activeOrder();
    const qint64 total = state().totalCents();
    // The payment below is 100 cents; with a smaller total it would no longer be a partial one.
    ASSERT_GT(total, 100);
    db.run([orderId](AppDatabase& d) {
        PaymentAttemptRepository attempts(d);
        // Only the completed attempt counts as paid. The failed one of 500 cents stays visible
        // with its reason but changes no amount: of a total of 700 cents, 100 would be paid and
        // 600 remain.
        attempts.create({"pa-1", orderId, std::nullopt, 100, "EUR", "cash", QStringLiteral("cash"), "manual",
                         "completed", std::nullopt, "key-1", std::nullopt, at(1), at(1)});
        attempts.create({"pa-2", orderId, std::nullopt, 500, "EUR", "card", QStringLiteral("card"), "manual",
                         "failed", std::nullopt, "key-2", QStringLiteral("declined"), at(2), at(2)});
    });
    // The attempts were written straight to the database, so the state learns of them only through
    // this new start.
    QCoro::waitFor(c.initialize(true));
    ASSERT_EQ(error(), QString());
    EXPECT_EQ(activeOrder(), orderId);
    ASSERT_EQ(state().checkoutAttempts().size(), 2);
    EXPECT_EQ(state().checkoutAttempts()[0].id, "pa-1");
    EXPECT_EQ(state().checkoutAttempts()[1].failureReason, QStringLiteral("declined"));
    EXPECT_EQ(state().checkoutPaidCents(), 100);
    EXPECT_EQ(state().checkoutRemainingCents(), total - 100);
    // Something is still to be paid, so the sale may not be closed.
    EXPECT_FALSE(state().checkoutCanFinalize());
}

TEST_F(SessionStartTest, StartFlushesTheHubReceiptOutboxWithoutWaiting) {
    // One report that is accepted, one that is refused and one that cannot be parsed. Their times
    // fix the order in which they are sent.
    db.run([](AppDatabase& d) {
        HubReceiptOutboxRepository outbox(d);
        outbox.upsert("s-ok", R"({"saleId":"s-ok","totalCents":100})", at(1));
        outbox.upsert("s-refused", R"({"saleId":"s-refused"})", at(2));
        outbox.upsert("s-broken", "{not json", at(3));
    });
    auto pusher = std::make_shared<RecordingPusher>();
    PosShellController& c = make();
    // Set before the start, because the start itself begins the flush.
    c.setHubReceiptPorts({.isMainRegister = [] { return false; }, .client = [pusher] { return pusher; }});
    QCoro::waitFor(c.initialize());
    // The flag alone is not enough: it is also false before the flush has begun. The count shows
    // that the two readable reports were really offered.
    waitUntil([&] { return !c.isFlushingHubReceipts() && pusher->pushed.size() == 2; });

    EXPECT_EQ(pusher->pushed, QStringList({"s-ok", "s-refused"}));
    // An accepted report leaves the outbox; the other two stay, each with one attempt counted.
    EXPECT_EQ(outboxRow("s-ok"), std::nullopt);
    const auto refused = outboxRow("s-refused");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->attempts, 1);
    EXPECT_EQ(refused->lastError, QStringLiteral("push_returned_false"));
    const auto broken = outboxRow("s-broken");
    ASSERT_TRUE(broken);
    // The unreadable report never reached the pusher, but still counts as an attempt and keeps an
    // error. Only the presence of that text is checked, since its wording comes from the parsing.
    EXPECT_EQ(broken->attempts, 1);
    EXPECT_FALSE(broken->lastError.value_or(QString()).isEmpty());
}

// While the register runs, what is left in the outbox is sent again every 30 seconds: a report the main
// register refused at the start goes once it takes it, without a new connection or start.
TEST_F(SessionStartTest, WhatIsLeftIsSentAgainWhileTheRegisterRuns) {
    db.run([](AppDatabase& d) {
        HubReceiptOutboxRepository(d).upsert("s-refused", R"({"saleId":"s-refused"})", at(1));
    });
    auto pusher = std::make_shared<RecordingPusher>();
    PosShellController& c = make();
    c.setHubReceiptPorts({.isMainRegister = [] { return false; }, .client = [pusher] { return pusher; }});
    // The timer is found by its object name, so renaming it in the controller breaks this lookup.
    auto* retry = c.findChild<QTimer*>(QStringLiteral("hubReceiptRetry"));
    ASSERT_NE(retry, nullptr);
    // It exists from construction but runs only after the start.
    EXPECT_FALSE(retry->isActive());
    QCoro::waitFor(c.initialize());
    // Wait for the first round to end, so that the row and its refusal are settled before the
    // timer is touched.
    waitUntil([&] { return !c.isFlushingHubReceipts() && pusher->pushed.size() == 1; });
    ASSERT_TRUE(outboxRow("s-refused"));
    EXPECT_TRUE(retry->isActive());
    EXPECT_EQ(std::chrono::milliseconds(retry->interval()),
              std::chrono::milliseconds(PosShellController::kHubReceiptRetryInterval));
    EXPECT_EQ(PosShellController::kHubReceiptRetryInterval, std::chrono::seconds(30));

    // The main register takes it now; the next round (here at once) sends it, and the row goes.
    pusher->refused.clear();
    // Changing the interval of a running QTimer restarts it with the new one, so the test need not
    // wait half a minute.
    retry->setInterval(1);
    waitUntil([&] { return !outboxRow("s-refused").has_value(); });
    EXPECT_EQ(pusher->pushed.first(), QStringLiteral("s-refused"));
    // At one millisecond more than one round may fit in before the row is seen to be gone, so only
    // the minimum is fixed: the refused push and one repeat.
    EXPECT_GE(pusher->pushed.size(), 2);
}

TEST_F(SessionStartTest, FlushDoesNothingOnTheMainRegisterOrWithoutClient) {
    db.run(
        [](AppDatabase& d) { HubReceiptOutboxRepository(d).upsert("s-ok", R"({"saleId":"s-ok"})", at(1)); });
    auto pusher = std::make_shared<RecordingPusher>();
    PosShellController& c = make();
    c.setHubReceiptPorts({.isMainRegister = [] { return true; }, .client = [pusher] { return pusher; }});
    QCoro::waitFor(c.initialize());
    // The start does not wait for its own flush, so one is awaited here to be sure that a whole
    // round has passed.
    QCoro::waitFor(c.flushHubReceiptOutbox());
    // Now an extra register, but without a connection to the main one: the client is null and must
    // not be used.
    c.setHubReceiptPorts({.isMainRegister = [] { return false; }, .client = [] { return nullptr; }});
    QCoro::waitFor(c.flushHubReceiptOutbox());
    EXPECT_TRUE(pusher->pushed.isEmpty());
    ASSERT_TRUE(outboxRow("s-ok"));
    // A skipped round is no attempt: the row waits unchanged until there is somewhere to send it.
    EXPECT_EQ(outboxRow("s-ok")->attempts, 0);
}

TEST_F(SessionStartTest, RebroadcastRunsOnlyOnTheAuthorityWithAHubAndOneAtATime) {
    int built = 0;
    bool fail = false;
    // Counts how often a backfill is made, which shows that a refused call stops before that
    // point. Both variables are captured by reference, so a later change of the outcome reaches
    // the next backfill.
    const auto factory = [&built, &fail](AppDatabase&, const MasterdataChangelogBackfillContext& context) {
        ++built;
        EXPECT_EQ(context.tenantId, kSalesTenant);
        EXPECT_EQ(context.locationId, kSalesLocation);
        EXPECT_EQ(context.deviceId, "device-main");
        return std::make_unique<SlowBackfill>(fail);
    };
    FakeDistribution distribution;

    // May not write master data, so even with a hub present no backfill is made.
    PosShellController& replica = make(false);
    replica.setMasterdataChangelogBackfillFactory(factory);
    QCoro::waitFor(replica.rebroadcastPortalMasterdata(distribution));
    EXPECT_EQ(built, 0);

    // This replaces the controller above; the replica reference must not be used from here on.
    PosShellController& authority = make(true);
    authority.setMasterdataChangelogBackfillFactory(factory);
    // The right to write is not enough: without a hub there is nobody to send the changes to.
    distribution.hub = false;
    QCoro::waitFor(authority.rebroadcastPortalMasterdata(distribution));
    EXPECT_EQ(built, 0);

    distribution.hub = true;
    PilotDiag::clearForTests();
    // A QCoro task runs at once up to its first suspension, here the pause in the backfill. That
    // is why the running state can be checked before anything is awaited.
    auto first = authority.rebroadcastPortalMasterdata(distribution);
    EXPECT_TRUE(authority.isRebroadcastingMasterdata());
    QCoro::waitFor(authority.rebroadcastPortalMasterdata(distribution)); // refused while the first runs
    QCoro::waitFor(first);
    // The second call ended without making a backfill of its own, and the first ran to its end.
    EXPECT_EQ(built, 1);
    EXPECT_FALSE(authority.isRebroadcastingMasterdata());
    EXPECT_TRUE(logged("rebroadcastPortalMasterdata(rijen=7)"));

    // The exception must not leave the call: it ends up in the diagnostics with its text, and the
    // running state is cleared again.
    fail = true;
    QCoro::waitFor(authority.rebroadcastPortalMasterdata(distribution));
    // This run was let through, so the finished first one no longer blocks a new start.
    EXPECT_EQ(built, 2);
    EXPECT_FALSE(authority.isRebroadcastingMasterdata());
    EXPECT_TRUE(
        logged("rebroadcastPortalMasterdata.MISLUKT(portal.backfill_failed: changelog niet bereikbaar)"));
}

} // namespace pos_shell_controller_session_test
