// The payment terminal coupling and the printer routing of the portal's location settings, each applied
// once per portal state: a signature file in the application support folder holds the state last
// applied and is written (whole, through a save file) only after everything was stored. Also the
// printer configuration backup in the portal.

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/printing/network_printer_routing.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "core/runtime/owner_guard.h"
#include "core/use_cases/printing/printer_setup_command.h"
#include "platform/documents_folder.h"
#include "services/payments/ccv_its_config.h"
#include "services/portal_sync/portal_sync_service.h"
#include "services/printing/printer_config_backup.h"
#include "services/runtime/task_outcome.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSaveFile>

#include <nlohmann/json.hpp>

namespace venquil {

namespace portal_sync_coupling_detail {

// The decimal text of a port as received ("4100.5" keeps its fraction); the port itself must lie in
// 1..65535 (its whole part), else the value counts as of the wrong type.
QString portText(const Json& settings, const char* key) {
    if (!locationSettingsWholeNumber(settings, key, 1, 65535))
        return QString();
    return QString::fromStdString(settings[key].dump());
}

std::optional<QString> readSignature(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll()).trimmed();
}

void writeSignature(const QString& path, const QString& text) {
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(text.toUtf8());
    if (!file.commit())
        vlog(QStringLiteral("portal_sync.signature not written: ") + path);
}

} // namespace portal_sync_coupling_detail

QString PortalSyncService::_supportFilePath(const char* fileName) const {
    const QString folder = _applicationSupportFolder.isEmpty() ? platform::applicationSupportFolder()
                                                               : _applicationSupportFolder;
    if (folder.isEmpty())
        return QString();
    QDir().mkpath(folder);
    return QDir(folder).filePath(QString::fromLatin1(fileName));
}

QCoro::Task<std::optional<QString>> PortalSyncService::_readPortalCouplingSig() {
    co_return portal_sync_coupling_detail::readSignature(_supportFilePath(kCouplingSigFileName));
}

QCoro::Task<void> PortalSyncService::_writePortalCouplingSig(QString text) {
    portal_sync_coupling_detail::writeSignature(_supportFilePath(kCouplingSigFileName), text);
    co_return;
}

QCoro::Task<std::optional<QString>> PortalSyncService::_readPrinterPortalSig() {
    co_return portal_sync_coupling_detail::readSignature(_supportFilePath(kPrinterSigFileName));
}

QCoro::Task<void> PortalSyncService::_writePrinterPortalSig(QString text) {
    portal_sync_coupling_detail::writeSignature(_supportFilePath(kPrinterSigFileName), text);
    co_return;
}

QCoro::Task<void> PortalSyncService::_applyPinCoupling(Json settingsArgument, QString locationIdArgument) {
    namespace detail = portal_sync_coupling_detail;
    const Json settings = settingsArgument;
    const QString locationId = locationIdArgument;
    const QPointer<PortalSyncService> self(this);

    const QString type = locationSettingsText(settings, "pinCouplingType").value_or(QString());
    const std::optional<QString> terminalId = locationSettingsText(settings, "assignedPinTerminalId");
    const std::optional<QString> terminalLabel = locationSettingsText(settings, "assignedPinTerminalLabel");
    const std::optional<QString> ccvIp = locationSettingsText(settings, "assignedCcvTerminalIp");
    const std::optional<std::int64_t> payPort =
        locationSettingsWholeNumber(settings, "assignedCcvPayPort", 1, 65535);
    const std::optional<std::int64_t> adminPort =
        locationSettingsWholeNumber(settings, "assignedCcvAdminPort", 1, 65535);
    const QString signature = QStringList{locationId,
                                          type,
                                          terminalId.value_or(QString()),
                                          ccvIp.value_or(QString()),
                                          detail::portText(settings, "assignedCcvPayPort"),
                                          detail::portText(settings, "assignedCcvAdminPort")}
                                  .join(QLatin1Char('|'));
    auto reading = _readPortalCouplingSig();
    const std::optional<QString> applied = co_await guard(this, reading);
    if (!self || applied == signature)
        co_return;

    PinColumnWrites pin;
    if (type == QLatin1String("msp_pin")) {
        pin.electronicProvider = QStringLiteral("multisafepay");
        if (terminalId)
            pin.mspTerminalId = *terminalId;
        if (terminalLabel)
            pin.mspTerminalLabel = *terminalLabel;
    } else if (type == QLatin1String("msp_app")) {
        pin.electronicProvider = QStringLiteral("msp_app2app");
    } else if (type == QLatin1String("ccv")) {
        pin.electronicProvider = QStringLiteral("ccv_its");
        if (ccvIp && !ccvIp->isEmpty()) {
            CcvItsConfig ccv;
            ccv.terminalIp = *ccvIp;
            ccv.payPort = payPort.value_or(4100);
            ccv.adminPort = adminPort.value_or(4101);
            ccv.workStationId = QStringLiteral("POS-001");
            ccv.posListenPort = 4102;
            ccv.adminDevicePort = 4103;
            ccv.refundEnabled = false;
            pin.ccvItsConfigJson = ccv.toJsonString();
        }
    } else {
        pin.electronicProvider = QStringLiteral("manual");
    }
    // The stored modes are read and written back in the same job, so no other write comes between.
    auto writing = _database.run([locationId, pin](AppDatabase& database) {
        LocalPosPresentationPrefsRepository prefs(database);
        database.connection().transaction([&] {
            const PresentationPrefsSnapshot stored = prefs.loadForLocation(locationId);
            prefs.upsertPresentationModes(
                locationId, stored.categoryMode.value_or(VenquilPosProductScreenCategoryMode::omzetgroepen),
                stored.tileVisualMode.value_or(VenquilPosProductTileVisualMode::colorOnly), pin);
        });
    });
    co_await guard(this, writing);
    if (!self)
        co_return;
    auto signing = _writePortalCouplingSig(signature);
    co_await guard(this, signing);
    if (self && onPinCouplingChanged)
        onPinCouplingChanged();
}

QCoro::Task<void> PortalSyncService::_applyPrinterRouting(Json printerRoutingArgument) {
    const Json printerRouting = printerRoutingArgument;
    const QPointer<PortalSyncService> self(this);
    const QString text = jsonText(printerRouting);
    auto reading = _readPrinterPortalSig();
    const std::optional<QString> applied = co_await guard(this, reading);
    if (!self || applied == text)
        co_return;
    const std::optional<NetworkPrinterRoutingConfigV2> portal = NetworkPrinterRoutingConfigV2::decode(text);
    if (!portal) {
        vlog(QStringLiteral("portal_sync.printer_routing invalid: not applied"));
        co_return;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    auto writing = _database.run([portal = *portal, now](AppDatabase& database) {
        QString encoded;
        database.connection().transaction([&] {
            PrintRoutingSettingsRepository settings(database);
            std::optional<PrintRoutingSettingEntry> stored = settings.load();
            const std::optional<NetworkPrinterRoutingConfigV2> device =
                stored ? NetworkPrinterRoutingConfigV2::decodeAny(stored->extendedRoutingJson) : std::nullopt;
            NetworkPrinterRoutingConfigV2 routing = portal;
            // The device keeps its own print category map.
            routing.printCategoryToPrinterIds =
                device ? device->printCategoryToPrinterIds : decltype(routing.printCategoryToPrinterIds){};
            PrintTargetRepository targets(database);
            ApparaatPrintroutes::schrijf(targets, routing, now);
            PrintRoutingSettingEntry entry =
                stored ? *stored : PrintRoutingSettingsRepository::defaultEntry();
            encoded = routing.encode();
            entry.extendedRoutingJson = encoded;
            entry.updatedAt = now;
            settings.upsert(entry);
        });
        return encoded;
    });
    const QString encoded = co_await guard(this, writing);
    if (!self)
        co_return;
    auto signing = _writePrinterPortalSig(text);
    co_await guard(this, signing);
    if (!self)
        co_return;
    [[maybe_unused]] auto backup = pushPrinterConfigBackup(encoded);
    if (onPrinterRoutingChanged)
        onPrinterRoutingChanged();
}

QCoro::Task<void> PortalSyncService::pushPrinterConfigBackup(QString routingJsonArgument) {
    const QString routingJson = routingJsonArgument;
    if (!_client)
        co_return;
    CustomerApiPrinterConfigBackup backup(*_client);
    auto putting = backup.pushPrinterConfigBackup(routingJson);
    co_await putting;
}

} // namespace venquil
