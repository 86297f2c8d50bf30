// Kitchen tickets for screens behind the main register: stored with the command that made them, delivered
// oldest first once a deliverer is installed, kept in order while the main register refuses them.

#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/kitchen/hub_buffer/kds_hub_buffer.h"
#include "services/kds/buffered_kds_hub_postbus.h"
#include "support/temp_database.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

using namespace venquil;

namespace buffered_kds_hub_postbus_test {

using venquil::testing::TempAppDatabase;

namespace {

// The label is the ticket's whole content: the deliverer below reads it back to pick an outcome,
// and the stored text is this object in compact form.
Json kdsTicket(const char* label) {
    return Json{{"label", label}};
}

// The members depend on each other in declaration order: the buffer is built on the database and
// the postbus on both, so they must keep this order to be built and torn down correctly.
class BufferedKdsHubPostbusTest : public ::testing::Test {
protected:
    // As the order-ticket service calls it: inside a database job.
    bool sendInJob(const QString& documentId, const Json& t) {
        // Each ticket goes to screen "k2", so the tests compare the order within one screen. The
        // result is handed on as it is; false does not mean lost, as tickets that wait in the
        // buffer give it too.
        return db.run([&](AppDatabase&) { return postbus.verstuur(documentId, "k2", t); });
    }
    std::vector<KdsBewaardeBon> stored() {
        return db.run([&](AppDatabase&) { return buffer.lijst(); });
    }

    TempAppDatabase db;
    KdsHubBuffer buffer{db.database()};
    // The short interval lets several timer retries fit in the five seconds that qWaitFor allows
    // by default.
    BufferedKdsHubPostbus postbus{db.database(), buffer, std::chrono::milliseconds(30)};
    std::vector<QString> delivered;
    bool mainRegisterTakes = true;
    // The status the main register refuses a ticket with, per label; none: it is not reached.
    std::map<QString, int> refusedWith;

    // The outcome is looked up at each call, so a test can change mainRegisterTakes or refusedWith
    // after the deliverer is installed. The coroutine uses the fixture through this, so the
    // fixture has to outlive every delivery.
    BufferedKdsHubPostbus::Bezorger deliverer() {
        return [this](QString schermKey, QString documentId, Json t) -> QCoro::Task<KdsHubAflevering> {
            const QString label = t.value("label", QString());
            // A failure without a status stands for a main register that was not reached; it comes
            // before the per-label refusals.
            if (!mainRegisterTakes)
                co_return KdsHubAflevering::mislukt();
            // find leaves the map untouched for a label that is not listed; operator[] would add
            // it with status 0.
            if (const auto refused = refusedWith.find(label); refused != refusedWith.end())
                co_return KdsHubAflevering::mislukt(refused->second);
            // Recorded on success alone, so the list shows what was taken and in which order, not
            // how often it was tried.
            delivered.push_back(schermKey + ":" + documentId + ":" + label);
            co_return KdsHubAflevering::gelukt();
        };
    }
};

} // namespace

TEST_F(BufferedKdsHubPostbusTest, WithoutDelivererTicketsWaitAndAreCounted) {
    QSignalSpy counted(&postbus, &BufferedKdsHubPostbus::wachtendChanged);
    EXPECT_FALSE(sendInJob("fwd-1", kdsTicket("Tafel 4")));
    // Same document and screen as the line before: the first ticket stays and this one is dropped.
    // Three sends therefore give two rows, and row 0 still reads "Tafel 4".
    EXPECT_FALSE(sendInJob("fwd-1", kdsTicket("dubbel")));
    EXPECT_FALSE(sendInJob("fwd-2", kdsTicket("Tafel 5")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return postbus.wachtend() == 2; }));
    EXPECT_TRUE(postbus.isRetryScheduled());
    const auto rows = stored();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (KdsBewaardeBon{"fwd-1", "k2", R"({"label":"Tafel 4"})"}));
    EXPECT_EQ(rows[1].documentId, "fwd-2");
}

TEST_F(BufferedKdsHubPostbusTest, TicketOfARolledBackCommandIsNotKept) {
    EXPECT_THROW(db.run([&](AppDatabase& d) {
        // The throw comes after verstuur, inside the transaction, so the rollback has to take the
        // stored ticket with it. The exception must also travel out through db.run for
        // EXPECT_THROW to see it.
        d.connection().transaction([&] {
            postbus.verstuur("fwd-weg", "k2", kdsTicket("weg"));
            throw std::runtime_error("command failed");
        });
    }),
                 std::runtime_error);
    // A ticket sent afterwards shows that the postbus still stores after a rollback, and makes the
    // single row below telling.
    EXPECT_FALSE(sendInJob("fwd-na", kdsTicket("na")));
    const auto rows = stored();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].documentId, "fwd-na");
}

TEST_F(BufferedKdsHubPostbusTest, DeliversOldestFirstAndKeepsTheOrderWhileTheMainRegisterRefuses) {
    sendInJob("fwd-1", kdsTicket("eerste"));
    sendInJob("fwd-2", kdsTicket("tweede"));
    // Put straight into the buffer, because verstuur takes Json and could not produce unparsable
    // text. It lands third, between two good tickets.
    db.run([&](AppDatabase&) { buffer.zet("fwd-3", "k2", "{kapot"); });
    sendInJob("fwd-4", kdsTicket("vierde"));
    // Three sends and one direct row make 4, so the count follows what is stored, not what went
    // through verstuur.
    ASSERT_TRUE(QTest::qWaitFor([&] { return postbus.wachtend() == 4; }));

    // Set before the deliverer is installed, so no ticket can slip out in between.
    mainRegisterTakes = false;
    postbus.setBezorger(deliverer());
    QCoro::waitFor(postbus.probeerOpnieuw());
    EXPECT_TRUE(delivered.empty());
    // The unreadable third row is still counted too: while the oldest ticket is refused, the ones
    // behind it are left alone.
    EXPECT_EQ(postbus.wachtend(), 4);
    EXPECT_TRUE(postbus.isRetryScheduled());

    // The main register is back: the timer delivers everything in storing order; an unreadable ticket
    // is dropped.
    mainRegisterTakes = true;
    // Nothing calls probeerOpnieuw here, so the scheduled retry has to do the work.
    ASSERT_TRUE(QTest::qWaitFor([&] { return postbus.wachtend() == 0; }));
    EXPECT_EQ(delivered, (std::vector<QString>{"k2:fwd-1:eerste", "k2:fwd-2:tweede", "k2:fwd-4:vierde"}));
    EXPECT_TRUE(stored().empty());
    EXPECT_FALSE(postbus.isRetryScheduled());

    // With a deliverer a new ticket goes through right after its job.
    sendInJob("fwd-5", kdsTicket("vijfde"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.size() == 4; }));
    EXPECT_EQ(delivered.back(), "k2:fwd-5:vijfde");
}

TEST_F(BufferedKdsHubPostbusTest, TicketsStoredBeforeARestartAreCountedAndSent) {
    sendInJob("fwd-1", kdsTicket("van gisteren"));
    // A second buffer and postbus on the same database play the restarted program. The first
    // postbus never gets a deliverer, so it cannot send the row itself.
    KdsHubBuffer laterBuffer(db.database());
    BufferedKdsHubPostbus later(db.database(), laterBuffer);
    later.setBezorger(deliverer());
    // Waiting for the whole recovery run lets the list and the count be checked at once, without
    // another wait.
    QCoro::waitFor(later.herstel());
    EXPECT_EQ(delivered, (std::vector<QString>{"k2:fwd-1:van gisteren"}));
    EXPECT_EQ(later.wachtend(), 0);
}

TEST_F(BufferedKdsHubPostbusTest, ATicketRefusedForGoodIsSetAsideAfterFiveTriesAndTheOperatorIsTold) {
    QSignalSpy told(&postbus, &BufferedKdsHubPostbus::meldingVoorOperator);
    // 422 counts as refused for good and 503 as passing, which decides whether the tries lead to
    // setting aside.
    refusedWith = {{"kapot", 422}, {"later", 503}};
    postbus.setBezorger(deliverer());
    sendInJob("fwd-1", kdsTicket("kapot"));
    sendInJob("fwd-2", kdsTicket("daarna"));
    // Four refusals hold up the ticket behind it; the fifth sets it aside and the next goes through.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.size() == 1; }));
    EXPECT_EQ(delivered[0], "k2:fwd-2:daarna");
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0][0].toString(),
              "Een keukenbon voor scherm k2 is 5 keer geweigerd door de hoofdkassa "
              "(status 422) en apart gezet. Geef de bestelling zo nodig mondeling door "
              "aan de keuken.");
    // Set-aside tickets are kept and can be read apart from the waiting ones, which lijst returns.
    const auto setAside = db.run([&](AppDatabase&) { return buffer.opzijGezet(); });
    ASSERT_EQ(setAside.size(), 1u);
    EXPECT_EQ(setAside[0].documentId, "fwd-1");
    EXPECT_TRUE(stored().empty());

    // A refusal that may pass later keeps the ticket waiting however often it comes.
    sendInJob("fwd-3", kdsTicket("later"));
    // Eight runs are more than the five that set the 422 ticket aside, so a limit that also
    // counted 503 would show here.
    for (int run = 0; run < 8; ++run)
        QCoro::waitFor(postbus.probeerOpnieuw());
    EXPECT_EQ(stored().size(), 1u);
    EXPECT_EQ(told.size(), 1);
}

TEST_F(BufferedKdsHubPostbusTest, ATicketThatCannotBeStoredIsToldToTheOperator) {
    // The view takes the buffer's name before a ticket is stored and has no column but x, so
    // storing the ticket fails.
    db.run([](AppDatabase& d) { d.connection().exec("CREATE VIEW kds_hub_buffer AS SELECT 1 AS x"); });
    QSignalSpy told(&postbus, &BufferedKdsHubPostbus::meldingVoorOperator);
    // False is also the answer for a ticket that was stored and waits, so the signal is what tells
    // the two apart.
    EXPECT_FALSE(sendInJob("fwd-1", kdsTicket("Tafel 4")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.size() == 1; }));
    EXPECT_EQ(told[0][0].toString(),
              "Een keukenbon voor scherm k2 kon niet worden bewaard en is niet naar de "
              "keuken gegaan. Geef de bestelling mondeling door en meld dit aan de "
              "beheerder.");
}

TEST(KdsHubAfleveringTest, OnlyLastingClientErrorsCountAsRefusedForGood) {
    for (const int status : {400, 403, 404, 413, 422})
        EXPECT_TRUE(KdsHubAflevering::mislukt(status).isBlijvendGeweigerd()) << status;
    // 408, 409, 425 and 429 are client errors as well, but may pass on a later try, so they are
    // grouped with the server errors.
    for (const int status : {408, 409, 425, 429, 500, 503})
        EXPECT_FALSE(KdsHubAflevering::mislukt(status).isBlijvendGeweigerd()) << status;
    // No status means not reached, so an outage of the main register does not get tickets set
    // aside.
    EXPECT_FALSE(KdsHubAflevering::mislukt().isBlijvendGeweigerd());
    EXPECT_FALSE(KdsHubAflevering::gelukt().isBlijvendGeweigerd());
}

} // namespace buffered_kds_hub_postbus_test
