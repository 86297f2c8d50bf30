#include "lan_register_fixture.h"

#include "services/network/setup/network_setup_service.h"
#include "support/hub_test_server.h"
#include "support/qstring_print.h"

#include <QFile>

using namespace venquil;

namespace register_secret_store_test {

using venquil::testing::HubTestDevice;
using venquil::testing::HubTestServer;
using venquil::testing::LanRegister;
using venquil::testing::runToEnd;

// Sets VENQUIL_DOCUMENTS_DIR for one scope, as a register started with its own documents folder.
class DocumentsFolder {
public:
    explicit DocumentsFolder(const QString& path)
        : _old(qgetenv("VENQUIL_DOCUMENTS_DIR")), _had(qEnvironmentVariableIsSet("VENQUIL_DOCUMENTS_DIR")) {
        qputenv("VENQUIL_DOCUMENTS_DIR", path.toUtf8());
    }
    ~DocumentsFolder() {
        if (_had)
            qputenv("VENQUIL_DOCUMENTS_DIR", _old);
        else
            qunsetenv("VENQUIL_DOCUMENTS_DIR");
    }

private:
    QByteArray _old;
    bool _had;
};

// Two registers on one computer, each with its own documents folder, pair with the same main register
// through their own network set-up: each secret lands in that register's own store (beside its
// registration) and opens the hub for that register only.
TEST(RegisterSecretStore, TwoRegistersOnOneComputerNeverShareASecret) {
    HubTestServer hub;
    QTemporaryDir documentsA;
    QTemporaryDir documentsB;
    std::vector<HubTestDevice> paired;
    for (const auto& [folder, deviceId] : {std::pair<QString, QString>{documentsA.path(), "kassa-a"},
                                           std::pair<QString, QString>{documentsB.path(), "kassa-b"}}) {
        DocumentsFolder documents(folder);
        const QString store = folder + QStringLiteral("/.venquil_secure_store");
        EXPECT_EQ(platform::FileSecureKeyStore::defaultFolder(), store);
        LanRegister reg(deviceId);
        reg.notifier().options().secureKeyStore = nullptr; // the register's own store, as the program has it
        NetworkSetupService* setup = reg.notifier().networkSetupService();
        ASSERT_NE(setup, nullptr);
        HubDiscoverResult found;
        found.baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(hub.port());
        found.hubDeviceId = QStringLiteral("hub-main");
        found.locationId = QStringLiteral("loc-1");
        const auto result = runToEnd(setup->connectSatelliteWithCode(found, hub.pairingCode()));
        ASSERT_TRUE(result.ok()) << result.errorMessage().toStdString();
        ASSERT_TRUE(result.value().settings.has_value())
            << result.value().error.value_or(QString()).toStdString();
        QFile file(store + QStringLiteral("/hub_device_secret"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        paired.push_back(HubTestDevice{deviceId, QString::fromUtf8(file.readAll()).trimmed()});
    }
    ASSERT_EQ(paired.size(), 2u);
    EXPECT_NE(paired[0].secret, paired[1].secret);
    for (const HubTestDevice& device : paired) {
        EXPECT_EQ(device.secret.size(), 64);
        EXPECT_EQ(hub.get(QStringLiteral("/hub/v1/devices"), &device).status, 200) << device.id.toStdString();
    }
    const HubTestDevice crossed{paired[0].id, paired[1].secret};
    EXPECT_EQ(hub.get(QStringLiteral("/hub/v1/devices"), &crossed).status, 403);
}

} // namespace register_secret_store_test
