// The last-receipt memory and the report of a finalized sale to the main register: straight into the hub
// state on the main register, through the hub receipt outbox with one push on an extra register.

#include "app/pos_shell/checkout/pos_shell_controller_finalize_fixture.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/repositories/printing/print_document_repository.h"
#include "support/hub_test_server.h"

using namespace venquil;

namespace pos_shell_controller_receipt_report_test {

using venquil::pos_shell_controller_finalize_fixture::FinalizeShopController;
using venquil::pos_shell_controller_finalize_fixture::ScriptedReceiptPusher;
using venquil::testing::HubTestServer;

// Sells through the real checkout and looks up the receipt that the sale produced, so the tests
// compare the report with stored data and not with made-up values.
class PosShellReceiptReportTest : public FinalizeShopController {
protected:
    // A finalized cash sale of the active order; its sale id.
    QString sell(PosShellController& c) {
        // The order matters: the tap creates the active order, its id is read before the checkout
        // ends, and the payment covers the full total so that the sale can be finalized.
        tap("prod-cola");
        const QString orderId = activeOrder();
        payCompleted(orderId, state().totalCents());
        settleCheckout();
        QCoro::waitFor(c.finalizeCheckout());
        EXPECT_EQ(error(), QString());
        const std::optional<SaleEntry> sale = saleOfOrder(orderId);
        // An empty id means no sale was stored for the order; a test that goes on with the id
        // should check it first.
        return sale ? sale->id : QString();
    }
    std::optional<PrintDocumentEntry> receiptOf(const QString& saleId) {
        return db.run([saleId](AppDatabase& d) {
            return PrintDocumentRepository(d).findLatestByReferenceIdAndType(QStringLiteral("receipt"),
                                                                             saleId);
        });
    }
};

TEST_F(PosShellReceiptReportTest, SatelliteWithoutRuntimeParksTheReportWithOneFailure) {
    // This register reports to a main register, but no receipt ports are set, so there is no
    // client to push with.
    PosShellController& c = startedWith({.usesMainRegister = [] { return true; }});
    const QString saleId = sell(c);
    ASSERT_FALSE(saleId.isEmpty());
    const std::optional<PrintDocumentEntry> receipt = receiptOf(saleId);
    ASSERT_TRUE(receipt);
    EXPECT_EQ(state().lastReceiptSaleId(), saleId);
    EXPECT_EQ(state().lastReceiptPrintDocumentId(), receipt->id);
    // The report is written after finalizeCheckout() has returned, so the row has to be waited
    // for.
    ASSERT_TRUE(waitUntil([&] { return !outboxRows().empty(); }));
    const auto rows = outboxRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].saleId, saleId);
    const Json report = Json::parse(rows[0].payloadJson.toStdString());
    EXPECT_EQ(report.at("saleId").get<QString>(), saleId);
    EXPECT_EQ(report.at("deviceLabel").get<QString>(), QStringLiteral("Kassa 1"));
    EXPECT_EQ(report.at("receiptDocumentType").get<QString>(), QStringLiteral("receipt"));
    // The receipt travels as the stored text inside a JSON string, not as a nested object, and
    // must match the document character for character.
    EXPECT_EQ(report.at("receiptPayloadJson").get<QString>(), receipt->payloadJson);
    ASSERT_EQ(report.at("payments").size(), 1u);
    EXPECT_EQ(report.at("payments")[0].at("paymentMethodId").get<QString>(), QStringLiteral("cash"));
    EXPECT_EQ(report.at("payments")[0].at("displayName").get<QString>(), QStringLiteral("Contant"));
    // Attempt count and error are joined into one text, so a single comparison checks both: "1 "
    // followed by the error.
    const auto failure = db.run([saleId](AppDatabase& d) {
        return d.connection().queryScalar<QString>(
            "SELECT attempts || ' ' || last_error FROM hub_receipt_outbox WHERE sale_id = ?", saleId);
    });
    EXPECT_EQ(failure, QStringLiteral("1 push_returned_false_or_no_client"));
}

TEST_F(PosShellReceiptReportTest, ASaleWithoutReceiptDocumentLeavesNothingToReprintOrReport) {
    PosShellController& c = startedWith({.usesMainRegister = [] { return true; }});
    const QString saleId = sell(c);
    // Wait for the sale's own report before clearing the tables. A row that arrived after the
    // delete would look like one caused by the call below.
    ASSERT_TRUE(waitUntil([&] { return !outboxRows().empty(); }));
    db.run([](AppDatabase& d) {
        d.connection().execute("DELETE FROM print_journal");
        d.connection().execute("DELETE FROM print_documents");
        d.connection().execute("DELETE FROM hub_receipt_outbox");
    });
    PosShellFinalizeTestAccess::rememberLastReceipt(c, saleId);
    EXPECT_EQ(state().lastReceiptSaleId(), saleId);
    // The sale is remembered even without a document; the document id of the earlier receipt must
    // be cleared, or a reprint would refer to a deleted document.
    EXPECT_EQ(state().lastReceiptPrintDocumentId(), std::nullopt);
    EXPECT_TRUE(outboxRows().empty());
}

TEST_F(PosShellReceiptReportTest, SatellitePushesOnceAndKeepsOnlyWhatWasNotAccepted) {
    auto pusher = std::make_shared<ScriptedReceiptPusher>();
    PosShellController& c = startedWith({.usesMainRegister = [] { return true; }});
    // The ports have to be in place before the sale, because its report is pushed right after
    // finalizing. The test keeps its own handle on the pusher to read what was pushed and to
    // script later answers.
    c.setHubReceiptPorts({[] { return false; }, [pusher] { return pusher; }});
    const QString saleId = sell(c);
    ASSERT_TRUE(waitUntil([&] { return !pusher->pushed.empty(); }));
    // An accepted push takes the row out of the outbox, so the failures below start counting from
    // a new row.
    EXPECT_TRUE(waitUntil([&] { return outboxRows().empty(); }));
    EXPECT_EQ(pusher->pushed[0].at("saleId").get<QString>(), saleId);

    // The report of the same sale again, refused and failing: the row stays with the failures counted.
    const PrintDocumentEntry receipt = *receiptOf(saleId);
    struct Case {
        ScriptedReceiptPusher::Answer answer;
        QString expected;
    };
    // The rows depend on their order: both reports land on the same outbox row, so the refusal
    // leaves 1 attempt and the failure makes it 2, with the newest error replacing the earlier
    // one.
    const Case cases[] = {
        {ScriptedReceiptPusher::Answer::refuse, QStringLiteral("1 push_returned_false_or_no_client")},
        {ScriptedReceiptPusher::Answer::fail, QStringLiteral("2 verbinding verbroken")},
    };
    for (const Case& cs : cases) {
        pusher->answer = cs.answer;
        PosShellFinalizeTestAccess::report(c, saleId, receipt);
        const auto failure = db.run([saleId](AppDatabase& d) {
            return d.connection().queryScalar<QString>(
                "SELECT attempts || ' ' || last_error FROM hub_receipt_outbox WHERE sale_id = ?", saleId);
        });
        EXPECT_EQ(failure, cs.expected);
    }
}

TEST_F(PosShellReceiptReportTest, MainRegisterKeepsTheReportInItsHubAndNeverUsesTheOutbox) {
    HubTestServer hub;
    // The test server owns the database and the store. The shared pointers get deleters that do
    // nothing, since the default one would delete objects that are not theirs.
    const HubStoreAccess access{std::shared_ptr<HubDatabase>(&hub.hubDatabase(), [](HubDatabase*) {}),
                                std::shared_ptr<HubStateStore>(&hub.store(), [](HubStateStore*) {})};
    PosShellController& c =
        startedWith({.hubStateStore = [access] { return std::optional<HubStoreAccess>(access); }});
    const QString saleId = sell(c);
    // The report reaches the hub store after the sale call has returned, so the test polls for it.
    ASSERT_TRUE(waitUntil([&] {
        return hub.hub([saleId](HubStateStore& store) { return store.findSaleReceipt(saleId).has_value(); });
    }));
    EXPECT_TRUE(outboxRows().empty());

    // A sale that is not stored reports nothing.
    PosShellFinalizeTestAccess::report(c, QStringLiteral("sale-onbekend"), *receiptOf(saleId));
    // The receipt passed in is a real one and only the sale id is unknown, so it is the missing
    // sale that stops the report.
    EXPECT_FALSE(hub.hub([](HubStateStore& store) {
        return store.findSaleReceipt(QStringLiteral("sale-onbekend")).has_value();
    }));
    EXPECT_TRUE(outboxRows().empty());
}

} // namespace pos_shell_controller_receipt_report_test
