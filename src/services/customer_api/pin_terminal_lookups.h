#pragma once

// The two portal look-ups of the PIN settings: the MultiSafepay configuration of this device and the
// location's terminal list. Both send accept, x-tenant-id, x-location-id and x-customer-actor-id
// "pos-device" (no x-device-id); query values are encoded as query components.

#include "core/json/qt_json.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QNetworkAccessManager;

namespace venquil {

struct PinLookupIdentity {
    QString baseUrl; // the customer API base address, not empty
    QString tenantId;
    QString locationId;
    QString deviceId;
};

inline constexpr int kMultisafepayConfigTimeoutMs = 15000;
inline constexpr int kPinTerminalsTimeoutMs = 10000;

// The decoded JSON answer on a 2xx status; none on any other status, a time-out, an error or a body that is
// no JSON. Never throws.
QCoro::Task<std::optional<Json>> fetchMultisafepayConfig(QNetworkAccessManager& network,
                                                         PinLookupIdentity identity);
QCoro::Task<std::optional<Json>> fetchPinTerminals(QNetworkAccessManager& network,
                                                   PinLookupIdentity identity);

} // namespace venquil
