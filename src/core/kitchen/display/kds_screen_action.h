#pragma once

// Carries out one action line of an extra kitchen screen on the main screen's engine, with the screen's
// name as the actor of every event the action records.

#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <functional>

namespace venquil {

class KitchenEngine;

enum class KdsScreenActionResult {
    applied,       // the engine operation ran (it may still have changed nothing)
    missingFields, // a listed action without its required fields: nothing done
    unknownAction, // an action name outside the list: logged by the caller
};

// Reads "order_id", "line_id" and the action's own fields and calls the engine operation of the same
// name. A field of the wrong JSON type throws KitchenCodecError. The engine's actor is `actor` while the
// operation runs and is restored afterwards, also when it throws.
KdsScreenActionResult applyKdsScreenAction(KitchenEngine& engine, const nlohmann::ordered_json& message,
                                           const QString& actor);

} // namespace venquil
