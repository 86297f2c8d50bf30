// The id translation of an extra register on a real register database: loading the business's ids a join
// stored, adopting new ones, the equivalent ids, and the fiscal chain that runs on from the register's own
// ids into the business's.

#include "core/database/app_database.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/repositories/journals/fiscal_journal_repository.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/fiscal/satelliet_id_vertaling.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace satelliet_id_vertaling_test {

using venquil::testing::TempAppDatabase;

// The argument order differs per call and the compiler cannot catch a swap. vertaal and
// TranslatedIds take tenant before location, while zet, gelijkwaardig's result and the journal
// service's calls put location before tenant.
const QString kOwnTenant = QStringLiteral("tenant-eigen");
const QString kOwnLocation = QStringLiteral("loc-eigen");
const QString kBusinessTenant = QStringLiteral("tenant-zaak");
const QString kBusinessLocation = QStringLiteral("loc-zaak");
const QString kDevice = QStringLiteral("kassa-2");

// Reads the key from the database instead of asking the translation object, so a test can tell
// what was saved from what is held in memory. The result is empty when the key was never written.
std::optional<QString> stored(TempAppDatabase& db, const char* key) {
    return db.run(
        [key](AppDatabase& d) { return PosLocalKvRepository(d).getString(QString::fromLatin1(key)); });
}

void store(TempAppDatabase& db, const QString& tenantId, const QString& locationId) {
    db.run([&](AppDatabase& d) {
        PosLocalKvRepository kv(d);
        kv.setString(QString::fromLatin1(SatellietIdVertaling::kTenantKey), tenantId);
        kv.setString(QString::fromLatin1(SatellietIdVertaling::kLocationKey), locationId);
    });
}

// Each case writes the stored keys first, then creates the object and compares its answers before
// and after the load.
TEST(SatellietIdVertaling, LoadsTheStoredBusinessIdsOnceAndTranslatesOnlyTheOwnIds) {
    struct Case {
        const char* name;
        std::optional<QString> tenant;
        std::optional<QString> location;
        bool translates;
    };
    // The business's ids count as a pair: with just the tenant stored, or with blank texts, the
    // register goes on under its own ids.
    const std::vector<Case> cases{
        {"nothing stored", std::nullopt, std::nullopt, false},
        {"only the tenant stored", kBusinessTenant, std::nullopt, false},
        {"blank ids stored", QStringLiteral("  "), QStringLiteral(""), false},
        {"both stored", kBusinessTenant, kBusinessLocation, true},
    };
    for (const Case& c : cases) {
        TempAppDatabase db;
        db.run([&](AppDatabase& d) {
            PosLocalKvRepository kv(d);
            if (c.tenant)
                kv.setString(QString::fromLatin1(SatellietIdVertaling::kTenantKey), *c.tenant);
            if (c.location)
                kv.setString(QString::fromLatin1(SatellietIdVertaling::kLocationKey), *c.location);
        });
        SatellietIdVertaling vertaling(db.database(), kOwnTenant, kOwnLocation);
        // Before the load the own ids come back unchanged, which looks the same as having no
        // business ids. isLoaded() is what tells the two apart, and callers that book entries
        // depend on it.
        EXPECT_FALSE(vertaling.isLoaded()) << c.name;
        EXPECT_EQ(vertaling.vertaal(kOwnTenant, kOwnLocation), (TranslatedIds{kOwnTenant, kOwnLocation}))
            << c.name;
        vertaling.gereed().waitForFinished();
        // Also true when nothing was stored: it says that the load has finished, not that ids were
        // found.
        EXPECT_TRUE(vertaling.isLoaded()) << c.name;
        // A second wait shares the first load.
        EXPECT_TRUE(vertaling.gereed().isFinished()) << c.name;

        const TranslatedIds own = vertaling.vertaal(kOwnTenant, kOwnLocation);
        // The id that was asked for comes first in its list, followed by its counterpart. Asking
        // with the business's ids therefore gives the same pairs in reverse order, and a
        // comparison of the lists depends on that.
        const EquivalentIdSets sets = vertaling.gelijkwaardig(kOwnTenant, kOwnLocation);
        if (c.translates) {
            EXPECT_EQ(own, (TranslatedIds{kBusinessTenant, kBusinessLocation})) << c.name;
            EXPECT_EQ(sets,
                      (EquivalentIdSets{{kOwnLocation, kBusinessLocation}, {kOwnTenant, kBusinessTenant}}))
                << c.name;
            EXPECT_EQ(vertaling.gelijkwaardig(kBusinessTenant, kBusinessLocation),
                      (EquivalentIdSets{{kBusinessLocation, kOwnLocation}, {kBusinessTenant, kOwnTenant}}))
                << c.name;
            // equivalentIds() returns a function that takes a single id and gives its list, here
            // for a location without naming the tenant.
            EXPECT_EQ(vertaling.equivalentIds()(kOwnLocation), (QStringList{kOwnLocation, kBusinessLocation}))
                << c.name;
        } else {
            EXPECT_EQ(own, (TranslatedIds{kOwnTenant, kOwnLocation})) << c.name;
            EXPECT_EQ(sets, (EquivalentIdSets{{kOwnLocation}, {kOwnTenant}})) << c.name;
            EXPECT_EQ(vertaling.equivalentIds()(kOwnLocation), QStringList{kOwnLocation}) << c.name;
        }
        // Other ids never change and have no equivalents.
        EXPECT_EQ(vertaling.vertaal(QStringLiteral("t-x"), QStringLiteral("l-x")),
                  (TranslatedIds{QStringLiteral("t-x"), QStringLiteral("l-x")}))
            << c.name;
        EXPECT_EQ(vertaling.gelijkwaardig(QStringLiteral("t-x"), QStringLiteral("l-x")),
                  (EquivalentIdSets{{QStringLiteral("l-x")}, {QStringLiteral("t-x")}}))
            << c.name;
    }
}

TEST(SatellietIdVertaling, ZetAdoptsAtOnceStoresTrimmedIdsAndIgnoresBlanks) {
    TempAppDatabase db;
    SatellietIdVertaling vertaling(db.database(), kOwnTenant, kOwnLocation);
    vertaling.gereed().waitForFinished();

    // One blank id is enough to ignore the whole call: the tenant is valid here, yet it is neither
    // adopted nor stored. The returned future still finishes, so waiting on it is allowed.
    vertaling.zet(QStringLiteral("  "), kBusinessTenant).waitForFinished();
    EXPECT_FALSE(vertaling.zaakIds());
    EXPECT_FALSE(stored(db, SatellietIdVertaling::kTenantKey));

    QFuture<void> storing = vertaling.zet(QStringLiteral(" loc-zaak "), QStringLiteral("tenant-zaak "));
    // Checked before waiting on purpose: the new ids must apply in memory as soon as zet returns,
    // while the write to the database may still be running. The stored values are read after the
    // wait.
    EXPECT_EQ(vertaling.vertaal(kOwnTenant, kOwnLocation),
              (TranslatedIds{kBusinessTenant, kBusinessLocation}));
    storing.waitForFinished();
    EXPECT_EQ(stored(db, SatellietIdVertaling::kTenantKey), kBusinessTenant);
    EXPECT_EQ(stored(db, SatellietIdVertaling::kLocationKey), kBusinessLocation);

    // The next start of the register reads them back.
    SatellietIdVertaling next(db.database(), kOwnTenant, kOwnLocation);
    next.gereed().waitForFinished();
    EXPECT_EQ(next.zaakIds(), (TranslatedIds{kBusinessTenant, kBusinessLocation}));

    // Ids adopted before the load finished are not overwritten by the older stored pair.
    SatellietIdVertaling racing(db.database(), kOwnTenant, kOwnLocation);
    // The stored pair is still loc-zaak and tenant-zaak at this point. Whichever finishes first,
    // the load or zet, the result must be the nieuw pair; a load that simply assigned what it read
    // could bring the old ids back.
    QFuture<void> loading = racing.gereed();
    racing.zet(QStringLiteral("loc-nieuw"), QStringLiteral("tenant-nieuw")).waitForFinished();
    loading.waitForFinished();
    EXPECT_EQ(racing.zaakIds(), (TranslatedIds{QStringLiteral("tenant-nieuw"), QStringLiteral("loc-nieuw")}));
    EXPECT_EQ(stored(db, SatellietIdVertaling::kLocationKey), QStringLiteral("loc-nieuw"));
}

TEST(SatellietIdVertaling, TheFiscalChainRunsOnFromTheOwnIdsIntoTheBusinessIdsAndVerifiesAsOne) {
    TempAppDatabase db;
    // Passes the register's own ids every time, so the translation alone decides where an entry is
    // booked. The number serves as the second of the time and in the reference: 3 gives 10:00:03
    // and table-3.
    const auto append = [&](SatellietIdVertaling& vertaling, int second) {
        return db.run([&](AppDatabase& d) {
            return FiscalJournalService(d, &vertaling)
                .appendEventEntry(std::nullopt, QDateTime(QDate(2026, 3, 2), QTime(10, 0, second), Qt::UTC),
                                  kDevice, QStringLiteral("table_opened"), kOwnLocation, Json::object(),
                                  QStringLiteral("table-%1").arg(second), kOwnTenant);
        });
    };
    const auto verify = [&](SatellietIdVertaling& vertaling, const QString& tenant, const QString& location) {
        return db.run([&](AppDatabase& d) {
            return FiscalJournalService(d, &vertaling).controleerKetenVoorApparaat(kDevice, location, tenant);
        });
    };

    // Before the join: booked under the register's own ids.
    auto before = std::make_unique<SatellietIdVertaling>(db.database(), kOwnTenant, kOwnLocation);
    before->gereed().waitForFinished();
    const FiscalJournalEntry first = append(*before, 1);
    const FiscalJournalEntry second = append(*before, 2);
    EXPECT_EQ(second.locationId, kOwnLocation);

    // The join hands over the business's ids; from then on the entries carry them and link on.
    before->zet(kBusinessLocation, kBusinessTenant).waitForFinished();
    // The previous entry sits under the own ids while this one is booked under the business's ids.
    // The search for the latest entry must cover both pairs, otherwise the entry would get number
    // 1 and a new chain id.
    const FiscalJournalEntry third = append(*before, 3);
    EXPECT_EQ(third.tenantId, kBusinessTenant);
    EXPECT_EQ(third.locationId, kBusinessLocation);
    EXPECT_EQ(third.sequenceNo, 3);
    EXPECT_EQ(third.previousHash, second.entryHash);
    EXPECT_EQ(third.chainId, first.chainId);

    // After a restart the stored ids are loaded again and the chain goes on.
    before.reset();
    SatellietIdVertaling after(db.database(), kOwnTenant, kOwnLocation);
    after.gereed().waitForFinished();
    const FiscalJournalEntry fourth = append(after, 4);
    EXPECT_EQ(fourth.sequenceNo, 4);
    EXPECT_EQ(fourth.previousHash, third.entryHash);
    EXPECT_EQ(fourth.locationId, kBusinessLocation);

    // Both pairs must lead to the same four entries, two booked before the join and two after. A
    // check limited to the ids it was given would count 2.
    for (const auto& [tenant, location] :
         {std::pair{kOwnTenant, kOwnLocation}, std::pair{kBusinessTenant, kBusinessLocation}}) {
        const FiscalKetenUitslag result = verify(after, tenant, location);
        EXPECT_TRUE(result.sluit()) << location.toStdString();
        EXPECT_EQ(result.aantalBoekingen, 4) << location.toStdString();
    }
    // A changed entry under either pair of ids still shows.
    db.run([](AppDatabase& d) {
        // The stored payload was {"journalFormat":2}, so {} no longer matches its hash. Numbering
        // runs on across the join, so sequence number 2 selects a single row.
        d.connection().execute("UPDATE fiscal_journal_entries SET payload_json = '{}' WHERE sequence_no = 2");
    });
    // The changed entry was booked under the own ids and is found when asking with the business's
    // ids; the result gives the sequence number at which the chain first fails.
    EXPECT_EQ(verify(after, kBusinessTenant, kBusinessLocation).eersteFoutVanaf(), 2);
}

} // namespace satelliet_id_vertaling_test
