/*
 * Prepares a register for a payment test: one helper replaces its card provider by one that talks
 * to a fake terminal, the other puts a product on the bill. The provider and the terminal reach
 * each other over two ports, one for payments and one on which the register listens, so both sides
 * must be given the same numbers. The terminal has to exist before the first helper runs, because
 * its port goes into the stored settings. The second helper expects an empty bill, as it waits for
 * exactly one line.
 */
#pragma once

// The sales page's payment tests: a fake OPI card terminal on loopback configured for the example shop's
// location (short time limits, the register listening on loopback only), and a product to pay for.

#include "app/sales/sales_page_fixture.h"

#include "core/integrations/payments/payment_provider_registry.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/runtime/clock.h"
#include "services/payments/ccv_its_payment_provider.h"
#include "support/fake_opi_terminal.h"
#include "support/loopback_wait.h"

#include <algorithm>
#include <chrono>

namespace venquil::pos_payment_overlay_test_terminal {

inline void useLoopbackCardTerminal(venquil::sales_page_fixture::SalesRegister& reg,
                                    venquil::testing::FakeOpiTerminal& terminal) {
    using namespace std::chrono_literals;
    // This one port goes to the terminal and into the stored settings. If the two differed, the
    // terminal would call back on a port where the register does not listen.
    const quint16 listenPort = venquil::testing::closedLoopbackPort();
    CcvItsOpiClientOptions ccv;
    ccv.timings.connect = 2s;
    ccv.timings.t2 = 10s;
    ccv.timings.payment = 10s;
    ccv.timings.abort = 2s;
    ccv.timings.reprint = 2s;
    ccv.listenAddress = QHostAddress(QHostAddress::LocalHost);
    // The same shared provider is kept in the dependencies and put in the registry, so both lead
    // to one instance.
    reg.deps->ccvItsProvider = std::make_shared<CcvItsPaymentProvider>(
        reg.db.database(), venquil::testing::kSalesLocation, ccv, SystemClock::instance(), 300ms);
    reg.deps->paymentProviders->registerProvider(reg.deps->ccvItsProvider);
    terminal.setRegisterPort(listenPort);
    const QString config =
        QStringLiteral(
            R"({"terminalIp":"127.0.0.1","payPort":%1,"workStationId":"KASSA-1","posListenPort":%2})")
            .arg(terminal.port())
            .arg(listenPort);
    reg.db.run([config](AppDatabase& d) {
        PinColumnWrites pin;
        pin.ccvItsConfigJson = ColumnWrite<QString>::store(config);
        LocalPosPresentationPrefsRepository(d).upsertPresentationModes(
            venquil::testing::kSalesLocation, VenquilPosProductScreenCategoryMode::omzetgroepen,
            VenquilPosProductTileVisualMode::colorOnly, pin);
    });
}

// One product below 20 euro whose price no 5-cent rounding changes, on the bill; its price.
inline qint64 ringUpCheapProduct(venquil::sales_page_fixture::SalesRegister& reg) {
    // The local list keeps the found product alive while addProduct changes the state.
    const QList<PosProductView> products = reg.controller().state().products();
    const auto cheap = std::find_if(products.begin(), products.end(), [](const PosProductView& p) {
        // For example 1995 cents passes, while 1999 leaves 4 after division by 5 and is passed
        // over.
        return p.priceCents > 0 && p.priceCents < 2000 && p.priceCents % 5 == 0;
    });
    EXPECT_NE(cheap, products.end());
    // EXPECT_NE does not end the function, so this return keeps the end iterator from being
    // dereferenced.
    if (cheap == products.end())
        return 0;
    QCoro::waitFor(reg.controller().addProduct(*cheap));
    EXPECT_TRUE(reg.waitUntil([&reg] {
        return reg.controller().state().receiptLines().size() == 1 && !reg.controller().state().isBusy();
    }));
    return cheap->priceCents;
}

} // namespace venquil::pos_payment_overlay_test_terminal
