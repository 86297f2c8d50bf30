#pragma once

// The one road to a Z report of this register without a screen: finds the open period from the newest Z,
// runs the Z command through the command bus, and restarts the numbering afterwards. The closeout page,
// the location-wide Z and an extra register answering "location.closeout.z" all call it.

#include "core/commands/command_result.h"
#include "core/json/qt_json.h"
#include "core/use_cases/report_commands/report_commands.h"
#include "core/use_cases/reporting/sales_report_period.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace venquil {

class HubDatabase;
class HubStateStore;
struct PosShellDependencies;

// The hub of this device, reached only through its own database jobs.
struct ZReportHubCounters {
    std::shared_ptr<HubDatabase> database;
    std::shared_ptr<HubStateStore> store;
};

struct ZReportHeadlessOptions {
    bool cashCountRequiredAtClose = false;
    bool cashDrawerManagementEnabled = false;
    std::optional<CashDrawerZCloseInput> cashDrawerZClose;
    std::optional<QString> extraVoetnoot;
    std::optional<QDateTime> now;
    // The hub's location counters restart only when no other register can still be in an open period;
    // the caller decides.
    bool resetHubCounters = false;
};

struct ZReportHeadlessResult {
    std::optional<Json> payload;     // the stored Z payload, an object when set
    std::optional<QString> reportId; // the id of that stored Z
    CommandResult<QString> result = CommandResult<QString>::failure(CommandError{});
};

struct BoekIds {
    std::optional<QString> locationId;
    std::optional<QString> tenantId;
};

// The ids under which the business books this register's sales, each absent when it is the device's own.
QCoro::Task<BoekIds> boekIds(PosShellDependencies& dependencies);

// The location's name in this device's stored registration; none without one or when it cannot be read.
// Reports name their location by it when the register keeps no name for the location.
std::optional<QString> registeredLocationName(const PosShellDependencies& dependencies);

// From the newest Z's creation time (the Unix epoch without one) to `now` (the current local time when
// invalid).
SalesReportPeriodBounds openPeriodBounds(const std::optional<QDateTime>& lastZClose,
                                         const QDateTime& now = {});

// Errors reading the journal, the booking ids or of the command handler reach the caller; a refused Z
// comes back as the failure in `result`.
QCoro::Task<ZReportHeadlessResult> runZReportHeadless(QString commandId, PosShellDependencies& dependencies,
                                                      qint64 orderNumberStartValue,
                                                      std::optional<ZReportHubCounters> hubStore,
                                                      ZReportHeadlessOptions options = {});

} // namespace venquil
