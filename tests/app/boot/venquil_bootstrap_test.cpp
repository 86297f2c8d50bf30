/*
 * Boots the register against a temporary database, a fake registration store and a fake shell
 * holder, and checks which phase it ends in and what it passed on. The holder factory writes the
 * ids, settings and names it receives into a shared record, which the tests read afterwards. A
 * boot has two parts: the run itself, which ends in the form, the shell or a failure, and
 * background work such as the portal's answer. Both have to be awaited before stored values are
 * compared. Restarts are played by building another bootstrap on the same database and store.
 */
#include "app/boot/onboarding_view_model.h"
#include "app/boot/shell_placeholder_view_model.h"
#include "app/boot/venquil_bootstrap.h"
#include "boot_fakes.h"
#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "services/printing/print_event_publisher.h"
#include "support/fake_customer_api.h"
#include "support/temp_database.h"

#include <QCoroTask>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace venquil;

namespace venquil_bootstrap_test {

using namespace venquil::boot_testing;
using venquil::testing::FakeCustomerApi;
using venquil::testing::TempAppDatabase;

namespace {

// Has the form of a portal tenant, and so makes the boot ask the portal when it has an address.
// "tenant-1" and "lokaal-code-7" below count as local.
const QString kCloudTenant = QStringLiteral("3f2c1d9e-6b7a-4c58-9e21-0a4b5c6d7e8f");
const QString kLocation = QStringLiteral("loc-centrum");

// A finished registration with device id and install code, but without names, label or register
// number. Tests that depend on those set them themselves.
DeviceRegistration completed(std::optional<QString> tenantId = kCloudTenant,
                             std::optional<QString> locationId = kLocation) {
    DeviceRegistration r;
    r.tenantId = std::move(tenantId);
    r.locationId = std::move(locationId);
    r.deviceId = QStringLiteral("device-7");
    r.deviceCode = QStringLiteral("code-7");
    r.onboardingCompleted = true;
    return r;
}

class BootstrapTest : public ::testing::Test {
protected:
    // Several tests count log lines, so lines from an earlier test have to be gone.
    void SetUp() override { PilotDiag::clearForTests(); }

    // The factory gets the record that is current at this moment. A test that wants fresh counts
    // therefore has to replace record before calling makeBoot(), not after. Without a customer API
    // address the portal is left alone and the time-out plays no part.
    std::unique_ptr<VenquilBootstrap> makeBoot(HolderBehaviour behaviour = {},
                                               std::optional<QString> customerApi = std::nullopt,
                                               int timeoutMs = 3000) {
        VenquilBootstrapOptions options;
        options.holderFactory = fakeHolderFactory(record, behaviour);
        options.customerApiBaseUrl = std::move(customerApi);
        options.locationSettingsTimeoutMs = timeoutMs;
        return std::make_unique<VenquilBootstrap>(db.database(), printEvents, registrations,
                                                  std::move(options));
    }
    // One boot run and everything it started in the background.
    void boot(VenquilBootstrap& bootstrap) {
        QCoro::waitFor(bootstrap.bootstrap());
        // What the portal sends is stored after the shell is already showing. Without this second
        // wait a test could read the settings too early.
        QCoro::waitFor(bootstrap.waitForBackgroundWork());
    }
    PresentationPrefsSnapshot prefs(const QString& locationId = kLocation) {
        return db.run([locationId](AppDatabase& d) {
            return LocalPosPresentationPrefsRepository(d).loadForLocation(locationId);
        });
    }

    // The bootstraps are locals of the tests, so they are gone before the database, publisher and
    // store they were given.
    TempAppDatabase db;
    PrintEventPublisher printEvents;
    FakeRegistrationStore registrations;
    std::shared_ptr<HolderRecord> record = std::make_shared<HolderRecord>();
};

} // namespace

TEST_F(BootstrapTest, FirstStartShowsTheFormAndStoresTheInstallCode) {
    auto bootstrap = makeBoot();
    // Building the object starts nothing; the phase stays "loading" until bootstrap() runs.
    EXPECT_EQ(bootstrap->phase(), QStringLiteral("loading"));
    boot(*bootstrap);

    EXPECT_EQ(bootstrap->phase(), QStringLiteral("onboarding"));
    EXPECT_TRUE(bootstrap->failureText().isEmpty());
    // No holder is built as long as the registration is unfinished.
    EXPECT_EQ(record->built, 0);
    EXPECT_EQ(bootstrap->shellPage(), nullptr);
    ASSERT_TRUE(registrations.installCode);
    // The install code is kept in two places: under its own entry and as the device code of the
    // registration.
    EXPECT_EQ(registrations.registration.deviceCode, registrations.installCode);

    // A later start keeps the same code.
    const QString code = *registrations.installCode;
    // Another bootstrap on the same store stands for a restart. The code is found there, so the
    // number of writes stays at 1.
    auto again = makeBoot();
    boot(*again);
    EXPECT_EQ(registrations.installCode, code);
    EXPECT_EQ(registrations.installCodeWrites, 1);
}

TEST_F(BootstrapTest, StoringTheInstallCodeInTheRegistrationMayFail) {
    registrations.failSave = true;
    registrations.registration = completed();
    // Without a device code the boot has to add it to the registration, and that save fails. It
    // costs one log line, not the start.
    registrations.registration.deviceCode.reset();
    auto bootstrap = makeBoot();
    boot(*bootstrap);
    EXPECT_EQ(bootstrap->phase(), QStringLiteral("shell"));
    EXPECT_EQ(loggedLines(QStringLiteral("[boot] installatiecode niet in registratie opgeslagen")).size(), 1);
}

TEST_F(BootstrapTest, CompletedRegistrationEntersTheShellWithItsIdentity) {
    // An empty device stands for the install code that the boot creates itself, which is not known
    // until the boot has run.
    struct Case {
        const char* name;
        DeviceRegistration registration;
        QString tenant, location, device;
    };
    // Only the completed flag is set, so tenant and location have to come from the fallbacks
    // "tenant-1" and "loc-1".
    DeviceRegistration bare;
    bare.onboardingCompleted = true;
    DeviceRegistration codeOnly = bare;
    codeOnly.deviceCode = QStringLiteral("code-9");
    DeviceRegistration full = completed(QStringLiteral("tenant-9"), QStringLiteral("loc-9"));
    full.deviceLabel = QStringLiteral("Bar");
    const std::vector<Case> cases = {
        {"nothing stored", bare, "tenant-1", "loc-1", ""},
        {"install code only", codeOnly, "tenant-1", "loc-1", "code-9"},
        {"full", full, "tenant-9", "loc-9", "device-7"},
    };
    for (const Case& c : cases) {
        // Record and store are renewed for each case; otherwise the build count and the install
        // code of the previous one would carry over.
        record = std::make_shared<HolderRecord>();
        registrations = FakeRegistrationStore();
        registrations.registration = c.registration;
        auto bootstrap = makeBoot();
        QSignalSpy phase(bootstrap.get(), &VenquilBootstrap::phaseChanged);
        boot(*bootstrap);

        EXPECT_EQ(bootstrap->phase(), QStringLiteral("shell")) << c.name;
        EXPECT_EQ(record->built, 1) << c.name;
        EXPECT_EQ(record->tenantId, c.tenant) << c.name;
        EXPECT_EQ(record->locationId, c.location) << c.name;
        // Without device id the install code (created by this boot for the bare registration) is used.
        EXPECT_EQ(record->deviceId, c.device.isEmpty() ? *registrations.installCode : c.device) << c.name;
        EXPECT_EQ(record->deviceLabel, c.registration.deviceLabel) << c.name;
        EXPECT_NE(bootstrap->holder(), nullptr) << c.name;
        ASSERT_NE(bootstrap->shellPage(), nullptr) << c.name;
        // A holder without the full dependencies keeps the placeholder page: no sales session.
        EXPECT_EQ(bootstrap->salesSession(), nullptr) << c.name;
        EXPECT_EQ(record->giftCards, BootGiftCardSettings{}) << c.name; // nothing stored: in use
        EXPECT_EQ(phase.count(), 1) << c.name;                          // loading → shell

        // The shell is final: another run builds nothing.
        boot(*bootstrap);
        EXPECT_EQ(record->built, 1) << c.name;
    }

    // Without device id and device code (the install code could not be stored into it) the register runs as
    // "device-main".
    record = std::make_shared<HolderRecord>();
    registrations = FakeRegistrationStore();
    registrations.failSave = true;
    registrations.registration = bare;
    auto bootstrap = makeBoot();
    boot(*bootstrap);
    EXPECT_EQ(record->deviceId, QStringLiteral("device-main"));
}

TEST_F(BootstrapTest, FailureTextIsCutAndNothingHalfBuiltKeepsRunning) {
    struct Case {
        int length;
        QString shown;
    };
    // Up to 420 characters are shown whole. From 421 on the text is cut to 417 characters and an
    // ellipsis, so 418 are left.
    const QString long421 = QString(421, QLatin1Char('x'));
    const std::vector<Case> cases = {{420, QString(420, QLatin1Char('x'))},
                                     {421, long421.left(417) + QStringLiteral("…")}};
    for (const Case& c : cases) {
        registrations.registration = completed();
        VenquilBootstrapOptions options;
        const QString message(c.length, QLatin1Char('x'));
        // The return type has to be written out, because a lambda that only throws would be
        // deduced to return void.
        options.holderFactory = [message](AppDatabase&, const QString&, const std::optional<QString>&,
                                          const QString&, const QString&,
                                          PrintEventPublisher&) -> std::unique_ptr<BootShellHolder> {
            throw std::runtime_error(message.toStdString());
        };
        VenquilBootstrap bootstrap(db.database(), printEvents, registrations, std::move(options));
        boot(bootstrap);
        EXPECT_EQ(bootstrap.failureText(), c.shown) << c.length;
        EXPECT_EQ(bootstrap.holder(), nullptr);
        EXPECT_NE(bootstrap.phase(), QStringLiteral("shell"));
    }
    // One line for each round of the loop. This count has to be taken before the next boot, which
    // fails as well.
    EXPECT_EQ(loggedLines(QStringLiteral("[boot] starten mislukt: ")).size(), 2);

    // The holder was built, but the transition failed: it is torn down, not left running.
    auto bootstrap = makeBoot(HolderBehaviour{.failStartValues = true});
    boot(*bootstrap);
    EXPECT_EQ(bootstrap->failureText(), QStringLiteral("instellingen publiceren mislukt"));
    EXPECT_EQ(record->built, 1);
    EXPECT_EQ(record->destroyed, 1);
    EXPECT_EQ(bootstrap->holder(), nullptr);
    EXPECT_EQ(bootstrap->shellPage(), nullptr);
    EXPECT_EQ(VenquilBootstrap::failureMessage(),
              QStringLiteral("Kon de app niet starten. Herstart de kassa of neem contact op met support."));
}

TEST_F(BootstrapTest, RegisterNumberIsWrittenOnlyWhenItDiffers) {
    // The clock stands in the past, so a write by the boot gives a later updated_at. Even writing
    // the same number again would show in that column.
    FixedClock earlier(QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC));
    db.run([&](AppDatabase& d) {
        DeviceReceiptSequenceRepository(d, earlier).configureDeviceNumber(3, kLocation);
    });
    const auto stored = [&] {
        // Number and time of change are read together: the number shows what is stored, the time
        // whether it was written.
        return db.run([](AppDatabase& d) {
            auto number = d.connection().queryScalar<qint64>(
                "SELECT \"device_number\" FROM \"device_receipt_sequences\" WHERE \"location_id\" = ?",
                kLocation);
            auto updated =
                d.connection().queryScalar<QString>("SELECT CAST(\"updated_at\" AS TEXT) FROM "
                                                    "\"device_receipt_sequences\" WHERE \"location_id\" = ?",
                                                    kLocation);
            return std::make_pair(number, updated);
        });
    };
    const auto before = stored();

    struct Case {
        std::optional<int> kassanummer;
        qint64 expected;
        bool written;
    };
    // Starting from a stored 3, no number and 3 itself leave the row alone, while 5 is written.
    // That case has to come last, because it changes the row with which the others are compared.
    for (const Case& c : {Case{std::nullopt, 3, false}, Case{3, 3, false}, Case{5, 5, true}}) {
        record = std::make_shared<HolderRecord>();
        registrations.registration = completed();
        registrations.registration.kassanummer = c.kassanummer;
        auto bootstrap = makeBoot();
        boot(*bootstrap);
        const auto after = stored();
        EXPECT_EQ(after.first, c.expected);
        EXPECT_EQ(after.second != before.second, c.written);
        // The page shows the stored number: in the first case the registration has none and the
        // page still says 3.
        EXPECT_EQ(bootstrap->shellPage()->registerNumber(), c.expected);
    }
}

TEST_F(BootstrapTest, StoredValuesShapeTheShell) {
    struct Case {
        std::optional<QString> theme;
        bool dark;
    };
    // Spaces and capitals do not matter, so "  DaRk \n" is dark. No value or any other word, such
    // as "donker", is not dark.
    const std::vector<Case> cases = {{std::nullopt, false},
                                     {QStringLiteral("dark"), true},
                                     {QStringLiteral("  DaRk \n"), true},
                                     {QStringLiteral("light"), false},
                                     {QStringLiteral("donker"), false}};
    for (const Case& c : cases) {
        EXPECT_EQ(VenquilBootstrap::themeModeFromText(c.theme) == VenquilThemeMode::dark, c.dark);
    }

    // Stored before the boot and under kLocation, the location that completed() uses, because the
    // boot reads the settings of its own location.
    db.run([](AppDatabase& d) {
        LocalPosPresentationPrefsRepository prefs(d);
        prefs.upsertThemeMode(kLocation, QStringLiteral(" Dark "));
        prefs.upsertGiftCardsSettings(kLocation, QStringLiteral("location"), 365, false);
        prefs.upsertCachedLocationInfo(kLocation, QStringLiteral("Cache BV"),
                                       QStringLiteral("Cache-vestiging"));
        prefs.upsertDagStartUur(kLocation, 4);
        prefs.upsertTableViewMode(kLocation, VenquilPosTableViewMode::plattegrond);
    });
    registrations.registration = completed();
    registrations.registration.companyName = QStringLiteral("  Brasserie Noord ");
    // A name of only spaces has to count as missing, otherwise the cached name would not be used.
    registrations.registration.locationName = QStringLiteral("   ");
    auto bootstrap = makeBoot();
    QSignalSpy dark(bootstrap.get(), &VenquilBootstrap::darkThemeChanged);
    boot(*bootstrap);

    EXPECT_TRUE(bootstrap->darkTheme());
    // The theme changes once, from light to dark, although the settings pass through several
    // steps.
    EXPECT_EQ(dark.count(), 1);
    // The registration's name wins; a blank one falls back to the cached name.
    EXPECT_EQ(bootstrap->companyName(), QStringLiteral("Brasserie Noord"));
    EXPECT_EQ(bootstrap->locationName(), QStringLiteral("Cache-vestiging"));
    EXPECT_EQ(bootstrap->shellPage()->businessName(), QStringLiteral("Brasserie Noord"));
    // The same three values as stored above, in another order: enabled, days, scope.
    EXPECT_EQ(record->giftCards, (BootGiftCardSettings{false, 365, QStringLiteral("location")}));
    ASSERT_TRUE(record->startValues);
    EXPECT_EQ(record->startValues->themeMode, VenquilThemeMode::dark);
    EXPECT_EQ(record->startValues->localSettings.dagStartUur, 4);
    EXPECT_EQ(record->startValues->localSettings.posTableViewMode, VenquilPosTableViewMode::plattegrond);
    EXPECT_EQ(record->startValues->localSettings.posProductTileVisualMode, std::nullopt); // not stored
    EXPECT_FALSE(record->startValues->firstStart);
    ASSERT_TRUE(bootstrap->localSettingsPatch());
    // The patch the boot keeps and the one the holder received have to be equal, so that both
    // start from the same settings.
    EXPECT_EQ(*bootstrap->localSettingsPatch(), record->startValues->localSettings);
}

TEST_F(BootstrapTest, PrinterBackupIsRestoredOnlyWhenTheDeviceHasNoRouting) {
    const QString backup =
        QStringLiteral(R"({"v":2,"printers":[{"id":"bar","label":"Bar","host":"127.0.0.1","port":9100}],)"
                       R"("receiptPrinterId":"bar","printCategoryToPrinterIds":{}})");
    // Reads the row again at every call; without a row the optional is empty.
    const auto routing = [&] {
        return db.run([](AppDatabase& d) { return PrintRoutingSettingsRepository(d).load(); });
    };

    // No row: a new one with the backup, then the repair derives this device's targets from it.
    registrations.registration = completed();
    // The fake holder plays the portal here: it reports that there is a sync and hands out the
    // backup when asked.
    auto bootstrap = makeBoot(HolderBehaviour{.portalSync = true, .printerBackup = backup});
    boot(*bootstrap);
    EXPECT_EQ(record->backupFetches, 1);
    auto row = routing();
    ASSERT_TRUE(row);
    // This and the values below are what a newly made row gets, since the backup only fills the
    // routing text.
    EXPECT_EQ(row->id, QStringLiteral("default"));
    EXPECT_EQ(row->extendedRoutingJson, backup);
    EXPECT_TRUE(row->printOrderTicketsOnTableBooking);
    EXPECT_FALSE(row->printOrderTicketsOnParkedOrders);
    EXPECT_EQ(row->orderTicketArticleStyle, QStringLiteral("dubbel_breed_dubbel_hoog_vet"));
    EXPECT_EQ(row->orderTicketHighlightStyle, QStringLiteral("geen"));
    EXPECT_EQ(row->printerRoutingMode, std::nullopt);
    // The test stored no targets itself, so any found here were derived from the restored printer
    // list.
    const auto targets = db.run([](AppDatabase& d) { return PrintTargetRepository(d).listAll(); });
    EXPECT_FALSE(targets.empty());
    EXPECT_FALSE(
        loggedLines(QStringLiteral("[print] printroutes hersteld uit eigen printerlijst")).isEmpty());

    // A row with an empty routing keeps its own choices but takes the backup; three values are reset.
    db.run([](AppDatabase& d) {
        // The row exists because the first boot made it, so it can be dereferenced. The values set
        // here differ from those of the new row, which makes kept and reset values recognisable
        // afterwards.
        auto existing = *PrintRoutingSettingsRepository(d).load();
        existing.extendedRoutingJson = QString();
        existing.printOrderTicketsOnParkedOrders = true;
        existing.printerRoutingMode = QStringLiteral("per_groep");
        existing.kpTopMarginLines = 2;
        existing.orderTicketArticleStyle = QStringLiteral("normaal");
        existing.werkbonToonPrijzen = true;
        PrintRoutingSettingsRepository(d).upsert(existing);
    });
    record = std::make_shared<HolderRecord>();
    bootstrap = makeBoot(HolderBehaviour{.portalSync = true, .printerBackup = backup});
    boot(*bootstrap);
    row = routing();
    EXPECT_EQ(row->extendedRoutingJson, backup);
    // Parked orders, routing mode and margin come through the restore as they were set. The
    // article style goes from "normaal" back to the value of a new row, and showing prices from
    // true to false.
    EXPECT_TRUE(row->printOrderTicketsOnParkedOrders);
    EXPECT_EQ(row->printerRoutingMode, QStringLiteral("per_groep"));
    EXPECT_EQ(row->kpTopMarginLines, 2);
    EXPECT_EQ(row->orderTicketArticleStyle, QStringLiteral("dubbel_breed_dubbel_hoog_vet"));
    EXPECT_FALSE(row->werkbonToonPrijzen);

    // A row with routing: no backup is asked for. Without portal sync neither.
    record = std::make_shared<HolderRecord>();
    // This backup differs from the stored one, so the last check would notice if it were taken
    // over after all.
    bootstrap = makeBoot(HolderBehaviour{.portalSync = true, .printerBackup = QStringLiteral("{}")});
    boot(*bootstrap);
    EXPECT_EQ(record->backupFetches, 0);
    EXPECT_EQ(routing()->extendedRoutingJson, backup);
}

TEST_F(BootstrapTest, LocationSettingsFromThePortalFollowTheirValueRules) {
    const QString path = QStringLiteral("/customer/v1/pos/location-settings");
    struct Case {
        const char* name;
        QByteArray answer;
        std::function<void(const PresentationPrefsSnapshot&)> check;
        // With a default, so that only the case that needs older values has to mention it.
        bool giftCardsStoredBefore = false;
    };
    const std::vector<Case> cases = {
        {"out of range stores nothing",
         R"({"dagStartUur":7,"orderNumberStartValue":0,"klantendisplayResultaatSeconden":121,
             "posScreenCategoryMode":"bestaatNiet","posTableViewMode":"lijst"})",
         [](const PresentationPrefsSnapshot& p) {
             // Each number is one past the edge used in the next case: 7 against 6, 0 against 1
             // and 121 against 120. A refused value is left unset and not moved to the nearest
             // edge.
             EXPECT_EQ(p.dagStartUur, std::nullopt);
             EXPECT_EQ(p.orderNumberStartValue, std::nullopt);
             EXPECT_EQ(p.klantendisplayResultaatSeconden, std::nullopt);
             EXPECT_EQ(p.categoryMode, std::nullopt);
             EXPECT_EQ(p.tableViewMode, std::nullopt);
             EXPECT_EQ(p.giftCardsEnabled, std::nullopt);
         }},
        {"edges are stored",
         R"({"dagStartUur":6,"orderNumberStartValue":1,"klantendisplayResultaatSeconden":120,
             "posTableViewMode":"plattegrond","posTableTileFields":"saldo, plaatsen"})",
         [](const PresentationPrefsSnapshot& p) {
             EXPECT_EQ(p.dagStartUur, 6);
             EXPECT_EQ(p.orderNumberStartValue, 1);
             EXPECT_EQ(p.klantendisplayResultaatSeconden, 120);
             EXPECT_EQ(p.tableViewMode, VenquilPosTableViewMode::plattegrond);
             // The text "saldo, plaatsen" is split at the comma, the space is dropped and the
             // order is kept.
             EXPECT_EQ(p.tableTileFields, (std::vector<PosTableTileField>{PosTableTileField::saldo,
                                                                          PosTableTileField::plaatsen}));
         }},
        {"device override wins and the tile mode falls back",
         R"({"posScreenCategoryModeDeviceOverride":"manualGridLayout","posScreenCategoryMode":"omzetgroepen"})",
         [](const PresentationPrefsSnapshot& p) {
             // Both keys hold a category mode and the one meant for the device wins. The answer
             // has no tile mode, and colorOnly is stored for it.
             EXPECT_EQ(p.categoryMode, VenquilPosProductScreenCategoryMode::manualGridLayout);
             EXPECT_EQ(p.tileVisualMode, VenquilPosProductTileVisualMode::colorOnly);
         }},
        {"a gift-card value of the wrong type stores all three as none", R"({"giftCardsEnabled":"ja"})",
         [](const PresentationPrefsSnapshot& p) {
             // Before the boot the location had true, 10 days and "oud". A single value of the
             // wrong type clears all three, including the two that are not in the answer.
             EXPECT_EQ(p.giftCardsEnabled, std::nullopt);
             EXPECT_EQ(p.giftCardValidityDays, std::nullopt);
             EXPECT_EQ(p.giftCardRedemptionScope, std::nullopt);
         },
         true},
        {"gift cards of the right types",
         R"({"giftCardsEnabled":false,"giftCardValidityDays":730,"giftCardRedemptionScope":"tenant"})",
         [](const PresentationPrefsSnapshot& p) {
             EXPECT_EQ(p.giftCardsEnabled, false);
             EXPECT_EQ(p.giftCardValidityDays, 730);
             EXPECT_EQ(p.giftCardRedemptionScope, QStringLiteral("tenant"));
         }},
    };
    for (const Case& c : cases) {
        // Every case gets a location of its own, so that settings of one do not show up in the
        // next: "edges are stored" becomes "loc-edges-are-stored".
        const QString location = QStringLiteral("loc-") + QString::fromUtf8(c.name).replace(' ', '-');
        if (c.giftCardsStoredBefore) {
            db.run([location](AppDatabase& d) {
                LocalPosPresentationPrefsRepository(d).upsertGiftCardsSettings(
                    location, QStringLiteral("oud"), 10, true);
            });
        }
        FakeCustomerApi api; // one per case: a route keeps its last answer
        api.respondJson("GET", path, 200, c.answer);
        record = std::make_shared<HolderRecord>();
        registrations.registration = completed(kCloudTenant, location);
        auto bootstrap = makeBoot({}, api.baseUrl());
        boot(*bootstrap);

        // Exactly one request per boot. It is an ASSERT because the next line takes the first
        // element.
        ASSERT_EQ(api.requests().size(), 1u) << c.name;
        const auto& request = api.requests().front();
        EXPECT_EQ(request.path, path);
        // The headers carry the ids of the registration, with the location made for this case.
        EXPECT_EQ(request.header("x-tenant-id"), kCloudTenant);
        EXPECT_EQ(request.header("x-location-id"), location);
        EXPECT_EQ(request.header("x-device-id"), QStringLiteral("device-7"));
        c.check(prefs(location));
    }
}

TEST_F(BootstrapTest, FirstStartNamesBecomeTheLocationsStoredNamesWhereNoneAreStored) {
    // The first-start form's names: stored for the location, where receipts and reports read them.
    registrations.registration = completed(QStringLiteral("lokaal-code-7"));
    registrations.registration.companyName = QStringLiteral("Café De Hoek");
    registrations.registration.locationName = QStringLiteral("Centrum");
    auto first = makeBoot();
    boot(*first);
    EXPECT_EQ(prefs().cachedCompanyName, QStringLiteral("Café De Hoek"));
    EXPECT_EQ(prefs().cachedLocationName, QStringLiteral("Centrum"));

    // Names already stored (by a portal, say) stay; a missing one is filled.
    db.run([](AppDatabase& d) {
        LocalPosPresentationPrefsRepository(d).upsertCachedLocationInfo(
            kLocation, QStringLiteral("Portal BV"), std::nullopt);
    });
    auto again = makeBoot();
    boot(*again);
    // The registration still says "Café De Hoek", so this shows that a stored name is not
    // overwritten by a later start.
    EXPECT_EQ(prefs().cachedCompanyName, QStringLiteral("Portal BV"));
    EXPECT_EQ(prefs().cachedLocationName, QStringLiteral("Centrum"));
}

TEST_F(BootstrapTest, PortalNamesFillOnlyMissingNamesAndOnlyCloudTenantsAsk) {
    FakeCustomerApi api;
    // The spaces around the company name have to be gone when it is stored, as the check on the
    // stored names shows.
    api.respondJson("GET", "/customer/v1/pos/location-settings", 200,
                    R"({"companyName":" Portal BV ","locationName":"Portal-vestiging"})");

    registrations.registration = completed();
    registrations.registration.companyName = QStringLiteral("Eigen naam");
    auto bootstrap = makeBoot({}, api.baseUrl());
    QSignalSpy names(bootstrap.get(), &VenquilBootstrap::namesChanged);
    boot(*bootstrap);
    // What is shown and what is stored differ here: the registration's own name stays on the
    // screen, while the portal's name is stored for the location.
    EXPECT_EQ(bootstrap->companyName(), QStringLiteral("Eigen naam"));
    EXPECT_EQ(bootstrap->locationName(), QStringLiteral("Portal-vestiging"));
    EXPECT_EQ(bootstrap->shellPage()->locationName(), QStringLiteral("Portal-vestiging"));
    EXPECT_EQ(names.count(), 2); // the transition, then the portal's location name
    // The holder was built before the portal answered, so the location name has to reach it
    // afterwards.
    ASSERT_TRUE(record->laterNames);
    EXPECT_EQ(record->laterNames->second, QStringLiteral("Portal-vestiging"));
    const auto stored = prefs();
    EXPECT_EQ(stored.cachedCompanyName, QStringLiteral("Portal BV"));
    EXPECT_EQ(stored.cachedLocationName, QStringLiteral("Portal-vestiging"));

    // A local tenant never asks the portal; neither does a register without a customer API address.
    api.clearRequests();
    registrations.registration = completed(QStringLiteral("tenant-1"));
    auto local = makeBoot({}, api.baseUrl());
    boot(*local);
    registrations.registration = completed();
    auto offline = makeBoot({}, std::nullopt);
    boot(*offline);
    EXPECT_TRUE(api.requests().empty());

    // An answer other than 200, or one that is no object, changes nothing.
    for (const auto& [status, body] : std::vector<std::pair<int, QByteArray>>{
             {500, R"({"dagStartUur":2})"}, {200, R"([{"dagStartUur":2}])"}, {200, "geen json"}}) {
        FakeCustomerApi answering;
        answering.respondJson("GET", "/customer/v1/pos/location-settings", status, body);
        // A location without stored settings; otherwise an empty value afterwards would prove
        // nothing.
        registrations.registration = completed(kCloudTenant, QStringLiteral("loc-leeg"));
        auto other = makeBoot({}, answering.baseUrl());
        boot(*other);
        // The request did go out, so the settings stayed empty because of the answer and not
        // because nobody asked.
        EXPECT_EQ(answering.requests().size(), 1u);
        EXPECT_EQ(prefs(QStringLiteral("loc-leeg")).dagStartUur, std::nullopt) << status;
        EXPECT_EQ(other->phase(), QStringLiteral("shell"));
    }

    // A portal that never answers is given up after the time-out, silently.
    FakeCustomerApi silent;
    // The fake accepts the request and then holds back its answer, so only the time-out can end
    // the wait.
    silent.respond("GET", "/customer/v1/pos/location-settings", {.status = 200, .body = "{}", .hang = true});
    registrations.registration = completed(kCloudTenant, QStringLiteral("loc-stil"));
    // A limit of 200 ms instead of the usual 3000 keeps the test short, because boot() waits until
    // the request is given up.
    auto waiting = makeBoot({}, silent.baseUrl(), 200);
    boot(*waiting);
    EXPECT_EQ(silent.requests().size(), 1u);
    EXPECT_EQ(waiting->phase(), QStringLiteral("shell"));
    EXPECT_TRUE(waiting->failureText().isEmpty());
}

} // namespace venquil_bootstrap_test
