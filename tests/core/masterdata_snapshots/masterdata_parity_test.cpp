// Parity of a register's master-data tables and its changelog, on a real database file.

#include "core/database/schema/catalogue_tables.h"
#include "core/database/schema/masterdata_sync_tables.h"
#include "core/masterdata/parity/masterdata_parity_diagnostics.h"
#include "core/masterdata/snapshots/masterdata_snapshot_keys.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace masterdata_parity_test {

using venquil::testing::TempAppDatabase;

namespace {

// Seeds a temporary register database with product and barcode rows and with changelog entries,
// then has MasterdataParityDiagnostics compare the two sides per entity type. The fixture's add
// helpers write both sides under matching ids, compute() turns them into a
// MasterdataParitySnapshot, and the tests check its sync flags, texts and support JSON. Two rules
// run through the expectations: an entity counts once however many versions it has, and the
// critical check fails only when a critical entity lacks its row. A count that cannot be taken
// must surface as a failure, not as parity.
const QDateTime kAt(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);

class MasterdataParity : public ::testing::Test {
protected:
    // gtest constructs a new fixture for each test, so rows seeded or tables dropped by one test
    // do not carry over to the next.
    TempAppDatabase temp;

    // Ids start at prod-0 on every call, so a second call repeats them unless the table was
    // emptied. A count of 5 gives prod-0 to prod-4, the same ids a changelog of 5 "prod" entities
    // names.
    void addProducts(int count) {
        temp.run([count](AppDatabase& d) {
            for (int i = 0; i < count; ++i) {
                schema::Product p;
                p.id = QStringLiteral("prod-%1").arg(i);
                p.tenantId = "tenant-1";
                p.name = "Artikel";
                p.productType = "standard";
                p.source = "local";
                p.createdAt = p.updatedAt = kAt;
                if (i == 0)
                    p.deletedAt = kAt; // soft-deleted rows count too
                schema::productsTable().insert(d.connection(), p);
            }
        });
    }
    void addBarcodes(int count) {
        temp.run([count](AppDatabase& d) {
            for (int i = 0; i < count; ++i) {
                schema::ProductBarcode b;
                b.id = QStringLiteral("bc-%1").arg(i);
                b.tenantId = "tenant-1";
                // All barcodes hang on prod-0, so products have to be added first for the
                // reference to point at a row.
                b.productId = "prod-0";
                b.barcode = QStringLiteral("87%1").arg(i);
                b.barcodeType = "ean13";
                b.createdAt = b.updatedAt = kAt;
                schema::productBarcodesTable().insert(d.connection(), b);
            }
        });
    }
    // `entities` distinct entities of the type ("<prefix>-0", …, the ids of the rows above), the first of
    // them with two versions.
    void addChangelog(const QString& type, const QString& prefix, int entities) {
        temp.run([type, prefix, entities](AppDatabase& d) {
            int row = 0;
            for (int i = 0; i < entities; ++i) {
                // The second version of entity 0 makes log rows and entities differ: 5 entities
                // give 6 log rows, yet the expected changelog count is 5. Counting rows instead of
                // distinct ids would break the cases below.
                for (int version = 1; version <= (i == 0 ? 2 : 1); ++version) {
                    schema::MasterdataChangelogData log;
                    // The row number keeps counting across versions, because an id built from the
                    // entity number alone would be the same for both versions of entity 0.
                    log.id = QStringLiteral("%1-log-%2").arg(type).arg(++row);
                    log.entityType = type;
                    log.entityId = QStringLiteral("%1-%2").arg(prefix).arg(i);
                    log.version = version;
                    log.source = "hub";
                    log.changedAt = log.appliedAt = kAt;
                    log.snapshotJson = "{}";
                    log.status = "applied";
                    schema::masterdataChangelogTable().insert(d.connection(), log);
                }
            }
        });
    }
    MasterdataParitySnapshot compute() {
        return temp.run([](AppDatabase& d) { return MasterdataParityDiagnostics(d).compute(); });
    }
};

} // namespace

TEST_F(MasterdataParity, EmptyRegisterIsInSyncForAllTypes) {
    const auto snapshot = compute();
    // The loop indexes up to 20, so a wrong size has to stop the test here.
    ASSERT_EQ(snapshot.counts().size(), 21u);
    for (int i = 0; i < 21; ++i) {
        // Position i must hold the same type as masterdataSnapshotEntityTypes(), so the order is
        // checked along with the counts.
        EXPECT_EQ(snapshot.counts()[i].entityType, masterdataSnapshotEntityTypes()[i]);
        EXPECT_EQ(snapshot.counts()[i].runtime, 0);
        EXPECT_EQ(snapshot.counts()[i].changelog, 0);
    }
    EXPECT_TRUE(snapshot.isFullyInSync());
    EXPECT_TRUE(snapshot.isCriticalInSync());
    EXPECT_EQ(snapshot.formatCriticalGap(), "");
    const QString summary = snapshot.formatPilotSummary();
    EXPECT_TRUE(summary.startsWith("product=0/0 product_price=0/0 product_barcode=0/0 "))
        << summary.toStdString();
    EXPECT_TRUE(summary.endsWith(" network_printer=0/0 customer=0/0")) << summary.toStdString();
    // 21 items joined by single spaces leave 20 separators.
    EXPECT_EQ(summary.count(QLatin1Char(' ')), 20);
    EXPECT_FALSE(summary.contains(QChar(0x26A0)));
}

TEST_F(MasterdataParity, GapsAreNamedAndOnlyMissingCriticalRowsFailTheCriticalCheck) {
    struct Case {
        const char* name;
        int products;
        int productEntities;
        int barcodes;
        int barcodeEntities;
        bool fullyInSync;
        bool criticalInSync;
        QString criticalGap;
        QString productItem;
    };
    // At 3/5 the rows prod-3 and prod-4 are missing, so both checks fail. At 6/5 the surplus row
    // breaks only full parity. In the last case product is level at 4/4, and the barcode gap of
    // 3/4 leaves the critical check passing because product_barcode is not a critical type.
    const std::vector<Case> cases = {
        {"equal after sync", 5, 5, 2, 2, true, true, "", "product=5/5"},
        {"rows missing", 3, 5, 0, 0, false, false, "product=3/5", "product=3/5⚠"},
        {"more rows than entities", 6, 5, 0, 0, false, true, "", "product=6/5⚠"},
        {"non-critical gap", 4, 4, 3, 4, false, true, "", "product=4/4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database and number their ids from 0 again, so leftovers of the
        // previous case would clash with or add to the new counts.
        temp.run([](AppDatabase& d) {
            d.connection().exec(
                "DELETE FROM products; DELETE FROM product_barcodes; DELETE FROM masterdata_changelog");
        });
        addProducts(c.products);
        addChangelog("product", "prod", c.productEntities);
        addBarcodes(c.barcodes);
        addChangelog("product_barcode", "bc", c.barcodeEntities);

        const auto snapshot = compute();
        EXPECT_EQ(snapshot.isFullyInSync(), c.fullyInSync);
        EXPECT_EQ(snapshot.isCriticalInSync(), c.criticalInSync);
        EXPECT_EQ(snapshot.formatCriticalGap(), c.criticalGap);
        // The added space closes the item: without it "product=5/5" would also match
        // "product=5/5⚠".
        EXPECT_TRUE(snapshot.formatPilotSummary().startsWith(c.productItem + " "))
            << snapshot.formatPilotSummary().toStdString();

        // The support form names exactly the tables that differ.
        const Json support = snapshot.toSupportJson();
        EXPECT_EQ(support["isFullyInSync"], c.fullyInSync);
        EXPECT_EQ(support["isCriticalInSync"], c.criticalInSync);
        EXPECT_EQ(support["criticalGap"], c.criticalGap.toStdString());
        EXPECT_EQ(support["pilotSummary"], snapshot.formatPilotSummary().toStdString());
        ASSERT_EQ(support["entries"].size(), 21u);
        std::vector<std::string> differing;
        for (const auto& entry : support["entries"]) {
            // Comparing counts is enough here because both sides number their ids from 0, so equal
            // counts mean equal sets. The next test covers sets that differ at equal counts.
            EXPECT_EQ(entry["inSync"], entry["runtimeCount"] == entry["changelogCount"]);
            if (!entry["inSync"].get<bool>())
                differing.push_back(entry["entityType"].get<std::string>());
        }
        std::vector<std::string> expected;
        if (c.products != c.productEntities)
            expected.push_back("product");
        if (c.barcodes != c.barcodeEntities)
            expected.push_back("product_barcode");
        // Comparing the vectors checks the order too: product comes before product_barcode.
        EXPECT_EQ(differing, expected);
        std::vector<QString> unsynced;
        for (const auto& counts : snapshot.unsynced())
            unsynced.push_back(counts.entityType);
        EXPECT_EQ(unsynced.size(), expected.size());
    }
}

TEST_F(MasterdataParity, EqualCountsOfDifferentSetsAreNotInSync) {
    // Rows prod-0 … prod-3, the changelog names prod-0 … prod-2 and prod-9: four each, one without its row.
    addProducts(4);
    // This writes four log rows for three entities. The insert below adds prod-9 and brings the
    // entity count to four, level with the products.
    addChangelog("product", "prod", 3);
    temp.run([](AppDatabase& d) {
        d.connection().exec("INSERT INTO masterdata_changelog (id, entity_type, entity_id, version, "
                            "source_device_id, source, changed_at, snapshot_json, status) VALUES ('extra', "
                            "'product', 'prod-9', 1, 'hub-1', 'hub', 0, '{}', 'applied')");
    });
    const auto snapshot = compute();
    const MasterdataParityCounts* products = snapshot.find("product");
    ASSERT_NE(products, nullptr);
    // The last figure is the missing count. Only prod-9 adds to it; prod-3, a row without a
    // changelog entry, does not.
    EXPECT_EQ(*products, (MasterdataParityCounts{"product", 4, 4, 1}));
    EXPECT_FALSE(snapshot.isFullyInSync());
    EXPECT_FALSE(snapshot.isCriticalInSync());
    // The missing figure is spelled out because 4/4 alone would look level; the 3/5 case above
    // expects no such addition.
    EXPECT_EQ(snapshot.formatCriticalGap(), "product=4/4 ontbrekend=1");
    EXPECT_TRUE(snapshot.formatPilotSummary().startsWith("product=4/4 ontbrekend=1⚠ "))
        << snapshot.formatPilotSummary().toStdString();
    EXPECT_EQ(products->toString(),
              "MasterdataParityCounts(product: runtime=4 changelog=4 missing=1 inSync=false)");
}

TEST(MasterdataParityCounts, TextFormsAndASnapshotWithoutCounts) {
    EXPECT_EQ((MasterdataParityCounts{"tax_rate", 4, 4}).toString(),
              "MasterdataParityCounts(tax_rate: runtime=4 changelog=4 inSync=true)");
    EXPECT_EQ((MasterdataParityCounts{"product", 5, 6}).toString(),
              "MasterdataParityCounts(product: runtime=5 changelog=6 inSync=false)");
    const MasterdataParitySnapshot empty;
    EXPECT_EQ(empty.formatPilotSummary(), "no entries");
    // With no counts nothing differs, so the flag is true and only the text "no entries" tells
    // this apart from real parity.
    EXPECT_TRUE(empty.isFullyInSync());
    EXPECT_EQ(empty.toSupportJson()["entries"], Json::array());

    const MasterdataParitySnapshot two({{"product", 5, 6}, {"user", 1, 2}, {"customer", 0, 3}});
    // The customer gap of 0/3 is left out because customer is not critical, while the summary
    // below still marks it.
    EXPECT_EQ(two.formatCriticalGap(), "product=5/6, user=1/2");
    EXPECT_EQ(two.formatPilotSummary(), "product=5/6⚠ user=1/2⚠ customer=0/3⚠");
}

TEST_F(MasterdataParity, ACountThatFailsFailsTheCheckInsteadOfPassingIt) {
    // The network_printer count depends on print_targets, so dropping the table makes that count
    // fail.
    temp.run([](AppDatabase& d) { d.connection().exec("DROP TABLE print_targets"); });
    try {
        compute();
        ADD_FAILURE() << "compute gave a snapshot";
    } catch (const MasterdataParityError& error) {
        EXPECT_TRUE(error.message().startsWith("parity diagnostics failed for network_printer: "))
            << error.message().toStdString();
    }
    // check() reports the same error as a result instead of throwing: not computed, not passed,
    // and a failure text that names the type.
    const auto check = temp.run([](AppDatabase& d) { return MasterdataParityDiagnostics(d).check(); });
    EXPECT_FALSE(check.computed());
    EXPECT_FALSE(check.passed());
    EXPECT_TRUE(check.failure.contains("network_printer"));

    // A table with just target_id is enough for the count to work again, and being empty it
    // matches the empty changelog.
    temp.run([](AppDatabase& d) { d.connection().exec("CREATE TABLE print_targets (target_id TEXT)"); });
    const auto healthy = temp.run([](AppDatabase& d) { return MasterdataParityDiagnostics(d).check(); });
    EXPECT_TRUE(healthy.passed());
    EXPECT_TRUE(healthy.failure.isEmpty());
}

} // namespace masterdata_parity_test
