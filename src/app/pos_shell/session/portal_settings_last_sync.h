#pragma once

// The process-wide moment the portal's location settings were last applied on this device (UTC); none
// until the first time. The sales page writes it; the top bar's cloud-sync badge watches it.

#include <QDateTime>
#include <QObject>

#include <optional>

namespace venquil {

class PortalSettingsLastSyncState : public QObject {
    Q_OBJECT
    // An invalid QDateTime while none is known.
    Q_PROPERTY(QDateTime lastSyncAt READ lastSyncAtOrInvalid NOTIFY changed)
    Q_PROPERTY(bool known READ isKnown NOTIFY changed)
public:
    explicit PortalSettingsLastSyncState(QObject* parent = nullptr) : QObject(parent) {}

    std::optional<QDateTime> value() const { return _value; }
    // Stored in UTC; emits changed when the value differs.
    void setValue(const std::optional<QDateTime>& value);

    QDateTime lastSyncAtOrInvalid() const { return _value.value_or(QDateTime()); }
    bool isKnown() const { return _value.has_value(); }

Q_SIGNALS:
    void changed();

private:
    std::optional<QDateTime> _value;
};

// The one holder of the process.
PortalSettingsLastSyncState& portalSettingsLastSyncProvider();

} // namespace venquil
