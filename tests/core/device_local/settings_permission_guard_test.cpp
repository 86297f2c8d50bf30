#include "core/settings/settings_permission_guard.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace settings_permission_guard_test {

TEST(SettingsPermissionGuardTest, RefusesWithoutCanChangeSettings) {
    struct Case {
        std::optional<QString> userId;
        bool canChange;
        const char* message; // nullptr: allowed
    };
    const std::vector<Case> cases = {
        {QStringLiteral("user-7"), true, nullptr},
        {std::nullopt, true, nullptr},
        {QStringLiteral("user-7"), false,
         "permission.denied: user \"user-7\" cannot change system settings."},
        {std::nullopt, false, "permission.denied: user \"unknown\" cannot change system settings."},
    };
    for (const auto& c : cases) {
        VenquilUserContext context;
        context.userId = c.userId;
        PermissionSettings permissions = PermissionSettings::full();
        permissions.canChangeSettings = c.canChange;
        if (!c.message) {
            EXPECT_NO_THROW(
                SettingsPermissionGuard::shared().ensureCanChangeSystemSettings(context, permissions));
            continue;
        }
        try {
            SettingsPermissionGuard::shared().ensureCanChangeSystemSettings(context, permissions);
            ADD_FAILURE() << c.message;
        } catch (const SettingsPermissionException& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

} // namespace settings_permission_guard_test
