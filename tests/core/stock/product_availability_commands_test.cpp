// Reporting a product's availability and putting a location back in stock: the checks, what is stored and
// the audit trail, through the command bus.

#include "core/audit/audit_repository.h"
#include "core/database/app_database.h"
#include "core/repositories/catalogue/product_availability_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/stock/product_availability_commands.h"
#include "support/command_fixtures.h"
#include "support/sales_fixtures.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace product_availability_commands_test {

using venquil::testing::auditEventsOf;
using venquil::testing::Bus;
using venquil::testing::metadataFor;
using venquil::testing::TempAppDatabase;

namespace {

// 1,800,000,000 seconds after the epoch is 15 January 2027, 08:00 UTC. This time feeds the
// repository's clock; the audit events take theirs from the command's metadata.
QDateTime availabilityNow() {
    return QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
}

// Tenant, location and actor name are fixed, so a case varies only what it is about. Leaving out
// the count means "not counted", which the checks treat differently from a count of 0.
ReportProductAvailabilityCommand reportOf(const QString& commandId, const QString& productId,
                                          ProductAvailabilityStatus status,
                                          std::optional<qint64> count = std::nullopt) {
    return ReportProductAvailabilityCommand{
        metadataFor(commandId), QStringLiteral("tenant-1"), QStringLiteral("loc-1"), productId, status, count,
        QStringLiteral("Anna")};
}

// Each helper builds its bus, repositories and executor anew inside one database run. What carries
// over between two calls is therefore only the database, the clock and the id source held by the
// fixture.
class ProductAvailabilityCommandsTest : public ::testing::Test {
protected:
    // Sends the command through the bus instead of calling the executor directly, so the
    // transaction and the check on repeated command ids are part of what is tested.
    CommandResult<ProductAvailabilityEntry> report(const ReportProductAvailabilityCommand& command) {
        return db.run([&](AppDatabase& d) {
            Bus bus(d);
            ProductAvailabilityRepository store(d, ids, clock);
            AuditRepository audit(d);
            ReportProductAvailabilityCommandExecutor executor(store, audit, ids);
            // Because idempotency is required, every command in one test needs its own id; a
            // reused one is refused before it can show anything about stock.
            return bus.handler.run(command, executor, {.runInTransaction = true, .requireIdempotency = true});
        });
    }
    // Shares the command ids of report, since both go through the same database. That is why the
    // reset ids in the tests read "cmd-r1" and not "cmd-1".
    CommandResult<int> reset(const QString& commandId, const QString& locationId = QStringLiteral("loc-1")) {
        return db.run([&](AppDatabase& d) {
            Bus bus(d);
            ProductAvailabilityRepository store(d, ids, clock);
            AuditRepository audit(d);
            ResetProductAvailabilityCommandExecutor executor(store, audit, ids);
            const ResetProductAvailabilityCommand command{metadataFor(commandId), QStringLiteral("tenant-1"),
                                                          locationId, QStringLiteral("Anna")};
            return bus.handler.run(command, executor, {.runInTransaction = true, .requireIdempotency = true});
        });
    }
    // Reads in a run of its own after the command has ended, so it shows what was really kept. An
    // empty result means the product has no row, which stands for in stock.
    std::optional<ProductAvailabilityEntry> stored(const char* productId) {
        return db.run([&](AppDatabase& d) {
            return ProductAvailabilityRepository(d, ids, clock)
                .findByProduct(QStringLiteral("tenant-1"), QStringLiteral("loc-1"),
                               QString::fromLatin1(productId));
        });
    }
    std::vector<venquil::testing::StoredAuditEvent> audit() {
        return db.run([](AppDatabase& d) { return auditEventsOf(d); });
    }

    TempAppDatabase db;
    FixedClock clock{availabilityNow()};
    // Kept in the fixture and not in the helpers, so the sequence goes on from one command to the
    // next and does not start over for each executor.
    SequenceIdSource ids{QStringLiteral("id")};
};

} // namespace

TEST_F(ProductAvailabilityCommandsTest, RefusesBadInputWithItsCodeAndTextAndTouchesNothing) {
    struct Case {
        const char* name;
        ReportProductAvailabilityCommand command;
        const char* code;
        const char* message;
    };
    // reportOf always fills in "loc-1", so the blank location has to be put in afterwards.
    ReportProductAvailabilityCommand noLocation =
        reportOf("c1", "p-cola", ProductAvailabilityStatus::soldOut);
    noLocation.locationId = QStringLiteral("   ");
    // Together with the next test these cases mark the range for a low count: 0 and -3 are refused
    // as missing, 100000 as too high, while 99999 is still taken.
    const Case cases[] = {
        {"blank location", noLocation, "product_availability.location_required",
         "Een voorraadstand hoort altijd bij een locatie."},
        {"blank product", reportOf("c2", " ", ProductAvailabilityStatus::soldOut),
         "product_availability.product_required", "Geen artikel gekozen."},
        {"low with 0", reportOf("c3", "p-cola", ProductAvailabilityStatus::low, 0),
         "product_availability.count_required", "Vul in hoeveel er nog zijn (meer dan nul)."},
        {"low with -3", reportOf("c4", "p-cola", ProductAvailabilityStatus::low, -3),
         "product_availability.count_required", "Vul in hoeveel er nog zijn (meer dan nul)."},
        {"low with 100000", reportOf("c5", "p-cola", ProductAvailabilityStatus::low, 100000),
         "product_availability.count_too_high", "Dat aantal is te hoog."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = report(c.command);
        // Stops the test here on an unexpected success, because the next lines read the error,
        // which only a failed result has.
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.error().code, QString::fromLatin1(c.code));
        EXPECT_EQ(result.error().message, QString::fromUtf8(c.message));
    }
    // The empty audit trail covers all five cases at once: a refused command leaves no row and no
    // event.
    EXPECT_FALSE(stored("p-cola"));
    EXPECT_TRUE(audit().empty());

    const auto resetRefused = reset(QStringLiteral("c6"), QStringLiteral("  "));
    ASSERT_TRUE(resetRefused.isFailure());
    EXPECT_EQ(resetRefused.error().code, QStringLiteral("product_availability.location_required"));
    EXPECT_TRUE(audit().empty());
}

TEST_F(ProductAvailabilityCommandsTest, StoresTheReportAndAuditsItInKeyOrder) {
    const auto first = report(reportOf("cmd-1", "p-cola", ProductAvailabilityStatus::low, 4));
    ASSERT_TRUE(first.isSuccess());
    // 99999 is the highest count that is accepted, one below the refused 100000.
    const auto second = report(reportOf("cmd-2", "p-cola", ProductAvailabilityStatus::low, 99999));
    ASSERT_TRUE(second.isSuccess());
    // The same row, one version up; the actor is stored.
    EXPECT_EQ(second.value().id, first.value().id);
    EXPECT_EQ(second.value().version, first.value().version + 1);
    EXPECT_EQ(second.value().remainingCount, std::optional<qint64>(99999));
    EXPECT_EQ(stored("p-cola")->updatedByName, std::optional<QString>(QStringLiteral("Anna")));
    // The command itself carries only the name "Anna"; the user id comes from its metadata.
    EXPECT_EQ(stored("p-cola")->updatedByUserId, std::optional<QString>(QStringLiteral("user-1")));

    // Sold out keeps a count only when it is 0; in stock for a product without a row stores nothing.
    ASSERT_TRUE(report(reportOf("cmd-3", "p-bier", ProductAvailabilityStatus::soldOut, 5)).isSuccess());
    // The 5 that was sent is dropped, as a sold-out product with units left would contradict
    // itself.
    EXPECT_EQ(stored("p-bier")->remainingCount, std::nullopt);
    ASSERT_TRUE(report(reportOf("cmd-4", "p-wijn", ProductAvailabilityStatus::soldOut, 0)).isSuccess());
    EXPECT_EQ(stored("p-wijn")->remainingCount, std::optional<qint64>(0));
    const auto inStock = report(reportOf("cmd-5", "p-thee", ProductAvailabilityStatus::inStock));
    ASSERT_TRUE(inStock.isSuccess());
    EXPECT_EQ(inStock.value().status, ProductAvailabilityStatus::inStock);
    // Version 0 tells that the returned entry has no stored row behind it. The caller still gets a
    // full entry with the status it asked for.
    EXPECT_EQ(inStock.value().version, 0);
    EXPECT_FALSE(stored("p-thee"));
    // Low without a count is taken: nearly out, not counted.
    ASSERT_TRUE(report(reportOf("cmd-6", "p-thee", ProductAvailabilityStatus::low)).isSuccess());
    // No count is fine for low, while an explicit 0 is refused in the test above.
    EXPECT_EQ(stored("p-thee")->remainingCount, std::nullopt);

    // The same command id a second time is refused by the bus.
    EXPECT_TRUE(report(reportOf("cmd-1", "p-cola", ProductAvailabilityStatus::soldOut)).isFailure());

    // One event for each of cmd-1 to cmd-6, in that order, so events[n] belongs to cmd-(n+1). The
    // refused repeat of cmd-1 adds none.
    const auto events = audit();
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].type, "product_availability.reported");
    EXPECT_EQ(events[0].actorId, std::optional<QString>(QStringLiteral("user-1")));
    // The event's time is the moment the command was created, not the fixture's clock. The id
    // passed to metadataFor does not matter for this.
    EXPECT_EQ(events[0].occurredAt, metadataFor(QStringLiteral("x")).createdAt);
    // Compared as dumped text below, so the order of these keys is part of the expectation; moving
    // one here breaks the test.
    const Json expected = {
        {"entityType", "product_availability"},
        {"entityId", first.value().id.toStdString()},
        {"commandId", "cmd-2"},
        {"sourceDeviceId", "device-1"},
        {"snapshot",
         {{"productId", "p-cola"}, {"locationId", "loc-1"}, {"status", "low"}, {"remainingCount", 99999}}}};
    // This is the event of cmd-2, yet the entity id is taken from the first result: both reports
    // concern the same row.
    EXPECT_EQ(events[1].payload.dump(), expected.dump());
    EXPECT_EQ(events[2].payload["snapshot"]["status"], "sold_out");
    // The snapshot shows what was stored, not what was sent: the 5 of cmd-3 is gone, and its key
    // stays with null.
    EXPECT_TRUE(events[2].payload["snapshot"]["remainingCount"].is_null());
    // cmd-5 stored no row, but the report itself is still on the audit trail.
    EXPECT_EQ(events[4].payload["snapshot"]["status"], "in_stock");
}

TEST_F(ProductAvailabilityCommandsTest, ResetPutsTheLocationBackInStockAndAuditsTheCount) {
    ASSERT_TRUE(report(reportOf("cmd-1", "p-cola", ProductAvailabilityStatus::low, 4)).isSuccess());
    ASSERT_TRUE(report(reportOf("cmd-2", "p-bier", ProductAvailabilityStatus::soldOut)).isSuccess());
    const auto reset1 = reset(QStringLiteral("cmd-r1"));
    ASSERT_TRUE(reset1.isSuccess());
    // The result is the number of products put back: one low and one sold out makes 2.
    EXPECT_EQ(reset1.value(), 2);
    EXPECT_FALSE(stored("p-cola"));
    // Nothing left to reset: still succeeds and still audited.
    const auto reset2 = reset(QStringLiteral("cmd-r2"));
    ASSERT_TRUE(reset2.isSuccess());
    EXPECT_EQ(reset2.value(), 0);

    const auto events = audit();
    // Two reports and two resets, so the first reset is at index 2 and the one that found nothing
    // at index 3.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[2].type, "product_availability.reset");
    // A reset concerns no single product, so the location is the entity, and the snapshot holds
    // the number put back instead of a status and a count.
    const Json expected = {{"entityType", "product_availability"},
                           {"entityId", "loc-1"},
                           {"commandId", "cmd-r1"},
                           {"sourceDeviceId", "device-1"},
                           {"snapshot", {{"locationId", "loc-1"}, {"teruggezet", 2}}}};
    EXPECT_EQ(events[2].payload.dump(), expected.dump());
    EXPECT_EQ(events[3].payload["snapshot"]["teruggezet"], 0);
}

} // namespace product_availability_commands_test
