// A register that becomes the main register, and one that was the main register once, closes its day (Z)
// while it runs no hub and then runs the hub of its location again, on 127.0.0.1: the hub's location
// counters go on from the register's own counters (restarted by the Z), not from where an earlier run of
// the hub left them.

#include "app/network/lan_register_fixture.h"

#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/session/pos_shell_lan_readers.h"
#include "app/pos_shell/session/pos_shell_session_ports.h"
#include "app/reporting/z_report_headless.h"
#include "core/database/sql/connection.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "core/use_cases/example_data/provision_demo_data_command.h"
#include "support/command_fixtures.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace hub_counter_restart_test {

using venquil::testing::LanRegister;
using venquil::testing::lanWaitUntil;
using venquil::testing::runToEnd;

// Sells the example shop's first product in cash as the manager; the sale's receipt number.
std::optional<qint64> sellOne(LanRegister& reg) {
    PosShellReaders readers;
    readers.actorUserId = [] { return std::optional<QString>(QStringLiteral("user-manager")); };
    readers.actorDisplayName = [] { return QStringLiteral("Manager"); };
    addPosShellLanReaders(readers, reg.notifier());
    PosShellController sales(*reg.deps, true, readers);
    sales.setHubReceiptPorts(reg.notifier().hubReceiptPorts());
    sales.setSleep([](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
    QCoro::waitFor(sales.initialize());
    if (sales.state().products().isEmpty())
        return std::nullopt;
    QCoro::waitFor(sales.addProduct(sales.state().products().front(), PosAddProductOptions{}));
    QCoro::waitFor(sales.openCheckout());
    sales.applyQuickCashAmount();
    QCoro::waitFor(sales.selectCheckoutMethodAndProcess(QStringLiteral("cash"), QStringLiteral("cash"),
                                                        QStringLiteral("manual")));
    EXPECT_EQ(sales.state().errorMessage(), std::nullopt);
    QCoro::waitFor(sales.finishCheckoutResult());
    const QString sale = sales.state().lastReceiptSaleId().value_or(QString());
    return reg.db.run([sale](AppDatabase& d) {
        return d.connection().queryScalar<qint64>("SELECT receipt_number FROM sales WHERE id = ?", sale);
    });
}

std::optional<qint64> hubReceiptCounter(LanRegister& reg) {
    std::shared_ptr<HubStateStore> store = reg.notifier().runtime()->hubStore();
    return reg.notifier()
        .runtime()
        ->hubDatabase()
        ->run([store](HubDatabase&) { return store->receiptSequence(QStringLiteral("loc-1")); })
        .result();
}

void provision(LanRegister& reg) {
    reg.db.run([](AppDatabase& d) {
        venquil::testing::Bus bus(d);
        ProvisionDemoDataCommand command{venquil::testing::metadataFor(QStringLiteral("demo")),
                                         QStringLiteral("tenant-1"), QStringLiteral("loc-1")};
        ProvisionDemoDataCommandExecutor executor(d);
        ASSERT_TRUE(bus.handler.run(command, executor, {.runInTransaction = true}).isSuccess());
        DeviceReceiptSequenceRepository(d).configureDeviceNumber(1, QStringLiteral("loc-1"));
    });
}

TEST(HubCounterRestart, ARegisterThatBecomesTheMainRegisterGoesOnWithItsNumbersOfTheDay) {
    LanRegister reg(QStringLiteral("kassa-1"));
    provision(reg);
    EXPECT_EQ(sellOne(reg), 1);
    EXPECT_EQ(sellOne(reg), 2);
    reg.startAsHub();
    ASSERT_TRUE(lanWaitUntil([&] { return hubReceiptCounter(reg) == 2; }));
    EXPECT_EQ(sellOne(reg), 3);
}

TEST(HubCounterRestart, AfterAZWithoutItsHubTheHubStartsWhereTheRegistersOwnCountersStand) {
    LanRegister reg(QStringLiteral("kassa-1"));
    provision(reg);

    // As the main register: the hub's location counter hands out 1 and 2.
    reg.startAsHub();
    EXPECT_EQ(sellOne(reg), 1);
    EXPECT_EQ(sellOne(reg), 2);

    // Without its hub: its own counter goes on, and its Z restarts it.
    ASSERT_TRUE(runToEnd(reg.notifier().stop()).ok());
    EXPECT_EQ(sellOne(reg), 3);
    const TaskOutcome<ZReportHeadlessResult> z =
        runToEnd(runZReportHeadless(QStringLiteral("z-dag-1"), *reg.deps, 1, std::nullopt));
    ASSERT_TRUE(z.ok()) << z.errorMessage().toStdString();
    ASSERT_TRUE(z.value().result.isSuccess()) << z.value().result.error().message.toStdString();
    EXPECT_EQ(sellOne(reg), 1);

    // The main register again: its hub goes on from the register's own counter, not from 2.
    reg.startAsHub();
    ASSERT_TRUE(lanWaitUntil([&] { return hubReceiptCounter(reg) == 1; }));
    EXPECT_EQ(sellOne(reg), 2);

    // A later start of the hub leaves its counters alone.
    ASSERT_TRUE(runToEnd(reg.notifier().stop()).ok());
    reg.startAsHub();
    venquil::testing::lanSpin(200);
    EXPECT_EQ(hubReceiptCounter(reg), 2);
    EXPECT_EQ(sellOne(reg), 3);
}

} // namespace hub_counter_restart_test
