// Master-data commands on a main register that runs a real hub on loopback: a committed change is in the
// changelog under the hub's event id and reaches a paired register's event stream; a refused or
// rolled-back command leaves nothing and sends nothing.

#include "core/database/app_database.h"
#include "core/database/schema/masterdata_sync_tables.h"
#include "core/masterdata/commands/masterdata_reference_commands.h"
#include "core/masterdata/masterdata_apply_registry.h"
#include "core/repositories/catalogue/tax_rate_repository.h"
#include "services/masterdata/masterdata_command_runner.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"
#include "services/masterdata/runtime_masterdata_distribution_service.h"
#include "support/hub_test_server.h"
#include "support/qstring_print.h"
#include "support/task_run.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <vector>

using namespace venquil;

namespace masterdata_command_runner_test {

using venquil::testing::HubTestServer;
using venquil::testing::runToEnd;

namespace {

const QDateTime kAt(QDate(2026, 3, 2), QTime(11, 0), Qt::UTC);

class MasterdataCommandRunnerTest : public ::testing::Test {
protected:
    // The guard calls this lambda to learn the register's role, so a test can change role after
    // the services are built and still affect them.
    MasterdataCommandRunnerTest() : authority([this] { return role.load(); }) {
        MasterdataDistributionParts parts;
        parts.database = &hub.registerDatabase();
        parts.guard = &authority;
        parts.applyRegistry = &registry;
        // The service gets the hub's database and store through a callable that returns an
        // optional; here it always holds both pointers.
        parts.hubStore = [this] {
            return std::optional<MasterdataHubAccess>({&hub.hubDatabase(), &hub.store()});
        };
        distribution = std::make_unique<RuntimeMasterdataDistributionService>(std::move(parts));
    }

    // Builds commands that differ only in command id and name. The tax rate id stays tax-1, so a
    // blank name is what makes the executor refuse.
    CreateTaxRateCommand createTaxRate(const QString& commandId, const QString& name) {
        CreateTaxRateCommand c;
        c.metadata.commandId = commandId;
        c.metadata.sourceDeviceId = QStringLiteral("hub-main");
        c.metadata.createdAt = kAt;
        c.id = QStringLiteral("tax-1");
        c.tenantId = QStringLiteral("tenant-1");
        c.name = name;
        c.rateBps = 900;
        return c;
    }

    // Unwraps two layers: the task outcome tells whether the run finished without an error, the
    // CommandResult inside it whether the command was accepted. A refused command is therefore an
    // ok outcome that holds a failure, and callers still have to check the returned result.
    CommandResult<QString> run(MasterdataCommandRunner& runner, const CreateTaxRateCommand& command) {
        auto outcome = runToEnd(runner.runMutation(command, QStringLiteral("tax_rate"), [](AppDatabase& d) {
            return CreateTaxRateCommandExecutor(d);
        }));
        EXPECT_TRUE(outcome.ok()) << outcome.errorMessage().toStdString();
        return outcome.value();
    }

    // The read runs through the database's run and comes back as a future, so it is waited for
    // before the rows are taken.
    std::vector<schema::MasterdataChangelogData> changelog() {
        auto future = hub.registerDatabase().run([](AppDatabase& d) {
            return schema::masterdataChangelogTable().select(d.connection(), "ORDER BY rowid");
        });
        future.waitForFinished();
        return future.result();
    }

    // Members are destroyed in reverse order, so distribution goes first. It was given pointers to
    // the hub's database, the registry and the guard, and these must outlive it.
    HubTestServer hub;
    // Written by the test bodies and by the executor factory of the update, read through the
    // guard's lambda. Being atomic, it may be touched from different threads.
    std::atomic<RuntimeMasterdataAuthority> role{RuntimeMasterdataAuthority::authority};
    MasterdataApplyRegistry registry;
    RuntimeMasterdataAuthorityGuard authority;
    std::unique_ptr<RuntimeMasterdataDistributionService> distribution;
};

TEST_F(MasterdataCommandRunnerTest, CommittedChangeIsRecordedUnderTheHubEventIdAndBroadcastAfterwards) {
    const auto device = hub.pairDevice(QStringLiteral("sat-1"));
    // Opened before the first command runs, so that a broadcast of either command would arrive on
    // it.
    auto stream = hub.openEvents(device);
    MasterdataCommandRunner runner(hub.registerDatabase(), &authority, distribution.get());

    // Refused by the executor: nothing stored, nothing sent.
    const CommandResult<QString> refused =
        run(runner, createTaxRate(QStringLiteral("cmd-0"), QStringLiteral(" ")));
    ASSERT_TRUE(refused.isFailure());
    EXPECT_EQ(refused.error().code, "masterdata.tax_rate.invalid_name");

    const CommandResult<QString> created =
        run(runner, createTaxRate(QStringLiteral("cmd-1"), QStringLiteral("Laag")));
    ASSERT_TRUE(created.isSuccess());
    EXPECT_EQ(created.value(), "tax-1");

    const auto frame = stream->waitForEvent("masterdata.tax_rate.updated");
    ASSERT_TRUE(frame);
    const Json envelope = frame->envelope();
    EXPECT_EQ(envelope["payload"]["entityId"], "tax-1");
    EXPECT_EQ(envelope["payload"]["snapshot"]["name"], "Laag");

    // One row covers both commands so far: cmd-1 wrote it, and the refused cmd-0 left none.
    const auto rows = changelog();
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_TRUE(rows[0].eventId);
    // The prefix shows that the id came from the hub and is not the command id. The next check
    // ties the stream to the changelog: the frame carries the same id as the row.
    EXPECT_TRUE(rows[0].eventId->startsWith(QLatin1String("hub-evt-")));
    EXPECT_EQ(QString::fromUtf8(frame->id), *rows[0].eventId);

    // A command rolled back by the recording (the register lost its authority meanwhile) sends nothing.
    UpdateTaxRateCommand update;
    // Borrows just the metadata for cmd-2; the rest of the built command, name x included, is
    // dropped.
    update.metadata = createTaxRate(QStringLiteral("cmd-2"), QStringLiteral("x")).metadata;
    update.id = QStringLiteral("tax-1");
    update.name = QStringLiteral("Laag tarief");
    update.rateBps = 900;
    update.version = 2;
    auto losing = runToEnd(runner.runMutation(update, QStringLiteral("tax_rate"), [this](AppDatabase& d) {
        role = RuntimeMasterdataAuthority::replica; // read by the recording, after the guard let it in
        return UpdateTaxRateCommandExecutor(d);
    }));
    ASSERT_TRUE(losing.ok());
    ASSERT_TRUE(losing->isFailure());
    // The recording fails by throwing, and the runner turns that into a failed result. That is why
    // the task outcome above is still ok.
    EXPECT_EQ(losing->error().code, "runtime.unhandled_exception");
    // Waits 300 milliseconds for an event that must not come; the changelog must also still hold
    // its single row.
    EXPECT_FALSE(stream->waitForEvent("masterdata.tax_rate.updated", std::chrono::milliseconds(300)));
    EXPECT_EQ(changelog().size(), 1u);
    auto name = hub.registerDatabase().run(
        [](AppDatabase& d) { return TaxRateRepository(d).findById("tax-1")->name; });
    name.waitForFinished();
    // Still Laag and not Laag tarief, so the executor's own write was undone together with the
    // recording.
    EXPECT_EQ(name.result(), "Laag");
}

// Each case takes away one precondition and keeps the other. The counts after the loop show that
// neither command got as far as writing a tax rate or a changelog row.
TEST_F(MasterdataCommandRunnerTest, RefusesWithoutAuthorityOrDistributionBeforeRunning) {
    struct Case {
        const char* label;
        RuntimeMasterdataAuthority role;
        bool withDistribution;
        const char* code;
        const char* message;
    };
    const std::vector<Case> cases{
        {"extra register", RuntimeMasterdataAuthority::replica, true, "masterdata.read_only",
         "Wijzigingen kunnen alleen worden uitgevoerd op de hoofdkassa of in online beheer."},
        {"no distribution service", RuntimeMasterdataAuthority::authority, false,
         "masterdata.distribution_service_missing",
         "Masterdata distribution service is required for runMutation."},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Set in each round, because the first case leaves the register a replica and the second
        // needs it to be the authority again.
        role = c.role;
        MasterdataCommandRunner runner(hub.registerDatabase(), &authority,
                                       c.withDistribution ? distribution.get() : nullptr);
        const auto result =
            run(runner, createTaxRate(QStringLiteral("cmd-%1").arg(++n), QStringLiteral("Laag")));
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.error().code, c.code);
        EXPECT_EQ(result.error().message, c.message);
    }
    EXPECT_TRUE(changelog().empty());
    // A query without a value becomes -1, which cannot pass for the expected count of 0.
    auto rates = hub.registerDatabase().run([](AppDatabase& d) {
        return d.connection().queryScalar<qint64>("SELECT COUNT(*) FROM tax_rates").value_or(-1);
    });
    rates.waitForFinished();
    EXPECT_EQ(rates.result(), 0);
}

} // namespace

} // namespace masterdata_command_runner_test
