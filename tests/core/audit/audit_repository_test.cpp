/*
 * Checks that appending an audit event writes one row with what was given, and that a failed
 * append or a failed command adds none. Each test appends through the repository and reads the
 * table back inside the same database job. The last test goes through the command bus, since there
 * the transaction around the command has to undo a row that was already written.
 */
#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/database/schema/audit_tables.h"
#include "support/command_fixtures.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace venquil;

namespace audit_repository_test {

using namespace venquil::testing;

namespace {
const QDateTime kAt = QDateTime::fromSecsSinceEpoch(1765790527, Qt::UTC);

std::vector<schema::AuditEvent> rows(AppDatabase& d) {
    return schema::auditEventsTable().select(d.connection());
}
} // namespace

TEST(AuditRepositoryTest, StoresTheEventWithNestedPayloadAndNoActor) {
    TempAppDatabase temp;
    const Json payload = {{"entityType", "order"},
                          {"orderId", "o-1"},
                          {"amountCents", 1250},
                          {"lines", Json::array({Json{{"id", "l1"}, {"qty", 1.5}}, Json{{"id", "l2"}}})},
                          {"reason", nullptr}};
    temp.run([&](AppDatabase& d) {
        AuditRepository(d).append({"a-1", "order.parked", kAt, std::nullopt, payload});
        const auto stored = rows(d);
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].id, "a-1");
        EXPECT_EQ(stored[0].type, "order.parked");
        EXPECT_EQ(stored[0].occurredAt, kAt);
        EXPECT_EQ(stored[0].actorId, std::nullopt);
        // Compared as text because the order counts: keys stay as they were given, not sorted, and
        // a null value is written out.
        EXPECT_EQ(
            stored[0].payloadJson,
            R"({"entityType":"order","orderId":"o-1","amountCents":1250,"lines":[{"id":"l1","qty":1.5},{"id":"l2"}],"reason":null})");
        EXPECT_EQ(Json::parse(stored[0].payloadJson.toStdString()), payload);
        // createdAt follows the current time and not the time of the event, hence the margin of
        // five seconds.
        EXPECT_LE(std::abs(stored[0].createdAt.secsTo(QDateTime::currentDateTimeUtc())), 5);
        EXPECT_TRUE(d.connection().queryScalar<qint64>("SELECT 1 FROM audit_events WHERE actor_id IS NULL"));
    });
}

TEST(AuditRepositoryTest, DuplicateIdFailsWithThePrimaryKeyError) {
    TempAppDatabase temp;
    temp.run([&](AppDatabase& d) {
        AuditRepository audit(d);
        audit.append({"a-1", "order.parked", kAt, QStringLiteral("u-1"), Json::object()});
        try {
            audit.append({"a-1", "order.resumed", kAt, QStringLiteral("u-1"), Json::object()});
            FAIL() << "expected a primary-key error";
        } catch (const sql::SqlError& e) {
            // The extended code tells a primary key clash from other constraint errors.
            EXPECT_EQ(e.extendedCode(), SQLITE_CONSTRAINT_PRIMARYKEY);
        }
        EXPECT_EQ(rows(d).size(), 1u);
    });
}

TEST(AuditRepositoryTest, PayloadWithoutJsonFormWritesNothing) {
    TempAppDatabase temp;
    temp.run([&](AppDatabase& d) {
        const Json payload = {{"bad", std::string("\xff\xfe")}}; // not UTF-8
        EXPECT_ANY_THROW(AuditRepository(d).append({"a-1", "x.y", kAt, std::nullopt, payload}));
        EXPECT_TRUE(rows(d).empty());
    });
}

TEST(AuditRepositoryTest, EventOfACommandThatThrowsIsRolledBack) {
    struct SomeCommand {
        CommandMetadata metadata;
    };
    TempAppDatabase temp;
    temp.run([&](AppDatabase& d) {
        Bus bus(d);
        // The return type has to be written out, as a body that only throws would be taken to
        // return void.
        LambdaExecutor<SomeCommand, Nothing> executor([&](const SomeCommand&) -> CommandResult<Nothing> {
            AuditRepository(d).append({"a-1", "order.parked", kAt, std::nullopt, Json::object()});
            throw std::runtime_error("later step failed");
        });
        // The append has succeeded by the time the step throws. run does not pass the exception
        // on, so the check below is reached.
        bus.handler.run(SomeCommand{metadataFor("c-1")}, executor, {.runInTransaction = true});
        EXPECT_TRUE(rows(d).empty());
    });
}

} // namespace audit_repository_test
