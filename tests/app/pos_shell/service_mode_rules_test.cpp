// Service modes: the per-order memory with its eviction and pending choice, and the rules of the location's
// setting, applied to a real key-value table.

#include "app/pos_shell/service_mode_rules.h"
#include "core/database/app_database.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace service_mode_rules_test {

namespace {

// The test spells the modes out as the literal texts that are stored and exchanged, so renaming a
// mode in the code under test shows up here as a failure.
const QString kEatIn = QStringLiteral("eat_in");
const QString kTakeAway = QStringLiteral("take_away");
const QString kDelivery = QStringLiteral("delivery");

// The setting as a register holds it: applies each change's rows to the key-value table.
class StoredSetting {
public:
    BestelwijzeInstellingWaarde value;

    // Updates both halves of the setting, the value in memory and the rows in the table. A later
    // comparison of loadedFresh() with value therefore shows whether the rows of a change carry
    // everything the change did to the value. A change without rows leaves the table as it was.
    void apply(const BestelwijzeWijziging& change) {
        value = change.waarde;
        // The lambda captures its own copy of the list, so it holds no reference to the caller's
        // change.
        const QList<BestelwijzeOpslag> rows = change.opslag;
        _db.run([rows](AppDatabase& d) {
            PosLocalKvRepository kv(d);
            for (const BestelwijzeOpslag& row : rows)
                kv.setString(row.key, row.value);
        });
    }

    // What a fresh process loads from the table.
    BestelwijzeInstellingWaarde loadedFresh() {
        // Both texts are read in one run and returned as a pair, because the repository exists
        // only inside the lambda.
        const auto [enabled, wijzen] = _db.run([](AppDatabase& d) {
            PosLocalKvRepository kv(d);
            return std::pair(kv.getString(QString::fromLatin1(kServiceModeEnabledKey)),
                             kv.getString(QString::fromLatin1(kServiceModeWijzenKey)));
        });
        // Loading has to start from an empty value. A value that was loaded before is returned as
        // it is, so passing the current one would hide what the table holds.
        return BestelwijzeInstelling::laad({}, enabled, wijzen);
    }

    void store(const char* key, const QString& text) {
        _db.run([key, text](AppDatabase& d) {
            PosLocalKvRepository(d).setString(QString::fromLatin1(key), text);
        });
    }

private:
    // Each StoredSetting has its own temporary database, so two instances never see each other's
    // rows.
    venquil::testing::TempAppDatabase _db;
};

} // namespace

TEST(PosServiceModeStore, RemembersModesPerOrderAndEvictsTheOldestFirstChoice) {
    PosServiceModeStore store;
    for (int i = 1; i <= 200; ++i)
        store.setMode(QStringLiteral("o-%1").arg(i), kEatIn);
    // Changing the mode of the oldest order keeps its place: it is still the first to go.
    store.setMode(QStringLiteral("o-1"), kDelivery);
    // The store is full at 200 orders here. If changing a mode moved o-1 to the back, the next new
    // order would push out o-2 instead.
    EXPECT_EQ(store.modeFor(QStringLiteral("o-1")), kDelivery);
    // This is the 201st distinct order, one over the limit, so exactly one entry has to go.
    store.setMode(QStringLiteral("o-201"), kTakeAway);
    EXPECT_EQ(store.modeFor(QStringLiteral("o-1")), std::nullopt);
    EXPECT_EQ(store.modeFor(QStringLiteral("o-2")), kEatIn);
    EXPECT_EQ(store.modeFor(QStringLiteral("o-201")), kTakeAway);
    EXPECT_EQ(store.insertionOrder().size(), 200);
    EXPECT_EQ(store.insertionOrder().first(), QStringLiteral("o-2"));

    // A text that is no mode, or none, removes the mode.
    store.setMode(QStringLiteral("o-2"), QStringLiteral("Afhalen"));
    EXPECT_EQ(store.modeFor(QStringLiteral("o-2")), std::nullopt);
    store.setMode(QStringLiteral("o-3"), std::nullopt);
    EXPECT_EQ(store.modeFor(QStringLiteral("o-3")), std::nullopt);
    // Of the 200 orders, o-2 and o-3 are gone. Removing a mode must also take the order out of the
    // insertion order, or it would keep using up a place.
    EXPECT_EQ(store.insertionOrder().size(), 198);
    EXPECT_EQ(store.modeFor(std::nullopt), std::nullopt);
}

TEST(PosServiceModeStore, PendingChoiceMovesOntoAnOrderWithoutMode) {
    PosServiceModeStore store;
    // Without a pending choice, promoting must not create an entry for the order.
    store.promotePending(QStringLiteral("o-1"));
    EXPECT_EQ(store.modeFor(QStringLiteral("o-1")), std::nullopt);

    store.pending = kTakeAway;
    store.promotePending(QStringLiteral("o-1"));
    EXPECT_EQ(store.modeFor(QStringLiteral("o-1")), kTakeAway);
    // The choice is moved, not copied. If it stayed pending, the next order without a mode would
    // get it too.
    EXPECT_EQ(store.pending, std::nullopt);

    store.setMode(QStringLiteral("o-2"), kEatIn);
    store.pending = kTakeAway;
    // The order already has a mode, which wins over the pending one. The pending choice is used up
    // all the same.
    store.promotePending(QStringLiteral("o-2"));
    EXPECT_EQ(store.modeFor(QStringLiteral("o-2")), kEatIn);
    EXPECT_EQ(store.pending, std::nullopt);
}

TEST(BestelwijzeInstelling, ReadsModesInTheFixedOrder) {
    // The first text shows all the rules together: the space is trimmed, the second delivery and
    // the unknown afhalen are dropped, and eat_in comes before delivery although it was written
    // after it.
    const std::vector<std::pair<const char*, QStringList>> cases = {
        {" delivery,eat_in,delivery,afhalen", {kEatIn, kDelivery}},
        {"", {}},
        {"TAKE_AWAY, take_away ", {kTakeAway}},
        {",,,", {}},
    };
    for (const auto& [text, modes] : cases)
        EXPECT_EQ(BestelwijzeInstelling::leesWijzen(QString::fromLatin1(text)), modes) << text;
}

TEST(BestelwijzeInstelling, LoadingReadsTheStoredTextsOnce) {
    struct Case {
        const char* name;
        std::optional<QString> enabled;
        std::optional<QString> wijzen;
        bool aan;
        bool bekend;
        QStringList modes;
    };
    // Only "1" and "true" switch on here, while any stored enabled text, even "yes", makes the
    // setting bekend. A missing or unusable list of modes falls back to all modes rather than to
    // none.
    const std::vector<Case> cases = {
        {"never stored", std::nullopt, std::nullopt, false, false, allServiceModes()},
        {"on as 1", QStringLiteral("1"), QStringLiteral("take_away"), true, true, {kTakeAway}},
        {"on as true", QStringLiteral("true"), std::nullopt, true, true, allServiceModes()},
        {"anything else is off", QStringLiteral("yes"), QStringLiteral("onzin"), false, true,
         allServiceModes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case loads with bekend false, yet its second load below must still be ignored.
        // Whether a value was loaded can therefore not be read from bekend.
        const BestelwijzeInstellingWaarde loaded = BestelwijzeInstelling::laad({}, c.enabled, c.wijzen);
        EXPECT_EQ(loaded.aan, c.aan);
        EXPECT_EQ(loaded.bekend, c.bekend);
        EXPECT_EQ(loaded.wijzen, c.modes);
        // A second load reads nothing.
        EXPECT_EQ(BestelwijzeInstelling::laad(loaded, QStringLiteral("1"), QStringLiteral("delivery")),
                  loaded);
    }
}

TEST(BestelwijzeInstelling, NeverStoredPassesNothingOnUntilSwitched) {
    StoredSetting setting;
    setting.value = setting.loadedFresh();
    // No value means never stored, which differs from the empty text that stands for switched off
    // further down.
    EXPECT_EQ(BestelwijzeInstelling::alsLijst(setting.value), std::nullopt);
    EXPECT_EQ(BestelwijzeInstelling::voorExtraKassas(setting.value), std::nullopt);

    setting.apply(BestelwijzeInstelling::zet(setting.value, true));
    EXPECT_EQ(BestelwijzeInstelling::alsLijst(setting.value), QStringLiteral("eat_in,take_away,delivery"));
    EXPECT_EQ(BestelwijzeInstelling::voorExtraKassas(setting.value), true);
    EXPECT_EQ(setting.loadedFresh(), setting.value);

    setting.apply(BestelwijzeInstelling::zet(setting.value, false));
    // The optional must hold a text here. An empty QString is not equal to std::nullopt, so this
    // fails if off is reported as never stored.
    EXPECT_EQ(BestelwijzeInstelling::alsLijst(setting.value), QString());
    EXPECT_EQ(setting.loadedFresh(), setting.value);
}

TEST(BestelwijzeInstelling, SettingFromAReceivedListSwitchesAndKeepsTheModes) {
    StoredSetting setting;
    setting.value = setting.loadedFresh();

    const BestelwijzeWijziging takeAway =
        BestelwijzeInstelling::zetVanLijst(setting.value, QStringLiteral("take_away"));
    // List equality also checks the order of the rows, with the modes before the switch. The extra
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(takeAway.opslag,
              (QList<BestelwijzeOpslag>{{QStringLiteral("pos_service_mode_wijzen"), kTakeAway},
                                        {QStringLiteral("pos_service_mode_enabled"), "1"}}));
    setting.apply(takeAway);
    EXPECT_EQ(setting.value.aan, true);
    EXPECT_EQ(setting.value.wijzen, QStringList({kTakeAway}));
    EXPECT_EQ(BestelwijzeInstelling::alsLijst(setting.value), kTakeAway);
    EXPECT_EQ(setting.loadedFresh(), setting.value);

    // The same list again changes nothing and stores nothing.
    const BestelwijzeWijziging again =
        BestelwijzeInstelling::zetVanLijst(setting.value, QStringLiteral("take_away"));
    EXPECT_EQ(again.waarde, setting.value);
    EXPECT_TRUE(again.opslag.isEmpty());

    // An empty or unusable list switches off and keeps the last offered modes.
    for (const char* text : {"", "afhalen"}) {
        SCOPED_TRACE(text);
        // A new instance for each text makes both start from take_away switched on, so the second
        // does not build on the result of the first.
        StoredSetting other;
        other.apply(BestelwijzeInstelling::zetVanLijst(other.loadedFresh(), QStringLiteral("take_away")));
        other.apply(BestelwijzeInstelling::zetVanLijst(other.value, QString::fromLatin1(text)));
        EXPECT_EQ(other.value.aan, false);
        EXPECT_EQ(other.value.wijzen, QStringList({kTakeAway}));
        // The list reads as empty although wijzen still holds take_away, so the modes cannot be
        // recovered from the list while the setting is off.
        EXPECT_EQ(BestelwijzeInstelling::alsLijst(other.value), QString());
        EXPECT_EQ(other.loadedFresh(), other.value);
    }
}

TEST(BestelwijzeInstelling, OfferingModesNormalisesAndRefusesAnEmptyList) {
    const BestelwijzeInstellingWaarde start = BestelwijzeInstelling::laad({}, std::nullopt, std::nullopt);
    // The only text is no mode, so nothing is left after normalising. The whole change is refused:
    // the value stays equal and no row is written.
    const BestelwijzeWijziging none = BestelwijzeInstelling::zetWijzen(start, {QStringLiteral("afhalen")});
    EXPECT_EQ(none.waarde, start);
    EXPECT_TRUE(none.opslag.isEmpty());

    const BestelwijzeWijziging two = BestelwijzeInstelling::zetWijzen(start, {kDelivery, kEatIn, kDelivery});
    EXPECT_EQ(two.waarde.wijzen, QStringList({kEatIn, kDelivery}));
    // Choosing modes is enough to make the setting bekend, even though the switch was not touched
    // and only the row with the modes is written.
    EXPECT_TRUE(two.waarde.bekend);
    EXPECT_EQ(two.opslag, (QList<BestelwijzeOpslag>{{QStringLiteral("pos_service_mode_wijzen"),
                                                     QStringLiteral("eat_in,delivery")}}));
}

} // namespace service_mode_rules_test
