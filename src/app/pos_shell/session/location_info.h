#pragma once

// Shared pieces of the sales session: the names of the business and the location as currently known, the
// moment of the last applied portal settings (portal_settings_last_sync.h), and this machine's LAN
// addresses in the main register's order of preference.

#include "app/pos_shell/session/portal_settings_last_sync.h"
#include "services/network/lan_interfaces.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace venquil {

struct LocationInfo {
    std::optional<QString> companyName;
    std::optional<QString> locationName;

    bool operator==(const LocationInfo&) const = default;
};

// Process-wide holder of the location names; (none, none) until the boot view provides what it resolved.
// Written by the sales page when the portal reports new names; read by the top bar, the coupled-register
// dialog, the customer display and the LAN runtime.
class LocationInfoState : public QObject {
    Q_OBJECT
    // Empty text while a name is unknown.
    Q_PROPERTY(QString companyName READ companyNameOrEmpty NOTIFY changed)
    Q_PROPERTY(QString locationName READ locationNameOrEmpty NOTIFY changed)
public:
    explicit LocationInfoState(QObject* parent = nullptr) : QObject(parent) {}

    const LocationInfo& value() const { return _value; }
    // Emits changed when the value differs.
    void setValue(const LocationInfo& value);

    QString companyNameOrEmpty() const { return _value.companyName.value_or(QString()); }
    QString locationNameOrEmpty() const { return _value.locationName.value_or(QString()); }

Q_SIGNALS:
    void changed();

private:
    LocationInfo _value;
};

// The one holder of the process.
LocationInfoState& locationInfoProvider();

// Every IPv4 address of every interface the source lists, ranked by the main register's preference
// (rangschikLanAdressen) without repeats; empty when the interfaces cannot be listed. The default source
// asks the operating system.
QStringList listLanIpv4Addresses(const LanInterfaceSource& source = systemLanInterfaces());

} // namespace venquil
