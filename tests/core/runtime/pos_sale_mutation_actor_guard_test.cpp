/*
 * Runs command metadata through the seller check and compares the outcome with what each case
 * allows. A command passes when it names an acting user or is marked as coming from the system
 * owner; with neither, the check returns one issue with a fixed code and a Dutch message.
 */
#include "core/runtime/pos_sale_mutation_actor_guard.h"

#include <gtest/gtest.h>

#include <vector>

namespace venquil::pos_sale_mutation_actor_guard_test {
namespace {

TEST(PosSaleMutationActorGuardTest, NeedsASellerOrTheSystemOwner) {
    struct Case {
        const char* device;
        std::optional<QString> actor;
        bool systemOwner;
        bool allowed;
    };
    // The last three cases differ only in the device: register, satellite and handheld are all
    // refused, so no kind of device is exempt.
    const std::vector<Case> cases = {
        {"register-1", QStringLiteral("user-a"), false, true}, {"register-1", std::nullopt, true, true},
        {"register-1", QStringLiteral("user-a"), true, true},  {"register-1", std::nullopt, false, false},
        {"satellite-2", std::nullopt, false, false},           {"handheld-3", std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        CommandMetadata metadata;
        metadata.commandId = QStringLiteral("command-1");
        metadata.sourceDeviceId = QString::fromLatin1(c.device);
        metadata.actorUserId = c.actor;
        metadata.actorIsSystemOwner = c.systemOwner;
        const std::optional<ValidationIssue> issue = PosSaleMutationActorGuard::checkSellerActor(metadata);
        EXPECT_EQ(!issue.has_value(), c.allowed) << c.device;
        // The issue is read only when there is one; an allowed command returns an empty optional.
        if (issue) {
            EXPECT_EQ(*issue,
                      (ValidationIssue{"seller_required", "Meld eerst een verkoper aan zodat verkoopacties "
                                                          "gekoppeld kunnen worden."}));
        }
    }
}

} // namespace
} // namespace venquil::pos_sale_mutation_actor_guard_test
