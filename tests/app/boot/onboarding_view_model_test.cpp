/*
 * Runs the first-start form against a temporary database and a fake registration store, from field
 * checks to a complete boot. After a submit the tests look at the returned bool, the registration
 * in the store and a count kept by the completion handler. Submitting is a coroutine, so
 * QCoro::waitFor runs it to its end before anything is read. Two tests carry the result further:
 * one signs the new manager in through the login gate, the other lets the bootstrap move from its
 * own form to the shell page.
 */
#include "app/boot/device_registration.h"
#include "app/boot/onboarding_view_model.h"
#include "app/boot/shell_placeholder_view_model.h"
#include "app/boot/venquil_bootstrap.h"
#include "app/controls/login/eerste_pincode_dialog.h"
#include "app/controls/login/pos_login_gate.h"
#include "app/pos_shell/session/pos_auth_service.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/support_owner_admin_service.h"
#include "boot_fakes.h"
#include "core/database/app_database.h"
#include "core/repositories/device/local_user_repository.h"
#include "services/printing/print_event_publisher.h"
#include "services/settings/venquil_settings_providers.h"
#include "support/sales_fixtures.h"
#include "support/temp_database.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace venquil;

namespace onboarding_view_model_test {

using namespace venquil::boot_testing;
using venquil::testing::TempAppDatabase;

namespace {

class OnboardingTest : public ::testing::Test {
protected:
    // Each call destroys the form of the previous call, so a reference from an earlier call may
    // not be used afterwards. The database and the store are shared by all forms of one test and
    // keep what was written to them.
    OnboardingViewModel& form(DemoDataProvisioner provisioner = exampleDataProvisioner()) {
        _form = std::make_unique<OnboardingViewModel>(db.database(), registrations, std::move(provisioner));
        _form->setCompletionHandler([this]() -> QCoro::Task<void> {
            ++completions;
            // The co_return makes this lambda a coroutine. Without it the body would be an
            // ordinary function that ends without returning its Task.
            co_return;
        });
        return *_form;
    }
    void fillIn(OnboardingViewModel& f, const QString& business, const QString& location,
                const QString& number) {
        f.setBusinessName(business);
        f.setLocationName(location);
        f.setRegisterNumber(number);
    }

    TempAppDatabase db;
    FakeRegistrationStore registrations;
    int completions = 0;

private:
    // Declared after the database and the store it was built on, so it is destroyed before them.
    std::unique_ptr<OnboardingViewModel> _form;
};

} // namespace

TEST(OnboardingValidationTest, NamesAndRegisterNumber) {
    EXPECT_EQ(OnboardingViewModel::validateBusinessName(QStringLiteral("  ")),
              QStringLiteral("Vul de naam van je bedrijf in."));
    EXPECT_EQ(OnboardingViewModel::validateLocationName(QString()),
              QStringLiteral("Vul de naam van de vestiging in."));
    EXPECT_EQ(OnboardingViewModel::validateBusinessName(QStringLiteral("Café")), QString());

    // A case without a number is a text that has to be refused; which message belongs to it is
    // worked out in the loop.
    struct Case {
        const char* text;
        std::optional<int> number;
    };
    // Spaces around the number and leading zeros are accepted: " 12 " gives 12 and "007" gives 7.
    // A sign, a decimal mark, a word and a digit from another script are refused, and so are 0 and
    // 1000, just outside the range. The eleven-digit text does not fit a 32-bit int and has to
    // come back as no number instead of an overflowed one.
    for (const Case& c : {Case{"1", 1}, Case{" 12 ", 12}, Case{"007", 7}, Case{"999", 999}, Case{"", {}},
                          Case{"0", {}}, Case{"-1", {}}, Case{"+2", {}}, Case{"1.5", {}}, Case{"1,0", {}},
                          Case{"twee", {}}, Case{"1000", {}}, Case{"99999999999", {}}, Case{"٣", {}}}) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(OnboardingViewModel::parseRegisterNumber(text), c.number) << c.text;
        const QString message = OnboardingViewModel::validateRegisterNumber(text);
        // Parser and message have to agree: the message is empty exactly when a number came back.
        // A blank text has its own message, so that an untouched field is not told about ranges.
        if (c.number)
            EXPECT_TRUE(message.isEmpty()) << c.text;
        else if (text.trimmed().isEmpty())
            EXPECT_EQ(message, QStringLiteral("Vul het kassanummer in.")) << c.text;
        else
            EXPECT_EQ(message,
                      QStringLiteral("Het kassanummer moet een heel getal van 1 tot en met 999 zijn."))
                << c.text;
    }
}

TEST_F(OnboardingTest, MessagesAppearOnTheFirstAttemptAndFollowTheFields) {
    auto& f = form();
    EXPECT_TRUE(f.businessNameError().isEmpty());
    // Connected before the first submit, so that the signal of the failed attempt is counted too.
    QSignalSpy validation(&f, &OnboardingViewModel::validationChanged);

    EXPECT_FALSE(QCoro::waitFor(f.submitRegistration()));
    EXPECT_FALSE(f.businessNameError().isEmpty());
    EXPECT_FALSE(f.locationNameError().isEmpty());
    EXPECT_FALSE(f.registerNumberError().isEmpty());
    // The fields are checked before anything is stored: a refused form reaches neither the store
    // nor the completion handler.
    EXPECT_EQ(registrations.saves, 0);
    EXPECT_EQ(completions, 0);

    // From the first attempt on, a corrected field loses its message at once, without a new
    // submit.
    f.setBusinessName(QStringLiteral("Brasserie Noord"));
    EXPECT_TRUE(f.businessNameError().isEmpty());
    // One signal for the failed attempt and one for the corrected name. It is a lower bound, so
    // extra signals do no harm.
    EXPECT_GE(validation.count(), 2);
    EXPECT_FALSE(f.busy());
}

TEST_F(OnboardingTest, RegistersTheDeviceLocally) {
    auto& f = form();
    // The spaces are there to be removed: the name is stored trimmed, and " 2 " becomes register
    // number 2, from which the label "Kassa 2" follows.
    fillIn(f, QStringLiteral("  Brasserie Noord "), QStringLiteral("Centrum"), QStringLiteral(" 2 "));
    QSignalSpy done(&f, &OnboardingViewModel::completed);
    ASSERT_TRUE(QCoro::waitFor(f.submitRegistration()));

    const DeviceRegistration& r = registrations.registration;
    // An ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(registrations.installCode);
    const QString code = *registrations.installCode;
    EXPECT_TRUE(r.onboardingCompleted);
    // Both ids are computed from the install code alone, so registering the same device again
    // leads to the same tenant and location.
    EXPECT_EQ(r.tenantId, OnboardingViewModel::localTenantId(code));
    EXPECT_EQ(r.locationId, OnboardingViewModel::localLocationId(code));
    EXPECT_EQ(r.deviceCode, code);
    EXPECT_EQ(r.deviceId, code);
    EXPECT_EQ(r.companyName, QStringLiteral("Brasserie Noord"));
    EXPECT_EQ(r.locationName, QStringLiteral("Centrum"));
    EXPECT_EQ(r.kassanummer, 2);
    EXPECT_EQ(r.deviceLabel, QStringLiteral("Kassa 2"));
    EXPECT_FALSE(isDemonstrationRegistration(r)) << "a business without a portal checks for updates";
    // Stable for the device, and never shaped like a portal tenant.
    EXPECT_EQ(OnboardingViewModel::localTenantId(code), OnboardingViewModel::localTenantId(code));
    // Thirty-six hexadecimal digits and dashes is the form of a portal tenant. The bootstrap tests
    // show the difference it makes: a tenant id of that form asks the portal for settings,
    // "tenant-1" does not.
    EXPECT_FALSE(r.tenantId->contains(QRegularExpression(QStringLiteral("^[0-9a-fA-F-]{36}$"))));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(done.count(), 1);
    EXPECT_FALSE(f.busy());
    EXPECT_TRUE(f.errorText().isEmpty());
}

TEST_F(OnboardingTest, ARegisteredRegisterHasItsManagerWhoSignsInAndChoosesTheFirstPin) {
    auto& f = form();
    fillIn(f, QStringLiteral("Brasserie Noord"), QStringLiteral("Centrum"), QStringLiteral("1"));
    ASSERT_TRUE(QCoro::waitFor(f.submitRegistration()));
    // A copy, because the second submit at the end of this test writes to the store again.
    const DeviceRegistration r = registrations.registration;

    // One user, the manager without PIN, and no articles.
    const auto users = db.run([tenant = *r.tenantId](AppDatabase& d) {
        return LocalUserRepository(d).activeUsersOfTenant(tenant);
    });
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users.front().displayName, QStringLiteral("Manager"));
    EXPECT_EQ(users.front().role, QStringLiteral("manager"));
    EXPECT_TRUE(users.front().pinCode.isEmpty());
    EXPECT_EQ(users.front().locationId, r.locationId);
    // The -1 keeps a query without a result apart from a real count of 0.
    EXPECT_EQ(db.run([](AppDatabase& d) {
        return d.connection().queryScalar<qint64>("SELECT COUNT(*) FROM products").value_or(-1);
    }),
              0);

    // The register's login gate lists the manager; the tile asks for the first PIN, which signs in.
    VenquilSettingsProviders session;
    // The ids come from the saved registration and not from constants, so the sign-in below works
    // with exactly what the form stored.
    VenquilSupportOwnerAdminService owner(db.database(), session, *r.tenantId, *r.locationId, *r.deviceId);
    VenquilPosAuthService auth(db.database(), session, owner, *r.tenantId, *r.locationId, *r.deviceId);
    PosLoginGateModel gate(PosSignInPort::of(auth), session);
    gate.start();
    // The gate loads its users asynchronously. qWaitFor keeps the event loop running meanwhile and
    // gives up after 5000 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gate.busy(); }, 5000));
    ASSERT_EQ(gate.lijstWeergave(), QStringLiteral("users"));
    const QString managerId = users.front().id;
    gate.tapUser(managerId);
    EerstePincodeDialoogModel& dialoog = *gate.eerstePincode();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialoog.isOpen(); }, 5000));
    EXPECT_EQ(dialoog.titel(), QStringLiteral("Kies een pincode voor Manager"));
    // The PIN 4719 is entered in two rounds, each ended with verder(); the dialog is expected to
    // close after the second one.
    for (int step = 0; step < 2; ++step) {
        for (const char* k : {"4", "7", "1", "9"})
            dialoog.key(QString::fromLatin1(k));
        dialoog.verder();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialoog.isOpen(); }, 5000));
    EXPECT_EQ(session.userContext().userId, managerId);
    EXPECT_FALSE(gate.shown());
    // Signed out first, so that the next login has to succeed on the stored PIN and not on the
    // open session.
    auth.logout();
    EXPECT_EQ(QCoro::waitFor(auth.loginWithPin(QStringLiteral("4719"), std::nullopt)),
              VenquilLoginResult(VenquilLoginOk{}));

    // Registering again (after a failed save, say) adds nobody.
    ASSERT_TRUE(QCoro::waitFor(f.submitRegistration()));
    // Unlike the query above, this count is not given a tenant, so it is not limited to the ids of
    // this registration.
    EXPECT_EQ(db.run([](AppDatabase& d) { return LocalUserRepository(d).countActive(); }), 1);
}

TEST_F(OnboardingTest, AFailureKeepsTheFormAndSaysWhy) {
    registrations.failSave = true;
    auto& f = form();
    fillIn(f, QStringLiteral("Brasserie Noord"), QStringLiteral("Centrum"), QStringLiteral("2"));
    EXPECT_FALSE(QCoro::waitFor(f.submitRegistration()));
    EXPECT_EQ(f.errorText(),
              QStringLiteral("De registratie kon niet worden opgeslagen. Probeer het opnieuw."));
    // The entered values have to survive the failure, because the retry below submits the same
    // form without filling it in again.
    EXPECT_EQ(f.businessName(), QStringLiteral("Brasserie Noord"));
    EXPECT_EQ(f.registerNumber(), QStringLiteral("2"));
    EXPECT_FALSE(f.busy());
    EXPECT_EQ(completions, 0);

    // A second attempt after the store recovered goes through and clears the message.
    registrations.failSave = false;
    EXPECT_TRUE(QCoro::waitFor(f.submitRegistration()));
    EXPECT_TRUE(f.errorText().isEmpty());
    EXPECT_EQ(completions, 1);
}

TEST_F(OnboardingTest, DemonstrationRegisterLoadsTheExampleData) {
    auto& f = form();
    // No field is filled in: the demonstration brings its own names and register number 1.
    ASSERT_TRUE(QCoro::waitFor(f.submitDemonstration()));
    const DeviceRegistration& r = registrations.registration;
    EXPECT_TRUE(r.onboardingCompleted);
    EXPECT_EQ(r.companyName, QStringLiteral("Demo Café"));
    EXPECT_EQ(r.locationName, QStringLiteral("Hoofdvestiging"));
    EXPECT_EQ(r.kassanummer, 1);
    EXPECT_TRUE(r.demonstration);
    EXPECT_TRUE(isDemonstrationRegistration(r));
    const auto counts = db.run([tenant = *r.tenantId, location = *r.locationId](AppDatabase& d) {
        return readShellPlaceholderCounts(d, tenant, location);
    });
    // Two operators and twenty products, the same numbers the shell page shows as text in the last
    // test.
    EXPECT_EQ(counts, (ShellPlaceholderCounts{2, 20}));
    EXPECT_EQ(completions, 1);
}

TEST_F(OnboardingTest, TheDemonstrationMarkIsStoredAndEndsWithAJoin) {
    auto& f = form();
    ASSERT_TRUE(QCoro::waitFor(f.submitDemonstration()));
    const DeviceRegistration stored = registrations.registration;
    const std::optional<DeviceRegistration> read =
        deviceRegistrationFromJson(deviceRegistrationToJson(stored));
    ASSERT_TRUE(read);
    // Comparing the whole struct covers the demonstration mark together with the other fields.
    EXPECT_EQ(*read, stored);

    // A registration stored before the mark existed: known by the demonstration's names.
    DeviceRegistration older = stored;
    older.demonstration = false;
    EXPECT_TRUE(isDemonstrationRegistration(older));
    // Another company name is enough to end the recognition, although the location still has the
    // demonstration's name.
    older.companyName = QStringLiteral("Brasserie Noord");
    EXPECT_FALSE(isDemonstrationRegistration(older));

    // Joined to a business as an extra register: a register of that business from then on.
    RegistrationChange joined;
    // Nothing here touches the mark; applying the change has to clear it by itself.
    joined.tenantId = QStringLiteral("5b0e6a1c-2d3f-4a5b-8c7d-9e0f1a2b3c4d");
    joined.companyName = QStringLiteral("Café De Brug");
    applyRegistrationChange(registrations, joined);
    EXPECT_FALSE(registrations.registration.demonstration);
    EXPECT_FALSE(isDemonstrationRegistration(registrations.registration));
}

TEST_F(OnboardingTest, DemonstrationOnARegisterInUseShowsTheCommandsMessage) {
    // A single order is enough to make the provisioning refuse, so it has to be in the database
    // before the submit.
    db.run([](AppDatabase& d) {
        venquil::testing::seedOrder(
            d, venquil::testing::sampleOrder(QStringLiteral("order-1"), std::nullopt, std::nullopt));
    });
    auto& f = form();
    EXPECT_FALSE(QCoro::waitFor(f.submitDemonstration()));
    // A fixed first sentence followed by the text of the exception; the "Schijf vol." case below
    // is put together in the same way.
    EXPECT_EQ(f.errorText(), QStringLiteral("De demonstratiekassa kon niet worden gestart. Voorbeeldgegevens "
                                            "kunnen niet worden geladen: deze kassa heeft al verkopen, "
                                            "bestellingen of kasladegegevens."));
    EXPECT_FALSE(registrations.registration.onboardingCompleted);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(f.busy());

    // Any other failure of the provisioning is shown the same way.
    auto& failing = form([](AppDatabase&, QString, QString, QString) -> QCoro::Task<void> {
        throw std::runtime_error("Schijf vol.");
        // Never reached, but it makes the lambda a coroutine: the exception is then kept in the
        // task and surfaces when that is awaited, not at the call.
        co_return;
    });
    EXPECT_FALSE(QCoro::waitFor(failing.submitDemonstration()));
    EXPECT_EQ(failing.errorText(),
              QStringLiteral("De demonstratiekassa kon niet worden gestart. Schijf vol."));
}

TEST_F(OnboardingTest, FirstStartThroughTheBootEndsInTheShellPage) {
    PrintEventPublisher printEvents;
    auto record = std::make_shared<HolderRecord>();
    VenquilBootstrapOptions options;
    options.holderFactory = fakeHolderFactory(record);
    options.customerApiBaseUrl = std::nullopt;
    VenquilBootstrap bootstrap(db.database(), printEvents, registrations, std::move(options));
    QCoro::waitFor(bootstrap.bootstrap());
    ASSERT_EQ(bootstrap.phase(), QStringLiteral("onboarding"));
    ASSERT_NE(bootstrap.onboarding(), nullptr);

    // Submitting the boot's own form takes the boot on to the shell; bootstrap() is not called a
    // second time.
    ASSERT_TRUE(QCoro::waitFor(bootstrap.onboarding()->submitDemonstration()));
    QCoro::waitFor(bootstrap.waitForBackgroundWork());
    EXPECT_EQ(bootstrap.phase(), QStringLiteral("shell"));
    EXPECT_TRUE(bootstrap.firstStart());
    ASSERT_TRUE(record->startValues);
    EXPECT_TRUE(record->startValues->firstStart);
    EXPECT_EQ(bootstrap.companyName(), QStringLiteral("Demo Café"));

    ShellPlaceholderViewModel* page = bootstrap.shellPage();
    ASSERT_NE(page, nullptr);
    QCoro::waitFor(page->load());
    EXPECT_FALSE(page->loading());
    EXPECT_EQ(page->businessName(), QStringLiteral("Demo Café"));
    EXPECT_EQ(page->locationName(), QStringLiteral("Hoofdvestiging"));
    EXPECT_EQ(page->registerText(), QStringLiteral("Kassa 1"));
    EXPECT_EQ(page->operatorsText(), QStringLiteral("2 medewerkers"));
    EXPECT_EQ(page->productsText(), QStringLiteral("20 artikelen"));
    // One is a case of its own, since the plural used above would be wrong for it.
    EXPECT_EQ(ShellPlaceholderViewModel::operatorsTextFor(1), QStringLiteral("1 medewerker"));
    EXPECT_EQ(ShellPlaceholderViewModel::productsTextFor(1), QStringLiteral("1 artikel"));
}

} // namespace onboarding_view_model_test
