// The order and colour dialog on screen, opened over a small host page on a started kitchen display
// device: the groups of the registers with their dots and stations, a row dragged by its handle, the
// clear-name button and the close cross; the KP categories and groups of an ICRTouch till, and the
// portal's read-only mode without buttons.

#include "app/controls/venquil_dialog_host.h"
#include "app/kds/settings/kds_volgorde_kleuren_dialog.h"
#include "app/kds/settings/kds_volgorde_kleuren_model.h"
#include "kds_page_rig.h"
#include "kds_volgorde_fixtures.h"
#include "support/qstring_print.h"
#include "support/task_run.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_volgorde_screen_test {

using namespace venquil::kds_page_rig;
using venquil::kds_volgorde_fixtures::printCategory;
using venquil::testing::QmlScreenHarness;
using venquil::testing::runToEnd;

// A bare page that gives the dialog a root item to open over.
const QByteArray kHost = "import QtQuick\nRectangle { color: \"#ECEFF1\" }\n";

// One kitchen display device per test, with its database and its running service.
struct Device {
    KdsDevice device;
    // Points at the service the provider hands out for this device; the struct does not own it.
    KdsService* service = nullptr;
    bool started = false;

    // The seed runs before the service is fetched and started, so the start already finds the
    // settings, stations and rules. A fatal gtest assertion cannot be used in a constructor, so
    // the outcome is kept in started and each test asserts it first.
    explicit Device(const std::function<void(KdsDevice&)>& seed) {
        seed(device);
        service = &kdsServiceProvider().service(*device.deps);
        started = runToEnd(service->start(QStringLiteral("kds-1"))).ok();
    }
    // Reads the rules from the database, past the dialog and its model, so a test can tell a saved
    // order from one that is only on screen. The lambda returns the list by value, so it outlives
    // the temporary config.
    std::vector<KdsRoutingRuleView> storedRules() {
        return device.db.run([](AppDatabase& d) { return KitchenRepository(d).loadRoutingConfig().rules(); });
    }
};

// Reads the item's current text at each call, which lets the waits below poll it.
QString text(QmlScreenHarness& screen, const QString& name) {
    return screen.property(name, "text").toString();
}

// One long scenario in which each step builds on the last. The rows start as Warm, Soep, Dessert,
// Bar and stand as Soep, Dessert, Warm, Bar after the drag; the row numbers in later steps rely on
// that.
TEST(KdsVolgordeScreen, TheGroupsOfTheRegistersAreDraggedByTheirHandleAndTheCrossCloses) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    // The registers list Soep first, but the rules put Warm, Soep, Dessert at 0, 1, 2. Bar has no
    // rule and follows after the rows that do.
    Device kds([](KdsDevice& device) {
        printCategory(device, QStringLiteral("Soep"), 0);
        printCategory(device, QStringLiteral("Warm"), 1);
        printCategory(device, QStringLiteral("Dessert"), 2);
        printCategory(device, QStringLiteral("Bar"), 3);
        device.db.run([](AppDatabase& d) {
            KitchenRepository repository(d);
            repository.upsertStation({QStringLiteral("grill"), QStringLiteral("Grill"), 0, 0xFF2E7D32});
            repository.upsertStation(
                {QStringLiteral("koud"), QStringLiteral("Koude keuken"), 1, std::nullopt});
            // No own colour, so this row has to borrow Grill's for its dot.
            repository.upsertRoutingRule({QStringLiteral("category"), QStringLiteral("r-warm"),
                                          QStringLiteral("Warm"), QStringLiteral("grill"), std::nullopt, 0,
                                          std::nullopt});
            // The opposite case: an own colour and an own name, but no station, so no subtitle.
            repository.upsertRoutingRule({QStringLiteral("category"), QStringLiteral("r-soep"),
                                          QStringLiteral("Soep"), std::nullopt, 0xFFEF6C00, 1,
                                          QStringLiteral("Soepen & salades")});
            repository.upsertRoutingRule({QStringLiteral("category"), QStringLiteral("r-dessert"),
                                          QStringLiteral("Dessert"), QStringLiteral("koud"), 0xFF8E24AA, 2,
                                          std::nullopt});
        });
    });
    ASSERT_TRUE(kds.started);
    QmlScreenHarness screen;
    ASSERT_TRUE(screen.loadInline(kHost)) << screen.errors().toStdString();

    bool closed = false;
    // The coroutine uses the captures inside this lambda object after it suspends, so the lambda
    // needs a name and must live as long as the task. Called as a temporary it would leave those
    // references dangling.
    auto driver = [&]() -> QCoro::Task<void> {
        auto showing = showKdsVolgordeKleurenDialog(screen.root(), *kds.service, KdsStrings(),
                                                    QStringLiteral("venquil"), QStringLiteral("course"));
        // Resumes once the dialog has closed, so closed also proves that the caller of the dialog
        // gets control back.
        co_await showing;
        closed = true;
    };
    // The task runs up to its first suspension right away. The test does not await it but lets the
    // waitFor calls below process the events.
    auto running = driver();
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("kds-volgorde-row-3")); }));
    screen.settle();

    EXPECT_EQ(text(screen, "kds-volgorde-title"), "Volgorde en kleuren");
    // The dialog was asked for "course", but a Venquil till has only groups: no scope buttons, and
    // group rows below.
    EXPECT_FALSE(screen.isShown(QStringLiteral("kds-volgorde-scope-course")));
    EXPECT_FALSE(screen.isShown(QStringLiteral("kds-volgorde-scope-category")));
    EXPECT_EQ(text(screen, "kds-volgorde-source"), "De printcategorieën van je Venquil-kassa.");
    EXPECT_EQ(text(screen, "kds-volgorde-label-0"), "Warm");
    EXPECT_EQ(text(screen, "kds-volgorde-subtitle-0"), "→ Grill");
    EXPECT_EQ(screen.property(QStringLiteral("kds-volgorde-dot-0"), "colour").toString(), "#ff2e7d32");
    EXPECT_EQ(text(screen, "kds-volgorde-label-1"), "Soepen & salades");
    EXPECT_FALSE(screen.isShown(QStringLiteral("kds-volgorde-subtitle-1")));
    EXPECT_EQ(text(screen, "kds-volgorde-subtitle-2"), "→ Koude keuken");
    // Bar has no rule, so neither an own colour nor a station to take one from.
    EXPECT_EQ(screen.property(QStringLiteral("kds-volgorde-dot-3"), "colour").toString(), "");
    EXPECT_TRUE(screen.isShown(QStringLiteral("kds-volgorde-clear-name-1")));
    EXPECT_FALSE(screen.isShown(QStringLiteral("kds-volgorde-clear-name-0")));
    EXPECT_TRUE(screen.isShown(QStringLiteral("kds-volgorde-name-0")));
    EXPECT_TRUE(screen.isShown(QStringLiteral("kds-volgorde-handle-0")));
    QQuickItem* panel = screen.find(QStringLiteral("kds-volgorde-dialog"));
    ASSERT_NE(panel, nullptr);
    EXPECT_LE(panel->width(), 640);
    EXPECT_LE(panel->height(), 900);
    screen.saveScreenshot(QStringLiteral("kds-volgorde-venquil"));

    // "Warm" dragged by its handle two rows down.
    QQuickItem* handle = screen.find(QStringLiteral("kds-volgorde-handle-0"));
    ASSERT_NE(handle, nullptr);
    // Mouse events go to the window, so the middle of the handle is converted from its own
    // coordinates to those of the scene.
    const QPoint start = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
    // Eight moves of 16 make 128 in all, enough for two rows. The small steps let the drag begin
    // and follow the pointer as it would by hand; one jump from press to release could skip that.
    QTest::mousePress(&screen.view(), Qt::LeftButton, Qt::NoModifier, start);
    for (int step = 1; step <= 8; ++step)
        QTest::mouseMove(&screen.view(), start + QPoint(0, step * 16));
    QTest::mouseRelease(&screen.view(), Qt::LeftButton, Qt::NoModifier, start + QPoint(0, 128));
    ASSERT_TRUE(screen.waitFor([&] { return text(screen, "kds-volgorde-label-2") == "Warm"; }));
    // The screen changes before the save has to be complete, so the stored order gets its own
    // wait. Three rules were seeded and four are expected: saving the order also gives Bar a rule.
    ASSERT_TRUE(screen.waitFor([&] {
        const auto rules = kds.storedRules();
        return rules.size() == 4 && rules[2].matchValue == "Warm";
    }));
    EXPECT_EQ(text(screen, "kds-volgorde-label-0"), "Soepen & salades");

    // The row body does not drag: a drag on the label leaves the order.
    QQuickItem* label = screen.find(QStringLiteral("kds-volgorde-label-0"));
    const QPoint onLabel = label->mapToScene(QPointF(label->width() / 4, label->height() / 2)).toPoint();
    // This drag covers 140, more than the 128 that moved a row by its handle, so an unchanged
    // order is not a matter of too short a distance.
    QTest::mousePress(&screen.view(), Qt::LeftButton, Qt::NoModifier, onLabel);
    QTest::mouseMove(&screen.view(), onLabel + QPoint(0, 70));
    QTest::mouseRelease(&screen.view(), Qt::LeftButton, Qt::NoModifier, onLabel + QPoint(0, 140));
    screen.settle();
    EXPECT_EQ(text(screen, "kds-volgorde-label-0"), "Soepen & salades");

    // The list takes no taps while a change is being saved: each tap waits until it is enabled again.
    const auto listEnabled = [&] {
        return screen.property(QStringLiteral("kds-volgorde-list"), "enabled").toBool();
    };
    ASSERT_TRUE(screen.waitFor(listEnabled));
    // Row 0 is now the one with the own name "Soepen & salades". Without that name the label falls
    // back to the stored value, "Soep", and the button goes away with it.
    ASSERT_TRUE(screen.click(QStringLiteral("kds-volgorde-clear-name-0")));
    ASSERT_TRUE(screen.waitFor([&] { return text(screen, "kds-volgorde-label-0") == "Soep"; }));
    EXPECT_FALSE(screen.isShown(QStringLiteral("kds-volgorde-clear-name-0")));
    ASSERT_TRUE(screen.waitFor(listEnabled));

    // The shared text input over the dialog: a tap in it leaves the dialog open, its answer is the name.
    ASSERT_TRUE(screen.click(QStringLiteral("kds-volgorde-name-3")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("text-input-field")); }));
    EXPECT_EQ(text(screen, "text-input-title"), "Eigen naam voor deze regel");
    ASSERT_TRUE(screen.click(QStringLiteral("text-input-field")));
    // Puts the answer into the field directly, without key events, so the test does not depend on
    // keyboard focus.
    screen.find(QStringLiteral("text-input-field"))->setProperty("text", QStringLiteral("Dranken"));
    screen.saveScreenshot(QStringLiteral("kds-volgorde-name-input"));
    ASSERT_TRUE(screen.click(QStringLiteral("text-input-confirm")));
    ASSERT_TRUE(screen.waitFor([&] { return text(screen, "kds-volgorde-label-3") == "Dranken"; }));
    EXPECT_TRUE(screen.isShown(QStringLiteral("kds-volgorde-dialog")));
    EXPECT_TRUE(screen.isShown(QStringLiteral("kds-volgorde-clear-name-3")));
    // The new name must be saved before the trigger below exists; otherwise this save could be the
    // one that gets refused, and "Dranken" would not be the stored name.
    ASSERT_TRUE(screen.waitFor(listEnabled));

    // A change the database refuses: the row shows the stored name again, and the dialog says so.
    kds.device.db.run([](AppDatabase& d) {
        // Makes SQLite abort each UPDATE on the rules table, while reading still works, so the
        // dialog can load the stored rows again. Bar has had a rule since the drag, so clearing
        // its name is an update and runs into the trigger.
        d.connection().exec("CREATE TRIGGER kds_volgorde_screen_block BEFORE UPDATE ON kds_routing_rules "
                            "BEGIN SELECT RAISE(ABORT, 'geblokkeerd'); END");
    });
    ASSERT_TRUE(screen.click(QStringLiteral("kds-volgorde-clear-name-3")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("kds-volgorde-error")); }));
    // The error may show before the list is usable again; waiting for that makes sure the label is
    // read after the stored rows are back.
    ASSERT_TRUE(screen.waitFor(
        [&] { return screen.property(QStringLiteral("kds-volgorde-list"), "enabled").toBool(); }));
    EXPECT_EQ(text(screen, "kds-volgorde-label-3"), "Dranken");
    EXPECT_EQ(text(screen, "kds-volgorde-error-text"),
              "De wijziging is niet opgeslagen. De lijst toont weer wat bewaard is.");
    screen.saveScreenshot(QStringLiteral("kds-volgorde-error"));

    // The cross has to work after a failed save too. The caller's task ends first and the dialog
    // item disappears from the screen after that, hence two waits.
    ASSERT_TRUE(screen.click(QStringLiteral("kds-volgorde-close")));
    ASSERT_TRUE(screen.waitFor([&] { return closed; }));
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.find(QStringLiteral("kds-volgorde-dialog")) == nullptr; }));
}

// Builds the model by hand instead of through showKdsVolgordeKleurenDialog, so that the test can
// set the portal answer and replace the colour picker.
TEST(KdsVolgordeScreen, AnIcrTouchTillShowsKpCategoriesOrGroupsAndThePortalLeavesNoButtons) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    Device kds([](KdsDevice& device) {
        KdsSettingsUpdate update;
        update.sourceVenquilEnabled = false;
        device.saveSettings(update);
        device.db.run([](AppDatabase& d) {
            KitchenRepository repository(d);
            // The first list holds the groups and the second the KP categories; swapped, the two
            // scopes would show each other's rows. The time passed here is the one the source line
            // shows as 10-03 12:00.
            repository.saveIcrGegevens(
                kds_test_orders::kdsNow(),
                QStringLiteral(
                    R"([{"nummer":1,"naam":"Friet"},{"nummer":2,"naam":"Grill"},{"nummer":3,"naam":"Bar"}])"),
                QStringLiteral(R"([{"nummer":1,"naam":"Voorgerecht"},{"nummer":2,"naam":"Hoofdgerecht"},)"
                               R"({"nummer":3,"naam":"Nagerecht"},{"nummer":4,"naam":"Dranken"}])"));
            repository.upsertStation({QStringLiteral("pass"), QStringLiteral("Uitgifte"), 0, 0xFF0277BD});
            // A course rule matches on the category's number as text: "2" belongs to Hoofdgerecht.
            repository.upsertRoutingRule({QStringLiteral("course"), QStringLiteral("r-2"),
                                          QStringLiteral("2"), QStringLiteral("pass"), std::nullopt, 0,
                                          std::nullopt});
            // The own name "Drank" replaces the till's "Dranken", which gives the label "4 ·
            // Drank".
            repository.upsertRoutingRule({QStringLiteral("course"), QStringLiteral("r-4"),
                                          QStringLiteral("4"), std::nullopt, 0xFFF9A825, 1,
                                          QStringLiteral("Drank")});
        });
    });
    ASSERT_TRUE(kds.started);
    QmlScreenHarness screen;
    ASSERT_TRUE(screen.loadInline(kHost)) << screen.errors().toStdString();

    // The test owns the model and the dialog gets a bare pointer to it. The model is declared
    // after the screen and so is destroyed first, which is why the dialog has to be closed and
    // deleted before the test ends.
    auto model = std::make_unique<KdsVolgordeKleurenModel>(
        *kds.service, KdsStrings(), QStringLiteral("icrtouch"), QStringLiteral("course"), screen.root());
    bool portal = false;
    int picked = 0;
    // The hook reads the variable by reference, so the test can hand control to the portal halfway
    // by setting it.
    model->setPortalBeheer([&] { return portal; });
    // Stands in for the colour picker: it counts how often it is asked and answers without a
    // choice, so no second dialog opens.
    model->setKleurKiezer([&](KdsKleur) -> QCoro::Task<std::optional<KdsKleurKeuze>> {
        ++picked;
        co_return std::nullopt;
    });
    // The QPointer becomes null when the dialog is deleted, so it cannot be left dangling.
    QPointer<QObject> dialog = venquilOpenDialog(
        screen.root(), QString::fromLatin1(kKdsDialogModule), QStringLiteral("KdsVolgordeKleurenDialog.qml"),
        {{QStringLiteral("volgorde"), QVariant::fromValue(model.get())}});
    ASSERT_TRUE(dialog);
    // Opening the dialog this way does not load the rows for the test, so the load is run here
    // before waiting for the last of the four.
    runToEnd(model->laad());
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("kds-volgorde-row-3")); }));
    screen.settle();

    EXPECT_TRUE(screen.isShown(QStringLiteral("kds-volgorde-scope-course")));
    EXPECT_EQ(text(screen, "kds-volgorde-scope-category"), "Groepen");
    EXPECT_EQ(text(screen, "kds-volgorde-source"), "Zoals opgehaald uit TouchPoint (10-03 12:00).");
    // Rows with a rule come first, in rule order: 2, then 4. The others follow in the till's
    // order, so 1 is the third row.
    EXPECT_EQ(text(screen, "kds-volgorde-label-0"), "2 · Hoofdgerecht");
    EXPECT_EQ(text(screen, "kds-volgorde-subtitle-0"), "→ Uitgifte");
    EXPECT_EQ(text(screen, "kds-volgorde-label-1"), "4 · Drank");
    EXPECT_EQ(text(screen, "kds-volgorde-label-2"), "1 · Voorgerecht");
    screen.saveScreenshot(QStringLiteral("kds-volgorde-icrtouch"));

    // Shows that a tap reaches the picker while the device has control; the same count must stay
    // at 1 under the portal below.
    ASSERT_TRUE(screen.click(QStringLiteral("kds-volgorde-tap-0")));
    ASSERT_TRUE(screen.waitFor([&] { return picked == 1; }));

    ASSERT_TRUE(screen.click(QStringLiteral("kds-volgorde-scope-category")));
    // This row read "1 · Voorgerecht" before, so "Bar" appears only once the groups have loaded.
    // No group has a rule, so they stand in the till's order: Friet, Grill, Bar.
    ASSERT_TRUE(screen.waitFor([&] { return text(screen, "kds-volgorde-label-2") == "Bar"; }));
    EXPECT_EQ(model->scope(), "category");
    EXPECT_EQ(text(screen, "kds-volgorde-label-0"), "Friet");

    // The portal takes over: the list stays, without buttons and without a tap action.
    portal = true;
    // Switching scope still works in read-only mode, and loads the list again after the portal
    // answer has changed.
    ASSERT_TRUE(screen.click(QStringLiteral("kds-volgorde-scope-course")));
    ASSERT_TRUE(screen.waitFor([&] { return text(screen, "kds-volgorde-label-0") == "2 · Hoofdgerecht"; }));
    EXPECT_EQ(text(screen, "kds-volgorde-hint"), KdsStrings().orderColoursPortal());
    EXPECT_FALSE(screen.isShown(QStringLiteral("kds-volgorde-handle-0")));
    EXPECT_FALSE(screen.isShown(QStringLiteral("kds-volgorde-name-0")));
    // Row 1 has the own name "Drank", so it would have a clear button if the portal were not in
    // control.
    EXPECT_FALSE(screen.isShown(QStringLiteral("kds-volgorde-clear-name-1")));
    // Whether the click lands is not checked; what counts is that the picker count is still 1
    // after the events have settled.
    screen.click(QStringLiteral("kds-volgorde-row-0"));
    screen.settle();
    EXPECT_EQ(picked, 1);
    screen.saveScreenshot(QStringLiteral("kds-volgorde-portal"));

    // The wait for closing is set up before the close is requested, so that the close cannot slip
    // past it.
    auto closing = venquilDialogClosed(dialog);
    QMetaObject::invokeMethod(dialog, "close");
    runToEnd(std::move(closing));
    EXPECT_FALSE(model->isOpen());
    // Objects released with deleteLater go only when their deferred delete event is handled.
    // Sending those events now removes the dialog while the model it points to still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace kds_volgorde_screen_test
