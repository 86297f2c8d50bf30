// The stations dialog offscreen over a small host, on a real register database and the process's kitchen
// display service: the lists drawn from the stored stations and rules, a station added through the shared
// text input and the real colour picker, and deleted again; closing completes the dialog's step.

#include "app/kds/settings/kds_werkplekken_dialog.h"
#include "kds_page_rig.h"
#include "support/qstring_print.h"
#include "support/task_run.h"

#include <QQuickItem>
#include <QQuickView>

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_werkplekken_screen_test {

using namespace venquil::kds_page_rig;
using venquil::testing::QmlScreenHarness;
using venquil::testing::runToEnd;

// Drives the stations dialog over an empty 1280 by 720 item. Rows are written straight to the
// register database, the service reloads its routing configuration, and only then is the dialog
// opened. The open dialog is a coroutine that stays pending until the close button is clicked, so
// the test body runs alongside it. Steps are mostly clicks on QML object names, and results are
// read back from the service's configuration or the database. Screen and service change
// asynchronously, so a step that depends on an earlier one first waits for an element or a
// configuration change.
const QByteArray kHost = "import QtQuick\nItem { width: 1280; height: 720 }\n";

// Holds the register, its service and the screen for one test. The service pointer is looked up
// from device.deps, so device has to be built first; screen is declared after device and so is
// destroyed before it. The pointer is not owned here.
struct StationsScreen {
    KdsDevice device;
    KdsService* service = nullptr;
    QmlScreenHarness screen{QSize(1280, 720)};
    bool closed = false;

    StationsScreen() {
        service = &kdsServiceProvider().service(*device.deps);
        // GoogleTest's ASSERT macros return from the function and cannot be used in a constructor,
        // so a failed start is recorded with EXPECT and construction goes on.
        EXPECT_TRUE(runToEnd(service->start(QStringLiteral("kds-1"))).ok());
    }
    // Writes through the repository and goes past the service, so the tests call
    // reloadRoutingConfig() after the last store() and before opening the dialog.
    void store(const KdsStationView& station) {
        device.db.run([station](AppDatabase& d) { KitchenRepository(d).upsertStation(station); });
    }
    void store(const KdsRoutingRuleView& rule) {
        device.db.run([rule](AppDatabase& d) { KitchenRepository(d).upsertRoutingRule(rule); });
    }
    // A QCoro task starts running when it is called, so this opens the dialog without being
    // awaited. After the dialog's own task ends the coroutine resumes and writes to closed, so the
    // fixture must still be alive then.
    QCoro::Task<void> show() {
        auto showing = showKdsWerkplekkenDialog(QPointer<QQuickItem>(screen.root()), *service, KdsStrings());
        co_await showing;
        closed = true;
    }
    bool shown(const QString& name) { return screen.isShown(name); }
    // The state of the open dialog.
    KdsWerkplekkenDialogModel* dialogModel() {
        // The model is reached through the dialogModel property of whichever QML object carries
        // it. An object without that property gives an invalid QVariant, which becomes a null
        // pointer that qobject_cast passes over. The first match wins, and without one the result
        // is null.
        for (QObject* object : screen.view().contentItem()->findChildren<QObject*>()) {
            if (auto* model = qobject_cast<KdsWerkplekkenDialogModel*>(
                    object->property("dialogModel").value<QObject*>()))
                return model;
        }
        return nullptr;
    }
    QString text(const QString& name) { return screen.property(name, "text").toString(); }
    bool waitShown(const QString& name) {
        return screen.waitFor([&] { return shown(name); });
    }
    // Waits for find() to return null instead of for isShown() to turn false, so the object itself
    // has to be gone.
    bool waitGone(const QString& name) {
        return screen.waitFor([&] { return screen.find(name) == nullptr; });
    }
};

TEST(KdsWerkplekkenScreen, AddsAStationWithAColourThroughThePickerAndDeletesIt) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    StationsScreen kds;
    ASSERT_TRUE(kds.screen.loadInline(kHost)) << kds.screen.errors().toStdString();
    // The ids given here return in the QML object names, as in kds-station-grill and
    // kds-rule-r-soep; renaming an id means renaming the lookups below.
    kds.store(KdsStationView{.id = "grill", .name = "Grill", .sortOrder = 0, .colorArgb = 0xFFC62828});
    kds.store(KdsStationView{.id = "bar", .name = "Bar", .sortOrder = 1});
    // The three rules cover the category, product and course scopes. This one routes to a station,
    // the other two carry only a colour.
    kds.store(KdsRoutingRuleView{
        .scope = "category", .id = "r-soep", .matchValue = "Soepen", .stationId = "grill"});
    kds.store(KdsRoutingRuleView{
        .scope = "product", .id = "r-cola", .matchValue = "Cola", .colorArgb = 0xFF42A5F5, .sortOrder = 1});
    kds.store(KdsRoutingRuleView{
        .scope = "course", .id = "r-gang", .matchValue = "1", .colorArgb = 0xFF7CB342, .sortOrder = 2});
    ASSERT_TRUE(runToEnd(kds.service->reloadRoutingConfig()).ok());

    // The task is kept in a local and not awaited: awaiting it here would block until the dialog
    // closes, and the clicks that close it come later.
    auto showing = kds.show();
    ASSERT_TRUE(kds.waitShown("kds-werkplekken-dialog"));
    kds.screen.settle();
    EXPECT_EQ(kds.text("kds-werkplekken-title"), "Werkplekken & kleuren");
    EXPECT_TRUE(kds.shown("kds-station-grill"));
    EXPECT_TRUE(kds.shown("kds-station-delete-bar"));
    EXPECT_TRUE(kds.shown("kds-rule-r-soep"));
    EXPECT_TRUE(kds.shown("kds-rule-delete-r-gang"));
    EXPECT_FALSE(kds.shown("kds-stations-empty"));
    EXPECT_FALSE(kds.shown("kds-rules-empty"));
    EXPECT_FALSE(kds.shown("kds-werkplekken-portal"));
    kds.screen.saveScreenshot("kds-werkplekken-dialog");

    // Add a station: its name in the shared text input, then a colour.
    ASSERT_TRUE(kds.screen.click("kds-add-station"));
    ASSERT_TRUE(kds.waitShown("text-input-field"));
    // The text is set on the field itself, without key events; the confirm click then hands it on.
    kds.screen.find("text-input-field")->setProperty("text", QStringLiteral("Koude keuken"));
    ASSERT_TRUE(kds.screen.click("text-input-confirm"));
    ASSERT_TRUE(kds.waitShown("kds-kleur-dialog"));
    kds.screen.settle();
    EXPECT_EQ(kds.text("kds-kleur-title"), "Kleur");
    EXPECT_TRUE(kds.shown("kds-kleur-24"));
    EXPECT_TRUE(kds.shown("kds-kleur-geen"));
    // A new station has no colour yet, so no swatch is ringed. The same name is expected further
    // down, once colour 9 has been stored.
    EXPECT_FALSE(kds.shown("kds-kleur-ring-9"));
    kds.screen.saveScreenshot("kds-kleur-picker");
    ASSERT_TRUE(kds.screen.click("kds-kleur-9"));
    // Choosing the colour is what completes the addition. Two stored stations plus this one make
    // 3, and index 2 may only be read after the list has reached that size.
    ASSERT_TRUE(kds.screen.waitFor([&] { return kds.service->routingConfig().stations().size() == 3; }));
    const KdsStationView added = kds.service->routingConfig().stations()[2];
    EXPECT_EQ(added.name, "Koude keuken");
    EXPECT_EQ(added.colorArgb, 0xFF2E7D32);
    // The stored stations have sort orders 0 and 1, so the new one gets 2 and comes last in the
    // list.
    EXPECT_EQ(added.sortOrder, 2);
    // The id of the new station is made while adding it, so the object names from here on are
    // built from added.id.
    ASSERT_TRUE(kds.waitShown("kds-station-" + added.id));

    // Tapping it opens the picker with its colour ringed; a tap beside the picker changes nothing.
    ASSERT_TRUE(kds.screen.click("kds-station-" + added.id));
    ASSERT_TRUE(kds.waitShown("kds-kleur-dialog"));
    kds.screen.settle();
    EXPECT_TRUE(kds.shown("kds-kleur-ring-9"));
    kds.screen.saveScreenshot("kds-kleur-picker-marked");
    // The point (10, 10) is in the top left corner of the view, beside the picker, so the click
    // dismisses it without choosing.
    QTest::mouseClick(&kds.screen.view(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_TRUE(kds.waitGone("kds-kleur-dialog"));
    EXPECT_EQ(kds.service->routingConfig().stations()[2].colorArgb, 0xFF2E7D32);

    // Delete it at once.
    ASSERT_TRUE(kds.screen.click("kds-station-delete-" + added.id));
    ASSERT_TRUE(kds.waitGone("kds-station-" + added.id));
    // Read from the database and not from the service, which shows that the deletion was stored
    // and did not just leave the list: 3 stations minus 1 is 2.
    const KdsRoutingConfig stored =
        kds.device.db.run([](AppDatabase& d) { return KitchenRepository(d).loadRoutingConfig(); });
    EXPECT_EQ(stored.stations().size(), 2u);

    ASSERT_TRUE(kds.screen.click("kds-werkplekken-close"));
    // closed turns true when the dialog's task completes; the item leaving the screen is waited
    // for separately.
    ASSERT_TRUE(kds.screen.waitFor([&] { return kds.closed; }));
    EXPECT_TRUE(kds.waitGone("kds-werkplekken-dialog"));
}

TEST(KdsWerkplekkenScreen, AddsARuleThroughTheChoiceDialogs) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    StationsScreen kds;
    ASSERT_TRUE(kds.screen.loadInline(kHost)) << kds.screen.errors().toStdString();
    kds.store(KdsStationView{.id = "grill", .name = "Grill", .sortOrder = 0, .colorArgb = 0xFFC62828});
    kds.store(KdsStationView{.id = "bar", .name = "Bar", .sortOrder = 1});
    ASSERT_TRUE(runToEnd(kds.service->reloadRoutingConfig()).ok());
    // Feeds one ticket to the engine so that the product question has a product to offer; the
    // match value "Friet" expected below comes from it.
    kds_test_orders::kdsFeed(kds.service->engine(), {kds_test_orders::kdsOrder(QStringLiteral("o1"))});

    auto showing = kds.show();
    ASSERT_TRUE(kds.waitShown("kds-werkplekken-dialog"));
    EXPECT_TRUE(kds.shown("kds-rules-empty"));
    // Each choice step uses the same object names, so only the title tells them apart. Waiting for
    // the title and the first choice together keeps a click from landing on the previous step.
    const auto asks = [&](const QString& title) {
        return kds.screen.waitFor(
            [&] { return kds.text("kds-keuze-title") == title && kds.shown("kds-keuze-0"); });
    };

    ASSERT_TRUE(kds.screen.click("kds-add-rule"));
    ASSERT_TRUE(asks("Waarvoor geldt de regel?"));
    kds.screen.saveScreenshot("kds-keuze-scope");
    ASSERT_TRUE(kds.screen.click("kds-keuze-2"));
    // The ticket's product as a chip, then "enter manually".
    ASSERT_TRUE(asks("Welk product?"));
    // Exactly two choices: index 0 is the ticket's product, index 1 is manual entry, and index 2
    // must not exist.
    EXPECT_TRUE(kds.shown("kds-keuze-1"));
    EXPECT_FALSE(kds.shown("kds-keuze-2"));
    kds.screen.saveScreenshot("kds-keuze-product");
    ASSERT_TRUE(kds.screen.click("kds-keuze-0"));
    ASSERT_TRUE(asks("Naar welke werkplek?"));
    kds.screen.saveScreenshot("kds-keuze-station");
    // Grill is the first station but has index 1 here, because index 0 is taken by another choice.
    // The stored stationId below confirms the mapping.
    ASSERT_TRUE(kds.screen.click("kds-keuze-1"));
    ASSERT_TRUE(kds.waitShown("kds-kleur-geen"));
    ASSERT_TRUE(kds.screen.click("kds-kleur-geen"));

    ASSERT_TRUE(kds.screen.waitFor([&] { return kds.service->routingConfig().rules().size() == 1; }));
    const KdsRoutingRuleView added = kds.service->routingConfig().rules()[0];
    EXPECT_EQ(added.scope, "product");
    EXPECT_EQ(added.matchValue, "Friet");
    EXPECT_EQ(added.stationId, "grill");
    // Choosing "geen" leaves the colour unset, which is different from storing some colour value.
    EXPECT_EQ(added.colorArgb, std::nullopt);
    ASSERT_TRUE(kds.waitShown("kds-rule-" + added.id));
    EXPECT_FALSE(kds.shown("kds-rules-empty"));
    kds.screen.saveScreenshot("kds-werkplekken-regel");

    // Tapping the rule offers its station ticked; dismissing the picker changes nothing.
    ASSERT_TRUE(kds.screen.click("kds-rule-" + added.id));
    ASSERT_TRUE(asks("Naar welke werkplek?"));
    // The tick is part of the label text, after two spaces, so the comparison covers the mark as
    // well as the name.
    EXPECT_EQ(kds.text("kds-keuze-1"), "Grill  ✓");
    QTest::mouseClick(&kds.screen.view(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_TRUE(kds.screen.waitFor([&] { return !kds.shown("kds-keuze-dialog"); }));
    // An absence gives nothing to wait for, so the event loop runs for 50 ms in which a colour
    // step could still open.
    QTest::qWait(50);
    EXPECT_FALSE(kds.shown("kds-kleur-dialog"));
    // Compares the whole rule, so a change to any field covered by its equality would show.
    EXPECT_EQ(kds.service->routingConfig().rules()[0], added);

    // Once the portal manages the configuration the lists are only shown, with the notice.
    KdsWerkplekkenDialogModel* model = kds.dialogModel();
    ASSERT_NE(model, nullptr);
    // portalBeheer is a plain callable and does not announce a new answer, so changed() has to be
    // emitted before the open dialog follows it.
    model->portalBeheer = [] { return true; };
    Q_EMIT model->changed();
    ASSERT_TRUE(kds.waitShown("kds-werkplekken-portal"));
    EXPECT_FALSE(kds.shown("kds-add-station"));
    EXPECT_FALSE(kds.shown("kds-add-rule"));
    EXPECT_FALSE(kds.shown("kds-station-delete-grill"));
    EXPECT_FALSE(kds.shown("kds-rule-delete-" + added.id));
    kds.screen.saveScreenshot("kds-werkplekken-portal");
    // The rule row is still there to be clicked, but under portal management the click must not
    // open the station choice.
    ASSERT_TRUE(kds.screen.click("kds-rule-" + added.id));
    QTest::qWait(50);
    EXPECT_FALSE(kds.shown("kds-keuze-dialog"));

    ASSERT_TRUE(kds.screen.click("kds-werkplekken-close"));
    ASSERT_TRUE(kds.screen.waitFor([&] { return kds.closed; }));
}

} // namespace kds_werkplekken_screen_test
