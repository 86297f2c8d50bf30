/*
 * Free functions turn register, device and lock records into the Dutch strings and button flags of
 * the network panel. They keep no state and work from their arguments alone: callers pass in
 * `now`, and only the clock texts also depend on the local time zone. Larger texts are put
 * together from smaller ones: the card subtitle uses the connection status text, the lock row uses
 * the minutes text and the pairing address line uses the address list.
 */
#include "app/backoffice/options/devices_network_texts.h"

#include "core/hub/network_operator_messages.h"

#include <QStringList>

#include <algorithm>

namespace venquil {

VenquilDeviceRole devicesNetworkRole(const std::optional<VenquilNetworkSettings>& settings) {
    return settings ? settings->role : VenquilDeviceRole::hub;
}

QString devicesNetworkRoleText(VenquilDeviceRole role) {
    return role == VenquilDeviceRole::satellite ? QStringLiteral("Extra kassa")
                                                : QStringLiteral("Hoofdkassa");
}

QString devicesNetworkStatusLabel(VenquilDeviceRole role, NetworkUiStatus status, bool hubListening) {
    // This test must come before the switch: a listening hub reads as active whatever its LAN
    // status is. A satellite ignores `hubListening` and goes by its status alone.
    if (role == VenquilDeviceRole::hub && hubListening)
        return QStringLiteral("Actief als hoofdkassa");
    switch (status) {
    case NetworkUiStatus::hubConnected:
        return QStringLiteral("Verbonden met hoofdkassa");
    case NetworkUiStatus::emergencyMode:
        return QStringLiteral("Noodmodus actief. Verkopen kan doorgaan.");
    case NetworkUiStatus::reconnecting:
        return QStringLiteral("Opnieuw verbinden met hoofdkassa…");
    case NetworkUiStatus::degraded:
        return QStringLiteral("Verbinding met hoofdkassa is instabiel. Verkopen kan doorgaan.");
    case NetworkUiStatus::staleConnection:
        return QStringLiteral("Geen recente updates van de hoofdkassa. Probeer opnieuw te verbinden.");
    case NetworkUiStatus::protocolMismatch:
        return QStringLiteral("Netwerkversie komt niet overeen. Werk beide kassa’s bij.");
    case NetworkUiStatus::hubDisconnected:
        return QStringLiteral("Hoofdkassa niet bereikbaar");
    // These three statuses leave the switch and share the last text. The switch has no default
    // label, so a compiler that checks enum switches can point out a status added later.
    case NetworkUiStatus::disabled:
    case NetworkUiStatus::standalone:
    case NetworkUiStatus::sessionRevoked:
        break;
    }
    return QStringLiteral("Alleen deze kassa");
}

QString hubDeviceStatusText(HubDeviceConnectionStatus status) {
    switch (status) {
    case HubDeviceConnectionStatus::online:
        return QStringLiteral("Online");
    case HubDeviceConnectionStatus::reconnecting:
        return QStringLiteral("Opnieuw verbinden");
    case HubDeviceConnectionStatus::offline:
        return QStringLiteral("Offline");
    case HubDeviceConnectionStatus::stale:
        return QStringLiteral("Niet bereikbaar");
    case HubDeviceConnectionStatus::markedDefective:
        break;
    }
    return QStringLiteral("Defect gemarkeerd");
}

QString hubDeviceCardSubtitle(const HubRegisteredDevice& device) {
    // `isHub` is tested first and wins over `deviceRole`. A role other than the kitchen display,
    // also an unknown one, reads as an extra register.
    QString text = device.isHub                                              ? QStringLiteral("Hoofdkassa")
                   : device.deviceRole == QLatin1String(kKitchenDisplayRole) ? QStringLiteral("Keukenscherm")
                                                                             : QStringLiteral("Extra kassa");
    if (device.lastKnownIp && !device.lastKnownIp->isEmpty())
        text += QStringLiteral("  ·  ") + *device.lastKnownIp;
    text += QStringLiteral("\nStatus: ") + hubDeviceStatusText(device.connectionStatus);
    if (!device.openLocks.empty())
        text += QStringLiteral("  ·  ") + QString::number(device.openLocks.size()) +
                QStringLiteral(" blokkade(s)");
    if (device.activeUserDisplayName && !device.activeUserDisplayName->isEmpty())
        text += QStringLiteral("\nGebruiker: ") + *device.activeUserDisplayName;
    return text;
}

HubDeviceCardButtons hubDeviceCardButtons(const HubRegisteredDevice& device, bool canManage,
                                          const QString& ownDeviceId) {
    HubDeviceCardButtons buttons;
    // The flags start as false, so without management rights the card offers no button at all.
    if (!canManage)
        return buttons;
    const HubDeviceConnectionStatus status = device.connectionStatus;
    // A device that is reconnecting does not count as gone, so it cannot be removed yet.
    const bool gone = status == HubDeviceConnectionStatus::offline ||
                      status == HubDeviceConnectionStatus::stale ||
                      status == HubDeviceConnectionStatus::markedDefective;
    // Recovery is offered when something may have been left behind: an open lock, an active user
    // or a device that is gone. An online extra register with one lock gets the button; with no
    // lock and no user it does not.
    buttons.recover = !device.isHub && (!device.openLocks.empty() || device.activeUserId || gone);
    buttons.disconnect = !device.isHub;
    // The id is compared here, not the role: this register is never offered its own removal,
    // whatever its status.
    buttons.remove = device.deviceId != ownDeviceId && gone;
    return buttons;
}

int unexpiredLockCount(const std::vector<HubRegisteredDevice>& devices, const QDateTime& now) {
    int count = 0;
    // A lock that expires exactly at `now` still counts, as only an earlier `expiresAt` is left
    // out.
    for (const HubRegisteredDevice& device : devices)
        for (const HubDeviceOpenLockSummary& lock : device.openLocks)
            if (!(lock.expiresAt < now))
                ++count;
    return count;
}

QString lockedResourcesSummaryText(int count) {
    if (count <= 0)
        return QStringLiteral("Geen bezette tafels of bonnen.");
    return QString::number(count) + QStringLiteral(" bezette resource") +
           (count == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" gevonden.");
}

QString lockMinutesLeftText(const QDateTime& expiresAt, const QDateTime& now) {
    // The division drops the rest: 150 seconds left gives 2, and 59 seconds gives 0, shown as "<
    // 1". An expired lock gives a negative number, which the clamp raises to 0.
    const qint64 minutes = std::clamp<qint64>(now.secsTo(expiresAt) / 60, 0, 9999);
    return minutes == 0 ? QStringLiteral("< 1") : QString::number(minutes);
}

int staleMinutes(const QDateTime& lastSeenAt, const QDateTime& now) {
    // The absolute value lets a last sighting that lies ahead of this clock count like one in the
    // past. 200 seconds gives 3 minutes; 30 seconds gives 0 and is raised to 1 below.
    const qint64 minutes = std::llabs(lastSeenAt.secsTo(now)) / 60;
    return int(std::clamp<qint64>(minutes, 1, 9999));
}

HubLockRowTexts hubLockRowTexts(const HubRegisteredDevice& device, const HubDeviceOpenLockSummary& lock,
                                const QDateTime& now, const std::optional<QString>& tableName) {
    HubLockRowTexts row;
    row.key = lock.resourceType + QLatin1Char(':') + lock.resourceId;
    row.isTable = lock.resourceType == QLatin1String("table");
    // A name of only spaces is treated like no name at all, so the title falls back to the
    // resource id.
    const QString name = tableName ? tableName->trimmed() : QString();
    row.title = row.isTable ? QStringLiteral("Tafel ") + (name.isEmpty() ? lock.resourceId : name)
                            : QStringLiteral("Geparkeerde bon");
    QStringList lines{QStringLiteral("Kassa: ") + device.displayName};
    // The title of a parked receipt does not say which one it is, so its id gets a line of its
    // own; a table is already named in the title.
    if (!row.isTable)
        lines << QStringLiteral("Bon-ID: ") + lock.resourceId;
    lines << QStringLiteral("Vervalt over: ") + lockMinutesLeftText(lock.expiresAt, now) +
                 QStringLiteral(" min");
    row.subtitle = lines.join(QLatin1Char('\n'));
    return row;
}

QString pairingCodeLine(const QString& code, const QDateTime& expiresAt) {
    // Only a code of exactly six characters is split, "123456" into "123 456". Another length is
    // shown as it came.
    const QString grouped = code.size() == 6 ? code.left(3) + QLatin1Char(' ') + code.mid(3) : code;
    return QStringLiteral("Koppelcode ") + grouped + QStringLiteral(" · geldig tot ") +
           expiresAt.toLocalTime().toString(QStringLiteral("HH:mm"));
}

QString windowPairedLine(const HubWindowPairing& paired) {
    // A register without a name of its own is an extra register to the owner, not its id.
    const QString given = NetworkOperatorMessages::shownDeviceName(paired.displayName);
    const QString name =
        given.isEmpty() || NetworkOperatorMessages::isIdMadeDeviceLabel(given, paired.deviceId)
            ? QStringLiteral("Extra kassa")
            : given;
    const QString address = paired.address.isEmpty() ? QStringLiteral("onbekend adres") : paired.address;
    // The three values go into one `arg` call, which fills the places in a single pass. With
    // chained calls a device name that contains "%2" would be taken for a place to fill.
    return QStringLiteral("Gekoppeld in dit venster: %1 (%2, %3)")
        .arg(name, address, paired.pairedAt.toLocalTime().toString(QStringLiteral("HH:mm")));
}

QString pairingWindowLine(const QDateTime& until) {
    return QStringLiteral("Koppelvenster open tot ") + until.toLocalTime().toString(QStringLiteral("HH:mm"));
}

QString lanAddressesText(const std::optional<QString>& primary, const QStringList& ranked) {
    QStringList shown;
    if (primary)
        shown.append(*primary);
    // Addresses already shown are skipped and the ranked order is kept: primary A with ranked A,
    // B, B gives "A, B".
    for (const QString& address : ranked)
        if (!shown.contains(address))
            shown.append(address);
    return shown.join(QStringLiteral(", "));
}

QString lanAddressesLabel(const QStringList& ranked) {
    // Singular or plural follows the size of `ranked` alone, here and in `pairingAddressLine`;
    // `primary` is not counted.
    return ranked.size() > 1 ? QStringLiteral("IP-adressen") : QStringLiteral("IP-adres");
}

QString pairingAddressLine(const std::optional<QString>& primary, const QStringList& ranked) {
    const QString addresses = lanAddressesText(primary, ranked);
    if (addresses.isEmpty())
        return QString();
    return (ranked.size() > 1 ? QStringLiteral("Adressen van deze kassa: ")
                              : QStringLiteral("Adres van deze kassa: ")) +
           addresses;
}

} // namespace venquil
