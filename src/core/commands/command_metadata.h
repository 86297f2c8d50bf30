#pragma once

#include <QDateTime>
#include <QString>

#include <concepts>
#include <optional>

namespace venquil {

class Clock;
class IdSource;

// Carried by every command record.
struct CommandMetadata {
    QString commandId;      // the idempotency key of the bus
    QString sourceDeviceId; // device that issued the command
    QDateTime createdAt;    // UTC
    std::optional<QString> actorUserId;
    bool actorIsSystemOwner = false;

    bool operator==(const CommandMetadata&) const = default;

    // Fresh metadata: a new UUID, the current time in UTC.
    static CommandMetadata fresh(const Clock& clock, IdSource& ids, const QString& sourceDeviceId,
                                 std::optional<QString> actorUserId = std::nullopt,
                                 bool actorIsSystemOwner = false);

    // Metadata of a step run on behalf of this command: the id joins this command's id, the step
    // name, the id of the record the step acts on and a fresh UUID with dots; the rest is copied.
    CommandMetadata derived(const QString& stepName, const QString& recordId, IdSource& ids) const;
};

// A command record: a plain immutable value whose name ends in `Command`, carrying its metadata.
template <typename C>
concept RuntimeCommand = requires(const C& command) {
    { command.metadata } -> std::convertible_to<const CommandMetadata&>;
};

} // namespace venquil
