#include "core/masterdata/masterdata_apply_registry.h"

#include "core/domain/masterdata_sync_entries.h"

#include <algorithm>

namespace venquil {

void MasterdataApplyRegistry::registerHandler(const QString& entityType, MasterdataApplyHandler handler) {
    if (std::find(_order.begin(), _order.end(), entityType) == _order.end())
        _order.push_back(entityType);
    _handlers[entityType] = std::move(handler);
}

bool MasterdataApplyRegistry::apply(const MasterdataChangeEvent& event) const {
    const auto it = _handlers.find(event.entityType);
    if (it == _handlers.end() || !it->second)
        return false;
    it->second(event);
    return true;
}

bool MasterdataApplyRegistry::hasHandler(const QString& entityType) const {
    return _handlers.count(entityType) > 0;
}

} // namespace venquil
