/*
 * Hands out register numbers in one of two ways, chosen when the assigner is made: by asking the
 * portal's slot service, or from a map kept in the register database. The local way first lists
 * the registered devices in a job on the hub database, then picks and stores the number in a
 * second job on the register database. Between the two it checks that the owner still lives,
 * because the register database is held by raw pointer.
 */
#include "app/network/register_number_assigner.h"

#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/json/peer_json.h"
#include "core/json/qt_json.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "services/customer_api/customer_api_client.h"
#include "services/customer_api/satelliet_slot_service.h"
#include "services/hub/hub_sync_receiver.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>
#include <QPointer>

#include <nlohmann/json.hpp>

namespace venquil {

namespace register_number_assigner_detail {

// A missing entry, unreadable text or JSON that is not an object gives an empty map, and a value
// that is not an integer is skipped. For example {"a":2,"b":"3"} yields only a with 2.
std::map<QString, int> readNumbers(PosLocalKvRepository& kv) {
    std::map<QString, int> numbers;
    const std::optional<QString> text = kv.getString(QString::fromLatin1(LocalRegisterNumbers::kKey));
    if (!text)
        return numbers;
    const Json decoded = parsePeerJson(*text);
    if (decoded.is_discarded() || !decoded.is_object())
        return numbers;
    for (const auto& [id, number] : decoded.items())
        if (number.is_number_integer())
            numbers[QString::fromStdString(id)] = number.get<int>();
    return numbers;
}

// Lets the assigner's lambda return a task on both of its paths, here one that gives no number.
QCoro::Task<std::optional<int>> noNumber() {
    co_return std::nullopt;
}

// `alive` guards the register database: once it is gone, the register (and its database) may be too.
QCoro::Task<std::optional<int>> assignLocally(AppDatabase* database, QPointer<QObject> alive,
                                              QString deviceIdArgument, QString locationIdArgument,
                                              std::function<std::optional<HubStoreAccess>()> hub) {
    const QString deviceId = deviceIdArgument;
    const QString locationId = locationIdArgument;
    // Asked anew for each request, as the hub may have started or stopped since the assigner was
    // made. Without a running hub the registered devices are unknown, so no number is given.
    const std::optional<HubStoreAccess> access = hub ? hub() : std::nullopt;
    if (!access || !access->database || !access->store)
        co_return std::nullopt;
    auto listing = access->database->run([store = access->store](HubDatabase&) {
        std::set<QString> ids;
        for (const HubRegisteredDevice& device :
             store->listRegisteredDevices(QDateTime::currentDateTimeUtc()))
            if (!device.isHub)
                ids.insert(device.deviceId);
        return ids;
    });
    const std::set<QString> registered = co_await listing;
    // Tested after the await and before the first use of the database pointer, since the owner may
    // have gone while the hub was being read.
    if (!alive)
        co_return std::nullopt;
    auto assigning = database->run([deviceId, registered, locationId](AppDatabase& d) {
        return LocalRegisterNumbers::assign(d, deviceId, registered, locationId);
    });
    const std::optional<int> number = co_await assigning;
    co_return number;
}

// Holds the service while the request runs.
QCoro::Task<std::optional<int>> askPortal(std::shared_ptr<SatellietSlotService> slots, QString deviceId,
                                          QString label) {
    // The slots parameter lives in the coroutine frame and so keeps the service alive until the
    // answer is in.
    auto asking = slots->vraagAan(std::move(deviceId), std::move(label));
    const SatellietSlotAanvraag answer = co_await asking;
    co_return answer.kassanummer;
}

// The answer as the register number catch-up takes it.
QCoro::Task<SatelliteSlotAnswer> askPortalForCatchUp(std::shared_ptr<SatellietSlotService> slots,
                                                     QString deviceId, QString displayName) {
    auto asking = slots->vraagAan(std::move(deviceId), std::move(displayName));
    const SatellietSlotAanvraag answer = co_await asking;
    co_return SatelliteSlotAnswer{answer.kassanummer, answer.naam};
}

} // namespace register_number_assigner_detail

SatellietSlotInhaalslag::SlotRequest portalSlotRequest(std::shared_ptr<SatellietSlotService> slots) {
    return [slots](QString deviceId, QString displayName) {
        return register_number_assigner_detail::askPortalForCatchUp(slots, std::move(deviceId),
                                                                    std::move(displayName));
    };
}

// Taken {1, 2, 4} gives 3 and an empty set gives 1; with 1 to 999 all taken the loop runs out and
// the answer is none.
std::optional<int> LocalRegisterNumbers::lowestFree(const std::set<int>& taken) {
    for (int number = 1; number <= kHighest; ++number)
        if (!taken.count(number))
            return number;
    return std::nullopt;
}

std::optional<int> LocalRegisterNumbers::assign(AppDatabase& database, const QString& deviceId,
                                                const std::set<QString>& registered,
                                                const QString& locationId) {
    std::optional<int> assigned;
    // Reading, choosing and storing share one transaction, so the choice rests on the same map
    // that is written back.
    database.connection().transaction([&] {
        PosLocalKvRepository kv(database);
        std::map<QString, int> numbers = register_number_assigner_detail::readNumbers(kv);
        // Drops the entries of devices that are no longer registered, which frees their numbers.
        // The asking device is kept even when the hub does not list it, so it can get its old
        // number back.
        std::erase_if(numbers, [&](const auto& entry) {
            return entry.first != deviceId && !registered.count(entry.first);
        });
        const std::optional<qint64> own =
            DeviceReceiptSequenceRepository(database).getDeviceNumber(locationId);
        const auto held = numbers.find(deviceId);
        // Numbers the asking device may not get: this register's own, if it has one, and those of
        // the other remaining devices. Its own entry stays out, or it would block itself.
        std::set<int> taken;
        if (own)
            taken.insert(static_cast<int>(*own));
        for (const auto& [id, number] : numbers)
            if (id != deviceId)
                taken.insert(number);
        // A held number is kept unless it is among the taken ones. With own number 1 and the map
        // {A:2, B:3}, a new device C gets 4; if B is no longer registered, its entry is gone by
        // now and C gets 3.
        if (held != numbers.end() && !taken.count(held->second))
            assigned = held->second;
        else
            assigned = lowestFree(taken);
        if (assigned)
            numbers[deviceId] = *assigned;
        // The whole map is written back, also when no number was free, so the dropped entries
        // disappear from the store in either case.
        Json stored = Json::object();
        for (const auto& [id, number] : numbers)
            stored[id.toStdString()] = number;
        kv.setString(QString::fromLatin1(kKey), jsonText(stored));
    });
    return assigned;
}

std::shared_ptr<SatellietSlotService> portalSlotServiceFor(PosShellDependencies& dependencies) {
    CustomerApiClient* api = dependencies.customerApi.get();
    if (!api || !heeftCloudTenant(dependencies.tenantId))
        return nullptr;
    PosShellDependencies* deps = &dependencies;
    // The location id is read through the pointer at each call, so a later change is seen; the
    // dependencies must therefore outlive the service.
    return std::make_shared<SatellietSlotService>([api] { return api; }, [deps] { return deps->locationId; });
}

RegisterNumberAssigner makeRegisterNumberAssigner(PosShellDependencies& dependencies,
                                                  std::shared_ptr<SatellietSlotService> slots,
                                                  std::function<std::optional<HubStoreAccess>()> hub,
                                                  QPointer<QObject> alive) {
    // The choice is made once, here. With a portal service its answer is final: when it gives no
    // number, no local one is handed out instead.
    if (slots)
        return [slots](QString deviceId, QString label) {
            return register_number_assigner_detail::askPortal(slots, std::move(deviceId), std::move(label));
        };
    AppDatabase* database = &dependencies.database;
    PosShellDependencies* deps = &dependencies;
    return [database, deps, hub, alive](QString deviceId, QString) {
        // Must come before deps->locationId is read, since deps is a raw pointer that is valid
        // only as long as the owner lives. The label is not used for local numbers.
        if (!alive)
            return register_number_assigner_detail::noNumber();
        return register_number_assigner_detail::assignLocally(database, alive, std::move(deviceId),
                                                              deps->locationId, hub);
    };
}

} // namespace venquil
