#pragma once

// This device's signal channel for "these lists were reloaded": after the sales session reloaded parked
// orders or tables it announces it here, so that other surfaces of the device can follow. Only the names
// of what changed travel; delivery is synchronous (a Qt direct connection on the UI thread), nothing is
// buffered, and an event nobody listens to is dropped.

#include <QObject>
#include <QSet>
#include <QString>

namespace venquil {

enum class InvalidationTopic { parkedOrders, tables };

// "InvalidationTopic.parkedOrders", "InvalidationTopic.tables".
QString toString(InvalidationTopic topic);

inline size_t qHash(InvalidationTopic topic, size_t seed = 0) noexcept {
    return ::qHash(static_cast<int>(topic), seed);
}

struct ShellInvalidationEvent {
    QSet<InvalidationTopic> topics;

    bool operator==(const ShellInvalidationEvent&) const = default;
};

class LocalInvalidationHub : public QObject {
    Q_OBJECT
public:
    explicit LocalInvalidationHub(QObject* parent = nullptr) : QObject(parent) {}

    // Hands the event to every listener before returning, in the order they connected; nothing after
    // close().
    void publish(const ShellInvalidationEvent& event);
    void close() { _closed = true; }
    bool isClosed() const { return _closed; }

Q_SIGNALS:
    // Connect with Qt::DirectConnection (the default on the UI thread).
    void published(const venquil::ShellInvalidationEvent& event);

private:
    bool _closed = false;
};

} // namespace venquil
