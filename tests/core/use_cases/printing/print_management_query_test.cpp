/*
 * Runs PrintManagementQuery against a temporary database and checks which journal rows it returns,
 * in which order and with which fields. The fixture's add() gives a document and its journal row
 * separate times, because the query limits rows by journal time but reads a window of documents by
 * document time. Further tests hold the list without payloads against the full one, try the
 * filters, and read targets and routing settings.
 */
#include "core/database/app_database.h"
#include "core/repositories/printing/print_document_repository.h"
#include "core/repositories/printing/print_journal_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "core/use_cases/printing/print_management_query.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace print_management_query_test {

using venquil::testing::TempAppDatabase;

namespace {

// A fixed base plus a small offset: only the distances between times matter, so the tests can
// write them as 10 or 300.
QDateTime at(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(1'800'000'000 + seconds);
}

class PrintManagementQueryTest : public ::testing::Test {
protected:
    // A document at `documentTime` and, unless `journalTime` is none, its journal row at that time.
    void add(const QString& id, const QString& type, qint64 documentTime, std::optional<qint64> journalTime,
             const QString& status = QStringLiteral("printed")) {
        db.run([=](AppDatabase& d) {
            PrintDocumentRepository(d).create(
                {id, type, "ref-" + id, R"({"n":")" + id + R"("})", at(documentTime)});
            // The journal row names the document by id, so the document is created first. Only the
            // status "failed" gets an error text, which the first test expects back in the view.
            if (journalTime)
                PrintJournalRepository(d).create(
                    {"j-" + id, id, "hash-" + id, status, 2,
                     status == "failed" ? std::optional<QString>("print.x: kapot") : std::nullopt,
                     at(*journalTime)});
        });
    }
    // Keeps the order, so comparing the ids also checks the sorting.
    std::vector<QString> ids(const std::vector<PrintJournalView>& views) {
        std::vector<QString> out;
        for (const auto& v : views)
            out.push_back(v.documentId);
        return out;
    }
    std::vector<PrintJournalView> journal(std::optional<QString> status, std::optional<QString> type,
                                          int limit) {
        return db.run(
            [=](AppDatabase& d) { return PrintManagementQuery(d).listJournal(status, type, limit); });
    }

    TempAppDatabase db;
};

} // namespace

TEST_F(PrintManagementQueryTest, ViewCarriesTheRowAndItsDocument) {
    // The two times differ on purpose: the view has to carry the journal's 20, not the document's
    // 10.
    add("bon-1", "receipt", 10, 20, "failed");
    const auto views = journal(std::nullopt, std::nullopt, PrintManagementQuery::kDefaultJournalLimit);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views.front(), (PrintJournalView{"bon-1", "receipt", "ref-bon-1", "failed", 2, "print.x: kapot",
                                               at(20), R"({"n":"bon-1"})"}));
}

TEST_F(PrintManagementQueryTest, LimitsTheRowsAndTheDocumentWindow) {
    // Gives d01 to d25 at 10 to 250 seconds, so the ten newest are d25 down to d16.
    for (int i = 1; i <= 25; ++i)
        add(QStringLiteral("d%1").arg(i, 2, 10, QLatin1Char('0')), "receipt", 10 * i, 10 * i);
    auto views = journal(std::nullopt, std::nullopt, 10);
    ASSERT_EQ(views.size(), 10u);
    EXPECT_EQ(views.front().documentId, "d25");
    EXPECT_EQ(views.back().documentId, "d16");

    // The newest journal row belongs to the 21st newest document: with limit 10 (20 documents read) it is
    // left out, with limit 11 (22 documents read) it is shown.
    add("oud", "receipt", 55, 1000);
    // Document time 55 lies between d05 at 50 and d06 at 60, behind 20 newer documents. The ten
    // newest journal rows are now oud and d25 to d17; oud drops out after the limit is applied, so
    // 9 views remain and d16 does not move up.
    views = journal(std::nullopt, std::nullopt, 10);
    EXPECT_EQ(views.size(), 9u);
    EXPECT_EQ(views.front().documentId, "d25");
    views = journal(std::nullopt, std::nullopt, 11);
    // oud now comes along with d25 to d16, which makes 1 + 10 = 11.
    ASSERT_EQ(views.size(), 11u);
    EXPECT_EQ(views.front().documentId, "oud");
}

TEST_F(PrintManagementQueryTest, WithoutPayloadsListsTheSameRowsAndReadsNoPayload) {
    for (int i = 1; i <= 25; ++i)
        add(QStringLiteral("d%1").arg(i, 2, 10, QLatin1Char('0')), "receipt", 10 * i, 10 * i);
    add("oud", "receipt", 55, 1000);
    // Two documents in one second: the later insert is the newer one in both lists.
    add("tegelijk-1", "order_ticket", 300, 300);
    add("tegelijk-2", "order_ticket", 300, 300);
    // Takes a place among the documents read, but has no journal row and so gives no view.
    add("zonder-rij", "receipt", 400, std::nullopt);
    // oud is now the 24th newest document, beyond the 20 and 22 that limits 10 and 11 read, so
    // both lists must leave it out in the same way.
    for (const int limit : {3, 10, 11, 300}) {
        std::vector<PrintJournalView> expected = journal(std::nullopt, std::nullopt, limit);
        for (auto& view : expected)
            view.payloadJson.clear();
        const auto lean = db.run(
            [limit](AppDatabase& d) { return PrintManagementQuery(d).listJournalWithoutPayloads(limit); });
        EXPECT_EQ(lean, expected) << limit;
        // Two empty lists would be equal too, so this keeps the comparison above from passing on
        // nothing.
        EXPECT_FALSE(lean.empty()) << limit;
    }
}

TEST_F(PrintManagementQueryTest, FiltersByStatusAndDocumentType) {
    add("bon-printed", "receipt", 1, 1, "printed");
    add("bon-failed", "receipt", 2, 2, "failed");
    add("ticket-failed", "order_ticket", 3, 3, "failed");
    add("ticket-pending", "order_ticket", 4, 4, "pending");
    add("zonder-rij", "order_ticket", 5, std::nullopt);
    struct Case {
        std::optional<QString> status;
        std::optional<QString> type;
        int limit;
        std::vector<QString> expected;
    };
    // In the last case the two rows taken are ticket-pending and ticket-failed. The status filter
    // leaves one of them, and the older bon-failed is not fetched to fill the gap.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, 300, {"ticket-pending", "ticket-failed", "bon-failed", "bon-printed"}},
        {"", "", 300, {"ticket-pending", "ticket-failed", "bon-failed", "bon-printed"}},
        {"failed", std::nullopt, 300, {"ticket-failed", "bon-failed"}},
        {std::nullopt, "order_ticket", 300, {"ticket-pending", "ticket-failed"}},
        {"failed", "receipt", 300, {"bon-failed"}},
        {"printing", std::nullopt, 300, {}},
        // The limit counts journal rows before the filters.
        {"failed", std::nullopt, 2, {"ticket-failed"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(journal(c.status, c.type, c.limit)), c.expected)
            << c.status.value_or("-").toStdString() << " " << c.type.value_or("-").toStdString() << " "
            << c.limit;
}

TEST_F(PrintManagementQueryTest, ThermalReportJournalKeepsReportDocuments) {
    add("pos", "pos_report", 1, 1);
    add("x", "x_report", 2, 2, "failed");
    add("bon", "receipt", 3, 3);
    add("z", "z_report", 4, 4);
    add("a4", "a4_report", 5, 5);
    // No status is asked for, so the failed x stays. The receipt and the a4_report, which is the
    // newest row, are left out, and the others come newest first.
    const auto views =
        db.run([](AppDatabase& d) { return PrintManagementQuery(d).listThermalReportJournal(); });
    EXPECT_EQ(ids(views), (std::vector<QString>{"z", "x", "pos"}));
}

TEST_F(PrintManagementQueryTest, ListsTargetsByIdAndLoadsTheRoutingSettings) {
    // zz goes in first, so the expected order aa, zz cannot come from the order of insertion.
    db.run([](AppDatabase& d) {
        PrintTargetRepository(d).upsert({"zz", "receipt", "10.0.0.9", 9100, std::nullopt, at(0)});
        PrintTargetRepository(d).upsert({"aa", "order_ticket", "10.0.0.8", 9100, std::nullopt, at(0)});
    });
    // Has to run before the upsert below, as it checks that without a stored row nothing is
    // returned.
    EXPECT_FALSE(db.run([](AppDatabase& d) { return PrintManagementQuery(d).loadRoutingSettings(); }));
    PrintRoutingSettingEntry settings;
    settings.id = "default";
    settings.printOrderTicketsOnTableBooking = true;
    settings.updatedAt = at(5);
    settings.orderTicketArticleStyle = "geen";
    settings.orderTicketHighlightStyle = "geen";
    db.run([settings](AppDatabase& d) { PrintRoutingSettingsRepository(d).upsert(settings); });

    const auto [targets, loaded] = db.run([](AppDatabase& d) {
        PrintManagementQuery query(d);
        return std::pair(query.listTargets(), query.loadRoutingSettings());
    });
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].targetId, "aa");
    EXPECT_EQ(targets[1].targetId, "zz");
    // loaded is an optional, and an empty one is unequal to settings, so this also checks that a
    // row was found.
    EXPECT_EQ(loaded, settings);
}

} // namespace print_management_query_test
