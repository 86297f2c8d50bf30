// Receipts after the sale: the receipt button and the automatic print against a network printer on
// loopback, the label of the printer that failed, and the receipt e-mail through a fake customer API.

#include "app/pos_shell/pos_shell_controller_print_fixture.h"
#include "app/pos_shell/receipts/queue_email_receipt.h"
#include "services/email/api_core_email_delivery_provider.h"
#include "support/fake_customer_api.h"
#include "support/qstring_print.h"

#include <QNetworkAccessManager>
#include <QTest>

using namespace venquil;

namespace pos_shell_controller_receipts_test {

using venquil::pos_shell_controller_print_fixture::PrintShopController;
using venquil::pos_shell_controller_print_fixture::printTime;
using Access = venquil::PosShellReceiptsTestAccess;
using Mode = venquil::testing::FakeEscPosPrinter::Mode;

// Handed to the controller as its hub tenant and expected back as tenantId in the body of the
// receipt e-mail.
const QString kReceiptEmailTenant = QStringLiteral("7d1f2c3a-1b2c-4d5e-8f90-0a1b2c3d4e5f");

// Prints the last receipt and keeps the answer in `outcome` once it is there.
QCoro::Task<void> printInto(PosShellController* controller,
                            std::optional<std::optional<ReceiptPrintOutcome>>* outcome) {
    // The outer optional says whether the print has ended, the inner one is the controller's
    // answer, which may itself be empty. With a single optional a test could not tell "still
    // printing" from "ended without outcome".
    auto running = controller->printLastCustomerReceipt();
    *outcome = co_await running;
}

// Builds a controller on demand instead of once per test, because what is in the database before
// initialize() and what is added after it matters to several tests.
class ReceiptsTest : public PrintShopController {
protected:
    PosShellController& make(bool autoPrint = false) {
        PosShellReaders readers;
        // The actor is read from the fixture at each call, while the automatic print setting is
        // copied and stays fixed for the life of this controller.
        readers.actorUserId = [this] { return actor; };
        readers.autoReceiptPrint = [autoPrint] { return autoPrint; };
        readers.hubTenantId = [] { return std::optional<QString>(kReceiptEmailTenant); };
        // Replaces the controller of an earlier call. A test that loops over cases must therefore
        // take the returned reference anew and not keep the old one.
        controller = std::make_unique<PosShellController>(*deps, true, readers);
        QCoro::waitFor(controller->initialize());
        return *controller;
    }

    qint64 emailJournalRows() {
        return db.run([](AppDatabase& d) {
            return d.connection()
                .queryScalar<qint64>("SELECT COUNT(*) FROM email_delivery_journal")
                .value_or(0);
        });
    }
    std::optional<QString> emailJournalStatus() {
        // There is no WHERE clause, so the answer is only clear while the journal has a single
        // row. The test that mails twice empties the table in between.
        return db.run([](AppDatabase& d) {
            return d.connection().queryScalar<QString>("SELECT status FROM email_delivery_journal");
        });
    }
    // Mails through the fake customer API from now on.
    void useCustomerApi(venquil::testing::FakeCustomerApi& api) {
        // Address and provider are replaced together, so that the configuration check and the
        // actual sending agree. The test does this before make().
        deps->emailConfig = ApiCoreEmailConfig{api.baseUrl()};
        deps->emailProvider = std::make_unique<ApiCoreEmailDeliveryProvider>(deps->emailConfig, network);
    }

    // A member and not a local of useCustomerApi(), since the provider made there sends its
    // requests after that function has returned.
    QNetworkAccessManager network;
};

TEST_F(ReceiptsTest, WithoutReceiptDocumentTheButtonExplainsAndAutomaticPrintDoesNothing) {
    addTarget("bon", "receipt");
    // Automatic print is on and a receipt printer exists, so the missing document is the only
    // thing that keeps it quiet.
    PosShellController& c = make(true);
    Access::rememberLastReceipt(c, QStringLiteral("sale-1"), std::nullopt);

    Access::maybePrintAutoReceipt(c);
    EXPECT_EQ(feedback(), "");

    // No outcome at all, which differs from an outcome of false: nothing was tried, so there is no
    // printer to name.
    EXPECT_EQ(QCoro::waitFor(c.printLastCustomerReceipt()), std::nullopt);
    EXPECT_EQ(feedback(),
              "Geen bon-snapshot voor de laatste verkoop. Controleer of printen is geconfigureerd "
              "of open Printbeheer.");
    EXPECT_EQ(feedbackKind(), "error");
    EXPECT_EQ(printer.connectionCount(), 0);
}

TEST_F(ReceiptsTest, AutomaticPrintFollowsTheSettingAndTheButtonAlwaysPrints) {
    for (const bool autoPrint : {true, false}) {
        SCOPED_TRACE(autoPrint);
        // The printer is shared by both rounds and keeps its jobs, so the expected numbers count
        // from here: one more job with automatic print on, none with it off, and then one more for
        // the button.
        const std::size_t before = printer.jobs().size();
        // Each round has its own document, so that the attempts of the first do not count towards
        // the second.
        const QString id = autoPrint ? QStringLiteral("doc-auto") : QStringLiteral("doc-manual");
        addTarget("bon", "receipt");
        addDocument(id, "receipt", QStringLiteral("printed"));
        PosShellController& c = make(autoPrint);
        Access::rememberLastReceipt(c, QStringLiteral("sale-1"), id);

        Access::maybePrintAutoReceipt(c);
        const std::size_t expected = before + (autoPrint ? 1 : 0);
        if (autoPrint) {
            ASSERT_TRUE(printer.waitForJobs(expected));
        }
        EXPECT_EQ(printer.jobs().size(), expected);

        const std::optional<ReceiptPrintOutcome> outcome = QCoro::waitFor(c.printLastCustomerReceipt());
        EXPECT_EQ(outcome, (ReceiptPrintOutcome{true, std::nullopt}));
        EXPECT_EQ(feedback(), "Bon afgedrukt.");
        EXPECT_EQ(feedbackKind(), "success");
        ASSERT_TRUE(printer.waitForJobs(expected + 1));
        // The journal in the state was reloaded after the print.
        bool shown = false;
        // The document starts as printed with one attempt. Automatic print and button bring it to
        // 3, the button alone to 2.
        for (const PosPrintJournalView& row : state().printJournalEntries())
            shown = shown ||
                    (row.documentId == id && row.status == "printed" && row.attempts == (autoPrint ? 3 : 2));
        EXPECT_TRUE(shown);
    }
}

TEST_F(ReceiptsTest, FailedPrintReportsTheFirstReceiptTargetAsItsPrinter) {
    // The label is target name and host, taken from the targets in the controller's state and not
    // from the database, as the last row shows.
    const struct {
        const char* documentType;
        bool targetsInState;
        std::optional<QString> label;
    } cases[] = {
        {"receipt", true, QStringLiteral("bon (127.0.0.1)")},
        // Gift cards print on the receipt printer.
        {"gift_card", true, QStringLiteral("bon (127.0.0.1)")},
        // Targets that print management never loaded into the state give no label.
        {"gift_card", false, std::nullopt},
    };
    printer.setMode(Mode::refuse);
    int n = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(n);
        const QString id = QStringLiteral("doc-%1").arg(++n);
        // A target added before make() is loaded by initialize(); one added after it is in the
        // database only. The print finds it in both cases and fails on the refusing printer, but
        // only the first case can name it.
        if (row.targetsInState)
            addTarget("bon", "receipt");
        addDocument(id, row.documentType, QStringLiteral("pending"));
        PosShellController& c = make();
        if (!row.targetsInState)
            addTarget("bon", "receipt");
        Access::rememberLastReceipt(c, QStringLiteral("sale-1"), id);

        const std::optional<ReceiptPrintOutcome> outcome = QCoro::waitFor(c.printLastCustomerReceipt());
        EXPECT_EQ(outcome, (ReceiptPrintOutcome{false, row.label}));
        EXPECT_EQ(feedback(), "Bon kon niet worden afgedrukt.");
        EXPECT_EQ(feedbackKind(), "error");
        EXPECT_EQ(journalOf(id)->status, "failed");
        // The target must go before the next row. Left in place, it would be loaded by the next
        // make() and the row without targets in the state would get a label after all.
        db.run([](AppDatabase& d) { PrintTargetRepository(d).deleteById(QStringLiteral("bon")); });
    }
}

// Two printers with a receipt target each; the receipt is routed to the second in target order, which
// fails: the outcome names that printer, not the first one, which works.
TEST_F(ReceiptsTest, FailedPrintNamesThePrinterTheReceiptWasRoutedTo) {
    venquil::testing::FakeEscPosPrinter failing;
    failing.setMode(Mode::refuse);
    // The first target in order points at the printer that works. Taking the first receipt target
    // would name a-bar here.
    addTarget("a-bar", "receipt");
    // Host and port are copied out so that the lambda captures plain values and not the printer
    // object.
    const QString host = failing.host();
    const qint64 port = failing.port();
    db.run([=](AppDatabase& d) {
        PrintTargetRepository(d).upsert({"b-bon", "receipt", host, port, std::nullopt, printTime(0)});
    });
    // The targetId in the payload is what routes the receipt to b-bon.
    addDocument("doc-routed", "receipt", QStringLiteral("pending"), R"({"targetId":"b-bon","lines":[]})");
    PosShellController& c = make();
    // Loads both targets into the state; without them there would be no label to check.
    QCoro::waitFor(c.refreshPrintManagement());
    Access::rememberLastReceipt(c, QStringLiteral("sale-1"), QStringLiteral("doc-routed"));

    const std::optional<ReceiptPrintOutcome> outcome = QCoro::waitFor(c.printLastCustomerReceipt());
    EXPECT_EQ(outcome, (ReceiptPrintOutcome{false, QStringLiteral("b-bon (127.0.0.1)")}));
    // The working printer is not used as a fallback for the one that failed.
    EXPECT_EQ(printer.connectionCount(), 0);
}

// A receipt print whose spooler hangs: the screen is not busy meanwhile and says the receipt is being
// printed, a product tapped during the print is on the bill at once, and the failure comes when the spooler
// gives up, naming the printer.
TEST_F(ReceiptsTest, APrintOnAHangingSpoolerLeavesTheRegisterFreeAndFailsLater) {
    db.run([](AppDatabase& d) {
        // With an empty host and port 0 the target prints through the spooler, under the printer
        // name Bonprinter. That name takes the place of the host in the label.
        PrintTargetRepository(d).upsert(
            {"bon", "receipt", QString(), 0, QStringLiteral("Bonprinter"), printTime(0)});
    });
    addDocument("doc-hang", "receipt", QStringLiteral("pending"));
    PosShellController& c = make();
    QCoro::waitFor(c.refreshPrintManagement());
    Access::rememberLastReceipt(c, QStringLiteral("sale-1"), QStringLiteral("doc-hang"));
    spooler->hangJobs(true);

    std::optional<std::optional<ReceiptPrintOutcome>> outcome;
    // Started but not awaited: the coroutine runs up to its first suspension and hands control
    // back, so the checks below see the register in the middle of the print.
    auto printing = printInto(&c, &outcome);
    EXPECT_FALSE(state().isBusy());
    EXPECT_EQ(feedback(), "Bon wordt afgedrukt\u2026");
    // The job has to be inside the spooler before the tap, otherwise the test would not prove that
    // a hanging print leaves the bill usable.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spooler->hangingCount() == 1; }, 5000));

    tap("prod-cola");
    EXPECT_EQ(state().receiptLines().size(), 1);
    EXPECT_FALSE(outcome);

    // Ends the hang, but the held job does not count as printed: the outcome is still a failure.
    spooler->hangJobs(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 10000));
    EXPECT_EQ(*outcome, (ReceiptPrintOutcome{false, QStringLiteral("bon (Bonprinter)")}));
    EXPECT_EQ(feedback(), "Bon kon niet worden afgedrukt.");
    EXPECT_EQ(journalOf("doc-hang")->status, "failed");
    // The late failure leaves the new bill alone: the product tapped during the print is still on
    // it.
    EXPECT_EQ(state().receiptLines().size(), 1);
}

TEST_F(ReceiptsTest, ReprintOfAMissingDocumentIsACommandFailureWithoutOutcome) {
    PosShellController& c = make();
    // The id is remembered but no such document is stored. The print cannot begin, so there is an
    // error and no outcome, and the busy state must be released.
    Access::rememberLastReceipt(c, QStringLiteral("sale-1"), QStringLiteral("doc-weg"));
    EXPECT_EQ(QCoro::waitFor(c.printLastCustomerReceipt()), std::nullopt);
    EXPECT_FALSE(error().isEmpty());
    EXPECT_EQ(feedbackKind(), "error");
    EXPECT_FALSE(state().isBusy());
}

TEST_F(ReceiptsTest, EmailIsRefusedWithoutSaleAddressDocumentOrConfiguration) {
    addDocument("doc-bon", "receipt");
    db.run([](AppDatabase& d) {
        PrintDocumentRepository(d).create(
            {"doc-s2", "receipt", "sale-2", "{}", venquil::pos_shell_controller_print_fixture::printTime(2)});
    });
    PosShellController& c = make();
    // No sale has been remembered yet, so this one ends with feedback; the cases below are read
    // from the command error.
    QCoro::waitFor(c.emailLastCustomerReceipt(QStringLiteral("gast@example.com")));
    EXPECT_EQ(feedback(), "Geen recente verkoop om te mailen.");
    EXPECT_EQ(feedbackKind(), "error");

    // The configuration is missing in all three rows, so the first two also show that address and
    // document are checked before it. The last row has both and gets as far as the configuration.
    const struct {
        const char* saleId;
        const char* address;
        const char* errorContains;
    } cases[] = {
        {"sale-2", "   ", "E-mailadres ontbreekt."},
        {"sale-zonder-bon", "gast@example.com", "Geen kassabon-snapshot gevonden voor deze verkoop."},
        // The fixture's holder has no customer API address.
        {"sale-2", "gast@example.com", "niet geconfigureerd"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.address);
        // No document id is given, yet the last row gets past the document check: the receipt is
        // found through its sale id.
        Access::rememberLastReceipt(c, QString::fromUtf8(row.saleId), std::nullopt);
        QCoro::waitFor(c.emailLastCustomerReceipt(QString::fromUtf8(row.address)));
        EXPECT_TRUE(error().contains(QString::fromUtf8(row.errorContains))) << error().toStdString();
        EXPECT_EQ(feedbackKind(), "error");
    }
    // Only the missing configuration leaves a row: failed after its one attempt.
    EXPECT_EQ(emailJournalRows(), 1);
    EXPECT_EQ(emailJournalStatus(), QStringLiteral("failed"));
}

TEST_F(ReceiptsTest, EmailGoesToTheCustomerApiWithTheReceiptAndIsJournalled) {
    venquil::testing::FakeCustomerApi api;
    // Captured by reference, so setting it later turns the same route from accepting (202) to
    // refusing (422).
    bool refuse = false;
    api.respondWith(
        "POST", "/customer/v1/email/receipt", [&refuse](const venquil::testing::RecordedRequest&) {
            return refuse ? venquil::testing::CannedResponse{422, R"({"errorCode":"email.invalid_recipient",)"
                                                                  R"("message":"Ongeldig adres"})"}
                          : venquil::testing::CannedResponse{202, R"({"externalMessageId":"m-1"})"};
        });
    useCustomerApi(api);
    db.run([](AppDatabase& d) {
        PrintDocumentRepository(d).create({"doc-s2", "receipt", "sale-2", R"({"total":"12,50"})",
                                           venquil::pos_shell_controller_print_fixture::printTime(2)});
    });
    PosShellController& c = make();
    Access::rememberLastReceipt(c, QStringLiteral("sale-2"), QStringLiteral("doc-s2"));

    // The spaces around the address are deliberate: the request must carry it trimmed.
    QCoro::waitFor(c.emailLastCustomerReceipt(QStringLiteral(" gast@example.com ")));
    EXPECT_EQ(error(), "");
    EXPECT_EQ(feedback(), "E-mail met bon verstuurd of in wachtrij gezet.");
    ASSERT_EQ(api.requests().size(), 1u);
    const Json body = Json::parse(api.requests().front().body.toStdString());
    EXPECT_EQ(body.value("to", std::string()), "gast@example.com");
    EXPECT_EQ(body.value("tenantId", std::string()), kReceiptEmailTenant.toStdString());
    EXPECT_EQ(body.value("printDocumentId", std::string()), "doc-s2");
    // The receipt is sent as a JSON object and not as a string of JSON, so its fields can be read
    // directly.
    EXPECT_EQ(body["payloadJson"]["total"], "12,50");
    EXPECT_EQ(emailJournalStatus(), QStringLiteral("sent"));

    // A refusal of the service reaches the operator and stays in the journal.
    refuse = true;
    // Removes the "sent" row, so that the status read below can only come from the second mail.
    db.run([](AppDatabase& d) { d.connection().execute("DELETE FROM email_delivery_journal"); });
    QCoro::waitFor(c.emailLastCustomerReceipt(QStringLiteral("gast@example.com")));
    EXPECT_TRUE(error().contains("Ongeldig adres")) << error().toStdString();
    EXPECT_EQ(emailJournalStatus(), QStringLiteral("failed"));
}

} // namespace pos_shell_controller_receipts_test
