#pragma once

// A source of kitchen events (a ticket listener, the main-register relay). The sources themselves live in
// the services layer; the engine only subscribes to them.

#include "core/domain/kitchen/kitchen_event.h"

#include <QString>

#include <functional>

namespace venquil {

class KitchenOrderSource {
public:
    using EventHandler = std::function<void(const KitchenEvent&)>;
    using ErrorHandler = std::function<void(const QString& error)>;

    virtual ~KitchenOrderSource() = default;

    // A short name for log lines ("kds-tcp", "kds-hub").
    virtual QString sourceSystemId() const = 0;
    // Delivers every event (one per received ticket or register cancellation) and every stream error until
    // cancelled; returns a token for unsubscribe().
    virtual int subscribe(EventHandler onEvent, ErrorHandler onError) = 0;
    virtual void unsubscribe(int token) = 0;
};

} // namespace venquil
