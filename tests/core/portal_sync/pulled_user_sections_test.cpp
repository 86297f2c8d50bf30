// The writers of the pulled roles and users on a real register file: the login-code rule, the taken codes
// per scope, the retirement of the built-in operators, other tenants, PINs and roles.

#include "core/database/app_database.h"
#include "core/database/schema/users_tables.h"
#include "core/portal_sync/pulled_row.h"
#include "core/portal_sync/pulled_user_sections.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/settings/pin_hash.h"
#include "core/settings/support_code_setting.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace pulled_user_sections_test {

using venquil::testing::TempAppDatabase;

namespace {

const QDateTime kEarlier = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
const QDateTime kRun = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
const PortalPullRun kPull{kRun, QStringLiteral("tenant-1"), QStringLiteral("loc-1")};

class PulledUsersTest : public ::testing::Test {
protected:
    void applyUsers(const std::string& body, const PortalPullRun& run = kPull) {
        db.run([&](AppDatabase& d) { applyPulledUsers(Json::parse(body), run, d); });
    }
    void storeUser(const QString& id, const QString& tenant, const std::optional<QString>& location,
                   const QString& code, bool active = true) {
        schema::LocalUser user;
        user.id = id;
        user.tenantId = tenant;
        user.locationId = location;
        user.displayName = id;
        user.loginCode = code;
        user.role = QStringLiteral("cashier");
        user.isActive = active;
        user.createdAt = kEarlier;
        user.updatedAt = kEarlier;
        db.run([&](AppDatabase& d) { schema::localUsersTable().insert(d.connection(), user); });
    }
    std::optional<schema::LocalUser> user(const QString& id) {
        return db.run([id](AppDatabase& d) {
            return schema::localUsersTable().selectOne(d.connection(), "WHERE id = ?", id);
        });
    }
    TempAppDatabase db;
};

} // namespace

TEST(DefaultLoginCodeTest, LettersDigitsSuffixesAndTheIdCode) {
    const QString id = QStringLiteral("ab-cd-ef01");
    struct Case {
        const char* name;
        std::set<QString> taken;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"Sanne", {}, "SANN"},
        {"Jo", {}, "JO"},
        {"Kees van Dijk", {}, "KEES"}, // nine letters: the first four
        {"Bar12ista", {}, "BA12"},     // letters and two digits
        {"Kassa 12345", {}, "K123"},   // more than three digits: one letter, three digits
        {"Émile", {}, "MILE"},         // accented letters are dropped
        {"J", {}, "ABCD"},             // one letter: the id code
        {"1234", {}, "ABCD"},          // digits only: the id code
        {"Sanne", {"SANN"}, "SAN2"},   // taken: suffix, cut to four
        {"Jo", {"JO", "JO2", "JO3"}, "JO4"},
        {"Sanne", {"SANN", "SAN2", "SAN3", "SAN4", "SAN5", "SAN6", "SAN7", "SAN8", "SAN9"}, "SA10"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(defaultLoginCode(QString::fromUtf8(c.name), id, c.taken), c.expected) << c.name;

    std::set<QString> all = {"JO"};
    for (int i = 2; i <= 99; ++i)
        all.insert(QStringLiteral("JO%1").arg(i));
    EXPECT_EQ(defaultLoginCode(QStringLiteral("Jo"), id, all), "ABCD"); // every suffix taken
}

TEST_F(PulledUsersTest, CodesAreDerivedUniqueInTheirScopeAndStoredUsersKeepTheirs) {
    storeUser("stored-1", "tenant-1", QStringLiteral("loc-1"), "SANN");
    storeUser("other-loc", "tenant-1", QStringLiteral("loc-2"), "PIET");
    applyUsers(R"({"users":[
        {"id":"u1","tenantId":"tenant-1","locationId":"loc-1","displayName":"Sanne de Vries"},
        {"id":"u2","tenantId":"tenant-1","locationId":"loc-1","displayName":"Sanneke","loginCode":""},
        {"id":"u3","tenantId":"tenant-1","locationId":"loc-1","displayName":"Piet"},
        {"id":"u4","tenantId":"tenant-1","locationId":"loc-1","displayName":"Eigen","loginCode":"77",
         "pinCode":"1234","roleId":"role-bar","roleKey":"manager","recordNr":12},
        {"id":"u5","tenantId":"tenant-1","locationId":"loc-1","displayName":"Nieuw","roleKey":"manager"},
        {"id":"u6","tenantId":"tenant-1","locationId":"loc-1","displayName":"Zonder rol","isActive":false}]})");

    EXPECT_EQ(user("stored-1")->loginCode, "SANN"); // not in the export: kept, and taken
    EXPECT_EQ(user("u1")->loginCode, "SAN2");
    EXPECT_EQ(user("u2")->loginCode, "SAN3");
    EXPECT_EQ(user("u3")->loginCode, "PIET"); // taken only in another location
    const auto u4 = user("u4");
    EXPECT_EQ(u4->loginCode, "77");
    EXPECT_TRUE(storedPinMatches(u4->pinCode, QStringLiteral("1234")) && u4->pinCode != "1234");
    EXPECT_EQ(u4->role, "role-bar");
    EXPECT_EQ(u4->recordNr, 12);
    EXPECT_TRUE(u4->isActive);
    EXPECT_EQ(u4->createdAt, kRun);
    EXPECT_EQ(user("u5")->role, "manager");
    EXPECT_EQ(user("u6")->role, "cashier");
    EXPECT_FALSE(user("u6")->isActive);

    // Pulled again without a code: derived again against the others; the creation time stays.
    const PortalPullRun later{kRun.addSecs(60), kPull.tenantId, kPull.locationId};
    applyUsers(R"({"users":[{"id":"u3","tenantId":"tenant-1","locationId":"loc-1","displayName":"Piet"}]})",
               later);
    EXPECT_EQ(user("u3")->loginCode, "PIET");
    EXPECT_EQ(user("u3")->createdAt, kRun);
    EXPECT_EQ(user("u3")->updatedAt, later.now);
}

TEST_F(PulledUsersTest, BuiltInOperatorsRetireOnlyForARealOneOfTheirRoleInTheirScope) {
    storeUser("user-manager", "tenant-1", QStringLiteral("loc-1"), "0001");
    storeUser("user-cashier", "tenant-1", QStringLiteral("loc-1"), "0002");
    // An empty export changes nobody.
    applyUsers(R"({"users":[]})");
    EXPECT_TRUE(user("user-manager")->isActive);
    EXPECT_TRUE(user("user-cashier")->isActive);

    // A manager of another location, or without a role key, retires nobody.
    applyUsers(R"({"users":[{"id":"m0","tenantId":"tenant-1","locationId":"loc-2","displayName":"Ma",
                             "roleKey":"manager"},
                            {"id":"m1","tenantId":"tenant-1","locationId":"loc-1","displayName":"Mi"}]})");
    EXPECT_TRUE(user("user-manager")->isActive);
    EXPECT_TRUE(user("user-cashier")->isActive);

    applyUsers(R"({"users":[{"id":"m2","tenantId":"tenant-1","locationId":"loc-1","displayName":"Marit",
                             "roleKey":"manager"}]})");
    EXPECT_FALSE(user("user-manager")->isActive);
    EXPECT_EQ(user("user-manager")->updatedAt, kRun);
    EXPECT_TRUE(user("user-cashier")->isActive);

    // An export that holds the built-in operator itself never retires it.
    applyUsers(R"({"users":[{"id":"user-cashier","tenantId":"tenant-1","locationId":"loc-1",
                             "displayName":"Kassa","loginCode":"0002"},
                            {"id":"c2","tenantId":"tenant-1","locationId":"loc-1","displayName":"Cas",
                             "roleKey":"cashier"}]})");
    EXPECT_TRUE(user("user-cashier")->isActive);
}

TEST_F(PulledUsersTest, OtherTenantsStepAsideOnlyForAnActiveUserOfThisRegistersTenant) {
    storeUser("foreign", "tenant-9", std::nullopt, "FORE");
    // A stray first row of another tenant, a row without tenant and an inactive own user switch nobody off.
    applyUsers(R"({"users":[{"id":"s1","tenantId":"tenant-9","displayName":"Stray"},
                            {"id":"s2","displayName":"Geen"},
                            {"id":"s3","tenantId":"tenant-1","displayName":"Uit","isActive":false}]})");
    EXPECT_TRUE(user("foreign")->isActive);
    EXPECT_TRUE(user("s1")->isActive);

    applyUsers(R"({"users":[{"id":"s1","tenantId":"tenant-9","displayName":"Stray"},
                            {"id":"own","tenantId":"tenant-1","locationId":"loc-1","displayName":"Eigen"}]})");
    EXPECT_FALSE(user("foreign")->isActive);
    EXPECT_FALSE(user("s1")->isActive);
    EXPECT_FALSE(user("s2")->isActive); // no tenant: not this register's
    EXPECT_TRUE(user("own")->isActive);
}

TEST_F(PulledUsersTest, ASupportCodePinIsNotStoredAndABadRowNamesNoValue) {
    db.run([](AppDatabase& d) {
        PosLocalKvRepository kv(d);
        SupportCodeSetting(kv).store(QStringLiteral("9911"));
    });
    applyUsers(R"({"users":[{"id":"u1","tenantId":"tenant-1","displayName":"Anna","pinCode":"9911"},
                            {"id":"u2","tenantId":"tenant-1","displayName":"Bram","pinCode":"4321"}]})");
    EXPECT_EQ(user("u1")->pinCode, "");
    const QString bram = user("u2")->pinCode;
    EXPECT_TRUE(PinHash::looksEncoded(bram) && storedPinMatches(bram, QStringLiteral("4321")));

    // The PIN as typed is kept only as its hash: the same PIN keeps the stored hash, a new one gets its
    // own, and a hash (the one this register pushed) comes back as it is.
    applyUsers(R"({"users":[{"id":"u2","tenantId":"tenant-1","displayName":"Bram","pinCode":"4321"}]})");
    EXPECT_EQ(user("u2")->pinCode, bram);
    applyUsers(R"({"users":[{"id":"u2","tenantId":"tenant-1","displayName":"Bram","pinCode":"8642"}]})");
    const QString changed = user("u2")->pinCode;
    EXPECT_TRUE(PinHash::looksEncoded(changed) && storedPinMatches(changed, QStringLiteral("8642")));
    const Json echoed{{"users", Json::array({Json{{"id", "u2"},
                                                  {"tenantId", "tenant-1"},
                                                  {"displayName", "Bram"},
                                                  {"pinCode", bram.toStdString()}}})}};
    applyUsers(echoed.dump());
    EXPECT_EQ(user("u2")->pinCode, bram);

    // A malformed row rolls the section back; its error holds neither PIN nor code.
    QString error;
    try {
        applyUsers(R"({"users":[{"id":"u3","tenantId":"tenant-1","displayName":"Cor","pinCode":"5555"},
                                {"id":"u4","displayName":"Dirk","pinCode":5678,"loginCode":"DK"}]})");
    } catch (const PulledRowError& e) {
        error = QString::fromUtf8(e.what());
    }
    EXPECT_EQ(error, "section=users id=u4 key=pinCode expected=text");
    EXPECT_FALSE(error.contains("5678"));
    EXPECT_FALSE(user("u3").has_value());
}

TEST(PulledRolesTest, RolesAreMergedWithTheirPermissionCodesAsTexts) {
    TempAppDatabase db;
    const auto role = [&](const QString& id) {
        return db.run([id](AppDatabase& d) {
            return schema::localPosRolesTable().selectOne(d.connection(), "WHERE id = ?", id);
        });
    };
    db.run([](AppDatabase& d) {
        applyPulledRoles(Json::parse(R"({"roles":[
            {"id":"r1","tenantId":"tenant-1","name":"Bar","permissionsJson":["sales.sell",12],"sortOrder":3},
            {"id":"r2","name":"Leeg","description":"Geen rechten","isActive":false,"isBuiltin":true}]})"),
                         PortalPullRun{kEarlier, "tenant-1", "loc-1"}, d);
    });
    EXPECT_EQ(role("r1")->permissionsJson, R"(["sales.sell","12"])");
    EXPECT_EQ(role("r1")->sortOrder, 3);
    EXPECT_EQ(role("r1")->source, "cloud");
    EXPECT_EQ(role("r1")->syncStatus, "synced");
    EXPECT_EQ(role("r2")->permissionsJson, "[]");
    EXPECT_EQ(role("r2")->description, std::optional<QString>("Geen rechten"));
    EXPECT_FALSE(role("r2")->isActive);
    EXPECT_TRUE(role("r2")->isBuiltin);

    // Again: the creation time stays; a text instead of a list fails the section and changes nothing.
    db.run([](AppDatabase& d) {
        applyPulledRoles(Json::parse(R"({"roles":[{"id":"r1","name":"Bar 2"}]})"), kPull, d);
    });
    EXPECT_EQ(role("r1")->name, "Bar 2");
    EXPECT_EQ(role("r1")->createdAt, kEarlier);
    EXPECT_EQ(role("r1")->updatedAt, kRun);
    QString error;
    try {
        db.run([](AppDatabase& d) {
            applyPulledRoles(Json::parse(R"({"roles":[{"id":"r1","name":"Bar 3"},
                                                      {"id":"r3","name":"X","permissionsJson":"sales.sell"}]})"),
                             kPull, d);
        });
    } catch (const PulledRowError& e) {
        error = QString::fromUtf8(e.what());
    }
    EXPECT_EQ(error, "section=roles id=r3 key=permissionsJson expected=list");
    EXPECT_EQ(role("r1")->name, "Bar 2");
}

} // namespace pulled_user_sections_test
