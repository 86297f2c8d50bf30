#pragma once

// The wire format of the link between a main kitchen screen and its extra screens: one JSON object per
// line (UTF-8, ended by one newline), the hello with the link key, the snapshot the main screen sends,
// the line framer with its cap, which orders the main screen sends, and the link key itself.

#include "core/domain/kitchen/kds_routing_config.h"
#include "core/domain/kitchen/kitchen_order.h"

#include <nlohmann/json_fwd.hpp>

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

#include <optional>
#include <vector>

namespace venquil {

// A line longer than this (without its newline) ends the connection.
inline constexpr qsizetype kKdsScreenLinkMaxLineBytes = 1024 * 1024;

// The object's JSON text and "\n".
QByteArray encodeJsonLine(const nlohmann::ordered_json& object);

// Cuts one connection's bytes into lines: every run before a newline, decoded as UTF-8 (malformed
// sequences replaced), empty lines dropped; the unfinished rest waits for the next feed. A line, finished
// or not, longer than the cap sets `overflow`: the caller then drops the connection.
class KdsLineFramer {
public:
    explicit KdsLineFramer(qsizetype maxLineBytes = kKdsScreenLinkMaxLineBytes) : _max(maxLineBytes) {}

    struct Result {
        QStringList lines;
        bool overflow = false;
    };
    Result feed(const QByteArray& bytes);
    qsizetype buffered() const { return _buffer.size(); }

private:
    qsizetype _max;
    QByteArray _buffer;
};

// The hello of an extra screen: "venquil_kds_screen" 1 first (the main screen's listener recognises a
// screen by it), "type", "name" and the link key.
nlohmann::ordered_json kdsScreenHelloMessage(const QString& name, const QString& linkKey);

// The orders a main screen sends: open ones, cancelled ones updated in the last hour and the 15 most
// recently served ones (by served time, else last update), in the given order.
std::vector<KitchenOrder> ordersVoorGekoppeldScherm(const std::vector<KitchenOrder>& orders,
                                                    const QDateTime& now);

// {"type": "snapshot", "orders", "stations", "rules"}.
nlohmann::ordered_json kdsSnapshotMessage(const std::vector<KitchenOrder>& orders,
                                          const KdsRoutingConfig& config);
// The stations and rules of a snapshot; elements of the wrong shape are skipped.
KdsRoutingConfig kdsRoutingConfigFromSnapshot(const nlohmann::ordered_json& message);

// A new link key: 128 bits from the system's cryptographic random source, as 32 lower-case hex digits.
QString newKdsScreenLinkKey();
// The key as typed by an operator: trimmed, lower case, spaces and dashes removed.
QString normaliseKdsScreenLinkKey(const QString& key);
// Whether the given key equals the expected one (compared in constant time); never for an empty key.
bool kdsScreenLinkKeyMatches(const QString& expected, const std::optional<QString>& given);

} // namespace venquil
