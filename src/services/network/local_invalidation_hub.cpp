/*
 * Turns topics into text and passes events on to the listeners until the hub is closed.
 */
#include "services/network/local_invalidation_hub.h"

namespace venquil {

QString toString(InvalidationTopic topic) {
    switch (topic) {
    case InvalidationTopic::parkedOrders:
        return QStringLiteral("InvalidationTopic.parkedOrders");
    case InvalidationTopic::tables:
        return QStringLiteral("InvalidationTopic.tables");
    }
    // Reached only by a value outside the enumerators; the text is then null.
    return QString();
}

void LocalInvalidationHub::publish(const ShellInvalidationEvent& event) {
    if (_closed)
        return;
    Q_EMIT published(event);
}

} // namespace venquil
