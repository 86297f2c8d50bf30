/*
 * Remembers only the sections that were opened, so an unknown key counts as collapsed. toggle,
 * sync and retainOrders raise the version and emit once per call, the last two only when they
 * removed something.
 */
#include "app/kds/kds_card_section_state.h"

#include <QVariantMap>

namespace venquil {

KdsCardSectionState::KdsCardSectionState(QObject* parent) : QObject(parent) {}

bool KdsCardSectionState::isCollapsed(const QString& key, bool collapsible) const {
    return collapsible && !_open.contains(key);
}

void KdsCardSectionState::toggle(const QString& key) {
    // remove() answers false when the key was absent, which means the section was closed.
    if (!_open.remove(key))
        _open.insert(key);
    ++_version;
    Q_EMIT changed();
}

void KdsCardSectionState::sync(const QVariantList& sections) {
    bool removed = false;
    for (const QVariant& entry : sections) {
        const QVariantMap section = entry.toMap();
        // remove() stands left of the || so that it still runs once `removed` is true.
        if (!section.value(QStringLiteral("collapsible")).toBool())
            removed = _open.remove(section.value(QStringLiteral("key")).toString()) || removed;
    }
    if (removed) {
        ++_version;
        Q_EMIT changed();
    }
}

void KdsCardSectionState::retainOrders(const QStringList& orderIds) {
    const QSet<QString> keep(orderIds.begin(), orderIds.end());
    bool removed = false;
    for (auto it = _open.begin(); it != _open.end();) {
        // The order id is the part before the first "|": "12|gang|2" belongs to order 12. An empty
        // list forgets everything.
        if (!keep.contains(it->section(QLatin1Char('|'), 0, 0))) {
            it = _open.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (removed) {
        ++_version;
        Q_EMIT changed();
    }
}

} // namespace venquil
