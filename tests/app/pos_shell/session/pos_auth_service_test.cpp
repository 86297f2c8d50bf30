/*
 * Sign-in by tile, by PIN, by first PIN and as kiosk runs through the fixture's auth service
 * against a real database, and each case compares the returned result with the expected one. The
 * effect is then read from the session's user context, the stored users, the audit trail or the
 * reports to the main register. Cases build on their own earlier steps: a sign-in, a wrong PIN or
 * an applied role changes what the next call answers. Time moves only where a test advances the
 * clock, so the waits after wrong PINs can be checked to the second.
 */
#include "app/pos_shell/auth_test_support.h"

#include "core/database/schema/users_tables.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/settings/pin_hash.h"
#include "core/use_cases/network/venquil_network_settings.h"

#include <stdexcept>

using namespace venquil;

namespace pos_auth_service_test {

using namespace venquil::auth_test_support;

// Typed as the general result, so both sides of a comparison have the same type.
const VenquilLoginResult kOk = VenquilLoginOk{};

// The messages hold UTF-8 text. The flag is expected true where the tapped user cannot be found,
// and false for refusals such as a wrong PIN or a running wait.
VenquilLoginResult fail(const char* message, bool outdated = false) {
    return VenquilLoginFail{QString::fromUtf8(message), outdated};
}

// The first wait, given to the try that follows five wrong ones. Later waits differ in length and
// so in text.
const char* const kThirtySeconds = "Te veel onjuiste pogingen. Probeer het over 30 seconden opnieuw.";

// Records the sign-ins reported to the main register; fails every report when asked.
class RecordingHubSession : public HubSessionLoginPort {
public:
    // The report is stored before the throw, so a failed report can still be checked. As this is a
    // coroutine, the exception stays in the task and surfaces where the task is awaited.
    QCoro::Task<HubSessionLoginAnswer> registerSessionLogin(QString displayName, QString userId,
                                                            std::optional<QString> pin) override {
        reports.emplace_back(displayName, userId, pin);
        if (failing)
            throw std::runtime_error("hub.session_unreachable: geen hoofdkassa");
        co_return HubSessionLoginAnswer{true, std::nullopt};
    }
    // In order of arrival: display name, user id, and the PIN, which is nullopt for a sign-in
    // without one.
    std::vector<std::tuple<QString, QString, std::optional<QString>>> reports;
    // May be switched between two sign-ins of one test.
    bool failing = false;
};

class PosAuthServiceTest : public AuthTestBase {};

TEST_F(PosAuthServiceTest, TileSignsInOnlyACashierWithoutPinAndAsksEveryoneWithAPinForIt) {
    // A PIN is always asked for when the user has one, cashiers included.
    EXPECT_EQ(await(auth->loginAsUser(QStringLiteral("user-cashier"))),
              VenquilLoginResult(VenquilLoginNeedsPin{QStringLiteral("user-cashier")}));
    EXPECT_EQ(await(auth->loginAsUser(QStringLiteral("user-manager"))),
              VenquilLoginResult(VenquilLoginNeedsPin{QStringLiteral("user-manager")}));
    // Asking for a PIN must not start a session yet.
    EXPECT_FALSE(session.userContext().userId.has_value());

    // An empty PIN means the user has none, so a tap is enough for this cashier.
    insertUser("user-kassa", "", "cashier");
    EXPECT_EQ(await(auth->loginAsUser(QStringLiteral("user-kassa"))), kOk);
    EXPECT_EQ(session.userContext().userId, QStringLiteral("user-kassa"));
    EXPECT_EQ(session.userContext().role, VenquilUserRole::cashier);
    EXPECT_EQ(session.userContext().roleKey, QStringLiteral("cashier"));
    EXPECT_FALSE(session.userContext().isSystemOwner);

    // Deactivated, belonging to another location and unknown all give the same answer, with the
    // flag set.
    insertUser("user-elsewhere", "", "cashier", QStringLiteral("loc-2"));
    setActive(QStringLiteral("user-kassa"), false);
    for (const char* id : {"user-kassa", "user-elsewhere", "nobody"})
        EXPECT_EQ(await(auth->loginAsUser(latin(id))), fail("Gebruiker niet gevonden", true)) << id;
}

TEST_F(PosAuthServiceTest, PinSignsInTheOneUserWhoseItIs) {
    // Spaces around the PIN are ignored. Without a user id, the PIN itself has to point out the
    // user.
    EXPECT_EQ(pin(" 1111 "), kOk);
    EXPECT_EQ(session.userContext().userId, QStringLiteral("user-manager"));
    EXPECT_EQ(session.userContext().role, VenquilUserRole::manager);

    EXPECT_EQ(pin("2222", QStringLiteral("user-cashier")), kOk);
    EXPECT_EQ(session.userContext().userId, QStringLiteral("user-cashier"));

    // Only spaces count as nothing entered, not as a wrong PIN.
    EXPECT_EQ(pin("   "), fail("Voer een PIN in"));
    // With a user id only that user's PIN fits; the manager's correct PIN is wrong for the
    // cashier.
    EXPECT_EQ(pin("1111", QStringLiteral("user-cashier")), fail("Onjuiste PIN"));
    EXPECT_EQ(pin("1111", QStringLiteral("nobody")), fail("Gebruiker niet gevonden", true));

    // Two users now share 1111. On its own it no longer identifies anyone and is refused, while
    // naming the user makes it usable again.
    insertUser("user-second", "1111", "manager");
    EXPECT_EQ(pin("1111"), fail("PIN niet uniek; kies een gebruiker"));
    EXPECT_EQ(pin("1111", QStringLiteral("user-second")), kOk);
    EXPECT_EQ(session.userContext().userId, QStringLiteral("user-second"));
}

TEST_F(PosAuthServiceTest, WrongPinsWaitAfterFiveInARowAndTheWaitGrows) {
    // The diagnostics are shared by the whole process, so entries of earlier tests are cleared
    // before the check at the end.
    PilotDiag::clearForTests();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pin("9876"), fail("Onjuiste PIN")) << i;
    // During the wait nothing is compared, also not a correct PIN.
    EXPECT_EQ(pin("1111"), fail(kThirtySeconds));
    // A try refused during the wait does not lengthen it: 20 of the 30 seconds have passed and 10
    // remain.
    clock.advanceSeconds(20);
    EXPECT_EQ(pin("1111"), fail("Te veel onjuiste pogingen. Probeer het over 10 seconden opnieuw."));
    // Device management shares the same wait, so this PIN, normally enough for it, is refused as
    // well.
    EXPECT_FALSE(await(auth->pinAuthorizesManageDevices(QStringLiteral("1111"))));
    // The 30 seconds are now over, but waiting does not end the row: one more wrong PIN is enough
    // to start the next wait, this time of a minute.
    clock.advanceSeconds(10);
    EXPECT_EQ(pin("9876"), fail("Onjuiste PIN"));
    EXPECT_EQ(pin("1111"), fail("Te veel onjuiste pogingen. Probeer het over 1 minuut opnieuw."));

    // The counter survives a restart.
    restart();
    EXPECT_EQ(pin("1111"), fail("Te veel onjuiste pogingen. Probeer het over 1 minuut opnieuw."));
    clock.advanceSeconds(60);
    // The full minute has passed since the last wrong PIN; the correct ones tried in between did
    // not count.
    EXPECT_EQ(pin("1111"), kOk);
    // A sign-in ends the row: five more wrong tries are free again.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pin("9876"), fail("Onjuiste PIN")) << i;
    // Back to 30 seconds: the sign-in has also reset how long the wait has grown.
    EXPECT_EQ(pin("1111"), fail(kThirtySeconds));

    // No PIN in the audit trail or the diagnostics.
    for (const auto& row : audits())
        for (const char* secret : {"9876", "1111", kSupportCode})
            EXPECT_FALSE(row.payloadJson.contains(latin(secret))) << row.type.toStdString();
    for (const auto& entry : PilotDiag::recent())
        EXPECT_FALSE(entry.message.contains(QStringLiteral("9876")));
}

TEST_F(PosAuthServiceTest, AManagerWithoutPinChoosesOneBeforeTheSessionStarts) {
    // An empty PIN takes the manager back to having none.
    setPin(QStringLiteral("user-manager"), QString());
    const VenquilLoginResult tapped = await(auth->loginAsUser(QStringLiteral("user-manager")));
    EXPECT_EQ(tapped, VenquilLoginResult(VenquilLoginNeedsFirstPin{QStringLiteral("user-manager")}));
    EXPECT_FALSE(session.userContext().userId); // "Later" signs nobody in
    // A manager without a PIN must not get in by entering an empty one.
    EXPECT_EQ(pin("", QStringLiteral("user-manager")), fail("Voer een PIN in"));

    const auto first = [&](const char* text) {
        return await(auth->setFirstPin(QStringLiteral("user-manager"), latin(text)));
    };
    // Two digits are below the minimum of four.
    EXPECT_EQ(first("12"), fail("Kies een pincode van 4 tot 8 cijfers."));
    // 2222 is the cashier's PIN. The support code on the next line gets the same answer, so a user
    // can never take it as their own.
    EXPECT_EQ(first("2222"), fail("Deze pincode is al in gebruik. Kies een andere."));
    EXPECT_EQ(first(kSupportCode), fail("Deze pincode is al in gebruik. Kies een andere."));
    EXPECT_FALSE(session.userContext().userId);
    // A cashier may work without a PIN, so this path refuses one even though 5555 is long enough
    // and free.
    EXPECT_EQ(await(auth->setFirstPin(QStringLiteral("user-cashier"), QStringLiteral("5555"))),
              fail("Een kassier heeft geen pincode nodig."));

    // Stored without its spaces, and signed in at once, with no second entry.
    EXPECT_EQ(first(" 24680 "), kOk);
    EXPECT_EQ(session.userContext().userId, QStringLiteral("user-manager"));
    // The refused choices above leave no such entry; only the PIN that was really set does.
    EXPECT_EQ(auditsOfType("local_user.first_pin_set").size(), 1u);
    auth->logout();
    // From now on the tile asks for the chosen PIN instead of a first one.
    EXPECT_EQ(await(auth->loginAsUser(QStringLiteral("user-manager"))),
              VenquilLoginResult(VenquilLoginNeedsPin{QStringLiteral("user-manager")}));
    EXPECT_EQ(pin("24680"), kOk);

    // A PIN refused as taken counts as a wrong PIN.
    setPin(QStringLiteral("user-manager"), QString());
    // The sign-in above ended the row, so five refusals fit before the wait. The sixth try gets
    // the waiting text, although the support code would otherwise be refused as taken.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(first("2222"), fail("Deze pincode is al in gebruik. Kies een andere.")) << i;
    EXPECT_EQ(first(kSupportCode), fail(kThirtySeconds));
}

TEST_F(PosAuthServiceTest, KioskUserIsMadeOnceAndNeverShownAsATile) {
    EXPECT_EQ(await(auth->loginAsKiosk()), kOk);
    // The id is built from the device's, so each register has its own kiosk user.
    EXPECT_EQ(session.userContext().userId, QStringLiteral("kiosk-device-7"));
    EXPECT_EQ(session.userContext().displayName, QStringLiteral("Kiosk"));
    EXPECT_EQ(session.userContext().role, VenquilUserRole::cashier);
    const auto row = db.run([](AppDatabase& d) { return LocalUserRepository(d).findById("kiosk-device-7"); });
    ASSERT_TRUE(row);
    EXPECT_EQ(row->loginCode, QStringLiteral("kiosk-device-7"));
    EXPECT_EQ(row->permissionsJson, QStringLiteral(R"(["sales.basic"])"));
    EXPECT_EQ(row->locationId, QStringLiteral("loc-1"));

    // A kiosk user that was switched off stays off: signing in neither turns it on again nor makes
    // another one.
    setActive(QStringLiteral("kiosk-device-7"), false);
    auth->logout();
    EXPECT_EQ(await(auth->loginAsKiosk()), fail("Kioskgebruiker is uitgeschakeld"));
    EXPECT_FALSE(session.userContext().userId);
    // Active again before the tiles are listed, so its absence there cannot come from being
    // switched off.
    setActive(QStringLiteral("kiosk-device-7"), true);

    // A user without a location is shown here too, while one of another location is not.
    insertUser("user-backoffice", "3333", "backoffice", std::nullopt);
    insertUser("user-elsewhere", "", "cashier", QStringLiteral("loc-2"));
    const std::vector<VenquilSelectableUser> tiles = await(auth->listSelectableUsers());
    // The third field is the role's label: cashier and manager have a Dutch display text,
    // backoffice shows its key.
    const std::vector<VenquilSelectableUser> expected{
        {QStringLiteral("user-cashier"), QStringLiteral("Kassier"), QStringLiteral("Kassier")},
        {QStringLiteral("user-manager"), QStringLiteral("Manager"), QStringLiteral("Manager")},
        {QStringLiteral("user-backoffice"), QStringLiteral("user-backoffice"), QStringLiteral("backoffice")},
    };
    EXPECT_EQ(tiles, expected);
}

TEST_F(PosAuthServiceTest, OnlyAnAdminOrAManagerOfDevicesMayManageDevices) {
    insertUser("user-admin", "7777", "admin");
    // Both twins are managers, yet their shared PIN is refused because it does not identify one
    // user.
    insertUser("user-twin-a", "8888", "manager");
    insertUser("user-twin-b", "8888", "manager");
    // Rights follow the PIN's owner: admin and manager pass, a cashier does not, and the support
    // code opens nothing here.
    const std::vector<std::pair<const char*, bool>> cases{{"7777", true},        {" 1111 ", true},
                                                          {"2222", false},       {"8888", false},
                                                          {kSupportCode, false}, {"", false}};
    for (const auto& [text, allowed] : cases)
        EXPECT_EQ(await(auth->pinAuthorizesManageDevices(latin(text))), allowed) << text;
}

TEST_F(PosAuthServiceTest, SignInsAreReportedToTheMainRegisterWhoseFailureChangesNothing) {
    auto recording = std::make_shared<RecordingHubSession>();
    // The test keeps its own pointer, to switch the failure on and read the reports afterwards.
    hub = recording;
    insertUser("user-kassa", "", "cashier");
    EXPECT_EQ(await(auth->loginAsUser(QStringLiteral("user-kassa"))), kOk);
    // A PIN sign-in passes its PIN on, so the main register may end the user's session elsewhere.
    EXPECT_EQ(pin(" 1111 "), kOk);
    // The report of the next sign-in throws, and the sign-in must still succeed and set the
    // session.
    recording->failing = true;
    EXPECT_EQ(pin("2222", QStringLiteral("user-cashier")), kOk);
    EXPECT_EQ(session.userContext().userId, QStringLiteral("user-cashier"));
    // The PIN is reported without the spaces it was typed with. The last entry is the report that
    // failed, which shows it was attempted.
    const std::vector<std::tuple<QString, QString, std::optional<QString>>> expected{
        {QStringLiteral("user-kassa"), QStringLiteral("user-kassa"), std::nullopt},
        {QStringLiteral("Manager"), QStringLiteral("user-manager"), QStringLiteral("1111")},
        {QStringLiteral("Kassier"), QStringLiteral("user-cashier"), QStringLiteral("2222")}};
    EXPECT_EQ(recording->reports, expected);
}

TEST_F(PosAuthServiceTest, BecomingAnExtraRegisterSignsOutTheBuiltInManagerOnly) {
    VenquilNetworkSettings settings = VenquilNetworkSettings::defaultsForDevice(latin(kDevice), clock);
    auth->applyNetworkSettings(settings);
    EXPECT_EQ(pin("2222", QStringLiteral("user-cashier")), kOk);
    // The role changes while a cashier is signed in, and that session has to survive it.
    settings.role = VenquilDeviceRole::satellite;
    auth->applyNetworkSettings(settings);
    EXPECT_EQ(session.userContext().userId, QStringLiteral("user-cashier"));

    // Back to main register first, because only a change of role signs the manager out.
    settings.role = VenquilDeviceRole::hub;
    auth->applyNetworkSettings(settings);
    EXPECT_EQ(pin("1111"), kOk);
    settings.role = VenquilDeviceRole::satellite;
    auth->applyNetworkSettings(settings);
    EXPECT_FALSE(session.userContext().userId);

    // Later updates of the same role leave a new sign-in alone.
    EXPECT_EQ(pin("1111"), kOk);
    // A changed latency makes the settings differ while the role stays the same.
    settings.lastHubLatencyMs = 12;
    auth->applyNetworkSettings(settings);
    EXPECT_EQ(session.userContext().userId, QStringLiteral("user-manager"));
}

TEST_F(PosAuthServiceTest, AnExtraRegisterKeepsOnlyHashesOfItsPinsAndOperatorsSignInAsBefore) {
    VenquilNetworkSettings settings = VenquilNetworkSettings::defaultsForDevice(latin(kDevice), clock);
    settings.role = VenquilDeviceRole::satellite;
    auth->applyNetworkSettings(settings);
    // Reads each non-empty stored PIN as it stands in the table, past the service.
    const auto storedPins = [this] {
        return db.run([](AppDatabase& d) {
            std::vector<QString> pins;
            for (const auto& user : schema::localUsersTable().select(d.connection(), "WHERE pin_code <> ''"))
                pins.push_back(user.pinCode);
            return pins;
        });
    };
    const std::vector<QString> pins = storedPins();
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(pins.empty());
    for (const QString& stored : pins) {
        // A stored value must parse as a hash; being different from the plain PINs alone would not
        // show that.
        EXPECT_TRUE(PinHash::parse(stored)) << stored.toStdString();
        EXPECT_NE(stored, QStringLiteral("1111"));
        EXPECT_NE(stored, QStringLiteral("2222"));
    }

    // The same after a restart: the hashes stay, nothing is hashed twice.
    restart();
    // Applying the role again meets PINs that are hashes already. Hashing those once more would
    // change the stored text and no typed PIN would match.
    auth->applyNetworkSettings(settings);
    EXPECT_EQ(storedPins(), pins);
    EXPECT_EQ(pin("9999"), fail("Onjuiste PIN"));
    EXPECT_EQ(pin("2222", QStringLiteral("user-cashier")), kOk);
    // Without a user id the owner has to be found from the hashes alone.
    EXPECT_EQ(pin("1111"), kOk);
    EXPECT_EQ(session.userContext().userId, QStringLiteral("user-manager"));
}

} // namespace pos_auth_service_test
