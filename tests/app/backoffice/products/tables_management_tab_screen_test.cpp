// The tab "Tafels" of the article management page inside the real sales page of the example shop (real
// register database, real session and TablesManagement) against the fake portal: a table created through
// the dialog, a refused push sent again at the next visit while the pull leaves the local edit alone, the
// floor plan placed, dragged slowly, resized and saved, the plan read-only without the settings right, and
// every change refused on an extra register while the pull still updates the rows there.

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/products/article_management_controller.h"
#include "app/backoffice/products/screens/article_management_rules.h"
#include "app/backoffice/products/screens/tables/tables_management_tab_model.h"
#include "app/backoffice/products/screens/tables/tafel_plattegrond_editor_model.h"
#include "app/backoffice/products/tables_management.h"
#include "app/network/venquil_network_providers.h"
#include "app/sales/sales_page_fixture.h"
#include "core/database/schema/masterdata_sync_tables.h"
#include "core/database/schema/users_tables.h"
#include "core/portal_sync/pending_tab_pushes.h"
#include "core/repositories/orders/floor_table_repository.h"
#include "services/portal_sync/table_portal_sync_service.h"
#include "support/fake_customer_api.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"
#include "support/task_run.h"

#include <QQuickItem>
#include <QTest>

#include <nlohmann/json.hpp>

namespace tables_management_tab_screen_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::CannedResponse;
using venquil::testing::FakeCustomerApi;
using venquil::testing::QmlScreenHarness;
using venquil::testing::RecordedRequest;

// The static is built on the first call and lives until the program ends, so the returned
// reference stays valid. This is the tenant the portal is addressed with; rows in the register's
// database are read with kSalesTenant instead.
const QString& kCloudTenant() {
    static const QString value = QStringLiteral("5b0e6a1c-2d3f-4a5b-8c7d-9e0f1a2b3c4d");
    return value;
}

// The page state is a required property, so a load that does not pass "thePage" fails. Each
// loadInline call below therefore hands over the fixture's page, and two windows can show the same
// page state one after the other.
const QByteArray kPageOnly = R"(import QtQuick
import Venquil.Sales
Item {
    required property PosShellPageState thePage
    PosBackofficePage { page: thePage; anchors.fill: parent }
})";

// Every test gets its own fake portal, register and page state. The portal has to exist before the
// register and outlive it, and the page state works on the register's session, so it has to go
// before the register does.
class TablesManagementTabScreenTest : public ::testing::Test {
protected:
    // The order matters: the portal first, because its address goes into the maker; then the
    // maker, so that it is in place when the register is built; then sign-in and initialize; last
    // the page on the finished session.
    void SetUp() override {
        if (!QmlScreenHarness::guiAvailable())
            GTEST_SKIP() << "screen tests need a QGuiApplication";
        // After the skip above none of this has run: reg is null and makerSet is false. TearDown
        // still runs then, which is why it checks both.
        api = std::make_unique<FakeCustomerApi>();
        // Without a list of its own a test pulls an empty one, so a visit to the tab brings in no
        // tables from the portal.
        portalTables(R"({"tables": []})");
        api->respondJson("POST", "/customer/v1/tables", 201, "{}");
        // Catches the paths without an answer of their own. The save of the floor plan depends on
        // it: its PUT to /customer/v1/tables/plan gets this 200.
        api->respondToOthers([](const RecordedRequest&) { return CannedResponse{200, "{}"}; });
        const QString base = api->baseUrl();
        // Both lambdas hold copies, of the address and of the location, because they are called
        // after SetUp has returned and must not refer to its locals or to deps. The maker that was
        // set before is kept for TearDown.
        previousMaker = setTablePortalFactoryMaker([base](PosShellDependencies& deps) -> TablePortalFactory {
            const QString location = deps.locationId;
            return [base, location](PendingSectionMark mark) {
                return std::make_unique<TablePortalSyncService>(base, kCloudTenant(), location,
                                                                std::move(mark));
            };
        });
        // Tells TearDown that previousMaker really was taken from the hook. After a skipped SetUp
        // it was not, and putting it back would overwrite the hook with an empty value.
        makerSet = true;
        reg = std::make_unique<SalesRegister>();
        reg->signIn();
        reg->initialize();
        page = std::make_unique<PosShellPageState>(*reg->session, false);
        setRole(VenquilDeviceRole::hub);
    }

    // Sets the role through the register's network settings and waits until TablesManagement
    // follows: hub makes it the authority, satellite takes that away. Asking for the role it
    // already has passes at the first check.
    void setRole(VenquilDeviceRole role) {
        VenquilNetworkSettings settings;
        settings.deviceId = QStringLiteral("device-1");
        settings.role = role;
        reg->deps->networkProviders->setSettings(settings);
        ASSERT_TRUE(
            reg->waitUntil([&] { return tables().isAuthority() == (role == VenquilDeviceRole::hub); }));
    }

    // Waits for running pushes while the portal and the register are both still there, since a
    // push that ends later would have nothing to report to. Then the page goes before the session
    // it refers to, and the earlier maker returns so that later tests do not get a factory aimed
    // at this portal.
    void TearDown() override {
        if (reg) {
            EXPECT_TRUE(reg->waitUntil([&] { return tables().pushesRunning() == 0; }, 10000));
        }
        page.reset();
        reg.reset();
        if (makerSet)
            setTablePortalFactoryMaker(previousMaker);
    }

    // Replaces the answer to the pull from now on, so a test can change what the portal holds
    // between two visits. The lambda keeps its own copy of the text.
    void portalTables(const QByteArray& json) {
        api->respondWith("GET", "/customer/v1/tables", [json](const RecordedRequest&) {
            return CannedResponse{200, json};
        });
    }

    // Goes through the session that the page works on too, so pushesRunning() also covers the
    // pushes that a click on the screen has started.
    TablesManagement& tables() { return tablesManagementOf(*reg->session); }

    // Sets the role before the page is loaded, so the tab is built under that role. On return the
    // rows are loaded, but the pull that the visit starts may still be running; tests that need
    // its result wait for it themselves.
    void open(QmlScreenHarness& screen, VenquilDeviceRole role = VenquilDeviceRole::hub) {
        setRole(role);
        ASSERT_TRUE(
            screen.loadInline(kPageOnly, {{QStringLiteral("thePage"), QVariant::fromValue(page.get())}}))
            << screen.errors().toStdString();
        page->_handleDrawerNavigation(QStringLiteral("artikelen"));
        ASSERT_TRUE(screen.waitFor(
            [&] { return screen.isShown(QStringLiteral("article-management-page-title")); }, 10000));
        // The page title is shown before the articles are in, so the load is waited for separately
        // before the tab is changed.
        ASSERT_TRUE(screen.waitFor(
            [&] { return !reg->session->articleManagementController().state().isLoading; }, 10000));
        visitTables(screen);
    }

    // Shows the tab "Tafels" (built anew) and waits for its rows.
    void visitTables(QmlScreenHarness& screen) {
        // In a narrow window the tab button can lie outside the visible part of the tab bar, where
        // a click would not reach it.
        ASSERT_TRUE(screen.swipeIntoView(QStringLiteral("admin-tab-tafels")));
        ASSERT_TRUE(screen.click(QStringLiteral("admin-tab-tafels")));
        ASSERT_TRUE(screen.waitFor([&] { return tab(screen) && !tab(screen)->loading(); }, 10000));
    }
    // Goes to another tab and waits until the tables tab is really gone. Only then does
    // visitTables build it anew, and building it is what sends pending pushes again and starts a
    // new pull.
    void leaveTables(QmlScreenHarness& screen) {
        ASSERT_TRUE(screen.swipeIntoView(QStringLiteral("admin-tab-btw")));
        ASSERT_TRUE(screen.click(QStringLiteral("admin-tab-btw")));
        ASSERT_TRUE(screen.waitFor([&] { return screen.find(QStringLiteral("tafels-tab")) == nullptr; }));
    }

    // Gives null while the tab is not shown, so it can be polled. The model comes from the item on
    // the screen, so the tests ask for it again after leaving the tab instead of keeping the
    // pointer.
    TablesManagementTabModel* tab(QmlScreenHarness& screen) {
        QQuickItem* item = screen.find(QStringLiteral("tafels-tab"));
        return item ? qobject_cast<TablesManagementTabModel*>(item->property("tabModel").value<QObject*>())
                    : nullptr;
    }

    // Opens the field's dialog, fills it and confirms. It waits until the dialog has gone, because
    // the next click could otherwise land on the dialog instead of the page below.
    void enterText(QmlScreenHarness& screen, const QString& field, const QString& text) {
        ASSERT_TRUE(screen.click(field)) << field.toStdString();
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("text-input-dialog")); }));
        // Sets the text in one go instead of typing it key by key; the field on the page gets it
        // only through the confirm button.
        screen.find(QStringLiteral("text-input-field"))->setProperty("text", text);
        ASSERT_TRUE(screen.click(QStringLiteral("text-input-confirm")));
        ASSERT_TRUE(
            screen.waitFor([&] { return screen.find(QStringLiteral("text-input-dialog")) == nullptr; }));
    }

    // Reads the database and not the model of the tab, so a check on it proves that a change was
    // written. The order is that of listForManagement, which the reorder test passes on as the
    // list shown.
    std::vector<TableFoundationEntry> stored() {
        return reg->db.run([](AppDatabase& d) {
            return TableRepository(d).listForManagement(venquil::testing::kSalesTenant,
                                                        venquil::testing::kSalesLocation);
        });
    }
    // Compares the exact text and gives nullopt when there is no match, so it can be polled while
    // a table is still to come.
    std::optional<TableFoundationEntry> storedNamed(const QString& name) {
        for (const TableFoundationEntry& t : stored())
            if (t.name == name)
                return t;
        return std::nullopt;
    }
    // The stored table with this number; a failure (and an empty table, so the test goes on) when none.
    TableFoundationEntry storedTable(const QString& name) {
        const std::optional<TableFoundationEntry> table = storedNamed(name);
        // ASSERT cannot be used in a function that returns a value, hence ADD_FAILURE. Each call
        // without a match counts as a failure, so inside a wait this only suits a table that
        // exists already; storedNamed is for one that is yet to appear.
        if (!table)
            ADD_FAILURE() << "no stored table " << name.toStdString();
        return table.value_or(TableFoundationEntry{});
    }
    // Reads the list as it is kept in the database, so the checks cover what the next visit will
    // find there.
    std::vector<PendingTabPush> pending() {
        return reg->db.run([](AppDatabase& d) { return readPendingTabPushes(d, kPendingTablePushesKey); });
    }
    // The method is counted apart because one path serves several: the pull is a GET and the
    // create a POST on /customer/v1/tables.
    std::size_t requestCount(const QString& method, const QString& path) {
        std::size_t n = 0;
        for (const RecordedRequest& r : api->requestsTo(path))
            n += r.method == method ? 1 : 0;
        return n;
    }
    // Searches from the back, so after several pushes it gives the newest body. Without such a
    // request the result is a null Json, so callers check the request count first.
    Json lastBody(const QString& method, const QString& path) {
        const std::vector<RecordedRequest> all = api->requestsTo(path);
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (it->method == method)
                return Json::parse(it->body.toStdString());
        return Json();
    }
    // A table of the example shop's location, made through TablesManagement (its POST accepted).
    TableFoundationEntry made(const QString& number, const QString& label) {
        // The create ends once the table is stored and its push runs on after that. Waiting for
        // the push means the test starts with version 1 and nothing pending, as the portal has
        // accepted the POST.
        EXPECT_TRUE(venquil::testing::runToEnd(tables().create(number, label, QStringLiteral("2"), 90)));
        EXPECT_TRUE(reg->waitUntil([&] { return tables().pushesRunning() == 0; }));
        return storedTable(number);
    }

    // Declared first and therefore destroyed last: the register and its pushes are gone before the
    // server they talk to.
    std::unique_ptr<FakeCustomerApi> api;
    TablePortalFactoryMaker previousMaker;
    bool makerSet = false;
    std::unique_ptr<SalesRegister> reg;
    std::unique_ptr<PosShellPageState> page;
};

TEST_F(TablesManagementTabScreenTest, ATableCreatedThroughTheDialogIsStoredRecordedAndPosted) {
    QmlScreenHarness screen;
    // An ASSERT inside a helper leaves only that helper. The wrapper stops the test as well, which
    // would otherwise go on with a page that did not open.
    ASSERT_NO_FATAL_FAILURE(open(screen));
    // The example shop can have tables of its own, so later sizes are checked against this count
    // and not against fixed numbers.
    const std::size_t before = stored().size();
    ASSERT_EQ(tab(screen)->rows().size(), qsizetype(before));
    screen.saveScreenshot(QStringLiteral("tables-tab-list-wide"));

    ASSERT_TRUE(screen.click(QStringLiteral("admin-toolbar-primary-button")));
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.findObject(QStringLiteral("tafel-nieuw-dialog")) != nullptr; }));
    // Without a number there is nothing to create yet, so the button has to be off.
    EXPECT_FALSE(screen.property(QStringLiteral("tafel-nieuw-aanmaken"), "enabled").toBool());
    // The spaces are there on purpose: the lookups and the posted body below expect "12", so the
    // number must be trimmed before it is stored.
    ASSERT_NO_FATAL_FAILURE(enterText(screen, QStringLiteral("tafel-nieuw-nummer"), QStringLiteral(" 12 ")));
    ASSERT_NO_FATAL_FAILURE(enterText(screen, QStringLiteral("tafel-nieuw-naam"), QStringLiteral("Terras")));
    // The seats go through the number pad and not through the text dialog, so enterText cannot be
    // used here.
    ASSERT_TRUE(screen.click(QStringLiteral("tafel-nieuw-stoelen")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("num-input-dialog")); }));
    ASSERT_TRUE(screen.click(QStringLiteral("num-input-4")));
    ASSERT_TRUE(screen.click(QStringLiteral("num-input-confirm")));
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.findObject(QStringLiteral("num-input-dialog")) == nullptr; }));
    ASSERT_TRUE(screen.click(QStringLiteral("tafel-nieuw-aanmaken")));

    ASSERT_TRUE(screen.waitFor([&] { return storedNamed(QStringLiteral("12")).has_value(); }));
    const TableFoundationEntry table = storedTable(QStringLiteral("12"));
    EXPECT_EQ(table.version, 1);
    EXPECT_EQ(table.label, "Terras");
    EXPECT_EQ(table.capacity, 4);
    // A new table goes to the end, and sort orders count from 0: with 5 tables stored before, the
    // new one gets 5.
    EXPECT_EQ(table.sortOrder, qint64(before));
    EXPECT_TRUE(table.isActive);
    EXPECT_EQ(table.source, MasterdataSource::local);
    ASSERT_TRUE(screen.waitFor([&] { return tab(screen)->rows().size() == qsizetype(before + 1); }));

    // Storing does not wait for the portal, so the POST can come after the row has been found in
    // the database.
    ASSERT_TRUE(screen.waitFor([&] { return requestCount("POST", "/customer/v1/tables") == 1; }));
    const RecordedRequest post = api->requestsTo(QStringLiteral("/customer/v1/tables")).back();
    // The header must carry the portal's tenant and not the one the row is stored under, which
    // also shows that the push went through the factory set in SetUp.
    EXPECT_EQ(post.header(QStringLiteral("x-tenant-id")), kCloudTenant());
    const Json body = lastBody("POST", "/customer/v1/tables");
    EXPECT_EQ(body["id"], table.id.toStdString());
    // The two sides name the fields differently: the stored name "12" is the portal's number, the
    // stored label "Terras" is its name and the stored capacity is its seats.
    EXPECT_EQ(body["number"], "12");
    EXPECT_EQ(body["name"], "Terras");
    EXPECT_EQ(body["seats"], 4);
    EXPECT_EQ(body["locationId"], venquil::testing::kSalesLocation.toStdString());
    // A request seen by the portal does not mean that its answer has been handled. Only when no
    // push runs any more is the pending list final.
    ASSERT_TRUE(reg->waitUntil([&] { return tables().pushesRunning() == 0; }));
    EXPECT_TRUE(pending().empty()) << "an accepted push leaves nothing pending";

    // The change is recorded for the other registers with the table's version.
    ASSERT_TRUE(reg->waitUntil([&] {
        return reg->db.run([id = table.id](AppDatabase& d) {
            const auto row = schema::masterdataChangelogTable().selectOne(
                d.connection(), "WHERE \"entity_type\" = ? AND \"entity_id\" = ?",
                QStringLiteral("floor_table"), id);
            return row && row->version == 1;
        });
    }));
}

TEST_F(TablesManagementTabScreenTest, ARefusedPushIsSentAgainAtTheNextVisitAndThePullKeepsTheLocalEdit) {
    const TableFoundationEntry table = made(QStringLiteral("5"), QStringLiteral("Bar"));
    const QString path = QStringLiteral("/customer/v1/tables/") + table.id;
    // The answer below holds this by reference, so setting it to 200 further on changes how later
    // PUTs are answered without registering a new answer.
    int putStatus = 503;
    api->respondWith("PUT", path, [&putStatus](const RecordedRequest&) {
        return CannedResponse{putStatus, "{}"};
    });
    // The portal's copy has another name than the one just made, "Oud" against "Bar", so it can be
    // seen when a pull has written the row and when it has left it alone.
    portalTables(QByteArray(R"({"tables": [{"id": ")") + table.id.toUtf8() +
                 R"(", "number": "5", "name": "Oud", "seats": 2}]})");
    QmlScreenHarness screen(QSize(1280, 3200));
    ASSERT_NO_FATAL_FAILURE(open(screen));
    // The first visit pulls the portal's copy over the row nothing was pending for.
    ASSERT_TRUE(screen.waitFor([&] { return storedTable(QStringLiteral("5")).label == "Oud"; }));
    // The rows of the tab follow later than the database. The edit below starts from the row
    // shown, so that one must have the pulled label first.
    ASSERT_TRUE(screen.waitFor([&] {
        for (const QVariant& row : tab(screen)->rows())
            if (row.toMap().value("id") == table.id)
                return row.toMap().value("label") == "Oud";
        return false;
    }));

    ASSERT_NO_FATAL_FAILURE(
        enterText(screen, QStringLiteral("tafel-naam-") + table.id, QStringLiteral("Nieuw")));
    ASSERT_TRUE(screen.click(QStringLiteral("tafel-opslaan-") + table.id));
    // The notice is about the local save and comes although the portal refuses the push with 503.
    ASSERT_TRUE(screen.waitFor([&] { return tab(screen)->notice() == "Tafel opgeslagen."; }));
    ASSERT_TRUE(
        screen.waitFor([&] { return requestCount("PUT", path) == 1 && tables().pushesRunning() == 0; }));
    // The create gave version 1, the pull of "Oud" did not raise it and the edit made it 2. The
    // entry holds the version the portal has yet to accept.
    EXPECT_EQ(pending(), (std::vector<PendingTabPush>{{table.id, PendingTabPush::Kind::updated, 2}}));

    // Next visit: sent again (still refused) before the pull, whose older copy leaves the edit in place.
    const std::size_t pulls = requestCount("GET", "/customer/v1/tables");
    ASSERT_NO_FATAL_FAILURE(leaveTables(screen));
    ASSERT_NO_FATAL_FAILURE(visitTables(screen));
    ASSERT_TRUE(screen.waitFor([&] { return requestCount("GET", "/customer/v1/tables") == pulls + 1; }));
    // No wait is needed: the pending push goes out before the pull, so once the new GET is in, the
    // second PUT is too.
    EXPECT_EQ(requestCount("PUT", path), 2u);
    EXPECT_EQ(lastBody("PUT", path)["name"], "Nieuw");
    // A wait for "Nieuw" would succeed at once, as that label is already stored. Settling first
    // gives the pull the time to overwrite it, if it were going to.
    screen.settle();
    EXPECT_EQ(storedTable(QStringLiteral("5")).label, "Nieuw");
    EXPECT_EQ(pending().size(), 1u);

    // The portal accepts it at the visit after that: nothing pending any more.
    putStatus = 200;
    // Once the push is accepted the row is no longer protected from the pull. The portal therefore
    // has to return the new name, as it would after taking the change; with "Oud" the pull would
    // put the old label back.
    portalTables(QByteArray(R"({"tables": [{"id": ")") + table.id.toUtf8() +
                 R"(", "number": "5", "name": "Nieuw", "seats": 2}]})");
    ASSERT_NO_FATAL_FAILURE(leaveTables(screen));
    ASSERT_NO_FATAL_FAILURE(visitTables(screen));
    ASSERT_TRUE(screen.waitFor([&] { return requestCount("GET", "/customer/v1/tables") == pulls + 2; }));
    EXPECT_EQ(requestCount("PUT", path), 3u);
    EXPECT_TRUE(pending().empty());
    EXPECT_EQ(storedTable(QStringLiteral("5")).label, "Nieuw");
}

TEST_F(TablesManagementTabScreenTest, ALateAnswerToTheCreateOrAReorderKeepsARefusedLabelChangePending) {
    // The create is answered only when the test lets it; every update of a row is refused.
    api->respondWith("POST", "/customer/v1/tables", [](const RecordedRequest&) {
        // A held answer stays at the server until releaseHeld, so the push of the create keeps
        // running while the test changes the table.
        CannedResponse late{201, "{}"};
        late.held = true;
        return late;
    });
    int refusedPuts = 0;
    // Replaces the friendly answer of SetUp: a PUT without an answer of its own is refused and
    // counted, anything else gets 404.
    api->respondToOthers([&refusedPuts](const RecordedRequest& request) {
        if (request.method != QLatin1String("PUT"))
            return CannedResponse{404, {}};
        ++refusedPuts;
        return CannedResponse{500, "{}"};
    });
    // Has its own answer, so a reorder is accepted and does not count in refusedPuts.
    api->respondJson("PUT", "/customer/v1/tables/reorder", 200, "{}");
    // Ends although the POST is still held, since creating is finished with the local write.
    ASSERT_TRUE(venquil::testing::runToEnd(
        tables().create(QStringLiteral("7"), QStringLiteral("Raam"), QStringLiteral("2"), 90)));
    ASSERT_TRUE(reg->waitUntil([&] { return api->heldCount() == 1; }));
    TableFoundationEntry table = storedTable(QStringLiteral("7"));
    table.label = QStringLiteral("Raam groot");
    ASSERT_TRUE(venquil::testing::runToEnd(tables().update(table)));
    // The one push still running is the held create; the update at version 2 has been sent beside
    // it and refused.
    ASSERT_TRUE(reg->waitUntil([&] { return refusedPuts == 1 && tables().pushesRunning() == 1; }));

    // The create's answer arrives after the refused change: the change stays, now as an update.
    EXPECT_EQ(api->releaseHeld(), 1);
    ASSERT_TRUE(reg->waitUntil([&] { return tables().pushesRunning() == 0; }));
    // The late 201 is for version 1 while the entry stands at version 2, so it may not clear it.
    // The kind does change from created to updated, because the portal now knows the table and a
    // second POST would create it twice.
    EXPECT_EQ(pending(), (std::vector<PendingTabPush>{{table.id, PendingTabPush::Kind::updated, 2}}));

    // An accepted reorder settles only what it renumbered anew: the label change stays pending.
    const std::vector<TableFoundationEntry> shown = stored();
    int position = 0;
    while (position < int(shown.size()) && shown[std::size_t(position)].id != table.id)
        ++position;
    // A move by -1 from the first place changes nothing and would send no reorder, so the table
    // must have one above it.
    ASSERT_GT(position, 0);
    const auto moving = venquil::testing::runToEnd(tables().move(shown, position, -1));
    ASSERT_TRUE(moving);
    ASSERT_FALSE(moving.value().empty());
    ASSERT_TRUE(reg->waitUntil([&] {
        return requestCount("PUT", "/customer/v1/tables/reorder") == 1 && tables().pushesRunning() == 0;
    }));
    // The version of the entry is left out of the checks, because renumbering raises the versions
    // of the tables. What counts is that one entry is left, for this table, and that it is an
    // update.
    const std::vector<PendingTabPush> afterMove = pending();
    ASSERT_EQ(afterMove.size(), 1u);
    EXPECT_EQ(afterMove.front().id, table.id);
    EXPECT_EQ(afterMove.front().kind, PendingTabPush::Kind::updated);

    // The next visit sends it again (a PUT, not a second create), and the pull's older copy leaves it.
    portalTables(QByteArray(R"({"tables": [{"id": ")") + table.id.toUtf8() +
                 R"(", "number": "7", "name": "Raam", "seats": 2}]})");
    QmlScreenHarness screen(QSize(1280, 3200));
    ASSERT_NO_FATAL_FAILURE(open(screen));
    ASSERT_TRUE(screen.waitFor([&] { return requestCount("GET", "/customer/v1/tables") >= 1; }));
    // One refused PUT from the change itself and one from this visit. The reorder is not among
    // them.
    EXPECT_EQ(refusedPuts, 2);
    EXPECT_EQ(requestCount("POST", "/customer/v1/tables"), 1u);
    EXPECT_EQ(lastBody("PUT", QStringLiteral("/customer/v1/tables/") + table.id)["name"], "Raam groot");
    // Gives the pull, which still says "Raam", the time to overwrite the row before the label is
    // checked.
    screen.settle();
    EXPECT_EQ(storedTable(QStringLiteral("7")).label, "Raam groot");
}

TEST_F(TablesManagementTabScreenTest, TheFloorPlanPlacesDragsResizesAndSaves) {
    const TableFoundationEntry first = made(QStringLiteral("101"), QStringLiteral("Raam"));
    const TableFoundationEntry second = made(QStringLiteral("102"), QString());
    QmlScreenHarness screen(QSize(1280, 1000));
    ASSERT_NO_FATAL_FAILURE(open(screen));
    ASSERT_TRUE(screen.click(QStringLiteral("tafels-weergave-plattegrond")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("plattegrond-editor-vlak")); }));
    // Belongs to the tab model, so it can be kept here only because the tab stays open until the
    // last check on it.
    TafelPlattegrondEditorModel* editor = tab(screen)->editor();
    // Tables of the shop can be on the plan already. New ones are added behind them, so this is
    // also the index of the first table placed below.
    const std::size_t placedBefore = editor->placements().size();

    ASSERT_TRUE(screen.click(QStringLiteral("plattegrond-plaats-") + first.id));
    ASSERT_TRUE(screen.click(QStringLiteral("plattegrond-plaats-") + second.id));
    // The spot follows from the number of tables already placed: with none it is 40,40 and the
    // second table gets 184,40.
    const TafelPlekBewerking spot = nieuwePlek(first.id, placedBefore, 1200, 800);
    ASSERT_EQ(editor->placements().size(), placedBefore + 2);
    EXPECT_EQ(editor->placements()[placedBefore], spot);
    EXPECT_EQ(editor->placements()[placedBefore + 1], nieuwePlek(second.id, placedBefore + 1, 1200, 800));
    EXPECT_EQ(editor->selectedId(), second.id);
    screen.settle();

    // A slow drag of the first table: 2 screen units per step, 15 steps.
    QQuickItem* item = screen.find(QStringLiteral("plattegrond-tafel-") + first.id);
    ASSERT_NE(item, nullptr);
    // The middle of the table in window coordinates. Pressing there keeps the pointer on the table
    // and away from its edges.
    const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    // Each step is smaller than half a grid cell of 10. If a step were counted from the last
    // snapped place, 2 would round back to 0 every time and the table would never move.
    QTest::mousePress(&screen.view(), Qt::LeftButton, {}, at);
    for (int step = 1; step <= 15; ++step)
        QTest::mouseMove(&screen.view(), at + QPoint(2 * step, 2 * step), 16);
    QTest::mouseRelease(&screen.view(), Qt::LeftButton, {}, at + QPoint(30, 30), 16);
    screen.settle();
    // Calculated from the spot before the drag and the whole distance of 30. At scale 1 a table at
    // 40 comes to 70; at scale 0.5 the same distance on the screen is 60 on the plan, so it comes
    // to 100.
    const auto [x, y] = versleeptePlek(spot, 30, 30, editor->scale(), 1200, 800);
    // The checks below compare with a calculated value. This one makes sure that the value itself
    // is a real move.
    EXPECT_GT(x, spot.x);
    EXPECT_EQ(editor->placements()[placedBefore].x, x);
    EXPECT_EQ(editor->placements()[placedBefore].y, y);
    EXPECT_EQ(editor->selectedId(), first.id);

    // 120 → 60 → 40 with minus, then minus is off.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(screen.click(QStringLiteral("plattegrond-breedte-min")));
    // Each click takes off 20: 120, 100, 80, 60. The fourth click gives 40, and from there another
    // step would give 20, which is refused.
    EXPECT_EQ(screen.property(QStringLiteral("plattegrond-breedte-waarde"), "text").toString(), "60");
    ASSERT_TRUE(screen.click(QStringLiteral("plattegrond-breedte-min")));
    EXPECT_EQ(editor->placements()[placedBefore].breedte, 40);
    EXPECT_FALSE(screen.property(QStringLiteral("plattegrond-breedte-min"), "enabled").toBool());
    // The harness reports false for a click on a disabled button, so this also shows that the size
    // cannot be changed that way.
    EXPECT_FALSE(screen.click(QStringLiteral("plattegrond-breedte-min")));
    screen.saveScreenshot(QStringLiteral("tables-floor-plan-wide"));

    ASSERT_TRUE(screen.click(QStringLiteral("plattegrond-opslaan")));
    ASSERT_TRUE(screen.waitFor([&] { return editor->notice() == "Plattegrond opgeslagen."; }));
    const TableFoundationEntry saved = storedTable(QStringLiteral("101"));
    EXPECT_EQ(saved.planX, x);
    EXPECT_EQ(saved.planY, y);
    EXPECT_EQ(saved.planWidth, 40);
    EXPECT_EQ(saved.planHeight, 120);
    // Dragging and resizing change only the editor. The version goes up once, at the save, however
    // many steps came before it.
    EXPECT_EQ(saved.version, first.version + 1);
    // The second table stands one column of 144 to the right of where the first was placed. That
    // holds as long as the first was not placed in the last of the 8 columns, where the next one
    // starts a new row.
    EXPECT_EQ(storedTable(QStringLiteral("102")).planX, spot.x + 144);
    EXPECT_FALSE(editor->hasUnsavedChanges());

    ASSERT_TRUE(screen.waitFor([&] { return requestCount("PUT", "/customer/v1/tables/plan") == 1; }));
    const Json plan = lastBody("PUT", "/customer/v1/tables/plan");
    EXPECT_EQ(plan["canvasWidth"], 1200);
    EXPECT_EQ(plan["canvasHeight"], 800);
    // Without this the loop would pass just as well if the table were missing from the body.
    bool seen = false;
    for (const Json& placed : plan["tables"])
        if (placed["id"] == first.id.toStdString()) {
            seen = true;
            EXPECT_EQ(placed["x"], x);
            EXPECT_EQ(placed["width"], 40);
            EXPECT_EQ(placed["shape"], "rect");
        }
    EXPECT_TRUE(seen);
    // The body holds the whole plan and not only the changed tables, so the tables that were
    // placed before are in it too.
    EXPECT_EQ(plan["tables"].size(), placedBefore + 2);

    // Loads the same page state in a second, narrow window. That state is still on the article
    // management page, so no navigation is needed; only the tab has to be chosen again.
    QmlScreenHarness narrow(QSize(480, 900));
    ASSERT_TRUE(narrow.loadInline(kPageOnly, {{QStringLiteral("thePage"), QVariant::fromValue(page.get())}}));
    // A page opened anew starts on its first tab.
    ASSERT_TRUE(narrow.waitFor([&] { return narrow.isShown(QStringLiteral("admin-tab-tafels")); }, 10000));
    ASSERT_NO_FATAL_FAILURE(visitTables(narrow));
    ASSERT_TRUE(narrow.click(QStringLiteral("tafels-weergave-plattegrond")));
    ASSERT_TRUE(narrow.click(QStringLiteral("plattegrond-tafel-") + first.id));
    narrow.saveScreenshot(QStringLiteral("tables-floor-plan-narrow"));
    ASSERT_TRUE(narrow.click(QStringLiteral("tafels-weergave-lijst")));
    narrow.saveScreenshot(QStringLiteral("tables-tab-list-narrow"));
}

TEST_F(TablesManagementTabScreenTest, WithoutTheSettingsRightThePlanIsReadOnly) {
    // Role and user are copies of the cashier's rows with a few fields changed, so the remaining
    // columns keep valid values. The new role may manage articles but has no right to change
    // settings.
    reg->db.run([](AppDatabase& d) {
        schema::LocalPosRole role = *schema::localPosRolesTable().selectOne(
            d.connection(), "WHERE \"id\" = ?", QStringLiteral("cashier"));
        role.id = QStringLiteral("artikelbeheer");
        role.name = QStringLiteral("Artikelbeheer");
        role.isBuiltin = false;
        role.permissionsJson = QStringLiteral(R"(["sales.basic","products.manage"])");
        schema::localPosRolesTable().insertOrReplace(d.connection(), role);
        schema::LocalUser user = *schema::localUsersTable().selectOne(d.connection(), "WHERE \"id\" = ?",
                                                                      QStringLiteral("user-cashier"));
        user.id = QStringLiteral("user-artikel");
        user.displayName = QStringLiteral("Artikel");
        user.loginCode = QStringLiteral("artikel");
        user.pinCode = QStringLiteral("4321");
        user.role = QStringLiteral("artikelbeheer");
        schema::localUsersTable().insertOrReplace(d.connection(), user);
    });
    // Made while the first user is still signed in, so there is an unplaced table whose place
    // button can be checked.
    const TableFoundationEntry table = made(QStringLiteral("7"), QString());
    reg->signOut();
    reg->signIn("4321");
    // The permissions follow the new user some time after the sign-in. Opening the page earlier
    // could still show the rights of the previous user.
    ASSERT_TRUE(reg->waitUntil([&] {
        const PermissionSettings& p = reg->session->settings().settings().permissions;
        return p.canManageArticles && !p.canChangeSettings;
    }));
    // open() leaves the register a hub, so the plan can be read-only here only for lack of the
    // right and not because of the role.
    QmlScreenHarness screen;
    ASSERT_NO_FATAL_FAILURE(open(screen));
    ASSERT_TRUE(screen.click(QStringLiteral("tafels-weergave-plattegrond")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("plattegrond-alleen-lezen")); }));
    EXPECT_EQ(screen.property(QStringLiteral("plattegrond-alleen-lezen"), "text").toString(),
              "Je hebt geen rechten om de plattegrond te wijzigen.");
    EXPECT_FALSE(screen.property(QStringLiteral("plattegrond-opslaan"), "enabled").toBool());
    // The button is still shown, but off. The last check compares with the stored placements, so
    // nothing was added in the editor either.
    EXPECT_FALSE(screen.property(QStringLiteral("plattegrond-plaats-") + table.id, "enabled").toBool());
    EXPECT_FALSE(screen.click(QStringLiteral("plattegrond-plaats-") + table.id));
    EXPECT_EQ(tab(screen)->editor()->placements().size(), vulPlekken(stored()).size());
}

TEST_F(TablesManagementTabScreenTest, AnExtraRegisterRefusesEveryChangeButTakesThePull) {
    // Made while the register is still a hub, as SetUp leaves it; after the change of role the
    // create would be refused.
    const TableFoundationEntry table = made(QStringLiteral("8"), QStringLiteral("Hoek"));
    // The list does not contain "8". The pull must add "77" and still leave "8" stored, as the
    // checks further down read it.
    portalTables(R"({"tables": [{"id": "portal-77", "number": "77", "seats": 6}]})");
    // Drops the POST of made(), so that from here on every recorded request has to be a GET.
    api->clearRequests();
    QmlScreenHarness screen(QSize(1280, 3200));
    ASSERT_NO_FATAL_FAILURE(open(screen, VenquilDeviceRole::satellite));
    ASSERT_TRUE(screen.waitFor([&] { return storedNamed(QStringLiteral("77")).has_value(); }));
    const TableFoundationEntry pulled = storedTable(QStringLiteral("77"));
    // A table that first arrives by a pull starts at version 0, whereas one made on the register
    // starts at 1.
    EXPECT_EQ(pulled.version, 0);
    EXPECT_EQ(pulled.source, MasterdataSource::cloud);
    EXPECT_EQ(pulled.capacity, 6);
    ASSERT_TRUE(screen.waitFor([&] {
        for (const QVariant& row : tab(screen)->rows())
            if (row.toMap().value("id") == "portal-77")
                return true;
        return false;
    }));

    const QString refusal = QString::fromUtf8(TablesManagement::kAuthorityMessage);
    ASSERT_TRUE(screen.click(QStringLiteral("admin-toolbar-primary-button")));
    ASSERT_TRUE(screen.waitFor([&] { return tab(screen)->notice() == refusal; }));
    // The refusal comes at the button itself, before anything can be filled in.
    EXPECT_EQ(screen.findObject(QStringLiteral("tafel-nieuw-dialog")), nullptr);
    EXPECT_TRUE(screen.isShown(QStringLiteral("tafels-melding")));
    screen.saveScreenshot(QStringLiteral("tables-tab-replica"));

    // Typing a name is still possible; the refusal comes with the save, so the check has to be on
    // the stored row.
    ASSERT_NO_FATAL_FAILURE(
        enterText(screen, QStringLiteral("tafel-naam-") + table.id, QStringLiteral("Anders")));
    ASSERT_TRUE(screen.click(QStringLiteral("tafel-opslaan-") + table.id));
    // The pulled table (sort order 0) comes first, so "8" is the last row: it can only move up.
    ASSERT_TRUE(screen.click(QStringLiteral("tafel-omhoog-") + table.id));
    // The row has the expected values already, so there is no change to wait for; a wrong write or
    // push gets its chance to show up here.
    screen.settle();
    const TableFoundationEntry after = storedTable(QStringLiteral("8"));
    EXPECT_EQ(after.label, "Hoek");
    EXPECT_EQ(after.version, table.version);
    EXPECT_EQ(after.sortOrder, table.sortOrder);
    // Checks all paths at once: neither the save nor the move may have sent anything to the
    // portal.
    for (const RecordedRequest& request : api->requests())
        EXPECT_EQ(request.method, "GET") << request.method.toStdString() << " " << request.path.toStdString();

    // The reason shown differs from that for a missing right: here the user may change the plan,
    // but the register does not manage the data.
    ASSERT_TRUE(screen.click(QStringLiteral("tafels-weergave-plattegrond")));
    EXPECT_EQ(screen.property(QStringLiteral("plattegrond-alleen-lezen"), "text").toString(),
              "Deze kassa beheert de masterdata niet. Wijzig de plattegrond in het portaal; hij komt daarna "
              "vanzelf hierheen.");
}

} // namespace tables_management_tab_screen_test
