// The kitchen display services of two registers in one process: each holder keeps its own, and a holder
// that goes takes its service with it, so a later holder (also one at the same address) never gets it.
#include "app/kds/kds_service_provider.h"
#include "kds_page_rig.h"
#include "support/task_run.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_service_provider_test {

using namespace venquil::kds_page_rig;
using venquil::testing::runToEnd;

TEST(KdsServiceProviderTest, EachHolderHasItsOwnServiceUntilItGoes) {
    KdsDevice first;
    KdsDevice second;
    KdsService& firstService = kdsServiceProvider().service(*first.deps);
    ASSERT_TRUE(runToEnd(firstService.start(QStringLiteral("kds-1"))).ok());
    ASSERT_TRUE(firstService.isStarted());

    // Reading the other register's service leaves this one running.
    KdsService& secondService = kdsServiceProvider().service(*second.deps);
    EXPECT_NE(&secondService, &firstService);
    EXPECT_FALSE(secondService.isStarted());
    KdsService& again = kdsServiceProvider().service(*first.deps);
    EXPECT_EQ(&again, &firstService);
    EXPECT_TRUE(again.isStarted());

    // The first holder goes: its service goes with it; the other register's stays.
    first.session.reset();
    first.deps.reset();
    EXPECT_EQ(kdsServiceProvider().current(), nullptr);
    EXPECT_EQ(&kdsServiceProvider().service(*second.deps), &secondService);
}

} // namespace kds_service_provider_test
