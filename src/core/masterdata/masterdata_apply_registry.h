#pragma once

// Which store writes a received master-data change: one handler per entity type key. The handlers are
// synchronous and run inside the database job that applies the change, so their writes join its
// transaction.

#include <QString>

#include <functional>
#include <map>
#include <vector>

namespace venquil {

struct MasterdataChangeEvent;

using MasterdataApplyHandler = std::function<void(const MasterdataChangeEvent& event)>;

class MasterdataApplyRegistry {
public:
    // Registering a key again replaces its handler.
    void registerHandler(const QString& entityType, MasterdataApplyHandler handler);
    // Runs the handler of the event's entity type; false (nothing happens) when it has none. A handler's
    // error passes on.
    bool apply(const MasterdataChangeEvent& event) const;
    bool hasHandler(const QString& entityType) const;
    // Keys in registration order.
    const std::vector<QString>& entityTypes() const { return _order; }

private:
    std::map<QString, MasterdataApplyHandler> _handlers;
    std::vector<QString> _order;
};

} // namespace venquil
