#pragma once

#include "core/commands/command_metadata.h"
#include "core/json/qt_json.h"
#include "core/runtime/id_source.h"

#include <QString>

namespace venquil {

class AuditRepository;

// The record shape of the lifecycle commands (create, quantity change, park, resume, cancel): just the
// metadata. Their records carry it as their first field, as every command does.
struct RuntimeCompletionCommand {
    CommandMetadata metadata;
};

// Writes the audit event of an order lifecycle command: a fresh id, the given type, the command's time, no
// actor, and the given payload with "commandId" and "sourceDeviceId" added.
class RuntimeCompletionAuditWriter {
public:
    explicit RuntimeCompletionAuditWriter(AuditRepository& audit, IdSource& ids = UuidIdSource::instance())
        : _audit(audit), _ids(ids) {}

    void write(const CommandMetadata& metadata, const Json& payload, const QString& eventType);

    template <RuntimeCommand C> void write(const C& command, const Json& payload, const QString& eventType) {
        write(static_cast<const CommandMetadata&>(command.metadata), payload, eventType);
    }

private:
    AuditRepository& _audit;
    IdSource& _ids;
};

} // namespace venquil
