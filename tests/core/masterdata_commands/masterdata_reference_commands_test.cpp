// The tax-rate, revenue-group and payment-method commands run through the command bus with the
// distributing executor: each change lands in the changelog in the command's own transaction, and
// nothing stays when the command fails or the recording fails.

#include "core/commands/runtime_command_handler.h"
#include "core/database/app_database.h"
#include "core/database/schema/masterdata_sync_tables.h"
#include "core/masterdata/commands/masterdata_reference_commands.h"
#include "core/masterdata/masterdata_change_recorder.h"
#include "core/masterdata/snapshots/masterdata_snapshot_keys.h"
#include "core/repositories/catalogue/payment_method_repository.h"
#include "core/repositories/catalogue/revenue_group_repository.h"
#include "core/repositories/catalogue/tax_rate_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <stdexcept>
#include <vector>

using namespace venquil;

namespace masterdata_reference_commands_test {

using venquil::testing::TempAppDatabase;

namespace {

// The one moment used for the fixed clock and for the command metadata, so stored times can be
// compared exactly.
const QDateTime kAt(QDate(2026, 3, 10), QTime(12, 0, 5), Qt::UTC);

// The receipt configuration's executor runs through the same distributing executor.
static_assert(MasterdataMutation<SaveReceiptConfigMutationExecutor, SaveReceiptConfigCommand>);

// What a test sees of one run: the bus result, and the context the executor holds afterwards,
// which stays empty when the command fails. The initial success value is overwritten by run().
struct Outcome {
    CommandResult<QString> result = CommandResult<QString>::success(QString());
    std::optional<MasterdataRecordContext> committed;
};

// Every test gets a new fixture and so its own database and counters. Several runs within one test
// share them, which is what lets a test repeat a command or update an earlier record.
class MasterdataReferenceCommandsTest : public ::testing::Test {
protected:
    MasterdataReferenceCommandsTest() : clock(kAt) {}

    // The command id must differ for each command a test wants carried out, because the bus
    // refuses an id it has already executed. The device and the user given here come back in the
    // changelog row as sourceDeviceId and changedBy.
    CommandMetadata metadata(const QString& commandId) {
        CommandMetadata m;
        m.commandId = commandId;
        m.sourceDeviceId = QStringLiteral("hub-main");
        m.createdAt = kAt;
        m.actorUserId = QStringLiteral("user-1");
        return m;
    }

    // Runs the command as the runner does; `failRecording` makes the changelog step throw.
    template <typename Executor, typename Command>
    Outcome run(const Command& command, const QString& entityType, bool failRecording = false) {
        // Everything the run needs is built on the database handed to the callback and lives until
        // the callback returns. The inner executor is declared before the distributing one that
        // wraps it, so it also outlives it.
        return db.run([&](AppDatabase& d) {
            RuntimeTransactionRepository transactions(d);
            CommandIdempotencyRepository idempotency(d);
            RuntimeCommandHandler bus(transactions, idempotency);
            Executor inner(d);
            // The wrapper gets the recording step as a callback, which lets a test replace it with
            // a failure without touching the command's own executor.
            MasterdataDistributingExecutor<Command, Executor> executor(
                d, inner, entityType, [&](const MasterdataRecordRequest& request) {
                    // Throws before the counter moves, so a refused recording uses up no event
                    // number.
                    if (failRecording)
                        throw std::runtime_error("recording refused");
                    // The counter is raised before use, so the first recorded change of a test is
                    // "evt-1".
                    return MasterdataChangeRecorder(d, clock, ids)
                        .record(request, QStringLiteral("evt-%1").arg(++events));
                });
            Outcome outcome;
            outcome.result = bus.run(command, executor, RunOptions{true, true});
            // The context is read after the run, which fills it, and copied out before the
            // executor is destroyed at the end of the callback.
            outcome.committed = executor.committedContext();
            return outcome;
        });
    }

    // Rows come in the order they were inserted, so rows[0] is the oldest change and the last row
    // the newest.
    std::vector<schema::MasterdataChangelogData> changelog() {
        return db.run([](AppDatabase& d) {
            return schema::masterdataChangelogTable().select(d.connection(), "ORDER BY rowid");
        });
    }

    // The record id is fixed, while the command id is built from the name and the rate. Two calls
    // with the same arguments therefore make the same command, and a different name or rate makes
    // a new one. The rate is in hundredths of a percent: 2100 is 21 %, and 10000 is 100 %.
    CreateTaxRateCommand createTaxRate(const QString& name, qint64 rateBps) {
        CreateTaxRateCommand c;
        c.metadata = metadata(QStringLiteral("cmd-create-") + name + QString::number(rateBps));
        c.id = QStringLiteral("tax-1");
        c.tenantId = QStringLiteral("tenant-1");
        c.locationId = QStringLiteral("loc-1");
        c.name = name;
        c.rateBps = rateBps;
        return c;
    }

    // Writes through the repository and not through the bus, so a test can start from a built-in
    // method or from a chosen version.
    void seedPaymentMethod(const QString& id, bool builtIn) {
        db.run([&](AppDatabase& d) {
            PaymentMethodEntry m;
            m.id = id;
            m.tenantId = QStringLiteral("tenant-1");
            m.name = QStringLiteral("Contant");
            m.behavior = QStringLiteral("cash");
            m.isBuiltIn = builtIn;
            m.isActive = true;
            m.drawerLabel = QStringLiteral("Lade");
            // An update has to carry a version above the stored one, so the first update after
            // seeding uses 4.
            m.version = 3;
            // A day before the clock's time, so a time set by a command can be told from a seeded
            // one.
            m.createdAt = m.updatedAt = kAt.addDays(-1);
            PaymentMethodRepository(d).create(m);
        });
    }

    // Reads the stored state again on each call, so a test sees what was really kept and not the
    // command's own copy. The result is empty for an unknown id.
    std::optional<PaymentMethodEntry> paymentMethod(const QString& id) {
        return db.run([&](AppDatabase& d) { return PaymentMethodRepository(d).findById(id); });
    }

    TempAppDatabase db;
    FixedClock clock;
    SequenceIdSource ids;
    // Kept in the fixture and not in run(), so event ids go on counting over several runs of one
    // test.
    int events = 0;
};

// Follows one creation through all its traces: the result, the stored record, the changelog row
// and the event envelope. The name is given with blanks around it and must be trimmed in both the
// record and the snapshot.
TEST_F(MasterdataReferenceCommandsTest, CreateStoresTheRecordAndRecordsItsChangeInTheSameRun) {
    const Outcome outcome = run<CreateTaxRateCommandExecutor>(createTaxRate(QStringLiteral("  Hoog  "), 2100),
                                                              QStringLiteral("tax_rate"));
    ASSERT_TRUE(outcome.result.isSuccess());
    EXPECT_EQ(outcome.result.value(), "tax-1");

    const auto stored = db.run([](AppDatabase& d) { return TaxRateRepository(d).findById("tax-1"); });
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, "Hoog");
    EXPECT_EQ(stored->version, 1);
    EXPECT_EQ(stored->createdAt, kAt);

    const auto rows = changelog();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].entityType, "tax_rate");
    EXPECT_EQ(rows[0].entityId, "tax-1");
    EXPECT_EQ(rows[0].version, 1);
    EXPECT_EQ(rows[0].eventId, QStringLiteral("evt-1"));
    EXPECT_EQ(rows[0].source, "hub");
    EXPECT_EQ(rows[0].sourceDeviceId, "hub-main");
    EXPECT_EQ(rows[0].changedBy, QStringLiteral("user-1"));
    EXPECT_EQ(rows[0].changedAt, kAt);
    EXPECT_EQ(rows[0].locationId, QStringLiteral("loc-1"));
    // A new record has no earlier state, so the row carries no previous snapshot.
    EXPECT_FALSE(rows[0].previousJson);
    const Json snapshot = Json::parse(rows[0].snapshotJson.toStdString());
    EXPECT_EQ(snapshot["name"], "Hoog");
    EXPECT_EQ(snapshot["rateBps"], 2100);

    ASSERT_TRUE(outcome.committed);
    // Checked apart from the context itself, because both are optional and the envelope is
    // dereferenced next.
    ASSERT_TRUE(outcome.committed->envelope);
    // A creation is announced with the "updated" event type too.
    EXPECT_EQ(outcome.committed->envelope->eventType, "masterdata.tax_rate.updated");

    // The same command id again changes nothing.
    const Outcome again = run<CreateTaxRateCommandExecutor>(createTaxRate(QStringLiteral("  Hoog  "), 2100),
                                                            QStringLiteral("tax_rate"));
    // A repeated command is reported as a failure; the bus does not hand back the first result
    // again. The helper builds the same command id because name and rate are the same.
    ASSERT_TRUE(again.result.isFailure());
    EXPECT_EQ(again.result.error().code, "runtime.command_already_executed");
    EXPECT_FALSE(again.committed);
    EXPECT_EQ(changelog().size(), 1u);
}

TEST_F(MasterdataReferenceCommandsTest, RefusedCommandsWriteNothing) {
    // The run is stored as a function because each case may need another executor and command
    // type, which are template arguments of the fixture's run().
    struct Case {
        const char* label;
        std::function<Outcome()> run;
        const char* code;
        const char* message;
    };
    CreatePaymentMethodCommand blankMethod;
    blankMethod.metadata = metadata(QStringLiteral("cmd-pm-1"));
    blankMethod.id = QStringLiteral("payment-method-1");
    blankMethod.tenantId = QStringLiteral("tenant-1");
    blankMethod.name = QStringLiteral("   ");
    blankMethod.behavior = QStringLiteral("cash");
    // Copied from the blank method, then given its own command id and a valid name, so that the
    // behaviour is the one thing left to refuse.
    CreatePaymentMethodCommand badBehavior = blankMethod;
    badBehavior.metadata = metadata(QStringLiteral("cmd-pm-2"));
    badBehavior.name = QStringLiteral("Pin");
    badBehavior.behavior = QStringLiteral("card");
    // Name and rate are valid, so the command gets as far as looking up the record, which does not
    // exist.
    UpdateTaxRateCommand missing;
    missing.metadata = metadata(QStringLiteral("cmd-upd"));
    missing.id = QStringLiteral("tax-unknown");
    missing.name = QStringLiteral("Laag");
    missing.rateBps = 900;
    missing.version = 2;

    // The cases share one database, and the tax rates even share the id "tax-1". That works
    // because their command ids differ and none of them is stored. The rates -1 and 10001 lie just
    // outside the accepted range of 0 to 10000.
    const std::vector<Case> cases{
        {"blank tax name",
         [&] { return run<CreateTaxRateCommandExecutor>(createTaxRate("  ", 900), "tax_rate"); },
         "masterdata.tax_rate.invalid_name", "Naam is verplicht."},
        {"rate below 0",
         [&] { return run<CreateTaxRateCommandExecutor>(createTaxRate("Laag", -1), "tax_rate"); },
         "masterdata.tax_rate.invalid_rate", "Percentage moet tussen 0 en 100 zijn."},
        {"rate above 100 %",
         [&] { return run<CreateTaxRateCommandExecutor>(createTaxRate("Laag", 10001), "tax_rate"); },
         "masterdata.tax_rate.invalid_rate", "Percentage moet tussen 0 en 100 zijn."},
        {"blank payment method name",
         [&] { return run<CreatePaymentMethodCommandExecutor>(blankMethod, "payment_method"); },
         "masterdata.payment_method.invalid_name", "Naam is verplicht."},
        {"unknown behaviour",
         [&] { return run<CreatePaymentMethodCommandExecutor>(badBehavior, "payment_method"); },
         "masterdata.payment_method.invalid_behavior", "Ongeldig afrekengedrag."},
        {"unknown tax rate", [&] { return run<UpdateTaxRateCommandExecutor>(missing, "tax_rate"); },
         "masterdata.not_found", "Tax rate not found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome outcome = c.run();
        ASSERT_TRUE(outcome.result.isFailure());
        EXPECT_EQ(outcome.result.error().code, c.code);
        EXPECT_EQ(outcome.result.error().message, c.message);
        // A refused command must leave no context, or a caller could distribute a change that was
        // not stored.
        EXPECT_FALSE(outcome.committed);
    }
    EXPECT_TRUE(changelog().empty());
    // Adds the row counts of both tables so one comparison covers them. A query without a value
    // counts as -1, so two such queries give -2 and not the expected 0.
    EXPECT_EQ(db.run([](AppDatabase& d) {
        return d.connection().queryScalar<qint64>("SELECT COUNT(*) FROM tax_rates").value_or(-1) +
               d.connection().queryScalar<qint64>("SELECT COUNT(*) FROM payment_methods").value_or(-1);
    }),
              0);

    // The edges that pass: 100 % and a revenue group without a name.
    EXPECT_TRUE(
        run<CreateTaxRateCommandExecutor>(createTaxRate("Alles", 10000), "tax_rate").result.isSuccess());
    // The name is left unset on purpose: a revenue group may go without one, while a tax rate and
    // a payment method are refused when theirs is blank.
    CreateRevenueGroupCommand group;
    group.metadata = metadata(QStringLiteral("cmd-rg"));
    group.id = QStringLiteral("rev-group-1");
    group.tenantId = QStringLiteral("tenant-1");
    EXPECT_TRUE(run<CreateRevenueGroupCommandExecutor>(group, "revenue_group").result.isSuccess());
    // Two rows for the two accepted commands, which also shows that the refused ones before them
    // left none.
    EXPECT_EQ(changelog().size(), 2u);
}

// The command itself is valid and only the recording throws. Store and changelog must agree, so
// the tax rate has to disappear along with the change that could not be recorded.
TEST_F(MasterdataReferenceCommandsTest, AFailingRecordingRollsTheStoreWriteBack) {
    const Outcome outcome = run<CreateTaxRateCommandExecutor>(createTaxRate("Hoog", 2100), "tax_rate", true);
    ASSERT_TRUE(outcome.result.isFailure());
    // The exception does not leave the bus; it comes back as a failure with a general code.
    EXPECT_EQ(outcome.result.error().code, "runtime.unhandled_exception");
    EXPECT_FALSE(outcome.committed);
    EXPECT_FALSE(db.run([](AppDatabase& d) { return TaxRateRepository(d).findById("tax-1"); }));
    EXPECT_TRUE(changelog().empty());
}

// Two rules on versions are tested in turn: an update must carry a version above the stored one,
// and the version finally written must also lie above the highest one in the changelog.
TEST_F(MasterdataReferenceCommandsTest, UpdatesRefuseAStaleVersionAndNeverGoBelowTheChangelog) {
    ASSERT_TRUE(
        run<CreateTaxRateCommandExecutor>(createTaxRate("Hoog", 2100), "tax_rate").result.isSuccess());

    UpdateTaxRateCommand update;
    update.metadata = metadata(QStringLiteral("cmd-upd-stale"));
    update.id = QStringLiteral("tax-1");
    update.name = QStringLiteral("Hoog tarief");
    update.rateBps = 2100;
    update.version = 1; // the caller's copy is not newer than the stored record
    // The stored record has version 1 and the command also says 1, so it is refused; equal is not
    // enough, and 2 would be the lowest accepted.
    const Outcome stale = run<UpdateTaxRateCommandExecutor>(update, "tax_rate");
    ASSERT_TRUE(stale.result.isFailure());
    EXPECT_EQ(stale.result.error().code, "masterdata.stale_version");
    // The error carries the stored version, so a caller can tell how far its copy is behind.
    EXPECT_EQ(stale.result.error().details["storedVersion"], 1);
    EXPECT_EQ(db.run([](AppDatabase& d) { return TaxRateRepository(d).findById("tax-1"); })->name, "Hoog");
    EXPECT_EQ(changelog().size(), 1u);

    // A re-broadcast gave the record a time-based version in the changelog; the next edit goes above it.
    const qint64 rebroadcast = syntheticVersion(kAt);
    // Changes the changelog alone; the stored tax rate stays at version 1, so the two now
    // disagree.
    db.run([&](AppDatabase& d) {
        d.connection().execute("UPDATE masterdata_changelog SET version = ? WHERE entity_id = 'tax-1'",
                               rebroadcast);
    });
    // A new command id is needed to run the same command object a second time.
    update.metadata = metadata(QStringLiteral("cmd-upd-2"));
    // Version 2 passes the stale check against the stored 1 but lies below the changelog's
    // version. The executor therefore writes the changelog's version plus one instead of the
    // requested 2.
    update.version = 2;
    update.deletedAt = std::nullopt;
    const Outcome lifted = run<UpdateTaxRateCommandExecutor>(update, "tax_rate");
    ASSERT_TRUE(lifted.result.isSuccess());
    const auto stored = db.run([](AppDatabase& d) { return TaxRateRepository(d).findById("tax-1"); });
    EXPECT_EQ(stored->version, rebroadcast + 1);
    EXPECT_EQ(stored->name, "Hoog tarief");
    const auto rows = changelog();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].version, rebroadcast + 1);
    ASSERT_TRUE(rows[1].previousJson);
    // The previous snapshot holds the state before this update, and the refused attempt in between
    // has left no trace in it.
    EXPECT_EQ(Json::parse(rows[1].previousJson->toStdString())["name"], "Hoog");
    // The snapshot must carry the raised version too, not the 2 from the command, so that record,
    // row and snapshot agree.
    EXPECT_EQ(Json::parse(rows[1].snapshotJson.toStdString())["version"], rebroadcast + 1);
}

// The method is seeded as built-in with version 3 and behaviour "cash". Its name may be changed,
// but its behaviour may not, and it cannot be removed.
TEST_F(MasterdataReferenceCommandsTest, BuiltInPaymentMethodsKeepTheirBehaviourAndCannotBeDeleted) {
    seedPaymentMethod(QStringLiteral("pm-cash"), true);
    UpdatePaymentMethodCommand update;
    update.id = QStringLiteral("pm-cash");
    update.name = QStringLiteral("Contant geld");
    update.version = 4;

    update.metadata = metadata(QStringLiteral("cmd-1"));
    update.behavior = QStringLiteral("electronic");
    const Outcome locked = run<UpdatePaymentMethodCommandExecutor>(update, "payment_method");
    ASSERT_TRUE(locked.result.isFailure());
    EXPECT_EQ(locked.result.error().code, "masterdata.payment_method.builtin_behavior_locked");
    EXPECT_EQ(locked.result.error().message, "Het afrekengedrag van een standaard betaalwijze ligt vast.");
    // The command also asked for a new name; that part is not applied either, since the command is
    // refused as a whole.
    EXPECT_EQ(paymentMethod("pm-cash")->name, "Contant");

    // Two ways of leaving the behaviour alone are accepted: giving none, and giving the stored
    // value again.
    for (const std::optional<QString>& behavior :
         {std::optional<QString>(), std::optional<QString>("cash")}) {
        // Gives the ids "cmd-ok-none" and "cmd-ok-cash", so the second round is not refused as a
        // repeat.
        update.metadata = metadata(QStringLiteral("cmd-ok-") + behavior.value_or("none"));
        update.behavior = behavior;
        ASSERT_TRUE(run<UpdatePaymentMethodCommandExecutor>(update, "payment_method").result.isSuccess());
        // The first round stores version 4, so the second has to offer 5.
        update.version += 1;
    }
    EXPECT_EQ(paymentMethod("pm-cash")->name, "Contant geld");
    EXPECT_TRUE(paymentMethod("pm-cash")->isBuiltIn);

    SoftDeletePaymentMethodCommand remove;
    remove.metadata = metadata(QStringLiteral("cmd-del"));
    remove.id = QStringLiteral("pm-cash");
    // Far above the stored version 5, so the refusal can only come from the method being built-in
    // and not from a stale version.
    remove.version = 10;
    const Outcome undeletable = run<SoftDeletePaymentMethodCommandExecutor>(remove, "payment_method");
    ASSERT_TRUE(undeletable.result.isFailure());
    EXPECT_EQ(undeletable.result.error().code, "masterdata.payment_method.builtin_undeletable");
    EXPECT_TRUE(paymentMethod("pm-cash")->isActive);
}

TEST_F(MasterdataReferenceCommandsTest, SoftDeleteAndClearFlagsRecordNewAndPreviousState) {
    // Not built-in, so the deletion further down is allowed.
    seedPaymentMethod(QStringLiteral("pm-pin"), false);
    UpdatePaymentMethodCommand update;
    update.metadata = metadata(QStringLiteral("cmd-label"));
    update.id = QStringLiteral("pm-pin");
    update.name = QStringLiteral("Pin");
    update.version = 4;
    update.drawerLabel = QStringLiteral("Nieuw");
    update.clearDrawerLabel = true; // the clear flag wins over a given label
    ASSERT_TRUE(run<UpdatePaymentMethodCommandExecutor>(update, "payment_method").result.isSuccess());
    // Neither the seeded "Lade" nor the given "Nieuw" may remain.
    EXPECT_FALSE(paymentMethod("pm-pin")->drawerLabel);

    SoftDeletePaymentMethodCommand remove;
    remove.metadata = metadata(QStringLiteral("cmd-del"));
    remove.id = QStringLiteral("pm-pin");
    remove.version = 5;
    const Outcome removed = run<SoftDeletePaymentMethodCommandExecutor>(remove, "payment_method");
    ASSERT_TRUE(removed.result.isSuccess());
    // A soft delete keeps the row: the record is still found by its id, now inactive and with the
    // clock's time as its deletion time.
    const auto stored = paymentMethod("pm-pin");
    EXPECT_FALSE(stored->isActive);
    EXPECT_EQ(stored->deletedAt, kAt);
    EXPECT_EQ(stored->version, 5);
    // Both optionals are checked before the payload is taken by reference; it stays valid because
    // the outcome lives to the end of the test.
    ASSERT_TRUE(removed.committed && removed.committed->envelope);
    const Json& payload = removed.committed->envelope->payload;
    // The event carries the state on both sides of the deletion, so a receiver can see that the
    // method was active before it.
    EXPECT_EQ(payload["snapshot"]["isActive"], false);
    EXPECT_EQ(payload["previous"]["isActive"], true);

    // Revenue group colours: the clear flag removes the colour, a given one replaces it.
    CreateRevenueGroupCommand group;
    group.metadata = metadata(QStringLiteral("cmd-rg"));
    group.id = QStringLiteral("rev-group-1");
    group.tenantId = QStringLiteral("tenant-1");
    group.name = QStringLiteral("Dranken");
    group.tabColorArgb = 0xFF00FF00;
    ASSERT_TRUE(run<CreateRevenueGroupCommandExecutor>(group, "revenue_group").result.isSuccess());
    UpdateRevenueGroupCommand recolour;
    recolour.metadata = metadata(QStringLiteral("cmd-rg-2"));
    recolour.id = QStringLiteral("rev-group-1");
    recolour.name = QStringLiteral("Dranken");
    recolour.version = 2;
    // A new colour and the clear flag are sent together; as with the drawer label, the flag must
    // win.
    recolour.tabColorArgb = 0xFF0000FF;
    recolour.clearTabColorArgb = true;
    ASSERT_TRUE(run<UpdateRevenueGroupCommandExecutor>(recolour, "revenue_group").result.isSuccess());
    // No colour may be left, neither the one from the creation nor the one in the update.
    EXPECT_FALSE(db.run([](AppDatabase& d) {
                       return RevenueGroupRepository(d).findById("rev-group-1");
                   })->tabColorArgb);
}

} // namespace

} // namespace masterdata_reference_commands_test
