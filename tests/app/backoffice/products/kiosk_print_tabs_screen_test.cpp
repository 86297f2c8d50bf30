// The print categories and kiosk screen tabs of the article management page on the example shop's register
// (real register database, real controller and service), the print categories against the fake portal on
// loopback: a created category with its roles, screens, hub change and portal body; one reorder request; a
// refused edit sent again at the next visits while the pull keeps it; the refusals on an extra register; the
// kiosk categories with a linked article, its price, an image address that is not loaded, and the notice
// when nothing is left to link.

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/products/article_management_controller.h"
#include "app/backoffice/products/screens/kiosk/kiosk_screen_tab_model.h"
#include "app/backoffice/products/screens/printing/print_categories_tab_rules.h"
#include "app/network/venquil_network_providers.h"
#include "app/sales/sales_page_fixture.h"
#include "core/portal_sync/pending_tab_pushes.h"
#include "core/printing/network_printer_routing.h"
#include "core/repositories/journals/masterdata_changelog_repository.h"
#include "core/repositories/printing/print_category_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "services/backoffice/article_management_service.h"
#include "support/fake_customer_api.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"
#include "support/task_run.h"

#include <QQuickItem>
#include <QTest>

#include <nlohmann/json.hpp>

namespace kiosk_print_tabs_screen_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::CannedResponse;
using venquil::testing::FakeCustomerApi;
using venquil::testing::QmlScreenHarness;
using venquil::testing::RecordedRequest;

// A business of the portal: its tenant id is a UUID.
const QString kCloudTenant = QStringLiteral("5b1f8c2e-3d4a-4e6b-9c7d-1a2b3c4d5e6f");
// Base of the print category addresses: GET lists and POST creates on the path itself, while PUT
// goes to "/reorder" or "/<id>" below it. Tests therefore filter recorded requests by method as
// well as by path.
const QString kCategoriesPath = QStringLiteral("/customer/v1/print-categories");

// The whole page is loaded, not a single tab, so that tab switches and the shared toolbar button
// can be tested too. Both required properties are filled in by open(); the page cannot be created
// without them.
const QByteArray kPage = R"(import QtQuick
import Venquil.Backoffice
Item {
    required property VenquilBackofficeContext theContext
    required property string theTab
    ArticleManagementPage { anchors.fill: parent; context: theContext; initialTab: theTab }
})";

// One notice as the context's callback received it. The callback's third argument is not kept.
struct Snack {
    QString text;
    int durationMs = 0;
};

// Depth-first search through the visual children, starting with the item itself; the first match
// wins. Starting from a given container is what tells apart items whose object name occurs more
// than once on the page. A null item gives null, so the result of a failed lookup can be passed
// in.
QQuickItem* findBelow(QQuickItem* item, const QString& name) {
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findBelow(child, name))
            return found;
    return nullptr;
}

// Parsing throws on a body that is not JSON, which fails the running test.
Json bodyOf(const RecordedRequest& request) {
    return Json::parse(request.body.toStdString());
}

// Each test drives the real page through clicks and then checks up to three places: the register's
// database, the controller's state and the requests recorded by the fake portal. Set portal
// answers and seed rows before open(), because opening the tab already loads the rows and, for a
// portal business, starts the pull.
class KioskPrintTabsScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here leaves reg and context null; googletest does not run the test body after a
        // skip in SetUp.
        if (!QmlScreenHarness::guiAvailable())
            GTEST_SKIP() << "screen tests need a QGuiApplication";
        reg = std::make_unique<SalesRegister>();
        reg->signIn();
        reg->initialize();
        // The context works on the session owned by reg and its callback writes to snacks, so both
        // have to exist for as long as the context does.
        context = std::make_unique<VenquilBackofficeContext>(
            reg->session.get(), [this](const QString& text, int durationMs, const QString&) {
                snacks.push_back({text, durationMs});
            });
        // Plain answers for a portal that holds nothing and accepts a create or a reorder. A test
        // that needs something else registers its own answer for the same method and path. An
        // update of a single category has no answer here.
        portal.respondJson("GET", kCategoriesPath, 200, R"({"categories": []})");
        portal.respondJson("POST", kCategoriesPath, 200, "{}");
        portal.respondJson("PUT", kCategoriesPath + "/reorder", 200, "{}");
    }

    // The register belongs to a business of the portal and talks to the fake one.
    void onThePortal() {
        // Call this before open(), so that the first load of the tab already runs as the portal's
        // business. The kiosk tests leave it out and work on the example shop's own tenant.
        reg->deps->tenantId = kCloudTenant;
        reg->deps->customerApiBaseUrl = portal.baseUrl();
    }

    // The role decides whether master data may be changed here: a hub may, a satellite gets the
    // authority message. It has to be set before the first change, also when that change is made
    // without a page.
    void setRole(VenquilDeviceRole role) {
        VenquilNetworkSettings settings;
        settings.deviceId = QStringLiteral("device-1");
        settings.role = role;
        reg->deps->networkProviders->setSettings(settings);
    }

    // Sets the role, loads the page and returns once the wanted tab is active and loaded. It
    // returns void because the ASSERT macros need that. The context can serve a second page, as
    // the narrow register in the first test shows.
    void open(QmlScreenHarness& screen, const QString& tab, VenquilDeviceRole role = VenquilDeviceRole::hub) {
        setRole(role);
        ASSERT_TRUE(
            screen.loadInline(kPage, {{QStringLiteral("theContext"), QVariant::fromValue(context.get())},
                                      {QStringLiteral("theTab"), tab}}))
            << screen.errors().toStdString();
        // Waiting for the active tab alone would be too early: rows may still be loading when the
        // key already matches.
        ASSERT_TRUE(screen.waitFor(
            [&] { return !state().isLoading && articleManagementTabKey(state().activeTab) == tab; }, 10000));
    }

    // The same controller object that the session hands out, so tests can read the state behind
    // the page and also act without the screen.
    ArticleManagementController& controller() { return reg->session->articleManagementController(); }
    const ArticleManagementState& state() { return controller().state(); }

    // Returns when the controller has switched. It does not wait for rows or for the portal, so
    // callers wait for what they need next.
    void selectTab(QmlScreenHarness& screen, const QString& key) {
        ASSERT_TRUE(screen.click(QStringLiteral("admin-tab-") + key)) << key.toStdString();
        ASSERT_TRUE(screen.waitFor([&] { return articleManagementTabKey(state().activeTab) == key; }));
    }

    // Leaves the tab and comes back: a new visit.
    void visitAgain(QmlScreenHarness& screen, const QString& key) {
        // The detour makes the active tab really change. Coming back is what starts the resend of
        // pending rows and a new pull, which the tests with refused updates depend on.
        selectTab(screen, QStringLiteral("artikelen"));
        selectTab(screen, key);
    }

    // Text fields are filled in through a separate input dialog: a click on the field opens it and
    // the confirm button hands the text back. The text is set in one go and replaces what was
    // there, spaces included, so trimming can be tested.
    void enterText(QmlScreenHarness& screen, const QString& field, const QString& text) {
        ASSERT_TRUE(screen.click(field)) << field.toStdString();
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("text-input-dialog")); }));
        screen.find(QStringLiteral("text-input-field"))->setProperty("text", text);
        ASSERT_TRUE(screen.click(QStringLiteral("text-input-confirm")));
        // Wait until the dialog is gone from the page, or the next click could land on it instead
        // of on the item below.
        ASSERT_TRUE(
            screen.waitFor([&] { return screen.find(QStringLiteral("text-input-dialog")) == nullptr; }));
    }

    // Picks an entry by its value, not by its label or position: the box's model is a list of maps
    // and the index of the map with the matching "value" is used.
    void choose(QmlScreenHarness& screen, const QString& choice, const QString& value) {
        QObject* box = screen.findObject(choice + QStringLiteral("-box"));
        ASSERT_NE(box, nullptr) << choice.toStdString();
        const QVariantList choices = box->property("model").toList();
        for (int i = 0; i < choices.size(); ++i)
            if (choices[i].toMap().value("value").toString() == value) {
                // The popup list is never opened; the box is told directly that entry i was
                // activated, which runs the page's handler as a user's choice would.
                QMetaObject::invokeMethod(box, "activated", Q_ARG(int, i));
                screen.settle();
                return;
            }
        // Reached only when no entry matched, since a match returns from inside the loop.
        FAIL() << "no choice " << value.toStdString() << " in " << choice.toStdString();
    }

    // Dialogs are searched among the QObject children, not the visual ones that findBelow() walks.
    // To search inside a dialog, take its contentItem property, which is an item again.
    QObject* dialog(QmlScreenHarness& screen, const QString& name) {
        return screen.view().contentItem()->findChild<QObject*>(name);
    }
    // A dialog may exist while it is closed, so a missing one and an invisible one both count as
    // not open.
    bool dialogOpen(QmlScreenHarness& screen, const QString& name) {
        QObject* found = dialog(screen, name);
        return found && found->property("visible").toBool();
    }

    // Clicks an item found by name below another item (the chips repeat per row and in the dialog).
    bool clickBelow(QmlScreenHarness& screen, QQuickItem* container, const QString& name) {
        // Let pending layout finish first; the position computed below would otherwise belong to
        // an older layout.
        screen.settle();
        QQuickItem* item = findBelow(container, name);
        // A hidden or disabled item gives false, where a blind mouse click at its position would
        // do nothing or hit something else.
        if (!item || !item->isVisible() || !item->isEnabled())
            return false;
        // The click needs window coordinates: the centre of an item of 80 by 32 is (40, 16) in its
        // own system and is then moved by the positions of the items around it.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&screen.view(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        screen.settle();
        return true;
    }

    // Looks through every notice since the last snacks.clear(), not just the newest. Clear the
    // list before waiting for a text that has been shown already, or the wait ends at once on the
    // old one.
    bool waitForSnack(QmlScreenHarness& screen, const QString& text) {
        return screen.waitFor([&] {
            return std::any_of(snacks.begin(), snacks.end(), [&](const Snack& s) { return s.text == text; });
        });
    }

    // Writes the row straight through the repository, past the controller and service. A seeded
    // category therefore has no hub change and no pending push, and whatever a test finds of these
    // comes from its own actions.
    PrintCategoryEntry seedCategory(const QString& id, const QString& name, qint64 sortOrder,
                                    QStringList screens = {}) {
        PrintCategoryEntry category;
        category.id = id;
        category.tenantId = kCloudTenant;
        category.locationId = reg->deps->locationId;
        category.name = name;
        category.sortOrder = sortOrder;
        category.printEnabled = true;
        category.withinCategorySort = QStringLiteral("tap_order");
        // A fixed time in the past for both fields, so that a seeded row is the same in every run.
        category.createdAt = category.updatedAt = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
        category.kdsScreenKeys = screens;
        // The entry is captured by value, so the database job works on its own copy.
        reg->db.run([category](AppDatabase& d) { PrintCategoryRepository(d).upsert(category); });
        return category;
    }
    // Reads the database, not the page's state; empty when there is no such row.
    std::optional<PrintCategoryEntry> stored(const QString& id) {
        return reg->db.run([id](AppDatabase& d) { return PrintCategoryRepository(d).findById(id); });
    }
    // The changes still to be sent to the portal, as kept in the register's database. An accepted
    // push should leave this list empty.
    std::vector<PendingTabPush> pending() {
        return reg->db.run(
            [](AppDatabase& d) { return readPendingTabPushes(d, kPendingPrintCategoryPushesKey); });
    }
    // The newest change log entry for a print category, which is how a change is recorded for the
    // other registers; empty when nothing was recorded.
    std::optional<schema::MasterdataChangelogData> hubChange(const QString& id) {
        return reg->db.run([id](AppDatabase& d) {
            return MasterdataChangelogRepository(d).latestFor(id, QStringLiteral("print_category"));
        });
    }
    // Creates and pulls share one path, so the method has to be checked too. The result is a copy
    // and does not grow: call this again inside a wait.
    std::vector<RecordedRequest> requests(const QString& method, const QString& path) {
        std::vector<RecordedRequest> out;
        for (const RecordedRequest& request : portal.requestsTo(path))
            if (request.method == method)
                out.push_back(request);
        return out;
    }

    // The order of these members matters, as they are destroyed from last to first: the context
    // goes before the notices its callback writes to and before the register whose session it
    // uses, and the fake portal goes last, after the register that talks to it.
    FakeCustomerApi portal;
    std::unique_ptr<SalesRegister> reg;
    std::vector<Snack> snacks;
    std::unique_ptr<VenquilBackofficeContext> context;
};

// Follows one create from the dialog to the request body, the stored row, the hub change, the
// emptied pending list and the new row on the page.
TEST_F(KioskPrintTabsScreenTest, ACategoryCreatedWithRolesAndScreensIsStoredRecordedAndSent) {
    onThePortal();
    // The one existing category gives the new one its place: with one row shown, Grill gets
    // sortOrder 1. Its screen k2 also differs from the k1 chosen below, so the two cannot be mixed
    // up.
    seedCategory(QStringLiteral("pc-bar"), QStringLiteral("Bar"), 0, {QStringLiteral("k2")});
    // The printer set-up has named its first printer; the portal gave no role labels.
    reg->db.run([](AppDatabase& d) {
        // Only the first printer is set up. Its label is expected on role chip P1, while P2 has no
        // printer and falls back to "Printer 2".
        NetworkPrinterRoutingConfigV2 routing;
        NetworkPrinterSlotV1 keuken;
        keuken.id = QStringLiteral("keuken");
        keuken.label = QStringLiteral("Keukenprinter");
        keuken.host = QStringLiteral("127.0.0.1");
        keuken.port = 9100;
        routing.printers.push_back(keuken);
        PrintRoutingSettingEntry row;
        row.id = QStringLiteral("default");
        row.revenueGroupTargetMapping = Json::object();
        row.extendedRoutingJson = routing.encode();
        row.orderTicketArticleStyle = QStringLiteral("dubbel_breed_dubbel_hoog_vet");
        row.orderTicketHighlightStyle = QStringLiteral("geen");
        row.updatedAt = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
        PrintRoutingSettingsRepository(d).upsert(row);
    });
    QmlScreenHarness screen;
    open(screen, QStringLiteral("print-categorieen"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("print-category-row-pc-bar")); }));
    EXPECT_TRUE(screen.isShown(QStringLiteral("print-category-screens-pc-bar"))) << "a category has a screen";
    // A single row is first and last at once, so it can move neither up nor down.
    EXPECT_FALSE(screen.property(QStringLiteral("print-category-up-pc-bar"), "enabled").toBool());
    EXPECT_FALSE(screen.property(QStringLiteral("print-category-down-pc-bar"), "enabled").toBool());
    screen.saveScreenshot(QStringLiteral("print-categories-wide"));

    ASSERT_EQ(screen.property(QStringLiteral("admin-toolbar-primary-button"), "text").toString(),
              QStringLiteral("+  Nieuwe categorie"));
    ASSERT_TRUE(screen.click(QStringLiteral("admin-toolbar-primary-button")));
    ASSERT_TRUE(
        screen.waitFor([&] { return dialogOpen(screen, QStringLiteral("print-category-create-dialog")); }));
    // Without a name there is nothing to save yet.
    EXPECT_FALSE(screen.property(QStringLiteral("print-category-create-save"), "enabled").toBool());
    // The spaces around the name are meant to disappear: the request body and the stored row are
    // both checked for "Grill".
    enterText(screen, QStringLiteral("print-category-create-name"), QStringLiteral("  Grill "));
    // The category rows have chips with the same names, so the search for the chips starts at the
    // content of the dialog.
    QQuickItem* form = dialog(screen, QStringLiteral("print-category-create-dialog"))
                           ->property("contentItem")
                           .value<QQuickItem*>();
    ASSERT_TRUE(clickBelow(screen, form, QStringLiteral("printer-role-chip-p2")));
    ASSERT_TRUE(clickBelow(screen, form, QStringLiteral("kds-scherm-chip-k1")));
    EXPECT_EQ(screen.property(QStringLiteral("printer-role-chip-p1"), "text").toString(),
              QStringLiteral("P1 · Keukenprinter"));
    EXPECT_EQ(screen.property(QStringLiteral("printer-role-chip-p2"), "text").toString(),
              QStringLiteral("Printer 2"));
    screen.saveScreenshot(QStringLiteral("print-categories-create-dialog"));
    ASSERT_TRUE(screen.click(QStringLiteral("print-category-create-save")));

    // The push follows the save on its own time, so wait for the request before reading it.
    ASSERT_TRUE(screen.waitFor([&] { return !requests("POST", kCategoriesPath).empty(); }, 8000));
    const Json body = bodyOf(requests("POST", kCategoriesPath).front());
    QStringList keys;
    // Comparing the complete set of keys makes a field that is missing fail, and also one that was
    // added without notice.
    for (const auto& [key, value] : body.items())
        keys << QString::fromStdString(key);
    // The sort is case-sensitive, which puts "printEnabled" before "printerRoleKeys" in the
    // expected list: a capital E comes before a small e.
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"id", "kdsScreenKeys", "locationId", "name", "printEnabled",
                                 "printerRoleKeys", "sortOrder", "withinCategorySort"}));
    EXPECT_EQ(body["name"], "Grill");
    EXPECT_EQ(body["sortOrder"], 1);
    EXPECT_EQ(body["printEnabled"], true);
    EXPECT_EQ(body["withinCategorySort"], "tap_order");
    EXPECT_EQ(body["printerRoleKeys"], Json::array({"p2"}));
    EXPECT_EQ(body["kdsScreenKeys"], Json::array({"k1"}));
    EXPECT_EQ(body["locationId"], reg->deps->locationId.toStdString());
    EXPECT_EQ(requests("POST", kCategoriesPath).front().header("x-tenant-id"), kCloudTenant);

    // The register makes the id itself and sends it along, so the request is where the test learns
    // it.
    const QString id = QString::fromStdString(body["id"].get<std::string>());
    const std::optional<PrintCategoryEntry> grill = stored(id);
    ASSERT_TRUE(grill);
    EXPECT_EQ(grill->name, "Grill");
    EXPECT_EQ(grill->sortOrder, 1) << "the number of categories shown";
    EXPECT_EQ(grill->printerRoleKeys, QStringList{"p2"});
    EXPECT_EQ(grill->kdsScreenKeys, QStringList{"k1"});
    EXPECT_EQ(grill->tenantId, kCloudTenant);
    ASSERT_TRUE(screen.waitFor([&] { return hubChange(id).has_value(); }));
    // The version is the row's update time in whole seconds; the division drops the milliseconds,
    // so 12345 ms becomes 12. The row and its change log entry must come from the same moment for
    // this to match.
    EXPECT_EQ(hubChange(id)->version, grill->updatedAt.toMSecsSinceEpoch() / 1000);
    EXPECT_EQ(Json::parse(hubChange(id)->snapshotJson.toStdString())["name"], "Grill");
    // The request being recorded does not mean that its answer has been handled, hence a wait and
    // not a direct check.
    ASSERT_TRUE(screen.waitFor([&] { return pending().empty(); }))
        << "the accepted push leaves nothing pending";
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("print-category-row-") + id); }));
    // The number on the page counts from one and sortOrder from zero: sortOrder 1 is shown as 2.
    EXPECT_EQ(screen.property(QStringLiteral("print-category-number-") + id, "text").toString(), "2");
    screen.saveScreenshot(QStringLiteral("print-categories-two"));
    // The name field keeps room for a long name beside the other fields, on a 1280 wide register too.
    for (const QString& row : {QStringLiteral("pc-bar"), id}) {
        QQuickItem* field = screen.find(QStringLiteral("print-category-name-") + row);
        ASSERT_NE(field, nullptr) << row.toStdString();
        EXPECT_GE(field->width(), kPrintCategoryNameMinWidth) << row.toStdString();
    }

    // The named chip on a narrow register.
    QmlScreenHarness narrow(QSize(699, 720));
    // A second page on the same context, so the printer label set up above is already in the
    // database.
    open(narrow, QStringLiteral("print-categorieen"));
    ASSERT_TRUE(narrow.click(QStringLiteral("admin-toolbar-primary-button")));
    ASSERT_TRUE(
        narrow.waitFor([&] { return dialogOpen(narrow, QStringLiteral("print-category-create-dialog")); }));
    EXPECT_EQ(narrow.property(QStringLiteral("printer-role-chip-p1"), "text").toString(),
              QStringLiteral("P1 · Keukenprinter"));
    narrow.saveScreenshot(QStringLiteral("print-categories-create-dialog-699"));
}

// Moves the last of three rows up by one and checks that the portal gets the complete new order in
// a single request.
TEST_F(KioskPrintTabsScreenTest, AMoveSendsOneReorderWithZeroBasedPositions) {
    onThePortal();
    // The names come from the ids: "pc-a" without its first three characters, in upper case, is
    // "A".
    for (const auto& [id, position] :
         std::vector<std::pair<QString, int>>{{"pc-a", 0}, {"pc-b", 1}, {"pc-c", 2}})
        seedCategory(id, id.mid(3).toUpper(), position);
    QmlScreenHarness screen(QSize(700, 1400));
    open(screen, QStringLiteral("print-categorieen"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("print-category-row-pc-c")); }));
    // Let the first pull go out before the move, so that the move is made on a page that has
    // already contacted the portal.
    ASSERT_TRUE(screen.waitFor([&] { return !requests("GET", kCategoriesPath).empty(); }));
    screen.saveScreenshot(QStringLiteral("print-categories-narrow"));
    EXPECT_FALSE(screen.property(QStringLiteral("print-category-down-pc-c"), "enabled").toBool());
    // pc-c goes from position 2 to 1 and pc-b takes its place at 2; pc-a stays at 0.
    ASSERT_TRUE(screen.click(QStringLiteral("print-category-up-pc-c")));

    ASSERT_TRUE(screen.waitFor([&] { return !requests("PUT", kCategoriesPath + "/reorder").empty(); }, 8000));
    // Time for a second request to show up, if there were one; the count below would otherwise be
    // taken too early.
    QTest::qWait(300);
    ASSERT_EQ(requests("PUT", kCategoriesPath + "/reorder").size(), 1u);
    // The unmoved pc-a is in the list as well: the order is sent as a whole, not as a difference.
    EXPECT_EQ(bodyOf(requests("PUT", kCategoriesPath + "/reorder").front()),
              Json::parse(R"({"order": [{"id": "pc-a", "sortOrder": 0}, {"id": "pc-c", "sortOrder": 1},
                                        {"id": "pc-b", "sortOrder": 2}]})"));
    for (const QString id : {"pc-a", "pc-b", "pc-c"})
        EXPECT_TRUE(requests("PUT", kCategoriesPath + "/" + id).empty()) << "no update per category";
    EXPECT_EQ(stored("pc-a")->sortOrder, 0);
    EXPECT_EQ(stored("pc-c")->sortOrder, 1);
    EXPECT_EQ(stored("pc-b")->sortOrder, 2);
    EXPECT_EQ(stored("pc-b")->updatedAt, stored("pc-c")->updatedAt) << "one update time for all";
    // The reorder is recorded for all three categories, also for pc-a, whose position did not
    // change.
    ASSERT_TRUE(screen.waitFor([&] { return hubChange("pc-a") && hubChange("pc-b") && hubChange("pc-c"); }));
    EXPECT_EQ(screen.property(QStringLiteral("print-category-number-pc-c"), "text").toString(), "2");
    ASSERT_TRUE(screen.waitFor([&] { return pending().empty(); }));
}

// Three visits: an edit refused, a resend refused, a resend accepted. Throughout, the pull lists
// the old name until the portal has taken the new one, and the local name must survive.
TEST_F(KioskPrintTabsScreenTest, ARefusedEditIsSentAgainAtTheNextVisitsAndThePullKeepsIt) {
    onThePortal();
    seedCategory(QStringLiteral("pc-keuken"), QStringLiteral("Keuken"), 0);
    // The portal holds "Keuken" until it accepts an update: it refuses the first two.
    QString portalName = QStringLiteral("Keuken");
    int updates = 0;
    // The answer is built at each request from portalName, so the list changes by itself once an
    // update is accepted.
    portal.respondWith("GET", kCategoriesPath, [&](const RecordedRequest&) {
        const Json answer{{"categories", Json::array({Json{{"id", "pc-keuken"},
                                                           {"name", portalName.toStdString()},
                                                           {"sortOrder", 0},
                                                           {"updatedAt", "2026-01-06T10:00:00Z"}}})}};
        return CannedResponse{200, QByteArray::fromStdString(answer.dump())};
    });
    portal.respondWith("PUT", kCategoriesPath + "/pc-keuken", [&](const RecordedRequest& request) {
        // The counter goes up before the comparison: updates 1 and 2 get a 500, update 3 is
        // accepted and renames the category on the portal.
        if (++updates < 3)
            return CannedResponse{500, "{}"};
        portalName = QString::fromStdString(bodyOf(request)["name"].get<std::string>());
        return CannedResponse{200, "{}"};
    });
    QmlScreenHarness screen;
    open(screen, QStringLiteral("print-categorieen"));
    // The first pull has to be on its way before the edit, so that the requests seen after the
    // next visit belong to that visit.
    ASSERT_TRUE(screen.waitFor([&] { return !requests("GET", kCategoriesPath).empty(); }));
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("print-category-row-pc-keuken")); }));
    enterText(screen, QStringLiteral("print-category-name-pc-keuken"), QStringLiteral("Keuken warm"));
    ASSERT_TRUE(screen.click(QStringLiteral("print-category-save-pc-keuken")));
    // The notice tells that the edit is stored on the register; it appears although the portal
    // refuses the update.
    ASSERT_TRUE(waitForSnack(screen, QStringLiteral("Printcategorie opgeslagen.")));
    ASSERT_TRUE(screen.waitFor([&] { return updates == 1; }, 8000));
    // The refused update stays behind as exactly one pending change for this category.
    EXPECT_EQ(pending(), (std::vector<PendingTabPush>{{"pc-keuken", PendingTabPush::Kind::updated, 1}}));

    // Next visit: sent again first (refused once more), then the pull, which leaves the local edit alone.
    portal.clearRequests();
    // With the recorded requests cleared, the wait for a GET and the index 0 used below refer to
    // this visit alone.
    visitAgain(screen, QStringLiteral("print-categorieen"));
    ASSERT_TRUE(screen.waitFor([&] { return !requests("GET", kCategoriesPath).empty(); }, 8000));
    ASSERT_EQ(updates, 2);
    // Guards the index below; the PUT and the GET are both expected by now.
    ASSERT_GE(portal.requests().size(), 2u);
    EXPECT_EQ(portal.requests()[0].method, "PUT") << "the pending row goes before the pull";
    EXPECT_EQ(bodyOf(portal.requests()[0])["name"], "Keuken warm");
    // Gives the pull time to be applied. Its "Keuken" would by then have replaced the local name
    // if pending rows were not left alone.
    QTest::qWait(300);
    EXPECT_EQ(stored("pc-keuken")->name, "Keuken warm");
    EXPECT_EQ(pending().size(), 1u);

    // The visit after that: accepted, nothing pending, and the portal's list now agrees.
    visitAgain(screen, QStringLiteral("print-categorieen"));
    // Both conditions are needed: the counter rises when the portal handles the request, while the
    // pending row goes only after the register has handled the answer.
    ASSERT_TRUE(screen.waitFor([&] { return updates == 3 && pending().empty(); }, 8000));
    QTest::qWait(300);
    EXPECT_EQ(stored("pc-keuken")->name, "Keuken warm");
}

// The order of events is the point here: create sent, category renamed, rename refused, and only
// then the answer to the create. That answer may settle the create, but not the newer rename.
TEST_F(KioskPrintTabsScreenTest, ALateAnswerToTheCreateKeepsARefusedRenamePending) {
    onThePortal();
    // The create is answered only when the test lets it; every update is refused; the portal lists the
    // category under its first name.
    portal.respondWith("POST", kCategoriesPath, [](const RecordedRequest&) {
        CannedResponse late{200, "{}"};
        // The portal records the request but keeps its answer back until releaseHeld().
        late.held = true;
        return late;
    });
    int refusedPuts = 0;
    // The path of an update contains an id that the register has yet to make, so no answer can be
    // registered for it in advance. This one serves requests without an answer of their own: a PUT
    // gets a 500, anything else a 404.
    portal.respondToOthers([&refusedPuts](const RecordedRequest& request) {
        if (request.method != QLatin1String("PUT"))
            return CannedResponse{404, {}};
        ++refusedPuts;
        return CannedResponse{500, "{}"};
    });
    QString made;
    // The list is empty until the test knows the id. From then on it holds the first name,
    // "Grill", which a pull could put back over the rename.
    portal.respondWith("GET", kCategoriesPath, [&made](const RecordedRequest&) {
        Json list = Json::array();
        if (!made.isEmpty())
            list.push_back(Json{{"id", made.toStdString()}, {"name", "Grill"}, {"sortOrder", 0}});
        return CannedResponse{200, QByteArray::fromStdString(Json{{"categories", list}}.dump())};
    });
    QmlScreenHarness screen;
    open(screen, QStringLiteral("print-categorieen"));
    ASSERT_TRUE(screen.waitFor([&] { return !requests("GET", kCategoriesPath).empty(); }));
    ASSERT_TRUE(screen.click(QStringLiteral("admin-toolbar-primary-button")));
    ASSERT_TRUE(
        screen.waitFor([&] { return dialogOpen(screen, QStringLiteral("print-category-create-dialog")); }));
    enterText(screen, QStringLiteral("print-category-create-name"), QStringLiteral("Grill"));
    ASSERT_TRUE(screen.click(QStringLiteral("print-category-create-save")));
    // One held answer means that the create has reached the portal and the register is still
    // waiting.
    ASSERT_TRUE(screen.waitFor([&] { return portal.heldCount() == 1; }, 8000));
    made = QString::fromStdString(bodyOf(requests("POST", kCategoriesPath).front())["id"].get<std::string>());

    // Renamed before the create's answer; the portal refuses the rename.
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("print-category-row-") + made); }));
    enterText(screen, QStringLiteral("print-category-name-") + made, QStringLiteral("Grill XL"));
    ASSERT_TRUE(screen.click(QStringLiteral("print-category-save-") + made));
    ASSERT_TRUE(screen.waitFor([&] { return refusedPuts == 1; }, 8000));
    ASSERT_EQ(pending().size(), 1u);
    // The rename does not turn the entry into an update while the create is unanswered: the
    // register cannot know yet whether the portal has the row.
    EXPECT_EQ(pending().front().kind, PendingTabPush::Kind::created);

    // The create's answer arrives: the rename stays pending, now as an update of a row the portal has.
    EXPECT_EQ(portal.releaseHeld(), 1);
    // An empty list would mean that the rename was lost, and the kind "created" that the answer
    // was not taken into account; both keep the wait from succeeding.
    ASSERT_TRUE(screen.waitFor([&] {
        const std::vector<PendingTabPush> now = pending();
        return now.size() == 1 && now.front().kind == PendingTabPush::Kind::updated;
    })) << "the late answer removed the newer change";
    EXPECT_EQ(pending().front().id, made);

    // The next visit sends the rename again before the pull, whose "Grill" leaves the local name alone.
    visitAgain(screen, QStringLiteral("print-categorieen"));
    ASSERT_TRUE(screen.waitFor([&] { return refusedPuts == 2; }, 8000));
    // The last PUT is the resend, and it must carry the new name.
    EXPECT_EQ(bodyOf(requests("PUT", kCategoriesPath + "/" + made).back())["name"], "Grill XL");
    // The create is not repeated, because the entry is now an update.
    EXPECT_EQ(requests("POST", kCategoriesPath).size(), 1u);
    // The first GET came from opening the tab, the second belongs to this visit.
    ASSERT_TRUE(screen.waitFor([&] { return requests("GET", kCategoriesPath).size() >= 2; }, 8000));
    QTest::qWait(300);
    EXPECT_EQ(stored(made)->name, "Grill XL");
    EXPECT_EQ(pending().size(), 1u);
}

// A satellite may receive master data but not change it. Creating, editing and moving are each
// tried, and then the database, the change log, the pending list and the portal's requests must
// show no trace of them.
TEST_F(KioskPrintTabsScreenTest, OnAnExtraRegisterChangesAreRefusedAndThePullStillApplies) {
    onThePortal();
    seedCategory(QStringLiteral("pc-bar"), QStringLiteral("Bar"), 0);
    // One category the register has already and one that is new to it; the new row on the page
    // proves that the pull was applied.
    portal.respondWith("GET", kCategoriesPath, [](const RecordedRequest&) {
        return CannedResponse{200, R"({"categories": [{"id": "pc-bar", "name": "Bar", "sortOrder": 0},
                                                      {"id": "pc-pizza", "name": "Pizza", "sortOrder": 1}]})"};
    });
    QmlScreenHarness screen;
    open(screen, QStringLiteral("print-categorieen"), VenquilDeviceRole::satellite);
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("print-category-row-pc-pizza")); }, 8000))
        << "the portal's new category arrives on the extra register too";
    EXPECT_TRUE(screen.isShown(QStringLiteral("masterdata-replica-banner")));
    const QString authority = QString::fromUtf8(ArticleManagementService::kAuthorityMessage);

    // The refusal comes at the click, before a name could be typed in for nothing.
    ASSERT_TRUE(screen.click(QStringLiteral("admin-toolbar-primary-button")));
    ASSERT_TRUE(waitForSnack(screen, authority));
    EXPECT_FALSE(dialogOpen(screen, QStringLiteral("print-category-create-dialog")));
    // The next refusal has the same text, so the earlier notice has to go first.
    snacks.clear();
    enterText(screen, QStringLiteral("print-category-name-pc-bar"), QStringLiteral("Bar boven"));
    ASSERT_TRUE(screen.click(QStringLiteral("print-category-save-pc-bar")));
    ASSERT_TRUE(waitForSnack(screen, authority));
    // The move is judged by its effect: pc-pizza must still have sortOrder 1 below.
    ASSERT_TRUE(screen.click(QStringLiteral("print-category-up-pc-pizza")));
    screen.saveScreenshot(QStringLiteral("print-categories-replica"));
    QTest::qWait(300);
    EXPECT_EQ(stored("pc-bar")->name, "Bar");
    EXPECT_EQ(stored("pc-pizza")->sortOrder, 1);
    EXPECT_FALSE(hubChange("pc-bar"));
    EXPECT_TRUE(pending().empty());
    // Only pulls may have reached the portal; a POST or PUT would mean that a refused change was
    // sent after all.
    for (const RecordedRequest& request : portal.requests())
        EXPECT_EQ(request.method, "GET") << request.target.toStdString();

    // The kiosk tab refuses in the same way, before any dialog.
    selectTab(screen, QStringLiteral("kiosk-scherm"));
    snacks.clear();
    ASSERT_TRUE(screen.click(QStringLiteral("kiosk-new-category-button")));
    ASSERT_TRUE(waitForSnack(screen, authority));
    EXPECT_FALSE(dialogOpen(screen, QStringLiteral("kiosk-category-dialog")));
}

// Goes through a kiosk category from creation to a linked article and an image address, and ends
// with the case in which no article is left to link.
TEST_F(KioskPrintTabsScreenTest, AKioskCategoryGetsAnArticleWithItsPriceAndNoForeignImage) {
    QmlScreenHarness screen;
    open(screen, QStringLiteral("kiosk-scherm"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("kiosk-new-category-button")); }));
    EXPECT_EQ(screen.property(QStringLiteral("kiosk-panel-title"), "text").toString(),
              "Selecteer een categorie");
    EXPECT_EQ(screen.property(QStringLiteral("admin-toolbar-primary-button"), "text").toString(),
              QStringLiteral("+  Nieuwe categorie"));
    // The example shop may have kiosk categories of its own, so the test counts from here and not
    // from zero.
    const std::size_t before = state().kioskCategories.size();

    ASSERT_TRUE(screen.click(QStringLiteral("admin-toolbar-primary-button")));
    ASSERT_TRUE(screen.waitFor([&] { return dialogOpen(screen, QStringLiteral("kiosk-category-dialog")); }));
    enterText(screen, QStringLiteral("kiosk-category-name-field"), QStringLiteral("Desserts"));
    screen.saveScreenshot(QStringLiteral("kiosk-new-category-dialog"));
    ASSERT_TRUE(screen.click(QStringLiteral("kiosk-category-save")));
    // The new category has to be in the list, be selected and have closed its dialog before the
    // page is used further.
    ASSERT_TRUE(screen.waitFor([&] {
        return state().kioskCategories.size() == before + 1 && state().selectedKioskCategoryId &&
               !dialogOpen(screen, QStringLiteral("kiosk-category-dialog"));
    }));
    const QString categoryId = state().kioskCategories.back().id;
    EXPECT_EQ(*state().selectedKioskCategoryId, categoryId);
    EXPECT_EQ(state().kioskCategories.back().name, "Desserts");
    // The selection changes the page: the panel now lists linked articles, and the same toolbar
    // button links an article where it first made a category.
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("kiosk-panel-title"), "text", "Gekoppelde artikelen"));
    EXPECT_EQ(screen.property(QStringLiteral("kiosk-panel-text"), "text").toString(),
              "Geen artikelen gekoppeld. Gebruik \"Artikel koppelen\".");
    EXPECT_EQ(screen.property(QStringLiteral("admin-toolbar-primary-button"), "text").toString(),
              QStringLiteral("+  Artikel koppelen"));

    // An article of 10.50 whose image address is no web address.
    ProductEditInput input;
    // The price is in cents: 1050 is shown as "EUR 10.50" on the linked line below.
    input.name = QStringLiteral("Aaa appeltaart");
    input.priceCents = 1050;
    input.revenueGroupId = state().groups.front().id;
    input.taxRateId = state().taxes.front().id;
    const QString productId =
        venquil::testing::runToEnd(reg->session->articleManagement().saveProduct(input)).value();
    // The image address is written straight into the table, since the input above does not set
    // one.
    reg->db.run([productId](AppDatabase& d) {
        d.connection().exec("UPDATE products SET image_url = 'file:///etc/passwd' WHERE id = '" +
                            productId.toStdString() + "'");
    });
    // The article and its image address were stored outside the page, so the controller has to
    // load again before the link dialog can offer the article.
    venquil::testing::runToEnd(controller().load(false));

    ASSERT_TRUE(screen.click(QStringLiteral("kiosk-link-article-button")));
    ASSERT_TRUE(screen.waitFor([&] { return dialogOpen(screen, QStringLiteral("kiosk-link-dialog")); }));
    // Nothing is chosen yet, so there is nothing to link.
    EXPECT_FALSE(screen.property(QStringLiteral("kiosk-link-save"), "enabled").toBool());
    choose(screen, QStringLiteral("kiosk-link-product"), productId);
    screen.saveScreenshot(QStringLiteral("kiosk-link-dialog"));
    ASSERT_TRUE(screen.click(QStringLiteral("kiosk-link-save")));
    ASSERT_TRUE(screen.waitFor([&] { return state().linkedKioskProducts.size() == 1; }));
    const QString linkId = state().linkedKioskProducts.front().id;
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("kiosk-line-") + linkId); }));
    EXPECT_EQ(screen.property(QStringLiteral("kiosk-line-price-") + linkId, "text").toString(), "EUR 10.50");
    // An empty source means that the image is not requested at all; the line shows its marker for
    // a broken image instead.
    EXPECT_EQ(screen.property(QStringLiteral("kiosk-line-image-") + linkId, "source").toUrl(), QUrl());
    EXPECT_TRUE(screen.isShown(QStringLiteral("kiosk-line-image-broken-") + linkId));
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("kiosk-category-count-") + categoryId, "text",
                                       "1 artikel(en)"));

    // The image address of the category: stored trimmed, shown on its card.
    ASSERT_TRUE(screen.click(QStringLiteral("kiosk-category-image-button-") + categoryId));
    ASSERT_TRUE(screen.waitFor([&] { return dialogOpen(screen, QStringLiteral("kiosk-image-dialog")); }));
    enterText(screen, QStringLiteral("kiosk-image-url-field"),
              QStringLiteral("  https://cdn.example/desserts.png "));
    screen.saveScreenshot(QStringLiteral("kiosk-image-dialog"));
    ASSERT_TRUE(screen.click(QStringLiteral("kiosk-image-save")));
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("kiosk-category-image-") + categoryId, "text",
                                       "https://cdn.example/desserts.png"));
    screen.saveScreenshot(QStringLiteral("kiosk-wide"));

    // With the page's articles narrowed to the one linked, nothing is left: a notice, no dialog.
    controller().selectTab(ArticleManagementTab::artikelen);
    controller().setSearchQueryForCurrentTab(QStringLiteral("Aaa appeltaart"));
    ASSERT_TRUE(screen.waitFor([&] { return state().products.size() == 1; }, 8000));
    // The category is still selected after the detour, so the toolbar button means linking again.
    controller().selectTab(ArticleManagementTab::kioskScherm);
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("kiosk-link-article-button")); }));
    ASSERT_TRUE(screen.click(QStringLiteral("admin-toolbar-primary-button")));
    ASSERT_TRUE(waitForSnack(screen, QString::fromUtf8(kKioskNoArticlesToLink)));
    // The newest notice is the one just waited for, and it stays for four seconds.
    EXPECT_EQ(snacks.back().durationMs, 4000);
    EXPECT_FALSE(dialogOpen(screen, QStringLiteral("kiosk-link-dialog")));
}

// At 600 wide the list and the detail panel do not fit side by side, so one replaces the other.
TEST_F(KioskPrintTabsScreenTest, ANarrowKioskTabShowsTheListOrTheTappedCategory) {
    // The category is made before open() sets a role, so the role that allows changes has to be
    // set here.
    setRole(VenquilDeviceRole::hub);
    ASSERT_TRUE(venquil::testing::runToEnd(controller().createKioskCategory(QStringLiteral("Dranken"))));
    QmlScreenHarness screen(QSize(600, 900));
    open(screen, QStringLiteral("kiosk-scherm"));
    ASSERT_FALSE(state().kioskCategories.empty());
    const QString id = state().kioskCategories.back().id;
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("kiosk-category-card-") + id); }));
    // With no category tapped, the list has the page to itself.
    EXPECT_FALSE(screen.isShown(QStringLiteral("kiosk-panel-title")));
    screen.saveScreenshot(QStringLiteral("kiosk-narrow-list"));
    ASSERT_TRUE(screen.click(QStringLiteral("kiosk-category-name-") + id));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("kiosk-link-article-button")); }));
    // The tapped category's panel has taken the place of the list, until the back button returns
    // to it.
    EXPECT_FALSE(screen.isShown(QStringLiteral("kiosk-category-card-") + id));
    screen.saveScreenshot(QStringLiteral("kiosk-narrow-detail"));
    ASSERT_TRUE(screen.click(QStringLiteral("admin-detail-terug")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("kiosk-category-card-") + id); }));
}

} // namespace kiosk_print_tabs_screen_test
