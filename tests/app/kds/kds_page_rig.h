#pragma once

// A kitchen display device for the page's tests: a real register database in a temporary folder, the
// real dependency holder and session over it (with a clock standing at kdsNow()), and the process's
// kitchen display service made by the provider to listen on 127.0.0.1 at a free port, with its link key
// and captures in temporary folders. The page itself is loaded from QML (`load`) or made directly.

#include "app/kds/kds_bel.h"
#include "app/kds/kds_service_provider.h"
#include "app/kds/kds_shell_page_state.h"
#include "app/pos_shell/session/create_pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "core/repositories/orders/kitchen_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "kds_test_orders.h"
#include "platform/secure_key_store.h"
#include "services/kds/kds_service.h"
#include "services/kds_service/kds_service_rig.h"
#include "services/printing/print_event_publisher.h"
#include "support/qml_screen_harness.h"
#include "support/temp_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace venquil::kds_page_rig {

inline constexpr auto kKdsTenant = "5b0c6f2e-1d3a-4c8b-9e7f-2a4b6c8d0e1f";
inline constexpr auto kKdsLocation = "8e2d4c6b-0a1f-4e3d-b5c7-9d1e3f5a7b9c";

inline const QByteArray& kdsPageSource() {
    static const QByteArray source = "import QtQuick\nimport Venquil.Kds\nItem {\n"
                                     "    required property var theSession\n"
                                     "    KdsShellPage { session: theSession; anchors.fill: parent }\n}\n";
    return source;
}

// Records the bell's rings instead of playing them.
struct KdsRecordingSpeler final : KdsBelSpeler {
    int rings = 0;
    int lastVolume = -1;
    QCoro::Task<void> speel(QByteArray wav, int volume) override {
        Q_UNUSED(wav);
        ++rings;
        lastVolume = volume;
        co_return;
    }
};

struct KdsDevice {
    testing::TempAppDatabase db;
    QTemporaryDir keyFolder;
    platform::FileSecureKeyStore keys{keyFolder.path()};
    QTemporaryDir captureFolder;
    FixedClock clock{kds_test_orders::kdsNow()};
    SequenceIdSource ids{QStringLiteral("kds")};
    PrintEventPublisher publisher;
    std::shared_ptr<KdsRecordingSpeler> bell = std::make_shared<KdsRecordingSpeler>();
    std::unique_ptr<PosShellDependencies> deps;
    std::unique_ptr<PosShellSession> session;

    // `listenPort`: the port the listener is asked to bind (0: any free port).
    explicit KdsDevice(quint16 listenPort = 0) {
        KdsServiceOptions options;
        options.listenAddress = QHostAddress(QHostAddress::LocalHost);
        options.listenPortOverride = listenPort;
        options.captureFolder = QDir(captureFolder.path()).filePath(QStringLiteral("kds_captures"));
        options.linkKeyStore = &keys;
        options.clock = &clock;
        options.ids = &ids;
        kdsServiceProvider().reset();
        kdsServiceProvider().setOptions(options);
        kdsBel().setSpeler(bell);

        PosShellRootOptions root;
        root.customerApiBaseUrl = QString();
        root.documentsFolder = db.folder();
        deps = createPosShellDependencies(db.database(), QStringLiteral("kds-1"), QStringLiteral("Keuken 1"),
                                          QString::fromLatin1(kKdsLocation), QString::fromLatin1(kKdsTenant),
                                          publisher, root);
        PosShellSessionOptions sessionOptions;
        sessionOptions.priceListsFile = QString();
        sessionOptions.clock = &clock;
        sessionOptions.wireLanReaders = false;
        session = std::make_unique<PosShellSession>(*deps, sessionOptions);
    }
    ~KdsDevice() {
        kdsServiceProvider().reset();
        kdsServiceProvider().setOptions({});
        kdsBel().setSpeler(nullptr);
        // Database jobs the page set going end before the holder goes.
        db.run([](AppDatabase&) {});
        QCoreApplication::processEvents();
        session.reset();
        deps.reset();
    }

    void saveSettings(const KdsSettingsUpdate& update) {
        db.run([update](AppDatabase& d) { KitchenRepository(d).saveSettings(update); });
    }
    schema::KdsLocalSetting storedSettings() {
        return db.run([](AppDatabase& d) { return KitchenRepository(d).loadSettings(); });
    }
    KdsService& service() { return *kdsServiceProvider().current(); }
};

// Loads the kitchen display page over the device's session; false when it did not load (see errors()).
inline bool loadKdsPage(testing::QmlScreenHarness& screen, KdsDevice& device) {
    return screen.loadInline(kdsPageSource(), {{QStringLiteral("theSession"),
                                                QVariant::fromValue<QObject*>(device.session.get())}});
}

// The loaded page's state, or null before the page is loaded.
inline KdsShellPageState* kdsPageState(testing::QmlScreenHarness& screen) {
    return qobject_cast<KdsShellPageState*>(screen.findObject(QStringLiteral("kds-shell-page-state")));
}

// Sends the bytes as one connection to 127.0.0.1:port and closes it.
inline bool kdsSendPayload(quint16 port, const QByteArray& bytes) {
    return kds_service_testing::sendPayload(port, bytes);
}

} // namespace venquil::kds_page_rig
