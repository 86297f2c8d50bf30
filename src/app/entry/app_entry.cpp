#include "app/entry/app_entry.h"

#include "app/boot/device_registration.h"
#include "app/boot/venquil_bootstrap.h"
#include "app/customer_display/klantendisplay_app.h"
#include "app/entry/klantendisplay_channel.h"
#include "app/entry/qt_translations.h"
#include "app/entry/root_certificates.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "platform/secure_key_store.h"
#include "services/printing/print_event_publisher.h"

#include <QQuickView>
#include <QUrl>
#include <QVariantMap>

namespace venquil::app {

namespace app_entry_detail {

constexpr const char* kBootView = "qrc:/qt/qml/Venquil/Boot/BootView.qml";
constexpr const char* kKlantendisplayView = "qrc:/qt/qml/Venquil/CustomerDisplay/KlantendisplayView.qml";

// With a documents folder of its own (VENQUIL_DOCUMENTS_DIR) a register also keeps its own registration
// and secrets, so a fresh folder is a fresh register; otherwise the per-user store.
QString secureStoreFolder() {
    return platform::FileSecureKeyStore::defaultFolder();
}

// Declared in the order they are needed; destroyed in reverse, the bootstrap (and its holder) first.
class RegisterInstance final : public AppInstance {
public:
    RegisterInstance()
        : keys(secureStoreFolder()), registrations(keys), bootstrap(database, printEvents, registrations) {}

    AppDatabase database;
    PrintEventPublisher printEvents;
    platform::FileSecureKeyStore keys;
    SecureDeviceRegistrationStore registrations;
    VenquilBootstrap bootstrap;
};

// The display application's state, fed by the display window's channel.
class KlantendisplayInstance final : public AppInstance {
public:
    KlantendisplayAppState state;
};

} // namespace app_entry_detail

std::unique_ptr<AppInstance> main(QQuickView& view, const QStringList& arguments,
                                  KlantendisplayChannel& channel) {
    Q_UNUSED(arguments);
    Q_UNUSED(channel); // the sales screen shows the customer display through it
    voegWindowsRootCertificatenToe();
    // Qt's own dialogs (the file dialogs of the import, the logo and the restore) in Dutch.
    if (!installQtDutchTranslations())
        vlog(QStringLiteral("[app] Nederlandse Qt-vertaling niet gevonden; Qt-dialogen blijven Engels"));
    // The database file itself opens with the first job.
    auto instance = std::make_unique<app_entry_detail::RegisterInstance>();
    view.setInitialProperties({{QStringLiteral("bootstrap"), QVariant::fromValue(&instance->bootstrap)}});
    view.setSource(QUrl(QString::fromLatin1(app_entry_detail::kBootView)));
    [[maybe_unused]] auto booting = instance->bootstrap.bootstrap();
    return instance;
}

std::unique_ptr<AppInstance> klantendisplayMain(QQuickView& view, const QStringList& arguments,
                                                KlantendisplayChannel& channel) {
    Q_UNUSED(arguments);
    voegWindowsRootCertificatenToe();
    auto instance = std::make_unique<app_entry_detail::KlantendisplayInstance>();
    QObject::connect(&channel, &KlantendisplayChannel::toonOntvangen, &instance->state,
                     &KlantendisplayAppState::ontvang);
    view.setInitialProperties({{QStringLiteral("appState"), QVariant::fromValue(&instance->state)}});
    view.setSource(QUrl(QString::fromLatin1(app_entry_detail::kKlantendisplayView)));
    return instance;
}

} // namespace venquil::app
