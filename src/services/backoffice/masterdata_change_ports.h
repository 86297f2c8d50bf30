#pragma once

// What the back office needs of master-data distribution: whether this register may write master data,
// and recording a change for the other registers of the location.

#include "core/domain/masterdata_sync_entries.h"
#include "core/json/qt_json.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace venquil {

class MasterdataAuthorityGuard {
public:
    virtual ~MasterdataAuthorityGuard() = default;
    // True when this register is the master-data authority.
    virtual bool canWrite() const = 0;
};

class MasterdataDistributionService {
public:
    virtual ~MasterdataDistributionService() = default;
    // Records the change in the master-data changelog and broadcasts it to the satellites.
    virtual QCoro::Task<void> recordHubChange(QString entityId, QString entityType,
                                              std::optional<QString> locationId, Json payload,
                                              QString sourceDeviceId, QString tenantId, qint64 version,
                                              MasterdataChangeSource source) = 0;
};

} // namespace venquil
