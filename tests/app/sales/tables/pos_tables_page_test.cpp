// The tables sheet over the real controller of the example shop: opening it, the taps on free and occupied
// tables, a second bill, moving a bill to another table, the bill print on a printer on loopback, the view
// switch that is stored for the location, "Nummer", the split screen's guard, and the screen itself with
// its tiles and its floor plan.

#include "app/sales/sales_page_fixture.h"
#include "app/sales/sales_receipt_printer.h"

#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/tables/pos_table_choice_dialogs.h"
#include "app/sales/tables/pos_tables_sheet_model.h"
#include "core/database/schema/floor_tables.h"
#include "core/printing/network_printer_routing.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/orders/floor_table_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "support/fake_escpos_printer.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QQuickItem>

#include <nlohmann/json.hpp>

namespace pos_tables_page_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::QmlScreenHarness;

// The layer is wrapped in an Item because its page comes from outside: loadInline hands thePage
// over as an initial value, and a required property makes the component fail to load when that
// value is missing.
const QByteArray kTablesLayerSource = "import QtQuick\nimport Venquil.Sales\nItem {\n"
                                      "    required property PosShellPageState thePage\n"
                                      "    PosTablesLayer { page: thePage; anchors.fill: parent }\n}\n";

// Each test gets its own register, page and product, so nothing carries over from one test to the
// next. The tests drive the page and its sheet model directly and read the outcome from the
// controller's state.
class PosTablesPage : public ::testing::Test {
protected:
    // The sign-in comes before initialize, and the products are read after both. Without prod-cola
    // the ASSERT ends the set-up and the test body does not run, so ring() never books an empty
    // product.
    void SetUp() override {
        reg.signIn();
        reg.initialize();
        for (const PosProductView& p : state().products())
            if (p.id == QLatin1String("prod-cola"))
                cola = p;
        ASSERT_FALSE(cola.id.isEmpty());
    }

    const PosShellState& state() { return reg.controller().state(); }
    // Null means that no sheet is open, which is how the tests check closing. The pointer is asked
    // for again at each use, since a kept one would not follow a sheet that closes and opens
    // again.
    PosTablesSheetModel* sheet() const { return page.tablesSheet(); }
    // Both flags have to be down at once. Steps that start work without awaiting it need a more
    // specific wait first, because this one also passes when the work has not begun yet.
    bool quiet() {
        return reg.waitUntil([&] { return !state().isBusy() && !state().isLoading(); });
    }
    bool sheetOpen() {
        return reg.waitUntil([&] { return sheet() != nullptr; });
    }
    // Returns a copy out of the state's table list, so the status is as fresh as the last load of
    // the tables. An unknown id gives nullopt, which callers must rule out before they
    // dereference.
    std::optional<PosTableView> table(const QString& id) {
        for (const PosTableView& t : state().tables())
            if (t.id == id)
                return t;
        return std::nullopt;
    }
    // Books one cola on whichever order is active, so the caller decides the bill by what it
    // opened before. The function returns void because ASSERT_TRUE needs that.
    void ring() {
        QCoro::waitFor(reg.controller().addProduct(cola));
        ASSERT_TRUE(quiet());
    }
    // Keeps the order in which the sheet lists its tiles, so a comparison checks selection and
    // order together. The sheet must be open.
    QStringList tileKeys() const {
        QStringList keys;
        for (const QVariant& tile : sheet()->tiles())
            keys.append(tile.toMap().value(QStringLiteral("key")).toString());
        return keys;
    }
    // Looks a tile up by table id, not by its key with the tables-tile- prefix. A table that is
    // not listed gives an empty map, whose values read as false or empty text.
    QVariantMap tile(const QString& id) const {
        for (const QVariant& entry : sheet()->tiles())
            if (entry.toMap().value(QStringLiteral("id")).toString() == id)
                return entry.toMap();
        return {};
    }
    // The fake printer as the receipt printer of the print routing (bills print there).
    void useReceiptPrinter(venquil::testing::FakeEscPosPrinter& printer) {
        venquil::sales_receipt_printer::useReceiptPrinter(reg.db, printer);
    }
    // Sections and stored places, read into the state by a reload of the tables.
    void storeFloorPlan() {
        // Everything here goes straight into the database, past the controller, so the state knows
        // nothing of it until the tables are loaded again.
        reg.db.run([](AppDatabase& d) {
            const std::string at = "2026-03-14T12:00:00.000Z";
            const std::string tenant = venquil::testing::kSalesTenant.toStdString();
            TableSectionRepository sections(d);
            // This section is the default one and has a plan size. The width of 1600 is the base
            // of the scale that the floor plan test works out.
            sections.upsertFromSnapshot({{"id", "sec-binnen"},
                                         {"tenantId", tenant},
                                         {"name", "Binnen"},
                                         {"isDefault", true},
                                         {"planWidth", 1600},
                                         {"planHeight", 700},
                                         {"sortOrder", 1},
                                         {"createdAt", at},
                                         {"updatedAt", at}});
            sections.upsertFromSnapshot({{"id", "sec-terras"},
                                         {"tenantId", tenant},
                                         {"name", "Terras"},
                                         {"sortOrder", 2},
                                         {"createdAt", at},
                                         {"updatedAt", at}});
            // No table is put into this section, which makes it the case for the empty text.
            sections.upsertFromSnapshot({{"id", "sec-zaal"},
                                         {"tenantId", tenant},
                                         {"name", "Zaal"},
                                         {"sortOrder", 3},
                                         {"createdAt", at},
                                         {"updatedAt", at}});
            TableRepository tables(d);
            struct Place {
                const char* id;
                const char* section;
                // These four are set together or left out together; nullopt stands for a table
                // without a stored place, which the floor plan has to position itself.
                std::optional<qint64> x, y, w, h;
                qint64 rotation;
                const char* shape;
            };
            // Three tables of sec-binnen have a place and two have none, one table goes to
            // sec-terras, and table-07 to table-10 are left as they are. The tile count of five
            // for sec-binnen depends on this list.
            const Place places[] = {
                {"table-01", "sec-binnen", 60, 60, 160, 120, 0, "rect"},
                {"table-02", "sec-binnen", 300, 60, 120, 120, 0, "round"},
                {"table-03", "sec-binnen", 520, 80, 200, 100, 15, "rect"},
                {"table-04", "sec-binnen", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, "rect"},
                {"table-05", "sec-binnen", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0,
                 "round"},
                {"table-06", "sec-terras", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, "rect"},
            };
            for (const Place& p : places) {
                // The result is dereferenced without a check, so the ids above must exist in the
                // example shop.
                TableFoundationEntry entry = *tables.findById(QString::fromLatin1(p.id));
                entry.planX = p.x;
                entry.planY = p.y;
                entry.planWidth = p.w;
                entry.planHeight = p.h;
                entry.planRotation = p.rotation;
                entry.planShape = QString::fromLatin1(p.shape);
                tables.update(entry);
                // The section comes with master data only; written here directly.
                schema::FloorTablesCompanion section;
                // The column can be null, so its value type is an optional and the text is wrapped
                // in one before it is set.
                section.set(&schema::FloorTable::sectionId,
                            std::optional<QString>(QString::fromLatin1(p.section)));
                // The id is bound to the placeholder, so one row is changed, and sectionId is the
                // one column set in the companion. It runs after the update above, on the same
                // row.
                schema::floorTablesTable().update(d.connection(), section, "\"id\" = ?", entry.id);
            }
        });
    }

    SalesRegister reg;
    // The page is built from the register's session, so reg has to be declared first: members are
    // constructed in this order and destroyed in reverse, which keeps the session alive as long as
    // the page.
    PosShellPageState page{*reg.session, false};
    PosProductView cola;
};

// One long run, because each step needs the state that the previous one leaves: table-03 gets two
// bills, the second moves to table-04, is printed there and is paid, and the first must still be
// on table-03 at the end.
TEST_F(PosTablesPage, OpenATableAddABillMoveItPrintTheBillAndPay) {
    venquil::testing::FakeEscPosPrinter printer;
    useReceiptPrinter(printer);
    // The routing was set on the database, so the controller refreshes its print management before
    // a bill is printed.
    QCoro::waitFor(reg.controller().refreshPrintManagement());

    // A direct sale without lines: a tap opens the table.
    page._guardedOpenTables();
    ASSERT_TRUE(sheetOpen());
    EXPECT_EQ(page.modalDepth(), 1);
    EXPECT_EQ(sheet()->hint(), QStringLiteral("Tik op een tafel om te openen"));
    EXPECT_EQ(tileKeys().mid(0, 3),
              (QStringList{"tables-tile-table-01", "tables-tile-table-02", "tables-tile-table-03"}));
    // Only both ends of the list are compared. With table-10 at the end, an order that puts 10
    // straight after 1 is ruled out.
    EXPECT_EQ(tileKeys().last(), QStringLiteral("tables-tile-table-10"));
    // No table is active yet, so there is nothing that the actions could work on.
    EXPECT_FALSE(sheet()->actionsEnabled());
    QCoro::waitFor(sheet()->tapTableFlow(QStringLiteral("table-03")));
    ASSERT_TRUE(quiet());
    // The tap closes the sheet itself, and the modal depth must drop with it; a depth left at 1
    // would mean that the page still counts an open modal.
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_EQ(page.modalDepth(), 0);
    EXPECT_EQ(state().activeTableId(), QStringLiteral("table-03"));
    EXPECT_EQ(state().activeOrderType(), QStringLiteral("table"));
    ring();

    // The bill switch's new-bill tile adds a second bill to the table.
    page._wisselRekening();
    // The call returns before the question is on screen, so the test waits for the dialog by its
    // name before it answers.
    ASSERT_TRUE(
        reg.waitUntil([&] { return page.tableChoiceDialogs().dialog() == QLatin1String("rekening"); }));
    EXPECT_EQ(page.tableChoiceDialogs().title(), QStringLiteral("Welke rekening?"));
    // Answer 0 is the new-bill tile. Existing bills are answered by their number, as the test with
    // two bills does with 1.
    page.tableChoiceDialogs().answer(0);
    // The count and the busy flag are checked in one condition, because a count of 2 alone could
    // be seen while the command is still running.
    ASSERT_TRUE(reg.waitUntil([&] { return state().activeTableOrderCount() == 2 && !state().isBusy(); }));
    ring();
    ring();
    // The id is kept to show after the move that this same order went along and no new one was
    // made.
    const std::optional<QString> secondBill = state().activeOrderId();
    ASSERT_TRUE(secondBill);

    // "Verhuizen" from the bill panel: transfer mode; the active table cannot be tapped, a free one takes
    // the bill.
    page._openTables(true);
    ASSERT_TRUE(sheetOpen());
    // Transfer mode is granted because a table order is active; asking for it from a direct sale
    // gives a normal sheet.
    EXPECT_TRUE(sheet()->transferMode());
    EXPECT_EQ(sheet()->hint(), QStringLiteral("Selecteer de doeltafel voor verhuizing"));
    // A table is active here, yet transfer mode switches the actions off until it is left or the
    // bill has moved.
    EXPECT_FALSE(sheet()->actionsEnabled());
    EXPECT_TRUE(tile(QStringLiteral("table-03")).value(QStringLiteral("uitgeschakeld")).toBool());
    QCoro::waitFor(sheet()->tapTableFlow(QStringLiteral("table-03")));
    // A tap on the active table is ignored, so the sheet stays open in transfer mode and the next
    // tap can still choose a target.
    EXPECT_NE(sheet(), nullptr);
    QCoro::waitFor(sheet()->tapTableFlow(QStringLiteral("table-04")));
    ASSERT_TRUE(quiet());
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_EQ(state().activeTableId(), QStringLiteral("table-04"));
    EXPECT_EQ(state().activeOrderId(), secondBill);
    EXPECT_EQ(state().feedbackMessage(), QStringLiteral("Tafel verhuisd naar Tafel 4."));
    ASSERT_TRUE(table(QStringLiteral("table-03")));
    // The move takes the active bill and not the whole table: the first bill stays behind, so
    // table-03 remains occupied.
    EXPECT_EQ(table(QStringLiteral("table-03"))->status, QStringLiteral("occupied"));

    // "Rekening" prints the bill of the active table.
    page._guardedOpenTables();
    ASSERT_TRUE(sheetOpen());
    EXPECT_EQ(sheet()->hint(), QStringLiteral("Actieve tafel is geselecteerd — of open een andere"));
    EXPECT_TRUE(sheet()->actionsEnabled());
    sheet()->printBill();
    // The sheet closes at once, while the message about the queue comes later and has to be waited
    // for.
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_TRUE(reg.waitUntil([&] {
        return state().feedbackMessage() == QStringLiteral("Rekening voor Tafel 4 in de wachtrij gezet.");
    }));
    // The message above only tells that the bill was queued; this wait shows that a job really
    // arrived at the printer.
    EXPECT_TRUE(printer.waitForJobs(1));

    // The checkout for it, paid in cash.
    page._guardedOpenCheckout();
    ASSERT_TRUE(reg.waitUntil([&] { return state().isCheckoutOpen(); }));
    // The amount is filled in first, because the next call selects the method and processes the
    // payment in one go.
    reg.controller().applyQuickCashAmount();
    QCoro::waitFor(reg.controller().selectCheckoutMethodAndProcess(
        QStringLiteral("cash"), QStringLiteral("cash"), QStringLiteral("manual")));
    // Checked before the result is finished, so an error of the payment itself is still seen here.
    EXPECT_EQ(state().errorMessage(), std::nullopt);
    QCoro::waitFor(reg.controller().finishCheckoutResult());
    ASSERT_TRUE(quiet());
    // The state holds a loaded list of tables, so it is loaded again before the statuses after the
    // payment are compared.
    QCoro::waitFor(reg.controller().refreshTables());
    // The check is that the table is no longer occupied, without fixing which other status it has.
    // The unpaid first bill keeps table-03 occupied.
    EXPECT_NE(table(QStringLiteral("table-04"))->status, QStringLiteral("occupied"));
    EXPECT_EQ(table(QStringLiteral("table-03"))->status, QStringLiteral("occupied"));
}

// Both bills are put on the table through the controller, so that the sheet starts with a table
// that is occupied but not active. The question is then dismissed once and answered once.
TEST_F(PosTablesPage, AnOccupiedTableWithTwoBillsAsksWhichOne) {
    QCoro::waitFor(reg.controller().openTable(QStringLiteral("table-05")));
    ring();
    // Taken before the second bill is made, because activeOrderId follows the newest bill from
    // then on.
    const std::optional<QString> firstBill = state().activeOrderId();
    QCoro::waitFor(reg.controller().nieuweRekeningOpTafel());
    ring();
    // Suspending leaves both bills on the table and makes no table active, so a bill that is
    // active later can only come from the answer.
    QCoro::waitFor(reg.controller().suspendActiveTableOrder());
    ASSERT_TRUE(quiet());
    ASSERT_EQ(state().activeTableId(), std::nullopt);

    page._guardedOpenTables();
    ASSERT_TRUE(sheetOpen());
    const QVariantMap shown = tile(QStringLiteral("table-05"));
    EXPECT_TRUE(shown.value(QStringLiteral("bezet")).toBool());
    EXPECT_EQ(shown.value(QStringLiteral("badgeText")).toString(), QStringLiteral("Bezet"));
    // value(0) gives an empty text when there are no lines, so a missing bill count fails the
    // comparison instead of ending the run.
    EXPECT_EQ(shown.value(QStringLiteral("regels")).toStringList().value(0), QStringLiteral("2 rekeningen"));
    // The text is alpha first, then red, green and blue: #fffff3e0 is the opaque colour fff3e0.
    EXPECT_EQ(shown.value(QStringLiteral("background")).toString(), QStringLiteral("#fffff3e0"));

    // Cancelled: nothing opens.
    sheet()->tapTable(QStringLiteral("table-05"));
    ASSERT_TRUE(
        reg.waitUntil([&] { return page.tableChoiceDialogs().dialog() == QLatin1String("rekening"); }));
    EXPECT_EQ(page.tableChoiceDialogs().title(), QStringLiteral("Welke rekening van Tafel 5 openen?"));
    page.tableChoiceDialogs().dismiss();
    ASSERT_TRUE(quiet());
    EXPECT_EQ(state().activeTableId(), std::nullopt);

    // Bill 1 chosen: that bill is active.
    page._guardedOpenTables();
    ASSERT_TRUE(sheetOpen());
    // tapTable is used here and not the awaited tapTableFlow: the flow stops at the question, and
    // waiting for its end before answering would never return.
    sheet()->tapTable(QStringLiteral("table-05"));
    ASSERT_TRUE(
        reg.waitUntil([&] { return page.tableChoiceDialogs().dialog() == QLatin1String("rekening"); }));
    page.tableChoiceDialogs().answer(1);
    // The active table is awaited before quiet(), since quiet() alone could pass before the chosen
    // bill starts to open.
    ASSERT_TRUE(reg.waitUntil([&] { return state().activeTableId() == QStringLiteral("table-05"); }));
    ASSERT_TRUE(quiet());
    EXPECT_EQ(state().activeOrderId(), firstBill);
}

// The order id is the same before and after, so the running sale itself gets the table; its lines
// are not copied into a new order.
TEST_F(PosTablesPage, ADirectSaleWithLinesIsBookedOntoTheTappedTable) {
    ring();
    const std::optional<QString> order = state().activeOrderId();
    page._guardedOpenTables();
    ASSERT_TRUE(sheetOpen());
    EXPECT_EQ(sheet()->hint(), QStringLiteral("Tik op een tafel om de aangeslagen items hierop te boeken"));
    QCoro::waitFor(sheet()->tapTableFlow(QStringLiteral("table-02")));
    ASSERT_TRUE(quiet());
    EXPECT_EQ(state().activeTableId(), QStringLiteral("table-02"));
    EXPECT_EQ(state().activeOrderType(), QStringLiteral("table"));
    EXPECT_EQ(state().activeOrderId(), order);
}

TEST_F(PosTablesPage, OpenByNumberSearchesAllTablesExactly) {
    // Three answers for three rounds: the wrong case, a null text for a cancelled input, and the
    // exact name. They are taken from the front, so a fourth question would find the list empty.
    QStringList answers{QStringLiteral("tafel 7"), QString(), QStringLiteral("Tafel 7")};
    // The list is captured by reference, so this asker can be used only while the test body runs.
    page.setBillInputAsker(
        [&answers](QString kind, QVariantMap options, QPointer<QObject>) -> QCoro::Task<QVariant> {
            EXPECT_EQ(kind, QStringLiteral("numeric"));
            // The limit is only checked, not applied by this asker: "tafel 7" has seven characters
            // and is returned whole.
            EXPECT_EQ(options.value(QStringLiteral("maxLength")).toInt(), 6);
            const QString next = answers.takeFirst();
            // Cancelling has to be an invalid QVariant. A QVariant made from a null QString would
            // still be valid and would count as an empty answer.
            co_return next.isNull() ? QVariant() : QVariant(next);
        });
    page._guardedOpenTables();
    ASSERT_TRUE(sheetOpen());
    QCoro::waitFor(sheet()->openByNumberFlow(nullptr));
    ASSERT_TRUE(page.lastNotice());
    EXPECT_EQ(page.lastNotice()->text, QStringLiteral("Tafel \"tafel 7\" niet gevonden."));
    // A number that is not found leaves the sheet open, and the next two rounds use it.
    ASSERT_NE(sheet(), nullptr);
    // Cancelled: nothing.
    const int notices = page.noticeVersion();
    QCoro::waitFor(sheet()->openByNumberFlow(nullptr));
    // The version is compared and not the notice, because lastNotice still holds the text of the
    // first round.
    EXPECT_EQ(page.noticeVersion(), notices);
    QCoro::waitFor(sheet()->openByNumberFlow(nullptr));
    ASSERT_TRUE(quiet());
    EXPECT_EQ(state().activeTableId(), QStringLiteral("table-07"));
}

TEST_F(PosTablesPage, TheViewSwitchIsStoredAndTheNextSheetStartsInIt) {
    page._guardedOpenTables();
    ASSERT_TRUE(sheetOpen());
    EXPECT_FALSE(sheet()->plattegrond());
    sheet()->toggleViewMode();
    // The sheet switches at once; storing the choice runs on after it, which is why the settings
    // are awaited below.
    EXPECT_TRUE(sheet()->plattegrond());
    EXPECT_EQ(sheet()->toggleTooltip(), QStringLiteral("Toon als tegels"));
    ASSERT_TRUE(reg.waitUntil(
        [&] { return reg.session->settings().posTableViewMode() == VenquilPosTableViewMode::plattegrond; }));
    // Read back through a repository of its own, so the row in the database is checked and not
    // just what the session holds in memory.
    const PresentationPrefsSnapshot stored = reg.db.run([](AppDatabase& d) {
        return LocalPosPresentationPrefsRepository(d).loadForLocation(venquil::testing::kSalesLocation);
    });
    EXPECT_EQ(stored.tableViewMode, VenquilPosTableViewMode::plattegrond);
    // Closing and opening gives a sheet that has to start from the stored mode; the toggled one
    // could only show its own state.
    sheet()->close();
    EXPECT_EQ(sheet(), nullptr);
    page._guardedOpenTables();
    ASSERT_TRUE(sheetOpen());
    EXPECT_TRUE(sheet()->plattegrond());
}

TEST_F(PosTablesPage, GuardsOfTheSheetAndItsActions) {
    // Nobody signed in: the operator notice and no sheet.
    reg.signOut();
    page._guardedOpenTables();
    ASSERT_TRUE(page.lastNotice());
    EXPECT_EQ(page.lastNotice()->text, QStringLiteral("Meld een gebruiker aan om Venquil te gebruiken."));
    EXPECT_EQ(sheet(), nullptr);
    // The remaining steps need an operator again, since without one the guard stops before a sheet
    // opens.
    reg.signIn();

    // A split of an empty table bill shows the notice and opens nothing.
    QCoro::waitFor(reg.controller().openTable(QStringLiteral("table-01")));
    ASSERT_TRUE(quiet());
    page._guardedOpenTables();
    ASSERT_TRUE(sheetOpen());
    sheet()->split();
    EXPECT_EQ(sheet(), nullptr);
    // The operator notice from above is still the last one, so has_value alone would be met at
    // once. The duration of 4000 ms tells the split notice apart.
    ASSERT_TRUE(reg.waitUntil(
        [&] { return page.lastNotice().has_value() && page.lastNotice()->durationMs == 4000; }));
    EXPECT_EQ(page.lastNotice()->text, QStringLiteral("Er staat niets op de rekening om te splitsen."));
    EXPECT_EQ(page.tableChoiceDialogs().dialog(), QString());

    // "Annuleren" leaves transfer mode; the actions are enabled again.
    page._openTables(true);
    // Works as a transfer because table-01 is still active after the refused split.
    ASSERT_TRUE(sheetOpen());
    EXPECT_TRUE(sheet()->transferMode());
    sheet()->cancelTransfer();
    EXPECT_FALSE(sheet()->transferMode());
    EXPECT_TRUE(sheet()->actionsEnabled());
    // Transfer mode can also be entered on a sheet that is already open, without going through the
    // page.
    sheet()->enterTransfer();
    EXPECT_TRUE(sheet()->transferMode());
}

TEST_F(PosTablesPage, SectionsFilterTheTilesAndTheFloorPlanScalesThePlaces) {
    storeFloorPlan();
    page._guardedOpenTables();
    ASSERT_TRUE(sheetOpen());
    // Nothing was chosen yet, so the sheet starts in the section that is marked as default.
    EXPECT_EQ(sheet()->selectedSectionIdText(), QStringLiteral("sec-binnen"));
    EXPECT_EQ(tileKeys().size(), 5);
    sheet()->selectSection(QStringLiteral("sec-zaal"));
    EXPECT_EQ(sheet()->emptyText(), QStringLiteral("Geen tafels in deze wijk."));
    sheet()->selectSection(QStringLiteral("sec-binnen"));

    sheet()->toggleViewMode();
    sheet()->setFloorPlanAvailableWidth(1248);
    // Canvas 1600 wide at 1248: scale 0.78.
    EXPECT_DOUBLE_EQ(sheet()->floorPlanScale(), 1248.0 / 1600);
    // The plan fills the width it was given: 1600 times 0.78 is 1248 again.
    EXPECT_DOUBLE_EQ(sheet()->floorPlanWidth(), 1248);
    // Placed tables come first, then the unplaced ones. The three placed tables all end at 180 (60
    // + 120 or 80 + 100), a gap of 24 makes 204, and 204 times 0.78 gives 159.12 as the y of
    // table-04. The rotation of table-03 does not count in this.
    const QVariantList tables = sheet()->floorPlanTables();
    ASSERT_EQ(tables.size(), 5);
    const QVariantMap third = tables[2].toMap();
    EXPECT_EQ(third.value(QStringLiteral("key")).toString(), QStringLiteral("floor-plan-table-table-03"));
    EXPECT_EQ(third.value(QStringLiteral("rotatie")).toInt(), 15);
    // 520 times 0.78 is 405.6; EXPECT_DOUBLE_EQ allows for the last bits of rounding between the
    // two calculations.
    EXPECT_DOUBLE_EQ(third.value(QStringLiteral("x")).toDouble(), 520 * 0.78);
    EXPECT_TRUE(tables[1].toMap().value(QStringLiteral("rond")).toBool());
    // The unplaced tables go into the grid under the placed ones.
    EXPECT_DOUBLE_EQ(tables[3].toMap().value(QStringLiteral("y")).toDouble(), (80 + 100 + 24) * 0.78);
}

// Twenty tables on a narrow screen: those below the edge are shown to be there by a scroll bar, and the
// last one is reached by scrolling.
TEST_F(PosTablesPage, OnANarrowScreenTablesBelowTheEdgeHaveAScrollBar) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    // Ten tables are added to the ten of the shop, directly in the database, as copies of table-01
    // with their own id, name and sort order. The controller learns of them by the refresh that
    // follows.
    reg.db.run([](AppDatabase& d) {
        TableRepository tables(d);
        const TableFoundationEntry first = *tables.findById(QStringLiteral("table-01"));
        for (int n = 11; n <= 20; ++n) {
            TableFoundationEntry extra = first;
            extra.id = QStringLiteral("table-%1").arg(n);
            extra.name = QString::number(n);
            extra.sortOrder = n;
            tables.create(extra);
        }
    });
    QCoro::waitFor(reg.controller().refreshTables());
    ASSERT_TRUE(quiet());

    // Being a local of the test, the screen is destroyed before the fixture's page, so the QML
    // items never outlive the page they are bound to.
    QmlScreenHarness screen(QSize(699, 720));
    ASSERT_TRUE(
        screen.loadInline(kTablesLayerSource, {{QStringLiteral("thePage"), QVariant::fromValue(&page)}}))
        << screen.errors().toStdString();
    page._guardedOpenTables();
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("tables-sheet")); }));
    // Only the existence of the tile is awaited here, not that it is shown: table 20 lies below
    // the edge until it is scrolled to.
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.find(QStringLiteral("tables-tile-table-20")) != nullptr; }));
    screen.settle();
    screen.saveScreenshot(QStringLiteral("tables-sheet-narrow-20"));
    EXPECT_TRUE(screen.isShown(QStringLiteral("tables-tile-scrollbar")));
    ASSERT_TRUE(screen.swipeIntoView(QStringLiteral("tables-tile-table-20")));
    screen.saveScreenshot(QStringLiteral("tables-sheet-narrow-20-scrolled"));
}

TEST_F(PosTablesPage, TheSheetOnScreenWithTilesAndFloorPlan) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    storeFloorPlan();
    // Table-02 is left occupied and suspended, then table-01 becomes the active one, so the sheet
    // has an active, an occupied and several free tables at the same time.
    QCoro::waitFor(reg.controller().openTable(QStringLiteral("table-02")));
    ring();
    QCoro::waitFor(reg.controller().suspendActiveTableOrder());
    QCoro::waitFor(reg.controller().openTable(QStringLiteral("table-01")));
    ring();
    ASSERT_TRUE(quiet());

    QmlScreenHarness screen;
    ASSERT_TRUE(
        screen.loadInline(kTablesLayerSource, {{QStringLiteral("thePage"), QVariant::fromValue(&page)}}))
        << screen.errors().toStdString();
    page._guardedOpenTables();
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("tables-sheet")); }));
    screen.settle();
    // The key is streamed into the message, because a failure inside the loop would otherwise not
    // tell which item is missing.
    for (const char* key :
         {"tables-view-mode-toggle", "section-tab-sec-binnen", "section-tab-sec-terras",
          "tables-tile-table-01", "tables-tile-table-05", "tables-action-naam", "tables-action-verhuizen",
          "tables-action-rekening", "tables-action-deel-betalen"})
        EXPECT_TRUE(screen.isShown(QString::fromLatin1(key))) << key;
    EXPECT_FALSE(screen.isShown(QStringLiteral("tables-transfer-cancel")));
    screen.saveScreenshot(QStringLiteral("tables-sheet-tiles"));

    // The chip selects its section.
    ASSERT_TRUE(screen.click(QStringLiteral("section-tab-sec-terras")));
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.find(QStringLiteral("tables-tile-table-06")) != nullptr; }));
    // Tiles of another section are gone from the item tree, not merely hidden, so find returns
    // null.
    EXPECT_EQ(screen.find(QStringLiteral("tables-tile-table-01")), nullptr);
    // Back to the first section, since table-03 and table-04, which the next steps need, belong to
    // it.
    ASSERT_TRUE(screen.click(QStringLiteral("section-tab-sec-binnen")));

    // The floor plan.
    ASSERT_TRUE(screen.click(QStringLiteral("tables-view-mode-toggle")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("floor-plan-table-table-03")); }));
    screen.settle();
    QQuickItem* rotated = screen.find(QStringLiteral("floor-plan-table-table-03"));
    ASSERT_NE(rotated, nullptr);
    // The stored rotation reaches the item unchanged, in degrees; scaling the plan affects places
    // and sizes, not angles.
    EXPECT_DOUBLE_EQ(rotated->rotation(), 15);
    EXPECT_TRUE(screen.isShown(QStringLiteral("tables-floor-plan")));
    screen.saveScreenshot(QStringLiteral("tables-sheet-floor-plan"));

    // Transfer mode from the actions row; a tap on a free table moves the table order there.
    ASSERT_TRUE(screen.click(QStringLiteral("tables-action-verhuizen")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("tables-transfer-cancel")); }));
    screen.settle();
    screen.saveScreenshot(QStringLiteral("tables-sheet-transfer"));
    // The click is expected to fail: in transfer mode the other actions cannot be used.
    EXPECT_FALSE(screen.click(QStringLiteral("tables-action-naam")));
    // Table-04 has no stored place, so this also shows that a table positioned by the plan itself
    // can be tapped.
    ASSERT_TRUE(screen.click(QStringLiteral("floor-plan-table-table-04")));
    // The sheet disappears first and the controller may still be working, so quiet() follows
    // before the active table is read.
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown(QStringLiteral("tables-sheet")); }));
    ASSERT_TRUE(quiet());
    EXPECT_EQ(state().activeTableId(), QStringLiteral("table-04"));
}

} // namespace pos_tables_page_test
