/*
 * Checks how the preferences of a location are written to and read from their row in
 * local_pos_presentation_prefs. The writes are table-driven: writeCases pairs a repository call
 * with the change it should make, and two tests replay that list, once on a filled row and once on
 * an empty table. The reading tests mostly put a row in place through the schema table or plain
 * SQL, past the repository, and then look at the snapshot it builds. Rows and snapshots are
 * largely compared as a whole, so a column that changes by accident fails the test too. Time comes
 * from a fixed clock wherever the stamp is checked exactly.
 */
#include "core/database/schema/device_local_tables.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace venquil;

namespace local_pos_presentation_prefs_repository_test {

using venquil::testing::TempAppDatabase;
using Row = schema::LocalPosPresentationPref;
using Repo = LocalPosPresentationPrefsRepository;

namespace {

const QString kLocation = QStringLiteral("loc-1");
// Differs from kWriteAt so that a row shows whether a write stamped it or left the old stamp
// alone.
const QDateTime kSeededAt = QDateTime::fromSecsSinceEpoch(1765000000, Qt::LocalTime);
const QDateTime kWriteAt = QDateTime::fromSecsSinceEpoch(1765790527, Qt::LocalTime);

// Reads the raw row past the repository, so a test sees the stored columns and not the
// repository's interpretation of them. It is empty when the location has no row.
std::optional<Row> rowOf(AppDatabase& d, const QString& locationId = kLocation) {
    return schema::localPosPresentationPrefsTable().selectOne(d.connection(), "WHERE location_id = ?",
                                                              locationId);
}

// Falls back to -1 when the query gives no value, which cannot be mistaken for an empty table.
qint64 rowCount(AppDatabase& d) {
    return d.connection()
        .queryScalar<qint64>("SELECT COUNT(*) FROM local_pos_presentation_prefs")
        .value_or(-1);
}

// A row with every column set, so that a write touching a column it should not shows up.
Row seededRow() {
    // Columns that a write case clears must start with a value here, otherwise clearing them would
    // prove nothing. The same goes for flags: those that a case turns off start as true.
    Row r;
    r.locationId = kLocation;
    r.posProductScreenCategoryMode = QStringLiteral("eigenSchermcategorieen");
    r.posProductTileVisualMode = QStringLiteral("imageOnly");
    r.pinElectronicProvider = QStringLiteral("ccv_its");
    r.pinMspTerminalId = QStringLiteral("msp-1");
    r.pinMspTerminalLabel = QStringLiteral("Toog");
    r.pinCcvItsConfigJson = QStringLiteral("{\"terminalIp\":\"10.0.0.5\"}");
    r.pinPaymentMethodProviderMapJson = QStringLiteral("{\"pin\":\"manual\"}");
    r.pinMspApp2AppPackage = QStringLiteral("com.example.pay");
    r.pinVivaTerminalId = QStringLiteral("viva-1");
    r.uiScalePercent = 110;
    r.uiThemeMode = QStringLiteral("dark");
    r.dagStartUur = 5;
    r.cashDrawerPrinterSlotId = QStringLiteral("slot-1");
    r.deviceType = QStringLiteral("kiosk");
    r.screensaverConfigJson = QStringLiteral("{\"enabled\":true}");
    r.klantendisplayResultaatSeconden = 15;
    r.buzzerMode = QStringLiteral("everyOrder");
    r.buzzerInputMode = QStringLiteral("text");
    r.tafelNaamVragen = true;
    r.buzzerRoleKeys = QStringLiteral("bar,keuken");
    r.kasbeheerModus = QStringLiteral("optioneel");
    r.factuurgegevensJson = QStringLiteral("{\"kvk\":\"123\"}");
    r.kdsForwardEnabled = true;
    r.kdsForwardHost = QStringLiteral("10.0.0.9");
    r.kdsForwardPort = 9200;
    r.kdsScreensJson = QStringLiteral("[]");
    r.giftCardsEnabled = true;
    r.giftCardValidityDays = 365;
    r.giftCardRedemptionScope = QStringLiteral("issued_location_only");
    r.autoReceiptPrint = true;
    r.posTableViewMode = QStringLiteral("plattegrond");
    r.posTableTileFields = QStringLiteral("plaatsen,duur");
    r.cachedCompanyName = QStringLiteral("Café de Hoek");
    r.cachedLocationName = QStringLiteral("Centrum");
    r.orderNumberStartValue = 100;
    // Starts as false on purpose for two cases: writing true is a change and writing false is not.
    r.uitverkochtTochVerkopen = false;
    r.klantdisplayReclameConfigJson = QStringLiteral("{\"paths\":[]}");
    r.updatedAt = kSeededAt;
    return r;
}

// One repository write and its expected effect. Both tests that use it build the expected row
// themselves, apply expectedChange to it and compare it with the stored row.
struct WriteCase {
    // Shown when a check fails, and also compared as text by the first-write test to skip one
    // case. Renaming "sold-out sales unchanged" means changing it there as well.
    const char* name;
    std::function<void(Repo&)> write;
    // Also applied to a row that holds nothing but its location, so it must assign the columns
    // outright and not build on seeded values.
    std::function<void(Row&)> expectedChange; // on the seeded row
    // When false, the write leaves updatedAt out: an existing row keeps its old stamp and a new
    // row gets the database's default.
    bool stampsUpdatedAt;
};

// A new entry here is picked up by both tests, so it has to hold on the seeded row as well as on a
// missing one. A write that changes nothing on the seeded row needs an exception in the
// first-write test.
std::vector<WriteCase> writeCases() {
    using W = ColumnWrite<QString>;
    return {
        {"presentation modes, PIN kept",
         [](Repo& r) {
             // Without a PIN argument the PIN columns must stay as they were, so the expected
             // change names just the two modes.
             r.upsertPresentationModes(kLocation, VenquilPosProductScreenCategoryMode::manualGridLayout,
                                       VenquilPosProductTileVisualMode::colorAndImage);
         },
         [](Row& e) {
             e.posProductScreenCategoryMode = QStringLiteral("manualGridLayout");
             e.posProductTileVisualMode = QStringLiteral("colorAndImage");
         },
         true},
        {"presentation modes, some PIN columns",
         [](Repo& r) {
             // Each PIN column has three possibilities: left alone by default, set to a value, or
             // cleared explicitly. Here one is set and two are cleared, and the others, such as
             // the seeded terminal "msp-1", must survive.
             PinColumnWrites pin;
             pin.electronicProvider = QStringLiteral("msp_app2app");
             pin.vivaTerminalId = W::cleared();
             pin.paymentMethodProviderMapJson = W::cleared();
             r.upsertPresentationModes(kLocation, VenquilPosProductScreenCategoryMode::omzetgroepen,
                                       VenquilPosProductTileVisualMode::colorOnly, pin);
         },
         [](Row& e) {
             e.posProductScreenCategoryMode = QStringLiteral("omzetgroepen");
             e.posProductTileVisualMode = QStringLiteral("colorOnly");
             e.pinElectronicProvider = QStringLiteral("msp_app2app");
             e.pinVivaTerminalId.reset();
             e.pinPaymentMethodProviderMapJson.reset();
         },
         true},
        {"buzzer, keys kept",
         [](Repo& r) {
             // An empty optional for the keys means keep, so the seeded "bar,keuken" is expected
             // to remain.
             r.upsertBuzzerSettings(kLocation, VenquilBuzzerInputMode::number,
                                    VenquilBuzzerMode::directSalesOnly, std::nullopt);
         },
         [](Row& e) {
             e.buzzerInputMode = QStringLiteral("number");
             e.buzzerMode = QStringLiteral("directSalesOnly");
         },
         true},
        {"buzzer, empty keys clear",
         [](Repo& r) {
             // A list that is present but empty means clear, and the column becomes null instead
             // of an empty text.
             r.upsertBuzzerSettings(kLocation, VenquilBuzzerInputMode::text, VenquilBuzzerMode::off,
                                    QStringList{});
         },
         [](Row& e) {
             e.buzzerInputMode = QStringLiteral("text");
             e.buzzerMode = QStringLiteral("off");
             e.buzzerRoleKeys.reset();
         },
         true},
        {"buzzer, two keys",
         [](Repo& r) {
             // The keys are joined with a comma in the order given. They are not sorted, so
             // "terras" stays before "bar".
             r.upsertBuzzerSettings(kLocation, VenquilBuzzerInputMode::text, VenquilBuzzerMode::everyOrder,
                                    QStringList{"terras", "bar"});
         },
         [](Row& e) {
             e.buzzerInputMode = QStringLiteral("text");
             e.buzzerMode = QStringLiteral("everyOrder");
             e.buzzerRoleKeys = QStringLiteral("terras,bar");
         },
         true},
        {"invoice details cleared", [](Repo& r) { r.upsertFactuurgegevens(kLocation, std::nullopt); },
         [](Row& e) { e.factuurgegevensJson.reset(); }, true},
        {"table name prompt", [](Repo& r) { r.upsertTafelNaamVragen(kLocation, false); },
         [](Row& e) { e.tafelNaamVragen = false; }, true},
        {"cash management",
         [](Repo& r) { r.upsertKasbeheerModus(kLocation, VenquilKasbeheerModus::verplicht); },
         [](Row& e) { e.kasbeheerModus = QStringLiteral("verplicht"); }, false},
        {"sold-out sales changed", [](Repo& r) { r.upsertUitverkochtTochVerkopen(kLocation, true); },
         [](Row& e) { e.uitverkochtTochVerkopen = true; }, true},
        {"sold-out sales unchanged", [](Repo& r) { r.upsertUitverkochtTochVerkopen(kLocation, false); },
         [](Row&) {}, false},
        {"customer display seconds", [](Repo& r) { r.upsertKlantendisplayResultaatSeconden(kLocation, 30); },
         [](Row& e) { e.klantendisplayResultaatSeconden = 30; }, false},
        {"theme", [](Repo& r) { r.upsertThemeMode(kLocation, QStringLiteral("light")); },
         [](Row& e) { e.uiThemeMode = QStringLiteral("light"); }, true},
        {"auto receipt", [](Repo& r) { r.upsertAutoReceiptPrint(kLocation, false); },
         [](Row& e) { e.autoReceiptPrint = false; }, true},
        {"advertising cleared", [](Repo& r) { r.upsertKlantdisplayReclameConfig(kLocation, std::nullopt); },
         [](Row& e) { e.klantdisplayReclameConfigJson.reset(); }, true},
        {"screensaver", [](Repo& r) { r.upsertScreensaverConfig(kLocation, QStringLiteral("{}")); },
         [](Row& e) { e.screensaverConfigJson = QStringLiteral("{}"); }, true},
        {"gift cards, nulls clear",
         [](Repo& r) { r.upsertGiftCardsSettings(kLocation, std::nullopt, 90, std::nullopt); },
         [](Row& e) {
             // Here an empty optional clears the column, the opposite of the buzzer keys, where it
             // means keep. A caller that wants to change one gift card value must therefore pass
             // the other two along.
             e.giftCardRedemptionScope.reset();
             e.giftCardValidityDays = 90;
             e.giftCardsEnabled.reset();
         },
         true},
        {"tile fields, empty list", [](Repo& r) { r.upsertTableTileFields(kLocation, {}); },
         [](Row& e) { e.posTableTileFields = QString(); }, true},
        {"tile fields",
         [](Repo& r) {
             // The names are stored in the order given. An empty list, as in the case above, is
             // stored as an empty text and not as null, so choosing no fields stays distinct from
             // never having chosen.
             r.upsertTableTileFields(kLocation, {PosTableTileField::rekening, PosTableTileField::saldo});
         },
         [](Row& e) { e.posTableTileFields = QStringLiteral("rekening,saldo"); }, true},
        {"table view", [](Repo& r) { r.upsertTableViewMode(kLocation, VenquilPosTableViewMode::tegels); },
         [](Row& e) { e.posTableViewMode = QStringLiteral("tegels"); }, true},
        {"order number start", [](Repo& r) { r.upsertOrderNumberStartValue(kLocation, 1); },
         [](Row& e) { e.orderNumberStartValue = 1; }, true},
        {"day start", [](Repo& r) { r.upsertDagStartUur(kLocation, 0); }, [](Row& e) { e.dagStartUur = 0; },
         true},
        {"drawer slot cleared", [](Repo& r) { r.upsertCashDrawerPrinterSlotId(kLocation, std::nullopt); },
         [](Row& e) { e.cashDrawerPrinterSlotId.reset(); }, true},
        {"device type", [](Repo& r) { r.upsertDeviceType(kLocation, QStringLiteral("kds")); },
         [](Row& e) { e.deviceType = QStringLiteral("kds"); }, true},
        {"kitchen screens",
         [](Repo& r) { r.upsertKdsSchermen(kLocation, QStringLiteral("[{\"key\":\"k1\"}]")); },
         [](Row& e) { e.kdsScreensJson = QStringLiteral("[{\"key\":\"k1\"}]"); }, false},
        {"kitchen forward, host trimmed",
         [](Repo& r) { r.upsertKdsForward(kLocation, false, QStringLiteral("  kds.local \t"), 9300); },
         [](Row& e) {
             // The host loses its spaces and tab on both sides. Host and port are stored even
             // though forwarding is switched off in the same call.
             e.kdsForwardEnabled = false;
             e.kdsForwardHost = QStringLiteral("kds.local");
             e.kdsForwardPort = 9300;
         },
         true},
        {"cached names, company cleared",
         [](Repo& r) { r.upsertCachedLocationInfo(kLocation, std::nullopt, QStringLiteral("Noord")); },
         [](Row& e) {
             // Both names are written on each call, so an empty optional clears the company
             // instead of keeping the seeded one.
             e.cachedCompanyName.reset();
             e.cachedLocationName = QStringLiteral("Noord");
         },
         true},
    };
}

} // namespace

TEST(LocalPosPresentationPrefsRepository, FreshDatabaseHasNothingSet) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        Repo repo(d);
        EXPECT_EQ(rowCount(d), 0);
        // A location without a row reads as a default snapshot, so callers need no separate check
        // for a missing row.
        EXPECT_EQ(repo.loadForLocation(kLocation), PresentationPrefsSnapshot{});
        // Not set is kept apart from false here, a difference that the write of this same column
        // relies on.
        EXPECT_EQ(repo.loadUitverkochtTochVerkopen(kLocation), std::nullopt);
        EXPECT_EQ(repo.loadFactuurgegevensJson(kLocation), std::nullopt);
        EXPECT_EQ(repo.loadKlantdisplayReclameConfig(kLocation), std::nullopt);
        EXPECT_EQ(repo.loadThemeMode(kLocation), std::nullopt);
        // Unlike the loads above, this one fills in values itself: without a row it reports
        // forwarding off, an empty host and port 9100.
        EXPECT_EQ(repo.readKdsForward(kLocation), (KdsForwardValues{false, QString(), 9100, QString()}));
        // A cleared value on a location without a row creates no row.
        repo.upsertUitverkochtTochVerkopen(kLocation, std::nullopt);
        // Covers the loads above as well: reading a location must not create its row.
        EXPECT_EQ(rowCount(d), 0);
    });
}

TEST(LocalPosPresentationPrefsRepository, EachWriteSetsOnlyItsColumns) {
    for (const auto& c : writeCases()) {
        // Each case gets its own database, so no case can lean on what an earlier one wrote.
        TempAppDatabase temp;
        FixedClock clock(kWriteAt);
        temp.run([&](AppDatabase& d) {
            // Inserted through the schema table so that the row carries kSeededAt. Going through
            // the repository would stamp it with the fixed clock.
            schema::localPosPresentationPrefsTable().insert(d.connection(), seededRow());
            Repo repo(d, clock);
            c.write(repo);
            // Starts from a fresh copy of the seeded row, so every column the case does not
            // mention is expected to be unchanged.
            Row expected = seededRow();
            c.expectedChange(expected);
            if (c.stampsUpdatedAt)
                expected.updatedAt = kWriteAt;
            // Compares all columns at once. The text after it is built just when the check fails,
            // and prints the stored row to show which column differs.
            EXPECT_EQ(rowOf(d), expected)
                << c.name << "\n"
                << schema::localPosPresentationPrefsTable().toText(*rowOf(d)).toStdString();
            // An upsert has to update the existing row; a second row for the location would go
            // unnoticed by the comparison above.
            EXPECT_EQ(rowCount(d), 1) << c.name;
        });
    }
}

TEST(LocalPosPresentationPrefsRepository, FirstWriteCreatesTheRowWithOnlyItsColumns) {
    for (const auto& c : writeCases()) {
        if (std::string(c.name) == "sold-out sales unchanged")
            continue; // on a missing row false is a change; see SoldOutSalesWritesOnlyChanges
        TempAppDatabase temp;
        FixedClock clock(kWriteAt);
        temp.run([&](AppDatabase& d) {
            // Taken before the write as a lower bound for a stamp made by the database, which does
            // not follow the fixed clock.
            const qint64 before = QDateTime::currentSecsSinceEpoch();
            Repo repo(d, clock);
            c.write(repo);
            const auto row = rowOf(d);
            // A failure here leaves the lambda alone, so the loop still goes on with the next
            // case. The lines below need the row to be there.
            ASSERT_TRUE(row.has_value()) << c.name;
            // Starts with nothing but defaults, so the test also fails when a first write fills in
            // columns that it was not asked to set.
            Row expected;
            expected.locationId = kLocation;
            c.expectedChange(expected);
            // For an unstamped write the stored time is copied into the expected row, which takes
            // it out of the comparison. It is checked on its own below.
            expected.updatedAt = c.stampsUpdatedAt ? kWriteAt : row->updatedAt;
            EXPECT_EQ(*row, expected) << c.name << "\n"
                                      << schema::localPosPresentationPrefsTable().toText(*row).toStdString();
            if (!c.stampsUpdatedAt) {
                EXPECT_GE(row->updatedAt.toSecsSinceEpoch(), before) << c.name; // the database's default
            }
        });
    }
}

TEST(LocalPosPresentationPrefsRepository, SoldOutSalesWritesOnlyChanges) {
    TempAppDatabase temp;
    FixedClock clock(kWriteAt);
    temp.run([&](AppDatabase& d) {
        Repo repo(d, clock);
        // On a missing row the stored value is not set, so false is a change: the row is created
        // and stamped.
        repo.upsertUitverkochtTochVerkopen(kLocation, false);
        EXPECT_EQ(repo.loadUitverkochtTochVerkopen(kLocation), false);
        EXPECT_EQ(rowOf(d)->updatedAt, kWriteAt);
        // The repository follows this same clock, so from here on any write that stamps would show
        // kWriteAt plus 60 seconds.
        clock.advanceSeconds(60);
        repo.upsertUitverkochtTochVerkopen(kLocation, false);
        // Writing the same false again must leave the row alone, which shows in the old stamp.
        EXPECT_EQ(rowOf(d)->updatedAt, kWriteAt);
        repo.upsertUitverkochtTochVerkopen(kLocation, true);
        EXPECT_EQ(repo.loadUitverkochtTochVerkopen(kLocation), true);
        // A real change does stamp, with the moved clock. Together with the check before it, this
        // shows that the unchanged stamp came from skipping the write and not from a clock that
        // stood still.
        EXPECT_EQ(rowOf(d)->updatedAt, kWriteAt.addSecs(60));
    });
}

TEST(LocalPosPresentationPrefsRepository, OneRowPerLocation) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        Repo repo(d);
        repo.upsertThemeMode(kLocation, QStringLiteral("dark"));
        repo.upsertDeviceType(kLocation, QStringLiteral("kds"));
        // A write for another location in between must not disturb the first one, whose next write
        // has to find its own row again.
        repo.upsertThemeMode(QStringLiteral("loc-2"), QStringLiteral("light"));
        repo.upsertDagStartUur(kLocation, 4);
        // Four writes for two locations leave two rows.
        EXPECT_EQ(rowCount(d), 2);
        EXPECT_EQ(repo.loadThemeMode(kLocation), "dark");
        EXPECT_EQ(repo.loadThemeMode(QStringLiteral("loc-2")), "light");
        EXPECT_EQ(repo.loadForLocation(kLocation).deviceType, "kds");
        EXPECT_EQ(repo.loadForLocation(kLocation).dagStartUur, 4);
        // The device type was set for the first location alone and must not show up in the second.
        EXPECT_EQ(repo.loadForLocation(QStringLiteral("loc-2")).deviceType, std::nullopt);
    });
}

// Reads texts that the enum-typed writes would not produce, such as stray spaces, other capitals
// and unknown names.
TEST(LocalPosPresentationPrefsRepository, ReadsStoredTexts) {
    struct Case {
        const char* name;
        std::function<void(Row&)> stored;
        // Applied to a default snapshot, so an empty body means that the stored text must read as
        // not set.
        std::function<void(PresentationPrefsSnapshot&)> expected;
    };
    // How strict reading is depends on the column. Buzzer and product screen modes are trimmed but
    // must match in capitals, while the table view mode may not even have a leading space. Cash
    // management ignores both, and unknown text there becomes uit instead of not set.
    const std::vector<Case> cases = {
        {"modes trimmed, exact names",
         [](Row& r) {
             // Of these four texts two are usable: the spaces and the tab are trimmed away, but
             // "Text" has the wrong capital and the last one is blank.
             r.buzzerMode = QStringLiteral(" everyOrder ");
             r.buzzerInputMode = QStringLiteral("Text");
             r.posProductScreenCategoryMode = QStringLiteral("\teigenSchermcategorieenOvernemen");
             r.posProductTileVisualMode = QStringLiteral("   ");
         },
         [](PresentationPrefsSnapshot& s) {
             s.buzzerMode = VenquilBuzzerMode::everyOrder;
             s.categoryMode = VenquilPosProductScreenCategoryMode::eigenSchermcategorieenOvernemen;
         }},
        {"capitalised buzzer mode is not set", [](Row& r) { r.buzzerMode = QStringLiteral("EveryOrder"); },
         [](PresentationPrefsSnapshot&) {}},
        {"role keys cleaned", [](Row& r) { r.buzzerRoleKeys = QStringLiteral(" bar , ,keuken,bar,"); },
         [](PresentationPrefsSnapshot& s) {
             // Parts are trimmed and blank ones dropped, but order and duplicates stay, so "bar"
             // appears twice. When no part is left, as with a lone comma, the result is not set
             // instead of an empty list.
             s.buzzerRoleKeys = QStringList{"bar", "keuken", "bar"};
         }},
        {"blank role keys", [](Row& r) { r.buzzerRoleKeys = QStringLiteral("  "); },
         [](PresentationPrefsSnapshot&) {}},
        {"lone comma", [](Row& r) { r.buzzerRoleKeys = QStringLiteral(","); },
         [](PresentationPrefsSnapshot&) {}},
        {"table view exact only", [](Row& r) { r.posTableViewMode = QStringLiteral(" tegels"); },
         [](PresentationPrefsSnapshot&) {}},
        {"table view", [](Row& r) { r.posTableViewMode = QStringLiteral("plattegrond"); },
         [](PresentationPrefsSnapshot& s) { s.tableViewMode = VenquilPosTableViewMode::plattegrond; }},
        {"empty tile fields", [](Row& r) { r.posTableTileFields = QString(); },
         [](PresentationPrefsSnapshot& s) { s.tableTileFields = std::vector<PosTableTileField>{}; }},
        {"cash management leniently", [](Row& r) { r.kasbeheerModus = QStringLiteral(" VERPLICHT"); },
         [](PresentationPrefsSnapshot& s) { s.kasbeheerModus = VenquilKasbeheerModus::verplicht; }},
        {"unknown cash management", [](Row& r) { r.kasbeheerModus = QStringLiteral("??"); },
         [](PresentationPrefsSnapshot& s) { s.kasbeheerModus = VenquilKasbeheerModus::uit; }},
        {"flags and numbers",
         [](Row& r) {
             r.tafelNaamVragen = false;
             r.giftCardsEnabled = true;
             r.orderNumberStartValue = 7;
         },
         [](PresentationPrefsSnapshot& s) {
             // A stored false must come through as a set value and not be taken for a missing one.
             s.tafelNaamVragen = false;
             s.giftCardsEnabled = true;
             s.orderNumberStartValue = 7;
         }},
    };
    for (const auto& c : cases) {
        TempAppDatabase temp;
        temp.run([&](AppDatabase& d) {
            Row row;
            row.locationId = kLocation;
            row.updatedAt = kSeededAt;
            c.stored(row);
            // Goes past the repository, whose typed writes would not accept these texts.
            schema::localPosPresentationPrefsTable().insert(d.connection(), row);
            PresentationPrefsSnapshot expected;
            c.expected(expected);
            EXPECT_EQ(Repo(d).loadForLocation(kLocation), expected) << c.name;
        });
    }
}

TEST(LocalPosPresentationPrefsRepository, NonZeroFlagsReadAsTrue) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        // Older files may lack the 0/1 check on added columns.
        d.connection().exec("DROP TABLE local_pos_presentation_prefs");
        // Builds on the schema's own statement, so the table keeps its present columns and loses
        // nothing but the check on flags.
        std::string create = schema::localPosPresentationPrefsTable().createTableSql();
        // The replacement makes the condition true for any value. Searching from the start each
        // time still ends, because the new text does not contain the old one. The 10 is the length
        // of the text sought, including its leading space, and has to change along with it.
        for (std::size_t at = create.find(" IN (0, 1)"); at != std::string::npos;
             at = create.find(" IN (0, 1)"))
            create.replace(at, 10, " IS NOT NULL OR 1");
        d.connection().exec(create);
        // The values 2 and 5 are stored as they are; the normal table would refuse them. Both must
        // read as true, so a comparison with 1 would not do.
        d.connection().execute("INSERT INTO local_pos_presentation_prefs (location_id, tafel_naam_vragen, "
                               "kds_forward_enabled) VALUES (?, 2, 5)",
                               kLocation);
        Repo repo(d);
        EXPECT_EQ(repo.loadForLocation(kLocation).tafelNaamVragen, true);
        EXPECT_TRUE(repo.readKdsForward(kLocation).enabled);
    });
}

TEST(LocalPosPresentationPrefsRepository, ClearedPinValuesStayClearedAfterRestart) {
    TempAppDatabase temp;
    // Declared outside the database blocks because the second write starts from the preferences of
    // the first.
    VenquilPinIntegrationPrefs prefs;
    prefs = prefs
                .copyWith({.electronicProviderCode = QStringLiteral("ccv_its"),
                           .vivaTerminalId = QStringLiteral("viva-1")})
                .withProviderOverride("pin", QStringLiteral("manual"));
    temp.run([&](AppDatabase& d) {
        // Stores the PIN preferences in full, so the Viva terminal and the override really are in
        // the row before they are taken away.
        Repo(d).upsertPresentationModes(kLocation, VenquilPosProductScreenCategoryMode::omzetgroepen,
                                        VenquilPosProductTileVisualMode::colorOnly,
                                        PinColumnWrites::storeAll(prefs));
    });
    // The operator removes the Viva terminal and the only override.
    prefs = prefs.copyWith({.clearVivaTerminal = true}).withProviderOverride("pin", std::nullopt);
    // The removed values are now simply absent from the preferences. storeAll has to turn that
    // into clearing the columns; treating absent as left alone would keep "viva-1" in the row.
    temp.run([&](AppDatabase& d) {
        Repo(d).upsertPresentationModes(kLocation, VenquilPosProductScreenCategoryMode::omzetgroepen,
                                        VenquilPosProductTileVisualMode::colorOnly,
                                        PinColumnWrites::storeAll(prefs));
    });
    // Opens the database anew, so what follows is read from what was stored and not from anything
    // kept in memory.
    temp.reopen();
    const auto snapshot = temp.run([](AppDatabase& d) { return Repo(d).loadForLocation(kLocation); });
    // The provider was not touched by the removal and shows that the second write did not wipe all
    // PIN columns.
    EXPECT_EQ(snapshot.pinElectronicProvider, "ccv_its");
    EXPECT_EQ(snapshot.pinVivaTerminalId, std::nullopt);
    // With its last override gone the map reads as not set, not as an empty JSON object.
    EXPECT_EQ(snapshot.pinPaymentMethodProviderMapJson, std::nullopt);
}

} // namespace local_pos_presentation_prefs_repository_test
