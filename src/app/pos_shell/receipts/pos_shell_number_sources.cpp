// The receipt and order number sources of one sale command. Each runs inside the command's database job:
// the main register's own counters are reached through a job of its hub database, the main register of an
// extra register through its client on the event loop; both are waited for with a time-out.

#include "app/pos_shell/receipts/pos_shell_number_sources.h"

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/runtime/bounded_future_wait.h"
#include "services/runtime/event_loop_call.h"

#include <QFuture>

#include <exception>

namespace venquil {

namespace pos_shell_number_sources_detail {

enum class Soort { bon, order };

const char* soortText(Soort soort) {
    return soort == Soort::bon ? "bon" : "order";
}

void logNoNumber(Soort soort, const QString& locationId, const QString& why) {
    vlog(QStringLiteral("number_sources.no_hub_number soort=%1 location=%2 %3")
             .arg(QString::fromLatin1(soortText(soort)), locationId, why));
}

// The next number from the main register's own hub state, ahead of the LAN's jobs on the hub's worker; none
// when the hub job does not finish in time or fails.
std::optional<qint64> drawFromStore(const HubStoreAccess& access, Soort soort, const QString& locationId,
                                    qint64 startValue, std::chrono::milliseconds wait) {
    if (!access.database || !access.store)
        return std::nullopt;
    try {
        std::shared_ptr<HubStateStore> store = access.store;
        BoundedJob<qint64> drawing;
        [[maybe_unused]] auto queued =
            access.database->runFirst(drawing.job([store, soort, locationId, startValue](HubDatabase&) {
                return soort == Soort::bon ? store->nextReceiptSequence(locationId)
                                           : store->nextOrderSequence(locationId, startValue);
            }));
        if (!drawing.waitFor(wait)) {
            logNoNumber(soort, locationId, QStringLiteral("hub job timed out"));
            return std::nullopt;
        }
        return drawing.take(queued);
    } catch (const std::exception& error) {
        logNoNumber(soort, locationId, QString::fromUtf8(error.what()));
    } catch (...) {
        logNoNumber(soort, locationId, QStringLiteral("unknown error"));
    }
    return std::nullopt;
}

// The client's answer for one number; none when the runtime dropped the client meanwhile.
QCoro::Task<std::optional<qint64>> askClientNumber(std::weak_ptr<VenquilHubHttpClient> clientArgument,
                                                   Soort soort, QString locationIdArgument,
                                                   qint64 startValue) {
    const std::weak_ptr<VenquilHubHttpClient> client = clientArgument;
    const QString locationId = locationIdArgument;
    // Held across the call: the runtime may drop its client meanwhile.
    const std::shared_ptr<VenquilHubHttpClient> live = client.lock();
    if (!live)
        co_return std::nullopt;
    if (soort == Soort::bon) {
        auto asking = live->nextReceiptSequence(locationId);
        const std::optional<qint64> next = co_await asking;
        co_return next;
    }
    auto asking = live->nextOrderSequence(locationId, startValue);
    const std::optional<qint64> next = co_await asking;
    co_return next;
}

// The next number from the main register over its client, asked on the event loop; none on any failure.
std::optional<qint64> drawFromClient(const std::shared_ptr<VenquilHubHttpClient>& client, Soort soort,
                                     const QString& locationId, qint64 startValue,
                                     std::chrono::milliseconds wait) {
    try {
        std::weak_ptr<VenquilHubHttpClient> weak = client;
        return callOnEventLoop<std::optional<qint64>>(
            [weak, soort, locationId, startValue] {
                return askClientNumber(weak, soort, locationId, startValue);
            },
            wait);
    } catch (const std::exception& error) {
        logNoNumber(soort, locationId, QString::fromUtf8(error.what()));
    } catch (...) {
        logNoNumber(soort, locationId, QStringLiteral("unknown error"));
    }
    return std::nullopt;
}

} // namespace pos_shell_number_sources_detail

using namespace pos_shell_number_sources_detail;

PosShellNumberSources::PosShellNumberSources(Config config, AppDatabase& database)
    : _config(std::move(config)), _database(database) {}

PosShellNumberSources::~PosShellNumberSources() = default;

bool PosShellNumberSources::isSatelliteWithHub() {
    return _config.usesMainRegister;
}

std::optional<qint64> PosShellNumberSources::hubReceiptSequence(const QString& locationId) {
    std::optional<qint64> next;
    if (_config.hubStore)
        next = drawFromStore(*_config.hubStore, Soort::bon, locationId, 1, _config.hubWait);
    else if (_config.hubClient)
        next = drawFromClient(_config.hubClient, Soort::bon, locationId, 1, _config.hubWait);
    if (next) {
        std::lock_guard lock(_mutex);
        _drawn.append(GetrokkenBonnummer{locationId, *next});
    }
    return next;
}

std::optional<qint64> PosShellNumberSources::hubOrderSequence(const QString& locationId) {
    if (_config.hubStore)
        return drawFromStore(*_config.hubStore, Soort::order, locationId, _config.orderNumberStartValue,
                             _config.hubWait);
    if (_config.hubClient)
        return drawFromClient(_config.hubClient, Soort::order, locationId, _config.orderNumberStartValue,
                              _config.hubWait);
    return std::nullopt;
}

std::optional<qint64> PosShellNumberSources::lokaalOrderSequence(const QString& locationId) {
    // A device with a main register never draws a local order number, also when it does not answer.
    if (_config.usesMainRegister || _config.hubStore)
        return std::nullopt;
    try {
        return DeviceReceiptSequenceRepository(_database).nextOrderSequence(locationId,
                                                                            _config.orderNumberStartValue);
    } catch (const std::exception& error) {
        vlog(QStringLiteral("number_sources.local_order_failed location=%1 %2")
                 .arg(locationId, QString::fromUtf8(error.what())));
    } catch (...) {
        vlog(QStringLiteral("number_sources.local_order_failed location=%1").arg(locationId));
    }
    return std::nullopt;
}

QList<GetrokkenBonnummer> PosShellNumberSources::drawnReceiptNumbers() const {
    std::lock_guard lock(_mutex);
    return _drawn;
}

} // namespace venquil
