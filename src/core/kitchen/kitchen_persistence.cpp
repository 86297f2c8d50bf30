/*
 * Turns each persist callback of the engine into a database job that writes through a repository
 * made for that job and answers through `replyWith`.
 */
#include "core/kitchen/kitchen_persistence.h"

#include "core/database/app_database.h"
#include "core/kitchen/kitchen_engine.h"
#include "core/repositories/orders/kitchen_repository.h"

namespace venquil {

void connectKitchenPersistence(KitchenEngine& engine, AppDatabase& database) {
    engine.setPersistOrderCallback([&database](const KitchenOrder& order, KitchenEngine::PersistDone done) {
        // The job keeps its own copies of the order and of `done`, because it may run after this
        // callback has returned. `database` is held by reference, so it must outlive the
        // callbacks.
        database.run([order, done](AppDatabase& db) {
            replyWith(done, [&] {
                KitchenRepository(db).persistOrder(order);
                return true;
            });
        });
    });
    engine.setPersistEventCallback([&database](const KitchenEvent& event, KitchenEngine::PersistDone done) {
        database.run([event, done](AppDatabase& db) {
            replyWith(done, [&] {
                KitchenRepository(db).persistEvent(event);
                return true;
            });
        });
    });
}

} // namespace venquil
