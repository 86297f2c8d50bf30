// Print management from the sales screen against a network printer on loopback: reprints that print and
// that fail with the printer's label, journal entries, the print buffer, test pages and the order-ticket
// policy of the stored routing.

#include "core/repositories/printing/print_routing_settings_repository.h"
#include "pos_shell_controller_print_fixture.h"
#include "support/fake_printer_spooler.h"
#include "support/qstring_print.h"

#include <QFuture>
#include <QTest>

#include <future>
#include <memory>

using namespace venquil;

namespace pos_shell_controller_print_test {

using venquil::pos_shell_controller_print_fixture::PrintShopController;
using venquil::pos_shell_controller_print_fixture::printTime;
using Access = venquil::PosShellReceiptsTestAccess;
using Mode = venquil::testing::FakeEscPosPrinter::Mode;

// Tests of the print screen's actions. Most store a document with a journal row first, run one
// action, then compare the stored journal with the list in the shell state.
class PrintManagementTest : public PrintShopController {
protected:
    // Sorted, so the tests do not depend on the order in which the journal is listed.
    QStringList journalDocumentIds() const {
        QStringList ids;
        for (const PosPrintJournalView& row : state().printJournalEntries())
            ids.append(row.documentId);
        ids.sort();
        return ids;
    }
};

TEST_F(PrintManagementTest, RefreshLoadsTargetsJournalAndPrinters) {
    PosShellController& c = started();
    EXPECT_TRUE(state().printTargets().isEmpty());
    // The spooler, target and document are added after the start, so the refresh itself has to
    // pick them up.
    deps->windowsPrinters =
        std::make_shared<venquil::testing::FakePrinterSpooler>(QStringList{QStringLiteral("Bonprinter")});
    addTarget("bon", "receipt");
    addDocument("doc-1", "receipt", QStringLiteral("failed"));

    QCoro::waitFor(c.refreshPrintManagement());
    EXPECT_EQ(state().printTargets(), (QList<PosPrintTargetView>{{"bon", "receipt", printer.host()}}));
    EXPECT_EQ(journalDocumentIds(), QStringList{"doc-1"});
    EXPECT_EQ(state().windowsPrinters(), QStringList{"Bonprinter"});
    // No routing row was stored in this test, so this mapping comes from the defaults.
    EXPECT_EQ(state().printRoutingSettings().revenueGroupTargets.value("rev-food"), "kitchen");
}

// The journal list a finished print reloads is read beside the register database's own jobs, not behind them.
TEST_F(PrintManagementTest, AFinishedPrintReloadsTheJournalWhileTheDatabaseIsBusy) {
    started();
    addDocument("doc-1", "receipt", QStringLiteral("printed"));
    // Holds the database job below at a gate until the test opens it. The shared future can be
    // copied, so the lambda that holds it can be copied too.
    auto release = std::make_shared<std::promise<void>>();
    QFuture<void> busy =
        db.database().run([gate = release->get_future().share()](AppDatabase&) { gate.wait(); });

    // Announces a finished print without printing anything; the signal alone has to trigger the
    // reload.
    publisher.emitPrintCompleted();
    // The condition reads only the shell state. A database query here would queue up behind the
    // blocked job and never return.
    const bool listed = QTest::qWaitFor([&] { return journalDocumentIds() == QStringList{"doc-1"}; }, 5000);
    // Sampled before the gate opens, as it proves that the list arrived while the job was still
    // running.
    const bool stillBusy = !busy.isFinished();
    // The gate is opened and the job awaited before the expectations, so a failing check cannot
    // leave the database blocked.
    release->set_value();
    busy.waitForFinished();
    EXPECT_TRUE(listed);
    EXPECT_TRUE(stillBusy);
}

TEST_F(PrintManagementTest, ReprintPrintsOnTheNetworkPrinter) {
    addTarget("bon", "receipt");
    addDocument("doc-1", "receipt", QStringLiteral("failed"));
    PosShellController& c = started();

    // The journal row says "failed" beforehand, so "printed" further down can only come from this
    // call.
    const ReceiptPrintOutcome outcome = QCoro::waitFor(c.retryOrReprintDocument(QStringLiteral("doc-1")));
    EXPECT_EQ(outcome, (ReceiptPrintOutcome{true, std::nullopt}))
        << journalOf("doc-1")->lastError.value_or(QString()).toStdString();
    EXPECT_EQ(feedback(), "Bon afgedrukt.");
    EXPECT_EQ(feedbackKind(), "success");
    // The printer receives its data on its own side of the connection, so the test waits for the
    // job before counting. Exactly one job shows that the reprint was not sent twice.
    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_EQ(printer.jobs().size(), 1u);
    EXPECT_EQ(journalOf("doc-1")->status, "printed");
    ASSERT_EQ(state().printJournalEntries().size(), 1);
    EXPECT_EQ(state().printJournalEntries().front().status, "printed");
    EXPECT_FALSE(state().isBusy());
}

TEST_F(PrintManagementTest, ReprintOnAPrinterThatIsDownNamesThePrinter) {
    addTarget("bon", "receipt");
    addDocument("doc-1", "receipt", QStringLiteral("failed"));
    PosShellController& c = started();
    // The printer stops accepting connections only now, with the target and document already in
    // place, so the connection is what fails.
    printer.setMode(Mode::refuse);

    const ReceiptPrintOutcome outcome = QCoro::waitFor(c.retryOrReprintDocument(QStringLiteral("doc-1")));
    // The label is made up of the target's id and its host, which lets the operator see which
    // printer to check.
    EXPECT_EQ(outcome, (ReceiptPrintOutcome{false, QStringLiteral("bon (127.0.0.1)")}));
    EXPECT_EQ(feedback(), "Bon kon niet worden afgedrukt.");
    EXPECT_EQ(feedbackKind(), "error");
    EXPECT_EQ(journalOf("doc-1")->status, "failed");
    EXPECT_EQ(state().printJournalEntries().front().status, "failed");
}

TEST_F(PrintManagementTest, ReprintOfAnUnknownDocumentShowsTheErrorAndHasNoLabel) {
    addTarget("bon", "receipt");
    PosShellController& c = started();
    const ReceiptPrintOutcome outcome = QCoro::waitFor(c.retryOrReprintDocument(QStringLiteral("doc-weg")));
    // No printer label here, since no printer is at fault: the document could not be found, and
    // the check below shows that no connection was tried.
    EXPECT_EQ(outcome, (ReceiptPrintOutcome{false, std::nullopt}));
    EXPECT_FALSE(error().isEmpty());
    EXPECT_EQ(feedbackKind(), "error");
    EXPECT_EQ(printer.connectionCount(), 0);
}

TEST_F(PrintManagementTest, DeletingAJournalEntryKeepsTheDocument) {
    addDocument("doc-1", "receipt", QStringLiteral("failed"));
    addDocument("doc-2", "receipt", QStringLiteral("printed"));
    PosShellController& c = started();
    QCoro::waitFor(c.deletePrintJournalEntry(QStringLiteral("doc-1")));
    // Only the journal row goes. The document itself must stay, as it is what a reprint works
    // from.
    EXPECT_EQ(journalOf("doc-1"), std::nullopt);
    EXPECT_EQ(journalDocumentIds(), QStringList{"doc-2"});
    EXPECT_TRUE(
        db.run([](AppDatabase& d) { return PrintDocumentRepository(d).findById("doc-1").has_value(); }));
    EXPECT_EQ(feedback(), "");
}

TEST_F(PrintManagementTest, ClearingTheBufferRemovesUnprintedRowsAndCountsThem) {
    // The texts cover the singular, the plural and the empty buffer. The last case holds every
    // unprinted status used here, so each of them has to be counted and removed.
    const struct {
        QStringList statuses;
        const char* notice;
    } cases[] = {
        {{}, "Afdrukbuffer was al leeg."},
        {{"failed"}, "Afdrukbuffer geleegd (1 bon)."},
        {{"failed", "pending", "printing"}, "Afdrukbuffer geleegd (3 bonnen)."},
    };
    // A printed row that must survive each round of clearing.
    addDocument("doc-printed", "receipt", QStringLiteral("printed"));
    PosShellController& c = started();
    int n = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.notice);
        // The rows are added behind the controller's back, so the count has to come from the
        // database and not from a list loaded earlier. The number runs on across the cases: the
        // second makes doc-1, the third doc-2 to doc-4.
        for (const QString& status : row.statuses)
            addDocument(QStringLiteral("doc-%1").arg(++n), "receipt", status);
        QCoro::waitFor(c.clearPrintBuffer());
        EXPECT_EQ(feedback(), QString::fromUtf8(row.notice));
        EXPECT_EQ(feedbackKind(), "success");
        // Printed rows and every document stay.
        EXPECT_EQ(journalDocumentIds(), QStringList{"doc-printed"});
    }
    // The last row added, with status "printing", has lost its journal entry but kept its
    // document.
    EXPECT_TRUE(
        db.run([](AppDatabase& d) { return PrintDocumentRepository(d).findById("doc-4").has_value(); }));
}

TEST_F(PrintManagementTest, TestPrintIsRequestedOnTheTargetAndPrinted) {
    addTarget("bon", "receipt");
    PosShellController& c = started();
    QCoro::waitFor(c.runTestPrint(QStringLiteral("bon")));
    EXPECT_EQ(error(), "");
    EXPECT_EQ(feedback(), "Test print aangevraagd.");
    // The feedback speaks of a request, not of a finished print, so the job is waited for
    // separately.
    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_TRUE(printer.jobs().front().contains("Test print OK"));
    // Waiting until the first request is fully handled fixes the count at 1, so a request for the
    // unknown target below would stand out.
    EXPECT_TRUE(waitForHandledPrintRequests(1));

    QCoro::waitFor(c.runTestPrint(QStringLiteral("onbekend")));
    // The command's own message of "print.target_not_configured".
    EXPECT_EQ(error(), "Target not configured for test print.");
    EXPECT_EQ(feedbackKind(), "error");
    EXPECT_EQ(handledPrintRequests.count(), 1);
}

TEST_F(PrintManagementTest, OrderTicketPolicyFollowsTheStoredRouting) {
    PosShellController& c = started();
    // Without a stored row the policy comes from the defaults in the dependencies, including the
    // catch-all target.
    OrderTicketPrintPolicy policy = Access::orderTicketPolicy(c);
    EXPECT_EQ(policy.catchAllTargetId, QStringLiteral("kitchen"));
    EXPECT_EQ(policy.defaultStation, "kitchen");
    EXPECT_EQ(policy.revenueGroupTargets, deps->defaultOrderTicketPrintPolicy.revenueGroupTargets);

    // Stores a routing row that sets neither a catch-all target nor role targets, to see which
    // defaults survive once a row exists.
    db.run([](AppDatabase& d) {
        PrintRoutingSettingEntry row;
        row.id = QStringLiteral("default");
        row.printOrderTicketsOnTableBooking = false;
        row.revenueGroupTargetMapping = Json{{"rev-drinks", "bar-2"}};
        row.printerRoutingMode = QStringLiteral("per_groep");
        row.orderTicketArticleStyle = QStringLiteral("normaal");
        row.orderTicketHighlightStyle = QStringLiteral("geen");
        row.updatedAt = printTime(0);
        PrintRoutingSettingsRepository(d).upsert(row);
    });
    policy = Access::orderTicketPolicy(c);
    EXPECT_FALSE(policy.printOrderTicketsOnTableBooking);
    EXPECT_EQ(policy.printerRoutingMode, "per_groep");
    // The default catch-all "kitchen" is no longer used once a row is stored, and the missing
    // value is taken as none. The default station does remain, so the two must not be treated as
    // one setting.
    EXPECT_EQ(policy.catchAllTargetId, std::nullopt);
    EXPECT_EQ(policy.defaultStation, "kitchen");
    EXPECT_TRUE(policy.printerRoleTargets.empty());
}

} // namespace pos_shell_controller_print_test
