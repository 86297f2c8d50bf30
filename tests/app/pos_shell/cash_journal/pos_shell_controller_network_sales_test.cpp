// Sales of all registers through the controller: the main register's receipt copies listed in process on
// the main register and over the LAN on an extra register, and reprinted on this register's network
// printer as a journal copy, the copy stored here once.

#include "app/pos_shell/pos_shell_controller.h"

#include "app/pos_shell/tables/pos_shell_controller_table_bills_fixture.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/printing/print_document_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "support/fake_escpos_printer.h"
#include "support/qstring_print.h"

#include <algorithm>

#include <gtest/gtest.h>

using namespace venquil;

namespace pos_shell_controller_network_sales_test {

using venquil::testing::HubTestServer;

// The hub copies and the own receipt document share this text, so a test can check that a stored
// copy carries the payload unchanged, as text and not as equal JSON.
const QString kNetworkReceiptPayload = QStringLiteral(R"({"lines":[],"totals":{}})");

// Builds one receipt copy as the main register holds it. A single cash payment covers the whole
// total, so both amounts come from the same argument. The receipt number is fixed at 12 for each
// copy, and the tests change other fields on the returned object.
Json receiptOf(const QString& saleId, const QString& source, const QString& createdAt, qint64 total) {
    return Json{
        {"saleId", saleId},
        {"locationId", "loc-1"},
        {"sourceDeviceId", source},
        {"createdAt", createdAt},
        {"totalCents", total},
        {"receiptNumber", 12},
        {"payments", Json::array({Json{
                         {"paymentMethodId", "cash"}, {"displayName", "Contant"}, {"amountCents", total}}})},
        {"receiptDocumentType", "receipt"},
        {"receiptPayloadJson", kNetworkReceiptPayload}};
}

class PosNetworkSalesTest : public venquil::pos_shell_controller_table_bills_fixture::TableBillsController {
protected:
    void addReceiptTarget() {
        const QString host = printer.host();
        const qint64 port = printer.port();
        db.run([=](AppDatabase& d) {
            PrintTargetRepository(d).upsert({"bon", "receipt", host, port, std::nullopt,
                                             QDateTime(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC)});
        });
    }

    // Receipts of the main register: one of another register without a label, one of this register.
    static void storeReceipts(HubTestServer& hub) {
        hub.hub([](HubStateStore& store) {
            store.upsertSaleReceipt(
                receiptOf("sale-k2", "kassa-extra-7f3a", "2026-03-02T10:00:00.000Z", 1250));
            // The source device is the one the tests expect to be recognised as this register. The
            // sale id matches the sale that the second test also stores locally.
            Json own = receiptOf("sale-own", "device-main", "2026-03-02T09:00:00.000Z", 400);
            own["deviceLabel"] = "Kassa 1";
            store.upsertSaleReceipt(own);
            // The oldest of the three and not a receipt: the sales list still counts it, which
            // makes three rows, but a reprint of it has to be refused.
            Json report = receiptOf("sale-report", "kassa-extra-7f3a", "2026-03-02T08:00:00.000Z", 0);
            report["receiptDocumentType"] = "z_report";
            store.upsertSaleReceipt(report);
        });
    }

    // Finds the local print documents of a sale by their reference, looking through the latest 500
    // documents. The number found tells whether a second reprint stored a second copy.
    std::vector<PrintDocumentEntry> documentsFor(const QString& saleId) {
        return db.run([saleId](AppDatabase& d) {
            std::vector<PrintDocumentEntry> found;
            for (const PrintDocumentEntry& document : PrintDocumentRepository(d).listLatest(500))
                if (document.referenceId == saleId)
                    found.push_back(document);
            return found;
        });
    }

    // The reprint waits for its print to end.
    std::optional<ReceiptPrintOutcome> reprint(const QString& saleId) {
        // Runs the event loop until the coroutine has finished, so feedback and state can be read
        // straight after. It uses the fixture's controller, so a test calls startedWith first.
        return QCoro::waitFor(controller->reprintNetworkSale(saleId));
    }

    // Belongs to the fixture object, which is new for each test, so the job count starts at zero
    // every time.
    venquil::testing::FakeEscPosPrinter printer;
};

TEST_F(PosNetworkSalesTest, OnTheMainRegisterListsAndReprintsEveryRegistersReceipts) {
    HubTestServer hub;
    storeReceipts(hub);
    addReceiptTarget();
    // Captured by reference in the reader below. Setting it to false later takes the main register
    // away from the running controller without a restart.
    bool runsHub = true;
    PosShellController& c = startedWith([&](PosShellReaders& r) {
        r.hubStateStore = [&] {
            return runsHub ? std::optional<HubStoreAccess>(inProcessHub(hub)) : std::nullopt;
        };
    });

    // The copies date from 10:00, 09:00 and 08:00, which gives sale-k2, sale-own, sale-report.
    const std::optional<QList<PosNetworkSaleView>> sales = QCoro::waitFor(c.loadNetworkSales());
    ASSERT_TRUE(sales);
    ASSERT_EQ(sales->size(), 3);
    EXPECT_EQ((*sales)[0].saleId, "sale-k2") << "newest first";
    // This copy has no label of its own, so the name shown comes from the end of its device id:
    // kassa-extra-7f3a becomes "Kassa 7f3a".
    EXPECT_EQ((*sales)[0].deviceLabel, "Kassa 7f3a");
    EXPECT_FALSE((*sales)[0].isOwnRegister);
    EXPECT_EQ((*sales)[0].totalCents, 1250);
    EXPECT_EQ((*sales)[0].bonnummer(), std::optional<QString>("12"));
    EXPECT_EQ((*sales)[1].saleId, "sale-own");
    EXPECT_EQ((*sales)[1].deviceLabel, "Kassa 1");
    EXPECT_TRUE((*sales)[1].isOwnRegister);

    // Twice: the second reprint finds the copy the first one stored.
    EXPECT_EQ(reprint("sale-k2"), (ReceiptPrintOutcome{true, std::nullopt}));
    EXPECT_EQ(feedback(), "Bon afgedrukt.");
    EXPECT_EQ(state().feedbackKind(), std::optional<QString>("success"));
    // The printer's side can register the job a little later than the reprint returns, so the test
    // waits before it reads the first job.
    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_TRUE(printer.jobs().front().contains("** JOURNAAL AFDRUK **"));
    EXPECT_EQ(reprint("sale-k2"), (ReceiptPrintOutcome{true, std::nullopt}));
    ASSERT_TRUE(printer.waitForJobs(2));
    const std::vector<PrintDocumentEntry> stored = documentsFor("sale-k2");
    // Two jobs were printed but only one document exists, so the second reprint used the stored
    // copy.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].type, "receipt");
    EXPECT_EQ(stored[0].payloadJson, kNetworkReceiptPayload);
    EXPECT_TRUE(std::any_of(state().printJournalEntries().begin(), state().printJournalEntries().end(),
                            [&](const PosPrintJournalView& row) { return row.documentId == stored[0].id; }));

    // A copy that is no receipt, or none at all, is not printed.
    for (const QString& saleId : {QStringLiteral("sale-report"), QStringLiteral("sale-unknown")}) {
        // No value means that nothing was sent to a printer, unlike an outcome whose printed flag
        // is false. The report is known to the main register and the other id is not, yet both
        // give the same text.
        EXPECT_EQ(QCoro::waitFor(c.reprintNetworkSale(saleId)), std::nullopt);
        EXPECT_EQ(feedback(), "Deze bon is niet meer bij de hoofdkassa te vinden.");
        EXPECT_EQ(state().feedbackKind(), std::optional<QString>("error"));
        EXPECT_TRUE(documentsFor(saleId).empty());
    }

    // A failing printer is named.
    printer.setMode(venquil::testing::FakeEscPosPrinter::Mode::refuse);
    const std::optional<ReceiptPrintOutcome> failed = reprint("sale-k2");
    // A refused print still gives an outcome, because the receipt was found; only the printing
    // failed.
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->printed);
    EXPECT_EQ(failed->failedPrinterLabel, std::optional<QString>("bon (127.0.0.1)"));
    EXPECT_EQ(feedback(), "Bon kon niet worden afgedrukt.");

    // Without a main register there is nothing to ask.
    runsHub = false;
    // No value is not the same as an empty list, which would mean that the main register has no
    // sales.
    EXPECT_EQ(QCoro::waitFor(c.loadNetworkSales()), std::nullopt);
}

TEST_F(PosNetworkSalesTest, OnAnExtraRegisterAsksTheMainRegisterAndReprintsItsOwnSaleFromItsOwnReceipt) {
    HubTestServer hub;
    storeReceipts(hub);
    addReceiptTarget();
    // This register's own sale with its own receipt document (the main register's copy differs).
    db.run([](AppDatabase& d) {
        // The sale below refers to this order by id, so the order is put in first.
        venquil::testing::seedOrder(
            d, venquil::testing::sampleOrder("order-own", "user-manager", "user-manager"));
        SaleEntry sale;
        sale.id = QStringLiteral("sale-own");
        sale.tenantId = QStringLiteral("tenant-1");
        sale.locationId = QStringLiteral("loc-1");
        sale.orderId = QStringLiteral("order-own");
        sale.status = QStringLiteral("finalized");
        sale.settlementType = QStringLiteral("immediate");
        sale.paymentStatus = QStringLiteral("paid");
        sale.currencyCode = QStringLiteral("EUR");
        sale.totalCents = 400;
        sale.createdAt = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
        SalesRepository(d).createSale(sale);
        // This document refers to the sale by id. It is what the reprint of sale-own prints, and
        // it must remain the only one for that sale.
        PrintDocumentRepository(d).create(
            {"doc-own", "receipt", "sale-own", kNetworkReceiptPayload, sale.createdAt});
    });
    // Both lambdas capture the client by value, so the reader keeps its own copy after the outer
    // lambda has returned.
    const auto client = pairedClient(hub);
    PosShellController& c =
        startedWith([client](PosShellReaders& r) { r.hubHttpClient = [client] { return client; }; });

    const std::optional<QList<PosNetworkSaleView>> sales = QCoro::waitFor(c.loadNetworkSales());
    ASSERT_TRUE(sales);
    ASSERT_EQ(sales->size(), 3);
    EXPECT_EQ((*sales)[0].deviceLabel, "Kassa 7f3a");
    EXPECT_TRUE((*sales)[1].isOwnRegister);

    // The own sale goes through the cash journal's reprint of its own receipt; nothing is copied.
    EXPECT_EQ(reprint("sale-own"), (ReceiptPrintOutcome{true, std::nullopt}));
    // This text differs from "Bon afgedrukt.", which shows that the reprint took the journal's
    // path and not that of a network copy.
    EXPECT_EQ(feedback(), "Journaal herafdruk afgedrukt.");
    EXPECT_EQ(documentsFor("sale-own").size(), 1u);

    // Another register's sale: its copy comes over the LAN, once.
    EXPECT_EQ(reprint("sale-k2"), (ReceiptPrintOutcome{true, std::nullopt}));
    EXPECT_EQ(feedback(), "Bon afgedrukt.");
    EXPECT_EQ(reprint("sale-k2"), (ReceiptPrintOutcome{true, std::nullopt}));
    EXPECT_EQ(documentsFor("sale-k2").size(), 1u);
    // One job for the own sale and two for sale-k2.
    ASSERT_TRUE(printer.waitForJobs(3));

    EXPECT_EQ(QCoro::waitFor(c.reprintNetworkSale("sale-unknown")), std::nullopt);
    EXPECT_EQ(feedback(), "Deze bon is niet meer bij de hoofdkassa te vinden.");
    EXPECT_EQ(state().feedbackKind(), std::optional<QString>("error"));
}

} // namespace pos_shell_controller_network_sales_test
