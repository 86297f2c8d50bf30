// The tab "Schermkoppeling" inside the real sales page of the example shop (real register database, real
// controller and grid command): a grid for Frisdrank made on a wide window, filled by dragging from the
// picker, a tile swapped by dragging, a cell cleared by a long press, a drop below the last row; each save
// stored as a whole grid and seen by the sales screen's grid. A grid holding a product twice is refused and
// nothing stored; a register that is not the master-data authority refuses every change.

#include "app/backoffice/products/article_management_controller.h"
#include "app/network/venquil_network_providers.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/sales_page_fixture.h"
#include "core/database/schema/menu_screen_tables.h"
#include "core/repositories/catalogue/pos_product_grid_layout_repository.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QQuickItem>
#include <QTest>

#include <map>

namespace product_grid_editor_screen_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::QmlScreenHarness;

// Mouse and keyboard events drive the back office page, and the outcome is read back from the
// database and from the sales controller. SetUp builds the signed-in register first and the page
// state on top of its session; open() then loads the page and brings the editor up. From there
// drag and dragFromPicker make the gestures, and storedAs and salesGridShows check where they
// ended. Results arrive some time after a gesture, so the tests poll for them and wait for
// headerReady before they go on where the header must be usable again.
const QByteArray kPageOnly = R"(import QtQuick
import Venquil.Sales
Item {
    required property PosShellPageState thePage
    PosBackofficePage { page: thePage; anchors.fill: parent }
})";

// The example shop's screen category Frisdrank.
QString frisdrank() {
    // The same id selects the category, finds its layout in the database and forms part of the
    // item names on the screen, so these must stay equal.
    return QStringLiteral("cat-frisdrank");
}

// The zero defaults also stand for "no layout found".
struct StoredGrid {
    qint64 columns = 0;
    qint64 rows = 0;
    // One entry per slot row, row by row: the product id, "" for an empty cell.
    QStringList products;
};

class ProductGridEditorScreenTest : public ::testing::Test {
protected:
    // The order matters: the page state takes a reference to the register's session, so it is made
    // last.
    void SetUp() override {
        // A skip here leaves both pointers null; GoogleTest then does not run the test body, so
        // nothing uses them.
        if (!QmlScreenHarness::guiAvailable())
            GTEST_SKIP() << "screen tests need a QGuiApplication";
        reg = std::make_unique<SalesRegister>();
        reg->signIn();
        // The settings are read, changed in one field and written back, so the other settings keep
        // their values.
        SystemLocationSettingsPatch settings = reg->session->settings().localSystemSettings();
        settings.posProductScreenCategoryMode = VenquilPosProductScreenCategoryMode::eigenSchermcategorieen;
        reg->session->settings().setLocalSystemSettings(settings);
        reg->initialize();
        // Blocks until the selection has finished, so each test starts with Frisdrank as the
        // category of the sales screen.
        QCoro::waitFor(reg->controller().setSelectedProductCategory(frisdrank()));
        page = std::make_unique<PosShellPageState>(*reg->session, false);
    }

    // The article page on "Schermkoppeling" with Frisdrank selected and its editor loaded.
    void open(QmlScreenHarness& screen, VenquilDeviceRole role = VenquilDeviceRole::hub) {
        // The role is set before the page loads, so the page comes up as a hub or a satellite from
        // the start.
        VenquilNetworkSettings settings;
        settings.deviceId = QStringLiteral("device-1");
        settings.role = role;
        reg->deps->networkProviders->setSettings(settings);
        // A failed ASSERT leaves only this helper, not the test that called it. Callers therefore
        // wrap open() in ASSERT_NO_FATAL_FAILURE to stop there.
        ASSERT_TRUE(
            screen.loadInline(kPageOnly, {{QStringLiteral("thePage"), QVariant::fromValue(page.get())}}))
            << screen.errors().toStdString();
        // Goes through the page's own navigation handler instead of tapping the drawer, so the
        // drawer's layout plays no part in these tests.
        page->_handleDrawerNavigation(QStringLiteral("artikelen"));
        ASSERT_TRUE(screen.waitFor(
            [&] { return screen.isShown(QStringLiteral("article-management-page-title")); }, 10000));
        ASSERT_TRUE(
            screen.waitFor([&] { return screen.isShown(QStringLiteral("admin-tab-schermkoppeling")); }));
        // On a narrow window the tab may lie beyond the right edge of the sideways tab bar.
        ASSERT_TRUE(screen.swipeIntoView(QStringLiteral("admin-tab-schermkoppeling")));
        ASSERT_TRUE(screen.click(QStringLiteral("admin-tab-schermkoppeling")));
        const QString card = QStringLiteral("schermkoppeling-card-") + frisdrank();
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(card); }, 10000));
        // The card's title: its middle holds the parent choice, which takes the tap itself.
        ASSERT_TRUE(screen.click(QStringLiteral("schermkoppeling-card-title-") + frisdrank()));
        ASSERT_TRUE(screen.waitFor([&] { return headerReady(screen); }, 10000));
    }

    // True once one of the two header buttons is both shown and enabled. Either will do, so the
    // same check works before a grid exists and after one has been made. A button that is shown
    // but disabled counts as not ready.
    bool headerReady(QmlScreenHarness& screen) {
        for (const char* name : {"pos-grid-create-button", "pos-grid-clear-button"})
            if (screen.isShown(QString::fromLatin1(name)) &&
                screen.property(QString::fromLatin1(name), "enabled").toBool())
                return true;
        return false;
    }

    // EXPECT is used because ASSERT cannot stand in a function that returns a value. A missing
    // item is recorded as a failure and gives the point (0, 0), so the null item is not read.
    QPoint centre(QmlScreenHarness& screen, const QString& name) {
        QQuickItem* item = screen.find(name);
        EXPECT_NE(item, nullptr) << name.toStdString();
        return item ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint() : QPoint();
    }

    // Presses on `from`, holds for `holdMs`, moves to `to` in small steps, runs `midway`, releases.
    void drag(QmlScreenHarness& screen, const QString& from, const QString& to, int holdMs = 0,
              const std::function<void()>& midway = {}) {
        // Lets the layout come to rest first, since the positions are read once and not followed
        // during the drag.
        screen.settle();
        QWindow* window = &screen.view();
        const QPoint a = centre(screen, from);
        const QPoint b = centre(screen, to);
        QTest::mousePress(window, Qt::LeftButton, {}, a);
        // qWait keeps handling events while it waits, so a hold timer in the page can fire; a
        // plain sleep would block it.
        if (holdMs > 0)
            QTest::qWait(holdMs);
        const int steps = 12;
        // The item under the pointer sees a series of moves, as with a real drag, instead of one
        // jump. Over a distance of 120 the steps are 10 apart, and step 12 lands exactly on the
        // target.
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(window, a + (b - a) * i / steps, 10);
        // The button is still down and the pointer is on the target here, so the callback can look
        // at the state in the middle of a drag.
        if (midway)
            midway();
        QTest::mouseRelease(window, Qt::LeftButton, {}, b, 10);
    }

    // Finds one product in the picker by its sku and drags it onto a cell; the tile colour is left open.
    void dragFromPicker(QmlScreenHarness& screen, const QString& sku, const QString& productId, int row,
                        int column, const std::function<void()>& midway = {}) {
        QQuickItem* search = screen.find(QStringLiteral("pos-grid-picker-search"));
        ASSERT_NE(search, nullptr);
        // Empties the field first, so a query left by an earlier drag does not mix with this one.
        search->setProperty("text", QString());
        // The tap that focuses the field may land while the last dialog's overlay fades: tap again then
        // (typeText types only once the field has the focus).
        ASSERT_TRUE(
            screen.waitFor([&] { return screen.typeText(QStringLiteral("pos-grid-picker-search"), sku); }));
        // The search goes by sku but the item is named by product id, so its appearance shows that
        // the search found the right product.
        const QString item = QStringLiteral("pos-grid-picker-item-") + productId;
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(item); })) << productId.toStdString();
        // An item of the picker is dragged at once, without the hold that a tile in the grid
        // needs.
        drag(screen, item, cell(row, column), 0, midway);
        // The drop opens the colour palette. Cancelling it declines only the colour: the product
        // is still placed and saved.
        ASSERT_TRUE(
            screen.waitFor([&] { return screen.isShown(QStringLiteral("color-palette-annuleren")); }));
        ASSERT_TRUE(screen.click(QStringLiteral("color-palette-annuleren")));
        // Closed before the next tap: a tap on a closing dialog's overlay reaches nothing.
        ASSERT_TRUE(
            screen.waitFor([&] { return !screen.isShown(QStringLiteral("color-palette-annuleren")); }));
        // The button can be gone while its dialog is still closing, so the dialog itself is
        // checked too. It may also have been removed altogether, which counts as closed.
        ASSERT_TRUE(screen.waitFor([&] {
            QObject* dialog = screen.findObject(QStringLiteral("venquil-color-palette-dialog"));
            return !dialog || !dialog->property("visible").toBool();
        }));
    }

    // Row first, then column, both counted from 0: cell(3, 7) is "pos-grid-cell-3-7".
    static QString cell(int row, int column) {
        return QStringLiteral("pos-grid-cell-%1-%2").arg(row).arg(column);
    }

    // Reads the grid afresh on each call and blocks until the database has answered, so it can be
    // polled.
    StoredGrid stored() {
        return reg->deps->database
            .run([](AppDatabase& d) {
                PosProductGridLayoutRepository layouts(d);
                StoredGrid grid;
                // Looks only for the wide format of this category. A grid made on a narrow window
                // is stored for another format and is not found here.
                const auto layout =
                    layouts.findActiveLayout(venquil::testing::kSalesTenant, venquil::testing::kSalesLocation,
                                             QStringLiteral("wide_16_9"), frisdrank(), std::nullopt);
                if (!layout)
                    return grid;
                grid.columns = layout->columns;
                grid.rows = layout->rows;
                // A slot without a product still adds an entry, so the position in the list stays
                // row × columns + column.
                for (const PosProductGridSlotEntry& slot : layouts.listSlotsForLayout(layout->id))
                    grid.products << slot.productId.value_or(QString());
                return grid;
            })
            .result();
    }

    // The whole stored grid: rows × columns slots, the given products at their places, the rest empty.
    bool storedAs(qint64 rows, const std::map<int, QString>& products) {
        // The keys of the map are flat positions in a grid of eight columns: 31 is row 3, column
        // 7, and 32 is row 4, column 0. An empty map asks for a stored grid of empty slots, not
        // for the absence of a grid, which would fail on the column count.
        const StoredGrid grid = stored();
        if (grid.columns != 8 || grid.rows != rows || grid.products.size() != rows * 8)
            return false;
        for (int i = 0; i < grid.products.size(); ++i) {
            // A place that is not in the map must be empty, so a product left behind after a move
            // or a clear fails the check as well.
            const auto want = products.find(i);
            if (grid.products[i] != (want == products.end() ? QString() : want->second))
                return false;
        }
        return true;
    }

    // The sales screen's manual grid of Frisdrank shows the products at these places.
    bool salesGridShows(const std::map<int, QString>& products) {
        // Reads the sales controller that has been running since SetUp, not the editor, so this
        // holds only once the change has reached the sales screen.
        const PosShellState& state = reg->controller().state();
        if (!state.useManualProductGrid())
            return false;
        const QList<PosProductGridCellView>& cells = state.productGridCells();
        for (int i = 0; i < cells.size(); ++i) {
            const auto want = products.find(i);
            const QString shown = cells[i].product ? cells[i].product->id : QString();
            if (shown != (want == products.end() ? QString() : want->second))
                return false;
        }
        // Without cells the loop compares nothing, so an empty list has to be turned down here.
        return !cells.isEmpty();
    }

    // Members are destroyed in reverse order. With the register declared first, the page goes
    // before the session it refers to.
    std::unique_ptr<SalesRegister> reg;
    std::unique_ptr<PosShellPageState> page;
};

TEST_F(ProductGridEditorScreenTest, AGridIsMadeFilledSwappedClearedAndGrownOneSaveAtATime) {
    QmlScreenHarness screen(QSize(1600, 1000));
    ASSERT_NO_FATAL_FAILURE(open(screen));
    // On a wide window the offered grid is eight columns by four rows, the shape that storedAs
    // counts with.
    ASSERT_EQ(screen.property(QStringLiteral("pos-grid-create-button"), "text").toString(),
              QStringLiteral("\u25A6  Maak raster (8\u00D74)"));
    EXPECT_TRUE(screen.isShown(QStringLiteral("pos-grid-no-layout")));

    ASSERT_TRUE(screen.click(QStringLiteral("pos-grid-create-button")));
    // Creating already saves: 4 × 8 = 32 empty slots are stored before any product is placed.
    ASSERT_TRUE(screen.waitFor([&] { return storedAs(4, {}); }));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(cell(0, 0)); }));
    EXPECT_EQ(screen.property(QStringLiteral("pos-grid-notice"), "text").toString(),
              QStringLiteral("Leeg raster opgeslagen."));

    const QString cola = QStringLiteral("prod-cola");
    const QString sinas = QStringLiteral("prod-sinas");
    const QString water = QStringLiteral("prod-water");
    dragFromPicker(screen, QStringLiteral("FRIS-001"), cola, 0, 0);
    ASSERT_TRUE(screen.waitFor([&] { return storedAs(4, {{0, cola}}); }));
    // The stored grid and the sales screen are awaited separately, because the save can be in the
    // database before the sales state shows it.
    ASSERT_TRUE(screen.waitFor([&] { return salesGridShows({{0, cola}}); }));

    dragFromPicker(screen, QStringLiteral("FRIS-003"), sinas, 0, 1, [&] {
        // The last move has to be worked through before the drag card and the hovered cell can be
        // checked; the button is still down at this point.
        screen.settle();
        EXPECT_TRUE(screen.isShown(QStringLiteral("pos-grid-drag-card")));
        EXPECT_TRUE(screen.property(cell(0, 1), "hovered").toBool());
        screen.saveScreenshot(QStringLiteral("pos-grid-editor-drag-wide"));
    });
    ASSERT_TRUE(screen.waitFor([&] { return storedAs(4, {{0, cola}, {1, sinas}}); }));
    ASSERT_TRUE(screen.waitFor([&] { return salesGridShows({{0, cola}, {1, sinas}}); }));
    // The next gesture starts only when the header is usable again after the save.
    ASSERT_TRUE(screen.waitFor([&] { return headerReady(screen); }));
    EXPECT_EQ(screen.property(QStringLiteral("pos-grid-cell-label-0-1"), "text").toString(),
              QStringLiteral("Sinas 25cl"));

    // Held for 300 ms and moved: the tiles trade places, nothing is cleared.
    drag(screen, cell(0, 0), cell(0, 1), 450);
    // Positions 0 and 1 have changed places. The hold of 450 ms is past the 300 ms limit, and it
    // is the move after it that makes this a swap and not a clear.
    ASSERT_TRUE(screen.waitFor([&] { return storedAs(4, {{0, sinas}, {1, cola}}); }));
    ASSERT_TRUE(screen.waitFor([&] { return salesGridShows({{0, sinas}, {1, cola}}); }));
    ASSERT_TRUE(screen.waitFor([&] { return headerReady(screen); }));

    // Held and released without moving: the cell is cleared.
    screen.settle();
    const QPoint at = centre(screen, cell(0, 1));
    QTest::mousePress(&screen.view(), Qt::LeftButton, {}, at);
    // The same hold as for the swap, but the pointer stays where it is until the release.
    QTest::qWait(450);
    QTest::mouseRelease(&screen.view(), Qt::LeftButton, {}, at);
    // Only the pressed cell is emptied; the tile at position 0 stays.
    ASSERT_TRUE(screen.waitFor([&] { return storedAs(4, {{0, sinas}}); }));
    ASSERT_TRUE(screen.waitFor([&] { return salesGridShows({{0, sinas}}); }));
    EXPECT_EQ(screen.property(QStringLiteral("pos-grid-notice"), "text").toString(),
              QStringLiteral("Cel geleegd."));
    ASSERT_TRUE(screen.waitFor([&] { return headerReady(screen); }));

    // A product in the last row shows one row more; a drop there makes the grid one row longer.
    dragFromPicker(screen, QStringLiteral("FRIS-004"), water, 3, 7);
    // Position 31 is 3 × 8 + 7, the last cell of the last row. Four rows are still stored: the
    // fifth one on the screen is not saved until something is dropped in it.
    ASSERT_TRUE(screen.waitFor([&] { return storedAs(4, {{0, sinas}, {31, water}}); }));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(cell(4, 0)); }));
    dragFromPicker(screen, QStringLiteral("FRIS-001"), cola, 4, 0);
    // The drop at row 4, column 0 is position 4 × 8 = 32, and the stored grid now has five rows,
    // 40 slots.
    ASSERT_TRUE(screen.waitFor([&] { return storedAs(5, {{0, sinas}, {31, water}, {32, cola}}); }));
    ASSERT_TRUE(screen.waitFor([&] { return salesGridShows({{0, sinas}, {31, water}, {32, cola}}); }));
    // The fifth row is now the last one and holds a product, so the screen shows a sixth.
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(cell(5, 0)); }));
    screen.saveScreenshot(QStringLiteral("pos-grid-editor-wide"));
}

TEST_F(ProductGridEditorScreenTest, AProductInTwoCellsIsRefusedAndNothingStored) {
    const QDateTime at = QDateTime::currentDateTimeUtc();
    // Written straight into the tables, because the editor's own check would refuse to save such a
    // grid.
    const schema::PosProductGridLayout layout{.id = QStringLiteral("grid-twice"),
                                              .tenantId = venquil::testing::kSalesTenant,
                                              .locationId = venquil::testing::kSalesLocation,
                                              .categoryId = frisdrank(),
                                              .viewportProfile = QStringLiteral("wide_16_9"),
                                              .columns = 8,
                                              .rows = 4,
                                              .createdAt = at,
                                              .updatedAt = at};
    reg->deps->database
        .run([layout, at](AppDatabase& d) {
            // The layout goes in before its slots, which refer to it by id.
            schema::posProductGridLayoutsTable().insert(d.connection(), layout);
            // Only two of the 32 places get a slot, both with the same product. The short list
            // later helps to show whether anything was written.
            for (int column : {0, 1})
                schema::posProductGridSlotsTable().insert(
                    d.connection(), schema::PosProductGridSlot{QStringLiteral("twice-%1").arg(column),
                                                               layout.id,
                                                               0,
                                                               column,
                                                               QStringLiteral("prod-cola"),
                                                               std::nullopt,
                                                               QStringLiteral("sale_product"),
                                                               {},
                                                               {},
                                                               at,
                                                               at});
        })
        .waitForFinished();
    // Goes through the same lookup as the checks in the other tests, so two products here also
    // prove that the inserted layout is found as the active one.
    const StoredGrid before = stored();
    ASSERT_EQ(before.products.size(), 2);

    QmlScreenHarness screen(QSize(1600, 1000));
    ASSERT_NO_FATAL_FAILURE(open(screen));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(cell(0, 1)); }));
    // Moving one of the two tiles to an empty cell does not remove the duplicate: the product
    // would then stand at (0, 0) and (2, 2), so the save is refused.
    drag(screen, cell(0, 1), cell(2, 2), 450);
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("pos-grid-notice"), "text",
                                       QStringLiteral("Een product mag maar één cel vullen. Haal het eerst "
                                                      "elders weg.")));
    // Gives a late write the chance to show up before the grid is read again.
    screen.settle();
    const StoredGrid after = stored();
    // A save writes the whole grid, which would turn the two entries into 32, so even a save with
    // the same products would be noticed.
    EXPECT_EQ(after.products, before.products);
    EXPECT_EQ(after.rows, 4);
}

TEST_F(ProductGridEditorScreenTest, AReplicaRefusesEveryChangeAndWritesNothing) {
    QmlScreenHarness screen(QSize(1600, 1000));
    // A satellite can still open the editor and see the buttons; the refusal comes when a change
    // is tried.
    ASSERT_NO_FATAL_FAILURE(open(screen, VenquilDeviceRole::satellite));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("masterdata-replica-banner")); }));
    const QString refused =
        QStringLiteral("Wijzigingen kunnen alleen worden uitgevoerd op de hoofdkassa of in online beheer.");

    ASSERT_TRUE(screen.click(QStringLiteral("pos-grid-create-button")));
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("pos-grid-notice"), "text", refused));
    screen.settle();
    // No products means that no layout was found, since even an empty grid would have stored its
    // slots.
    EXPECT_TRUE(stored().products.isEmpty());

    // Which arrow can be tapped depends on where the category stands in the list. The second is
    // tried only if the first tap fails, and either one must lead to the refusal.
    ASSERT_TRUE(screen.click(QStringLiteral("schermkoppeling-up-cat-frisdrank")) ||
                screen.click(QStringLiteral("schermkoppeling-down-cat-frisdrank")));
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("schermkoppeling-notice"), "text", refused));
    ASSERT_TRUE(screen.click(QStringLiteral("schermkoppeling-new-category")));
    screen.settle();
    // The refusal comes before the dialog is made, so the user does not fill in a form that cannot
    // be saved.
    EXPECT_EQ(screen.findObject(QStringLiteral("schermkoppeling-new-dialog")), nullptr);
    // The refusal is shown in the notices of the tab and is not kept as an error in the
    // controller's state.
    EXPECT_FALSE(reg->session->articleManagementController().state().errorMessage.has_value());
}

TEST_F(ProductGridEditorScreenTest, NarrowWindowShowsTheEditorAloneWithADragUnderWay) {
    // The width decides the format, so this test works on a different layout from the wide ones.
    QmlScreenHarness screen(QSize(480, 1000));
    ASSERT_NO_FATAL_FAILURE(open(screen));
    // Below 700 wide the sales screen is compact: the phone format, 3 × 7.
    ASSERT_EQ(screen.property(QStringLiteral("pos-grid-create-button"), "text").toString(),
              QStringLiteral("\u25A6  Maak raster (3\u00D77)"));
    ASSERT_TRUE(screen.click(QStringLiteral("pos-grid-create-button")));
    // The first cell appears only after the grid has been made; the header is awaited as well
    // before the drag starts.
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(cell(0, 0)); }));
    ASSERT_TRUE(screen.waitFor([&] { return headerReady(screen); }));
    dragFromPicker(screen, QStringLiteral("FRIS-001"), QStringLiteral("prod-cola"), 0, 0, [&] {
        // Lets the drag be drawn before the picture is taken, while the button is still down.
        screen.settle();
        screen.saveScreenshot(QStringLiteral("pos-grid-editor-drag-narrow"));
    });
    // Checked on the label of the tile and not with storedAs, which reads only the wide format and
    // expects eight columns.
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("pos-grid-cell-label-0-0"), "text",
                                       QStringLiteral("Cola 25cl")));
    screen.saveScreenshot(QStringLiteral("pos-grid-editor-narrow"));
}

} // namespace product_grid_editor_screen_test
