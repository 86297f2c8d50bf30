#pragma once

// The settings of one card terminal on the shop's LAN, stored per location as JSON text in the device-local
// presentation preferences.

#include "core/json/qt_json.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace venquil {

// A configuration JSON value of the wrong type.
class CcvItsConfigException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CcvItsConfig {
    QString terminalIp;      // host name or address of the terminal
    qint64 payPort = 4100;   // the terminal's payment port
    qint64 adminPort = 4101; // stored only
    QString workStationId = QStringLiteral("POS-001");
    qint64 posListenPort = 4102;   // the register's port for the terminal's device requests
    qint64 adminDevicePort = 4103; // stored only
    bool refundEnabled = false;    // stored only

    // Missing (or null) keys keep their defaults; a value of another type throws CcvItsConfigException.
    static CcvItsConfig fromJson(const Json& json);
    // None for a missing or blank text, text that is not a JSON object, a value of the wrong type, or a
    // configuration without a terminal address.
    static std::optional<CcvItsConfig> tryParseJsonString(const std::optional<QString>& text);

    bool isConfigured() const { return !terminalIp.trimmed().isEmpty(); }

    // The seven keys in the order of the fields above.
    Json toJson() const;
    QString toJsonString() const;

    bool operator==(const CcvItsConfig&) const = default;
};

} // namespace venquil
