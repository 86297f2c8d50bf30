/*
 * Checks that a table-session reader attached to a network provider object returns that object's
 * current sessions, and an empty list both before any are set and after the object has been
 * destroyed.
 */
#include "app/network/venquil_network_providers.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/session/pos_shell_lan_readers.h"
#include "core/hub/hub_state_records.h"

#include <gtest/gtest.h>

#include <memory>

using namespace venquil;

namespace pos_shell_lan_readers_test {

TEST(PosShellLanReadersTest, TableSessionsFollowTheNetworkValuesUntilTheyAreGone) {
    auto network = std::make_unique<VenquilNetworkProviders>();
    PosShellReaders readers;
    addPosShellTableSessionReader(readers, *network);
    EXPECT_TRUE(readers.hubRemoteTableSessions().empty());

    const HubTableSession session{QStringLiteral("table-5"), QStringLiteral("occupied"),
                                  QStringLiteral("device-2"), QStringLiteral("user-1"),
                                  QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC)};
    network->setHubRemoteTableSessions({session});
    EXPECT_EQ(readers.hubRemoteTableSessions(), std::vector<HubTableSession>{session});

    // The reader was attached to the object destroyed here, so the next call passes only if it
    // notices the loss.
    network.reset();
    EXPECT_TRUE(readers.hubRemoteTableSessions().empty());
}

} // namespace pos_shell_lan_readers_test
