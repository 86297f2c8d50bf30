// The texts and rules of the devices panel and its sheets: status per role, device cards and their
// buttons, the held-lock count, lock rows with their minutes and the pairing code line.

#include "app/backoffice/options/devices_network_texts.h"
#include "app/backoffice/options/network_setup_wizard_model.h"
#include "core/hub/hub_state_records.h"
#include "support/qstring_print.h"

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

#include <gtest/gtest.h>

namespace devices_network_texts_test {

using namespace venquil;

// The tests hand this fixed instant in as the current time, so lock expiry and minute counts come
// out as exact offsets from it, whatever the clock of the machine says.
const QDateTime kNow = QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);

// Fills in what the card and lock tests share: the name "Bar", which returns in the lock rows as
// "Kassa: Bar", and a last contact half a minute before kNow. Address, locks, user and deviceRole
// keep their defaults, so a test adds just the part it is about.
HubRegisteredDevice device(const char* id, HubDeviceConnectionStatus status, bool isHub = false) {
    HubRegisteredDevice d;
    d.deviceId = QString::fromLatin1(id);
    d.displayName = QStringLiteral("Bar");
    d.isHub = isHub;
    d.connectionStatus = status;
    d.lastSeenAt = kNow.addSecs(-30);
    return d;
}

TEST(DevicesNetworkTexts, StatusLabelPerRoleAndStatus) {
    // No role at all counts as the main register, not as a register that stands alone.
    EXPECT_EQ(devicesNetworkRole(std::nullopt), VenquilDeviceRole::hub);
    EXPECT_EQ(devicesNetworkRoleText(VenquilDeviceRole::satellite), QStringLiteral("Extra kassa"));
    EXPECT_EQ(devicesNetworkRoleText(VenquilDeviceRole::standalone), QStringLiteral("Hoofdkassa"));
    const struct {
        VenquilDeviceRole role;
        NetworkUiStatus status;
        const char* text;
        // Rows that leave this out get true from the default initializer. Two main-register rows
        // give false, and disabled and standalone then read the same.
        bool hubListening = true;
    } rows[] = {
        {VenquilDeviceRole::hub, NetworkUiStatus::hubDisconnected, "Actief als hoofdkassa"},
        // A main register whose hub does not listen (yet) works alone.
        {VenquilDeviceRole::hub, NetworkUiStatus::disabled, "Alleen deze kassa", false},
        {VenquilDeviceRole::hub, NetworkUiStatus::standalone, "Alleen deze kassa", false},
        {VenquilDeviceRole::satellite, NetworkUiStatus::hubConnected, "Verbonden met hoofdkassa"},
        {VenquilDeviceRole::satellite, NetworkUiStatus::emergencyMode,
         "Noodmodus actief. Verkopen kan doorgaan."},
        {VenquilDeviceRole::satellite, NetworkUiStatus::hubDisconnected, "Hoofdkassa niet bereikbaar"},
        {VenquilDeviceRole::standalone, NetworkUiStatus::standalone, "Alleen deze kassa"},
        {VenquilDeviceRole::satellite, NetworkUiStatus::sessionRevoked, "Alleen deze kassa"},
        {VenquilDeviceRole::satellite, NetworkUiStatus::protocolMismatch,
         "Netwerkversie komt niet overeen. Werk beide kassa’s bij."},
    };
    // The texts are read as UTF-8 because one of them holds a curly apostrophe, which Latin-1
    // would turn into several wrong characters.
    for (const auto& row : rows)
        EXPECT_EQ(devicesNetworkStatusLabel(row.role, row.status, row.hubListening),
                  QString::fromUtf8(row.text))
            << row.text;
}

TEST(DevicesNetworkTexts, DeviceCardSubtitleAndButtons) {
    // The subtitle grows with the fields that are filled: the address joins the role on the first
    // line, the lock count joins the status, and the user gets a third line.
    HubRegisteredDevice bar = device("kassa-bar", HubDeviceConnectionStatus::online);
    bar.lastKnownIp = QStringLiteral("192.168.1.21");
    EXPECT_EQ(hubDeviceCardSubtitle(bar), QStringLiteral("Extra kassa  ·  192.168.1.21\nStatus: Online"));
    // This lock ran out a minute before kNow, yet the card below still counts it: the subtitle is
    // handed no time to compare with. Leaving out expired locks is the work of unexpiredLockCount.
    bar.openLocks.push_back({QStringLiteral("table"), QStringLiteral("T5"), kNow.addSecs(-60)});
    bar.activeUserId = QStringLiteral("u-1");
    bar.activeUserDisplayName = QStringLiteral("Anna");
    EXPECT_EQ(
        hubDeviceCardSubtitle(bar),
        QStringLiteral("Extra kassa  ·  192.168.1.21\nStatus: Online  ·  1 blokkade(s)\nGebruiker: Anna"));
    // A kitchen display paired with the main register is no register.
    HubRegisteredDevice kitchen = device("keuken-1", HubDeviceConnectionStatus::online);
    kitchen.deviceRole = QString::fromLatin1(kKitchenDisplayRole);
    // With no address set, the first line is the role alone, without a loose separator behind it.
    EXPECT_EQ(hubDeviceCardSubtitle(kitchen), QStringLiteral("Keukenscherm\nStatus: Online"));

    // The flags depend on status, locks, permission and role together. "kassa-bar" is online but
    // holds a lock and gets the first flag; "kassa-x", online without locks, does not. Without
    // canManage the same bar loses its flags. An offline extra register gets all three, while the
    // offline main register gets just the last.
    const struct {
        HubRegisteredDevice device;
        bool canManage;
        const char* own;
        HubDeviceCardButtons buttons;
    } rows[] = {
        {bar, true, "hub", {true, true, false}},
        {bar, false, "hub", {false, false, false}},
        {device("kassa-oud", HubDeviceConnectionStatus::offline), true, "hub", {true, true, true}},
        {device("kassa-oud", HubDeviceConnectionStatus::stale), true, "kassa-oud", {true, true, false}},
        {device("kassa-x", HubDeviceConnectionStatus::online), true, "hub", {false, true, false}},
        {device("hub", HubDeviceConnectionStatus::offline, true), true, "kassa-x", {false, false, true}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(hubDeviceCardButtons(row.device, row.canManage, QString::fromLatin1(row.own)), row.buttons)
            << row.device.deviceId.toStdString();
}

TEST(DevicesNetworkTexts, LockCountRowsAndMinutes) {
    HubRegisteredDevice bar = device("kassa-bar", HubDeviceConnectionStatus::stale);
    // Measured from kNow, these locks ended one second ago, end in 30 seconds and end in 600
    // seconds. The first therefore drops out and the count is 2, even though the device itself is
    // stale.
    bar.openLocks = {{QStringLiteral("table"), QStringLiteral("T5"), kNow.addSecs(-1)},
                     {QStringLiteral("table"), QStringLiteral("T6"), kNow.addSecs(30)},
                     {QStringLiteral("order"), QStringLiteral("o-9"), kNow.addSecs(600)}};
    EXPECT_EQ(unexpiredLockCount({bar}, kNow), 2);
    EXPECT_EQ(lockedResourcesSummaryText(3), QStringLiteral("3 bezette resources gevonden."));
    EXPECT_EQ(lockedResourcesSummaryText(1), QStringLiteral("1 bezette resource gevonden."));
    EXPECT_EQ(lockedResourcesSummaryText(0), QStringLiteral("Geen bezette tafels of bonnen."));

    // A table's id goes into the title. With 30 seconds left the row says "< 1 min" rather than 0,
    // so a lock that still holds does not look expired.
    const HubLockRowTexts table = hubLockRowTexts(bar, bar.openLocks[1], kNow);
    EXPECT_EQ(table, (HubLockRowTexts{QStringLiteral("table:T6"), QStringLiteral("Tafel T6"),
                                      QStringLiteral("Kassa: Bar\nVervalt over: < 1 min"), true}));
    // A parked receipt has a general title, so its id moves to a line of its own in the subtitle.
    // The 600 seconds left make 10 minutes.
    const HubLockRowTexts order = hubLockRowTexts(bar, bar.openLocks[2], kNow);
    EXPECT_EQ(order.title, QStringLiteral("Geparkeerde bon"));
    EXPECT_EQ(order.subtitle, QStringLiteral("Kassa: Bar\nBon-ID: o-9\nVervalt over: 10 min"));
    // Thirty days are 43,200 minutes; the text stops at 9999.
    EXPECT_EQ(lockMinutesLeftText(kNow.addDays(30), kNow), QStringLiteral("9999"));

    // Half a minute already counts as 1, and 600 seconds give 10.
    EXPECT_EQ(staleMinutes(kNow.addSecs(-30), kNow), 1);
    EXPECT_EQ(staleMinutes(kNow.addSecs(-600), kNow), 10);
    // A time that lies ahead, as with clocks that differ between registers, counts by its distance
    // and gives no negative number.
    EXPECT_EQ(staleMinutes(kNow.addSecs(600), kNow), 10);
    EXPECT_EQ(staleMinutes(kNow.addDays(-30), kNow), 9999);
}

TEST(DevicesNetworkTexts, PairingLinesAndFoundDescriptions) {
    // 14:32 local time (UTC+1 in winter).
    const QDateTime until = QDateTime(QDate(2026, 3, 2), QTime(13, 32), Qt::UTC);
    EXPECT_EQ(pairingCodeLine(QStringLiteral("123456"), until),
              QStringLiteral("Koppelcode 123 456 · geldig tot 14:32"));
    EXPECT_EQ(pairingWindowLine(until), QStringLiteral("Koppelvenster open tot 14:32"));
    // The name a device gave is shown plain and bounded; without one, or with only the one made of its id,
    // it is an extra register.
    const struct {
        // The device id is "kassa-7" in each case. Its last four characters give the made-up name
        // "Kassa sa-7", which is replaced, while "Kassa 7" is a real name and stays. A line break
        // becomes a space, and 60 characters shrink to 39 plus an ellipsis, 40 in total.
        QString name;
        QString expected;
    } paired[] = {
        {QStringLiteral(" Terras "),
         QStringLiteral("Gekoppeld in dit venster: Terras (192.168.1.23, 14:32)")},
        {QStringLiteral("Bar\nKeuken"),
         QStringLiteral("Gekoppeld in dit venster: Bar Keuken (192.168.1.23, 14:32)")},
        {QString(), QStringLiteral("Gekoppeld in dit venster: Extra kassa (192.168.1.23, 14:32)")},
        {QStringLiteral("Kassa sa-7"),
         QStringLiteral("Gekoppeld in dit venster: Extra kassa (192.168.1.23, 14:32)")},
        {QStringLiteral("Kassa 7"),
         QStringLiteral("Gekoppeld in dit venster: Kassa 7 (192.168.1.23, 14:32)")},
        {QString(60, QLatin1Char('x')), QStringLiteral("Gekoppeld in dit venster: ") +
                                            QString(39, QLatin1Char('x')) + QChar(0x2026) +
                                            QStringLiteral(" (192.168.1.23, 14:32)")},
    };
    for (const auto& c : paired)
        EXPECT_EQ(windowPairedLine(HubWindowPairing{QStringLiteral("kassa-7"), c.name,
                                                    QStringLiteral("192.168.1.23"), until}),
                  c.expected);
}

TEST(DevicesNetworkTexts, TheRegistersAddressesPrimaryFirstAlsoOutsideThePrivateRanges) {
    // The address in `primary` leads the text even where `ranked` puts it second, and it is not
    // repeated. The label depends on the number of ranked addresses, so it takes no primary. With
    // no address at all the label stays singular and the pairing line is empty.
    struct Case {
        std::optional<QString> primary;
        QStringList ranked;
        const char* text;
        const char* label;
        const char* pairing;
    };
    const Case cases[] = {
        {QStringLiteral("192.168.1.20"),
         {"192.168.1.20"},
         "192.168.1.20",
         "IP-adres",
         "Adres van deze kassa: 192.168.1.20"},
        // A public or test address ranks above a virtual adapter's private one; the private one still leads.
        {QStringLiteral("10.0.0.5"),
         {"192.0.2.2", "10.0.0.5"},
         "10.0.0.5, 192.0.2.2",
         "IP-adressen",
         "Adressen van deze kassa: 10.0.0.5, 192.0.2.2"},
        // No private address: the others are shown all the same.
        {std::nullopt, {"192.0.2.2"}, "192.0.2.2", "IP-adres", "Adres van deze kassa: 192.0.2.2"},
        {std::nullopt, {}, "", "IP-adres", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lanAddressesText(c.primary, c.ranked), QString::fromUtf8(c.text)) << c.text;
        EXPECT_EQ(lanAddressesLabel(c.ranked), QString::fromUtf8(c.label)) << c.text;
        EXPECT_EQ(pairingAddressLine(c.primary, c.ranked), QString::fromUtf8(c.pairing)) << c.text;
    }

    HubDiscoverResult found;
    // Scheme and port are left out of the description; the host alone is shown.
    found.baseUrl = QStringLiteral("http://192.168.1.20:8765");
    EXPECT_EQ(hoofdkassaOmschrijving(found), QStringLiteral("192.168.1.20"));
    // Names come before the address and are trimmed before they are joined.
    found.tenantDisplayName = QStringLiteral(" Bakkerij ");
    found.locationDisplayName = QStringLiteral("Centrum");
    EXPECT_EQ(hoofdkassaOmschrijving(found), QStringLiteral("Bakkerij · Centrum · 192.168.1.20"));
    // A base URL from which no host can be read is shown as it stands, so the line does not end up
    // empty.
    HubDiscoverResult odd;
    odd.baseUrl = QStringLiteral("geen adres");
    EXPECT_EQ(hoofdkassaOmschrijving(odd), QStringLiteral("geen adres"));
}

} // namespace devices_network_texts_test
