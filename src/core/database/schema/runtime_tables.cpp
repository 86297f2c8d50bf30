/*
 * Describes the table of executed commands and the runtime write table. Both static descriptions
 * share kCurrentUnixSeconds as the SQL default for one timestamp, so the database fills it in when
 * an insert omits it.
 */
#include "core/database/schema/runtime_tables.h"

namespace venquil::schema {

using db::col;
using db::kCurrentUnixSeconds;

// The primary key is the command id itself, so recording the same command twice conflicts.
// commandCreatedAt has no default and comes from the writer, while processedAt can be left to the
// database.
const db::Table<CommandExecution>& commandExecutionsTable() {
    using R = CommandExecution;
    static const db::Table<R> table(
        "commandExecutions", "command_executions", "CommandExecution",
        {
            col("commandId", &R::commandId),
            col("sourceDeviceId", &R::sourceDeviceId),
            col("commandCreatedAt", &R::commandCreatedAt),
            col("status", &R::status),
            col("errorCode", &R::errorCode),
            col("processedAt", &R::processedAt, {.defaultSql = kCurrentUnixSeconds}),
        },
        {"command_id"});
    return table;
}

// Only createdAt has a default; an insert has to bring its own id.
const db::Table<RuntimeWrite>& runtimeWritesTable() {
    using R = RuntimeWrite;
    static const db::Table<R> table("runtimeWrites", "runtime_writes", "RuntimeWrite",
                                    {
                                        col("id", &R::id),
                                        col("aggregateType", &R::aggregateType),
                                        col("aggregateId", &R::aggregateId),
                                        col("payloadJson", &R::payloadJson),
                                        col("createdAt", &R::createdAt, {.defaultSql = kCurrentUnixSeconds}),
                                    },
                                    {"id"});
    return table;
}

} // namespace venquil::schema
