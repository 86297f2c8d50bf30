#include "app/pos_shell/auth_test_support.h"

#include <QSignalSpy>
#include <QTest>

using namespace venquil;

namespace support_owner_admin_service_test {

using namespace venquil::auth_test_support;

const char* const kDrawerPayload =
    R"({"tenantId":"tenant-1","locationId":"loc-1","deviceId":"device-7","source":"drawer_support_details"})";
const char* const kOwnerPayload =
    R"({"targetUserId":"system-owner-admin","targetRole":"admin","deviceId":"device-7","locationId":"loc-1",)"
    R"("source":"support_code","reason":"user_menu_pin"})";

class SupportOwnerAdminTest : public AuthTestBase {
protected:
    SupportUnlockOutcome unlock(const char* code) {
        return await(owner->unlockSupportDetailsAdminTools(latin(code)));
    }
};

TEST_F(SupportOwnerAdminTest, SupportCodeAtAnyPinPromptOpensTheOwnerAdminSessionAuditedFirst) {
    ASSERT_EQ(pin("2222", QStringLiteral("user-cashier")), VenquilLoginResult(VenquilLoginOk{}));
    // Given for a chosen user, and with spaces around it: still the owner-admin session.
    EXPECT_EQ(pin(" 4321 ", QStringLiteral("user-manager")), VenquilLoginResult(VenquilLoginOk{}));
    EXPECT_EQ(session.userContext(), VenquilSupportOwnerAdminService::ownerAdminSession());
    EXPECT_EQ(session.userContext().userId, QStringLiteral("system-owner-admin"));
    EXPECT_EQ(session.userContext().displayName, QStringLiteral("Venquil Owner Admin"));
    EXPECT_EQ(session.userContext().role, VenquilUserRole::admin);
    EXPECT_TRUE(session.userContext().isSystemOwner);
    EXPECT_FALSE(session.userContext().roleKey);

    const auto logins = auditsOfType("auth.system_owner_login");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].actorId, QStringLiteral("user-cashier"));
    EXPECT_EQ(logins[0].payloadJson, latin(kOwnerPayload));

    // The owner admin is no stored user and never a tile, also for the owner.
    for (const auto& tile : await(auth->listSelectableUsers()))
        EXPECT_NE(tile.id, QStringLiteral("system-owner-admin"));

    // The support code does not authorize device management.
    EXPECT_FALSE(await(auth->pinAuthorizesManageDevices(latin(kSupportCode))));
}

TEST_F(SupportOwnerAdminTest, NoOwnerAdminSessionWhenItsAuditCannotBeWritten) {
    ASSERT_EQ(pin("2222"), VenquilLoginResult(VenquilLoginOk{}));
    const VenquilUserContext before = session.userContext();
    breakAudit();
    const auto outcome = settle(auth->loginWithPin(latin(kSupportCode)));
    EXPECT_FALSE(outcome);
    EXPECT_EQ(session.userContext(), before);
    const auto unlocked = settle(owner->unlockSupportDetailsAdminTools(latin(kSupportCode)));
    EXPECT_FALSE(unlocked);
    EXPECT_FALSE(owner->adminToolsUnlocked());
}

TEST_F(SupportOwnerAdminTest, DrawerUnlocksWithTheSupportCodeAndAuditsEveryTry) {
    QSignalSpy changes(owner.get(), &VenquilSupportOwnerAdminService::adminToolsUnlockedChanged);
    ASSERT_EQ(pin("1111"), VenquilLoginResult(VenquilLoginOk{}));
    EXPECT_EQ(unlock("1234"), SupportUnlockOutcome{});
    EXPECT_FALSE(owner->adminToolsUnlocked());
    EXPECT_EQ(unlock("\t4321 "), (SupportUnlockOutcome{true, std::nullopt}));
    EXPECT_TRUE(owner->adminToolsUnlocked());
    EXPECT_EQ(changes.count(), 1);

    const auto rows = audits();
    std::vector<QString> types;
    for (const auto& row : rows)
        if (row.type.startsWith(QStringLiteral("support.")))
            types.push_back(row.type);
    EXPECT_EQ(types, (std::vector<QString>{QStringLiteral("support.admin_tools_unlock_failed"),
                                           QStringLiteral("support.admin_tools_unlock_succeeded")}));
    for (const char* type : {"support.admin_tools_unlock_failed", "support.admin_tools_unlock_succeeded"}) {
        const auto row = auditsOfType(type).front();
        EXPECT_EQ(row.actorId, QStringLiteral("user-manager")) << type;
        EXPECT_EQ(row.payloadJson, latin(kDrawerPayload)) << type;
    }

    // Signing out locks the tools again.
    auth->logout();
    EXPECT_FALSE(owner->adminToolsUnlocked());
    EXPECT_FALSE(session.userContext().userId);
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(SupportOwnerAdminTest, DrawerAndPinPromptShareOneCounterThatSurvivesARestart) {
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(unlock("0000"), SupportUnlockOutcome{}) << i;
    // Two PINs that are nobody's are two more wrong support codes, also one given for a user who is gone.
    EXPECT_EQ(pin("0000"), VenquilLoginResult(VenquilLoginFail{QStringLiteral("Onjuiste PIN"), false}));
    EXPECT_EQ(pin("0001", QStringLiteral("user-gone")),
              VenquilLoginResult(VenquilLoginFail{QStringLiteral("Gebruiker niet gevonden"), true}));
    EXPECT_EQ(auditsOfType("auth.system_owner_login_failed").size(), 2u);
    EXPECT_EQ(auditsOfType("auth.system_owner_login_failed").front().payloadJson, latin(kOwnerPayload));

    restart();
    const QString thirty = QStringLiteral("Te veel onjuiste pogingen. Probeer het over 30 seconden opnieuw.");
    // The right code is not compared during the wait, in the drawer nor at the prompt; users still sign in.
    EXPECT_EQ(unlock(kSupportCode), (SupportUnlockOutcome{false, thirty}));
    EXPECT_FALSE(owner->adminToolsUnlocked());
    EXPECT_EQ(pin(kSupportCode), VenquilLoginResult(VenquilLoginFail{QStringLiteral("Onjuiste PIN"), false}));
    EXPECT_FALSE(session.userContext().userId);
    EXPECT_EQ(pin("2222"), VenquilLoginResult(VenquilLoginOk{}));
    EXPECT_EQ(auditsOfType("support.admin_tools_unlock_failed").size(), 4u); // the refused try too
    EXPECT_EQ(auditsOfType("auth.system_owner_login_failed").size(), 2u);

    clock.advanceSeconds(30);
    EXPECT_EQ(unlock("0000"), SupportUnlockOutcome{});
    EXPECT_EQ(unlock(kSupportCode).waitMessage,
              QStringLiteral("Te veel onjuiste pogingen. Probeer het over 1 minuut opnieuw."));
    clock.advanceSeconds(60);
    EXPECT_EQ(unlock(kSupportCode), (SupportUnlockOutcome{true, std::nullopt}));
    // The right code ends the row.
    EXPECT_EQ(unlock("0000"), SupportUnlockOutcome{});
    EXPECT_EQ(pin(kSupportCode), VenquilLoginResult(VenquilLoginOk{}));
    EXPECT_TRUE(session.userContext().isSystemOwner);
}

TEST_F(SupportOwnerAdminTest, WithoutAConfiguredCodeNothingOpens) {
    db.run([](AppDatabase& d) { d.connection().execute("DELETE FROM pos_local_kv"); });
    // Refused as "not configured", so the sheet can say so.
    EXPECT_EQ(unlock(kSupportCode), (SupportUnlockOutcome{false, std::nullopt, true}));
    EXPECT_EQ(pin(kSupportCode), VenquilLoginResult(VenquilLoginFail{QStringLiteral("Onjuiste PIN"), false}));
    EXPECT_FALSE(session.userContext().isSystemOwner);
}

TEST_F(SupportOwnerAdminTest, OnlyAdminsChangeTheCodeAndANewRegisterHasNone) {
    ASSERT_EQ(pin("1111"), VenquilLoginResult(VenquilLoginOk{}));
    // A manager sets it only with their own PIN (changeSupportCodeWithPin), not through this path.
    EXPECT_FALSE(owner->mayChangeSupportCodeWithoutPin());
    EXPECT_FALSE(await(owner->changeSupportCode(QStringLiteral("9876"))));
    // The owner login may; the event carries no code.
    ASSERT_EQ(pin(kSupportCode), VenquilLoginResult(VenquilLoginOk{}));
    ASSERT_TRUE(owner->mayChangeSupportCode());
    // Through the drawer's sheet: not a user's PIN, which the PIN prompt would take for the owner login.
    EXPECT_EQ(
        await(auth->changeSupportCodeWithoutPin(latin(kCashierPin))),
        (SupportCodeChangeAnswer{
            false, QStringLiteral("Deze code is de PIN van een gebruiker. Kies een andere supportcode.")}));
    EXPECT_TRUE(auditsOfType("support.code_changed").empty());
    EXPECT_FALSE(await(owner->changeSupportCode(QStringLiteral("98765"))));
    EXPECT_TRUE(await(owner->changeSupportCode(QStringLiteral("9876"))));
    const auto changed = auditsOfType("support.code_changed");
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_FALSE(changed[0].payloadJson.contains(QStringLiteral("9876")));
    EXPECT_EQ(unlock(kSupportCode), SupportUnlockOutcome{});
    EXPECT_EQ(unlock("9876"), (SupportUnlockOutcome{true, std::nullopt}));

    // Without a stored code nothing unlocks, nothing is counted.
    db.run([](AppDatabase& d) {
        PosLocalKvRepository(d).setString(QString::fromLatin1(SupportCodeSetting::kKey), std::nullopt);
    });
    EXPECT_EQ(unlock("9876"), (SupportUnlockOutcome{false, std::nullopt, true}));
    EXPECT_TRUE(await(owner->supportCodeConfigured()) == false);
}

TEST_F(SupportOwnerAdminTest, AManagerSetsTheCodeWithTheirOwnPinAndACashierCannot) {
    db.run([](AppDatabase& d) {
        PosLocalKvRepository(d).setString(QString::fromLatin1(SupportCodeSetting::kKey), std::nullopt);
    });
    const auto change = [&](const char* pinText, std::optional<QString> code) {
        return await(auth->changeSupportCodeWithPin(latin(pinText), std::move(code)));
    };
    const auto refused = [](const char* text) {
        return SupportCodeChangeAnswer{false, QString::fromUtf8(text)};
    };

    // Nobody signed in, and the owner login (which needs no PIN), are not this path.
    EXPECT_EQ(change("1111", std::nullopt), refused("Meld je eerst aan met je eigen gebruiker."));

    // The manager: the tile follows the role's right; the PIN must be the manager's own.
    QSignalSpy right(owner.get(), &VenquilSupportOwnerAdminService::supportCodeRightChanged);
    ASSERT_EQ(pin(kManagerPin), VenquilLoginResult(VenquilLoginOk{}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return owner->mayChangeSupportCode(); }));
    EXPECT_GE(right.count(), 1);
    EXPECT_FALSE(owner->mayChangeSupportCodeWithoutPin());
    EXPECT_FALSE(await(auth->changeSupportCodeWithoutPin(QStringLiteral("5678"))).ok);
    struct Case {
        const char* pin;
        std::optional<QString> code;
        SupportCodeChangeAnswer answer;
    };
    for (const Case& c : std::vector<Case>{
             {kCashierPin, std::nullopt, refused("Onjuiste PIN")},
             {"", std::nullopt, refused("Voer een PIN in")},
             {kManagerPin, QStringLiteral("987"), refused("De supportcode heeft vier cijfers.")},
             // The PIN prompt tries the support code first: a user's PIN would open the owner login.
             {kManagerPin, latin(kCashierPin),
              refused("Deze code is de PIN van een gebruiker. Kies een andere supportcode.")},
             {kManagerPin, std::nullopt, SupportCodeChangeAnswer{true, QString()}},
         }) {
        SCOPED_TRACE(c.pin);
        EXPECT_EQ(change(c.pin, c.code), c.answer);
        EXPECT_FALSE(await(owner->supportCodeConfigured()));
    }
    EXPECT_TRUE(auditsOfType("support.code_changed").empty());

    EXPECT_EQ(change(kManagerPin, QStringLiteral(" 9876 ")), (SupportCodeChangeAnswer{true, QString()}));
    const auto changed = auditsOfType("support.code_changed");
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].actorId, QStringLiteral("user-manager"));
    EXPECT_FALSE(changed[0].payloadJson.contains(QStringLiteral("9876")));
    // Only the salted hash is stored.
    const QString stored = db.run([](AppDatabase& d) {
        return PosLocalKvRepository(d)
            .getString(QString::fromLatin1(SupportCodeSetting::kKey))
            .value_or(QString());
    });
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains(QStringLiteral("9876")));
    EXPECT_EQ(unlock("9876"), (SupportUnlockOutcome{true, std::nullopt}));

    // A cashier: the role holds no "support.access", so no tile and no code.
    ASSERT_EQ(pin(kCashierPin), VenquilLoginResult(VenquilLoginOk{}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !owner->mayChangeSupportCode(); }));
    EXPECT_EQ(change(kCashierPin, QStringLiteral("5678")),
              refused("Je rol heeft geen recht op supportfuncties; de supportcode blijft zoals hij is."));
    EXPECT_EQ(unlock("9876"), (SupportUnlockOutcome{true, std::nullopt}));

    // Wrong PINs count like sign-in PINs: after five the wait is answered and nothing is compared.
    for (int i = 0; i < 5; ++i)
        change("0000", std::nullopt);
    const SupportCodeChangeAnswer waiting = change(kCashierPin, QStringLiteral("5555"));
    EXPECT_FALSE(waiting.ok);
    EXPECT_TRUE(waiting.message.startsWith(QStringLiteral("Te veel"))) << waiting.message.toStdString();
    EXPECT_EQ(unlock("9876"), (SupportUnlockOutcome{true, std::nullopt}));
}

} // namespace support_owner_admin_service_test
