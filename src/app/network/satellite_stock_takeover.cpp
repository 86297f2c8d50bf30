/*
 * Writes the main register's stock list into the local availability store, from a broadcast or
 * from the answer fetched after a join, and settles which of the two is newer. A counter in the
 * dependency holder links both paths: a broadcast takeover raises it, and a fetched answer loses
 * its list when the counter has moved since its mark. The mark must therefore be read before the
 * request goes out, and the answer checked before its takeover starts.
 */
#include "app/network/satellite_stock_takeover.h"

#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/database/app_database.h"
#include "core/json/qt_json.h"
#include "core/repositories/catalogue/product_availability_repository.h"
#include "core/use_cases/stock/voorraad_stand.h"
#include "services/network/hub_client/venquil_hub_http_client.h"

#include <QCoroFuture>
#include <QFuture>

#include <optional>

namespace venquil {

QCoro::Task<void> neemVoorraadVanHoofdkassaOver(PosShellDependencies& dependencies, Json itemsArgument,
                                                QString locationIdArgument, QString tenantIdArgument) {
    const Json items = std::move(itemsArgument);
    const QString locationId = std::move(locationIdArgument);
    const QString tenantId = std::move(tenantIdArgument);
    // Without a store the broadcast is dropped and not counted, so a fetched answer keeps its
    // list.
    ProductAvailabilityRepository* store = dependencies.productAvailability.get();
    if (store == nullptr)
        co_return;
    // Counted when handed over: the list's job is queued below, before any later answer's.
    ++dependencies.voorraadLijstenRondgestuurd;
    // One transaction: the sales side sees the old list or the new one, never half of it.
    QFuture<void> taking = dependencies.database.run([store, items, locationId, tenantId](AppDatabase& d) {
        d.connection().transaction([&] { neemVoorraadStandOver(*store, items, locationId, tenantId); });
    });
    co_await taking;
}

QCoro::Task<void> neemJoinVoorraadOver(PosShellDependencies& dependencies, HubStockRecord recordArgument) {
    const HubStockRecord record = std::move(recordArgument);
    // A missing store does not end this task: the list is skipped, but the setting is still handed
    // on. With a store, both go into one transaction.
    ProductAvailabilityRepository* store = dependencies.productAvailability.get();
    const QString locationId = dependencies.locationId;
    const QString tenantId = dependencies.tenantId;
    QFuture<void> taking = dependencies.database.run([store, record, locationId, tenantId](AppDatabase& d) {
        d.connection().transaction([&] {
            if (store != nullptr)
                neemVoorraadStandOver(*store, record.items, locationId, tenantId);
            neemTochVerkopenOver(d, locationId, record.tochVerkopen);
        });
    });
    co_await taking;
}

std::uint64_t voorraadMerkVoorVragen(const PosShellDependencies& dependencies) {
    return dependencies.voorraadLijstenRondgestuurd;
}

// With mark 4 and one broadcast taken over meanwhile, the counter is 5, so the list becomes null
// and the setting stays. With the counter still at 4 the answer passes unchanged.
HubStockRecord voorraadAntwoordNogNieuw(const PosShellDependencies& dependencies, HubStockRecord answer,
                                        std::uint64_t merkVoorVragen) {
    // No list says nothing about the main register's state: the local copy stays.
    if (dependencies.voorraadLijstenRondgestuurd != merkVoorVragen)
        answer.items = Json();
    return answer;
}

} // namespace venquil
