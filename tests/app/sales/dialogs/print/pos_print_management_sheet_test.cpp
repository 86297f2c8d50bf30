/*
 * Exercises the print management list from its text rules up to the sheet on the screen. The rule
 * tests call plain functions on rows built in memory; the other tests store print jobs in the
 * example shop's database and run over a real page and controller. A reprint travels from the
 * model or a clicked button through the controller to a fake printer on loopback, and its result
 * comes back as feedback text and a changed row. Because that path is asynchronous, the tests wait
 * for the printer, then for the controller to be idle, and then for the list to follow.
 */
#include "app/sales/sales_page_fixture.h"

#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/dialogs/print/print_management_model.h"
#include "app/sales/page/pos_page_dialogs.h"
#include "core/repositories/printing/print_document_enqueue.h"
#include "core/repositories/printing/print_document_repository.h"
#include "core/repositories/printing/print_journal_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "support/fake_escpos_printer.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QVariantMap>

namespace pos_print_management_sheet_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::QmlScreenHarness;

// Only id and status vary, since the counting and filtering rules under test tell these rows apart
// by status alone.
PosPrintJournalView journalRow(const char* id, const char* status) {
    return PosPrintJournalView{QString::fromLatin1(id),
                               QStringLiteral("receipt"),
                               QStringLiteral("ref"),
                               QString::fromLatin1(status),
                               1,
                               std::nullopt};
}

TEST(PrintManagementRules, LabelsErrorsReferencesAndCounts) {
    // The last pair maps to itself: a type without a label of its own is shown by its stored name.
    const std::pair<const char*, const char*> labels[] = {
        {"receipt", "Kassabon"},   {"bill", "Rekening (tafel)"}, {"online_order_ticket", "Online bestelbon"},
        {"z_report", "Z-rapport"}, {"test", "Testprint"},        {"label_sticker", "label_sticker"},
    };
    for (const auto& [type, label] : labels)
        EXPECT_EQ(printDocumentTypeLabel(type), QString::fromUtf8(label));

    // A stored error may be a bare code or a code followed by details, so both forms appear here.
    // The socket text gets the same wording as the missing adapter, without its address and port,
    // and a text that matches no rule, such as "Papier op", is shown unchanged.
    const std::pair<const char*, const char*> errors[] = {
        {"print.target_not_configured: receipt",
         "Printer target niet geconfigureerd (sla printerinstellingen opnieuw op)."},
        {"print.target_ambiguous: Multiple targets configured for receipt",
         "Meerdere printers voor dit type — sla printerinstellingen opnieuw op."},
        {"print.hash_mismatch", "Hash mismatch — inconsistente data."},
        {"print.adapter_not_found", "Printer niet bereikbaar."},
        {"SocketException: Connection refused (address = 10.0.0.9, port = 9100)", "Printer niet bereikbaar."},
        {"Papier op", "Papier op"},
    };
    // Streaming the stored text names the failing pair, which the loop would otherwise hide.
    for (const auto& [stored, shown] : errors)
        EXPECT_EQ(printFriendlyError(QString::fromUtf8(stored)), QString::fromUtf8(shown)) << stored;

    // The short form is the first 12 characters, hyphens included: 8 + 1 + 3 gives "0b5e8a52-6d1".
    // The next line holds the boundary, as a reference of exactly 12 characters stays whole.
    EXPECT_EQ(printShortReference("0b5e8a52-6d1f-4c2e-9a43-7f1d2c3b4a5e"), "0b5e8a52-6d1");
    EXPECT_EQ(printShortReference("123456789012"), "123456789012");

    // Two failed, three pending, one printed and one printing: seven rows, of which five are open.
    const QList<PosPrintJournalView> mixed{journalRow("a", "failed"),  journalRow("b", "failed"),
                                           journalRow("c", "pending"), journalRow("d", "pending"),
                                           journalRow("e", "pending"), journalRow("f", "printed"),
                                           journalRow("g", "printing")};
    // Printed and printing rows are in neither number. A count of zero drops out together with its
    // separator, so the line can be empty or hold one part, as the next two checks show.
    EXPECT_EQ(printCountLine(printJournalCounts(mixed)), "2 mislukt · 3 wachtend");
    EXPECT_EQ(printCountLine(printJournalCounts({journalRow("g", "printing")})), "");
    EXPECT_EQ(printCountLine(printJournalCounts({journalRow("c", "pending")})), "1 wachtend");
    // False gives the open rows, 2 failed + 3 pending = 5, and leaves out the printing row as well
    // as the printed one. True gives all 7.
    EXPECT_EQ(printShownRows(mixed, false).size(), 5);
    EXPECT_EQ(printShownRows(mixed, true).size(), 7);
}

// The example shop with a receipt printer on loopback and stored print jobs, a page over its session and
// the print management sheet's model.
class PrintManagementPage : public ::testing::Test {
protected:
    void SetUp() override {
        reg.initialize();
        // Host and port are copied to locals so that the lambda captures plain values and not the
        // fixture itself.
        const QString host = printer.host();
        const qint64 port = printer.port();
        // Receipts are routed to the fake printer's own host and port, so a reprint in these tests
        // makes a real connection that waitForJobs can observe.
        reg.db.run([=](AppDatabase& d) {
            PrintTargetRepository(d).upsert({QStringLiteral("bon"), QStringLiteral("receipt"), host, port,
                                             std::nullopt, QDateTime::currentDateTimeUtc()});
        });
        page = std::make_unique<PosShellPageState>(*reg.session, false);
    }

    // Writes a job straight to the database, past the controller, so a list that is already loaded
    // does not know about it until a refresh. An empty reference becomes "ref-" plus the id, and
    // the minute places the job on a fixed day: 3 gives 12:03 UTC.
    void addJob(const QString& id, const QString& status, const QString& reference = QString(),
                const std::optional<QString>& error = std::nullopt, int minute = 1) {
        const QString payload = QStringLiteral(R"({"lines":[],"totals":{}})");
        const QDateTime at(QDate(2026, 3, 14), QTime(12, minute), Qt::UTC);
        reg.db.run([=](AppDatabase& d) {
            PrintDocumentRepository(d).create(
                {id, QStringLiteral("receipt"), reference.isEmpty() ? "ref-" + id : reference, payload, at});
            // The journal row names the document created just before it, and its hash is taken
            // from the same payload string, so document and journal agree when the job is
            // reprinted.
            PrintJournalRepository(d).create(
                {"pj-" + id, id, printPayloadHash(payload), status, 1, error, at});
        });
    }
    const PosShellState& state() { return reg.controller().state(); }
    QString feedback() { return state().feedbackMessage().value_or(QString()); }
    QString noticeText() const { return page->lastNotice() ? page->lastNotice()->text : QString(); }
    // Returns the result of the wait, so callers assert it before they read feedback or rows.
    bool settled() {
        return reg.waitUntil([&] { return !state().isBusy(); });
    }
    // An id that is not listed gives an empty map, whose values read as "" and false. The tests
    // therefore expect true or non-empty values from a row, which a missing row cannot meet.
    QVariantMap rowOf(const PrintManagementModel& model, const QString& id) {
        for (const QVariant& row : model.rows())
            if (row.toMap().value("documentId").toString() == id)
                return row.toMap();
        return {};
    }

    // Members are destroyed in reverse order: the page goes first, while the register whose
    // session it uses still exists.
    SalesRegister reg;
    venquil::testing::FakeEscPosPrinter printer;
    std::unique_ptr<PosShellPageState> page;
};

TEST_F(PrintManagementPage, TheModelShowsOpenRowsCountsAndTheButtonsByPermission) {
    addJob("doc-failed", "failed", "0b5e8a52-6d1f-4c2e-9a43-7f1d2c3b4a5e",
           QStringLiteral("print.target_ambiguous: Multiple targets"), 3);
    addJob("doc-wait", "pending", QString(), std::nullopt, 2);
    addJob("doc-done", "printed", QString(), std::nullopt, 1);
    reg.signIn();
    // The jobs bypassed the controller, so its list is loaded here before the model reads it.
    QCoro::waitFor(reg.controller().refreshPrintManagement());

    PrintManagementModel model;
    model.setPage(page.get());
    EXPECT_EQ(model.countLine(), "1 mislukt · 1 wachtend");
    EXPECT_TRUE(model.canManageDevices());
    EXPECT_TRUE(model.showBufferClear());
    EXPECT_EQ(model.toggleLabel(), "Toon alles");
    // The printed job is held back until all rows are asked for.
    ASSERT_EQ(model.rowCount(), 2);
    const QVariantMap failed = rowOf(model, "doc-failed");
    EXPECT_EQ(failed.value("typeLabel").toString(), "Kassabon");
    EXPECT_EQ(failed.value("detailText").toString(), "ref: 0b5e8a52-6d1  ·  pogingen: 1");
    EXPECT_EQ(failed.value("errorText").toString(),
              "Meerdere printers voor dit type — sla printerinstellingen opnieuw op.");
    EXPECT_EQ(failed.value("statusTone").toString(), "error");
    EXPECT_TRUE(failed.value("showPrint").toBool());
    EXPECT_EQ(failed.value("printTooltip").toString(), "Opnieuw proberen");
    EXPECT_EQ(failed.value("printKey").toString(), "reprint-doc-failed");
    EXPECT_EQ(failed.value("deleteKey").toString(), "delete-journal-doc-failed");
    // A job that waits without reaching a printer can be sent again.
    EXPECT_TRUE(rowOf(model, "doc-wait").value("showPrint").toBool());
    EXPECT_EQ(rowOf(model, "doc-wait").value("printTooltip").toString(), "Opnieuw proberen");
    EXPECT_EQ(rowOf(model, "doc-wait").value("statusTone").toString(), "tertiary");
    model.reprint(QStringLiteral("doc-wait"));
    // The job reaches the printer before the controller has finished with it, so the test waits
    // for the printer first, then for the idle state, and only then reads the feedback.
    ASSERT_TRUE(printer.waitForJobs(1));
    ASSERT_TRUE(settled());
    EXPECT_EQ(feedback(), "Bon afgedrukt.");
    // The reprinted job is no longer open, which leaves only doc-failed.
    ASSERT_TRUE(reg.waitUntil([&] { return model.rowCount() == 1; }));

    model.toggleToonAlles();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.toggleLabel(), "Toon openstaand");
    // A job that was already printed offers a reprint, where an open one offers another try.
    EXPECT_EQ(rowOf(model, "doc-done").value("printTooltip").toString(), "Herdruk");

    // Without the device-management permission: no "Buffer legen" and no removing, even with failed jobs;
    // the operations refuse too.
    reg.signOut();
    reg.signIn(venquil::sales_page_fixture::kCashierPin);
    // The model follows the change of operator through the page, so the new permission is waited
    // for.
    ASSERT_TRUE(reg.waitUntil([&] { return !model.canManageDevices(); }));
    EXPECT_FALSE(model.showBufferClear());
    model.remove("doc-failed");
    page->_clearPrintBuffer();
    EXPECT_EQ(noticeText(), "Geen toegang");
    // The refusal comes before the confirmation question, not after it.
    EXPECT_FALSE(page->pageDialogs().questionOpen());
    // Reading the list again proves that all three stored rows survived, and not merely that an
    // old list was still in memory.
    QCoro::waitFor(reg.controller().refreshPrintManagement());
    EXPECT_EQ(state().printJournalEntries().size(), 3);
}

TEST_F(PrintManagementPage, AnEmptyListSaysSoForOpenAndForAllRows) {
    reg.signIn();
    PrintManagementModel model;
    model.setPage(page.get());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.emptyText(), "Geen openstaande afdrukopdrachten.");
    EXPECT_EQ(model.countLine(), "");
    // The same sign-in shows the button when jobs are open, so here it is the empty list that
    // hides it.
    EXPECT_FALSE(model.showBufferClear());
    model.setToonAlles(true);
    EXPECT_EQ(model.emptyText(), "Geen afdrukopdrachten.");
}

// SetUp signs nobody in, so the page answers with a notice instead of the sheet.
TEST_F(PrintManagementPage, WithoutAnOperatorTheSheetDoesNotOpen) {
    page->_openPrintManagement();
    EXPECT_FALSE(page->pageDialogs().printManagementOpen());
    EXPECT_EQ(noticeText(), "Meld een gebruiker aan om Venquil te gebruiken.");
}

// The page is a required property, so it has to be handed over when the item is created;
// loadInline gets it in its property map.
const QByteArray kLayerSource = "import QtQuick\nimport Venquil.Sales\nItem {\n"
                                "    required property PosShellPageState thePage\n"
                                "    PosDialogsLayer { page: thePage; anchors.fill: parent }\n}\n";

TEST_F(PrintManagementPage, TheSheetReprintsOnThePrinterRemovesAndEmptiesTheBuffer) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    addJob("doc-bon", "failed", QString(), QStringLiteral("SocketException: Connection refused"), 3);
    addJob("doc-wacht", "pending", QString(), std::nullopt, 2);
    addJob("doc-oud", "printed", QString(), std::nullopt, 1);
    reg.signIn();
    QmlScreenHarness screen(QSize(1280, 800));
    ASSERT_TRUE(
        screen.loadInline(kLayerSource, {{QStringLiteral("thePage"), QVariant::fromValue(page.get())}}))
        << screen.errors().toStdString();

    page->_openPrintManagement();
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("print-management-sheet"); }));
    EXPECT_EQ(page->modalDepth(), 1);
    // The sheet can be visible before its rows are, so the first row is waited for separately.
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("reprint-doc-bon"); }));
    EXPECT_EQ(screen.property("print-management-counts", "text").toString(), "1 mislukt · 1 wachtend");
    EXPECT_EQ(screen.property("print-journal-error-doc-bon", "text").toString(), "Printer niet bereikbaar.");
    EXPECT_TRUE(screen.waitFor([&] { return screen.isShown("reprint-doc-wacht"); }));
    // Checked only after the other rows have appeared, because an empty list would pass as well.
    EXPECT_FALSE(screen.isShown("reprint-doc-oud"));
    screen.settle();
    screen.saveScreenshot(QStringLiteral("print_management_open"));

    // The failed receipt printed again on the printer: its row changes while the sheet is open.
    ASSERT_TRUE(screen.click("reprint-doc-bon"));
    ASSERT_TRUE(printer.waitForJobs(1));
    ASSERT_TRUE(settled());
    EXPECT_EQ(feedback(), "Bon afgedrukt.");
    // The printed row leaves the open list, which also takes "1 mislukt" out of the count line.
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown("reprint-doc-bon"); }));
    EXPECT_EQ(screen.property("print-management-counts", "text").toString(), "1 wachtend");

    // "Toon alles" lists the printed ones with their reprint button; a row is removed from the list.
    ASSERT_TRUE(screen.click("print-management-toggle"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("reprint-doc-oud"); }));
    EXPECT_EQ(screen.property("print-management-toggle", "text").toString(), "Toon openstaand");
    screen.settle();
    screen.saveScreenshot(QStringLiteral("print_management_all"));
    ASSERT_TRUE(screen.click("delete-journal-doc-oud"));
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown("delete-journal-doc-oud"); }));

    // "Buffer legen" asks; cancelling keeps the waiting job, confirming removes it.
    ASSERT_TRUE(screen.click("print-buffer-clear"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("print-buffer-clear-confirm"); }));
    EXPECT_EQ(screen.property("pos-page-question-title", "text").toString(), "Afdrukbuffer legen?");
    screen.settle();
    screen.saveScreenshot(QStringLiteral("print_management_clear_confirm"));
    ASSERT_TRUE(screen.click("print-buffer-clear-dialog-cancel"));
    // Waiting for the question to close keeps the next click from landing on a dialog that is
    // still open.
    ASSERT_TRUE(screen.waitFor([&] { return !page->pageDialogs().questionOpen(); }));
    EXPECT_TRUE(screen.isShown("delete-journal-doc-wacht"));
    ASSERT_TRUE(screen.click("print-buffer-clear"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("print-buffer-clear-confirm"); }));
    ASSERT_TRUE(screen.click("print-buffer-clear-confirm"));
    // One receipt is counted: doc-bon has been printed meanwhile and doc-oud was removed, so only
    // doc-wacht was still waiting.
    ASSERT_TRUE(reg.waitUntil([&] { return feedback() == "Afdrukbuffer geleegd (1 bon)."; }));
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown("delete-journal-doc-wacht"); }));
    // With no open job left the button goes too, although all rows are still being listed.
    EXPECT_FALSE(screen.isShown("print-buffer-clear"));

    page->pageDialogs().closePrintManagement();
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown("print-management-sheet"); }));
    EXPECT_EQ(page->modalDepth(), 0);
    // Checked last, so that QML errors from every step above are included.
    EXPECT_TRUE(screen.errors().isEmpty()) << screen.errors().toStdString();
}

} // namespace pos_print_management_sheet_test
