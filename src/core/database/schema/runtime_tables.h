#pragma once

#include "core/database/table.h"

namespace venquil::schema {

// One row per command id ever run through the command bus.
struct CommandExecution {
    QString commandId;
    QString sourceDeviceId;
    QDateTime commandCreatedAt;
    QString status; // "success" or "failed"
    std::optional<QString> errorCode;
    QDateTime processedAt;
    bool operator==(const CommandExecution&) const = default;
};
using CommandExecutionsCompanion = db::Companion<CommandExecution>;
const db::Table<CommandExecution>& commandExecutionsTable();

// Schema-only table: nothing writes or reads it; resets empty it.
struct RuntimeWrite {
    QString id;
    QString aggregateType;
    QString aggregateId;
    QString payloadJson;
    QDateTime createdAt;
    bool operator==(const RuntimeWrite&) const = default;
};
const db::Table<RuntimeWrite>& runtimeWritesTable();

} // namespace venquil::schema
