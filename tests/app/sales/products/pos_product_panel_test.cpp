/*
 * Tests the product panel, first through its model alone and then drawn in QML and clicked, with a
 * short check of the multiplier keypad at the end. Extra rows and settings are stored before
 * sign-in and initialization, so they are there when the register loads; the page comes after
 * that, and the panel is put on the page. Actions go in through the model, the screen or the
 * controller, and most results are read only after a wait, because the register works
 * asynchronously. A scoped counter measures the work the panel does for one action.
 */
#include "app/sales/sales_page_fixture.h"

#include "app/pos_shell/catalogue/voorraad_standen.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/checkout/pos_checkout_panel_model.h"
#include "app/sales/products/pos_product_panel_model.h"
#include "core/database/schema/menu_screen_tables.h"
#include "core/repositories/catalogue/product_price_repository.h"
#include "core/repositories/catalogue/product_repository.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QVariantMap>

#include <tuple>
#include <utility>

namespace pos_product_panel_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::QmlScreenHarness;

// Takes one value out of each map, as text. An entry without the key gives an empty string and
// keeps its position, so the result is as long as the input and its indexes match.
QStringList field(const QVariantList& entries, const char* key) {
    QStringList out;
    for (const QVariant& entry : entries)
        out.append(entry.toMap().value(QString::fromLatin1(key)).toString());
    return out;
}

// Searches the cells from the start and returns the first one with this product. Without a match
// the map is empty, and then its values read as false, as empty text or as 0.
QVariantMap cellOf(const PosProductPanelModel& model, const QString& productId) {
    for (const QVariant& cell : model.cells())
        if (cell.toMap().value(QStringLiteral("productId")).toString() == productId)
            return cell.toMap();
    return {};
}

// Changes one field in a copy of the current settings and stores the whole copy back, so the other
// settings keep their values. The tests call this before signing in.
void useScreenCategories(SalesRegister& reg) {
    SystemLocationSettingsPatch settings = reg.session->settings().localSystemSettings();
    settings.posProductScreenCategoryMode = VenquilPosProductScreenCategoryMode::eigenSchermcategorieen;
    reg.session->settings().setLocalSystemSettings(settings);
}

// A 2 × 3 grid for Frisdrank in the standard 4:3 format: Sinas, an empty place, Cola as a free modifier
// tile in the slot colour, then Tapbier from another tab.
void storeFrisdrankGrid(SalesRegister& reg) {
    const QDateTime at = QDateTime::currentDateTimeUtc();
    // The profile has to match the format the register is in, and the category id the selected
    // tab, for the panel to pick this grid up.
    const schema::PosProductGridLayout layout{.id = QStringLiteral("grid-fris"),
                                              .tenantId = venquil::testing::kSalesTenant,
                                              .locationId = venquil::testing::kSalesLocation,
                                              .categoryId = QStringLiteral("cat-frisdrank"),
                                              .viewportProfile = QStringLiteral("standard_4_3"),
                                              .columns = 3,
                                              .rows = 2,
                                              .createdAt = at,
                                              .updatedAt = at};
    using Slot = schema::PosProductGridSlot;
    const QString sale = QStringLiteral("sale_product");
    // Rows and columns count from 0, so with 3 columns the slots land in cells 0, 2 and 3. Row 0,
    // column 1 is empty simply because no slot names it, and the same goes for the last two places
    // of row 1.
    const std::vector<Slot> slots{
        {QStringLiteral("s1"),
         layout.id,
         0,
         0,
         QStringLiteral("prod-sinas"),
         std::nullopt,
         sale,
         {},
         {},
         at,
         at},
        {QStringLiteral("s2"),
         layout.id,
         0,
         2,
         QStringLiteral("prod-cola"),
         0xFFFDE047,
         QStringLiteral("modifier_product"),
         QStringLiteral("free"),
         {},
         at,
         at},
        {QStringLiteral("s3"),
         layout.id,
         1,
         0,
         QStringLiteral("prod-bier"),
         std::nullopt,
         sale,
         {},
         {},
         at,
         at},
    };
    // The lambda takes copies of the layout and the slots, so it does not depend on this
    // function's locals while it runs. Waiting for the end means the rows are stored before the
    // caller signs in.
    reg.deps->database
        .run([layout, slots](AppDatabase& d) {
            // The layout goes in first, because each slot refers to its id.
            schema::posProductGridLayoutsTable().insert(d.connection(), layout);
            for (const Slot& slot : slots)
                schema::posProductGridSlotsTable().insert(d.connection(), slot);
        })
        .waitForFinished();
}

// Bier, Wijn and an empty Alcoholvrij become sub-categories of Diversen, which keeps the gift card as its
// own product.
void splitDiversen(SalesRegister& reg) {
    reg.deps->database
        .run([](AppDatabase& d) {
            const QDateTime at = QDateTime::currentDateTimeUtc();
            // The rising sort orders fix the sequence Bier, Wijn, Alcoholvrij, which the rail test
            // compares label by label.
            for (const auto& [id, name, order] :
                 {std::tuple{"sub-bier", "Bier", 60}, std::tuple{"sub-wijn", "Wijn", 70},
                  std::tuple{"sub-leeg", "Alcoholvrij", 80}}) {
                schema::ScreenCategory sub;
                sub.id = QString::fromLatin1(id);
                sub.tenantId = venquil::testing::kSalesTenant;
                sub.name = QString::fromLatin1(name);
                sub.sortOrder = order;
                sub.isActive = true;
                // The parent id is what makes this a sub-category; a category without it would be
                // a main tab.
                sub.parentId = QStringLiteral("cat-diversen");
                sub.createdAt = sub.updatedAt = at;
                schema::screenCategoriesTable().insertOrReplace(d.connection(), sub);
            }
            // Beer gets one sub-category and the two wines share the other. No product is linked
            // to Alcoholvrij, which leaves it empty for the test of the notice.
            for (const auto& [product, category] :
                 {std::pair{"prod-bier", "sub-bier"}, std::pair{"prod-wijn", "sub-wijn"},
                  std::pair{"prod-prosecco", "sub-wijn"}})
                schema::productScreenCategoryLinksTable().insertOrReplace(
                    d.connection(), {QString::fromLatin1(product), QString::fromLatin1(category), 0, at});
        })
        .waitForFinished();
}

// `count` more articles in "Alle", sold by the piece at a fixed price: "Artikel 00000" onwards, the first
// tiles of the grid.
void addArticles(AppDatabase& d, int count) {
    const QDateTime at = QDateTime::currentDateTimeUtc();
    // One transaction around the loop commits all rows together. With thousands of articles, a
    // commit per insert would make the setup far slower.
    d.connection().transaction([&] {
        ProductRepository products(d);
        ProductPriceRepository prices(d);
        for (int i = 0; i < count; ++i) {
            ProductEntry p;
            // The number is padded to five digits, so 7 gives bulk-00007. Sorting by text then
            // matches sorting by number, and the tests can name bulk-00000 and bulk-00001 whatever
            // the count is.
            p.id = QStringLiteral("bulk-%1").arg(i, 5, 10, QLatin1Char('0'));
            p.tenantId = venquil::testing::kSalesTenant;
            p.locationId = venquil::testing::kSalesLocation;
            p.name = QStringLiteral("Artikel %1").arg(i, 5, 10, QLatin1Char('0'));
            p.taxRateId = QStringLiteral("tax-high");
            p.revenueGroupId = QStringLiteral("rev-misc");
            p.productType = QStringLiteral("normal");
            p.productRole = QStringLiteral("normal");
            p.showOnMainGrid = true;
            p.isActive = true;
            p.version = 1;
            p.createdAt = p.updatedAt = at;
            products.create(p);
            // The price is a row of its own that points back to the product, so the product has to
            // be created first.
            ProductPriceEntry price;
            price.id = p.id + QStringLiteral("-price");
            price.tenantId = venquil::testing::kSalesTenant;
            price.productId = p.id;
            price.priceType = QStringLiteral("default");
            // Prices run from 100 to 999 cents and then repeat: article 899 costs 999, article 900
            // costs 100 again.
            price.priceCents = 100 + i % 900;
            price.currencyCode = QStringLiteral("EUR");
            price.isDefault = true;
            price.isActive = true;
            price.version = 1;
            price.createdAt = price.updatedAt = at;
            prices.create(price);
        }
    });
}

// What the product panel did while it followed a change: tile maps built, cellsChanged signals, and what
// its list of places told the screen.
struct GridWork {
    qint64 tilesBuilt = 0;
    int cellsChanged = 0;
    int resets = 0;
    // Counts rows rather than signals, so one signal over ten rows weighs the same as ten signals
    // over one row each.
    int rowsChanged = 0;
    int rowsAddedOrRemoved = 0;
    // The defaulted comparison covers each field, so a counter added later takes part in the tests
    // at once.
    bool operator==(const GridWork&) const = default;
};

// Lets a failed comparison print the counters by name instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const GridWork& work) {
    return out << "{tiles " << work.tilesBuilt << ", cellsChanged " << work.cellsChanged << ", resets "
               << work.resets << ", rows changed " << work.rowsChanged << ", rows added/removed "
               << work.rowsAddedOrRemoved << "}";
}

// Counts what the model does between construction and the call to work(). Put it in a block around
// one action, read work() inside that block, and let the end of the block stop the counting. The
// model has to outlive it, since it is held by reference.
class GridWorkCount {
public:
    explicit GridWorkCount(PosProductPanelModel& model) : _model(model) {
        auto* rows = qobject_cast<QAbstractItemModel*>(model.cellModel());
        // The lambdas write to this object and are connected without a receiver that would end the
        // connection by itself. The handles are kept so that the destructor can break each one.
        _connections = {
            QObject::connect(&model, &PosProductPanelModel::cellsChanged, [this] { ++_work.cellsChanged; }),
            QObject::connect(rows, &QAbstractItemModel::modelReset, [this] { ++_work.resets; }),
            QObject::connect(rows, &QAbstractItemModel::dataChanged,
                             [this](const QModelIndex& from, const QModelIndex& to) {
                                 // Both ends of the range belong to it, so a change from row 3 to
                                 // row 3 counts as 1. The insert and remove handlers below count
                                 // in the same way.
                                 _work.rowsChanged += to.row() - from.row() + 1;
                             }),
            QObject::connect(rows, &QAbstractItemModel::rowsInserted,
                             [this](const QModelIndex&, int first, int last) {
                                 _work.rowsAddedOrRemoved += last - first + 1;
                             }),
            QObject::connect(rows, &QAbstractItemModel::rowsRemoved,
                             [this](const QModelIndex&, int first, int last) {
                                 _work.rowsAddedOrRemoved += last - first + 1;
                             })};
        // The model's own tile counter keeps running over its lifetime, so only the difference
        // from this starting value belongs to the measured action.
        _startTiles = model.tilesBuilt();
    }
    // Without this, a later signal from the model, which lives on, would call a lambda that points
    // to a destroyed counter.
    ~GridWorkCount() {
        for (const QMetaObject::Connection& connection : _connections)
            QObject::disconnect(connection);
    }
    // Returns a copy with the tile difference filled in. The stored counters stay as they are, so
    // this can be read more than once while counting goes on.
    GridWork work() const {
        GridWork work = _work;
        work.tilesBuilt = _model.tilesBuilt() - _startTiles;
        return work;
    }

private:
    PosProductPanelModel& _model;
    GridWork _work;
    qint64 _startTiles = 0;
    QList<QMetaObject::Connection> _connections;
};

// What a tap on a tile, a sale paid with "Contant" and a stock report of one article cost the product panel
// on a register whose "Alle" holds the example shop and `extraArticles` more.
struct CostsOfASale {
    GridWork tap;
    GridWork sale;
    GridWork stockReport;
    // Compares the three actions field by field, which lets one check set a small catalogue
    // against a large one.
    bool operator==(const CostsOfASale&) const = default;
};

std::ostream& operator<<(std::ostream& out, const CostsOfASale& costs) {
    return out << "tap " << costs.tap << ", sale " << costs.sale << ", stock report " << costs.stockReport;
}

// Builds a fresh register for each call, so two results differ only by the number of articles. The
// three actions run in sequence on the same register: the tap makes the receipt line that the sale
// then pays, and the stock report comes last, when the receipt is empty again.
CostsOfASale costsOfASale(int extraArticles) {
    // The articles are added through the register's own seeding hook, before sign-in.
    SalesRegister reg(QStringLiteral("device-1"),
                      [extraArticles](AppDatabase& d) { addArticles(d, extraArticles); });
    reg.signIn();
    reg.initialize();
    PosShellPageState page(*reg.session, false);
    PosProductPanelModel model;
    model.setGridWidth(800);
    model.setGridHeight(500);
    model.setPage(&page);
    PosCheckoutPanelModel checkout;
    checkout.setPageObject(&page);
    const PosShellState& state = reg.controller().state();
    // The example shop contributes 20 products; with 10 extra articles that makes 30, with 2980 it
    // makes 3000.
    EXPECT_EQ(state.visibleProducts().size(), 20 + extraArticles);
    // The condition for a register at rest. It is added to each wait, because a visible result can
    // arrive while follow-up work that should be counted is still running.
    const auto free = [&] { return !state.isBusy() && !state.isLoading(); };
    // Starting up may still be changing the grid, and waiting here keeps that work out of the
    // first count.
    EXPECT_TRUE(reg.waitUntil(free));
    // tapCell takes a place in the grid rather than a product id, so the place of bulk-00000 is
    // looked up first. The loop stops as soon as it is found; -1 means it is not there.
    int tapped = -1;
    for (int i = 0; i < model.cells().size() && tapped < 0; ++i)
        if (model.cells()[i].toMap().value(QStringLiteral("productId")) == QStringLiteral("bulk-00000"))
            tapped = i;
    EXPECT_GE(tapped, 0);
    CostsOfASale costs;
    {
        // The counter starts just before the tap, so the search above, which reads the cells many
        // times, falls outside the measurement.
        const GridWorkCount counting(model);
        model.tapCell(tapped);
        EXPECT_TRUE(reg.waitUntil([&] { return state.receiptLines().size() == 1 && free(); }));
        costs.tap = counting.work();
    }
    {
        const GridWorkCount counting(model);
        // Opening the checkout and paying are measured as one action, with the counter running
        // across both waits.
        page._guardedOpenCheckout();
        EXPECT_TRUE(
            reg.waitUntil([&] { return page.checkoutPanelOpen() && state.isCheckoutOpen() && free(); }));
        // "Contant" with nothing typed: the amount due; the result ends at once here.
        checkout.chooseMethod(QStringLiteral("cash"), QStringLiteral("manual"), QStringLiteral("cash"));
        // An empty receipt and a closed checkout together show that the sale has ended, rather
        // than only been sent off.
        EXPECT_TRUE(reg.waitUntil(
            [&] { return state.receiptLines().isEmpty() && !state.isCheckoutOpen() && free(); }));
        costs.sale = counting.work();
    }
    {
        const GridWorkCount counting(model);
        // The report concerns bulk-00001, not the article just sold, so its badge cannot be
        // mistaken for an effect of the sale. An empty result means that no error came back.
        EXPECT_EQ(QCoro::waitFor(reg.session->voorraadStanden().meld(QStringLiteral("bulk-00001"),
                                                                     ProductAvailabilityStatus::soldOut)),
                  std::nullopt);
        EXPECT_TRUE(reg.waitUntil(free));
        costs.stockReport = counting.work();
    }
    // Confirms that the report reached its tile, so a low count cannot come from a change that
    // went unnoticed.
    EXPECT_TRUE(cellOf(model, QStringLiteral("bulk-00001")).value(QStringLiteral("soldOut")).toBool());
    return costs;
}

// A tap, a sale and a stock report cost the grid the same with 30 articles as with 3 000: the tap and the
// sale build no tile and change no place, the stock report changes the one place of its article.
TEST(PosProductPanelModelTest, ATapASaleAndAStockReportCostTheSameWhateverTheCatalogue) {
    const CostsOfASale few = costsOfASale(10);
    // A default GridWork has zero in each field, so this demands no signal, no reset and no tile
    // built.
    EXPECT_EQ(few.tap, GridWork{});
    EXPECT_EQ(few.sale, GridWork{});
    // The fields left out stay 0: the list is not reset, and no row is added or removed.
    EXPECT_EQ(few.stockReport, (GridWork{.tilesBuilt = 1, .cellsChanged = 1, .rowsChanged = 1}));
    const CostsOfASale many = costsOfASale(2980);
    // Equality is the point here, not a time limit: 100 times as many articles must give exactly
    // the same counters, which holds on a slow machine as well as a fast one.
    EXPECT_EQ(many, few);
}

TEST(PosProductPanelModelTest, RevenueGroupsWithAllTheFreeGridAndStockBadges) {
    SalesRegister reg;
    reg.signIn();
    reg.initialize();
    PosShellPageState page(*reg.session, false);
    PosProductPanelModel model;
    model.setGridWidth(800);
    model.setGridHeight(500);
    model.setPage(&page);

    // omzetgroepen: "Alle" leads and is selected while nothing is; every product is shown.
    ASSERT_FALSE(model.compact());
    EXPECT_EQ(field(model.mainTabs(), "objectName").first(), QStringLiteral("category-chip-all"));
    EXPECT_EQ(field(model.mainTabs(), "label").first(), QStringLiteral("Alle"));
    EXPECT_TRUE(model.mainTabs().first().toMap().value(QStringLiteral("selected")).toBool());
    EXPECT_TRUE(field(model.mainTabs(), "objectName").contains(QStringLiteral("category-chip-rev-drinks")));
    EXPECT_TRUE(model.subTabs().isEmpty());
    // 20 products in 6 columns: 4 rows fit in 500, no scrolling, 24 places of which 4 are empty.
    EXPECT_EQ(model.columns(), 6);
    // Four rows have three gaps of 6 between them, so each is (500 - 18) / 4 = 120.5 high.
    EXPECT_DOUBLE_EQ(model.rowHeight(), (500 - 18) / 4.0);
    EXPECT_FALSE(model.scrolls());
    EXPECT_EQ(model.cells().size(), 24);
    // Empty places are cells too, so counting products means counting by kind; the size of the
    // list gives 24, not 20.
    EXPECT_EQ(field(model.cells(), "kind").count(QStringLiteral("empty")), 4);
    EXPECT_EQ(cellOf(model, QStringLiteral("prod-cola")).value(QStringLiteral("priceText")).toString(),
              QStringLiteral("€ 3,25"));
    EXPECT_FALSE(cellOf(model, QStringLiteral("prod-cola")).value(QStringLiteral("hasStock")).toBool());

    model.selectCategory(QStringLiteral("rev-drinks"));
    // The selection passes through the controller and settles later, so the cells are read only
    // after its state has changed.
    ASSERT_TRUE(
        reg.waitUntil([&] { return reg.controller().state().selectedProductCategoryId() == "rev-drinks"; }));
    EXPECT_EQ(field(model.cells(), "kind").count(QStringLiteral("tile")),
              reg.controller().state().visibleProducts().size());
    EXPECT_FALSE(model.mainTabs().first().toMap().value(QStringLiteral("selected")).toBool());

    // Stock reports show as badges: sold out without price, low with the count beside the price.
    VoorraadStanden& standen = reg.session->voorraadStanden();
    ASSERT_EQ(QCoro::waitFor(standen.meld(QStringLiteral("prod-cola"), ProductAvailabilityStatus::soldOut)),
              std::nullopt);
    // The 3 is the remaining count, which comes back in the label below as "Nog 3".
    ASSERT_EQ(QCoro::waitFor(standen.meld(QStringLiteral("prod-sinas"), ProductAvailabilityStatus::low, 3)),
              std::nullopt);
    const QVariantMap cola = cellOf(model, QStringLiteral("prod-cola"));
    EXPECT_TRUE(cola.value(QStringLiteral("soldOut")).toBool());
    EXPECT_FALSE(cola.value(QStringLiteral("hasPrice")).toBool());
    EXPECT_EQ(cola.value(QStringLiteral("stockLabel")).toString(), QStringLiteral("Uitverkocht"));
    const QVariantMap sinas = cellOf(model, QStringLiteral("prod-sinas"));
    EXPECT_EQ(sinas.value(QStringLiteral("stockLabel")).toString(), QStringLiteral("Nog 3"));
    EXPECT_TRUE(sinas.value(QStringLiteral("hasPrice")).toBool());
    // Water has no report, which shows that the two reports touched only their own products.
    EXPECT_FALSE(cellOf(model, QStringLiteral("prod-water")).value(QStringLiteral("hasStock")).toBool());

    // "Alle" clears the selection.
    model.selectCategory(QString());
    ASSERT_TRUE(reg.waitUntil([&] { return reg.controller().state().visibleProducts().size() == 20; }));
    EXPECT_FALSE(reg.controller().state().selectedProductCategoryId());
    EXPECT_EQ(field(model.cells(), "kind").count(QStringLiteral("tile")), 20);
}

TEST(PosProductPanelModelTest, CompactRailAndTheManualGrid) {
    SalesRegister reg;
    // The mode, the grid and the sub-categories are all stored before sign-in, so the register
    // meets them on its first load.
    useScreenCategories(reg);
    storeFrisdrankGrid(reg);
    splitDiversen(reg);
    reg.signIn();
    reg.initialize();
    PosShellPageState page(*reg.session, false);
    PosProductPanelModel model;
    model.setGridWidth(600);
    model.setGridHeight(400);
    model.setPage(&page);
    // Frisdrank is selected from the start in this category mode. The stored grid belongs to it,
    // so the checks below make no sense with another tab.
    ASSERT_EQ(reg.controller().state().selectedProductCategoryId(), std::optional<QString>("cat-frisdrank"));

    // The manual grid: its own columns and rows, the empty slot, the modifier tile at its free price.
    ASSERT_TRUE(model.manualForm());
    EXPECT_EQ(model.columns(), 3);
    // Row by row: Sinas, the place without a slot, Cola, then Tapbier and two places left over.
    // The two rows of 3 columns come from the layout, not from the number of products.
    EXPECT_EQ(field(model.cells(), "kind"), (QStringList{"tile", "empty", "tile", "tile", "empty", "empty"}));
    const QVariantMap cola = cellOf(model, QStringLiteral("prod-cola"));
    EXPECT_TRUE(cola.value(QStringLiteral("isModifier")).toBool());
    // Cola costs € 3,25 as a sale tile; the free mode of its slot replaces that by zero.
    EXPECT_EQ(cola.value(QStringLiteral("priceText")).toString(), QStringLiteral("€ 0,00"));
    EXPECT_EQ(cola.value(QStringLiteral("background")).value<QColor>(), QColor(0xFFFDE047u));
    EXPECT_EQ(cola.value(QStringLiteral("objectName")).toString(), QStringLiteral("add-product-prod-cola"));

    // Compact: no rows, a rail of main tabs without "Alle" in this category mode.
    reg.controller().setLayoutMode(PosLayoutMode::compact);
    // The layout mode is set on the controller, and the model follows it through the page.
    ASSERT_TRUE(reg.waitUntil([&] { return model.compact(); }));
    EXPECT_TRUE(model.mainTabs().isEmpty());
    EXPECT_EQ(field(model.railEntries(), "objectName").first(),
              QStringLiteral("category-chip-cat-frisdrank"));
    EXPECT_TRUE(model.railEntries().first().toMap().value(QStringLiteral("selected")).toBool());
    // A main tab is 50 high in the rail and a sub-tab, checked further down, 44.
    EXPECT_EQ(model.railEntries().first().toMap().value(QStringLiteral("height")).toDouble(), 50);

    // The sub-tabs follow their main tab in the rail; an empty category shows only the notice.
    model.selectCategory(QStringLiteral("sub-leeg"));
    ASSERT_TRUE(reg.waitUntil([&] { return model.showEmptyText(); }));
    EXPECT_EQ(model.emptyText(), QStringLiteral("Geen producten voor deze filter."));
    // A register without any article says where to add them.
    EXPECT_EQ(PosProductPanelModel::emptyTextFor(true),
              QStringLiteral("Nog geen artikelen op deze kassa. Voeg ze toe in het beheer onder "
                             "\u201CArtikel beheer\u201D."));
    EXPECT_TRUE(model.cells().isEmpty());
    const QStringList labels = field(model.railEntries(), "label");
    const qsizetype diversen = labels.indexOf(QStringLiteral("Diversen"));
    // A label that is not found gives -1, and the slice below would then start at the first entry;
    // the test has to stop before that.
    ASSERT_GE(diversen, 0);
    // Diversen comes back as its own first sub-tab, because it still has a product of its own. The
    // slice runs to the end of the rail, so this also shows that no main tab follows.
    EXPECT_EQ(labels.mid(diversen + 1),
              (QStringList{QStringLiteral("\u203A Diversen"), QStringLiteral("\u203A Bier"),
                           QStringLiteral("\u203A Wijn"), QStringLiteral("\u203A Alcoholvrij")}));
    EXPECT_EQ(model.railEntries().last().toMap().value(QStringLiteral("height")).toDouble(), 44);
    EXPECT_TRUE(model.railEntries().last().toMap().value(QStringLiteral("selected")).toBool());
}

// Loads one component of the sales page over `page` (the product panel by default).
bool load(
    QmlScreenHarness& screen, PosShellPageState& page,
    const char* component = "PosProductPanel { page: thePage; anchors.fill: parent; anchors.margins: 8 }") {
    const QByteArray source = QByteArrayLiteral("import QtQuick\nimport Venquil.Sales\n"
                                                "Item { required property PosShellPageState thePage; ") +
                              component + " }";
    return screen.loadInline(source, {{"thePage", QVariant::fromValue(&page)}});
}

TEST(PosProductPanelScreen, TabsAndTilesRingUpAProduct) {
    // Without a display the test is skipped rather than failed; this check comes before any
    // register or window is made.
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP();
    SalesRegister reg;
    useScreenCategories(reg);
    storeFrisdrankGrid(reg);
    reg.signIn();
    reg.initialize();
    // The report comes before the screen exists, so the badge checked below has to come from the
    // stored state and not from a change signal.
    ASSERT_EQ(QCoro::waitFor(reg.session->voorraadStanden().meld(QStringLiteral("prod-bier"),
                                                                 ProductAvailabilityStatus::low, 2)),
              std::nullopt);
    PosShellPageState page(*reg.session, false);
    QmlScreenHarness screen(QSize(900, 560));
    ASSERT_TRUE(load(screen, page)) << screen.errors().toStdString();
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.find(QStringLiteral("add-product-prod-sinas")) != nullptr; }));
    EXPECT_TRUE(screen.isShown(QStringLiteral("category-tabs-scroll")));
    EXPECT_TRUE(screen.isShown(QStringLiteral("voorraad-prod-bier")));
    screen.saveScreenshot(QStringLiteral("product_panel_manual_grid"));

    // A tab without a grid: the free grid of its products.
    ASSERT_TRUE(screen.click(QStringLiteral("category-chip-cat-lunch")));
    // The arrival of a Lunch tile is the sign that the grid has switched. Only after that does the
    // missing Sinas tile prove that the old tiles are gone.
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.find(QStringLiteral("add-product-prod-tosti")) != nullptr; }));
    EXPECT_EQ(screen.find(QStringLiteral("add-product-prod-sinas")), nullptr);
    screen.saveScreenshot(QStringLiteral("product_panel_free_grid"));

    // A tile rings the product up.
    ASSERT_TRUE(screen.click(QStringLiteral("add-product-prod-tosti")));
    ASSERT_TRUE(reg.waitUntil([&] { return !reg.controller().state().receiptLines().isEmpty(); }));
    EXPECT_EQ(reg.controller().state().receiptLines().first().name, QStringLiteral("Tosti Ham/Kaas"));
}

TEST(PosProductPanelScreen, SubTabsTheCompactRailAndSoldOutTiles) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP();
    SalesRegister reg;
    useScreenCategories(reg);
    // No manual grid is stored here, so the tabs show the free grid of their products.
    splitDiversen(reg);
    reg.signIn();
    reg.initialize();
    ASSERT_EQ(QCoro::waitFor(reg.session->voorraadStanden().meld(QStringLiteral("prod-bier"),
                                                                 ProductAvailabilityStatus::soldOut)),
              std::nullopt);
    PosShellPageState page(*reg.session, false);
    QmlScreenHarness screen(QSize(900, 560));
    ASSERT_TRUE(load(screen, page)) << screen.errors().toStdString();

    // Diversen has products of its own: its row is Diversen, Bier, Wijn and tapping it keeps it selected.
    ASSERT_TRUE(screen.click(QStringLiteral("category-chip-cat-diversen")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("category-subchip-sub-wijn")); }));
    EXPECT_EQ(reg.controller().state().selectedProductCategoryId(), std::optional<QString>("cat-diversen"));
    EXPECT_TRUE(screen.isShown(QStringLiteral("category-subtabs-scroll")));
    EXPECT_TRUE(screen.isShown(QStringLiteral("category-subchip-cat-diversen")));
    // The beer was reported sold out before the page was made, so its dimmed overlay is expected
    // as soon as this sub-tab shows its tile.
    ASSERT_TRUE(screen.click(QStringLiteral("category-subchip-sub-bier")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("voorraad-gedimd-prod-bier")); }));
    screen.saveScreenshot(QStringLiteral("product_panel_subtabs_sold_out"));

    // The sold-out tile stays tappable: the tap goes to the product tap, whose stock check decides.
    EXPECT_TRUE(screen.isShown(QStringLiteral("add-product-prod-bier")));

    // Compact: the rail with the sub-tabs under the main tab of the selection.
    reg.controller().setLayoutMode(PosLayoutMode::compact);
    // Beer is still selected when the mode changes, which is why the rail opens with the sub-tabs
    // of Diversen visible.
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("category-rail-scroll")); }));
    EXPECT_FALSE(screen.isShown(QStringLiteral("category-tabs-scroll")));
    EXPECT_TRUE(screen.isShown(QStringLiteral("category-subchip-sub-wijn")));
    // The narrow window gives the screenshot the shape of a compact register; settling first lets
    // the new size take effect in the picture.
    screen.view().resize(420, 700);
    screen.settle();
    screen.saveScreenshot(QStringLiteral("product_panel_compact_rail"));
    ASSERT_TRUE(screen.click(QStringLiteral("category-chip-cat-lunch")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("add-product-prod-soep")); }));
    // Lunch has become the selection, so the sub-tabs of Diversen fold away.
    EXPECT_FALSE(screen.isShown(QStringLiteral("category-subchip-sub-wijn")));
}

// The product tiles on the screen by product id.
void collectTiles(QQuickItem* item, QMap<QString, QPointer<QQuickItem>>& tiles) {
    const QString prefix = QStringLiteral("add-product-");
    if (item->objectName().startsWith(prefix))
        tiles.insert(item->objectName().mid(prefix.size()), item);
    for (QQuickItem* child : item->childItems())
        collectTiles(child, tiles);
}

// With 3 000 articles in "Alle" the screen holds the tiles in view (and a screen's worth around them), not
// one per article; a tap, a sale and a stock report keep every tile item, the report redrawing its own.
TEST(PosProductPanelScreen, ThousandsOfArticlesKeepTheirTilesThroughATapASaleAndAStockReport) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP();
    SalesRegister reg(QStringLiteral("device-1"), [](AppDatabase& d) { addArticles(d, 2980); });
    reg.signIn();
    reg.initialize();
    PosShellPageState page(*reg.session, false);
    QmlScreenHarness screen(QSize(1280, 720));
    ASSERT_TRUE(load(screen, page)) << screen.errors().toStdString();
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("add-product-bulk-00001")); }));
    screen.settle();
    QMap<QString, QPointer<QQuickItem>> tiles;
    collectTiles(screen.root(), tiles);
    // The catalogue has 3000 articles, so a bound of 300 fails clearly if a tile is made for each,
    // and still leaves room for the buffer around the view.
    EXPECT_LT(tiles.size(), 300);
    ASSERT_TRUE(tiles.contains(QStringLiteral("bulk-00001")));
    PosShellController& c = reg.controller();
    const auto free = [&] { return !c.state().isBusy() && !c.state().isLoading(); };

    ASSERT_TRUE(screen.click(QStringLiteral("add-product-bulk-00000")));
    // The receipt has to be complete before the checkout opens, as the sale pays for this line.
    ASSERT_TRUE(reg.waitUntil([&] { return c.state().receiptLines().size() == 1 && free(); }));
    // The sale is driven through the controller, as only its effect on the tiles matters here and
    // no checkout panel is loaded.
    QCoro::waitFor(c.openCheckout(std::nullopt));
    QCoro::waitFor(c.selectCheckoutMethodAndProcess(QStringLiteral("cash"), QStringLiteral("cash"),
                                                    QStringLiteral("manual")));
    ASSERT_TRUE(reg.waitUntil([&] { return c.state().receiptLines().isEmpty() && free(); }));
    ASSERT_EQ(QCoro::waitFor(reg.session->voorraadStanden().meld(QStringLiteral("bulk-00001"),
                                                                 ProductAvailabilityStatus::soldOut)),
              std::nullopt);
    // The dimmed overlay shows that the report has been drawn, so the tiles are compared after the
    // last change and not halfway through it.
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("voorraad-gedimd-bulk-00001")); }));
    screen.settle();

    // A rebuilt grid would look the same but would have destroyed the old items, leaving null
    // pointers in the map.
    const auto gone =
        std::count_if(tiles.begin(), tiles.end(), [](const auto& tile) { return tile.isNull(); });
    EXPECT_EQ(gone, 0);
    // The same item still carries this article, so the tile was redrawn in place and not replaced
    // by a new one.
    EXPECT_EQ(screen.find(QStringLiteral("add-product-bulk-00001")),
              tiles.value(QStringLiteral("bulk-00001")));
    screen.saveScreenshot(QStringLiteral("product_panel_3000_articles"));
    EXPECT_TRUE(screen.errors().isEmpty()) << screen.errors().toStdString();
}

TEST(PosProductPanelScreen, MultiplierKeysReachThePage) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP();
    SalesRegister reg;
    reg.signIn();
    reg.initialize();
    PosShellPageState page(*reg.session, false);
    QmlScreenHarness screen(QSize(320, 260));
    // The keypad is loaded in place of the default product panel, over the same kind of page.
    ASSERT_TRUE(load(screen, page, "PosMultiplierKeypadPanel { page: thePage; anchors.fill: parent }"))
        << screen.errors().toStdString();
    for (const char* key :
         {"multiplier-key-7", "multiplier-key-0", "multiplier-key-clear", "multiplier-key-X"})
        EXPECT_TRUE(screen.isShown(QString::fromLatin1(key))) << key;
    screen.saveScreenshot(QStringLiteral("multiplier_keypad"));
    // The digit comes before the X: pressing 3 and then X leaves 3 waiting as the quantity.
    ASSERT_TRUE(screen.click(QStringLiteral("multiplier-key-3")));
    ASSERT_TRUE(screen.click(QStringLiteral("multiplier-key-X")));
    ASSERT_TRUE(reg.waitUntil([&] { return reg.controller().state().isMultiplyMode(); }));
    // The quantity is kept as the typed text, so it is compared with "3" and not with a number.
    EXPECT_EQ(reg.controller().state().pendingQuantity(), QStringLiteral("3"));
}

} // namespace pos_product_panel_test
