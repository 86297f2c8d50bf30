/*
 * Tests four catalogue repositories, for prompt groups, prompt options, prompt links and modifier
 * links, together with the functions that pick change times and convert sales channels. Each
 * fixture passes a lambda or an entry through run() to a newly built repository, then compares the
 * result with raw column reads. Options and links take their change time from a fixed clock in the
 * fixture, so the stamps can be predicted to the second. Much of the checking concerns snapshots:
 * which absent keys clear a column, which keep it, and which values are refused without writing a
 * row.
 */
#include "core/masterdata/masterdata_snapshot_codec.h"
#include "core/menu/menu_test_support.h"
#include "core/repositories/catalogue/product_modifier_link_repository.h"
#include "core/repositories/catalogue/product_prompt_group_repository.h"
#include "core/repositories/catalogue/product_prompt_link_repository.h"
#include "core/repositories/catalogue/product_prompt_option_repository.h"

using namespace venquil;

namespace prompt_stores_test {

using namespace venquil::menu_test;

namespace {

// An active, required group from a local source. recordNr is left at its default, because create
// is expected to ignore it anyway.
ProductPromptGroupEntry group(const QString& id, const QString& name) {
    ProductPromptGroupEntry e;
    e.id = id;
    e.tenantId = QStringLiteral("tenant-1");
    e.name = name;
    e.promptType = QStringLiteral("single_choice");
    e.minChoices = 1;
    e.maxChoices = 1;
    e.isRequired = true;
    e.isActive = true;
    e.version = 1;
    e.source = MasterdataSource::local;
    e.createdAt = utc(2025, 1, 1);
    e.updatedAt = utc(2025, 1, 1);
    return e;
}

// Type, limits, required flag, version and source all differ from group(), so a field that kept
// its old value after a snapshot is noticed. It has no key for deletion, channel or record number.
Json groupSnapshot() {
    return Json{{"id", "ppg-1"},
                {"tenantId", "tenant-1"},
                {"name", "Saus"},
                {"promptType", "multi_choice"},
                {"minChoices", 0},
                {"maxChoices", 3},
                {"isRequired", false},
                {"isActive", true},
                {"version", 3},
                {"source", "cloud"},
                {"createdAt", "2025-02-01T00:00:00Z"},
                {"updatedAt", "2025-02-02T00:00:00Z"}};
}

// Sets no change time: the repository stamps updated_at from its clock, and the tests read that
// column with SQL.
ProductPromptOptionEntry option(const QString& id, qint64 sortOrder, const QDateTime& createdAt) {
    ProductPromptOptionEntry e;
    e.id = id;
    e.tenantId = QStringLiteral("tenant-1");
    e.promptGroupId = QStringLiteral("ppg-1");
    e.name = QStringLiteral("Optie ") + id;
    e.priceDeltaCents = 50;
    e.priceMode = QStringLiteral("override_price");
    e.overridePriceCents = 50;
    e.sortOrder = sortOrder;
    e.isActive = true;
    e.createdAt = createdAt;
    return e;
}

// Has no keys for the override price, the linked product, the deletion time or the channel prices.
// The tests rely on this, as the first three are cleared when absent and the channel prices are
// kept.
Json optionSnapshot() {
    return Json{{"id", "ppo-1"},
                {"tenantId", "tenant-1"},
                {"promptGroupId", "ppg-1"},
                {"name", "Mayo"},
                {"priceDeltaCents", 0},
                {"priceMode", "free"},
                {"sortOrder", 1},
                {"isActive", true},
                {"createdAt", "2025-01-01T00:00:00Z"},
                {"updatedAt", "2025-01-03T00:00:00Z"}};
}

// The links all join prod-1 to ppg-1, so the list by product and the list by group see the same
// rows.
ProductPromptLinkEntry link(const QString& id, qint64 sortOrder, const QDateTime& createdAt,
                            std::optional<SalesChannelSet> channels = std::nullopt) {
    return {id, "tenant-1", "prod-1", "ppg-1", sortOrder, createdAt, std::move(channels)};
}

// Without channels, deletedAt and updatedAt keys; the cases below add them one at a time to tell
// an absent key from a null one.
Json linkSnapshot() {
    return Json{{"id", "ppl-1"},         {"tenantId", "tenant-1"},
                {"productId", "prod-1"}, {"promptGroupId", "ppg-1"},
                {"sortOrder", 0},        {"createdAt", "2025-01-01T00:00:00Z"}};
}

// The values are matched to fields by position, so reordering the entry's fields would break this
// helper. 75 is the override price, false the default flag and 3 the maximum quantity.
ProductModifierLinkEntry modifierLink(const QString& id, qint64 sortOrder, const QDateTime& createdAt) {
    return {id,    "tenant-1", "prod-parent", "prod-" + id, sortOrder, "override_price", 75,
            false, 3,          createdAt};
}

// Override price, default flag and maximum quantity are absent, which must end as NULL, false and
// NULL.
Json modifierSnapshot() {
    return Json{{"id", "pml-1"},
                {"tenantId", "tenant-1"},
                {"parentProductId", "prod-parent"},
                {"modifierProductId", "prod-mod"},
                {"sortOrder", 1},
                {"priceMode", "product_price"},
                {"createdAt", "2025-01-01T00:00:00Z"}};
}

} // namespace

// ---- prompt groups ----

class PromptGroupStore : public MenuStoreTest {
protected:
    std::vector<QString> listIds(bool includeInactive, const QString& tenant = QStringLiteral("tenant-1")) {
        return run([=](AppDatabase& d) {
            std::vector<QString> ids;
            for (const auto& g : ProductPromptGroupRepository(d).listForTenant(tenant, includeInactive))
                ids.push_back(g.id);
            return ids;
        });
    }
    // Unlike the print category finder, this one also returns soft-deleted groups, and the tests
    // use that to inspect the row after a deletion.
    std::optional<ProductPromptGroupEntry> find(const QString& id) {
        return run([id](AppDatabase& d) { return ProductPromptGroupRepository(d).findById(id); });
    }
    void create(const ProductPromptGroupEntry& e) {
        run([e](AppDatabase& d) { ProductPromptGroupRepository(d).create(e); });
    }
    void apply(const Json& s) {
        run([s](AppDatabase& d) { ProductPromptGroupRepository(d).upsertFromSnapshot(s); });
    }
};

TEST_F(PromptGroupStore, ListForTenantFiltersInactiveAndDeletedAndSortsByBytes) {
    // Still marked active, so only the deletion time can keep it out of the list of active groups.
    auto deletedButActive = group("g1", "Bijgerecht");
    deletedButActive.deletedAt = utc(2025, 3, 1);
    auto inactive = group("g2", "Anders");
    inactive.isActive = false;
    auto other = group("g3", "Aaa");
    other.tenantId = QStringLiteral("tenant-2");
    for (const auto& g : {deletedButActive, inactive, other, group("g4", "saus"), group("g5", "Zout")})
        create(g);
    EXPECT_EQ(listIds(false), (std::vector<QString>{"g5", "g4"}));
    // Including inactive groups brings back deleted ones as well, but not those of another tenant.
    // "Zout" stands before "saus" because upper-case bytes are lower than lower-case ones.
    EXPECT_EQ(listIds(true), (std::vector<QString>{"g2", "g1", "g5", "g4"}));
    EXPECT_EQ(find("g1")->deletedAt, utc(2025, 3, 1));
}

TEST_F(PromptGroupStore, ListForTenantStopsAt200ByName) {
    run([](AppDatabase& d) {
        ProductPromptGroupRepository repo(d);
        // One transaction spans all 201 inserts, so they are committed together. The numbers in
        // the names are padded to three digits, which makes byte order equal to numeric order.
        d.connection().transaction([&] {
            for (int i = 0; i < 200; ++i)
                repo.create(group(QStringLiteral("low-%1").arg(i),
                                  QStringLiteral("groep %1").arg(i, 3, 10, QChar(u'0'))));
            repo.create(group("upper", "Zzz")); // upper case sorts before every lower-case name
        });
    });
    // The table holds 201 groups. The one inserted last comes first and low-199 drops off, so the
    // limit is applied after sorting, not to the first rows found.
    const auto ids = listIds(true);
    ASSERT_EQ(ids.size(), 200u);
    EXPECT_EQ(ids.front(), QStringLiteral("upper"));
    EXPECT_EQ(ids.back(), QStringLiteral("low-198"));
}

TEST_F(PromptGroupStore, CreateUpdateAndSoftDeleteLeaveTheirColumnsAlone) {
    auto g = group("g1", "Saus");
    // This 5 must not reach the table: the joined column text below is "0both", a record number of
    // 0 followed by the channel "both".
    g.recordNr = 5;
    create(g);
    EXPECT_EQ(textAt("SELECT record_nr || channel FROM product_prompt_groups WHERE id = ?", "g1"),
              QStringLiteral("0both"));
    // create never overwrites: a second row with the same id is an SQL error.
    EXPECT_THROW(create(g), sql::SqlError);

    exec("UPDATE product_prompt_groups SET record_nr = 9, channel = 'pos'");
    // Still carries record number 5, a foreign tenant and a new creation time. update must ignore
    // all three and write the rest.
    auto changed = g;
    changed.tenantId = QStringLiteral("tenant-other");
    changed.createdAt = utc(2030, 1, 1);
    changed.name = QStringLiteral("Sauzen");
    changed.maxChoices = 2;
    changed.version = 2;
    changed.source = MasterdataSource::system;
    changed.updatedAt = utc(2025, 5, 1);
    run([changed](AppDatabase& d) { ProductPromptGroupRepository(d).update(changed); });
    auto expected = changed;
    expected.tenantId = g.tenantId;
    expected.createdAt = g.createdAt;
    expected.recordNr = 9;
    EXPECT_EQ(find("g1"), expected);

    // isActive is still true in this entry, so the false read back below comes from softDelete
    // itself. The new name must not be written, while the version and the deletion time must.
    auto deletion = expected;
    deletion.version = 3;
    deletion.name = QStringLiteral("niet geschreven");
    deletion.updatedAt = utc(2025, 6, 1);
    deletion.deletedAt = utc(2025, 6, 1);
    run([deletion](AppDatabase& d) { ProductPromptGroupRepository(d).softDelete(deletion); });
    const auto found = find("g1");
    EXPECT_FALSE(found->isActive);
    EXPECT_EQ(found->name, QStringLiteral("Sauzen"));
    EXPECT_EQ(found->version, 3);
    EXPECT_EQ(found->deletedAt, utc(2025, 6, 1));
    EXPECT_EQ(textAt("SELECT channel FROM product_prompt_groups WHERE id = ?", "g1"), QStringLiteral("pos"));
}

TEST_F(PromptGroupStore, SnapshotWinsOverTheStoredRowExceptChannelAndRecordNr) {
    create(group("ppg-1", "Oud"));
    // The stored version 7 is higher than the 3 in the snapshot, and the snapshot must win all the
    // same; versions are not compared. The deletion is cleared because the snapshot has no key for
    // it.
    exec("UPDATE product_prompt_groups SET version = 7, record_nr = 4, channel = 'pos', deleted_at = 100");
    Json snapshot = groupSnapshot();
    // A fraction is accepted here and cut off, not rounded: 2.7 is stored as 2.
    snapshot["minChoices"] = 2.7;
    apply(snapshot);
    const auto found = find("ppg-1");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->version, 3);
    EXPECT_EQ(found->minChoices, 2);
    EXPECT_EQ(found->promptType, QStringLiteral("multi_choice"));
    EXPECT_EQ(found->source, MasterdataSource::cloud);
    EXPECT_EQ(found->deletedAt, std::nullopt);
    EXPECT_EQ(found->createdAt, utc(2025, 2, 1));
    EXPECT_EQ(found->recordNr, 4);
    EXPECT_EQ(textAt("SELECT channel FROM product_prompt_groups WHERE id = ?", "ppg-1"),
              QStringLiteral("pos"));

    // An unknown source and a missing one both become local. In the first round the row still
    // holds cloud from the apply above, so local is a true fallback and not a kept value. The null
    // Json only signals that the key has to be removed.
    for (const auto& source : {Json("partner"), Json()}) {
        Json s = groupSnapshot();
        if (source.is_null())
            s.erase("source");
        else
            s["source"] = source;
        apply(s);
        EXPECT_EQ(find("ppg-1")->source, MasterdataSource::local);
    }
}

TEST_F(PromptGroupStore, ABadSnapshotWritesNothing) {
    // A number is no flag, a required key may not be absent, and digits in text are no number;
    // each must throw before a row is written.
    for (const auto& change : std::vector<std::function<void(Json&)>>{
             [](Json& s) { s["isRequired"] = 1; },
             [](Json& s) { s.erase("promptType"); },
             [](Json& s) { s["maxChoices"] = "3"; },
         }) {
        Json s = groupSnapshot();
        change(s);
        EXPECT_THROW(apply(s), MasterdataSnapshotStateError);
    }
    EXPECT_EQ(count("product_prompt_groups"), 0);
}

TEST_F(PromptGroupStore, AnUnreadableSourceFailsFindButOnlySkipsTheRowInLists) {
    create(group("g1", "A"));
    create(group("g2", "B"));
    // A source text the repository cannot map. Reading the row by id throws, while the list leaves
    // it out, so one such row does not hide the other groups of the tenant.
    exec("UPDATE product_prompt_groups SET source = 'hub' WHERE id = 'g1'");
    EXPECT_THROW(find("g1"), std::invalid_argument);
    EXPECT_EQ(listIds(true), (std::vector<QString>{"g2"}));
}

// ---- prompt options ----

class PromptOptionStore : public MenuStoreTest {
protected:
    // The 400 milliseconds are lost when the time is stored in whole seconds, so a create at this
    // moment gives 10:15:07.
    FixedClock clock{utc(2025, 6, 1, 10, 15, 7, 400)};
    // Builds a repository for each call on the fixture's clock and returns whatever the lambda
    // returns. Calls inside one lambda therefore see the same time.
    template <typename F> auto options(F f) {
        return run([this, f](AppDatabase& d) {
            ProductPromptOptionRepository repo(d, clock);
            return f(repo);
        });
    }
    std::optional<qint64> updatedAt(const QString& id) {
        return intAt("SELECT updated_at FROM product_prompt_options WHERE id = ?", id);
    }
};

TEST(PromptChangeTime, IsAlwaysLaterThanTheStoredSecond) {
    const QDateTime now = utc(2025, 6, 1, 10, 15, 7, 400);
    struct Case {
        std::optional<QDateTime> stored;
        QDateTime expected;
    };
    // A stored time in the same second as now, or later, moves to the next whole second: 7 and 7.9
    // both give 8, and 30 gives 31. Only when the stored second is already past, or nothing is
    // stored, does now come back with its milliseconds. This keeps changes apart in a column that
    // holds seconds.
    const std::vector<Case> cases = {
        {utc(2025, 6, 1, 10, 15, 7), utc(2025, 6, 1, 10, 15, 8)},
        {utc(2025, 6, 1, 10, 15, 7, 900), utc(2025, 6, 1, 10, 15, 8)},
        {utc(2025, 6, 1, 10, 15, 6), now},
        {utc(2025, 6, 1, 10, 15, 30), utc(2025, 6, 1, 10, 15, 31)},
        {std::nullopt, now},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nextPromptChangeTime(c.stored, now), c.expected)
            << (c.stored ? c.stored->toString(Qt::ISODateWithMs).toStdString() : "none");
}

TEST_F(PromptOptionStore, UpdateStampsTheNextChangeTimeAndKeepsGroupAndCreation) {
    options([](auto& r) {
        r.create(option("o1", 0, utc(2025, 1, 1)));
        return 0;
    });
    EXPECT_EQ(updatedAt("o1"), secs(utc(2025, 6, 1, 10, 15, 7)));
    // Group, tenant and creation time are changed as well, to show that update leaves those three
    // columns as they were.
    auto changed = option("o1", 4, utc(2030, 1, 1));
    changed.promptGroupId = QStringLiteral("ppg-other");
    changed.tenantId = QStringLiteral("tenant-other");
    changed.name = QStringLiteral("Ketchup");
    changed.onlinePriceCents = 99;
    changed.isActive = false;
    changed.deletedAt = utc(2025, 6, 1, 10);
    options([changed](auto& r) {
        r.update(changed);
        return 0;
    });
    EXPECT_EQ(updatedAt("o1"), secs(utc(2025, 6, 1, 10, 15, 8)));
    // The clock has not moved, so the stamp runs ahead of it: from 8 to 9, although now is still
    // 7.4.
    options([changed](auto& r) {
        r.update(changed);
        return 0;
    });
    EXPECT_EQ(updatedAt("o1"), secs(utc(2025, 6, 1, 10, 15, 9)));

    // findById returns the option although it is now inactive and deleted, with all the other
    // fields as they were sent.
    auto expected = changed;
    expected.promptGroupId = QStringLiteral("ppg-1");
    expected.tenantId = QStringLiteral("tenant-1");
    expected.createdAt = utc(2025, 1, 1);
    EXPECT_EQ(options([](auto& r) { return r.findById("o1"); }), expected);

    // Without a stored time there is nothing to stay ahead of, so the next update falls back to
    // the clock's own second, 7.
    exec("UPDATE product_prompt_options SET updated_at = NULL");
    options([changed](auto& r) {
        r.update(changed);
        // Updating an id that does not exist is silent and must not create a row, which the count
        // below confirms.
        r.update(option("unknown", 0, utc(2025, 1, 1)));
        return 0;
    });
    EXPECT_EQ(updatedAt("o1"), secs(utc(2025, 6, 1, 10, 15, 7)));
    EXPECT_EQ(count("product_prompt_options"), 1);
}

TEST_F(PromptOptionStore, ListsAndTheirLimits) {
    options([](auto& r) {
        auto deleted = option("o-del", 1, utc(2025, 1, 3));
        deleted.deletedAt = utc(2025, 2, 1);
        auto inactive = option("o-off", 0, utc(2025, 1, 1));
        inactive.isActive = false;
        r.create(option("o-late", 1, utc(2025, 1, 2)));
        r.create(deleted);
        r.create(inactive);
        r.create(option("o-early", 1, utc(2025, 1, 1)));
        auto elsewhere = option("o-other", 0, utc(2025, 1, 1));
        elsewhere.promptGroupId = QStringLiteral("ppg-2");
        r.create(elsewhere);
        return 0;
    });
    // The list by group includes inactive and deleted options. Sort order decides first, then
    // creation time, so the three options with order 1 follow their dates of 1, 2 and 3 January.
    const auto byGroup = options([](auto& r) { return r.listByPromptGroup("ppg-1"); });
    std::vector<QString> ids;
    for (const auto& o : byGroup)
        ids.push_back(o.id);
    EXPECT_EQ(ids, (std::vector<QString>{"o-off", "o-early", "o-late", "o-del"}));
    // With true, all five options of the tenant count, whatever their group. With false, the
    // deleted and the inactive one drop out, which leaves three.
    EXPECT_EQ(options([](auto& r) { return r.listForTenant("tenant-1", true).size(); }), 5u);
    EXPECT_EQ(options([](auto& r) { return r.listForTenant("tenant-1", false).size(); }), 3u);

    // Brings the tenant to 506 options and the group to 505, past both limits: 500 for the tenant
    // list and 200 for the group list.
    options([](auto& r) {
        for (int i = 0; i < 501; ++i)
            r.create(option(QStringLiteral("bulk-%1").arg(i), 10, utc(2025, 1, 1)));
        return 0;
    });
    EXPECT_EQ(options([](auto& r) { return r.listForTenant("tenant-1", true).size(); }), 500u);
    EXPECT_EQ(options([](auto& r) { return r.listByPromptGroup("ppg-1").size(); }), 200u);
}

TEST_F(PromptOptionStore, SnapshotChannelPricesAreWrittenOnlyWhenTheirKeysArePresent) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        std::optional<qint64> online;
    };
    // An absent key and a null differ for channel prices: the first keeps 250, the second clears
    // it. A fraction is cut off, so 199.9 becomes 199 and not 200.
    const std::vector<Case> cases = {
        {"key missing keeps the stored price", [](Json&) {}, 250},
        {"null clears it", [](Json& s) { s["onlinePriceCents"] = nullptr; }, std::nullopt},
        {"a number replaces it", [](Json& s) { s["onlinePriceCents"] = 199.9; }, 199},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case has to start from the same stored prices, or the outcome of one would leak
        // into the next.
        exec("DELETE FROM product_prompt_options");
        options([](auto& r) {
            auto o = option("ppo-1", 0, utc(2025, 1, 1));
            o.onlinePriceCents = 250;
            o.kioskPriceCents = 300;
            r.create(o);
            return 0;
        });
        Json s = optionSnapshot();
        c.change(s);
        options([s](auto& r) {
            r.upsertFromSnapshot(s);
            return 0;
        });
        const auto found = options([](auto& r) { return r.findById("ppo-1"); });
        EXPECT_EQ(found->onlinePriceCents, c.online);
        // No case sends the kiosk key, so 300 must stay in all of them; each channel price is
        // judged by its own key.
        EXPECT_EQ(found->kioskPriceCents, 300);
        EXPECT_EQ(found->priceMode, QStringLiteral("free"));
    }
    // No row with this id exists, so an absent price key has nothing to keep and gives NULL. A
    // missing price mode becomes override_price, and a missing updatedAt stays NULL instead of
    // taking the clock's time.
    Json fresh = optionSnapshot();
    fresh["id"] = "ppo-2";
    fresh.erase("priceMode");
    fresh.erase("updatedAt");
    options([fresh](auto& r) {
        r.upsertFromSnapshot(fresh);
        return 0;
    });
    const auto found = options([](auto& r) { return r.findById("ppo-2"); });
    EXPECT_EQ(found->onlinePriceCents, std::nullopt);
    EXPECT_EQ(found->priceMode, QStringLiteral("override_price"));
    EXPECT_EQ(updatedAt("ppo-2"), std::nullopt);
}

TEST_F(PromptOptionStore, SnapshotOverwritesTheRestAndRefusesWrongKinds) {
    options([](auto& r) {
        // Gives the linked product, override price and deletion time a value, so that clearing
        // them becomes visible: unlike the channel prices, these do not survive a snapshot without
        // their keys.
        auto o = option("ppo-1", 0, utc(2024, 1, 1));
        o.linkedModifierProductId = QStringLiteral("prod-x");
        o.deletedAt = utc(2025, 2, 1);
        r.create(o);
        return 0;
    });
    Json s = optionSnapshot();
    // An explicit null leads to the same default price mode as an absent key.
    s["priceMode"] = nullptr;
    options([s](auto& r) {
        r.upsertFromSnapshot(s);
        return 0;
    });
    const auto found = options([](auto& r) { return r.findById("ppo-1"); });
    EXPECT_EQ(found->priceMode, QStringLiteral("override_price"));
    EXPECT_EQ(found->linkedModifierProductId, std::nullopt);
    EXPECT_EQ(found->overridePriceCents, std::nullopt);
    EXPECT_EQ(found->deletedAt, std::nullopt);
    EXPECT_EQ(found->createdAt, utc(2025, 1, 1));
    // The stamp comes from the snapshot, even though it is earlier than the fixture's clock.
    EXPECT_EQ(updatedAt("ppo-1"), secs(utc(2025, 1, 3)));

    for (const auto& change : std::vector<std::function<void(Json&)>>{
             [](Json& x) { x["kioskPriceCents"] = "300"; },
             [](Json& x) { x["isActive"] = 0; },
             [](Json& x) { x.erase("priceDeltaCents"); },
         }) {
        Json bad = optionSnapshot();
        // With an id of its own, a wrongly accepted snapshot would add a second row and fail the
        // count at the end.
        bad["id"] = "ppo-bad";
        change(bad);
        EXPECT_THROW(options([bad](auto& r) {
                         r.upsertFromSnapshot(bad);
                         return 0;
                     }),
                     MasterdataSnapshotStateError);
    }
    EXPECT_EQ(count("product_prompt_options"), 1);
}

// ---- prompt links ----

TEST(SalesChannelText, WritingAndReading) {
    using S = SalesChannel;
    // The text follows a fixed channel order, not the order in which the set was built: webshop,
    // pos, kiosk is written as "pos,kiosk,webshop". An empty set and no set both become NULL.
    const std::vector<std::pair<std::optional<SalesChannelSet>, std::optional<QString>>> writes = {
        {SalesChannelSet{S::webshop, S::pos, S::kiosk}, QStringLiteral("pos,kiosk,webshop")},
        {SalesChannelSet{S::webshop, S::pos}, QStringLiteral("pos,webshop")},
        {SalesChannelSet{S::handheld}, QStringLiteral("handheld")},
        {SalesChannelSet{S::handheld, S::kiosk}, QStringLiteral("kiosk,handheld")},
        {SalesChannelSet{}, std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [set, text] : writes) {
        EXPECT_EQ(ProductPromptLinkRepository::channelsText(set), text);
        // The empty set is skipped because it cannot make the round trip: it is written as NULL,
        // which reads back as nullopt.
        if (set && !set->empty()) {
            EXPECT_EQ(kanalenUitTekst(text), set) << text->toStdString(); // a round trip never widens
        }
    }
    // Names are trimmed but matched by exact case, so " kiosk ,POS,bar" leaves only kiosk. When no
    // name is recognised the result is nullopt, not an empty set, and repeats collapse into one.
    const std::vector<std::pair<std::optional<QString>, std::optional<SalesChannelSet>>> reads = {
        {QStringLiteral(" kiosk ,POS,bar"), SalesChannelSet{S::kiosk}},
        {QStringLiteral(""), std::nullopt}, // the older form of a handheld-only set
        {QStringLiteral("  "), std::nullopt},
        {QStringLiteral("Pos,onbekend"), std::nullopt},
        {std::nullopt, std::nullopt},
        {QStringLiteral("webshop,pos,webshop"), SalesChannelSet{S::pos, S::webshop}},
    };
    for (const auto& [text, set] : reads)
        EXPECT_EQ(kanalenUitTekst(text), set) << (text ? text->toStdString() : "null");
    // An element may itself hold several names split by commas, and elements that are not text are
    // skipped. A value that is not an array gives nullopt, even when it is a valid channel name.
    EXPECT_EQ(kanalenUitLijst(Json::array({"pos", 3, "kiosk,webshop"})),
              (SalesChannelSet{S::pos, S::kiosk, S::webshop}));
    EXPECT_EQ(kanalenUitLijst(Json("pos")), std::nullopt);
    EXPECT_EQ(kanalenUitLijst(Json()), std::nullopt);
}

class PromptLinkStore : public MenuStoreTest {
protected:
    // Stands still until a test advances it, so any later stamp comes from the rule that a change
    // must move at least one second on.
    FixedClock clock{utc(2025, 6, 1, 10, 0, 0)};
    template <typename F> auto links(F f) {
        return run([this, f](AppDatabase& d) {
            ProductPromptLinkRepository repo(d, clock);
            return f(repo);
        });
    }
    std::optional<qint64> updatedAt(const QString& id) {
        return intAt("SELECT updated_at FROM product_prompt_links WHERE id = ?", id);
    }
    std::optional<QString> channels(const QString& id) {
        return textAt("SELECT channels FROM product_prompt_links WHERE id = ?", id);
    }
};

TEST_F(PromptLinkStore, CreateStoresTheChannelTextAndStampsNow) {
    links([](auto& r) {
        r.create(link("l1", 0, utc(2025, 1, 1), SalesChannelSet{SalesChannel::webshop, SalesChannel::pos}));
        // An empty set is stored as NULL and comes back as nullopt, so after a read it can no
        // longer be told from a link without channels.
        r.create(link("l2", 0, utc(2025, 1, 1), SalesChannelSet{}));
        return 0;
    });
    EXPECT_EQ(channels("l1"), QStringLiteral("pos,webshop"));
    EXPECT_EQ(channels("l2"), std::nullopt);
    EXPECT_EQ(updatedAt("l1"), secs(utc(2025, 6, 1, 10)));
    EXPECT_EQ(links([](auto& r) { return r.findById("l2"); })->channels, std::nullopt);
    EXPECT_THROW(links([](auto& r) {
                     r.create(link("l1", 0, utc(2025, 1, 1)));
                     return 0;
                 }),
                 sql::SqlError);
}

TEST_F(PromptLinkStore, ListsHoldLiveLinksBySortOrderThenCreationWithinTheirLimits) {
    links([](auto& r) {
        r.create(link("late", 0, utc(2025, 1, 2)));
        r.create(link("early", 0, utc(2025, 1, 1)));
        r.create(link("first", -1, utc(2025, 1, 5)));
        // The lowest sort order puts this link at the front of both lists if the deletion below
        // did not hide it.
        r.create(link("gone", -5, utc(2025, 1, 1)));
        r.deleteById("gone");
        return 0;
    });
    auto ids = [](const std::vector<ProductPromptLinkEntry>& list) {
        std::vector<QString> out;
        for (const auto& l : list)
            out.push_back(l.id);
        return out;
    };
    EXPECT_EQ(ids(links([](auto& r) { return r.listByProduct("prod-1"); })),
              (std::vector<QString>{"first", "early", "late"}));
    EXPECT_EQ(ids(links([](auto& r) { return r.listByPromptGroup("ppg-1"); })),
              (std::vector<QString>{"first", "early", "late"}));
    // Three live links share this product and group; the finder picks the first by the same order
    // as the lists.
    EXPECT_EQ(links([](auto& r) { return r.findByProductAndGroup("prod-1", "ppg-1"); })->id,
              QStringLiteral("first"));
    EXPECT_EQ(links([](auto& r) { return r.findByProductAndGroup("prod-1", "ppg-9"); }), std::nullopt);
    // Only the lists hide a deleted link: looking it up by id still finds it.
    EXPECT_TRUE(links([](auto& r) { return r.findById("gone"); }).has_value());

    links([](auto& r) {
        // Sort orders from 100 up place these after the three live links already there, and padded
        // ids make the cut-off easy to read.
        for (int i = 0; i < 250; ++i)
            r.create(link(QStringLiteral("bulk-%1").arg(i, 3, 10, QChar(u'0')), 100 + i, utc(2025, 1, 1)));
        return 0;
    });
    const auto byProduct = links([](auto& r) { return r.listByProduct("prod-1"); });
    ASSERT_EQ(byProduct.size(), 100u);
    // The product list holds 100: three earlier links plus bulk-000 to bulk-096. The group list
    // has its own limit of 200, reached with 253 live links.
    EXPECT_EQ(byProduct.back().id, QStringLiteral("bulk-096"));
    EXPECT_EQ(links([](auto& r) { return r.listByPromptGroup("ppg-1").size(); }), 200u);
}

TEST_F(PromptLinkStore, ChannelUpdatesAndDeletesStampStrictlyLaterSeconds) {
    links([](auto& r) {
        r.create(link("l1", 0, utc(2025, 1, 1)));
        return 0;
    });
    // create stamped 10:00:00 and the clock stands still, so the two channel updates must give
    // 10:00:01 and 10:00:02.
    links([](auto& r) {
        r.updateChannels("l1", SalesChannelSet{SalesChannel::kiosk});
        return 0;
    });
    links([](auto& r) {
        r.updateChannels("l1", SalesChannelSet{SalesChannel::handheld});
        return 0;
    });
    EXPECT_EQ(updatedAt("l1"), secs(utc(2025, 6, 1, 10, 0, 2)));
    EXPECT_EQ(channels("l1"), QStringLiteral("handheld"));
    EXPECT_EQ(links([](auto& r) { return r.findById("l1"); })->channels,
              SalesChannelSet{SalesChannel::handheld});

    // Puts the stored time ten seconds ahead of the clock. The deletion must still be later, at
    // 10:00:11, and use that one value for both updated_at and deleted_at.
    exec("UPDATE product_prompt_links SET updated_at = ?", secs(utc(2025, 6, 1, 10, 0, 10)));
    links([](auto& r) {
        r.deleteById("l1");
        return 0;
    });
    EXPECT_EQ(updatedAt("l1"), secs(utc(2025, 6, 1, 10, 0, 11)));
    EXPECT_EQ(intAt("SELECT deleted_at FROM product_prompt_links WHERE id = ?", "l1"),
              secs(utc(2025, 6, 1, 10, 0, 11)));
    // Makes an unwanted write visible: a second deletion that touched the row would now stamp
    // 10:01:00 instead of leaving 10:00:11.
    clock.advanceSeconds(60);
    links([](auto& r) {
        r.deleteById("l1"); // already deleted: nothing changes
        r.deleteById("unknown");
        r.updateChannels("unknown", std::nullopt);
        return 0;
    });
    EXPECT_EQ(updatedAt("l1"), secs(utc(2025, 6, 1, 10, 0, 11)));
    links([](auto& r) {
        r.updateChannels("l1", std::nullopt);
        return 0;
    }); // a deleted link still changes
    EXPECT_EQ(channels("l1"), std::nullopt);
    // The clock is past the stored 10:00:11 by now, so the stamp is simply the current time.
    EXPECT_EQ(updatedAt("l1"), secs(utc(2025, 6, 1, 10, 1, 0)));
}

// A link snapshot treats absent keys in two ways: channels and deletedAt keep their stored value,
// while an absent updatedAt clears the column.
TEST_F(PromptLinkStore, SnapshotWritesChannelsAndDeletionOnlyWhenTheirKeysArePresent) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        std::optional<QString> channels;
        std::optional<qint64> deletedAt;
        std::optional<qint64> updatedAt;
    };
    // Must equal the deleted_at value in the INSERT below, since most cases expect it to be kept.
    const qint64 storedDeletion = 500;
    const std::vector<Case> cases = {
        {"keys absent keep channels and deletion, clear updatedAt", [](Json&) {}, QStringLiteral("kiosk"),
         storedDeletion, std::nullopt},
        {"channels null means every channel", [](Json& s) { s["channels"] = nullptr; }, std::nullopt,
         storedDeletion, std::nullopt},
        {"channels list",
         [](Json& s) {
             s["channels"] = Json::array({"webshop", "pos"});
         },
         QStringLiteral("pos,webshop"), storedDeletion, std::nullopt},
        {"deletedAt null revives", [](Json& s) { s["deletedAt"] = nullptr; }, QStringLiteral("kiosk"),
         std::nullopt, std::nullopt},
        {"updatedAt given", [](Json& s) { s["updatedAt"] = "2025-01-09T00:00:00Z"; }, QStringLiteral("kiosk"),
         storedDeletion, secs(utc(2025, 1, 9))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM product_prompt_links");
        // Inserted by SQL to control every column. Tenant, product, group and sort order differ
        // from the snapshot, so the joined text at the end of the loop shows that they were
        // overwritten.
        exec("INSERT INTO product_prompt_links (id, tenant_id, product_id, prompt_group_id, sort_order, "
             "created_at, "
             "channels, updated_at, deleted_at) VALUES ('ppl-1', 't', 'p', 'g', 9, 1, 'kiosk', 400, 500)");
        Json s = linkSnapshot();
        c.change(s);
        links([s](auto& r) {
            r.upsertFromSnapshot(s);
            return 0;
        });
        EXPECT_EQ(channels("ppl-1"), c.channels);
        EXPECT_EQ(intAt("SELECT deleted_at FROM product_prompt_links WHERE id = ?", "ppl-1"), c.deletedAt);
        EXPECT_EQ(updatedAt("ppl-1"), c.updatedAt);
        // Three columns in one comparison: "tenant-1", "prod-1" and sort order 0 run together as
        // "tenant-1prod-10".
        EXPECT_EQ(
            textAt("SELECT tenant_id || product_id || sort_order FROM product_prompt_links WHERE id = ?",
                   "ppl-1"),
            QStringLiteral("tenant-1prod-10"));
    }
    // The loop leaves its last row behind; without this the count of 0 at the end could not hold.
    exec("DELETE FROM product_prompt_links");
    Json bad = linkSnapshot();
    bad["sortOrder"] = true;
    EXPECT_THROW(links([bad](auto& r) {
                     r.upsertFromSnapshot(bad);
                     return 0;
                 }),
                 MasterdataSnapshotStateError);
    // "morgen" is text, the right kind, but no date, so this is the format error and not the state
    // error that a flag as sort order raises.
    Json badDate = linkSnapshot();
    badDate["deletedAt"] = "morgen";
    EXPECT_THROW(links([badDate](auto& r) {
                     r.upsertFromSnapshot(badDate);
                     return 0;
                 }),
                 MasterdataSnapshotFormatError);
    EXPECT_EQ(count("product_prompt_links"), 0);
}

// ---- modifier links ----

class ModifierLinkStore : public MenuStoreTest {
protected:
    // This repository takes no clock, unlike those for options and links, so there is no stamp to
    // predict here.
    template <typename F> auto modifiers(F f) {
        return run([f](AppDatabase& d) {
            ProductModifierLinkRepository repo(d);
            return f(repo);
        });
    }
};

TEST_F(ModifierLinkStore, CreateListFindAndDelete) {
    modifiers([](auto& r) {
        r.create(modifierLink("late", 1, utc(2025, 1, 2)));
        r.create(modifierLink("early", 1, utc(2025, 1, 1)));
        r.create(modifierLink("first", 0, utc(2025, 1, 3)));
        return 0;
    });
    std::vector<QString> ids;
    for (const auto& l : modifiers([](auto& r) { return r.listByParentProduct("prod-parent"); }))
        ids.push_back(l.id);
    EXPECT_EQ(ids, (std::vector<QString>{"first", "early", "late"}));
    EXPECT_EQ(modifiers([](auto& r) { return r.findById("early"); }),
              modifierLink("early", 1, utc(2025, 1, 1)));

    // Sort order and date differ from the stored link, so the check after the failed create proves
    // that the first row was left untouched.
    auto clash = modifierLink("early", 9, utc(2025, 5, 5));
    EXPECT_THROW(modifiers([clash](auto& r) {
                     r.create(clash);
                     return 0;
                 }),
                 sql::SqlError);
    EXPECT_EQ(modifiers([](auto& r) { return r.findById("early"); })->sortOrder, 1);

    // The row is really removed, not marked as deleted: two of three remain in the table. Deleting
    // the same id again is silent.
    modifiers([](auto& r) {
        r.deleteById("early");
        r.deleteById("early");
        return 0;
    });
    EXPECT_EQ(modifiers([](auto& r) { return r.findById("early"); }), std::nullopt);
    EXPECT_EQ(count("product_modifier_links"), 2);
}

TEST_F(ModifierLinkStore, ListStopsAt100) {
    modifiers([](auto& r) {
        // The sort order rises with the padded id, so of m000 to m119 the list must end at m099.
        for (int i = 0; i < 120; ++i)
            r.create(modifierLink(QStringLiteral("m%1").arg(i, 3, 10, QChar(u'0')), i, utc(2025, 1, 1)));
        return 0;
    });
    const auto list = modifiers([](auto& r) { return r.listByParentProduct("prod-parent"); });
    ASSERT_EQ(list.size(), 100u);
    EXPECT_EQ(list.back().id, QStringLiteral("m099"));
}

TEST_F(ModifierLinkStore, SnapshotOverwritesEveryColumn) {
    modifiers([](auto& r) {
        // Stored with an override price of 75 and a maximum of 3. The snapshot has neither key,
        // and both must become NULL: absent keys keep nothing for modifier links.
        r.create(modifierLink("pml-1", 0, utc(2024, 1, 1)));
        return 0;
    });
    Json s = modifierSnapshot();
    // Cut off to 2, the value in the expected entry below, where rounding would give 3.
    s["sortOrder"] = 2.7;
    modifiers([s](auto& r) {
        r.upsertFromSnapshot(s);
        return 0;
    });
    // Filled by position, so the order must follow the entry's fields; the two nullopt values are
    // the override price and the maximum quantity.
    const ProductModifierLinkEntry expected{
        "pml-1",         "tenant-1",   "prod-parent", "prod-mod",   2,
        "product_price", std::nullopt, false,         std::nullopt, utc(2025, 1, 1)};
    EXPECT_EQ(modifiers([](auto& r) { return r.findById("pml-1"); }), expected);

    // The same id again with the three optional keys filled in, so the cleared columns must now
    // take the given values.
    Json full = modifierSnapshot();
    full["isDefault"] = true;
    full["overridePriceCents"] = 120;
    full["maxQuantity"] = 4;
    modifiers([full](auto& r) {
        r.upsertFromSnapshot(full);
        return 0;
    });
    const auto found = modifiers([](auto& r) { return r.findById("pml-1"); });
    EXPECT_TRUE(found->isDefault);
    EXPECT_EQ(found->overridePriceCents, 120);
    EXPECT_EQ(found->maxQuantity, 4);

    Json bad = modifierSnapshot();
    bad["isDefault"] = 1;
    // A new id keeps the stored pml-1 out of play: were the number accepted as a flag, the count
    // would become 2.
    bad["id"] = "pml-2";
    EXPECT_THROW(modifiers([bad](auto& r) {
                     r.upsertFromSnapshot(bad);
                     return 0;
                 }),
                 MasterdataSnapshotStateError);
    EXPECT_EQ(count("product_modifier_links"), 1);
}

} // namespace prompt_stores_test
