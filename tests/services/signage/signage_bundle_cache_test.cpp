/*
 * Tests a cache of signage bundles with a clock the tests move by hand and a temporary database.
 * Each key is computed on the database's worker and then given to keep or find in the test body,
 * so a lookup depends on the screen, the design time, the catalogue's change count and the current
 * value of now. The tests vary these to see which changes end a kept bundle's life.
 */
#include "services/signage/signage_bundle_cache.h"

#include "support/qstring_print.h"
#include "support/sales_fixtures.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

namespace signage_bundle_cache_test {

using namespace venquil;
using namespace venquil::testing;

class SignageBundleCacheTest : public ::testing::Test {
protected:
    TempAppDatabase temp;
    QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
    // The lambda reads the member itself, so assigning now moves the cache's clock without
    // rebuilding the cache.
    SignageBundleCache cache{temp.database(), [this] { return now; }};
    const QDateTime designTime = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);

    // Read on the worker, as the service does, after the notices of earlier jobs.
    SignageBundleCache::Key keyFor(qint64 screen, const QDateTime& time) {
        return temp.run([&](AppDatabase&) { return cache.keyFor(screen, time); });
    }
};

TEST_F(SignageBundleCacheTest, ReusesOnlyTheSameScreenDesignAndCatalogueWhileYoung) {
    const SignageBundleCache::Key key = keyFor(1, designTime);
    EXPECT_FALSE(cache.find(key));
    cache.keep(key, Json{{"bundleVersion", "a"}});
    ASSERT_TRUE(cache.find(keyFor(1, designTime)));
    EXPECT_EQ(cache.find(key)->at("bundleVersion"), "a");

    EXPECT_FALSE(cache.find(keyFor(2, designTime)));            // another screen
    EXPECT_FALSE(cache.find(keyFor(1, designTime.addSecs(1)))); // the design file changed
    EXPECT_FALSE(cache.find(keyFor(1, QDateTime())));           // the design file is gone

    // An age of exactly kMaxAgeMs still counts as young; one millisecond more does not.
    now = now.addMSecs(SignageBundleCache::kMaxAgeMs);
    EXPECT_TRUE(cache.find(key));
    now = now.addMSecs(1);
    EXPECT_FALSE(cache.find(key)) << "too old: prices and sold-out marks can depend on the time";
    // The age by this clock is under the limit again, so checking the upper bound alone would not
    // refuse a bundle that is still held.
    now = now.addSecs(-3600);
    EXPECT_FALSE(cache.find(key)) << "a clock set back does not make it young";
}

TEST_F(SignageBundleCacheTest, ACatalogueWriteMakesKeptBundlesStaleAndOtherWritesDoNot) {
    const SignageBundleCache::Key before = keyFor(1, designTime);
    cache.keep(before, Json{{"bundleVersion", "a"}});

    // A table the bundle does not read.
    temp.run([](AppDatabase& d) { d.connection().noteWrite(QStringLiteral("orders")); });
    EXPECT_TRUE(cache.find(keyFor(1, designTime)));

    temp.run(
        [](AppDatabase& d) { seedProduct(d, sampleProduct(QStringLiteral("p1"), QStringLiteral("Cola"))); });
    const SignageBundleCache::Key after = keyFor(1, designTime);
    EXPECT_NE(after.catalogueChange, before.catalogueChange);
    EXPECT_FALSE(cache.find(after));
    for (const QString& table : SignageBundleCache::catalogueTables()) {
        // Taking the count afresh before each write shows that this one table raises it, not an
        // earlier one in the loop.
        const quint64 change = keyFor(1, designTime).catalogueChange;
        temp.run([table](AppDatabase& d) { d.connection().noteWrite(table); });
        EXPECT_GT(keyFor(1, designTime).catalogueChange, change) << table.toStdString();
    }
}

TEST_F(SignageBundleCacheTest, KeepsABoundedNumberOfScreensDroppingTheOldest) {
    // One screen more than fits. The 10 ms steps give every bundle its own age, which makes screen
    // 1 plainly the oldest.
    for (qint64 screen = 1; screen <= SignageBundleCache::kMaxScreens + 1; ++screen) {
        cache.keep(keyFor(screen, designTime), Json{{"bundleVersion", std::to_string(screen)}});
        now = now.addMSecs(10);
    }
    EXPECT_FALSE(cache.find(keyFor(1, designTime)));
    EXPECT_TRUE(cache.find(keyFor(2, designTime)));
    EXPECT_TRUE(cache.find(keyFor(SignageBundleCache::kMaxScreens + 1, designTime)));

    // A screen's newer bundle replaces its older one.
    cache.keep(keyFor(2, designTime), Json{{"bundleVersion", "new"}});
    EXPECT_EQ(cache.find(keyFor(2, designTime))->at("bundleVersion"), "new");
}

} // namespace signage_bundle_cache_test
