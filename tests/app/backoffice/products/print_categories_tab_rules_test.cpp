// The rules of the print categories and kiosk screen tabs without a window: the sort values, a portal
// category turned into a local row, the role context, the kitchen screen flag, a move's renumbering, the
// hub change version and the kiosk link candidates.

#include "app/backoffice/products/screens/article_management_rules.h"
#include "app/backoffice/products/screens/kiosk/kiosk_screen_tab_model.h"
#include "app/backoffice/products/screens/printing/print_categories_tab_rules.h"
#include "core/printing/network_printer_routing.h"
#include "support/qstring_print.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace print_categories_tab_rules_test {

// Passed as the clock to the rules that date a row, so the stamped times can be compared exactly.
// The 750 ms part is deliberate: a row must keep it, while the hub version drops it.
const QDateTime kNow = QDateTime(QDate(2026, 3, 1), QTime(12, 0, 30, 750), Qt::UTC);

// The match is exact and case-sensitive, so "Article_Number" falls back to "tap_order" just as an
// empty or unknown value does.
TEST(PrintCategoriesTabRulesTest, OnlyArticleNumberSurvivesTheSortNormalisation) {
    for (const auto& [given, stored] :
         std::vector<std::pair<QString, QString>>{{"article_number", "article_number"},
                                                  {"tap_order", "tap_order"},
                                                  {"Article_Number", "tap_order"},
                                                  {"", "tap_order"},
                                                  {"alfabet", "tap_order"}})
        EXPECT_EQ(printCategoryNormalizeSort(given), stored) << given.toStdString();
}

TEST(PrintCategoriesTabRulesTest, APortalCategoryBecomesALocalRow) {
    const Json full = Json::parse(R"({"id": "pc-1", "locationId": "loc-9", "name": "Grill", "sortOrder": 2.7,
        "printEnabled": false, "withinCategorySort": "article_number", "printerRoleKeys": ["p2", " p4 "],
        "kdsScreenKeys": ["k1"], "updatedAt": "2026-02-03T10:20:30.500Z"})");
    // The inputs differ from the expected row where a rule applies: 2.7 becomes 2, " p4 " loses
    // its spaces, and the portal's "k1" replaces the "k3" passed in as the shown category's
    // screens.
    const PrintCategoryEntry row = printCategoryFromPortal(full, "tenant-a", QStringList{"k3"}, kNow);
    EXPECT_EQ(row.id, "pc-1");
    EXPECT_EQ(row.tenantId, "tenant-a");
    EXPECT_EQ(row.locationId, QStringLiteral("loc-9"));
    EXPECT_EQ(row.name, "Grill");
    EXPECT_EQ(row.sortOrder, 2) << "the whole part of a fractional position";
    EXPECT_FALSE(row.printEnabled);
    EXPECT_EQ(row.withinCategorySort, "article_number");
    EXPECT_EQ(row.printerRoleKeys, (QStringList{"p2", "p4"}));
    EXPECT_EQ(row.kdsScreenKeys, QStringList{"k1"});
    // The portal sends one time, "updatedAt", and it fills both the created and the updated time
    // with its milliseconds intact.
    const QDateTime portalTime(QDate(2026, 2, 3), QTime(10, 20, 30, 500), Qt::UTC);
    EXPECT_EQ(row.createdAt, portalTime);
    EXPECT_EQ(row.updatedAt, portalTime);
    EXPECT_FALSE(row.deletedAt);

    // The bare minimum: printed, tapped order, no roles, the shown screens kept, dated now.
    const Json bare = Json::parse(R"({"id": "pc-2", "name": "Bar", "sortOrder": 0, "printEnabled": null,
        "withinCategorySort": "alfabet", "updatedAt": "gisteren"})");
    // Optional fields fall back instead of failing: a null "printEnabled" means printed, the
    // unknown sort becomes "tap_order", and the unreadable date "gisteren" gives way to kNow.
    const PrintCategoryEntry minimal = printCategoryFromPortal(bare, "tenant-a", QStringList{"k3"}, kNow);
    EXPECT_FALSE(minimal.locationId);
    EXPECT_TRUE(minimal.printEnabled);
    EXPECT_EQ(minimal.withinCategorySort, "tap_order");
    EXPECT_TRUE(minimal.printerRoleKeys.isEmpty());
    EXPECT_EQ(minimal.kdsScreenKeys, QStringList{"k3"}) << "no \"kdsScreenKeys\": the shown category's";
    EXPECT_EQ(minimal.updatedAt, kNow);
    // With no shown category to take screens from, an absent key leaves the list empty.
    EXPECT_TRUE(printCategoryFromPortal(bare, "t", std::nullopt, kNow).kdsScreenKeys.isEmpty());

    // This copy differs from the bare category only in the added null key, which shows that null
    // and absent must stay distinct: absent keeps "k3", null does not.
    Json cleared = bare;
    cleared["kdsScreenKeys"] = nullptr;
    EXPECT_TRUE(printCategoryFromPortal(cleared, "t", QStringList{"k3"}, kNow).kdsScreenKeys.isEmpty())
        << "null clears the screens";
}

// Every text breaks one thing. A missing or mistyped id, name or sort order is refused, and so is
// a root that is not an object. Optional fields are refused too when they hold a wrong type, such
// as "ja" for "printEnabled", although null is accepted there.
TEST(PrintCategoriesTabRulesTest, AMissingOrMistypedRequiredFieldIsRefused) {
    for (const char* text : {R"({"name": "A", "sortOrder": 1})", R"({"id": 5, "name": "A", "sortOrder": 1})",
                             R"({"id": "x", "sortOrder": 1})", R"({"id": "x", "name": "A"})",
                             R"({"id": "x", "name": "A", "sortOrder": "1"})",
                             R"({"id": "x", "name": "A", "sortOrder": 1, "printEnabled": "ja"})",
                             R"({"id": "x", "name": "A", "sortOrder": 1, "locationId": 3})", R"([1])"})
        EXPECT_THROW(printCategoryFromPortal(Json::parse(text), "t", std::nullopt, kNow),
                     PrintCategoryPortalFormatError)
            << text;
}

TEST(PrintCategoriesTabRulesTest, TheRoleContextAndTheScreenFlag) {
    // Without a settings row the context is per group with no labels.
    EXPECT_EQ(printCategoryRoleContext(std::nullopt), (PrintCategoryRoleContext{true, {}}));
    PrintRoutingSettingEntry settings;
    EXPECT_TRUE(printCategoryRoleContext(settings).perGroep) << "no mode counts as per group";
    settings.printerRoutingMode = QStringLiteral("per_artikel");
    // Labels are judged one by one: the number under "p2" drops that role only, and "p1" and "p3"
    // survive.
    settings.printerRoleLabelsJson = QStringLiteral(R"({"p1": "Keuken", "p2": 7, "p3": "Bar"})");
    EXPECT_EQ(printCategoryRoleContext(settings),
              (PrintCategoryRoleContext{false, {{"p1", "Keuken"}, {"p3", "Bar"}}}));
    settings.printerRoutingMode = QStringLiteral("per_groep");
    // Broken label JSON yields an empty map without throwing, and the routing mode is still
    // honoured.
    settings.printerRoleLabelsJson = QStringLiteral("{kapot");
    EXPECT_EQ(printCategoryRoleContext(settings), (PrintCategoryRoleContext{true, {}}));

    // Without stored labels (a register without a portal) a role is named after the printer in its slot;
    // a stored label still wins, and a nameless printer leaves its role unnamed.
    NetworkPrinterRoutingConfigV2 routing;
    // A role key follows from the slot's position, counted from one. The nameless second printer
    // still occupies "p2", so "Barprinter" belongs to "p3" and does not move up.
    for (const char* name : {"Keukenprinter", "", "Barprinter"}) {
        NetworkPrinterSlotV1 slot;
        // The nameless slot still gets an id, so its empty label is what leaves the role unnamed.
        slot.id =
            QString::fromLatin1(name).isEmpty() ? QStringLiteral("naamloos") : QString::fromLatin1(name);
        slot.label = QString::fromLatin1(name);
        routing.printers.push_back(slot);
    }
    settings.extendedRoutingJson = routing.encode();
    // Only "p3" has a stored label, so "Bar" replaces "Barprinter" while "p1" falls back to its
    // printer's name. The mode is still the "per_groep" set earlier.
    settings.printerRoleLabelsJson = QStringLiteral(R"({"p3": "Bar"})");
    EXPECT_EQ(printCategoryRoleContext(settings),
              (PrintCategoryRoleContext{true, {{"p1", "Keukenprinter"}, {"p3", "Bar"}}}));
    EXPECT_EQ(printerRoleChipText(1, printCategoryRoleContext(settings).roleLabels),
              QStringLiteral("P1 · Keukenprinter"));

    const std::map<QString, QString> labels = printCategoryScreenLabels(
        {{"k1", "Grill", "10.0.0.5", 9100, false}, {"k1", "Grill 2", "", 9100, true}});
    EXPECT_EQ(labels, (std::map<QString, QString>{{"k1", "Grill 2"}})) << "a later screen wins";
    PrintCategoryEntry withScreen;
    // "k2" has no entry in the labels, yet a row that refers to it is enough to show the screens.
    // Labels without any rows are enough as well.
    withScreen.kdsScreenKeys = {"k2"};
    EXPECT_FALSE(printCategoryShowsScreens({}, {PrintCategoryEntry{}}));
    EXPECT_TRUE(printCategoryShowsScreens({}, {PrintCategoryEntry{}, withScreen}));
    EXPECT_TRUE(printCategoryShowsScreens(labels, {}));
}

TEST(PrintCategoriesTabRulesTest, AMoveRenumbersEveryRowWithOneTime) {
    std::vector<PrintCategoryEntry> shown(3);
    for (int i = 0; i < 3; ++i) {
        shown[std::size_t(i)].id = QStringLiteral("c%1").arg(i);
        // The positions start with gaps, 5, 15 and 25, so the renumbering to 0, 1 and 2 must also
        // change "c0", which does not move.
        shown[std::size_t(i)].sortOrder = 10 * i + 5;
    }
    // The first row has nothing above it and index 3 is past the end. Both give no result rather
    // than an unchanged list.
    EXPECT_FALSE(printCategoriesMovedUp(shown, 0, kNow));
    EXPECT_FALSE(printCategoriesMovedUp(shown, 3, kNow));
    // Row 2 swaps with the row above it, so "c2" lands before "c1". The assertion has to stop the
    // test here, because the loop dereferences the result.
    const auto moved = printCategoriesMovedUp(shown, 2, kNow);
    ASSERT_TRUE(moved);
    QStringList order;
    for (std::size_t i = 0; i < moved->size(); ++i) {
        order << (*moved)[i].id;
        EXPECT_EQ((*moved)[i].sortOrder, qint64(i));
        EXPECT_EQ((*moved)[i].updatedAt, kNow);
    }
    EXPECT_EQ(order, (QStringList{"c0", "c2", "c1"}));
}

TEST(PrintCategoriesTabRulesTest, VersionsAreWholeSecondsAndTextsAreFixed) {
    EXPECT_EQ(printCategoryHubVersion(kNow), kNow.toSecsSinceEpoch());
    // 1999 ms gives version 1: the fraction is cut off, not rounded.
    EXPECT_EQ(printCategoryHubVersion(QDateTime::fromMSecsSinceEpoch(1999, Qt::UTC)), 1);
    EXPECT_EQ(printCategoryDeleteQuestion("Grill"), "\"Grill\" verwijderen?");
    EXPECT_EQ(articleEuroText(1050), "EUR 10.50");
    // Amounts are whole cents, and the cents are padded to two digits.
    EXPECT_EQ(articleEuroText(5), "EUR 0.05");
    EXPECT_EQ(kioskProductCountText(3), "3 artikel(en)");
}

TEST(PrintCategoriesTabRulesTest, TheKioskLinkDialogOffersActiveUnlinkedArticlesInPageOrder) {
    std::vector<AdminProductRow> products(4);
    // "p-b" comes before "p-a" so that sorting by id or name would break the expected order. The
    // other two each fail one condition: "p-off" is inactive and "p-linked" is already linked.
    const QStringList ids{"p-b", "p-a", "p-off", "p-linked"};
    for (int i = 0; i < 4; ++i) {
        products[std::size_t(i)].id = ids[i];
        products[std::size_t(i)].name = ids[i].toUpper();
        products[std::size_t(i)].isActive = ids[i] != "p-off";
    }
    AdminKioskLinkedProductRow linked;
    linked.productId = "p-linked";
    const auto candidates = kioskLinkCandidates(products, {linked});
    EXPECT_EQ(candidates, (std::vector<std::pair<QString, QString>>{{"p-b", "P-B"}, {"p-a", "P-A"}}));
    // Only the inactive and the linked product are passed here, so nothing is left to offer.
    EXPECT_TRUE(kioskLinkCandidates({products[2], products[3]}, {linked}).empty());
}

} // namespace print_categories_tab_rules_test
