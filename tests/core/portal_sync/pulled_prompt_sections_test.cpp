// The writers of the pulled prompts and modifier links on a real register file: the id matching with the
// local prefixes, link resolution, the channel rule, deletions, and the modifier-link swap.

#include "core/database/schema/menu_prompt_tables.h"
#include "core/portal_sync/pulled_prompt_sections.h"
#include "core/portal_sync/pulled_row.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace pulled_prompt_sections_test {

using venquil::testing::TempAppDatabase;

namespace {

// Sends portal JSON through applyPulledPrompts, applyPulledModifierLinks and kassaId, then reads
// the tables back. Tests first seed local rows dated kEarlier, with source "local" and prefixed
// ids, and pull at kRun, so a merged row can be told from a new one by its id, creation time and
// version. Groups, options and links go through one call because options and links refer to groups
// by portal id, which has to be turned into the local id. Modifier links have their own call,
// which replaces the whole table instead of merging into it.
const QDateTime kEarlier = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
const QDateTime kRun = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
const PortalPullRun kPull{kRun, QStringLiteral("tenant-1"), QStringLiteral("loc-1")};

// Runs the action and gives the text of a PulledRowError, or empty text when nothing was thrown.
// Other exceptions pass through and fail the test.
QString errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const PulledRowError& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// A group as it stood before the pull. Its name, source, version 3 and kEarlier times all differ
// from what a pull writes, so each field shows whether it was overwritten or kept.
schema::ProductPromptGroup localGroup(const QString& id, qint64 version = 3) {
    schema::ProductPromptGroup group;
    group.id = id;
    group.tenantId = QStringLiteral("tenant-1");
    group.name = QStringLiteral("Lokaal");
    group.promptType = QStringLiteral("single_choice");
    group.maxChoices = 1;
    group.isActive = true;
    group.version = version;
    group.source = QStringLiteral("local");
    group.createdAt = kEarlier;
    group.updatedAt = kEarlier;
    return group;
}

// The channels are set to "pos" so that a test can see whether a pulled link without that key
// leaves them alone.
schema::ProductPromptLink localLink(const QString& id, const QString& product, const QString& group) {
    schema::ProductPromptLink link;
    link.id = id;
    link.tenantId = QStringLiteral("tenant-1");
    link.productId = product;
    link.promptGroupId = group;
    link.createdAt = kEarlier;
    link.updatedAt = kEarlier;
    link.channels = QStringLiteral("pos");
    return link;
}

class PulledPromptsTest : public ::testing::Test {
protected:
    void apply(const char* body) {
        db.run([&](AppDatabase& d) { applyPulledPrompts(Json::parse(body), kPull, d); });
    }
    // Rows come back in id order, which the tests rely on when they address them by index.
    template <typename Row> std::vector<Row> all(const db::Table<Row>& table) {
        return db.run([&table](AppDatabase& d) { return table.select(d.connection(), "ORDER BY id"); });
    }
    template <typename Row> std::optional<Row> one(const db::Table<Row>& table, const QString& id) {
        return db.run(
            [&table, id](AppDatabase& d) { return table.selectOne(d.connection(), "WHERE id = ?", id); });
    }
    // Inserts past the writer, so a test can set up rows with ids and sources that a pull would
    // not give them.
    template <typename Row> void seed(const db::Table<Row>& table, const Row& row) {
        db.run([&](AppDatabase& d) { table.insert(d.connection(), row); });
    }

    TempAppDatabase db;
};

} // namespace

TEST(KassaIdTest, PortalIdsFindTheirPrefixedLocalRows) {
    // "b" is present both bare and with its prefix, to show which of the two wins.
    const std::set<QString> local = {"ppg-a", "b", "ppg-b"};
    struct Case {
        const char* portalId;
        const char* expected;
    };
    const Case cases[] = {
        {"a", "ppg-a"},     // the local row carries the prefix
        {"b", "b"},         // both exist: the row of the portal id itself
        {"ppg-c", "ppg-c"}, // already prefixed
        {"c", "c"},         // unknown: as sent
    };
    // The exact id is tried before the prefixed one: "b" stays "b" although "ppg-b" exists, while
    // "a" is not in the set and becomes "ppg-a". When neither is known the portal id is used
    // unchanged, which is how a new row gets its id.
    for (const Case& c : cases)
        EXPECT_EQ(kassaId(local, QStringLiteral("ppg-"), QString::fromLatin1(c.portalId)), c.expected)
            << c.portalId;
}

TEST_F(PulledPromptsTest, GroupsOptionsAndLinksAreMergedOntoTheirLocalRows) {
    seed(schema::productPromptGroupsTable(), localGroup("ppg-g1"));
    seed(schema::productPromptLinksTable(), localLink("ppl-l1", "p1", "ppg-g1"));
    seed(schema::productPromptLinksTable(), localLink("local-7", "p2", "ppg-g1"));
    // Options and links name the group "g1", but the stored group is "ppg-g1", so their references
    // must be translated as well as the ids of the rows. "g2" has no local row and keeps its
    // portal id throughout.
    apply(R"({"promptGroups":[{"id":"g1","name":"Saus","maxChoices":2,"isRequired":true},
                              {"id":"g2","name":"Bakwijze"}],
              "promptOptions":[{"id":"o1","promptGroupId":"g1","name":"Mayo","overridePriceCents":50,
                                "onlinePriceCents":60},
                               {"id":"o2","promptGroupId":"g2","name":"Rood"}],
              "promptLinks":[{"id":"l1","productId":"p1","promptGroupId":"g1","sortOrder":4},
                             {"id":"cloud-9","productId":"p2","promptGroupId":"g1"},
                             {"id":"l3","productId":"p3","promptGroupId":"g2"}]})");

    // The portal's g1 is the local "ppg-g1": updated, keeping its creation time, version up.
    const auto groups = all(schema::productPromptGroupsTable());
    // Two groups, not three: "g1" went into the seeded row instead of being added beside it. In id
    // order "g2" comes before "ppg-g1".
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].id, "g2");
    EXPECT_EQ(groups[0].promptType, "single_choice");
    EXPECT_EQ(groups[0].maxChoices, 1);
    EXPECT_EQ(groups[0].createdAt, kRun);
    EXPECT_EQ(groups[1].id, "ppg-g1");
    EXPECT_EQ(groups[1].name, "Saus");
    EXPECT_EQ(groups[1].maxChoices, 2);
    EXPECT_TRUE(groups[1].isRequired);
    EXPECT_EQ(groups[1].source, "cloud");
    EXPECT_EQ(groups[1].createdAt, kEarlier);
    EXPECT_EQ(groups[1].updatedAt, kRun);
    EXPECT_GT(groups[1].version, 3);
    // The version is derived from the stored one and the run time together; a new row passes
    // nullopt for the stored version.
    EXPECT_EQ(groups[1].version, pulledVersion(3, kRun));

    const auto o1 = one(schema::productPromptOptionsTable(), "o1");
    ASSERT_TRUE(o1.has_value());
    EXPECT_EQ(o1->promptGroupId, "ppg-g1");
    // The override is also copied to the delta, so 50 gives 50 in both columns. Without an
    // override, as for o2, the override stays null but the delta becomes 0.
    EXPECT_EQ(o1->overridePriceCents, 50);
    EXPECT_EQ(o1->priceDeltaCents, 50);
    EXPECT_EQ(o1->onlinePriceCents, 60);
    EXPECT_EQ(o1->priceMode, "override_price");
    const auto o2 = one(schema::productPromptOptionsTable(), "o2");
    ASSERT_TRUE(o2.has_value());
    EXPECT_EQ(o2->overridePriceCents, std::nullopt);
    EXPECT_EQ(o2->priceDeltaCents, 0);

    // "l1" is the local "ppl-l1"; an unknown id for p2 and g1 takes the live local link of that pair.
    const auto links = all(schema::productPromptLinksTable());
    // Three links were sent and two were seeded, yet three rows remain. "cloud-9" matches no local
    // id, but product p2 and group "ppg-g1" already have a link, so it updates "local-7" and the
    // id "cloud-9" is never stored.
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0].id, "l3");
    EXPECT_EQ(links[0].promptGroupId, "g2");
    EXPECT_EQ(links[1].id, "local-7");
    EXPECT_EQ(links[1].promptGroupId, "ppg-g1");
    EXPECT_EQ(links[2].id, "ppl-l1");
    EXPECT_EQ(links[2].sortOrder, 4);
    EXPECT_EQ(links[2].createdAt, kEarlier);
    EXPECT_EQ(links[2].channels, std::optional<QString>("pos")); // no "channels": kept

    // Channel prices are written only when sent; null clears.
    apply(R"({"promptOptions":[{"id":"o1","promptGroupId":"g1","name":"Mayo"}]})");
    // The second body leaves the key out, so 60 stays; only an explicit null in the next body
    // clears it. An absent key and a null key must not be treated alike.
    EXPECT_EQ(one(schema::productPromptOptionsTable(), "o1")->onlinePriceCents, 60);
    apply(R"({"promptOptions":[{"id":"o1","promptGroupId":"g1","name":"Mayo","onlinePriceCents":null}]})");
    EXPECT_EQ(one(schema::productPromptOptionsTable(), "o1")->onlinePriceCents, std::nullopt);
}

TEST_F(PulledPromptsTest, ChannelsAreTheFoundOnesOrEveryChannel) {
    struct Case {
        const char* channels;
        std::optional<QString> expected;
    };
    // Known names are trimmed and stored in a fixed order, so ["kiosk","pos"] becomes "pos,kiosk".
    // Matching is case-sensitive, which leaves "POS" unrecognised. A null column means no
    // restriction, and that is also the result for an empty list, a plain text or null.
    const Case cases[] = {
        {R"(["kiosk","pos"])", QStringLiteral("pos,kiosk")},
        {R"([" webshop "])", QStringLiteral("webshop")},
        {R"(["handheld"])", QStringLiteral("handheld")}, // a restriction never widens to every channel
        {R"(["POS"])", std::nullopt},
        {R"([])", std::nullopt},
        {R"("pos")", std::nullopt},
        {R"(null)", std::nullopt},
    };
    // All cases rewrite the same link. After "handheld" has been stored, the following cases show
    // that a "channels" key without a usable name clears the column, whereas a missing key would
    // keep it.
    for (const Case& c : cases) {
        const std::string body =
            std::string(R"({"promptLinks":[{"id":"l1","productId":"p1","promptGroupId":"g1",)") +
            R"("channels":)" + c.channels + "}]}";
        apply(body.c_str());
        EXPECT_EQ(one(schema::productPromptLinksTable(), "l1")->channels, c.expected) << c.channels;
    }
}

TEST_F(PulledPromptsTest, DeletionsMarkTheMappedRowsAndABadRowWritesNothing) {
    seed(schema::productPromptGroupsTable(), localGroup("ppg-g1"));
    seed(schema::productPromptLinksTable(), localLink("ppl-l1", "p1", "ppg-g1"));
    apply(R"({"promptOptions":[{"id":"o1","promptGroupId":"g1","name":"Mayo"}]})");
    // The deletion lists carry portal ids too, so "g1" and "l1" have to reach the prefixed rows.
    // The number 5 and the unknown link id are passed over without an error.
    apply(R"({"deletedPromptGroupIds":["g1", 5],"deletedPromptOptionIds":["o1"],
              "deletedPromptLinkIds":["l1","unknown"]})");
    const auto group = one(schema::productPromptGroupsTable(), "ppg-g1");
    EXPECT_FALSE(group->isActive);
    EXPECT_EQ(group->deletedAt, kRun);
    // The seeded group was "local"; marking it deleted also turns its source to "cloud" and raises
    // its version, just as an update does.
    EXPECT_EQ(group->source, "cloud");
    EXPECT_EQ(group->version, pulledVersion(3, kRun));
    const auto option = one(schema::productPromptOptionsTable(), "o1");
    EXPECT_FALSE(option->isActive);
    EXPECT_EQ(option->deletedAt, kRun);
    const auto link = one(schema::productPromptLinksTable(), "ppl-l1");
    ASSERT_TRUE(link->deletedAt.has_value());
    // Deleted again: nothing changes.
    apply(R"({"deletedPromptLinkIds":["l1"]})");
    EXPECT_EQ(one(schema::productPromptLinksTable(), "ppl-l1"), link);

    // A bad row anywhere in the section rolls all of it back.
    const auto before = all(schema::productPromptGroupsTable());
    // Group g9 is valid and o9 is not, because 1.5 is no whole number. Finding no g9 afterwards
    // shows that groups and options are written as one unit.
    EXPECT_EQ(errorOf([&] {
                  apply(R"({"promptGroups":[{"id":"g9","name":"Nieuw"}],
                            "promptOptions":[{"id":"o9","promptGroupId":"g9","name":"X","sortOrder":1.5}]})");
              }),
              "section=prompts id=o9 key=sortOrder expected=integer");
    EXPECT_EQ(all(schema::productPromptGroupsTable()), before);
    EXPECT_FALSE(one(schema::productPromptOptionsTable(), "o9").has_value());
}

TEST_F(PulledPromptsTest, ModifierLinksReplaceTheTableOrStayWhole) {
    // Reads the table anew on each call, so the checks after a pull never look at old rows.
    const auto links = [&] { return all(schema::productModifierLinksTable()); };
    // This first pull is dated kEarlier, which lets the later swap at kRun show which links kept
    // their creation time.
    db.run([&](AppDatabase& d) {
        applyPulledModifierLinks(Json::parse(R"({"modifierLinks":[
            {"id":"m1","parentProductId":"p1","modifierProductId":"c1","overridePriceCents":25,"maxQuantity":3},
            {"id":"m2","parentProductId":"p1","modifierProductId":"c2","isDefault":true}]})"),
                                 PortalPullRun{kEarlier, "tenant-1", "loc-1"}, d);
    });
    ASSERT_EQ(links().size(), 2u);
    EXPECT_EQ(links()[0].priceMode, "product_price");
    EXPECT_EQ(links()[0].overridePriceCents, 25);
    EXPECT_EQ(links()[0].maxQuantity, 3);
    EXPECT_TRUE(links()[1].isDefault);

    // The swap: m2 goes, m1 stays with its creation time, m3 is new.
    db.run([&](AppDatabase& d) {
        applyPulledModifierLinks(Json::parse(R"({"modifierLinks":[
            {"id":"m1","parentProductId":"p1","modifierProductId":"c1"},
            {"id":"m3","parentProductId":"p2","modifierProductId":"c1"}]})"),
                                 kPull, d);
    });
    ASSERT_EQ(links().size(), 2u);
    EXPECT_EQ(links()[0].id, "m1");
    EXPECT_EQ(links()[0].createdAt, kEarlier);
    // The second body sends no override for m1, and the stored 25 is gone. Only the creation time
    // is carried over from the old row, unlike prompt options, where an absent channel price is
    // kept.
    EXPECT_EQ(links()[0].overridePriceCents, std::nullopt);
    EXPECT_EQ(links()[1].id, "m3");
    EXPECT_EQ(links()[1].createdAt, kRun);

    // A bad row rolls the swap back: the old links stay complete.
    const auto before = links();
    // m4 is valid and m5 lacks its modifier product. At this point the table holds m1 and m3,
    // neither of which is in the body, so the comparison shows both that they were not lost and
    // that m4 was not left behind.
    EXPECT_EQ(errorOf([&] {
                  db.run([&](AppDatabase& d) {
                      applyPulledModifierLinks(Json::parse(R"({"modifierLinks":[
                          {"id":"m4","parentProductId":"p1","modifierProductId":"c4"},
                          {"id":"m5","parentProductId":"p1"}]})"),
                                               kPull, d);
                  });
              }),
              "section=modifier_links id=m5 key=modifierProductId expected=text");
    EXPECT_EQ(links(), before);

    // An empty list removes every link.
    db.run(
        [&](AppDatabase& d) { applyPulledModifierLinks(Json::parse(R"({"modifierLinks":[]})"), kPull, d); });
    EXPECT_TRUE(links().empty());
}

} // namespace pulled_prompt_sections_test
