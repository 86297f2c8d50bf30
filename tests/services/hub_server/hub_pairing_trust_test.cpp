#include "support/hub_test_server.h"

#include "core/hub/hub_pairing_guard.h"
#include "core/hub/hub_state_store.h"
#include "core/settings/pin_hash.h"

#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>
#include <vector>

using namespace venquil;

namespace hub_pairing_trust_test {

using venquil::testing::HubTestDevice;
using venquil::testing::HubTestReply;
using venquil::testing::HubTestServer;

const QString kValidate = QStringLiteral("/hub/v1/pairing/validate");

QString otherCode(const QString& code) {
    return code == QLatin1String("000000") ? QStringLiteral("000001") : QStringLiteral("000000");
}

QHostAddress loopback(int last) {
    return QHostAddress(QStringLiteral("127.0.0.%1").arg(last));
}

HubTestReply pairFrom(HubTestServer& hub, int last, const QString& code, const QString& deviceId) {
    const Json body{{"code", code}, {"sourceDeviceId", deviceId}};
    return hub.request("POST", kValidate, QByteArray::fromStdString(body.dump()), nullptr, {},
                       loopback(last));
}

// The manager's "Toestaan" on the main register's screen for the device asking from 127.0.0.`last`.
bool allow(HubTestServer& hub, int last, const QString& deviceId) {
    return hub.hub([&](HubStateStore& store) {
        return store.answerPairingApproval(loopback(last).toString(), deviceId, true);
    });
}

// As a guesser with many addresses does while the panel is open: a few wrong codes per address (from
// 127.0.0.3 to 127.0.0.12), and a fresh code drawn by the hub every few tries, so neither the address wait
// nor the offer's own count is reached, until the location's budget of the hour is used up.
void useUpTheLocationBudget(HubTestServer& hub) {
    int last = 2;
    for (int wrong = 0; wrong < HubPairingLocationBudget::kBudgetPerHour; ++wrong) {
        if (wrong % 4 == 0)
            hub.hub([&](HubStateStore& store) { store.refreshPairingCode("hub-main", hub.clock.nowUtc()); });
        if (wrong % 2 == 0)
            ++last;
        EXPECT_EQ(pairFrom(hub, last, otherCode(hub.pairingCode()), "tablet-9").json()["failureCode"],
                  "pairing_invalid")
            << wrong;
    }
}

TEST(HubPairingTrust, NoNetworkAnswerCarriesTheCode) {
    HubTestServer hub;
    hub.addUser(QStringLiteral("mgr"), QStringLiteral("manager"), true, QStringLiteral("4711"));
    const HubTestDevice tablet = hub.pairDevice(QStringLiteral("tablet-1"));
    hub.pairingCode(); // the main register's screen shows the next code: the first paired tablet-1
    std::vector<HubTestReply> answers;
    for (const HubTestDevice* caller : {static_cast<const HubTestDevice*>(nullptr), &tablet}) {
        for (const char* path : {"/hub/v1/pairing", "/hub/v1/health", "/hub/v1/discover", "/hub/v1/devices"})
            answers.push_back(hub.get(QString::fromLatin1(path), caller));
    }
    // An unpaired caller learns nothing of the offer; a paired one sees its expiry and labels.
    EXPECT_EQ(answers.front().json(), Json::object());
    const HubTestReply status = answers[4];
    EXPECT_EQ(status.json()["active"], true);
    EXPECT_TRUE(status.json().contains("expiresAt"));
    EXPECT_EQ(status.json()["hubDeviceLabel"], "Hoofdkassa");
    EXPECT_EQ(status.json()["locationLabel"], "Centrum");
    const QString refresh = QStringLiteral("/hub/v1/pairing/refresh");
    answers.push_back(hub.post(refresh,
                               hub.withPinProof(tablet, refresh, Json{{"managerUserId", "mgr"}},
                                                QStringLiteral("mgr"), QStringLiteral("4711")),
                               &tablet));
    EXPECT_EQ(answers.back().status, 200);
    answers.push_back(hub.post(kValidate, Json{{"code", hub.pairingCode()}, {"sourceDeviceId", "tablet-2"}}));
    EXPECT_EQ(answers.back().json()["granted"], true);
    answers.push_back(
        hub.post(kValidate, Json{{"code", otherCode(hub.pairingCode())}, {"sourceDeviceId", "x"}}));
    // Checked against the code as it stands after the refresh, and the one before.
    const QByteArray code = hub.pairingCode().toUtf8();
    for (const HubTestReply& answer : answers) {
        EXPECT_FALSE(answer.json().contains("code")) << answer.body.toStdString();
        EXPECT_FALSE(answer.body.contains("\"" + code + "\"")) << answer.body.toStdString();
    }
}

TEST(HubPairingTrust, APairedIdIsRefusedWithoutItsSecretAndTheRealDeviceKeepsWorking) {
    HubTestServer hub;
    const HubTestDevice tablet = hub.pairDevice(QStringLiteral("tablet-1"));
    const HubTestDevice intruder = hub.pairDevice(QStringLiteral("tablet-2"));
    const Json takeOver{{"code", hub.pairingCode()}, {"sourceDeviceId", "tablet-1"}};
    // An unpaired caller and a paired device with its own secret alike.
    for (const HubTestDevice* caller : {static_cast<const HubTestDevice*>(nullptr), &intruder}) {
        const HubTestReply refused = hub.post(kValidate, takeOver, caller);
        EXPECT_EQ(refused.status, 409);
        EXPECT_EQ(refused.json()["granted"], false);
        EXPECT_EQ(refused.json()["failureCode"], "device_already_paired");
        EXPECT_EQ(refused.json()["failureMessage"],
                  "Dit apparaat is al gekoppeld. Ontkoppel het eerst op de hoofdkassa.");
        EXPECT_FALSE(refused.json().contains("deviceSecret"));
    }
    hub.hub([](HubStateStore& store) { store.openPairingWindow(std::chrono::seconds(60)); });
    EXPECT_EQ(hub.post(QStringLiteral("/hub/v1/pairing/auto"), Json{{"sourceDeviceId", "tablet-1"}}).status,
              409);
    EXPECT_EQ(hub.get(QStringLiteral("/hub/v1/devices"), &tablet).status, 200);

    // The device itself, with its current secret, pairs again: the secret rotates.
    const HubTestReply rotated = hub.post(kValidate, takeOver, &tablet);
    ASSERT_EQ(rotated.status, 200);
    const HubTestDevice renewed{tablet.id,
                                QString::fromStdString(rotated.json()["deviceSecret"].get<std::string>())};
    EXPECT_NE(renewed.secret, tablet.secret);
    EXPECT_EQ(hub.get(QStringLiteral("/hub/v1/devices"), &tablet).status, 403);
    EXPECT_EQ(hub.get(QStringLiteral("/hub/v1/devices"), &renewed).status, 200);

    const Json asHub =
        hub.post(kValidate, Json{{"code", hub.pairingCode()}, {"sourceDeviceId", "hub-main"}}).json();
    EXPECT_EQ(asHub["failureCode"], "pairing_hub_device");
}

TEST(HubPairingTrust, PairingWithAnOfflineRegistersNameOrAddressLeavesThatRegisterPaired) {
    HubTestServer hub;
    const Json asBar{{"code", hub.pairingCode()}, {"sourceDeviceId", "bar-1"}, {"deviceDisplayName", "Bar"}};
    const HubTestReply paired =
        hub.request("POST", kValidate, QByteArray::fromStdString(asBar.dump()), nullptr, {}, loopback(5));
    ASSERT_EQ(paired.json()["granted"], true);
    const HubTestDevice bar{QStringLiteral("bar-1"),
                            QString::fromStdString(paired.json()["deviceSecret"].get<std::string>())};
    // Bar is offline for an hour; a newcomer takes its name, then its address.
    hub.clock.advanceSeconds(3600);
    for (const auto& [id, name, from] : std::vector<std::tuple<const char*, const char*, int>>{
             {"nieuw-1", "Bar", 6}, {"nieuw-2", "Terras", 5}, {"nieuw-3", "bar", 5}}) {
        SCOPED_TRACE(id);
        hub.hub([&](HubStateStore& store) { store.refreshPairingCode(QStringLiteral("hub-main")); });
        const Json newcomer{{"code", hub.pairingCode()}, {"sourceDeviceId", id}, {"deviceDisplayName", name}};
        EXPECT_EQ(hub.request("POST", kValidate, QByteArray::fromStdString(newcomer.dump()), nullptr, {},
                              loopback(from))
                      .json()["granted"],
                  true);
        EXPECT_TRUE(
            hub.hub([](HubStateStore& store) { return store.isDeviceRegistered(QStringLiteral("bar-1")); }));
        EXPECT_EQ(hub.get(QStringLiteral("/hub/v1/devices"), &bar).status, 200);
    }
}

// A stranger guessing from many addresses never voids the code shown: once wrong codes came, its right
// code waits for the manager on the main register's screen, whoever typed it.
TEST(HubPairingTrust, AfterWrongCodesTheRightCodeWaitsForTheManagerAndGuessingNeverVoidsIt) {
    QTemporaryDir folder;
    HubTestServer::Config config;
    config.hubFolder = folder.path();
    auto hub = std::make_unique<HubTestServer>(config);
    const QString code = hub->pairingCode();
    for (int last = 2; last <= 26; ++last)
        EXPECT_EQ(pairFrom(*hub, last, otherCode(code), "tablet-9").json()["failureCode"],
                  last - 2 < HubPairingLocationBudget::kBudgetPerHour ? "pairing_invalid"
                                                                      : "pairing_throttled")
            << last;
    EXPECT_EQ(hub->pairingCode(), code) << "the code shown stays";

    // The owner's register types it: asked once on the main register's screen, however often it tries.
    for (int i = 0; i < 2; ++i) {
        const Json waiting = pairFrom(*hub, 50, code, "kassa-3").json();
        EXPECT_EQ(waiting["granted"], false);
        EXPECT_EQ(waiting["failureCode"], "pairing_awaiting_approval");
    }
    // A guess that hit the code asks as well; the manager refuses it and allows the own register.
    EXPECT_EQ(pairFrom(*hub, 27, code, "tablet-9").json()["failureCode"], "pairing_awaiting_approval");
    const auto asked = hub->hub([](HubStateStore& store) { return store.pairingApprovals(); });
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].address, "127.0.0.50");
    EXPECT_EQ(asked[0].deviceId, "kassa-3");
    EXPECT_EQ(asked[1].address, "127.0.0.27");
    EXPECT_TRUE(hub->hub([](HubStateStore& store) {
        return store.answerPairingApproval(QStringLiteral("127.0.0.27"), QStringLiteral("tablet-9"), false);
    }));
    EXPECT_TRUE(allow(*hub, 50, "kassa-3"));
    EXPECT_EQ(pairFrom(*hub, 27, code, "tablet-9").json()["failureCode"], "pairing_awaiting_approval");
    EXPECT_FALSE(hub->hub([](HubStateStore& store) { return store.isDeviceRegistered("tablet-9"); }));
    const Json granted = pairFrom(*hub, 50, code, "kassa-3").json();
    EXPECT_EQ(granted["granted"], true) << granted.dump();
    EXPECT_TRUE(hub->hub([](HubStateStore& store) { return store.pairingApprovals().empty(); }));

    // The hub keeps only the code's hash, so after a restart it shows a new code; with the hour's budget
    // used up by the guesses it waits for the manager too.
    hub.reset();
    hub = std::make_unique<HubTestServer>(config);
    const QString next = hub->pairingCode();
    EXPECT_NE(next, code);
    EXPECT_EQ(pairFrom(*hub, 12, next, "tablet-8").json()["failureCode"], "pairing_awaiting_approval");
}

// A stranger that watches the open routes for the moment a new code appears: the status route answers
// it the same whatever the offer does, and trying codes while none is valid uses up its free tries, so
// its burst at the new code waits and the register that types the code from the screen pairs.
TEST(HubPairingTrust, AStrangerCannotTimeItsGuessesToAFreshCode) {
    struct Case {
        const char* name;
        const char* refusalWhileNoCode;
        std::function<void(HubTestServer&)> endTheCode;
    };
    const std::vector<Case> cases{
        {"after a grant", "pairing_not_active", [](HubTestServer& hub) { hub.pairDevice("tablet-1"); }},
        {"after the code ran out", "pairing_expired",
         [](HubTestServer& hub) {
             hub.pairingCode();
             hub.clock.advanceSeconds(HubStateStore::kPairingOfferSeconds);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HubTestServer hub;
        const HubTestDevice paired = hub.pairDevice("kassa-2");
        std::vector<Json> seen{hub.get(QStringLiteral("/hub/v1/pairing")).json()};
        c.endTheCode(hub);
        seen.push_back(hub.get(QStringLiteral("/hub/v1/pairing")).json());
        for (int last : {2, 3}) {
            for (int poll = 0; poll < HubPairingThrottle::kFreeAttempts; ++poll)
                EXPECT_EQ(pairFrom(hub, last, QStringLiteral("123456"), "tablet-9").json()["failureCode"],
                          c.refusalWhileNoCode);
        }
        hub.pairingCode();
        seen.push_back(hub.get(QStringLiteral("/hub/v1/pairing")).json());
        hub.hub([](HubStateStore& store) { return store.refreshPairingCode("hub-main"); });
        const QString renewed = hub.pairingCode();
        seen.push_back(hub.get(QStringLiteral("/hub/v1/pairing")).json());
        for (const Json& answer : seen)
            EXPECT_EQ(answer, Json::object());
        EXPECT_TRUE(hub.get(QStringLiteral("/hub/v1/pairing"), &paired).json().contains("expiresAt"));

        for (int last : {2, 3}) {
            for (int guess = 0; guess < HubPairingThrottle::kFreeAttempts; ++guess)
                EXPECT_EQ(pairFrom(hub, last, otherCode(renewed), "tablet-9").json()["failureCode"],
                          "pairing_throttled");
        }
        EXPECT_EQ(hub.hub([](HubStateStore& store) { return store.pairingOffer()->wrongCodes; }), 0);
        EXPECT_EQ(pairFrom(hub, 9, renewed, "kassa-3").json()["granted"], true);
    }
}

TEST(HubPairingTrust, AnAddressWaitsAfterFiveWrongCodesAlsoAfterARestart) {
    QTemporaryDir folder;
    HubTestServer::Config config;
    config.hubFolder = folder.path();
    auto hub = std::make_unique<HubTestServer>(config);
    const QString code = hub->pairingCode();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pairFrom(*hub, 2, otherCode(code), "tablet-9").json()["failureCode"], "pairing_invalid");
    hub.reset();
    hub = std::make_unique<HubTestServer>(config);
    const QString next = hub->pairingCode();
    EXPECT_EQ(pairFrom(*hub, 2, next, "tablet-9").json()["failureCode"], "pairing_throttled");
    EXPECT_EQ(pairFrom(*hub, 3, next, "tablet-9").json()["granted"], true);
}

TEST(HubPairingTrust, WrongCodesOverManyCodesAndAddressesAreLimitedPerHourAlsoAfterARestart) {
    QTemporaryDir folder;
    HubTestServer::Config config;
    config.hubFolder = folder.path();
    auto hub = std::make_unique<HubTestServer>(config);
    useUpTheLocationBudget(*hub);

    // The location's budget is used up: a wrong code from a new address waits, and the right code waits
    // for the manager, also for a fresh code after a restart.
    const Json waiting = pairFrom(*hub, 200, otherCode(hub->pairingCode()), "tablet-9").json();
    EXPECT_EQ(waiting["failureCode"], "pairing_throttled");
    EXPECT_EQ(waiting["failureMessage"],
              "Te veel onjuiste koppelcodes. Probeer het over 30 seconden opnieuw.");
    EXPECT_EQ(pairFrom(*hub, 200, hub->pairingCode(), "tablet-9").json()["failureCode"],
              "pairing_awaiting_approval");
    hub.reset();
    hub = std::make_unique<HubTestServer>(config);
    EXPECT_EQ(pairFrom(*hub, 201, otherCode(hub->pairingCode()), "tablet-9").json()["failureCode"],
              "pairing_throttled");
    EXPECT_EQ(pairFrom(*hub, 201, hub->pairingCode(), "tablet-9").json()["failureCode"],
              "pairing_awaiting_approval");

    // The wait grows with every further wrong code.
    hub->clock.advanceSeconds(31);
    EXPECT_EQ(pairFrom(*hub, 202, otherCode(hub->pairingCode()), "tablet-9").json()["failureCode"],
              "pairing_invalid");
    hub->clock.advanceSeconds(31);
    EXPECT_EQ(pairFrom(*hub, 203, otherCode(hub->pairingCode()), "tablet-9").json()["failureCode"],
              "pairing_throttled");

    // A new hour (and a new code): the right code pairs.
    hub->clock.advanceSeconds(3600);
    EXPECT_EQ(pairFrom(*hub, 204, hub->pairingCode(), "tablet-9").json()["granted"], true);
}

TEST(HubPairingTrust, ACodeRenewedOnTheMainRegistersScreenGetsAFreshBudgetThatSurvivesARestart) {
    QTemporaryDir folder;
    HubTestServer::Config config;
    config.hubFolder = folder.path();
    auto hub = std::make_unique<HubTestServer>(config);
    useUpTheLocationBudget(*hub);
    ASSERT_EQ(pairFrom(*hub, 100, otherCode(hub->pairingCode()), "kassa-2").json()["failureCode"],
              "pairing_throttled");
    // and keeps it so with one wrong guess a minute.
    hub->clock.advanceSeconds(61);
    pairFrom(*hub, 101, otherCode(hub->pairingCode()), "tablet-9");

    // The owner asks for a new code on the main register's own screen: from then on the location counts
    // wrong codes afresh, also after a restart (which draws the code anew, as the hub keeps only its hash);
    // an address's own wait stays.
    hub->hub([&](HubStateStore& store) { store.renewPairingCodeOnScreen("hub-main"); });
    hub.reset();
    hub = std::make_unique<HubTestServer>(config);
    const QString renewed = hub->pairingCode();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pairFrom(*hub, 120, otherCode(renewed), "tablet-9").json()["failureCode"],
                  "pairing_invalid");
    EXPECT_EQ(pairFrom(*hub, 120, renewed, "tablet-9").json()["failureCode"], "pairing_throttled");
    EXPECT_EQ(hub->hub([](HubStateStore& store) { return store.pairingOffer()->wrongCodes; }), 5);
    EXPECT_EQ(pairFrom(*hub, 150, renewed, "kassa-2").json()["failureCode"], "pairing_awaiting_approval");
    EXPECT_TRUE(allow(*hub, 150, "kassa-2"));
    const Json granted = pairFrom(*hub, 150, renewed, "kassa-2").json();
    EXPECT_EQ(granted["granted"], true) << granted.dump();
}

// Pairing without a code: blind polls while the window is closed meet a growing wait per address, and an
// open window pairs a few devices the manager allowed, each listed for the manager, then closes.
TEST(HubPairingTrust, PairingWithoutACodeIsThrottledPerAddressAndAWindowPairsAFewDevices) {
    HubTestServer hub;
    const auto autoFrom = [&](int last, const QString& deviceId) {
        const Json body{{"sourceDeviceId", deviceId}};
        return hub
            .request("POST", QStringLiteral("/hub/v1/pairing/auto"), QByteArray::fromStdString(body.dump()),
                     nullptr, {}, loopback(last))
            .json();
    };
    for (int poll = 0; poll < HubPairingThrottle::kFreeAttempts; ++poll)
        EXPECT_EQ(autoFrom(2, QStringLiteral("blind-%1").arg(poll))["failureCode"], "pairing_window_closed");
    EXPECT_EQ(autoFrom(2, "blind-9")["failureCode"], "pairing_throttled");
    EXPECT_EQ(autoFrom(3, "kassa-3")["failureCode"], "pairing_window_closed");

    hub.hub([](HubStateStore& store) { store.openPairingWindow(std::chrono::minutes(5)); });
    EXPECT_EQ(autoFrom(2, "blind-9")["failureCode"], "pairing_throttled") << "the wait stays";
    for (int i = 0; i < HubStateStore::kMaxDevicesPerWindow; ++i) {
        const QString id = QStringLiteral("nieuw-%1").arg(i);
        EXPECT_EQ(autoFrom(4, id)["failureCode"], "pairing_awaiting_approval") << i;
        EXPECT_TRUE(allow(hub, 4, id)) << i;
        EXPECT_EQ(autoFrom(4, id)["granted"], true) << i;
    }
    EXPECT_EQ(autoFrom(4, "nieuw-9")["failureCode"], "pairing_window_closed");
    EXPECT_FALSE(hub.hub([](HubStateStore& store) { return store.pairingWindowUntil().has_value(); }))
        << "the window closed after the last device it pairs";
    const auto paired = hub.hub([](HubStateStore& store) { return store.pairedInWindow(); });
    ASSERT_EQ(paired.size(), static_cast<std::size_t>(HubStateStore::kMaxDevicesPerWindow));
    EXPECT_EQ(paired[0].deviceId, "nieuw-0");
    EXPECT_EQ(paired[0].address, "127.0.0.4");
    EXPECT_FALSE(hub.hub([](HubStateStore& store) { return store.isDeviceRegistered("nieuw-9"); }));
}

// A stranger polling the window's route blind from three addresses before the manager opens it: once its
// waits ran out it is only listed on the main register's screen, as the register the manager means is;
// the window pairs only what the manager allowed, and a refused address asks no more in that window.
TEST(HubPairingTrust, ABlindPollerAheadOfTheWindowWaitsForTheManagersAllow) {
    HubTestServer hub;
    const auto autoFrom = [&](int last, const QString& deviceId,
                              const QString& name = QStringLiteral("Laptop")) {
        const Json body{{"sourceDeviceId", deviceId}, {"deviceDisplayName", name}};
        return hub
            .request("POST", QStringLiteral("/hub/v1/pairing/auto"), QByteArray::fromStdString(body.dump()),
                     nullptr, {}, loopback(last))
            .json();
    };
    const std::vector<int> stranger{2, 3, 5};
    for (int poll = 0; poll < 8; ++poll) {
        for (const int last : stranger)
            autoFrom(last, QStringLiteral("blind-%1").arg(last));
        hub.clock.advanceSeconds(2);
    }
    hub.hub([](HubStateStore& store) { store.openPairingWindow(std::chrono::minutes(5)); });
    // The register the manager means asks first, and again as it waits; the stranger's waits run out a
    // little later.
    EXPECT_EQ(autoFrom(7, "kassa-2", "Terras")["failureCode"], "pairing_awaiting_approval");
    for (qint64 waited = 0; waited < HubPairingThrottle::kFirstWait.count() * 4; waited += 10) {
        hub.clock.advanceSeconds(10);
        EXPECT_EQ(autoFrom(7, "kassa-2", "Terras")["failureCode"], "pairing_awaiting_approval");
    }
    for (int poll = 0; poll < 3; ++poll)
        for (const int last : stranger) {
            const Json answer = autoFrom(last, QStringLiteral("blind-%1").arg(last));
            EXPECT_EQ(answer["granted"], false) << last;
            EXPECT_EQ(answer["failureCode"], "pairing_awaiting_approval") << last;
            EXPECT_FALSE(answer.contains("deviceSecret"));
        }
    const auto asked = hub.hub([](HubStateStore& store) { return store.pairingApprovals(); });
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].address, "127.0.0.7");
    EXPECT_EQ(asked[0].displayName, "Terras");
    EXPECT_EQ(asked[1].address, "127.0.0.2");
    EXPECT_EQ(asked[1].displayName, "Laptop");

    // "Toestaan" for the register: it pairs at its next try, the window still open for the others.
    EXPECT_TRUE(allow(hub, 7, "kassa-2"));
    EXPECT_EQ(autoFrom(7, "kassa-2", "Terras")["granted"], true);
    const QDateTime at = hub.clock.nowUtc();
    EXPECT_TRUE(hub.hub([at](HubStateStore& store) { return store.isPairingWindowOpen(at); }));
    // "Weigeren" for a stranger's address: it asks no more in this window, under any device id.
    EXPECT_TRUE(hub.hub([](HubStateStore& store) {
        return store.answerPairingApproval(QStringLiteral("127.0.0.2"), QStringLiteral("blind-2"), false);
    }));
    EXPECT_EQ(autoFrom(2, "blind-2")["failureCode"], "pairing_refused");
    EXPECT_EQ(autoFrom(2, "blind-9")["failureCode"], "pairing_refused");
    for (const int last : stranger)
        EXPECT_FALSE(hub.hub([&](HubStateStore& store) {
            return store.isDeviceRegistered(QStringLiteral("blind-%1").arg(last));
        }));
    const auto paired = hub.hub([](HubStateStore& store) { return store.pairedInWindow(); });
    ASSERT_EQ(paired.size(), 1u);
    EXPECT_EQ(paired[0].deviceId, "kassa-2");
    // When the window ran out, its requests are no longer listed.
    hub.clock.advanceSeconds(5 * 60);
    EXPECT_TRUE(hub.hub([](HubStateStore& store) { return store.pairingApprovals(); }).empty());
}

Json autoPairFrom(HubTestServer& hub, int last, const QString& deviceId,
                  const QString& name = QStringLiteral("Laptop")) {
    const Json body{{"sourceDeviceId", deviceId}, {"deviceDisplayName", name}};
    return hub
        .request("POST", QStringLiteral("/hub/v1/pairing/auto"), QByteArray::fromStdString(body.dump()),
                 nullptr, {}, loopback(last))
        .json();
}

std::vector<std::pair<QString, bool>> listed(HubTestServer& hub) {
    std::vector<std::pair<QString, bool>> rows; // address, paired
    for (const HubPairingApproval& asked :
         hub.hub([](HubStateStore& store) { return store.pairingApprovals(); }))
        rows.emplace_back(asked.address, asked.paired);
    return rows;
}

// Six blind pollers from six addresses, each with a fresh device id at every try, ahead of the owner's
// register: each address holds one place, the places go to the first four, and the owner's register is
// turned away with the two others, which the panel counts. One "refuse all" frees the places; the owner's
// register is listed at its next try and pairs after one "Toestaan"; the list does not shift when it pairs.
TEST(HubPairingTrust, SixBlindPollersAheadOfTheOwnersRegisterPairAfterOneRefuseAll) {
    HubTestServer hub;
    hub.hub([](HubStateStore& store) { store.openPairingWindow(std::chrono::minutes(5)); });
    const std::vector<int> blind{2, 3, 4, 5, 6, 8};
    for (int round = 0; round < 3; ++round)
        for (const int last : blind)
            EXPECT_EQ(
                autoPairFrom(hub, last, QStringLiteral("blind-%1-%2").arg(last).arg(round))["failureCode"],
                "pairing_awaiting_approval")
                << last;
    const auto asked = hub.hub([](HubStateStore& store) { return store.pairingApprovals(); });
    ASSERT_EQ(asked.size(), static_cast<std::size_t>(HubStateStore::kMaxApprovals));
    for (std::size_t i = 0; i < asked.size(); ++i) {
        EXPECT_EQ(asked[i].address, loopback(blind[i]).toString());
        EXPECT_EQ(asked[i].deviceId, QStringLiteral("blind-%1-2").arg(blind[i]))
            << "the fresh id takes its place";
    }
    EXPECT_EQ(autoPairFrom(hub, 7, "kassa-2", "Terras")["failureCode"], "pairing_awaiting_approval");
    EXPECT_EQ(hub.hub([](HubStateStore& store) { return store.windowRequestsTurnedAway(); }), 3);

    EXPECT_EQ(hub.hub([](HubStateStore& store) { return store.refuseAllPairingApprovals(); }),
              HubStateStore::kMaxApprovals);
    for (const int last : {2, 3, 4, 5})
        EXPECT_EQ(autoPairFrom(hub, last, QStringLiteral("blind-%1-9").arg(last))["failureCode"],
                  "pairing_refused");
    EXPECT_EQ(autoPairFrom(hub, 6, "blind-6-9")["failureCode"], "pairing_awaiting_approval");
    EXPECT_EQ(autoPairFrom(hub, 7, "kassa-2", "Terras")["failureCode"], "pairing_awaiting_approval");
    EXPECT_EQ(autoPairFrom(hub, 8, "blind-8-9")["failureCode"], "pairing_awaiting_approval");
    EXPECT_EQ(hub.hub([](HubStateStore& store) { return store.windowRequestsTurnedAway(); }), 0);
    const std::vector<std::pair<QString, bool>> before{
        {"127.0.0.6", false}, {"127.0.0.7", false}, {"127.0.0.8", false}};
    EXPECT_EQ(listed(hub), before);

    EXPECT_TRUE(allow(hub, 7, "kassa-2"));
    const Json granted = autoPairFrom(hub, 7, "kassa-2", "Terras");
    EXPECT_EQ(granted["granted"], true);
    EXPECT_TRUE(granted.contains("deviceSecret"));
    const std::vector<std::pair<QString, bool>> after{
        {"127.0.0.6", false}, {"127.0.0.7", true}, {"127.0.0.8", false}};
    EXPECT_EQ(listed(hub), after);
    for (const int last : blind)
        EXPECT_FALSE(hub.hub([&](HubStateStore& store) {
            for (int round = 0; round < 10; ++round)
                if (store.isDeviceRegistered(QStringLiteral("blind-%1-%2").arg(last).arg(round)))
                    return true;
            return false;
        })) << last;
}

// A register listed and waiting when the window closes (by "Koppelvenster sluiten" or when its time ran out)
// is listed again as soon as the window opens, and its tries while it was closed do not hold it back.
TEST(HubPairingTrust, ARegisterWaitingWhenTheWindowClosesIsListedWhenItOpensAgain) {
    HubTestServer hub;
    hub.hub([](HubStateStore& store) { store.openPairingWindow(std::chrono::minutes(5)); });
    EXPECT_EQ(autoPairFrom(hub, 7, "kassa-2", "Terras")["failureCode"], "pairing_awaiting_approval");
    hub.hub([](HubStateStore& store) { store.closePairingWindow(); });
    for (int i = 0; i < HubPairingThrottle::kFreeAttempts; ++i)
        EXPECT_EQ(autoPairFrom(hub, 7, "kassa-2", "Terras")["failureCode"], "pairing_window_closed");
    EXPECT_EQ(autoPairFrom(hub, 7, "kassa-2", "Terras")["failureCode"], "pairing_throttled");
    EXPECT_TRUE(listed(hub).empty());

    hub.hub([](HubStateStore& store) { store.openPairingWindow(std::chrono::minutes(5)); });
    const auto again = hub.hub([](HubStateStore& store) { return store.pairingApprovals(); });
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(std::tie(again[0].address, again[0].deviceId, again[0].displayName, again[0].allowed),
              std::make_tuple(QStringLiteral("127.0.0.7"), QStringLiteral("kassa-2"),
                              QStringLiteral("Terras"), false));
    EXPECT_TRUE(allow(hub, 7, "kassa-2"));
    EXPECT_EQ(autoPairFrom(hub, 7, "kassa-2", "Terras")["granted"], true) << "its wait went with the window";

    // A window that runs out by time: its waiting register, which keeps asking, is listed when it opens
    // once more.
    EXPECT_EQ(autoPairFrom(hub, 9, "kassa-3", "Keuken")["failureCode"], "pairing_awaiting_approval");
    for (int second = 0; second < 5 * 60; second += 20) {
        hub.clock.advanceSeconds(20);
        autoPairFrom(hub, 9, "kassa-3", "Keuken");
    }
    EXPECT_TRUE(listed(hub).empty());
    hub.hub([](HubStateStore& store) { store.openPairingWindow(std::chrono::minutes(5)); });
    EXPECT_EQ(listed(hub), (std::vector<std::pair<QString, bool>>{{"127.0.0.9", false}}));
    EXPECT_TRUE(allow(hub, 9, "kassa-3"));
    EXPECT_EQ(autoPairFrom(hub, 9, "kassa-3", "Keuken")["granted"], true);
}

// Four devices that asked through the window once and stopped hold no place: half a minute after their last
// try they leave the list (also when the window opens again), so the six blind pollers take the places,
// one "Alles weigeren" refuses those, and the owner's register is listed at its next try even though the
// pollers ask again first.
TEST(HubPairingTrust, ARequestWhoseDeviceStoppedAskingLeavesTheListAndItsPlace) {
    HubTestServer hub;
    hub.hub([](HubStateStore& store) { store.openPairingWindow(std::chrono::minutes(5)); });
    for (const int last : {2, 3, 4, 5})
        EXPECT_EQ(autoPairFrom(hub, last, QStringLiteral("oud-%1").arg(last))["failureCode"],
                  "pairing_awaiting_approval");
    hub.clock.advanceSeconds(20);
    EXPECT_EQ(listed(hub).size(), 4u) << "still within the half minute";
    hub.clock.advanceSeconds(11);
    EXPECT_TRUE(listed(hub).empty());

    const std::vector<int> blind{10, 11, 12, 13, 14, 15};
    int round = 0;
    const auto pollersAsk = [&] {
        for (const int last : blind)
            autoPairFrom(hub, last, QStringLiteral("blind-%1-%2").arg(last).arg(round));
        ++round;
    };
    pollersAsk();
    EXPECT_EQ(
        listed(hub),
        (std::vector<std::pair<QString, bool>>{
            {"127.0.0.10", false}, {"127.0.0.11", false}, {"127.0.0.12", false}, {"127.0.0.13", false}}));
    EXPECT_EQ(autoPairFrom(hub, 7, "kassa-2", "Terras")["failureCode"], "pairing_awaiting_approval");
    EXPECT_EQ(hub.hub([](HubStateStore& store) { return store.refuseAllPairingApprovals(); }),
              HubStateStore::kMaxApprovals);
    pollersAsk();
    EXPECT_EQ(autoPairFrom(hub, 7, "kassa-2", "Terras")["failureCode"], "pairing_awaiting_approval");
    const std::vector<std::pair<QString, bool>> waiting{
        {"127.0.0.14", false}, {"127.0.0.15", false}, {"127.0.0.7", false}};
    EXPECT_EQ(listed(hub), waiting);
    EXPECT_TRUE(allow(hub, 7, "kassa-2"));
    EXPECT_EQ(autoPairFrom(hub, 7, "kassa-2", "Terras")["granted"], true);

    // Closed and opened again a minute later: only an address that kept asking is listed again.
    hub.hub([](HubStateStore& store) { store.closePairingWindow(); });
    for (int second = 0; second < 60; second += 15) {
        hub.clock.advanceSeconds(15);
        autoPairFrom(hub, 15, QStringLiteral("blind-15-%1").arg(round++));
    }
    hub.hub([](HubStateStore& store) { store.openPairingWindow(std::chrono::minutes(5)); });
    EXPECT_EQ(listed(hub), (std::vector<std::pair<QString, bool>>{{"127.0.0.15", false}}));
}

TEST(HubPairingTrust, ACodePairsOneDeviceAndIsStoredOnlyAsAHash) {
    HubTestServer hub;
    const QString code = hub.pairingCode();
    EXPECT_EQ(pairFrom(hub, 2, code, "tablet-1").json()["granted"], true);
    const Json second = pairFrom(hub, 3, code, "tablet-2").json();
    EXPECT_EQ(second["granted"], false);
    EXPECT_EQ(second["failureCode"], "pairing_not_active");
    EXPECT_FALSE(hub.hub([](HubStateStore& store) { return store.isDeviceRegistered("tablet-2"); }));

    // The next code (drawn when the main register shows one) is on disk only as its hash; a wrong code
    // writes the offer at once.
    const QString next = hub.pairingCode();
    EXPECT_EQ(pairFrom(hub, 4, otherCode(next), "tablet-2").json()["failureCode"], "pairing_invalid");
    const auto stored = hub.hubDatabase()
                            .run([](HubDatabase& database) {
                                return database.connection().queryScalar<QString>(
                                    "SELECT code || '|' || code_hash FROM hub_active_pairing_rows");
                            })
                            .result();
    ASSERT_TRUE(stored);
    const QStringList columns = stored->split(QLatin1Char('|'));
    ASSERT_EQ(columns.size(), 2);
    EXPECT_EQ(columns[0], QString());
    EXPECT_FALSE(columns[1].contains(next));
    const std::optional<PinHash> hash = PinHash::parse(columns[1]);
    ASSERT_TRUE(hash);
    EXPECT_TRUE(pinMatchesHash(*hash, next));
    EXPECT_EQ(pairFrom(hub, 5, next, "tablet-2").json()["failureCode"], "pairing_awaiting_approval");
    EXPECT_TRUE(allow(hub, 5, "tablet-2"));
    EXPECT_EQ(pairFrom(hub, 5, next, "tablet-2").json()["granted"], true);
}

} // namespace hub_pairing_trust_test
