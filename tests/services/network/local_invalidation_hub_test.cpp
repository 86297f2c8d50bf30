/*
 * Checks that the hub hands an event to its listeners synchronously, in the order they connected,
 * and that publishing after close() delivers nothing and raises no error.
 */
#include "services/network/local_invalidation_hub.h"

#include <gtest/gtest.h>

#include <vector>

using namespace venquil;

namespace local_invalidation_hub_test {

TEST(LocalInvalidationHub, DeliversToEveryListenerInOrderBeforePublishReturns) {
    LocalInvalidationHub hub;
    // Nobody listens yet: dropped, nothing kept for later listeners.
    hub.publish(ShellInvalidationEvent{{InvalidationTopic::tables}});

    std::vector<QString> seen;
    // With the hub as context object and everything on one thread, Qt calls the lambda directly
    // inside the emit. No event loop is needed, and seen can be read right after publish().
    QObject::connect(&hub, &LocalInvalidationHub::published, &hub, [&](const ShellInvalidationEvent& event) {
        seen.push_back(QStringLiteral("first:%1").arg(event.topics.size()));
    });
    QObject::connect(&hub, &LocalInvalidationHub::published, &hub, [&](const ShellInvalidationEvent& event) {
        seen.push_back(QStringLiteral("second:%1").arg(event.topics.size()));
    });
    hub.publish(ShellInvalidationEvent{{InvalidationTopic::parkedOrders, InvalidationTopic::tables}});
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("first:2"), QStringLiteral("second:2")}));

    // An empty topic set travels like any other.
    hub.publish(ShellInvalidationEvent{});
    // Two listeners times two publishes since they connected. The same 4 after close() shows that
    // the last publish added nothing.
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen.back(), QStringLiteral("second:0"));

    hub.close();
    hub.publish(ShellInvalidationEvent{{InvalidationTopic::tables}});
    EXPECT_TRUE(hub.isClosed());
    EXPECT_EQ(seen.size(), 4u);
}

TEST(LocalInvalidationHub, TopicTexts) {
    EXPECT_EQ(toString(InvalidationTopic::parkedOrders), QStringLiteral("InvalidationTopic.parkedOrders"));
    EXPECT_EQ(toString(InvalidationTopic::tables), QStringLiteral("InvalidationTopic.tables"));
}

} // namespace local_invalidation_hub_test
