// The order and colour dialog's state over the real kitchen display service on a real register database:
// what it lists per device, changes stored through the service (rows then carry their rules), the colour
// picker and the name input answered by the test, the read-only portal mode, a store that fails, and a
// scope switch while a store runs.

#include "app/kds/settings/kds_volgorde_kleuren_model.h"
#include "kds_page_rig.h"
#include "kds_volgorde_fixtures.h"
#include "support/qstring_print.h"
#include "support/task_run.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_volgorde_model_test {

using namespace venquil::kds_page_rig;
using venquil::kds_volgorde_fixtures::printCategory;
using venquil::testing::runToEnd;

const QString kVenquil = QStringLiteral("venquil");
const QString kIcr = QStringLiteral("icrtouch");
const QString kCourse = QStringLiteral("course");
const QString kCategory = QStringLiteral("category");

// A started kitchen display device with its service.
struct Device {
    KdsDevice device;
    KdsService* service = nullptr;

    explicit Device(const std::function<void(KdsDevice&)>& seed = {}) {
        if (seed)
            seed(device);
        service = &kdsServiceProvider().service(*device.deps);
        started = runToEnd(service->start(QStringLiteral("kds-1"))).ok();
    }

    std::unique_ptr<KdsVolgordeKleurenModel> open(const QString& posSystem, const QString& scope) {
        auto model = std::make_unique<KdsVolgordeKleurenModel>(*service, KdsStrings(), posSystem, scope);
        runToEnd(model->laad());
        return model;
    }
    std::vector<KdsRoutingRuleView> storedRules(const QString& scope) {
        const auto all =
            device.db.run([](AppDatabase& d) { return KitchenRepository(d).loadRoutingConfig().rules(); });
        std::vector<KdsRoutingRuleView> rules;
        for (const auto& rule : all) {
            if (rule.scope == scope)
                rules.push_back(rule);
        }
        return rules;
    }

    bool started = false;
};

// Groups "Soep", "Warm", "Dessert" from the registers; "Warm" has a rule to the grill (green), and
// "Dessert" a rule with an own name to the bar, which has no colour.
void venquilKitchen(KdsDevice& device) {
    printCategory(device, QStringLiteral("Soep"), 0);
    printCategory(device, QStringLiteral("Warm"), 1);
    printCategory(device, QStringLiteral("Dessert"), 2);
    device.db.run([](AppDatabase& d) {
        KitchenRepository repository(d);
        repository.upsertStation({QStringLiteral("grill"), QStringLiteral("Grill"), 0, 0xFF2E7D32});
        repository.upsertStation({QStringLiteral("bar"), QStringLiteral("Bar"), 1, std::nullopt});
        repository.upsertRoutingRule({QStringLiteral("category"), QStringLiteral("rule-warm"),
                                      QStringLiteral("Warm"), QStringLiteral("grill"), std::nullopt, 0,
                                      std::nullopt});
        repository.upsertRoutingRule({QStringLiteral("category"), QStringLiteral("rule-dessert"),
                                      QStringLiteral("Dessert"), QStringLiteral("bar"), std::nullopt, 1,
                                      QStringLiteral("Zoet")});
    });
}

// A till with two groups and three KP categories, fetched at kdsNow().
void icrKitchen(KdsDevice& device) {
    KdsSettingsUpdate update;
    update.sourceVenquilEnabled = false;
    device.saveSettings(update);
    device.db.run([](AppDatabase& d) {
        KitchenRepository(d).saveIcrGegevens(
            kds_test_orders::kdsNow(),
            QStringLiteral(R"([{"nummer":1,"naam":"Friet"},{"nummer":2,"naam":"Bar"}])"),
            QStringLiteral(
                R"([{"nummer":1,"naam":"Voor"},{"nummer":2,"naam":"Hoofd"},{"nummer":3,"naam":"Na"}])"));
    });
}

std::vector<QString> titles(const KdsVolgordeKleurenModel& model) {
    std::vector<QString> out;
    for (const KdsVolgordeRij& rij : model.rijen())
        out.push_back(rij.title);
    return out;
}

TEST(KdsVolgordeModel, AVenquilDeviceListsItsPrintCategoriesWithRulesFirst) {
    Device kds(venquilKitchen);
    ASSERT_TRUE(kds.started);
    // A course scope from the settings sheet is not taken: the registers' tickets have groups only.
    auto model = kds.open(kVenquil, kCourse);

    EXPECT_FALSE(model->icr());
    EXPECT_EQ(model->scope(), kCategory);
    EXPECT_FALSE(model->loading());
    EXPECT_EQ(model->title(), "Volgorde en kleuren");
    EXPECT_EQ(model->hint(), KdsStrings().orderColoursHint());
    EXPECT_EQ(model->bron(), "De printcategorieën van je Venquil-kassa.");
    EXPECT_EQ(titles(*model), (std::vector<QString>{"Warm", "Zoet", "Soep"}));
    const auto& rows = model->rijen();
    EXPECT_EQ(rows[0].id, "category|warm");
    EXPECT_EQ(rows[0].colour, "#ff2e7d32");
    EXPECT_EQ(rows[0].subtitle, "→ Grill");
    EXPECT_EQ(rows[1].colour, "");
    EXPECT_EQ(rows[1].subtitle, "→ Bar");
    EXPECT_TRUE(rows[1].showClearName);
    EXPECT_EQ(rows[2].subtitle, "");

    // The scope choice is not there.
    runToEnd(model->kiesScope(kCourse));
    EXPECT_EQ(model->scope(), kCategory);
}

TEST(KdsVolgordeModel, EmptyListsPointToWhereTheGroupsComeFrom) {
    Device venquil;
    ASSERT_TRUE(venquil.started);
    auto model = venquil.open(kVenquil, kCategory);
    EXPECT_FALSE(model->loading());
    EXPECT_EQ(model->emptyText(), KdsStrings().orderColoursEmptyVenquil());

    auto icr = venquil.open(kIcr, kCourse);
    EXPECT_EQ(icr->emptyText(), KdsStrings().orderColoursEmptyIcr());
    // Nothing fetched from the till yet: no source line.
    EXPECT_EQ(icr->bron(), std::nullopt);
}

TEST(KdsVolgordeModel, AMoveIsStoredAndTheRowsThenCarryTheirRules) {
    Device kds(icrKitchen);
    ASSERT_TRUE(kds.started);
    auto model = kds.open(kIcr, kCourse);
    EXPECT_TRUE(model->icr());
    EXPECT_EQ(model->bron(), "Zoals opgehaald uit TouchPoint (10-03 12:00).");
    EXPECT_EQ(titles(*model), (std::vector<QString>{"1 · Voor", "2 · Hoofd", "3 · Na"}));
    ASSERT_FALSE(model->items()->at(0).ruleId);

    // Onto its own place: nothing stored.
    runToEnd(model->verplaats(1, 1));
    EXPECT_TRUE(kds.storedRules(kCourse).empty());

    runToEnd(model->verplaats(0, 2));
    EXPECT_FALSE(model->busy());
    EXPECT_EQ(titles(*model), (std::vector<QString>{"2 · Hoofd", "3 · Na", "1 · Voor"}));
    for (const KdsIndelingItem& item : *model->items())
        EXPECT_TRUE(item.ruleId.has_value()) << item.value.toStdString();
    const auto rules = kds.storedRules(kCourse);
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[0].matchValue, "2");
    EXPECT_EQ(rules[1].matchValue, "3");
    EXPECT_EQ(rules[2].matchValue, "1");
    EXPECT_EQ(rules[2].id, *model->items()->at(2).ruleId);
    EXPECT_TRUE(kds.storedRules(kCategory).empty());

    // The groups of the same till are the other scope.
    runToEnd(model->kiesScope(kCategory));
    EXPECT_EQ(model->scope(), kCategory);
    EXPECT_EQ(titles(*model), (std::vector<QString>{"Friet", "Bar"}));
}

TEST(KdsVolgordeModel, AColourAndAnOwnNameAreStoredAndCancellingStoresNothing) {
    Device kds(venquilKitchen);
    ASSERT_TRUE(kds.started);
    auto model = kds.open(kVenquil, kCategory);

    std::optional<std::optional<KdsKleurKeuze>> colourAnswer;
    std::vector<KdsKleur> marked;
    model->setKleurKiezer([&](KdsKleur current) -> QCoro::Task<std::optional<KdsKleurKeuze>> {
        marked.push_back(current);
        co_return *colourAnswer;
    });
    QVariant nameAnswer;
    QStringList asked;
    model->setNaamInvoer([&](QString title, QString hint, QString initial) -> QCoro::Task<QVariant> {
        asked << title << hint << initial;
        co_return nameAnswer;
    });

    // Dismissed picker and cancelled input: nothing stored.
    colourAnswer = std::optional<KdsKleurKeuze>();
    runToEnd(model->kiesKleur(0));
    runToEnd(model->bewerkNaam(1));
    EXPECT_EQ(kds.storedRules(kCategory).size(), 2u);
    EXPECT_EQ(kds.storedRules(kCategory)[1].displayName, QStringLiteral("Zoet"));
    EXPECT_EQ(asked,
              (QStringList{"Eigen naam voor deze regel", KdsStrings().orderColoursNameHint(), "Zoet"}));

    // A colour on "Warm" replaces its station's colour in the dot.
    colourAnswer = KdsKleurKeuze{0xFFC62828};
    runToEnd(model->kiesKleur(0));
    EXPECT_EQ(model->rijen()[0].colour, "#ffc62828");
    EXPECT_EQ(kds.storedRules(kCategory)[0].colorArgb, 0xFFC62828);

    // "Geen kleur": the station's colour shows again. The picker marks the row's own colour.
    colourAnswer = KdsKleurKeuze{std::nullopt};
    runToEnd(model->kiesKleur(0));
    EXPECT_EQ(marked.back(), KdsKleur(0xFFC62828));
    EXPECT_EQ(model->rijen()[0].colour, "#ff2e7d32");
    EXPECT_EQ(kds.storedRules(kCategory)[0].colorArgb, std::nullopt);

    // An own name for "Soep", which had no rule yet, then clearing the name of "Dessert".
    nameAnswer = QStringLiteral("Soepen");
    asked.clear();
    runToEnd(model->bewerkNaam(2));
    EXPECT_EQ(asked.value(2), "");
    EXPECT_EQ(titles(*model), (std::vector<QString>{"Warm", "Zoet", "Soepen"}));
    runToEnd(model->wisNaam(1));
    EXPECT_EQ(titles(*model), (std::vector<QString>{"Warm", "Dessert", "Soepen"}));
    const auto rules = kds.storedRules(kCategory);
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[1].displayName, std::nullopt);
    EXPECT_EQ(rules[1].stationId, QStringLiteral("bar"));
    EXPECT_EQ(rules[2].matchValue, "Soep");
    EXPECT_EQ(rules[2].displayName, QStringLiteral("Soepen"));
}

TEST(KdsVolgordeModel, WhileThePortalManagesTheLayoutNothingChanges) {
    Device kds(venquilKitchen);
    ASSERT_TRUE(kds.started);
    auto model = kds.open(kVenquil, kCategory);
    model->setPortalBeheer([] { return true; });
    int picked = 0;
    model->setKleurKiezer([&](KdsKleur) -> QCoro::Task<std::optional<KdsKleurKeuze>> {
        ++picked;
        co_return KdsKleurKeuze{0xFF1A237E};
    });
    model->setNaamInvoer([&](QString, QString, QString) -> QCoro::Task<QVariant> {
        ++picked;
        co_return QStringLiteral("Naam");
    });

    EXPECT_TRUE(model->alleenLezen());
    EXPECT_EQ(model->hint(), KdsStrings().orderColoursPortal());
    runToEnd(model->kiesKleur(0));
    runToEnd(model->bewerkNaam(0));
    runToEnd(model->wisNaam(1));
    runToEnd(model->verplaats(0, 2));
    EXPECT_EQ(picked, 0);
    EXPECT_EQ(titles(*model), (std::vector<QString>{"Warm", "Zoet", "Soep"}));
    EXPECT_EQ(kds.storedRules(kCategory).size(), 2u);
}

TEST(KdsVolgordeModel, AStoreThatFailsShowsWhatIsStoredAndSaysSo) {
    Device kds(venquilKitchen);
    ASSERT_TRUE(kds.started);
    auto model = kds.open(kVenquil, kCategory);
    // The rule table takes no more writes.
    kds.device.db.run([](AppDatabase& d) {
        d.connection().exec("CREATE TRIGGER kds_volgorde_test_block BEFORE INSERT ON kds_routing_rules "
                            "BEGIN SELECT RAISE(ABORT, 'geblokkeerd'); END");
        d.connection().exec(
            "CREATE TRIGGER kds_volgorde_test_block_update BEFORE UPDATE ON kds_routing_rules "
            "BEGIN SELECT RAISE(ABORT, 'geblokkeerd'); END");
    });

    std::vector<std::vector<QString>> seen;
    QObject::connect(model.get(), &KdsVolgordeKleurenModel::changed, [&] { seen.push_back(titles(*model)); });
    runToEnd(model->verplaats(0, 2));

    EXPECT_FALSE(model->busy());
    EXPECT_EQ(model->error(), "De wijziging is niet opgeslagen. De lijst toont weer wat bewaard is.");
    EXPECT_EQ(titles(*model), (std::vector<QString>{"Warm", "Zoet", "Soep"}));
    // The moved order showed only while it was being stored.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front(), (std::vector<QString>{"Zoet", "Soep", "Warm"}));
    EXPECT_EQ(seen.back(), (std::vector<QString>{"Warm", "Zoet", "Soep"}));
    EXPECT_EQ(kds.storedRules(kCategory)[0].matchValue, "Warm");

    // Once the table takes writes again, the next change is stored and the message goes.
    kds.device.db.run([](AppDatabase& d) {
        d.connection().exec("DROP TRIGGER kds_volgorde_test_block");
        d.connection().exec("DROP TRIGGER kds_volgorde_test_block_update");
    });
    runToEnd(model->verplaats(0, 2));
    EXPECT_EQ(model->error(), "");
    EXPECT_EQ(titles(*model), (std::vector<QString>{"Zoet", "Soep", "Warm"}));
}

TEST(KdsVolgordeModel, AStoresLateAnswerIsNotShownUnderAnotherScope) {
    Device kds(icrKitchen);
    ASSERT_TRUE(kds.started);
    auto model = kds.open(kIcr, kCourse);

    // The move is stored while the dialog switches to the groups.
    venquil::testing::WorkerHold hold(kds.device.db.database());
    auto storing = model->verplaats(0, 2);
    EXPECT_TRUE(model->busy());
    auto switching = model->kiesScope(kCategory);
    hold.release();
    runToEnd(std::move(switching));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->busy(); }));
    runToEnd(std::move(storing));
    EXPECT_EQ(model->scope(), kCategory);
    EXPECT_EQ(titles(*model), (std::vector<QString>{"Friet", "Bar"}));

    // It was stored for the KP categories, which show it when chosen again.
    EXPECT_TRUE(kds.storedRules(kCategory).empty());
    ASSERT_EQ(kds.storedRules(kCourse).size(), 3u);
    runToEnd(model->kiesScope(kCourse));
    EXPECT_EQ(titles(*model), (std::vector<QString>{"2 · Hoofd", "3 · Na", "1 · Voor"}));

    // Away and back while a store runs: the list shows the store's answer, not an older read.
    auto again = model->verplaats(2, 0);
    runToEnd(model->kiesScope(kCategory));
    runToEnd(model->kiesScope(kCourse));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->busy() && !model->loading(); }));
    runToEnd(std::move(again));
    EXPECT_EQ(titles(*model), (std::vector<QString>{"1 · Voor", "2 · Hoofd", "3 · Na"}));
    EXPECT_TRUE(model->items()->at(0).ruleId.has_value());
}

TEST(KdsVolgordeModel, AListThatCannotBeReadSaysSoInsteadOfLoadingForever) {
    Device kds(venquilKitchen);
    ASSERT_TRUE(kds.started);
    kds.device.db.run([](AppDatabase& d) {
        d.connection().exec("ALTER TABLE print_categories RENAME TO kds_volgorde_weg");
    });
    auto model = kds.open(kVenquil, kCategory);
    EXPECT_FALSE(model->loading());
    EXPECT_EQ(model->error(), "De lijst kon niet worden geladen.");
    EXPECT_EQ(model->emptyText(), "");
    EXPECT_TRUE(model->rijen().empty());
}

TEST(KdsVolgordeModel, AnswersAfterClosingAreDropped) {
    Device kds(venquilKitchen);
    ASSERT_TRUE(kds.started);
    auto model = std::make_unique<KdsVolgordeKleurenModel>(*kds.service, KdsStrings(), kVenquil, kCategory);
    venquil::testing::WorkerHold hold(kds.device.db.database());
    auto loading = model->laad();
    model->close();
    hold.release();
    runToEnd(std::move(loading));
    EXPECT_TRUE(model->loading());
    EXPECT_TRUE(model->rijen().empty());
}

} // namespace kds_volgorde_model_test
