/*
 * Turns a network status into display text: its bare name, a prefixed form of that name, and a
 * Dutch badge with title, message and short label. The functions keep no state, so they can be
 * called in any order. Both switches list each enumerator and have no default branch. A value
 * outside the enum therefore falls through to the texts of the disabled status.
 */
#include "core/network/ui/network_ui_status.h"

namespace venquil {

QString networkUiStatusName(NetworkUiStatus status) {
    switch (status) {
    case NetworkUiStatus::disabled:
        return QStringLiteral("disabled");
    case NetworkUiStatus::standalone:
        return QStringLiteral("standalone");
    case NetworkUiStatus::hubConnected:
        return QStringLiteral("hubConnected");
    case NetworkUiStatus::hubDisconnected:
        return QStringLiteral("hubDisconnected");
    case NetworkUiStatus::reconnecting:
        return QStringLiteral("reconnecting");
    case NetworkUiStatus::emergencyMode:
        return QStringLiteral("emergencyMode");
    case NetworkUiStatus::degraded:
        return QStringLiteral("degraded");
    case NetworkUiStatus::protocolMismatch:
        return QStringLiteral("protocolMismatch");
    case NetworkUiStatus::staleConnection:
        return QStringLiteral("staleConnection");
    case NetworkUiStatus::sessionRevoked:
        return QStringLiteral("sessionRevoked");
    }
    // Reached only by a value that matches no enumerator, such as one cast from an integer.
    return QStringLiteral("disabled");
}

QString networkUiStatusText(NetworkUiStatus status) {
    // Built on the bare name, so an unlisted value reads "NetworkUiStatus.disabled" here too.
    return QStringLiteral("NetworkUiStatus.") + networkUiStatusName(status);
}

// Each braced list fills title, message and shortLabel in declaration order. All three are
// QString, so swapping two of them still compiles.
NetworkStatusBadgeModel NetworkStatusBadgeModel::fromStatus(NetworkUiStatus status) {
    switch (status) {
    // Both statuses give the same badge, so their models compare equal and the status cannot be
    // recovered from the badge.
    case NetworkUiStatus::disabled:
    case NetworkUiStatus::standalone:
        return {QStringLiteral("Alleen deze kassa"), QStringLiteral("Deze kassa werkt zelfstandig."),
                QStringLiteral("LOKAAL")};
    case NetworkUiStatus::hubConnected:
        return {QStringLiteral("Verbonden"), QStringLiteral("Verbonden met hoofdkassa."),
                QStringLiteral("OK")};
    case NetworkUiStatus::hubDisconnected:
        return {QStringLiteral("Hoofdkassa niet bereikbaar"),
                QStringLiteral("Hoofdkassa niet bereikbaar. Verkopen kan doorgaan."),
                QStringLiteral("OFFLINE")};
    case NetworkUiStatus::reconnecting:
        return {QStringLiteral("Verbinden…"), QStringLiteral("Verbinding met hoofdkassa wordt opgezet…"),
                QStringLiteral("…")};
    case NetworkUiStatus::emergencyMode:
        return {QStringLiteral("Noodmodus"), QStringLiteral("Noodmodus actief. Verkopen kan doorgaan."),
                QStringLiteral("NOOD")};
    case NetworkUiStatus::degraded:
        return {QStringLiteral("Verbinding instabiel"),
                QStringLiteral(
                    "Verbinding met hoofdkassa is instabiel. Gedeelde functies kunnen vertraagd zijn."),
                QStringLiteral("TRAAG")};
    case NetworkUiStatus::protocolMismatch:
        return {QStringLiteral("Versie komt niet overeen"),
                QStringLiteral("Werk beide kassa’s bij naar dezelfde versie."), QStringLiteral("VERSIE")};
    case NetworkUiStatus::staleConnection:
        return {QStringLiteral("Verbinding verouderd"),
                QStringLiteral("Geen recente updates van de hoofdkassa. Tik op Opnieuw verbinden."),
                QStringLiteral("VEROUDERD")};
    case NetworkUiStatus::sessionRevoked:
        return {QStringLiteral("Uitgelogd"), QStringLiteral("Uw account is aangemeld op een andere kassa."),
                QStringLiteral("SESSIE")};
    }
    // Recurses at most once, because disabled has its own case above.
    return fromStatus(NetworkUiStatus::disabled);
}

} // namespace venquil
