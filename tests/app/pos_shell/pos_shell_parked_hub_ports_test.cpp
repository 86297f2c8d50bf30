// An extra register's park hands its order to the main register from the database worker, after the
// commit, and the event loop sends it later: the push still goes out when the runtime dropped its client in
// between, and a push that has no client to go through says so in the log.

#include "app/pos_shell/pos_shell_parked_hub_ports.h"

#include "core/diagnostics/pilot_diag.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "support/fake_customer_api.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace venquil;

namespace pos_shell_parked_hub_ports_test {

using venquil::testing::FakeCustomerApi;

bool spinUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(std::chrono::seconds(5));
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

bool logged(const QString& part) {
    const std::vector<PilotDiagEntry> lines = PilotDiag::recent();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const PilotDiagEntry& line) { return line.message.contains(part); });
}

TEST(PosShellParkedHubClient, APushGoesOutAfterTheRuntimeDroppedItsClientAndIsLoggedWithoutOne) {
    FakeCustomerApi mainRegister;
    mainRegister.respondJson("POST", QStringLiteral("/hub/v1/parked-orders"), 200, R"({"accepted": true})");
    auto client = std::make_shared<VenquilHubHttpClient>(mainRegister.baseUrl(), QStringLiteral("kassa-2"),
                                                         QStringLiteral("loc-1"), QStringLiteral("tenant-1"),
                                                         VenquilHubHttpClientOptions{});
    const std::weak_ptr<VenquilHubHttpClient> watch = client;
    PosShellParkedHubClient parked(client);
    const Json order{{"orderId", "p1"}};

    // On commit, from the worker; the runtime lets go of its client before the event loop sends the push.
    std::thread([&parked, order] { parked.pushParkedOrder(order); }).join();
    client.reset();
    ASSERT_TRUE(
        spinUntil([&] { return !mainRegister.requestsTo(QStringLiteral("/hub/v1/parked-orders")).empty(); }));

    // No client at the park at all: nothing to send through, and the log says so.
    ASSERT_TRUE(spinUntil([&] { return watch.expired(); })); // the push ended
    PilotDiag::clearForTests();
    std::thread([&parked, order] { parked.pushParkedOrder(order); }).join();
    EXPECT_TRUE(
        logged(QStringLiteral("doorsturen geparkeerde bon mislukt: geen verbinding met de hoofdkassa")));
}

} // namespace pos_shell_parked_hub_ports_test
