#include "app/backoffice/options/network_setup_wizard_model.h"

#include "core/hub/hub_state_store.h"
#include "core/runtime/id_source.h"
#include "platform/secure_key_store.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/network/setup/network_setup_service.h"
#include "support/hub_test_server.h"
#include "support/temp_database.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace venquil;

namespace network_setup_wizard_window_test {

using venquil::testing::HubTestServer;
using venquil::testing::TempAppDatabase;

bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// A register joining the test hub through the set-up wizard, with a key store and secrets of its own; what
// the wizard hands over at the join is kept in `joined`.
class NetworkSetupWizardWindow : public ::testing::Test {
protected:
    void startRegister(const QString& deviceId) {
        NetworkSetupServiceOptions options;
        options.tenantId = QStringLiteral("tenant-1");
        options.locationId = QStringLiteral("loc-1");
        options.deviceId = deviceId;
        options.client.deviceSecret = [this] { return secrets.read(); };
        options.client.storeDeviceSecret = [this](const QString& secret) { secrets.write(secret); };
        options.ids = &ids;
        service = std::make_unique<NetworkSetupService>(database.database(), std::move(options));
        wizard.setPorts(NetworkSetupWizardPorts{
            [this] { return service.get(); },
            [this](SatellitePairResult paired) -> QCoro::Task<std::optional<QString>> {
                joined.push_back(paired);
                co_return std::nullopt;
            }});
    }

    HubDiscoverResult mainRegister() const {
        HubDiscoverResult found;
        found.baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(hub.port());
        found.hubDeviceId = QStringLiteral("hub-main");
        return found;
    }

    // The wizard waits for the manager's "Toestaan" on the main register, which was asked for `deviceId`.
    std::vector<HubPairingApproval> expectWaitingForToestaan(const QString& deviceId) {
        EXPECT_TRUE(waitUntil([&] { return !wizard.busySubText().startsWith(QStringLiteral("Bezig")); }));
        EXPECT_TRUE(wizard.busy());
        EXPECT_EQ(wizard.errorText(), QString());
        EXPECT_EQ(wizard.busyText(), QStringLiteral("Koppelen aan de hoofdkassa…"));
        EXPECT_EQ(wizard.busySubText(),
                  QStringLiteral("Wacht op toestemming: laat de manager op de hoofdkassa "
                                 "\"Toestaan\" kiezen. Deze kassa koppelt daarna vanzelf."));
        const auto asked = hub.hub([](HubStateStore& store) { return store.pairingApprovals(); });
        EXPECT_EQ(asked.size(), 1u);
        if (!asked.empty()) {
            EXPECT_EQ(asked[0].deviceId, deviceId);
        }
        EXPECT_TRUE(joined.empty());
        return asked;
    }

    // "Toestaan" on the main register: the register pairs by itself.
    void approveAndExpectPaired(const HubPairingApproval& asked) {
        EXPECT_TRUE(hub.hub([&](HubStateStore& store) {
            return store.answerPairingApproval(asked.address, asked.deviceId, true);
        }));
        ASSERT_TRUE(waitUntil([&] { return !joined.empty(); }));
        EXPECT_EQ(wizard.stepName(), QStringLiteral("done"));
        EXPECT_FALSE(wizard.busy());
        const QString deviceId = asked.deviceId;
        EXPECT_TRUE(hub.hub([deviceId](HubStateStore& store) { return store.isDeviceRegistered(deviceId); }));
    }

    HubTestServer hub;
    TempAppDatabase database;
    QTemporaryDir keys;
    platform::FileSecureKeyStore keyStore{keys.path()};
    HubDeviceSecretStore secrets{keyStore};
    SequenceIdSource ids{QStringLiteral("audit")};
    std::unique_ptr<NetworkSetupService> service;
    std::vector<SatellitePairResult> joined;
    NetworkSetupWizardModel wizard;
};

// A register joining through the main register's open pairing window: it waits, saying so, while the
// main register asks its manager, and pairs by itself shortly after "Toestaan".
TEST_F(NetworkSetupWizardWindow, TheRegisterWaitsForTheManagerAndPairsSoonAfterToestaan) {
    startRegister(QStringLiteral("kassa-terras"));
    bool codeWanted = false;
    QObject::connect(&wizard, &NetworkSetupWizardModel::codeWanted, [&codeWanted] { codeWanted = true; });
    hub.hub([](HubStateStore& store) { store.openPairingWindow(std::chrono::minutes(5)); });

    wizard.open(false);
    wizard.connectToHubTask(mainRegister());
    const auto asked = expectWaitingForToestaan(QStringLiteral("kassa-terras"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(codeWanted);
    approveAndExpectPaired(asked[0]);
}

// The right code after wrong codes from elsewhere: the main register asks its manager first. The register
// shows that as the step it is (what to do on the main register), not as an error, and pairs with the same
// code by itself after "Toestaan".
TEST_F(NetworkSetupWizardWindow, TheRightCodeThatWaitsForToestaanIsAStepAndPairsByItself) {
    startRegister(QStringLiteral("kassa-2"));
    // The code on the main register's screen, and a wrong guess from another address.
    const QString code = hub.hub([](HubStateStore& store) {
        const QString right = store.refreshPairingCode(QStringLiteral("hub-main")).code;
        const QString wrong =
            right == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
        store.validatePairingCode(wrong, QStringLiteral("Onbekend"), QStringLiteral("10.0.0.99"),
                                  QStringLiteral("vreemd-apparaat"));
        return right;
    });

    wizard.open(false);
    wizard.pairWithCodeTask(mainRegister(), code);
    const auto asked = expectWaitingForToestaan(QStringLiteral("kassa-2"));
    ASSERT_EQ(asked.size(), 1u);
    // It keeps waiting while nobody answers.
    waitUntil([] { return false; }, 2 * int(NetworkSetupWizardModel::kApprovalRetry.count()) + 200);
    EXPECT_TRUE(wizard.busy());
    EXPECT_TRUE(joined.empty());
    approveAndExpectPaired(asked[0]);
}

} // namespace network_setup_wizard_window_test
