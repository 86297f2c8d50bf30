#include "core/use_cases/maintenance/go_live_reset_command.h"

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/commands/runtime_command_handler.h"
#include "core/database/app_database.h"
#include "core/runtime/id_source.h"

#include <exception>
#include <typeinfo>

namespace venquil {

namespace go_live_reset_detail {

qint64 goLiveRowCount(AppDatabase& database, const std::string& sql) {
    try {
        return database.connection().queryScalar<qint64>(sql).value_or(0);
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace go_live_reset_detail

using namespace go_live_reset_detail;

qint64 GoLiveResetResult::totalRowsRemoved() const {
    qint64 total = 0;
    for (const auto& entry : rowsRemovedPerTable)
        total += entry.second;
    return total;
}

CommandResult<GoLiveResetResult> GoLiveResetCommandExecutor::execute(const GoLiveResetCommand& command) {
    GoLiveResetResult result;
    result.priorZReportCount =
        goLiveRowCount(_database, "SELECT COUNT(*) AS c FROM \"report_journal\" WHERE report_type = 'z'");
    const qint64 priorFiscal =
        goLiveRowCount(_database, "SELECT COUNT(*) AS c FROM \"fiscal_journal_entries\"");
    for (const char* table : kTables)
        result.rowsRemovedPerTable.emplace_back(
            QString::fromLatin1(table),
            goLiveRowCount(_database, std::string("SELECT COUNT(*) AS c FROM \"") + table + "\""));

    AuditRepository audit(_database);
    try {
        _database.connection().transaction([&] {
            for (const char* table : kTables)
                _database.connection().exec(std::string("DELETE FROM \"") + table + "\"");
            Json removed = Json::object();
            for (const auto& [table, count] : result.rowsRemovedPerTable)
                removed[table.toStdString()] = count;
            Json payload = Json::object();
            payload["commandId"] = command.metadata.commandId;
            payload["tenantId"] = command.tenantId;
            payload["locationId"] = command.locationId;
            payload["deviceId"] = command.deviceId;
            payload["deviceCode"] = jsonOrNull(command.deviceCode);
            payload["appVersion"] = command.checkpoint.appVersion;
            payload["checkpointFileName"] = command.checkpoint.exportFileName;
            payload["checkpointSha256"] = command.checkpoint.zipSha256;
            payload["rowsRemovedPerTable"] = std::move(removed);
            payload["totalRowsRemoved"] = result.totalRowsRemoved();
            payload["priorZReportCount"] = result.priorZReportCount;
            payload["priorFiscalEntryCount"] = priorFiscal;
            payload["hadPriorZReports"] = result.priorZReportCount > 0;
            payload["installNote"] = jsonOrNull(command.installationNote);
            payload["scope"] = "device_local";
            payload["source"] = "drawer_support_details";
            audit.append(AuditEvent{_ids.newId(), QStringLiteral("operator.installation_reset_completed"),
                                    command.metadata.createdAt, command.metadata.actorUserId,
                                    std::move(payload)});
            for (const char* table : kTables)
                _database.connection().noteWrite(QString::fromLatin1(table));
        });
    } catch (const std::exception& error) {
        Json payload = Json::object();
        payload["commandId"] = command.metadata.commandId;
        payload["tenantId"] = command.tenantId;
        payload["locationId"] = command.locationId;
        payload["deviceId"] = command.deviceId;
        payload["checkpointFileName"] = command.checkpoint.exportFileName;
        payload["error"] = RuntimeCommandHandler::commandTypeName(typeid(error));
        payload["source"] = "drawer_support_details";
        audit.append(AuditEvent{_ids.newId(), QStringLiteral("operator.installation_reset_failed"),
                                command.metadata.createdAt, command.metadata.actorUserId,
                                std::move(payload)});
        return CommandResult<GoLiveResetResult>::failure(
            CommandError{QString::fromLatin1(kFailedCode), QString::fromUtf8(kFailedMessage)});
    }
    return CommandResult<GoLiveResetResult>::success(std::move(result));
}

} // namespace venquil
