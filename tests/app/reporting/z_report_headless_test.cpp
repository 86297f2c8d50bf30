// The headless Z of one register over a real register database and the real print pipeline: the command
// id and period, the second run of the same id, the print on a fake ESC/POS printer on loopback and the
// outcome the operator is told.

#include "app/reporting/z_report_headless.h"

#include "app/pos_shell/create_pos_shell_dependencies.h"
#include "app/pos_shell/pos_shell_dependencies.h"
#include "core/database/app_database.h"
#include "core/repositories/device_receipt_sequence_repository.h"
#include "core/repositories/print_target_repository.h"
#include "services/printing/print_event_publisher.h"
#include "services/printing/report_print_outcome_watcher.h"
#include "support/fake_escpos_printer.h"
#include "support/qstring_print.h"
#include "support/task_run.h"
#include "support/temp_database.h"

#include <QCoroTask>

#include <gtest/gtest.h>

using namespace venquil;

namespace z_report_headless_test {

using venquil::testing::FakeEscPosPrinter;
using venquil::testing::runToEnd;
using venquil::testing::TempAppDatabase;

const QString kTenant = QStringLiteral("tenant-1");
const QString kLocation = QStringLiteral("loc-1");

QDateTime zMoment() {
    return QDateTime(QDate(2026, 3, 2), QTime(23, 30, 15, 640), Qt::LocalTime);
}

struct Register {
    Register() {
        PosShellRootOptions root;
        root.customerApiBaseUrl = QString();
        root.documentsFolder = db.folder();
        deps = createPosShellDependencies(db.database(), QStringLiteral("D1"), QStringLiteral("Kassa 1"),
                                          kLocation, kTenant, publisher, root);
    }
    ZReportHeadlessResult runZ(const QString& commandId, ZReportHeadlessOptions options = {}) {
        if (!options.now)
            options.now = zMoment();
        auto outcome = runToEnd(runZReportHeadless(commandId, *deps, 1, std::nullopt, options));
        EXPECT_TRUE(outcome.ok()) << outcome.errorMessage().toStdString();
        return outcome.value();
    }
    ThermalReportPrintObserveResult observe(const QString& reportId,
                                            const QString& type = QStringLiteral("z")) {
        ReportThermalPrintOutcomeWatcher watcher(db.database());
        return runToEnd(watcher.observeAfterEnqueue(reportId, type)).value();
    }
    TempAppDatabase db;
    PrintEventPublisher publisher;
    std::unique_ptr<PosShellDependencies> deps;
};

TEST(ZReportHeadlessTest, FirstZStartsAtTheEpochAndASecondRunIsTheSameZ) {
    Register reg;
    reg.db.run([](AppDatabase& d) { DeviceReceiptSequenceRepository(d).nextOrderSequence(kLocation, 1); });
    const ZReportHeadlessResult first = reg.runZ(QStringLiteral("R1"));
    ASSERT_TRUE(first.result.isSuccess()) << first.result.error().message.toStdString();
    ASSERT_TRUE(first.payload.has_value());
    EXPECT_EQ((*first.payload)["periodStart"], "1970-01-01T00:00:00.000Z");
    // The moment is cut to the whole second.
    EXPECT_EQ((*first.payload)["generatedAt"],
              zMoment().toUTC().toString("yyyy-MM-ddTHH:mm:ss").toStdString() + ".000Z");
    EXPECT_EQ(reg.db.run([](AppDatabase& d) {
        return d.connection().queryScalar<qint64>(
            "SELECT count(*) FROM command_executions WHERE command_id = "
            "'R1:D1' AND status = 'success'");
    }),
              1);
    // The order counter restarts: the next order number is the start value.
    EXPECT_EQ(reg.db.run([](AppDatabase& d) {
        return DeviceReceiptSequenceRepository(d).nextOrderSequence(kLocation, 1);
    }),
              1);

    const ZReportHeadlessResult again = reg.runZ(QStringLiteral("R1"));
    EXPECT_EQ(again.result.error().code, QStringLiteral("runtime.command_already_executed"));
    EXPECT_EQ(again.payload, first.payload);
    EXPECT_EQ(again.reportId, first.result.value());

    // A fresh id in the same open period makes the next Z, from the first Z's creation time.
    const ZReportHeadlessResult next = reg.runZ(QStringLiteral("R2"), {.now = zMoment().addSecs(60)});
    ASSERT_TRUE(next.result.isSuccess());
    EXPECT_EQ((*next.payload)["periodStart"], (*first.payload)["generatedAt"]);
}

TEST(ZReportHeadlessTest, TheZPrintsOnTheReportPrinterAndTheOperatorIsTold) {
    Register reg;
    FakeEscPosPrinter printer;
    reg.db.run([&](AppDatabase& d) {
        PrintTargetRepository(d).upsert({QStringLiteral("t1"), QStringLiteral("z_report"), printer.host(),
                                         printer.port(), std::nullopt, zMoment()});
    });
    const ZReportHeadlessResult z = reg.runZ(QStringLiteral("R1"));
    ASSERT_TRUE(z.result.isSuccess());
    const ThermalReportPrintObserveResult outcome = reg.observe(z.result.value());
    EXPECT_EQ(outcome.kind, ThermalReportPrintObserveKind::printed)
        << outcome.detail.value_or(QString()).toStdString();
    EXPECT_EQ(thermalReportSnackAfterObserve(true, outcome),
              QStringLiteral("Z-rapport opgeslagen en afgedrukt."));
    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_TRUE(printer.jobs()[0].startsWith(QByteArray("\x1b\x40\x1b\x74\x13", 5)));
    EXPECT_TRUE(printer.jobs()[0].contains("Periode afgesloten"));
    // Reporting "x" for a Z finds no X print.
    EXPECT_EQ(thermalReportSnackAfterObserve(true, reg.observe(z.result.value(), QStringLiteral("x"))),
              QStringLiteral("Z-rapport opgeslagen."));
}

TEST(ZReportHeadlessTest, WithoutAReportPrinterTheSnackIsTheShortSentence) {
    Register reg;
    const ZReportHeadlessResult z = reg.runZ(QStringLiteral("R1"));
    ASSERT_TRUE(z.result.isSuccess());
    const ThermalReportPrintObserveResult outcome = reg.observe(z.result.value());
    EXPECT_EQ(outcome.kind, ThermalReportPrintObserveKind::failed);
    EXPECT_EQ(
        thermalReportSnackAfterObserve(true, outcome),
        QStringLiteral("Rapport is veilig opgeslagen, maar niet geprint. Controleer Print Management of "
                       "probeer opnieuw via Rapport printjournaal."));
}

TEST(ZReportHeadlessTest, APrintThatNeverFinishesIsStillPendingAfterEightSeconds) {
    Register reg;
    FakeEscPosPrinter printer;
    printer.setMode(FakeEscPosPrinter::Mode::stall);
    reg.db.run([&](AppDatabase& d) {
        PrintTargetRepository(d).upsert({QStringLiteral("t1"), QStringLiteral("z_report"), printer.host(),
                                         printer.port(), std::nullopt, zMoment()});
    });
    const ZReportHeadlessResult z = reg.runZ(QStringLiteral("R1"));
    ASSERT_TRUE(z.result.isSuccess());
    FixedClock clock(zMoment());
    int waits = 0;
    ReportThermalPrintOutcomeWatcher watcher(reg.db.database(), clock,
                                             [&](std::chrono::milliseconds interval) -> QCoro::Task<void> {
                                                 ++waits;
                                                 clock.set(clock.nowUtc().addMSecs(interval.count()));
                                                 co_return;
                                             });
    const ThermalReportPrintObserveResult outcome =
        runToEnd(watcher.observeAfterEnqueue(z.result.value(), QStringLiteral("z"))).value();
    EXPECT_EQ(outcome.kind, ThermalReportPrintObserveKind::stillPending);
    EXPECT_EQ(waits, 67); // 8000 ms in steps of 120 ms
    EXPECT_EQ(thermalReportSnackAfterObserve(true, outcome),
              QStringLiteral("Z-rapport opgeslagen. Print nog niet afgerond — zie Rapport printjournaal."));
}

} // namespace z_report_headless_test
