/*
 * Exercises the hub store's device registry end to end: pairing by code or through an open window,
 * throttling of wrong codes, device secrets, defect marks, removal and presence. PairingHub wraps
 * a HubStateFixture and remembers the code on show, so a test can send the right code or a wrong
 * one. Calls that change the store run inside the fixture's `hub(...)`, while checks mostly read
 * `store()` directly. Time moves only when a test moves the fixture's clock, which makes waits and
 * expiries exact to the second. The steps within a test build on each other, so their order
 * matters; `restart()` between steps shows what was kept on disk.
 */
#include "core/hub/hub_pairing_guard.h"
#include "core/hub/hub_state_persistence.h"
#include "core/hub/hub_state_store.h"
#include "core/hub/hub_tables.h"
#include "core/hub/network_operator_messages.h"
#include "hub_state_fixture.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <tuple>

using namespace venquil;

namespace hub_device_registry_test {

using venquil::testing::HubStateFixture;

// The moment the tests count from. Expected times derive from it, so a mark made after advancing 5
// s must read 12:00:05.000Z.
const QDateTime kRegistryStart = QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
// Also the id of the main register's own device record, which is why tests look it up among the
// devices and try to pair, remove or mark it.
const QString kHubId = QStringLiteral("hub-1");

// A hub that presents itself and shows a pairing code; `code` is the code it shows.
class PairingHub {
public:
    PairingHub() { configure(); }

    // Called again after a restart when a test needs a fresh code. It replaces the offer on show,
    // and with it the offer's count of wrong codes.
    void configure() {
        hub.hub([&] {
            hub.store().configureHubPresentation(kHubId, QStringLiteral("inst-1"), QStringLiteral("Centrum"),
                                                 QStringLiteral("http://192.0.2.1:8765"));
            code = hub.store().refreshPairingCode(kHubId).code;
        });
    }
    // Asked of the fixture at each call instead of being kept, so calls made after a restart go to
    // the store the fixture holds then.
    HubStateStore& store() { return hub.store(); }
    // Pairs with the right code, replacing it first if the last one was used up. An offer that has
    // merely expired is not replaced, so this can still be answered with `pairing_expired`.
    HubPairingValidationResult pair(const QString& deviceId, const QString& name,
                                    const std::optional<QString>& ip = std::nullopt) {
        showCode();
        return pairWith(code, deviceId, name, ip);
    }
    // As the main register's screen does: a code that paired a device is followed by a new one.
    void showCode() {
        hub.hub([&] {
            // `pairingOffer()` still returns an offer past its expiry; only a missing one leads to
            // a new code here. The expiry check in the first test depends on that.
            if (!store().pairingOffer())
                code = store().refreshPairingCode(kHubId).code;
        });
    }
    // Sends exactly the code given, without renewing the offer, so a used or wrong code reaches
    // the store as it is. `proven` says that the request was signed with the device's key. The
    // store takes its arguments in another order: name and address come before the device id.
    HubPairingValidationResult pairWith(const QString& given, const QString& deviceId, const QString& name,
                                        const std::optional<QString>& ip = std::nullopt,
                                        bool proven = false) {
        return hub.hub([&] { return store().validatePairingCode(given, name, ip, deviceId, proven); });
    }
    // Sets a device's last sign of life `seconds` ago.
    void lastSeen(const QString& deviceId, qint64 seconds) {
        // Counted back from the fixture's clock: 400 means 400 s ago, 0 means now. It also works
        // for an id that never paired, which the presence test uses.
        hub.hub([&] { store().markDeviceOnline(deviceId, hub.clock.nowUtc().addSecs(-seconds)); });
    }
    // Reads the rows from the database, not from the store's memory. Tests index the result in the
    // order of writing, such as `.at(1)` for the second pairing.
    std::vector<schema::HubPairingAuditRow> audit() {
        return hub.hub(
            [&] { return schema::hubPairingAuditRowsTable().select(hub.database().connection()); });
    }
    std::vector<schema::HubPairingAuditRow> audit(const QString& eventType) {
        std::vector<schema::HubPairingAuditRow> rows;
        // `audit()` returns a vector of its own, so matching rows can be moved out of it. Their
        // order is kept.
        for (auto& row : audit()) {
            if (row.eventType == eventType)
                rows.push_back(std::move(row));
        }
        return rows;
    }
    // Differs from the code on show in every case: normally 000000, but 111111 when the hub
    // happens to show 000000. Without that second case a test could pair by chance.
    QString wrongCode() const {
        return code == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
    }

    // Public because tests need its clock, `restart()` and `runSaves()`. In `hub.hub.hub(...)` the
    // first name is this wrapper, the second the fixture and the third the fixture's method that
    // runs the callback and returns its result.
    HubStateFixture hub{kRegistryStart};
    QString code;
};

// Parsed so that payloads are compared as JSON values and not as text; spacing in the stored
// string plays no part.
Json payloadOf(const schema::HubPairingAuditRow& row) {
    return Json::parse(row.payloadJson.toStdString());
}

// Walks one hub through refusal, grant, reuse and expiry. The wrong code comes before the right
// one on purpose: the grant further down must come through at once despite it.
TEST(HubDeviceRegistry, PairingCodeRefusalsAndGrant) {
    PairingHub hub;
    // No offer at all.
    {
        // A fixture without PairingHub's set-up, so no code was ever shown. The answer is
        // `pairing_not_active`, not `pairing_invalid`: without an offer there is nothing to
        // compare the code with.
        HubStateFixture bare{kRegistryStart};
        const auto refused = bare.hub([&] {
            return bare.store().validatePairingCode(QStringLiteral("123456"), QStringLiteral("Bar"),
                                                    std::nullopt, QStringLiteral("sat-1"));
        });
        EXPECT_FALSE(refused.granted);
        EXPECT_EQ(refused.failureCode, QStringLiteral("pairing_not_active"));
        EXPECT_EQ(refused.failureMessage, QStringLiteral("Geen actieve koppelcode op de hoofdkassa."));
    }
    // The address given here matters later: the right code is sent from the same one, with blanks
    // around it, and must be recognised as the same.
    const auto wrong = hub.pairWith(hub.wrongCode(), QStringLiteral("sat-1"), QStringLiteral("Bar"),
                                    QStringLiteral("192.0.2.7"));
    EXPECT_FALSE(wrong.granted);
    EXPECT_EQ(wrong.failureCode, QStringLiteral("pairing_invalid"));
    EXPECT_EQ(wrong.failureMessage, QStringLiteral("Onjuiste koppelcode."));
    // A refusal hands out neither the endpoint nor a secret, and leaves no device behind.
    EXPECT_TRUE(wrong.hubEndpoint.isEmpty());
    EXPECT_FALSE(wrong.deviceSecret.has_value());
    EXPECT_FALSE(hub.store().isDeviceRegistered(QStringLiteral("sat-1")));
    // The main register's screen says what follows: the register that typed it pairs at once.
    ASSERT_TRUE(hub.store().pairingOffer());
    EXPECT_TRUE(hub.store().pairingOffer()->wrongCodesFromOneAddress);
    // Only the end of the note is compared, so text before it may change without breaking this
    // test.
    EXPECT_TRUE(
        NetworkOperatorMessages::pairingCodeNotes(*hub.store().pairingOffer())
            .endsWith(QStringLiteral("Deze kwam van één netwerkadres: vanaf dat adres koppelt een kassa met "
                                     "de juiste code meteen, vanaf een ander adres (ook dezelfde kassa via "
                                     "een tweede netwerk) pas na uw toestemming hier.")));

    // Blanks around the code are ignored; the name is kept as received, the address trimmed. The wrong code
    // came from the same address (a typo): the right one pairs at once.
    const auto granted =
        hub.pairWith(QStringLiteral("  ") + hub.code + QStringLiteral(" "), QStringLiteral("sat-1"),
                     QStringLiteral(" Bar "), QStringLiteral(" 192.0.2.7 "));
    ASSERT_TRUE(granted.granted);
    EXPECT_EQ(granted.hubEndpoint, QStringLiteral("http://192.0.2.1:8765"));
    EXPECT_EQ(granted.protocolVersion, QStringLiteral("1.0.0"));
    EXPECT_TRUE(granted.failureCode.isEmpty());
    EXPECT_FALSE(granted.slotNumber.has_value());
    ASSERT_TRUE(granted.deviceSecret.has_value());
    // 64 lower-case hex digits of 4 bits each, so 256 bits of secret.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(*granted.deviceSecret).hasMatch());
    // `find` gives a null pointer for an unknown id, so the test must stop here before reading the
    // fields.
    const HubRegisteredDevice* device = hub.store().devices().find(QStringLiteral("sat-1"));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->displayName, QStringLiteral(" Bar "));
    EXPECT_EQ(device->deviceRole, QStringLiteral("satellite"));
    EXPECT_FALSE(device->isHub);
    EXPECT_EQ(device->pairedAt, kRegistryStart);
    EXPECT_EQ(device->lastKnownIp, QStringLiteral("192.0.2.7"));
    // Pairing counts as a sign of life in itself: the device is online without any later call from
    // it.
    EXPECT_EQ(hub.store().resolveConnectionStatus(QStringLiteral("sat-1"), kRegistryStart),
              HubDeviceConnectionStatus::online);
    EXPECT_TRUE(hub.store().hasQueuedSave());

    const auto paired = hub.audit(QStringLiteral("device.paired"));
    // Exactly one row, so the wrong attempt before it was not recorded as a pairing.
    ASSERT_EQ(paired.size(), 1u);
    EXPECT_EQ(paired[0].sourceDeviceId, QStringLiteral("sat-1"));
    EXPECT_EQ(paired[0].occurredAt, kRegistryStart);
    EXPECT_EQ(payloadOf(paired[0]), (Json{{"displayName", " Bar "}, {"remoteIp", "192.0.2.7"}}));

    // The code paired one device: it admits no other.
    const auto usedUp = hub.pairWith(hub.code, QStringLiteral("sat-2"), QStringLiteral("Terras"));
    EXPECT_EQ(usedUp.failureCode, QStringLiteral("pairing_not_active"));
    EXPECT_FALSE(hub.store().isDeviceRegistered(QStringLiteral("sat-2")));
    // The next code pairs, and expires exactly at its expiry.
    EXPECT_TRUE(hub.pair(QStringLiteral("sat-2"), QStringLiteral("Terras")).granted);
    hub.showCode();
    // The offer was made at the current clock time, so this lands exactly on its expiry, where it
    // already no longer counts. One second less would still fall within it.
    hub.hub.clock.advanceSeconds(HubStateStore::kPairingOfferSeconds);
    const auto expired = hub.pair(QStringLiteral("sat-3"), QStringLiteral("Keuken"));
    EXPECT_EQ(expired.failureCode, QStringLiteral("pairing_expired"));
    EXPECT_EQ(expired.failureMessage, QStringLiteral("Koppelcode is verlopen. Vraag een nieuwe code aan."));
}

// Pairing an id again replaces its secret, so the right code alone must not be enough; otherwise
// anyone reading the screen could take over a paired device's id.
TEST(HubDeviceRegistry, APairedIdPairsAgainOnlyWhenItProvesItsKeyAndTheSecretRotates) {
    PairingHub hub;
    const auto first = hub.pair(QStringLiteral("sat-1"), QStringLiteral("Bar"));
    // An offline device with the same name stays whatever happens.
    hub.hub.hub([&] {
        // Exporting, adding the twin and importing the whole keeps sat-1 and its secret in place,
        // which the checks further down rely on. Last seen a day ago, the twin is long offline.
        HubStateSnapshot snapshot = hub.store().exportSnapshot();
        HubRegisteredDevice twin;
        twin.deviceId = QStringLiteral("old-bar");
        twin.displayName = QStringLiteral("Bar");
        twin.pairedAt = kRegistryStart.addDays(-1);
        twin.lastSeenAt = kRegistryStart.addDays(-1);
        snapshot.registeredDevices.push_back(twin);
        hub.store().importSnapshot(snapshot);
    });
    // Makes the two pairings distinguishable: `pairedAt` stays 12:00:00 after a refusal and
    // becomes 12:00:30 after a new pairing.
    hub.hub.clock.advanceSeconds(30);
    hub.showCode();
    // Unless the request was signed with the device's key, the id is refused and nothing changes.
    {
        // The code is right here; only the proof of the key is missing.
        const auto refused = hub.pairWith(hub.code, QStringLiteral("sat-1"), QStringLiteral("Bar"));
        EXPECT_FALSE(refused.granted);
        EXPECT_EQ(refused.failureCode, QStringLiteral("device_already_paired"));
        EXPECT_EQ(refused.failureMessage,
                  QStringLiteral("Dit apparaat is al gekoppeld. Ontkoppel het eerst op de hoofdkassa."));
        EXPECT_FALSE(refused.deviceSecret.has_value());
    }
    EXPECT_EQ(hub.store().devices().find(QStringLiteral("sat-1"))->pairedAt, kRegistryStart);
    EXPECT_EQ(hub.store().resolveDeviceBySecret(*first.deviceSecret), QStringLiteral("sat-1"));

    // Sends the same code as the refused attempt, which shows that the refusal did not use it up.
    // The last argument is the only difference.
    const auto second =
        hub.pairWith(hub.code, QStringLiteral("sat-1"), QStringLiteral("Bar"), std::nullopt, true);
    ASSERT_TRUE(second.granted);
    EXPECT_TRUE(hub.store().isDeviceRegistered(QStringLiteral("old-bar")));
    EXPECT_EQ(hub.store().devices().find(QStringLiteral("sat-1"))->pairedAt, kRegistryStart.addSecs(30));
    EXPECT_EQ(hub.audit(QStringLiteral("device.paired")).size(), 2u);
    // Pairing the same id again is recorded as a second pairing, not as a replacement.
    EXPECT_TRUE(hub.audit(QStringLiteral("device.replaced")).empty());
    EXPECT_NE(first.deviceSecret, second.deviceSecret);
    // The old secret stops working as soon as the new one is issued; at no point do both resolve.
    EXPECT_FALSE(hub.store().resolveDeviceBySecret(*first.deviceSecret).has_value());
    EXPECT_EQ(hub.store().resolveDeviceBySecret(*second.deviceSecret), QStringLiteral("sat-1"));
}

// Each case gives the new device something in common with an offline one. A shared name or address
// is no proof of being the same device, so the old record must stay usable.
TEST(HubDeviceRegistry, PairingNeverRemovesAnOfflineDeviceOfTheSameNameOrAddress) {
    struct Case {
        const char* label;
        const char* oldName;
        // An empty string stands for a device paired without an address and is turned into
        // `std::nullopt` below.
        const char* oldIp;
        const char* newName;
        std::optional<QString> newIp;
    };
    const Case cases[] = {
        {"same name", "Bar", "", "Bar", std::nullopt},
        {"same name in other case and blanks", "  bAR ", "", " Bar", std::nullopt},
        {"same address", "Terras", "192.0.2.7", "Bar", QStringLiteral("192.0.2.7")},
        {"same name and address", "Bar", "192.0.2.7", "Bar", QStringLiteral("192.0.2.7")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh hub for each case, so devices and audit rows of one case cannot influence the
        // next.
        PairingHub hub;
        const auto old = hub.pair(QStringLiteral("old"), QLatin1String(c.oldName),
                                  *c.oldIp ? std::optional<QString>(QLatin1String(c.oldIp)) : std::nullopt);
        ASSERT_TRUE(old.granted);
        // Well beyond the 130 s at which the removal test finds a device stale, so the old device
        // would qualify for a clean-up.
        hub.lastSeen(QStringLiteral("old"), 400); // offline for minutes
        hub.lastSeen(kHubId, 400);
        hub.hub.hub([&] { hub.code = hub.store().refreshPairingCode(kHubId).code; });
        ASSERT_TRUE(hub.pair(QStringLiteral("new"), QLatin1String(c.newName), c.newIp).granted);
        EXPECT_TRUE(hub.store().isDeviceRegistered(QStringLiteral("old")));
        EXPECT_EQ(hub.store().resolveDeviceBySecret(*old.deviceSecret), QStringLiteral("old"));
        EXPECT_TRUE(hub.audit(QStringLiteral("device.replaced")).empty());
        // Row 0 is the pairing of the old device, row 1 that of the new one. `at` throws if the
        // second row is missing.
        const Json paired = payloadOf(hub.audit(QStringLiteral("device.paired")).at(1));
        EXPECT_FALSE(paired.contains("replacedDeviceIds"));
        // Also after a restart: the old record and its secret stayed in the hub database.
        hub.hub.restart();
        EXPECT_TRUE(hub.store().isDeviceRegistered(QStringLiteral("old")));
        EXPECT_EQ(hub.store().resolveDeviceBySecret(*old.deviceSecret), QStringLiteral("old"));
    }
}

// Traces the wait per address: none for the first four wrong codes, 30 s after the fifth, then
// doubling up to 900 s. The clock is set to the second before and the second at which each wait
// ends.
TEST(HubDeviceRegistry, WrongCodesFromOneAddressWaitLongerEachTime) {
    PairingHub hub;
    // Asks `currentPairingOffer` with the time, which gives nothing once the offer has expired,
    // unlike the `pairingOffer()` that `showCode` uses. Renewing the code leaves the address's
    // count alone, so the waits keep growing across offers.
    auto attempt = [&](bool right, const QString& ip = QStringLiteral("192.0.2.66")) {
        // The long waits outlast an offer: show a fresh code whenever the last one expired.
        hub.hub.hub([&] {
            if (!hub.store().currentPairingOffer(hub.hub.clock.nowUtc()))
                hub.code = hub.store().refreshPairingCode(kHubId).code;
        });
        return hub.pairWith(right ? hub.code : hub.wrongCode(), QStringLiteral("sat-x"), QStringLiteral("X"),
                            ip);
    };
    // All five are sent at the same instant and each is still judged as a code. The wait starts
    // after the fifth, not with it.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(attempt(false).failureCode, QStringLiteral("pairing_invalid")) << i;
    EXPECT_EQ(hub.store().pairingThrottle().wrongCodesInARow(QStringLiteral("192.0.2.66")), 5);

    // 30 s after the fifth: even the right code is refused meanwhile, and refusals do not count.
    const auto refused = attempt(true);
    EXPECT_FALSE(refused.granted);
    EXPECT_EQ(refused.failureCode, QStringLiteral("pairing_throttled"));
    EXPECT_EQ(refused.failureMessage,
              QStringLiteral("Te veel onjuiste koppelcodes. Probeer het over 30 seconden opnieuw."));
    EXPECT_FALSE(hub.store().isDeviceRegistered(QStringLiteral("sat-x")));
    // Another address is not held up by the wait; as the wrong codes came from elsewhere, its right code
    // is asked of the manager.
    EXPECT_EQ(hub.pair(QStringLiteral("sat-z"), QStringLiteral("Z"), QStringLiteral("192.0.2.9")).failureCode,
              QStringLiteral("pairing_awaiting_approval"));
    // One second before the end of the 30 s. The message also switches to the singular. This wrong
    // code falls within the wait, so it must not add to the count or lengthen the wait.
    hub.hub.clock.advanceSeconds(29);
    EXPECT_EQ(attempt(false).failureMessage,
              QStringLiteral("Te veel onjuiste koppelcodes. Probeer het over 1 seconde opnieuw."));

    // Each further wrong code doubles the wait, up to 15 minutes.
    QDateTime last = kRegistryStart;
    // `last` is the time of the latest counted wrong code and `wait` the pause that follows it: at
    // first the fifth code at 12:00:00 and 30 s.
    qint64 wait = 30;
    // First pass: at 12:00:30 the sixth wrong code is judged again, and at 12:01:29, 59 s into its
    // 60 s wait, even the right code is refused. The next pass starts at 12:01:30. After 480 the
    // doubling would give 960, which the limit cuts to 900, and the last pass shows that it stays
    // there.
    for (const qint64 next : {60, 120, 240, 480, 900, 900}) {
        hub.hub.clock.set(last.addSecs(wait));
        EXPECT_EQ(attempt(false).failureCode, QStringLiteral("pairing_invalid")) << next;
        last = hub.hub.clock.nowUtc();
        hub.hub.clock.set(last.addSecs(next - 1));
        EXPECT_EQ(attempt(true).failureCode, QStringLiteral("pairing_throttled")) << next;
        wait = next;
    }
    // Sets the clock back to 60 s into the 900 s wait: 840 s remain, which the message gives as 14
    // minutes.
    hub.hub.clock.set(last.addSecs(60));
    EXPECT_EQ(attempt(true).failureMessage,
              QStringLiteral("Te veel onjuiste koppelcodes. Probeer het over 14 minuten opnieuw."));

    // The right code once the wait is over pairs and clears the address.
    hub.hub.clock.set(last.addSecs(wait));
    EXPECT_TRUE(attempt(true).granted);
    EXPECT_EQ(hub.store().pairingThrottle().wrongCodesInARow(QStringLiteral("192.0.2.66")), 0);
    // Two wrong codes at the same instant are both judged. Had the old count survived the pairing,
    // the second would have been throttled.
    EXPECT_EQ(attempt(false).failureCode, QStringLiteral("pairing_invalid"));
    EXPECT_EQ(attempt(false).failureCode, QStringLiteral("pairing_invalid"));
}

// An open window only allows a device to ask; the manager still has to agree, and the device then
// has to ask again.
TEST(HubDeviceRegistry, PairingWithoutCodeOnlyWhileTheWindowIsOpen) {
    PairingHub hub;
    // Name and address are the same on each call, so only the device id and the state of the
    // window differ between attempts.
    auto autoPair = [&](const QString& deviceId) {
        return hub.hub.hub([&] {
            return hub.store().registerDeviceWithoutCode(QStringLiteral("Bar"), QStringLiteral("192.0.2.7"),
                                                         deviceId);
        });
    };
    const auto closed = autoPair(QStringLiteral("sat-1"));
    EXPECT_FALSE(closed.granted);
    EXPECT_EQ(closed.failureCode, QStringLiteral("pairing_window_closed"));
    EXPECT_EQ(closed.failureMessage,
              QStringLiteral("Koppelen zonder code is nu niet toegestaan. Open het "
                             "koppelvenster op de hoofdkassa of gebruik de koppelcode."));
    EXPECT_FALSE(hub.store().isDeviceRegistered(QStringLiteral("sat-1")));

    // Opened at 12:00:00 for 120 s. The clock stands still until the explicit advance below, which
    // then lands exactly on the end, where the window is already closed.
    hub.hub.hub([&] { hub.store().openPairingWindow(std::chrono::seconds(120)); });
    const auto asking = autoPair(QStringLiteral("sat-1"));
    EXPECT_EQ(asking.failureCode, QStringLiteral("pairing_awaiting_approval"));
    EXPECT_EQ(asking.failureMessage,
              QStringLiteral("Wacht op toestemming: laat de manager op de hoofdkassa "
                             "\"Toestaan\" kiezen. Deze kassa koppelt daarna vanzelf."));
    // The answer is given for this address and device id together, the same pair the request
    // carried. It does not register the device itself: that happens when the device calls again.
    EXPECT_TRUE(hub.hub.hub([&] {
        return hub.store().answerPairingApproval(QStringLiteral("192.0.2.7"), QStringLiteral("sat-1"), true);
    }));
    const auto granted = autoPair(QStringLiteral("sat-1"));
    ASSERT_TRUE(granted.granted);
    EXPECT_TRUE(granted.deviceSecret.has_value());
    // `method` sets this pairing apart from one by code, whose payload has only the name and the
    // address.
    EXPECT_EQ(payloadOf(hub.audit(QStringLiteral("device.paired")).at(0)),
              (Json{{"displayName", "Bar"}, {"method", "auto"}, {"remoteIp", "192.0.2.7"}}));

    hub.hub.clock.advanceSeconds(120);
    EXPECT_FALSE(hub.store().isPairingWindowOpen(hub.hub.clock.nowUtc()));
    EXPECT_EQ(autoPair(QStringLiteral("sat-2")).failureCode, QStringLiteral("pairing_window_closed"));
    // Closed well before its 60 s are over, so the refusal below comes from closing the window and
    // not from time running out.
    hub.hub.hub([&] { hub.store().openPairingWindow(std::chrono::seconds(60)); });
    hub.hub.hub([&] { hub.store().closePairingWindow(); });
    EXPECT_EQ(autoPair(QStringLiteral("sat-2")).failureCode, QStringLiteral("pairing_window_closed"));
}

// Tries every route a network device has, pairing by code, pairing by window, disconnecting,
// removing and marking, against the main register's own id.
TEST(HubDeviceRegistry, TheMainRegisterCannotBeTouchedFromTheNetwork) {
    PairingHub hub;
    // A copy, not a pointer into the store, so the whole record can be compared after all the
    // attempts.
    const HubRegisteredDevice before = *hub.store().devices().find(kHubId);
    // Sent with the right code, so the refusal can only come from the device id.
    const auto byCode = hub.pair(kHubId, QStringLiteral("Indringer"), QStringLiteral("192.0.2.66"));
    EXPECT_FALSE(byCode.granted);
    EXPECT_EQ(byCode.failureCode, QStringLiteral("pairing_hub_device"));
    EXPECT_EQ(byCode.failureMessage,
              QStringLiteral("Dit apparaat-id is van de hoofdkassa zelf en kan niet gekoppeld worden."));
    hub.hub.hub([&] { hub.store().openPairingWindow(std::chrono::seconds(300)); });
    // With the window open, another id would be told to wait for approval. The main register's id
    // is refused outright, so no request for it reaches the manager.
    const auto byWindow = hub.hub.hub([&] {
        return hub.store().registerDeviceWithoutCode(QStringLiteral("Indringer"), std::nullopt, kHubId);
    });
    EXPECT_EQ(byWindow.failureCode, QStringLiteral("pairing_hub_device"));

    EXPECT_FALSE(hub.hub.hub([&] { return hub.store().disconnectDevice(kHubId); }));
    hub.hub.clock.advanceSeconds(3600); // long silent: still not removable
    EXPECT_FALSE(hub.hub.hub([&] { return hub.store().removeOfflineDevice(kHubId, QStringLiteral("mgr")); }));
    // The arguments are the command id, the device that sends it, the manager and the device to
    // mark. Without an explicit origin the call is treated as coming from the network.
    const auto marked = hub.hub.hub([&] {
        return hub.store().markDeviceDefective(QStringLiteral("cmd-1"), QStringLiteral("sat-9"),
                                               QStringLiteral("mgr"), kHubId);
    });
    EXPECT_FALSE(marked.ok);
    EXPECT_EQ(marked.failureMessage,
              QStringLiteral("De hoofdkassa zelf kan niet als defect worden gemarkeerd."));

    EXPECT_EQ(*hub.store().devices().find(kHubId), before);
    // An hour has passed without a sign of life, yet the main register is still online: age does
    // not decide its status here, as it does for other devices.
    EXPECT_EQ(hub.store().resolveConnectionStatus(kHubId, hub.hub.clock.nowUtc()),
              HubDeviceConnectionStatus::online);
    // None of the refused attempts leaves an audit row.
    EXPECT_TRUE(hub.audit().empty());
    EXPECT_FALSE(hub.store().kassanaamVan(kHubId).has_value());

    // The main register's own recovery may still mark its record.
    const auto own = hub.hub.hub([&] {
        return hub.store().markDeviceDefective(QStringLiteral("cmd-2"), kHubId, QStringLiteral("mgr"), kHubId,
                                               HubStateStore::DeviceActionOrigin::mainRegister);
    });
    EXPECT_TRUE(own.ok);
    EXPECT_EQ(hub.store().resolveConnectionStatus(kHubId, hub.hub.clock.nowUtc()),
              HubDeviceConnectionStatus::markedDefective);
}

// Devices are recognised by their secret after a restart although the database holds only a hash,
// so a lost secret cannot be read back from it.
TEST(HubDeviceRegistry, SecretResolvesTheDeviceAcrossARestartAndOnlyItsHashIsStored) {
    PairingHub hub;
    const QString secret = *hub.pair(QStringLiteral("sat-1"), QStringLiteral("Bar")).deviceSecret;
    // A second device shows that a secret resolves to its own device, and that disconnecting one
    // leaves the other's secret working.
    const QString other = *hub.pair(QStringLiteral("sat-2"), QStringLiteral("Terras")).deviceSecret;
    hub.hub.runSaves();
    hub.hub.restart();

    EXPECT_EQ(hub.store().resolveDeviceBySecret(secret), QStringLiteral("sat-1"));
    // Blanks around a secret are ignored, and an empty one matches no device.
    EXPECT_EQ(hub.store().resolveDeviceBySecret(QStringLiteral(" ") + other), QStringLiteral("sat-2"));
    EXPECT_FALSE(hub.store().resolveDeviceBySecret(QString()).has_value());
    QString tampered = secret;
    // Changes one character into another hex digit, a into b and anything else into a. The result
    // is always different but keeps the form of a real secret, so it fails on its value.
    tampered[0] = tampered[0] == QLatin1Char('a') ? QLatin1Char('b') : QLatin1Char('a');
    EXPECT_FALSE(hub.store().resolveDeviceBySecret(tampered).has_value());
    const auto stored = hub.hub.hub([&] {
        return schema::hubRuntimeMetadataRowsTable().selectOne(
            hub.hub.database().connection(), "WHERE \"key\" = ?", QStringLiteral("devices:secretHashes"));
    });
    ASSERT_TRUE(stored.has_value());
    // The two checks belong together: the first alone would also pass if nothing had been stored
    // for this device.
    EXPECT_FALSE(stored->value.contains(secret));
    EXPECT_TRUE(stored->value.contains(hashHubDeviceSecret(secret)));

    // A disconnected device's secret stops working, also after the next restart.
    EXPECT_TRUE(hub.hub.hub([&] { return hub.store().disconnectDevice(QStringLiteral("sat-1")); }));
    // Refused before any save has run, so disconnecting takes effect in memory at once. The saves
    // and restart that follow check the same on disk.
    EXPECT_FALSE(hub.store().resolveDeviceBySecret(secret).has_value());
    hub.hub.runSaves();
    hub.hub.restart();
    EXPECT_FALSE(hub.store().resolveDeviceBySecret(secret).has_value());
    EXPECT_EQ(hub.store().resolveDeviceBySecret(other), QStringLiteral("sat-2"));
}

TEST(HubDeviceRegistry, MarkDefectiveClosesTheStreamAnnouncesAndAudits) {
    PairingHub hub;
    std::vector<HubEventEnvelope> events;
    std::vector<QString> closedStreams;
    // Both callbacks write to locals of this test through references, so those must outlive every
    // call on the store that can trigger them.
    hub.store().onEventBroadcast = [&](const HubEventEnvelope& e) { events.push_back(e); };
    hub.store().onDeviceStreamClosed = [&](const QString& id) { closedStreams.push_back(id); };
    ASSERT_TRUE(hub.pair(QStringLiteral("sat-1"), QStringLiteral("Bar")).granted);

    const auto unknown = hub.hub.hub([&] {
        return hub.store().markDeviceDefective(QStringLiteral("cmd-0"), QStringLiteral("sat-9"),
                                               QStringLiteral("mgr"), QStringLiteral("ghost"));
    });
    EXPECT_EQ(unknown, HubManagerRecoveryResult::failure(QStringLiteral("Bron niet gevonden.")));
    // Still empty although a pairing came first: neither a pairing nor a failed mark is broadcast.
    EXPECT_TRUE(events.empty());

    // Moves the mark away from the time of pairing, so `markedAt` can be told from `pairedAt`.
    hub.hub.clock.advanceSeconds(5);
    const auto marked = hub.hub.hub([&] {
        return hub.store().markDeviceDefective(QStringLiteral("cmd-1"), QStringLiteral("sat-9"),
                                               QStringLiteral("mgr"), QStringLiteral("sat-1"));
    });
    EXPECT_EQ(marked, HubManagerRecoveryResult::success(QStringLiteral("cmd-1")));
    const QDateTime at = kRegistryStart.addSecs(5);
    EXPECT_EQ(hub.store().resolveConnectionStatus(QStringLiteral("sat-1"), at),
              HubDeviceConnectionStatus::markedDefective);
    // Marking drops the device's presence but keeps its registration, so it can still be found and
    // later pair again.
    EXPECT_FALSE(hub.store().lastSeenAt().count(QStringLiteral("sat-1")));
    EXPECT_TRUE(hub.store().isDeviceRegistered(QStringLiteral("sat-1")));
    EXPECT_EQ(closedStreams, std::vector<QString>{QStringLiteral("sat-1")});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].eventType, QStringLiteral("device.marked_defective"));
    EXPECT_EQ(events[0].sourceDeviceId, QStringLiteral("sat-9"));
    // The event names the manager only in its payload, whereas the audit row has the manager as
    // its actor.
    EXPECT_FALSE(events[0].actorUserId.has_value());
    EXPECT_EQ(events[0].payload,
              (Json{{"deviceId", "sat-1"}, {"managerUserId", "mgr"}, {"auditRequired", true}}));
    const auto rows = hub.audit(QStringLiteral("network.hub.device_marked_defective"));
    ASSERT_EQ(rows.size(), 1u);
    // The first row takes the command id as its own id, which is why a repeat of the command needs
    // another one.
    EXPECT_EQ(rows[0].id, QStringLiteral("cmd-1"));
    EXPECT_EQ(rows[0].sourceDeviceId, QStringLiteral("sat-9"));
    EXPECT_EQ(rows[0].actorUserId, QStringLiteral("mgr"));
    EXPECT_EQ(rows[0].targetDeviceId, QStringLiteral("sat-1"));
    EXPECT_EQ(payloadOf(rows[0]), (Json{{"markedAt", "2026-03-02T12:00:05.000Z"}}));

    // The same command id again keeps a row of its own, under a fresh id naming the command.
    const auto repeated = hub.hub.hub([&] {
        return hub.store().markDeviceDefective(QStringLiteral("cmd-1"), QStringLiteral("sat-9"),
                                               QStringLiteral("mgr"), QStringLiteral("sat-1"));
    });
    const auto both = hub.audit(QStringLiteral("network.hub.device_marked_defective"));
    ASSERT_EQ(both.size(), 2u);
    EXPECT_NE(both[1].id, QStringLiteral("cmd-1"));
    // The result names the row actually written, so the caller can find it even when its id is not
    // the command id.
    EXPECT_EQ(repeated.auditEventId, both[1].id);
    EXPECT_EQ(payloadOf(both[1])["commandId"], "cmd-1");

    // An audit row that cannot be written fails the action; the mark stays.
    hub.hub.hub([&] {
        // A temporary trigger makes every insert into the audit table fail while the rest of the
        // database keeps working.
        hub.hub.database().connection().exec(
            "CREATE TEMP TRIGGER audit_full BEFORE INSERT ON "
            "hub_pairing_audit_rows BEGIN SELECT RAISE(ABORT, 'full'); END;");
    });
    // The failure reaches the caller as an exception, unlike a failed audit of a pairing, which
    // leaves the outcome as it was.
    EXPECT_THROW(hub.hub.hub([&] {
        return hub.store().markDeviceDefective(QStringLiteral("cmd-2"), QStringLiteral("sat-9"),
                                               QStringLiteral("mgr"), QStringLiteral("sat-1"));
    }),
                 std::exception);
    // Dropped again so that the pairing at the end of this test can write its audit row.
    hub.hub.hub([&] { hub.hub.database().connection().exec("DROP TRIGGER audit_full;"); });
    EXPECT_EQ(hub.store().resolveConnectionStatus(QStringLiteral("sat-1"), at),
              HubDeviceConnectionStatus::markedDefective);

    // The mark survives a restart and ends when the device pairs again.
    hub.hub.runSaves();
    hub.hub.restart();
    hub.configure();
    // Configuring the hub again after the restart does not lift the mark either.
    EXPECT_EQ(hub.store().resolveConnectionStatus(QStringLiteral("sat-1"), at),
              HubDeviceConnectionStatus::markedDefective);
    // The marked device is still registered, so it must prove its key; without that it would be
    // refused as already paired.
    ASSERT_TRUE(
        hub.pairWith(hub.code, QStringLiteral("sat-1"), QStringLiteral("Bar"), std::nullopt, true).granted);
    EXPECT_EQ(hub.store().resolveConnectionStatus(QStringLiteral("sat-1"), hub.hub.clock.nowUtc()),
              HubDeviceConnectionStatus::online);
}

// Sets two ways of losing a device side by side: removal needs an offline device and is audited,
// disconnecting needs neither and also closes the stream.
TEST(HubDeviceRegistry, RemovalAndDisconnect) {
    PairingHub hub;
    std::vector<QString> closedStreams;
    hub.store().onDeviceStreamClosed = [&](const QString& id) { closedStreams.push_back(id); };
    hub.pair(QStringLiteral("sat-1"), QStringLiteral("Bar"));
    hub.pair(QStringLiteral("sat-2"), QStringLiteral("Terras"));
    auto remove = [&](const QString& id) {
        return hub.hub.hub([&] { return hub.store().removeOfflineDevice(id, QStringLiteral("mgr")); });
    };

    EXPECT_FALSE(remove(QStringLiteral("ghost")));
    // 100 s of silence is still too short to remove the device, 130 s is enough. The exact limit
    // between the two is not pinned down here.
    hub.lastSeen(QStringLiteral("sat-1"), 100);
    EXPECT_FALSE(remove(QStringLiteral("sat-1"))) << "reconnecting";
    hub.lastSeen(QStringLiteral("sat-1"), 130);
    EXPECT_TRUE(remove(QStringLiteral("sat-1")));
    EXPECT_FALSE(hub.store().isDeviceRegistered(QStringLiteral("sat-1")));
    EXPECT_FALSE(hub.store().lastSeenAt().count(QStringLiteral("sat-1")));
    const auto removed = hub.audit(QStringLiteral("device.removed"));
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].sourceDeviceId, QStringLiteral("sat-1"));
    // `previousStatus` is the status just before removal, the one that allowed it.
    EXPECT_EQ(payloadOf(removed[0]), (Json{{"displayName", "Bar"},
                                           {"previousStatus", "stale"},
                                           {"managerUserId", "mgr"},
                                           {"reason", "manager.cleanup_offline"}}));
    EXPECT_TRUE(closedStreams.empty()) << "removal leaves the stream to the stream side";

    // Disconnect works at any status, but has no audit row.
    EXPECT_FALSE(hub.hub.hub([&] { return hub.store().disconnectDevice(QStringLiteral("ghost")); }));
    // sat-2 was seen at this very clock time, so it is online and can be disconnected all the
    // same.
    EXPECT_TRUE(hub.hub.hub([&] { return hub.store().disconnectDevice(QStringLiteral("sat-2")); }));
    EXPECT_FALSE(hub.store().isDeviceRegistered(QStringLiteral("sat-2")));
    EXPECT_FALSE(hub.store().lastSeenAt().count(QStringLiteral("sat-2")));
    EXPECT_EQ(closedStreams, std::vector<QString>{QStringLiteral("sat-2")});
    EXPECT_EQ(hub.audit().size(), 3u); // two pairings and one removal
}

TEST(HubDeviceRegistry, AFailedPairingAuditDoesNotChangeTheOutcome) {
    PairingHub hub;
    // Without its table no audit row can be written. `audit()` cannot be used after this point, so
    // the test looks only at the result and the registry.
    hub.hub.hub([&] { hub.hub.database().connection().execute("DROP TABLE \"hub_pairing_audit_rows\""); });
    const auto granted = hub.pair(QStringLiteral("sat-1"), QStringLiteral("Bar"));
    EXPECT_TRUE(granted.granted);
    EXPECT_TRUE(hub.store().isDeviceRegistered(QStringLiteral("sat-1")));
}

TEST(HubDeviceRegistry, PresenceCommandsNamesAndCount) {
    PairingHub hub;
    hub.pair(QStringLiteral("sat-1"), QStringLiteral("  Bar  "));
    hub.pair(QStringLiteral("sat-2"), QStringLiteral("   "));
    // Trimmed on reading, while the record keeps the name as received. A name of only blanks
    // counts as no name, just like an unknown device.
    EXPECT_EQ(hub.store().kassanaamVan(QStringLiteral("sat-1")), QStringLiteral("Bar"));
    EXPECT_FALSE(hub.store().kassanaamVan(QStringLiteral("sat-2")).has_value());
    EXPECT_FALSE(hub.store().kassanaamVan(QStringLiteral("ghost")).has_value());

    // A command marks the device seen and updates its record.
    hub.lastSeen(QStringLiteral("sat-1"), 200);
    const QDateTime at = kRegistryStart.addSecs(-10);
    hub.hub.hub([&] { hub.store().recordDeviceCommand(QStringLiteral("sat-1"), at); });
    EXPECT_EQ(hub.store().lastSeenAt().at(QStringLiteral("sat-1")), at);
    EXPECT_EQ(hub.store().devices().find(QStringLiteral("sat-1"))->lastSeenAt, at);
    EXPECT_EQ(hub.store().devices().find(QStringLiteral("sat-1"))->lastCommandAt, at);

    // A health call from an id that never paired counts for 90 s; the main register counts too.
    hub.lastSeen(QStringLiteral("never-paired"), 0);
    hub.lastSeen(QStringLiteral("sat-2"), 91);
    // The time is an argument, so the clock can stay put. At 0 s the main register, sat-1 (10 s
    // old) and the unpaired id count; sat-2 at 91 s is just too old. At 81 s sat-1 has reached 91
    // s too, leaving two. At 91 s the others are past the limit as well, the main register
    // included.
    EXPECT_EQ(hub.store().connectedDeviceCount(kRegistryStart), 3);
    EXPECT_EQ(hub.store().connectedDeviceCount(kRegistryStart.addSecs(81)), 2);
    EXPECT_EQ(hub.store().connectedDeviceCount(kRegistryStart.addSecs(91)), 0);
    // Going offline takes effect without waiting for the 90 s, leaving the main register and
    // sat-1.
    hub.hub.hub([&] { hub.store().markDeviceOffline(QStringLiteral("never-paired")); });
    EXPECT_EQ(hub.store().connectedDeviceCount(kRegistryStart), 2);
}

TEST(HubDeviceRegistry, APairingIsOnDiskBeforeItsAnswerAndAFailedWriteGrantsNothing) {
    PairingHub hub;
    const auto granted = hub.pair(QStringLiteral("sat-1"), QStringLiteral("Bar"));
    ASSERT_TRUE(granted.granted);
    // The save is still waiting, so what the restart finds must have been written during the
    // pairing itself.
    EXPECT_TRUE(hub.store().hasQueuedSave());
    // Stopped before the queued save ran: the device and its secret come back from the file.
    hub.hub.restart();
    EXPECT_TRUE(hub.store().isDeviceRegistered(QStringLiteral("sat-1")));
    EXPECT_EQ(hub.hub.hub([&] { return hub.store().resolveDeviceBySecret(*granted.deviceSecret); }),
              QStringLiteral("sat-1"));

    hub.configure();
    // Takes away a table the pairing has to write to, so the write fails.
    hub.hub.hub([&] { hub.hub.database().connection().exec("DROP TABLE hub_network_device_presence;"); });
    // The caller gets an exception instead of a grant, so no device can hold a secret that was
    // never stored.
    EXPECT_ANY_THROW(hub.pair(QStringLiteral("sat-2"), QStringLiteral("Terras")));
    EXPECT_FALSE(hub.store().isDeviceRegistered(QStringLiteral("sat-2")));
}

// Two separate counts are followed: one per address, which sets the wait, and one per offer, which
// decides whether the manager must agree. No saves are run before the restarts, so both counts
// have to be on disk already.
TEST(HubDeviceRegistry, WrongCodeCountsAndWaitsSurviveARestart) {
    PairingHub hub;
    const QString address = QStringLiteral("192.0.2.66");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(
            hub.pairWith(hub.wrongCode(), QStringLiteral("sat-x"), QStringLiteral("X"), address).failureCode,
            QStringLiteral("pairing_invalid"));
    hub.hub.restart();
    EXPECT_EQ(hub.store().pairingThrottle().wrongCodesInARow(address), 5);
    EXPECT_EQ(hub.store().pairingOffer()->wrongCodes, 5);
    // False although all five came from one address: the restart keeps the number but not the
    // origin, and without knowing it the store does not claim a single source.
    EXPECT_FALSE(hub.store().pairingOffer()->wrongCodesFromOneAddress);
    EXPECT_EQ(hub.pair(QStringLiteral("sat-x"), QStringLiteral("X"), address).failureCode,
              QStringLiteral("pairing_throttled"));

    // Five more from other addresses make ten: the offer is not void, and its right code from another
    // address waits for the manager, also after a restart (which forgets where the wrong codes came from).
    for (int i = 0; i < 5; ++i) {
        // Gives five different addresses with one wrong code each, so none of them has to wait,
        // while the offer's own count goes from 5 to 10.
        const QString other = QStringLiteral("192.0.2.%1").arg(10 + i);
        EXPECT_EQ(
            hub.pairWith(hub.wrongCode(), QStringLiteral("sat-x"), QStringLiteral("X"), other).failureCode,
            QStringLiteral("pairing_invalid"));
    }
    // The second round repeats the request after a restart. Waiting for approval neither uses up
    // the offer nor adds to its wrong codes, so the count stays 10 in both rounds.
    for (int round = 0; round < 2; ++round) {
        const auto waiting =
            hub.pair(QStringLiteral("sat-y"), QStringLiteral("Y"), QStringLiteral("192.0.2.99"));
        EXPECT_EQ(waiting.failureCode, QStringLiteral("pairing_awaiting_approval")) << round;
        EXPECT_EQ(hub.store().pairingOffer()->wrongCodes, 10);
        EXPECT_FALSE(hub.store().pairingOffer()->wrongCodesFromOneAddress) << round;
        hub.hub.restart();
    }
    // A new code starts a new count.
    hub.configure();
    // The same device and address that had to wait above now pair at once, because the new offer
    // has no wrong codes against it.
    EXPECT_TRUE(hub.pair(QStringLiteral("sat-y"), QStringLiteral("Y"), QStringLiteral("192.0.2.99")).granted);
}

} // namespace hub_device_registry_test
