/*
 * Builds command metadata, either new from clock and id source or copied from a parent command
 * under an id of its own.
 */
#include "core/commands/command_metadata.h"

#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"

namespace venquil {

CommandMetadata CommandMetadata::fresh(const Clock& clock, IdSource& ids, const QString& sourceDeviceId,
                                       std::optional<QString> actorUserId, bool actorIsSystemOwner) {
    return CommandMetadata{ids.newId(), sourceDeviceId, clock.nowUtc().toUTC(), std::move(actorUserId),
                           actorIsSystemOwner};
}

CommandMetadata CommandMetadata::derived(const QString& stepName, const QString& recordId,
                                         IdSource& ids) const {
    CommandMetadata step = *this;
    // Parent "a", step "pay", record "r1" and new id "u" give "a.pay.r1.u"; the new id keeps a
    // repeated step from matching an earlier success record.
    step.commandId = commandId + QLatin1Char('.') + stepName + QLatin1Char('.') + recordId +
                     QLatin1Char('.') + ids.newId();
    return step;
}

} // namespace venquil
