#pragma once

#include "core/commands/command_metadata.h"
#include "core/commands/command_result.h"

#include <optional>

namespace venquil {

// A state-changing sale, payment, table, user or role command needs a signed-in seller, or must run as the
// system owner. The same on every device.
class PosSaleMutationActorGuard {
public:
    static std::optional<ValidationIssue> checkSellerActor(const CommandMetadata& metadata);
};

} // namespace venquil
