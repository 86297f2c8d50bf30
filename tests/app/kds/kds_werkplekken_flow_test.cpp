// The stations dialog's flows on a real register database and the process's kitchen display service, with
// the pickers and the text input answered by a script: adding and colouring stations, adding, matching and
// editing rules, deleting, the TouchPoint course picker, the suggestion chips, dismissed pickers, a closed
// dialog, a failed write and the portal's read-only mode.

#include "app/kds/settings/kds_werkplekken_model.h"
#include "core/database/sql/connection.h"
#include "kds_page_rig.h"
#include "support/qstring_print.h"
#include "support/task_run.h"

#include <gtest/gtest.h>

#include <deque>

using namespace venquil;

namespace kds_werkplekken_flow_test {

using namespace venquil::kds_page_rig;
using namespace venquil::kds_test_orders;
using venquil::testing::runToEnd;

// Wraps a ready value in a task, because the model's callbacks have to return something a flow can
// co_await. The argument is taken by value so that it lives in the coroutine frame and nothing
// points back at a temporary of the calling lambda.
template <typename T> QCoro::Task<T> kdsWpAnswer(T valueArgument) {
    T value = valueArgument;
    co_return value;
}

// Answers the choice dialogs, the colour picker and the text input in turn (nothing left: dismissed), and
// records what each was asked.
struct Operator {
    // In the order of asking. labels() indexes into this list, so after clear() the next question
    // is number 0 again.
    std::vector<KdsKeuzeVraag> asked;
    // An entry is the index of an option, not a number or an id shown in its label. A queued
    // nullopt dismisses just that one question and leaves the later entries for the questions
    // after it.
    std::deque<std::optional<int>> choices;
    std::vector<KdsKleur> colourAsked;
    // Three answers are possible: a KdsKleurKeuze with a colour, an empty KdsKleurKeuze{} that
    // chooses "no colour", and nullopt, which dismisses the picker. The last two have different
    // results when a colour is already stored.
    std::deque<std::optional<KdsKleurKeuze>> colours;
    std::vector<QString> hints;
    std::deque<std::optional<QString>> texts;
    // Runs once the hint is recorded and before the answer is taken, so a test can change the
    // dialog while its text input is open.
    std::function<void()> beforeText;

    // The callbacks capture this, so the Operator must stay at its address for as long as the
    // model can call them. Each newly made model has to be attached again.
    void attach(KdsWerkplekkenDialogModel& model) {
        model.kiesOptie = [this](KdsKeuzeVraag vraag) {
            asked.push_back(vraag);
            return kdsWpAnswer(next(choices));
        };
        model.kiesKleur = [this](KdsKleur current) {
            colourAsked.push_back(current);
            return kdsWpAnswer(next(colours));
        };
        model.vraagTekst = [this](QString hint) {
            hints.push_back(hint);
            if (beforeText)
                beforeText();
            return kdsWpAnswer(next(texts));
        };
    }
    // Gives nullopt both for an empty queue and for a queued nullopt, so a script can simply stop
    // where the user walks away. Answers a flow did not take stay queued for the next one, unless
    // the test assigns a new list.
    template <typename T> static std::optional<T> next(std::deque<std::optional<T>>& queue) {
        if (queue.empty())
            return std::nullopt;
        // Copied before the pop, because front() is a reference into the element that pop_front()
        // destroys.
        const std::optional<T> value = queue.front();
        queue.pop_front();
        return value;
    }
    QStringList titles() const {
        QStringList list;
        for (const KdsKeuzeVraag& vraag : asked)
            list.push_back(vraag.title);
        return list;
    }
    // at() throws when that question was never asked, so a flow that stopped early fails the test
    // instead of reading past the end of the list.
    QStringList labels(std::size_t question) const {
        QStringList list;
        for (const KdsKeuzeOptie& option : asked.at(question).options)
            list.push_back(option.label);
        return list;
    }
    // Drops the recordings only. Scripted answers and beforeText stay as they are.
    void clear() {
        asked.clear();
        colourAsked.clear();
        hints.clear();
    }
};

// The option indexes of the scope picker.
constexpr int kCourse = 0;
constexpr int kCategory = 1;
constexpr int kProduct = 2;

// One register with its database, the kitchen service on it, the scripted operator and at most one
// open dialog. Tests store a configuration, let the service reload it, open the dialog, and then
// compare both the rows it shows and what the database holds.
struct Kitchen {
    KdsDevice device;
    // Borrowed from the provider, so the fixture does not delete it.
    KdsService* service = nullptr;
    Operator op;
    std::unique_ptr<KdsWerkplekkenDialogModel> model;

    // Passing false leaves the service unstarted, for the case without a kitchen engine. The check
    // is an EXPECT because the ASSERT macros contain a return and cannot be used in a constructor.
    explicit Kitchen(bool start = true) {
        service = &kdsServiceProvider().service(*device.deps);
        if (start) {
            const TaskOutcome<void> started = runToEnd(service->start(QStringLiteral("kds-1")));
            EXPECT_TRUE(started.ok()) << started.errorMessage().toStdString();
        }
    }
    // The model goes first, while the operator its callbacks point to and the database it was
    // given still exist.
    ~Kitchen() { model.reset(); }

    // Opens the dialog's state as the dialog does: over the configuration the service holds now.
    KdsWerkplekkenDialogModel& open() {
        // Destroys the model of an earlier open(), so a reference returned by that call must not
        // be used any more.
        model = std::make_unique<KdsWerkplekkenDialogModel>(*service, device.db.database(), KdsStrings());
        op.attach(*model);
        // Waits for the settings before handing out the dialog. Until they are there the labels
        // read in course mode, and a flow started too early would miss TouchPoint mode.
        EXPECT_TRUE(runToEnd(model->laadInstellingen()).ok());
        return *model;
    }
    // Drives a flow to its end and expects it to finish without an error. The ASSERT returns from
    // run() only, so the calling test continues after a failure.
    void run(QCoro::Task<void> flow) { ASSERT_TRUE(runToEnd(std::move(flow)).ok()); }

    // Writes through the repository, past the service. The service and an open dialog do not learn
    // of it by this call, hence the reload() before open() in tests that need the station loaded.
    void storeStation(const KdsStationView& station) {
        device.db.run([station](AppDatabase& d) { KitchenRepository(d).upsertStation(station); });
    }
    void storeRule(const KdsRoutingRuleView& rule) {
        device.db.run([rule](AppDatabase& d) { KitchenRepository(d).upsertRoutingRule(rule); });
    }
    void reload() { ASSERT_TRUE(runToEnd(service->reloadRoutingConfig()).ok()); }
    // Reads the database again on every call, so a check on it proves what was written and not
    // what the dialog remembers.
    KdsRoutingConfig stored() {
        return device.db.run([](AppDatabase& d) { return KitchenRepository(d).loadRoutingConfig(); });
    }
    // A copy of the rule, or nullopt when the id is not stored, which is how the tests see a
    // deletion. Dereference the result only for a rule the test knows to be there.
    std::optional<KdsRoutingRuleView> storedRule(const QString& id) {
        // The named local keeps the configuration alive for the whole loop. Ranging over
        // stored().rules() directly would leave the loop on a destroyed temporary if rules()
        // returns a reference.
        const KdsRoutingConfig config = stored();
        for (const KdsRoutingRuleView& rule : config.rules()) {
            if (rule.id == id)
                return rule;
        }
        return std::nullopt;
    }
    // Keeps the order in which the repository loads the rules; tests rely on it when they pick a
    // rule by position.
    std::vector<KdsRoutingRuleView> storedRules(const QString& scope) {
        std::vector<KdsRoutingRuleView> rules;
        const KdsRoutingConfig config = stored();
        for (const KdsRoutingRuleView& rule : config.rules()) {
            if (rule.scope == scope)
                rules.push_back(rule);
        }
        return rules;
    }
};

KdsStationView station(const QString& id, const QString& name, qint64 sortOrder,
                       KdsKleur colour = std::nullopt) {
    return {.id = id, .name = name, .sortOrder = sortOrder, .colorArgb = colour};
}

// Builds rules to store as well as rules to expect. Comparing with a complete rule also shows that
// a flow left alone the fields it had no reason to touch.
KdsRoutingRuleView rule(const QString& id, const QString& scope, const QString& value,
                        std::optional<QString> stationId = std::nullopt, KdsKleur colour = std::nullopt,
                        qint64 sortOrder = 0, std::optional<QString> displayName = std::nullopt) {
    // Designated initialisers must follow the order in which the struct declares its members, so
    // scope has to stay in front of id.
    return {.scope = scope,
            .id = id,
            .matchValue = value,
            .stationId = std::move(stationId),
            .colorArgb = colour,
            .sortOrder = sortOrder,
            .displayName = std::move(displayName)};
}

// Covers a kitchen with no stations at all: the station question is skipped, yet rules can be
// added for their colour.
TEST(KdsWerkplekkenFlow, WithoutStationsRulesAreNeverSentToAStationAndAreListedAsColourOnly) {
    Kitchen kitchen;
    KdsWerkplekkenDialogModel& dialog = kitchen.open();
    EXPECT_TRUE(dialog.stationRows().empty());
    EXPECT_TRUE(dialog.ruleRows().empty());

    // Nothing stored and no tickets: the product picker offers only "enter manually".
    kitchen.op.choices = {kProduct, 0};
    kitchen.op.texts = {QStringLiteral("Friet")};
    kitchen.op.colours = {KdsKleurKeuze{0xFF2E7D32}};
    kitchen.run(dialog._addRule());
    // Two questions and no third: "Naar welke werkplek?" is left out when there is no station to
    // choose.
    EXPECT_EQ(kitchen.op.titles(), (QStringList{"Waarvoor geldt de regel?", "Welk product?"}));
    EXPECT_EQ(kitchen.op.labels(1), QStringList{"Zelf invoeren…"});
    EXPECT_EQ(kitchen.op.hints, std::vector<QString>{"Productnaam of PLU-nummer"});
    EXPECT_EQ(kitchen.op.colourAsked, std::vector<KdsKleur>{std::nullopt});

    // A product rule without station and colour is listed too.
    kitchen.op.choices = {kProduct, 0};
    // The typed value is trimmed before it is stored, so this becomes "Cola".
    kitchen.op.texts = {QStringLiteral("  Cola ")};
    // A dismissed colour does not cancel the new rule; it is stored without a colour.
    kitchen.op.colours = {std::nullopt};
    kitchen.run(dialog._addRule());

    const std::vector<KdsRoutingRuleView> rules = kitchen.storedRules(QStringLiteral("product"));
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0].matchValue, "Friet");
    EXPECT_EQ(rules[0].stationId, std::nullopt);
    EXPECT_EQ(rules[0].colorArgb, 0xFF2E7D32);
    EXPECT_EQ(rules[0].sortOrder, 0);
    EXPECT_EQ(rules[1].matchValue, "Cola");
    EXPECT_EQ(rules[1].colorArgb, std::nullopt);
    // One above the highest position in use: the first rule got 0, so this one gets 1.
    EXPECT_EQ(rules[1].sortOrder, 1);
    EXPECT_EQ(rules[1].displayName, std::nullopt);
    // The id is a random UUID. Text that is no UUID parses to a null one, whose version is not
    // Random, so this checks the format too.
    EXPECT_EQ(QUuid::fromString(rules[1].id).version(), QUuid::Random);
    ASSERT_EQ(dialog.ruleRows().size(), 2u);
    EXPECT_EQ(dialog.ruleRows()[0],
              (KdsRegelRij{rules[0].id, 0xFF2E7D32, "Product · Friet", "Alleen kleur"}));
    EXPECT_EQ(dialog.ruleRows()[1],
              (KdsRegelRij{rules[1].id, std::nullopt, "Product · Cola", "Alleen kleur"}));
}

// A category or course rule with neither station nor colour is stored but not shown, so a user may
// well add it again. The flow has to find it by scope and value and change it, or two rules would
// match the same thing.
TEST(KdsWerkplekkenFlow, AddingTheValueOfAStoredUnlistedRuleEditsThatRule) {
    struct Case {
        const char* name;
        const char* scope;
        int scopeOption;
        QString stored;
        // The course option, or the typed text for a category.
        std::variant<int, QString> value;
    };
    const std::vector<Case> cases = {
        {"same category", "category", kCategory, "Soepen", QStringLiteral("Soepen")},
        {"other case", "category", kCategory, "Soepen", QStringLiteral("sOEPEN")},
        {"spaces around", "category", kCategory, "Soepen", QStringLiteral("  soepen  ")},
        {"course", "course", kCourse, "2", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kitchen kitchen;
        kitchen.storeStation(station("grill", "Grill", 0, 0xFFC62828));
        // Only a position and an own name for the order dialog: stored, not listed.
        kitchen.storeRule(
            rule("hidden", c.scope, c.stored, std::nullopt, std::nullopt, 5, QStringLiteral("Eigen")));
        kitchen.reload();
        KdsWerkplekkenDialogModel& dialog = kitchen.open();
        // The starting point of every case: the rule exists, but the dialog does not show it.
        EXPECT_TRUE(dialog.ruleRows().empty());

        const bool course = std::holds_alternative<int>(c.value);
        if (course) {
            // Two answers are enough, since a course rule gets no station question. Option 2 is
            // course 2, because the course list starts at 0.
            kitchen.op.choices = {c.scopeOption, std::get<int>(c.value)};
        } else {
            // Category, then "enter manually" as the only option, then station option 1. Option 0
            // of the station picker means no station, so 1 is Grill.
            kitchen.op.choices = {c.scopeOption, 0, 1};
            kitchen.op.texts = {std::get<QString>(c.value)};
        }
        kitchen.op.colours = {KdsKleurKeuze{0xFF00897B}};
        kitchen.run(dialog._addRule());

        const std::vector<KdsRoutingRuleView> rules = kitchen.storedRules(QString::fromLatin1(c.scope));
        ASSERT_EQ(rules.size(), 1u);
        // Only the station and the colour change. The id, position 5, the own name and the stored
        // spelling stay, so typing "sOEPEN" still leaves "Soepen" in the database.
        EXPECT_EQ(rules[0],
                  rule("hidden", c.scope, c.stored, course ? std::nullopt : std::optional<QString>("grill"),
                       0xFF00897B, 5, QStringLiteral("Eigen")));
        ASSERT_EQ(dialog.ruleRows().size(), 1u);
        EXPECT_EQ(dialog.ruleRows()[0].id, "hidden");
    }
}

// The dialog offers no station for a course rule, so an edit must write back the station that came
// with the rule instead of clearing it.
TEST(KdsWerkplekkenFlow, ACourseRuleIsNeverAskedForAStationAndKeepsTheOneItHas) {
    Kitchen kitchen;
    kitchen.storeStation(station("grill", "Grill", 0, 0xFFC62828));
    // A course rule with a station, as the portal may send it.
    kitchen.storeRule(rule("k1", "course", "1", QStringLiteral("grill"), std::nullopt, 0));
    kitchen.reload();
    KdsWerkplekkenDialogModel& dialog = kitchen.open();
    ASSERT_EQ(dialog.ruleRows().size(), 1u);
    // The rule has no colour of its own here, so the dot shows the colour of Grill.
    EXPECT_EQ(dialog.ruleRows()[0], (KdsRegelRij{"k1", 0xFFC62828, "Gang · Voorgerecht", "→ Grill"}));

    kitchen.op.colours = {KdsKleurKeuze{0xFF5E35B1}};
    kitchen.run(dialog._editRule(*kitchen.storedRule("k1")));
    // No choice dialog opened at all: editing a course rule goes straight to the colour picker.
    EXPECT_TRUE(kitchen.op.asked.empty());
    EXPECT_EQ(kitchen.storedRule("k1"), rule("k1", "course", "1", QStringLiteral("grill"), 0xFF5E35B1, 0));

    // A new course rule: courses 0 to 4 outside TouchPoint mode, no station picker although stations exist.
    kitchen.op.clear();
    kitchen.op.choices = {kCourse, 0};
    kitchen.op.colours = {KdsKleurKeuze{0xFF880E4F}};
    kitchen.run(dialog._addRule());
    EXPECT_EQ(kitchen.op.titles(), (QStringList{"Waarvoor geldt de regel?", "Welke gang?"}));
    EXPECT_EQ(kitchen.op.labels(1),
              (QStringList{"Direct / geen gang", "Voorgerecht", "Hoofdgerecht", "Nagerecht", "Gang 4"}));
    const std::vector<KdsRoutingRuleView> courses = kitchen.storedRules(QStringLiteral("course"));
    ASSERT_EQ(courses.size(), 2u);
    EXPECT_EQ(courses[1].matchValue, "0");
    EXPECT_EQ(courses[1].stationId, std::nullopt);
    // The existing course rule is at position 0, so the new one goes to 1.
    EXPECT_EQ(courses[1].sortOrder, 1);
    EXPECT_EQ(dialog.ruleRows().back().title, "Gang · Direct / geen gang");
}

// What a dismissal means depends on the picker. Without a station choice or a name the flow ends
// with nothing written; without a colour choice it goes on, and the colour stays as it was or
// stays absent.
TEST(KdsWerkplekkenFlow, DismissedPickersWriteNothingOrKeepWhatIsThere) {
    Kitchen kitchen;
    kitchen.storeStation(station("grill", "Grill", 0));
    kitchen.storeRule(rule("p1", "product", "Friet", QStringLiteral("grill"), 0xFFEF6C00, 0));
    kitchen.reload();
    KdsWerkplekkenDialogModel& dialog = kitchen.open();
    // Serves as the argument of both edits and as the expected value after the first. It is still
    // current for the second edit, because the first one writes nothing.
    const KdsRoutingRuleView friet = *kitchen.storedRule("p1");

    // The station picker dismissed while adding: nothing written, no colour asked.
    kitchen.op.choices = {kProduct, 0};
    kitchen.op.texts = {QStringLiteral("Kroket")};
    // The script holds answers for the scope and the product only, so the third question, the
    // station, is the one that gets dismissed.
    kitchen.run(dialog._addRule());
    EXPECT_EQ(kitchen.op.titles(),
              (QStringList{"Waarvoor geldt de regel?", "Welk product?", "Naar welke werkplek?"}));
    EXPECT_TRUE(kitchen.op.colourAsked.empty());
    EXPECT_EQ(kitchen.stored().rules().size(), 1u);

    // ... and while editing: the rule stays as it is.
    kitchen.op.clear();
    kitchen.run(dialog._editRule(friet));
    EXPECT_EQ(kitchen.op.labels(0), (QStringList{"Geen werkplek (alleen kleur)", "Grill  ✓"}));
    EXPECT_TRUE(kitchen.op.colourAsked.empty());
    EXPECT_EQ(kitchen.storedRule("p1"), friet);

    // The colour picker dismissed while editing keeps the rule's colour.
    kitchen.op.clear();
    // Option 0, "Geen werkplek", is a real answer and takes the station away, unlike a dismissed
    // picker, which leaves the rule unchanged.
    kitchen.op.choices = {0};
    kitchen.run(dialog._editRule(friet));
    EXPECT_EQ(kitchen.op.colourAsked, std::vector<KdsKleur>{0xFFEF6C00});
    EXPECT_EQ(kitchen.storedRule("p1"), rule("p1", "product", "Friet", std::nullopt, 0xFFEF6C00, 0));
    EXPECT_EQ(dialog.ruleRows()[0].subtitle, "Alleen kleur");

    // Dismissed while adding a station: the station has no colour.
    kitchen.op.clear();
    kitchen.op.texts = {QStringLiteral("Koude keuken")};
    kitchen.run(dialog._addStation());
    EXPECT_EQ(kitchen.op.hints, std::vector<QString>{"Naam werkplek"});
    EXPECT_EQ(kitchen.op.colourAsked, std::vector<KdsKleur>{std::nullopt});
    ASSERT_EQ(kitchen.stored().stations().size(), 2u);
    EXPECT_EQ(kitchen.stored().stations()[1].name, "Koude keuken");
    EXPECT_EQ(kitchen.stored().stations()[1].colorArgb, std::nullopt);

    // A cancelled name ends adding a station; a dismissed colour leaves a station's colour alone.
    kitchen.op.clear();
    // No text is queued, so the name input counts as cancelled.
    kitchen.run(dialog._addStation());
    EXPECT_TRUE(kitchen.op.colourAsked.empty());
    kitchen.run(dialog._changeStationColour(QStringLiteral("grill")));
    EXPECT_EQ(kitchen.stored().stations().size(), 2u);
    EXPECT_EQ(kitchen.stored().stations()[0], station("grill", "Grill", 0));
}

TEST(KdsWerkplekkenFlow, AStationGetsItsColourTappedAndGoesLastWhenAdded) {
    Kitchen kitchen;
    kitchen.storeStation(station("a", "Grill", 0));
    kitchen.storeStation(station("b", "Bar", 1));
    kitchen.storeStation(station("c", "Pass", 2));
    kitchen.reload();
    KdsWerkplekkenDialogModel& dialog = kitchen.open();

    kitchen.op.colours = {KdsKleurKeuze{0xFF0277BD}};
    kitchen.run(dialog._changeStationColour(QStringLiteral("b")));
    EXPECT_EQ(kitchen.op.colourAsked, std::vector<KdsKleur>{std::nullopt});
    // An empty choice means "no colour" and clears the blue that was just stored. A dismissed
    // picker would have kept it.
    kitchen.op.colours = {KdsKleurKeuze{}};
    kitchen.run(dialog._changeStationColour(QStringLiteral("b")));
    EXPECT_EQ(kitchen.op.colourAsked.back(), 0xFF0277BD);
    EXPECT_EQ(kitchen.stored().stations()[1], station("b", "Bar", 1));

    // The new station's sort order is the number loaded; after a deletion that can equal another's.
    kitchen.run(dialog._deleteStation(QStringLiteral("a")));
    kitchen.op.texts = {QStringLiteral("  Dessert ")};
    kitchen.op.colours = {KdsKleurKeuze{0xFFD81B60}};
    kitchen.run(dialog._addStation());
    const std::vector<KdsStationView> stations = kitchen.stored().stations();
    ASSERT_EQ(stations.size(), 3u);
    EXPECT_EQ(stations[2].name, "Dessert");
    // After "a" is deleted two stations are left, Bar at 1 and Pass at 2, so the new one gets 2 as
    // well. The checks on index 2 rely on Dessert being loaded after Pass.
    EXPECT_EQ(stations[2].sortOrder, 2);
    EXPECT_EQ(stations[2].colorArgb, 0xFFD81B60);
    EXPECT_EQ(QUuid::fromString(stations[2].id).version(), QUuid::Random);
    ASSERT_EQ(dialog.stationRows().size(), 3u);
    EXPECT_EQ(dialog.stationRows()[2], (KdsWerkplekRij{stations[2].id, "Dessert", 0xFFD81B60}));
}

// Deleting a station touches three things: the station itself, the rules that send to it and the
// screen's station filter. The rules survive without a station, and whether they are still listed
// depends on their scope and colour.
TEST(KdsWerkplekkenFlow, DeletingAStationLeavesItsRulesWithoutStationAndClearsTheScreenFilter) {
    Kitchen kitchen;
    kitchen.storeStation(station("grill", "Grill", 0, 0xFFC62828));
    kitchen.storeStation(station("bar", "Bar", 1));
    kitchen.storeRule(rule("p1", "product", "Friet", QStringLiteral("grill"), std::nullopt, 0));
    kitchen.storeRule(rule("c1", "category", "Salades", QStringLiteral("grill"), 0xFF7CB342, 1));
    kitchen.storeRule(rule("c2", "category", "Soepen", QStringLiteral("grill"), std::nullopt, 2));
    kitchen.storeRule(rule("k1", "course", "2", QStringLiteral("grill"), std::nullopt, 3));
    // Points to a station that is not stored. Deleting Grill must leave this reference alone.
    kitchen.storeRule(rule("p2", "product", "Cola", QStringLiteral("oud"), std::nullopt, 4));
    // The screen shows only Grill at first. If the filter outlived the station, the screen would
    // keep filtering on something that no longer exists.
    kitchen.device.db.run(
        [](AppDatabase& d) { KitchenRepository(d).saveStationFilter(QStringLiteral("grill")); });
    kitchen.reload();
    KdsWerkplekkenDialogModel& dialog = kitchen.open();
    ASSERT_EQ(dialog.ruleRows().size(), 5u);
    // A station that is not loaded shows its id.
    EXPECT_EQ(dialog.ruleRows()[4], (KdsRegelRij{"p2", std::nullopt, "Product · Cola", "→ oud"}));

    kitchen.run(dialog._deleteStation(QStringLiteral("grill")));
    EXPECT_EQ(dialog.stationRows(), (std::vector<KdsWerkplekRij>{{"bar", "Bar", std::nullopt}}));
    // p1 stays because product rules are always listed, c1 because it has a colour. c2 and k1 were
    // listed only for their station and drop out.
    EXPECT_EQ(dialog.ruleRows(), (std::vector<KdsRegelRij>{
                                     {"p1", std::nullopt, "Product · Friet", "Alleen kleur"},
                                     {"c1", 0xFF7CB342, "Groep/categorie · Salades", "Alleen kleur"},
                                     {"p2", std::nullopt, "Product · Cola", "→ oud"},
                                 }));
    // The unlisted ones are still stored, without station.
    EXPECT_EQ(kitchen.storedRule("c2"), rule("c2", "category", "Soepen", std::nullopt, std::nullopt, 2));
    EXPECT_EQ(kitchen.storedRule("k1"), rule("k1", "course", "2", std::nullopt, std::nullopt, 3));
    EXPECT_EQ(kitchen.device.storedSettings().stationFilter, std::nullopt);

    kitchen.run(dialog._deleteRule(QStringLiteral("c1")));
    EXPECT_EQ(kitchen.storedRule("c1"), std::nullopt);
    EXPECT_EQ(dialog.ruleRows().size(), 2u);
}

TEST(KdsWerkplekkenFlow, InTouchPointModeTheCourseRuleIsAKpCategory) {
    Kitchen kitchen;
    KdsSettingsUpdate tillOnly;
    // With the own registers off and the printer source on, _icr() is true. The settings are saved
    // before open() because the dialog loads them there.
    tillOnly.sourceVenquilEnabled = false;
    tillOnly.sourcePrinterEnabled = true;
    kitchen.device.saveSettings(tillOnly);
    KdsWerkplekkenDialogModel& dialog = kitchen.open();
    EXPECT_TRUE(dialog._icr());

    // No KP categories fetched: 1 to 10.
    kitchen.op.choices = {kCourse, 9};
    kitchen.run(dialog._addRule());
    EXPECT_EQ(kitchen.op.labels(0)[0], "KP-categorie (zoals ingesteld in TouchPoint)");
    EXPECT_EQ(kitchen.op.titles()[1], "Welke KP-categorie?");
    EXPECT_EQ(kitchen.op.labels(1).size(), 10);
    EXPECT_EQ(kitchen.op.labels(1).first(), "KP-categorie 1");
    EXPECT_EQ(kitchen.op.labels(1).last(), "KP-categorie 10");
    // Without station and colour the new rule is stored but not listed.
    ASSERT_EQ(kitchen.storedRules(QStringLiteral("course")).size(), 1u);
    EXPECT_EQ(kitchen.storedRules(QStringLiteral("course"))[0].matchValue, "10");
    EXPECT_TRUE(dialog.ruleRows().empty());

    // Fetched KP categories are offered in their stored order, with their number.
    kitchen.device.db.run([](AppDatabase& d) {
        KitchenRepository(d).saveIcrGegevens(
            kdsNow(), QStringLiteral("[]"),
            QStringLiteral(R"([{"nummer":4,"naam":"Dessert"},{"nummer":3,"naam":"Soep"}])"));
    });
    // This destroys the first model, so dialog is not to be used below. The new model loads the
    // settings again and with them the fetched categories.
    KdsWerkplekkenDialogModel& reopened = kitchen.open();
    kitchen.op.clear();
    // Index 1 is the second entry, number 3. The number of a category and its place in the list
    // are not the same thing here.
    kitchen.op.choices = {kCourse, 1};
    kitchen.op.colours = {KdsKleurKeuze{0xFFF9A825}};
    kitchen.run(reopened._addRule());
    EXPECT_EQ(kitchen.op.labels(1), (QStringList{"4 · Dessert", "3 · Soep"}));
    // One row although two course rules are stored: the one for category 10 has no colour and
    // stays hidden.
    ASSERT_EQ(reopened.ruleRows().size(), 1u);
    EXPECT_EQ(reopened.ruleRows()[0].title, "KP-categorie · Soep");
}

TEST(KdsWerkplekkenFlow, SuggestionsComeFromTheStoreAndTheKitchenAndProductsShowTwelveChips) {
    Kitchen kitchen;
    std::vector<KitchenLine> lines;
    // Fed from 14 down to 1, so a sorted list cannot be the order of arrival by accident. Fourteen
    // groups are also more than the twelve chips a product picker shows.
    for (int i = 14; i >= 1; --i) {
        KitchenLine line = kdsLine("o1", QStringLiteral("l%1").arg(i),
                                   QStringLiteral("Gerecht %1").arg(i, 2, 10, QChar('0')));
        line.category = QStringLiteral("Groep %1").arg(i, 2, 10, QChar('0'));
        lines.push_back(line);
    }
    // The spaces and the small letter show that names are trimmed and sorted without regard to
    // case, which puts this one in front of "Gerecht 01".
    lines.push_back(kdsLine("o1", "l0", QStringLiteral(" appeltaart ")));
    kdsFeed(kitchen.service->engine(), {kdsOrder("o1", 60, "T1", lines)});
    KdsWerkplekkenDialogModel& dialog = kitchen.open();

    kitchen.op.choices = {kProduct, 0};
    kitchen.op.colours = {KdsKleurKeuze{0xFF9E9D24}};
    kitchen.run(dialog._addRule());
    const QStringList products = kitchen.op.labels(1);
    // Fifteen different names give twelve chips plus "enter manually". The first chip is
    // "appeltaart", so the twelfth is "Gerecht 11" and the last three dishes are left out.
    ASSERT_EQ(products.size(), 13);
    EXPECT_EQ(products.first(), "appeltaart");
    EXPECT_EQ(products[11], "Gerecht 11");
    EXPECT_EQ(products.last(), "Zelf invoeren…");
    EXPECT_EQ(kitchen.storedRules(QStringLiteral("product"))[0].matchValue, "appeltaart");

    kitchen.op.clear();
    // All fourteen groups are offered, so index 14 is "enter manually". The last 0 is never taken,
    // because the blank text ends the flow.
    kitchen.op.choices = {kCategory, 14, 0};
    kitchen.op.texts = {QStringLiteral("  ")};
    kitchen.run(dialog._addRule());
    const QStringList categories = kitchen.op.labels(1);
    ASSERT_EQ(categories.size(), 15);
    EXPECT_EQ(categories.first(), "Groep 01");
    EXPECT_EQ(categories[13], "Groep 14");
    // "Enter manually" left blank ends the rule.
    EXPECT_EQ(kitchen.op.hints, std::vector<QString>{"Naam van de groep/categorie"});
    EXPECT_TRUE(kitchen.storedRules(QStringLiteral("category")).empty());
}

TEST(KdsWerkplekkenFlow, WithoutAKitchenEngineTheCategoryAndProductRulesEndBeforeTheirPicker) {
    // Both scopes take suggestions from the tickets in the kitchen engine, and an unstarted
    // service has none. The course scope is left out, as its options follow from the settings.
    for (const int scope : {kCategory, kProduct}) {
        Kitchen kitchen(false);
        KdsWerkplekkenDialogModel& dialog = kitchen.open();
        // The 0 would answer a second picker if one opened; the single recorded title shows that
        // none does.
        kitchen.op.choices = {scope, 0};
        kitchen.run(dialog._addRule());
        EXPECT_EQ(kitchen.op.titles(), QStringList{"Waarvoor geldt de regel?"}) << scope;
        EXPECT_TRUE(kitchen.stored().rules().empty());
    }
}

TEST(KdsWerkplekkenFlow, AClosedDialogEndsItsFlowQuietly) {
    Kitchen kitchen;
    KdsWerkplekkenDialogModel& dialog = kitchen.open();
    // Closes the dialog while the flow is waiting for the name.
    kitchen.op.beforeText = [&] { dialog.close(); };
    // A valid name is given on purpose, so it is the closing that stops the flow and not a
    // cancelled input.
    kitchen.op.texts = {QStringLiteral("Grill")};
    kitchen.run(dialog._addStation());
    EXPECT_TRUE(kitchen.op.colourAsked.empty());
    EXPECT_TRUE(kitchen.stored().stations().empty());
    // Nothing opens once it is closed.
    kitchen.run(dialog._addRule());
    EXPECT_TRUE(kitchen.op.asked.empty());
}

TEST(KdsWerkplekkenFlow, AFailedWriteShowsAnErrorAndTheListShowsWhatIsStored) {
    Kitchen kitchen;
    KdsWerkplekkenDialogModel& dialog = kitchen.open();
    // Stored behind the dialog's back, then every new station refused.
    kitchen.storeStation(station("bar", "Bar", 0));
    kitchen.device.db.run([](AppDatabase& d) {
        // A trigger that aborts every insert into the table makes the write fail inside SQLite
        // itself, so the dialog meets a real database error.
        d.connection().exec("CREATE TRIGGER weiger_werkplek BEFORE INSERT ON kds_stations "
                            "BEGIN SELECT RAISE(ABORT, 'geweigerd'); END");
    });
    kitchen.op.texts = {QStringLiteral("Grill")};
    kitchen.op.colours = {KdsKleurKeuze{0xFFC62828}};
    // run() expects the task to succeed: the flow handles the failed write itself and reports it
    // through error().
    kitchen.run(dialog._addStation());
    EXPECT_EQ(dialog.error(), "Opslaan is mislukt; de wijziging is niet bewaard.");
    // The dialog had not loaded "bar" before, so its row shows that the list is read again after a
    // failure. Grill, which was refused, does not appear.
    EXPECT_EQ(dialog.stationRows(), (std::vector<KdsWerkplekRij>{{"bar", "Bar", std::nullopt}}));

    // The next change that is stored clears the message.
    kitchen.device.db.run([](AppDatabase& d) { d.connection().exec("DROP TRIGGER weiger_werkplek"); });
    kitchen.op.colours = {KdsKleurKeuze{0xFF2E7D32}};
    kitchen.run(dialog._changeStationColour(QStringLiteral("bar")));
    EXPECT_EQ(dialog.error(), "");
    EXPECT_EQ(dialog.stationRows(), (std::vector<KdsWerkplekRij>{{"bar", "Bar", 0xFF2E7D32}}));
}

TEST(KdsWerkplekkenFlow, WhileThePortalManagesTheConfigurationTheDialogOnlyShows) {
    Kitchen kitchen;
    kitchen.storeStation(station("grill", "Grill", 0));
    kitchen.storeRule(rule("p1", "product", "Friet", QStringLiteral("grill")));
    kitchen.reload();
    KdsWerkplekkenDialogModel& dialog = kitchen.open();
    EXPECT_FALSE(dialog.readOnly());
    EXPECT_EQ(dialog.notice(), "");
    // Set while the dialog is already open. readOnly() and notice() follow at once, so they ask
    // this callback on each call and do not keep an answer from opening time.
    dialog.portalBeheer = [] { return true; };
    EXPECT_TRUE(dialog.readOnly());
    EXPECT_EQ(dialog.notice(), "De werkplekken en regels komen uit de portal (Keukenschermen → Kleuren & "
                               "werkplekken) en worden daar beheerd.");

    // An answer is ready, so a text input that opened by mistake would show up both in the hints
    // and as a stored station.
    kitchen.op.texts = {QStringLiteral("Bar")};
    // These are the entry points without underscore, which other tests bypass by running the
    // underscored flows directly. The read-only check is tested at this level.
    dialog.addStation();
    dialog.addRule();
    dialog.editRule(QStringLiteral("p1"));
    dialog.changeStationColour(QStringLiteral("grill"));
    dialog.deleteStation(QStringLiteral("grill"));
    dialog.deleteRule(QStringLiteral("p1"));
    // The calls above hand back no task to wait for. Running the event loop for 50 ms gives a
    // wrongly started flow time to ask something or write before the checks.
    QTest::qWait(50);
    EXPECT_TRUE(kitchen.op.hints.empty());
    EXPECT_TRUE(kitchen.op.asked.empty());
    EXPECT_TRUE(kitchen.op.colourAsked.empty());
    EXPECT_EQ(kitchen.stored().stations().size(), 1u);
    EXPECT_EQ(kitchen.stored().rules().size(), 1u);
}

} // namespace kds_werkplekken_flow_test
