#pragma once

namespace venquil {

class AppDatabase;
class KitchenEngine;

// Gives the engine its two persistence callbacks over the register database: every changed order and every
// recorded event becomes one database job, queued in the order of the calls, so the last state of an order
// written is the one that stays. The engine does not wait for them; a failure reaches its log.
void connectKitchenPersistence(KitchenEngine& engine, AppDatabase& database);

} // namespace venquil
