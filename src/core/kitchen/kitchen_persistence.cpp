#include "core/kitchen/kitchen_persistence.h"

#include "core/database/app_database.h"
#include "core/kitchen/kitchen_engine.h"
#include "core/repositories/orders/kitchen_repository.h"

namespace venquil {

void connectKitchenPersistence(KitchenEngine& engine, AppDatabase& database) {
    engine.setPersistOrderCallback([&database](const KitchenOrder& order) {
        return database.run([order](AppDatabase& db) { KitchenRepository(db).persistOrder(order); });
    });
    engine.setPersistEventCallback([&database](const KitchenEvent& event) {
        return database.run([event](AppDatabase& db) { KitchenRepository(db).persistEvent(event); });
    });
}

} // namespace venquil
