// The check tables of the condiment-link, pop-up group and grid commands on a real database file: every
// refusal gives its code and text and writes nothing; the grid command moves category links.

#include "core/use_cases/article_management/modifier_prompt_commands.h"
#include "core/use_cases/article_management/replace_grid_layout_command.h"

#include "article_test_support.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace catalogue_command_checks_test {

using namespace venquil::article_test;

namespace {

// Hands out id-1, id-2 and so on, so ids are unique within a test and the same on each run.
class CountingIds final : public IdSource {
public:
    QString newId() override { return QStringLiteral("id-%1").arg(++_n); }

private:
    int _n = 0;
};

// Runs commands against a small fixed catalogue. The executors are built per call, but they share
// the fixture's id source, so a second command in one test does not get ids that the first one
// already used.
class CatalogueCommandChecksTest : public ::testing::Test {
protected:
    // Seeding can happen in the constructor because the members, though declared further down, are
    // initialised before its body runs.
    CatalogueCommandChecksTest() {
        db.run([](AppDatabase& d) {
            auto& c = d.connection();
            // The articles cover the cases the checks tell apart: p-1 and p-2 with the default
            // role, p-cup as condiment, p-gone inactive and p-both with role both. The id "p-x" is
            // not inserted, so tests use it for an unknown article.
            auto cup = productRow("p-cup", "Beker");
            cup.productRole = QStringLiteral("condiment");
            auto gone = productRow("p-gone", "Weg");
            gone.isActive = false;
            auto both = productRow("p-both", "Saus");
            both.productRole = QStringLiteral("both");
            for (const auto& p : {productRow("p-1", "Bier"), productRow("p-2", "Cola"), cup, gone, both})
                schema::productsTable().insert(c, p);
            schema::screenCategoriesTable().insert(c, categoryRow("sc-1", "Bar", 0));
            schema::screenCategoriesTable().insert(c, categoryRow("sc-2", "Keuken", 1));
            // This row counts: prompt group totals in the tests start at 1, not 0.
            schema::productPromptGroupsTable().insert(c, promptGroupRow("g-1", "Saus"));
        });
    }

    // Falls back to -1 when the query yields no value, so that an absent result cannot pass for an
    // empty table. The table name is joined into the SQL because a name cannot be bound as a
    // parameter; callers pass literals.
    qint64 count(const std::string& table) {
        return db.run([table](AppDatabase& d) {
            return d.connection().queryScalar<qint64>("SELECT COUNT(*) FROM " + table).value_or(-1);
        });
    }

    // The executor type has to be named by the caller, while the command type is deduced. It fits
    // executors that take the database and an id source.
    template <typename Executor, typename Command> CommandResult<MutationOutput> run(const Command& command) {
        return db.run([this, command](AppDatabase& d) { return Executor(d, ids).executeMutation(command); });
    }

    // Has its own helper because the grid executor also takes a clock, which `run` does not pass.
    CommandResult<MutationOutput> grid(const ReplacePosProductGridLayoutSnapshotCommand& command) {
        return db.run([this, command](AppDatabase& d) {
            return ReplacePosProductGridLayoutSnapshotExecutor(d, clock, ids).executeMutation(command);
        });
    }

    venquil::testing::TempAppDatabase db;
    CountingIds ids;
    // Half an hour later than the 09:00 that the commands carry as their creation time, so the two
    // moments can be told apart.
    FixedClock clock{at(30)};
};

// The link id is fixed, so a test that wants a second link must change it first. The mode is
// passed on unchecked, which lets the cases below send blank and unknown ones.
LinkModifierProductCommand linkOf(const QString& parent, const QString& modifier, const QString& mode,
                                  std::optional<qint64> override = std::nullopt) {
    LinkModifierProductCommand command;
    command.metadata.commandId = QStringLiteral("cmd-1");
    command.metadata.createdAt = at();
    command.link.id = QStringLiteral("pml-1");
    command.link.tenantId = kTenant;
    command.link.parentProductId = parent;
    command.link.modifierProductId = modifier;
    command.link.priceMode = mode;
    command.link.overridePriceCents = override;
    command.link.createdAt = at();
    return command;
}

// Goes through the refusals first, while the link table is still empty, and then stores one valid
// link to test the duplicate rule against.
TEST_F(CatalogueCommandChecksTest, CondimentLinkChecksInOrder) {
    struct Case {
        LinkModifierProductCommand command;
        const char* code;
        const char* message;
    };
    // Several cases break more than one rule, and the expected text shows which check comes first.
    // With "p-x" on both sides the article is unknown as well, yet the refusal is about linking a
    // product to itself. Likewise a missing override price is reported before the unknown parent.
    // So the command's own fields are checked before any article is looked up.
    const Case cases[] = {
        {linkOf("p-1", "p-cup", " "), "validation.invalid_state",
         "Prijsmodus voor condimentkoppeling is verplicht."},
        {linkOf("p-1", "p-cup", "gratis"), "validation.invalid_state", "Onbekende prijsmodus: gratis"},
        {linkOf("p-x", "p-x", "free"), "validation.invalid_state",
         "Hoofd- en condimentproduct mogen niet dezelfde zijn."},
        {linkOf("p-x", "p-cup", "override_price"), "validation.invalid_state",
         "override_price vereist overridePriceCents."},
        {linkOf("p-x", "p-cup", "free"), "validation.related_record_not_found",
         "Hoofdartikel niet gevonden."},
        {linkOf("p-gone", "p-cup", "free"), "validation.related_record_inactive",
         "Hoofdartikel is inactief."},
        {linkOf("p-1", "p-x", "free"), "validation.related_record_not_found",
         "Condimentproduct niet gevonden."},
        {linkOf("p-1", "p-gone", "free"), "validation.related_record_inactive",
         "Condimentproduct is inactief."},
        {linkOf("p-1", "p-2", "free"), "validation.invalid_state",
         "Alleen producten met rol condiment, both of hidden mogen als condiment gekoppeld worden (nu: "
         "normal)."},
    };
    for (const Case& c : cases) {
        const auto result = run<LinkModifierProductCommandExecutor>(c.command);
        // Stops the test at the first accepted command, since the error read below exists only on
        // a failed result. The message in the output tells which case it was.
        ASSERT_TRUE(result.isFailure()) << c.message;
        EXPECT_EQ(result.error().code, c.code);
        EXPECT_EQ(result.error().message, QString::fromUtf8(c.message));
    }
    // No refused command may leave a link or an audit event behind. The zeros also make the totals
    // of 1 at the end meaningful.
    EXPECT_EQ(count("product_modifier_links"), 0);
    EXPECT_EQ(count("audit_events"), 0);

    const auto linked = run<LinkModifierProductCommandExecutor>(linkOf("p-1", "p-cup", "free"));
    ASSERT_TRUE(linked.isSuccess());
    EXPECT_EQ(linked.value().change.payload["modifierProductId"], "p-cup");
    auto again = linkOf("p-1", "p-cup", "free");
    // A new id for the same pair of articles: the refusal must come from the pair, not from a
    // clash of link ids.
    again.link.id = QStringLiteral("pml-2");
    const auto duplicate = run<LinkModifierProductCommandExecutor>(again);
    ASSERT_TRUE(duplicate.isFailure());
    EXPECT_EQ(duplicate.error().code, "validation.duplicate_state");
    EXPECT_EQ(count("product_modifier_links"), 1);
    // Still one event, written for the accepted link; the duplicate added none.
    EXPECT_EQ(count("audit_events"), 1);
}

// Follows one prompt group from its rules to a version check, then links, unlinks and relinks
// another one. The steps build on each other: the update needs the group that was accepted just
// before it, and the unlink needs the first link.
TEST_F(CatalogueCommandChecksTest, PromptGroupRulesAndLinks) {
    // Makes a command for the same group "g-new" each time and varies only what the rules look at.
    // Refused commands store nothing, so reusing the id does no harm until one is accepted.
    const auto groupCommand = [](const char* type, qint64 min, qint64 max, bool required,
                                 qint64 version = 1) {
        CreatePromptGroupCommand command;
        command.metadata.commandId = QStringLiteral("cmd-g");
        command.metadata.createdAt = at();
        // The entry is filled by position, with the minimum before the maximum and `required`
        // before the fixed true. Swapping neighbours of the same type would still compile and
        // quietly test another rule.
        command.group = ProductPromptGroupEntry{"g-new",
                                                kTenant,
                                                "Bijgerecht",
                                                type,
                                                min,
                                                max,
                                                required,
                                                true,
                                                0,
                                                version,
                                                MasterdataSource::local,
                                                at(),
                                                at(),
                                                std::nullopt};
        return command;
    };
    struct Case {
        CreatePromptGroupCommand command;
        const char* message; // empty: accepted
    };
    // The text_note case also breaks the first rule, being required with a minimum of 0, but its
    // own message is expected, so the text_note check has to come before the general one. In the
    // fourth case the minimum of 4 exceeds the maximum of 3.
    const Case cases[] = {
        {groupCommand("multi_choice", 0, 3, true), "Required prompt group needs minChoices >= 1."},
        {groupCommand("text_note", 0, 0, true),
         "text_note cannot be required until the POS supports free-text notes."},
        {groupCommand("single_choice", 0, 2, false), "single_choice requires maxChoices = 1."},
        {groupCommand("multi_choice", 4, 3, false), "minChoices must be <= maxChoices."},
        {groupCommand("other", 0, 1, false), "Invalid promptType value."},
    };
    for (const Case& c : cases) {
        const auto result = run<CreatePromptGroupCommandExecutor>(c.command);
        ASSERT_TRUE(result.isFailure()) << c.message;
        EXPECT_EQ(result.error().message, QString::fromUtf8(c.message));
    }
    // The one group is g-1 from the fixture, so none of the refused commands stored anything.
    EXPECT_EQ(count("product_prompt_groups"), 1);
    // The same text_note group is accepted once it is not required. This stores "g-new" at version
    // 1, which the update below relies on.
    ASSERT_TRUE(run<CreatePromptGroupCommandExecutor>(groupCommand("text_note", 0, 0, false)).isSuccess());

    UpdatePromptGroupCommand update;
    update.metadata = groupCommand("multi_choice", 0, 3, false).metadata;
    // Valid by all the group rules, but with version 1 like the stored row. An equal version is
    // refused, so an update has to carry a higher number.
    update.group = groupCommand("multi_choice", 0, 3, false).group;
    const auto sameVersion = run<UpdatePromptGroupCommandExecutor>(update);
    ASSERT_TRUE(sameVersion.isFailure());
    EXPECT_EQ(sameVersion.error().message, "Version must increase.");

    LinkPromptToProductCommand link;
    // The metadata is shared by the commands that follow, so they all carry the command id
    // "cmd-g"; they are still carried out separately.
    link.metadata = update.metadata;
    link.link = ProductPromptLinkEntry{"ppl-1", kTenant, "p-1", "g-1", 0, at(), std::nullopt};
    ASSERT_TRUE(run<LinkPromptToProductCommandExecutor>(link).isSuccess());
    // Again only the link id changes, so the refusal rests on article and group being linked
    // already.
    link.link.id = QStringLiteral("ppl-2");
    const auto twice = run<LinkPromptToProductCommandExecutor>(link);
    ASSERT_TRUE(twice.isFailure());
    EXPECT_EQ(twice.error().message, "Deze promptgroep is al gekoppeld aan dit artikel.");
    UnlinkPromptFromProductCommand unlink;
    unlink.metadata = update.metadata;
    // Unlinking goes by the id of the link, not by article and group, so this must be the id that
    // was stored, not "ppl-2".
    unlink.linkId = QStringLiteral("ppl-1");
    const auto unlinked = run<UnlinkPromptFromProductCommandExecutor>(unlink);
    ASSERT_TRUE(unlinked.isSuccess());
    // The reported change carries the time of deletion, so whoever receives it can tell an unlink
    // from a live link.
    EXPECT_FALSE(unlinked.value().change.payload["deletedAt"].is_null());
    EXPECT_TRUE(run<LinkPromptToProductCommandExecutor>(link).isSuccess()); // linked again after unlinking
}

// By default the grid belongs to category sc-1. A grid needs exactly one scope, so a caller that
// passes a revenue group must pass `std::nullopt` for the category. Layouts that should exist side
// by side need different layout ids.
ReplacePosProductGridLayoutSnapshotCommand gridOf(qint64 columns, qint64 rows,
                                                  std::vector<PosProductGridCellSnapshot> cells,
                                                  std::optional<QString> category = QStringLiteral("sc-1"),
                                                  std::optional<QString> group = std::nullopt,
                                                  QString layoutId = QStringLiteral("lay-wide")) {
    ReplacePosProductGridLayoutSnapshotCommand command;
    command.metadata.commandId = QStringLiteral("cmd-grid");
    command.metadata.createdAt = at();
    command.layoutId = layoutId;
    command.tenantId = kTenant;
    command.locationId = kLocation;
    command.viewportProfile = QStringLiteral("wide_16_9");
    command.columns = columns;
    command.rows = rows;
    command.screenCategoryId = std::move(category);
    command.revenueGroupId = std::move(group);
    command.cells = std::move(cells);
    return command;
}

// Cells come row by row, so the cell at row r and column c has index r * columns + c. Each carries
// its own position and no article. Tests use the index to place an article, and a wrong column
// count to provoke a mismatch.
std::vector<PosProductGridCellSnapshot> emptyCells(qint64 columns, qint64 rows) {
    std::vector<PosProductGridCellSnapshot> cells;
    for (qint64 r = 0; r < rows; ++r)
        for (qint64 c = 0; c < columns; ++c)
            cells.push_back(PosProductGridCellSnapshot{r, c, std::nullopt, std::nullopt, QString(),
                                                       std::nullopt, std::nullopt});
    return cells;
}

// Works on a 2 by 2 grid, changing one thing per case. The refusals share one database, which must
// still hold no grid when the loop ends; only then is a valid grid saved.
TEST_F(CatalogueCommandChecksTest, GridChecksRefuseWithTheirCodes) {
    auto cells = emptyCells(2, 2);
    // Returns a changed copy, so the base cells stay empty for the next case. A null `mode` leaves
    // the price mode unset, whereas an empty string sets it to empty text. An empty `kind` is
    // treated as an ordinary sale tile.
    auto withProduct = [&cells](int index, const char* id, const char* kind = "", const char* mode = nullptr,
                                std::optional<qint64> cents = std::nullopt) {
        auto copy = cells;
        copy[index].productId = QString::fromUtf8(id);
        copy[index].tileKind = QString::fromUtf8(kind);
        if (mode)
            copy[index].modifierPriceMode = QString::fromUtf8(mode);
        copy[index].modifierOverridePriceCents = cents;
        return copy;
    };
    auto duplicate = withProduct(0, "p-1");
    // The leading space matters: the two ids are equal only after trimming, and the pair must
    // still count as a duplicate.
    duplicate[1].productId = QStringLiteral(" p-1");
    struct Case {
        ReplacePosProductGridLayoutSnapshotCommand command;
        const char* code;
        const char* message;
    };
    // A category of blanks counts as none, so the second case has no scope at all. Zero columns
    // would also give a wrong cell count, 0 against 4, but the size is reported first. The 4 by 4
    // grid needs 16 cells and gets the 12 of emptyCells(4, 3). For " p-gone " the message shows
    // the trimmed id. An article's role must suit its tile: p-cup is refused as a sale tile and
    // p-1 as a modifier tile. Modifier tiles are then held to the price mode rules too.
    const Case cases[] = {
        {gridOf(2, 2, cells, QStringLiteral("sc-1"), QStringLiteral("rg-1")),
         "pos_product_grid.invalid_scope",
         "Layout moet óf een schermcategorie óf een omzetgroep hebben (niet beide, niet geen)."},
        {gridOf(2, 2, cells, QStringLiteral("  "), std::nullopt), "pos_product_grid.invalid_scope",
         "Layout moet óf een schermcategorie óf een omzetgroep hebben (niet beide, niet geen)."},
        {gridOf(0, 2, cells), "pos_product_grid.invalid_dimensions", "Kolommen en rijen moeten > 0 zijn."},
        {gridOf(4, 4, emptyCells(4, 3)), "pos_product_grid.cell_count_mismatch",
         "Aantal cellen (16) komt niet overeen met ontvangen 12."},
        {gridOf(2, 2, duplicate), "pos_product_grid.duplicate_product",
         "Een product mag maar één keer voorkomen in hetzelfde raster."},
        {gridOf(2, 2, withProduct(0, " p-gone ")), "pos_product_grid.unknown_product",
         "Product p-gone niet gevonden of inactief."},
        {gridOf(2, 2, withProduct(0, "p-1", "banner")), "pos_product_grid.invalid_tile_kind",
         "Onbekende tegelsoort: banner"},
        {gridOf(2, 2, withProduct(0, "p-cup")), "pos_product_grid.invalid_product_role_for_sale_tile",
         "Alleen artikelen met rol normal of both mogen als hoofd-tegel. Voor condiment/hidden: kies een "
         "modifier-toets."},
        {gridOf(2, 2, withProduct(0, "p-1", "modifier_product", "free")),
         "pos_product_grid.invalid_product_role_for_modifier_tile",
         "Alleen condiment-, both- of hidden-artikelen mogen als modifier-toets."},
        {gridOf(2, 2, withProduct(0, "p-cup", "modifier_product", "")), "validation.invalid_state",
         "Prijsmodus voor condimentkoppeling is verplicht."},
        {gridOf(2, 2, withProduct(0, "p-cup", "modifier_product", "override_price", -1)),
         "validation.invalid_amount", "priceDeltaCents must be >= 0."},
    };
    for (const Case& c : cases) {
        const auto result = grid(c.command);
        ASSERT_TRUE(result.isFailure()) << c.message;
        EXPECT_EQ(result.error().code, c.code);
        EXPECT_EQ(result.error().message, QString::fromUtf8(c.message));
    }
    // Both tables are checked, because a layout without slots would also be a partly written grid.
    EXPECT_EQ(count("pos_product_grid_layouts"), 0);
    EXPECT_EQ(count("pos_product_grid_slots"), 0);
    // Mode "free" stores no override amount, even when the cell carries one.
    ASSERT_TRUE(grid(gridOf(2, 2, withProduct(0, "p-cup", "modifier_product", "free", -5))).isSuccess());
    // Slots are stored for empty cells as well: four cells give four rows, though only one holds
    // an article.
    EXPECT_EQ(count("pos_product_grid_slots"), 4);
    // The cell carried -5, an amount that override_price would refuse. Here the save succeeds and
    // the column is null in all four rows, so in "free" mode the amount is neither checked nor
    // kept.
    EXPECT_EQ(db.run([](AppDatabase& d) {
        return d.connection().queryScalar<qint64>(
            "SELECT COUNT(*) FROM pos_product_grid_slots WHERE modifier_override_price_cents IS NOT NULL");
    }),
              0);
}

// Saving a category grid also updates which articles belong to that category. The three seeded
// links each meet a different fate: p-1 moves, p-both stays and p-2 disappears.
TEST_F(CatalogueCommandChecksTest, CategoryGridMovesLinksAndKeepsThoseOfOtherFormats) {
    db.run([](AppDatabase& d) {
        auto& c = d.connection();
        // p-1 starts in the other category with sort order 5, so both values have to change when
        // it is placed on the sc-1 grid.
        schema::productScreenCategoryLinksTable().insert(
            c, schema::ProductScreenCategoryLink{"p-1", "sc-2", 5, at()});
        schema::productScreenCategoryLinksTable().insert(
            c, schema::ProductScreenCategoryLink{"p-both", "sc-1", 7, at()});
        schema::productScreenCategoryLinksTable().insert(
            c, schema::ProductScreenCategoryLink{"p-2", "sc-1", 8, at()});
    });
    // The stored phone grid of the same category holds the sauce: its link stays.
    db.run([](AppDatabase& d) {
        auto& c = d.connection();
        // This layout shares the category with the wide grid but has another viewport profile and
        // id, so saving the wide one must not replace it. It is written through the tables, so
        // that the link rules run only once, in the save under test.
        schema::PosProductGridLayout phone;
        phone.id = QStringLiteral("lay-phone");
        phone.tenantId = kTenant;
        phone.locationId = kLocation;
        phone.categoryId = QStringLiteral("sc-1");
        phone.viewportProfile = QStringLiteral("phone");
        phone.columns = 1;
        phone.rows = 1;
        phone.createdAt = at();
        phone.updatedAt = at();
        schema::posProductGridLayoutsTable().insert(c, phone);
        schema::PosProductGridSlot slot;
        slot.id = QStringLiteral("slot-phone");
        slot.layoutId = phone.id;
        // p-both does not appear on the wide grid at all; this single slot is the only reason its
        // link survives.
        slot.productId = QStringLiteral("p-both");
        slot.createdAt = at();
        slot.updatedAt = at();
        schema::posProductGridSlotsTable().insert(c, slot);
    });

    auto wide = emptyCells(4, 2);
    // Index 7 is the last of the 4 * 2 cells: 1 * 4 + 3.
    wide[7].productId = QStringLiteral("p-1"); // row 1, column 3
    const auto saved = grid(gridOf(4, 2, wide));
    ASSERT_TRUE(saved.isSuccess());
    // The sorting fixes the positions used below: "p-1" comes before "p-both" because '1' sorts
    // before 'b'.
    const auto links = db.run([](AppDatabase& d) {
        return schema::productScreenCategoryLinksTable().select(d.connection(), "ORDER BY \"product_id\"");
    });
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].productId, "p-1");
    EXPECT_EQ(links[0].categoryId, "sc-1");
    // The new sort order follows from the place on the grid: row 1, column 3 gives 1 * 10000 + 3,
    // so articles sort by row and then by column. The old value 5 is gone.
    EXPECT_EQ(links[0].sortOrder, 10003);
    EXPECT_EQ(links[1].productId, "p-both");
    EXPECT_EQ(links[1].sortOrder, 7); // kept with its sort order; p-2 stood on no grid and lost its link
    // The link changes come back beside the main change, as one further change, even though one
    // article moved and another lost its link.
    ASSERT_EQ(saved.value().furtherChanges.size(), 1u);
    EXPECT_EQ(saved.value().furtherChanges[0].entityType, "product_screen_category_link");

    // A revenue-group grid leaves every category link alone.
    ASSERT_TRUE(
        grid(gridOf(4, 2, wide, std::nullopt, QStringLiteral("rg-1"), QStringLiteral("lay-rg"))).isSuccess());
    // The same cells with p-1 are saved under a revenue group and a separate layout id, and the
    // two links left by the first save are still there. The group rg-1 is not seeded in this
    // fixture, and the save succeeds all the same.
    EXPECT_EQ(count("product_screen_category_links"), 2);
}

} // namespace

} // namespace catalogue_command_checks_test
