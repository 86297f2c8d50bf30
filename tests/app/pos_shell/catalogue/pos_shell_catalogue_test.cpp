// The pure rules behind the sales screen's catalogue and the controller's operator texts: tab order and
// choice, search order, derived and manual grids, error texts, and the price lists holder's file.

#include "app/pos_shell/catalogue/pos_price_levels_config_notifier.h"
#include "app/pos_shell/catalogue/pos_shell_catalogue.h"
#include "app/pos_shell/pos_shell_error_text.h"
#include "core/commands/command_result.h"
#include "core/repositories/catalogue/product_barcode_repository.h"
#include "core/repositories/catalogue/product_price_repository.h"
#include "core/repositories/catalogue/product_repository.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace venquil;

namespace pos_shell_catalogue_test {

// Makes a tab whose name equals its id. Without a parent argument parentId stays unset, which
// marks a main tab.
PosProductCategoryView tab(const char* id, const char* parent = nullptr) {
    PosProductCategoryView view;
    view.id = QString::fromLatin1(id);
    view.name = view.id;
    if (parent)
        view.parentId = QString::fromLatin1(parent);
    return view;
}

// Reduces tabs to their ids, so a whole order can be compared at once and a failure shows readable
// lists.
QStringList idsOf(const QList<PosProductCategoryView>& tabs) {
    QStringList out;
    for (const auto& t : tabs)
        out.append(t.id);
    return out;
}

// Makes a normal product of 400 cents; tests that need another role change it afterwards. The name
// is read as UTF-8 because some names carry accents, while ids and SKUs are plain ASCII.
PosProductView productNamed(const char* id, const char* name, const char* sku = nullptr,
                            QStringList barcodes = {}) {
    PosProductView p;
    p.id = QString::fromLatin1(id);
    p.name = QString::fromUtf8(name);
    if (sku)
        p.sku = QString::fromLatin1(sku);
    p.barcodes = barcodes;
    p.priceCents = 400;
    p.productRole = QStringLiteral("normal");
    return p;
}

TEST(PosShellCatalogueTest, TabsComeMainThenSubAndOrphansBecomeMainTabs) {
    // The main tabs keep their input order a, orphan, b, and each is followed by its own sub-tabs,
    // so sub-a1 moves behind a although it came first. The tab "deep" hangs under a sub-tab; there
    // are only two levels, so it is left out and five of the six remain.
    const QList<PosProductCategoryView> input{tab("sub-a1", "a"),    tab("a"),
                                              tab("orphan", "gone"), tab("b"),
                                              tab("deep", "sub-a1"), tab("sub-a2", "a")};
    const auto ordered = posOrdenOpHoofdEnSub(input);
    EXPECT_EQ(idsOf(ordered), QStringList({"a", "sub-a1", "sub-a2", "orphan", "b"}));
    // The parent "gone" is not among the tabs. The reference is cleared as well, so that the
    // orphan reads as a main tab from here on.
    EXPECT_EQ(ordered[3].parentId, std::nullopt);
}

TEST(PosShellCatalogueTest, ChoosingAMainTabWithSubTabsPrefersTheRememberedOne) {
    const QList<PosProductCategoryView> tabs{tab("a"), tab("a1", "a"), tab("a2", "a"), tab("b")};
    // Tells whether a tab has products of its own. In this variant only "a" has them, in the next
    // one no tab does.
    const auto own = [](const QString& id) { return id == QLatin1String("a"); };
    const auto none = [](const QString&) { return false; };
    // One choice: the tab tapped, the rule for own products, the sub-tab remembered earlier and
    // the tab that must open. For a main tab with sub-tabs a usable remembered tab goes first,
    // then the main tab itself if it has products, then its first sub-tab.
    struct Case {
        const char* selected;
        std::function<bool(const QString&)> hasOwn;
        std::optional<QString> remembered;
        const char* expected;
    };
    const std::vector<Case> cases{
        {"b", none, std::nullopt, "b"},             // no sub-tabs
        {"a1", none, std::nullopt, "a1"},           // a sub-tab as it is
        {"unknown", none, std::nullopt, "unknown"}, // not a loaded tab
        {"a", none, std::nullopt, "a1"},            // first sub-tab
        {"a", own, std::nullopt, "a"},              // the main tab with products of its own
        {"a", own, QStringLiteral("a2"), "a2"},     // remembered
        {"a", none, QStringLiteral("a"), "a1"},     // remembered main tab without own products
    };
    for (const Case& c : cases)
        EXPECT_EQ(posTabVoorSelectie(tabs, c.hasOwn, c.remembered, QString::fromLatin1(c.selected)),
                  QString::fromLatin1(c.expected))
            << c.selected << " remembered " << c.remembered.value_or("-").toStdString();
}

TEST(PosShellCatalogueTest, SearchOrdersExactMatchesThenPrefixesThenNames) {
    // Query " wijn " is trimmed first. Product 2 has exactly that name, 3 starts with it, 4 has it
    // at the start of its SKU in capitals, and 1 has it only as a second word. Product 3 stays
    // ahead of 4 although "Bier" sorts before "Wijnkaart", so the rank outweighs the alphabet.
    // Products 5 and 6 serve the barcode checks below.
    const QList<PosProductView> products{productNamed("1", "Witte wijn"),
                                         productNamed("2", "Wijn"),
                                         productNamed("3", "Wijnkaart"),
                                         productNamed("4", "Bier", "WIJN-9"),
                                         productNamed("5", "Cola", nullptr, {"ABC123"}),
                                         productNamed("6", "Cola Zero", nullptr, {"abc123"})};
    QStringList found;
    for (const auto& p : posSearchProducts(products, QStringLiteral(" wijn ")))
        found.append(p.id);
    EXPECT_EQ(found, QStringList({"2", "3", "4", "1"}));
    // A query of only spaces finds nothing, not the whole catalogue.
    EXPECT_TRUE(posSearchProducts(products, QStringLiteral("  ")).isEmpty());
    // Accents and case do not count, either way round.
    const QList<PosProductView> desserts{productNamed("7", "Crème brûlée"), productNamed("8", "Cafe noir")};
    struct Case {
        const char* query;
        QStringList ids;
    };
    // The query "creme" must find a name with accents and "café" a name without, so both sides
    // have to be folded before they are compared.
    for (const Case& c :
         {Case{"creme", {"7"}}, Case{"BRULEE", {"7"}}, Case{"crème", {"7"}}, Case{"café", {"8"}}}) {
        QStringList ids;
        for (const auto& p : posSearchProducts(desserts, QString::fromUtf8(c.query)))
            ids.append(p.id);
        EXPECT_EQ(ids, c.ids) << c.query;
    }
    // A code shared by two products is no single hit.
    EXPECT_EQ(posBarcodeHits(products, QStringLiteral("abc123")).size(), 2);
    // A scanned code must match as a whole; the first five characters of abc123 are no hit.
    EXPECT_TRUE(posBarcodeHits(products, QStringLiteral("abc12")).isEmpty());
}

TEST(PosShellCatalogueTest, ADerivedGridPlacesTheFilledSlotsRowByRow) {
    std::vector<PosProductGridSlotEntry> slots;
    // Fills 4 rows of 8 columns, numbered 0 to 31 from left to right, so a product id tells where
    // its slot stood.
    for (qint64 row = 0; row < 4; ++row)
        for (qint64 column = 0; column < 8; ++column) {
            PosProductGridSlotEntry slot;
            slot.rowIndex = row;
            slot.columnIndex = column;
            const qint64 n = row * 8 + column;
            // Number 3 is row 0, column 3 and number 17 is row 2, column 1. They hold spaces
            // instead of no value, so a blank id has to count as an empty slot too.
            if (n != 3 && n != 17) // two blank slots among 32
                slot.productId = QStringLiteral("p%1").arg(n);
            else
                slot.productId = QStringLiteral("  ");
            slots.push_back(slot);
        }
    // Stored out of order: the placement follows row then column all the same.
    std::reverse(slots.begin(), slots.end());
    // The phone profile gives 3 columns. The column count is kept, while the row count grows when
    // the filled slots need more room.
    const PosGridSize phone = defaultPosGridSize(PosProductGridViewportProfile::phone);
    const PosDerivedGrid grid = posDeriveInheritedGrid(slots, phone.columns, phone.rows);
    EXPECT_EQ(grid.columns, 3);
    EXPECT_EQ(grid.rows, 10); // 30 filled slots do not fit in 7 rows
    // Only filled slots are placed, so the blanks leave no gaps: 30 slots over 3 columns make
    // exactly 10 rows.
    ASSERT_EQ(grid.slots.size(), 30u);
    // With number 3 skipped the order is p0, p1, p2, p4. Index 3 is therefore p4, and 3 divided by
    // 3 columns puts it at row 1, column 0.
    EXPECT_EQ(grid.slots[3].productId, std::optional<QString>("p4"));
    EXPECT_EQ(grid.slots[3].rowIndex, 1);
    EXPECT_EQ(grid.slots[3].columnIndex, 0);
    EXPECT_EQ(grid.slots.back().productId, std::optional<QString>("p31"));
}

TEST(PosShellCatalogueTest, ManualCellsShowTheirPriceByTileKind) {
    // Keyed by product id, which is how a slot finds its product.
    QHash<QString, PosProductView> products;
    products.insert("sale", productNamed("sale", "Cola"));
    PosProductView sauce = productNamed("sauce", "Mayo");
    // The role is what makes this product a modifier, even on a tile stored as a sales tile.
    sauce.productRole = QStringLiteral("condiment");
    products.insert("sauce", sauce);
    // Sets no row index, since all the cells of this test lie in a single row.
    const auto slot = [](qint64 column, const char* productId, const char* kind, std::optional<QString> mode,
                         std::optional<qint64> overridePrice) {
        PosProductGridSlotEntry s;
        s.columnIndex = column;
        s.productId = QString::fromLatin1(productId);
        s.tileKind = QString::fromLatin1(kind);
        s.modifierPriceMode = mode;
        s.modifierOverridePriceCents = overridePrice;
        return s;
    };
    // Column 0 shows the product's own 400 cents. Column 1 is free and shows 0, column 2 shows its
    // override of 75, and column 3 has the override mode without an amount. Column 4 names a
    // product that is not in the hash.
    const std::vector<PosProductGridSlotEntry> slots{
        slot(0, "sale", "sale_product", std::nullopt, std::nullopt),
        slot(1, "sauce", "sale_product", QStringLiteral("free"), std::nullopt),
        slot(2, "sauce", "modifier_product", QStringLiteral("override_price"), 75),
        slot(3, "sauce", "modifier_product", QStringLiteral("override_price"), std::nullopt),
        slot(4, "unknown", "sale_product", std::nullopt, std::nullopt),
    };
    const auto cells = posBuildManualProductGridCells(6, 1, products, slots);
    // Every position of the 6 by 1 grid gets a cell, also column 5, for which there is no slot.
    ASSERT_EQ(cells.size(), 6);
    EXPECT_EQ(cells[0].displayPriceCents, std::optional<qint64>(400));
    EXPECT_FALSE(cells[0].isModifierGridTile());
    // A condiment on a sales tile becomes a modifier tile.
    EXPECT_TRUE(cells[1].isModifierGridTile());
    EXPECT_EQ(cells[1].displayPriceCents, std::optional<qint64>(0));
    EXPECT_EQ(cells[2].displayPriceCents, std::optional<qint64>(75));
    // A missing override amount counts as 0; it does not fall back to the product's 400 cents.
    EXPECT_EQ(cells[3].displayPriceCents, std::optional<qint64>(0));
    EXPECT_TRUE(cells[4].isEmpty);
    // An empty cell has no price at all, which differs from the 0 of a free tile.
    EXPECT_EQ(cells[4].displayPriceCents, std::nullopt);
    EXPECT_TRUE(cells[5].isEmpty);
}

TEST(PosShellCatalogueTest, ThrownErrorsBecomeOperatorTexts) {
    // The lock text wins over two other rules: the first case does not return its message part
    // "held by kassa 2", and the second also contains "timeout" but does not give the terminal
    // text. With provider.unreachable the place matters: in front, its message is returned as it
    // is; further on, the known text is used with the remainder in brackets. Text that fits no
    // rule comes back unchanged.
    const std::vector<std::pair<const char*, const char*>> cases{
        {"Bad state: order.locked_by_other: held by kassa 2",
         "Deze bon/tafel is geopend op een ander apparaat of door een andere gebruiker."},
        {"order.locked_by_other after timeout",
         "Deze bon/tafel is geopend op een ander apparaat of door een andere gebruiker."},
        {"socket timeout", "Controleer betaling op terminal."},
        // The mapper takes a leading "code: message" first; a key further in the text is looked up here.
        {"fout bij provider.unreachable: 10.0.0.9 weigert", "Terminal niet bereikbaar. (10.0.0.9 weigert)"},
        {"provider.unreachable: 10.0.0.9 weigert", "10.0.0.9 weigert"},
        {"provider.unreachable", "Terminal niet bereikbaar."},
        {"Completed payment total must cover order total",
         "Het betaalde bedrag dekt het totaal van de bon (inclusief btw) niet. Controleer het bedrag of pas "
         "de bon "
         "aan en probeer opnieuw."},
        {"iets onverwachts", "iets onverwachts"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(posShellFriendlyErrorMessage(QString::fromUtf8(text)), QString::fromUtf8(expected)) << text;
}

TEST(PosShellCatalogueTest, AFailedCommandReadsAsCodeAndMessage) {
    // A failure without an error object still gives a readable text.
    EXPECT_EQ(posShellCommandErrorText(nullptr), QStringLiteral("Command failed."));
    // Empty details add nothing, so the text is just the code, a colon and the message.
    CommandError unhandled{QStringLiteral("runtime.unhandled_exception"),
                           QStringLiteral("Unhandled exception while executing command."), Json::object()};
    EXPECT_EQ(posShellCommandErrorText(&unhandled),
              QStringLiteral("runtime.unhandled_exception: Unhandled exception while executing command."));
    // The same error again, now with a cause in its details: the cause is added in brackets behind
    // the message.
    unhandled.details["exception"] = "disk I/O error";
    EXPECT_EQ(
        posShellCommandErrorText(&unhandled),
        QStringLiteral("runtime.unhandled_exception: Unhandled exception while executing command. (disk I/O "
                       "error)"));
    // Made without the details argument, which must read just like an error with empty details.
    const CommandError again{QStringLiteral("runtime.command_already_executed"),
                             QStringLiteral("Al uitgevoerd.")};
    EXPECT_EQ(posShellCommandErrorText(&again),
              QStringLiteral("runtime.command_already_executed: Al uitgevoerd."));
    // What an operation throws reads "Bad state: ..." and maps to the message part.
    EXPECT_EQ(QString::fromUtf8(PosShellStateError(QStringLiteral("x.y: Tekst")).what()),
              QStringLiteral("Bad state: x.y: Tekst"));
}

TEST(PosShellCatalogueTest, ThePriceListsHolderReadsAndWritesItsFile) {
    // The folder and the file in it are removed when the test ends, so each run starts without a
    // stored file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(kPosPriceLevelsConfigFileName));
    PosPriceLevelsConfigNotifier holder(path);
    // Connected before the first load, so the signal of hydrate is counted as well.
    QSignalSpy changed(&holder, &PosPriceLevelsConfigNotifier::changed);
    holder.hydrate();
    // A missing file is no failure: the holder starts with the default state.
    EXPECT_EQ(holder.state(), PosPriceLevelsConfigState{});
    EXPECT_FALSE(QFile::exists(path)); // reading writes nothing

    // The lists are handed over with pl-2 in front. The reread below expects "default" first, so
    // the order of arrival is not what is kept.
    holder.setFromSync(QStringLiteral("pl-2"), {{QStringLiteral("pl-2"), QStringLiteral("Happy hour"), 2},
                                                {QStringLiteral("default"), QStringLiteral("Normaal"), 0}});
    ASSERT_TRUE(QFile::exists(path));
    // Only pl-2 is passed, so the other list has to survive the rename. The spaces around the name
    // are trimmed, which makes it "Borrel".
    holder.hernoem({{QStringLiteral("pl-2"), QStringLiteral("  Borrel ")}});

    // A second holder on the same path has nothing in memory, so what it shows must have come from
    // the file.
    PosPriceLevelsConfigNotifier reread(path);
    reread.hydrate();
    ASSERT_EQ(reread.state().lists.size(), 2);
    EXPECT_EQ(reread.state().lists[0].id, QStringLiteral("default"));
    EXPECT_EQ(reread.state().lists[1].name, QStringLiteral("Borrel"));
    // Renaming a list leaves the choice of the default list as it was.
    EXPECT_EQ(reread.state().defaultPriceListId, std::optional<QString>("pl-2"));
    EXPECT_EQ(PosPriceLevelsConfigNotifier::resolveLabel(reread.state().lists, QStringLiteral("pl-2")),
              QStringLiteral("Borrel"));
    // Matches the three calls on this holder: hydrate, setFromSync and hernoem. The second holder
    // is a separate object and its load does not count here.
    EXPECT_EQ(changed.size(), 3);
}

// The screen's load on a real file: only active sale products of the grid, of the location or of every
// location, each with its live barcodes (primary first) and its resolved price; a product without price is
// left out.
TEST(PosShellCatalogueTest, TheScreenLoadsTheGridsSaleProductsWithTheirBarcodesAndPrices) {
    // A fixed moment, so that the records and the scope's time do not depend on the clock.
    const QDateTime at = QDateTime::fromSecsSinceEpoch(1714557600, Qt::UTC);
    // One product to store, with just the properties that decide whether the screen shows it.
    struct Seed {
        const char* id;
        const char* role;
        bool onGrid;
        const char* location; // nullptr: every location
        bool priced;
    };
    // The first two must be shown: bier holds for every location, and wijn has the role "both" and
    // the scope's own location. The other four each break a single rule: statiegeld by its role,
    // scan-only by not being on the grid, elders by its location and zonder-prijs by having no
    // price. A wrongly shown id thus points to the rule that failed.
    const std::vector<Seed> seeds = {
        {"bier", "normal", true, nullptr, true},        {"wijn", "both", true, "loc-1", true},
        {"statiegeld", "deposit", true, nullptr, true}, {"scan-only", "normal", false, nullptr, true},
        {"elders", "normal", true, "loc-2", true},      {"zonder-prijs", "normal", true, nullptr, false},
    };
    venquil::testing::TempAppDatabase db;
    db.run([&](AppDatabase& d) {
        for (const Seed& seed : seeds) {
            ProductEntry product;
            product.id = QString::fromLatin1(seed.id);
            product.tenantId = QStringLiteral("tenant-1");
            // Without a location the field stays unset, which is what makes the product hold for
            // every location.
            if (seed.location)
                product.locationId = QString::fromLatin1(seed.location);
            product.name = product.id;
            product.productType = QStringLiteral("simple");
            product.productRole = QString::fromLatin1(seed.role);
            product.showOnMainGrid = seed.onGrid;
            product.isActive = true;
            product.version = 1;
            product.createdAt = at;
            product.updatedAt = at;
            // Stored before its price and barcodes, which refer to it by id.
            ProductRepository(d).create(product);
            if (seed.priced) {
                ProductPriceEntry price;
                price.id = product.id + QStringLiteral("-prijs");
                price.tenantId = product.tenantId;
                price.productId = product.id;
                price.priceType = QStringLiteral("default");
                price.priceCents = 350;
                price.currencyCode = QStringLiteral("EUR");
                price.isDefault = true;
                price.isActive = true;
                price.version = 1;
                price.createdAt = at;
                price.updatedAt = at;
                ProductPriceRepository(d).create(price);
            }
        }
        // The primary code is stored last, so the expected order 8722, 8711 cannot come from the
        // order of storing.
        for (const auto& [code, primary] : {std::pair{"8711", false}, std::pair{"8722", true}}) {
            ProductBarcodeEntry barcode;
            barcode.id = QStringLiteral("bc-") + QString::fromLatin1(code);
            barcode.productId = QStringLiteral("bier");
            barcode.tenantId = QStringLiteral("tenant-1");
            barcode.barcode = QString::fromLatin1(code);
            barcode.barcodeType = QStringLiteral("ean13");
            barcode.isPrimary = primary;
            barcode.createdAt = at;
            barcode.updatedAt = at;
            ProductBarcodeRepository(d).create(barcode);
        }
    });
    PosCatalogueScope scope;
    scope.tenantId = QStringLiteral("tenant-1");
    scope.locationId = QStringLiteral("loc-1");
    // A day after the records were made, so the prices already exist at the moment asked for.
    scope.nowUtc = at.addDays(1);
    const QList<PosProductView> views =
        db.run([&](AppDatabase& d) { return loadPosShellProducts(d, scope); });
    QStringList ids;
    for (const PosProductView& view : views)
        ids << view.id;
    EXPECT_EQ(ids, (QStringList{"bier", "wijn"}));
    // Stops the test here if the number is wrong, since the lines below read both entries by
    // index.
    ASSERT_EQ(views.size(), 2);
    EXPECT_EQ(views[0].priceCents, 350);
    EXPECT_EQ(views[0].barcodes, (QStringList{"8722", "8711"}));
    // The single barcode is the first of the list, so the primary one.
    EXPECT_EQ(views[0].barcode, "8722");
    // A product without barcodes is still loaded and simply has an empty list.
    EXPECT_TRUE(views[1].barcodes.isEmpty());
}

} // namespace pos_shell_catalogue_test
