#pragma once

// The outcome of a manager recovery action and the fixed Dutch operator texts of the LAN features (lock
// conflicts, device labels, the protocol mismatch, the confirmation and warning texts of the recovery
// screens).

#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <optional>

namespace venquil {

struct HubPairingOffer;

// What a manager action on the hub gave; also its wire form (keys are the field names, absent optionals
// left out).
struct HubManagerRecoveryResult {
    bool ok = false;
    std::optional<QString> failureMessage;
    std::optional<QString> auditEventId;
    std::optional<QString> sseEventId;

    bool operator==(const HubManagerRecoveryResult&) const = default;

    static HubManagerRecoveryResult success(std::optional<QString> auditEventId = std::nullopt);
    static HubManagerRecoveryResult failure(const QString& message);

    nlohmann::ordered_json toJson() const;
    // A missing or non-boolean "ok" reads as false; a text key of another type reads as absent.
    static HubManagerRecoveryResult fromJson(const nlohmann::ordered_json& json);
};

struct NetworkOperatorMessages {
    // A manager action on a device or user the hub does not hold.
    static QString sourceNotFound();

    static QString orderLockedOnOtherKassa(const QString& deviceLabel);
    static QString tableLockedOnOtherKassa(const QString& deviceLabel);
    static QString orderLockedByOfflineKassa(const QString& deviceLabel);
    static QString tableLockedByOfflineKassa(const QString& deviceLabel);
    // The trimmed display name when it has one, else "Kassa " and the last four characters of the id.
    static QString deviceLabelForId(const QString& deviceId,
                                    const std::optional<QString>& displayName = std::nullopt);
    // None when the other side's version is compatible; else the mismatch text.
    static std::optional<QString> protocolMismatchDetail(const std::optional<QString>& otherVersion);
    static QString forceLogoutConfirmBody(const QString& userLabel);
    // `resourceNoun` is "tafel" or "bon".
    static QString staleDeviceLockWarning(const QString& deviceLabel, int minutes,
                                          const QString& resourceNoun);
    // `resourceLabel` is "deze tafel" or "deze bon".
    static QString takeoverConfirmBody(const QString& deviceLabel, const QString& resourceLabel);
    // The pairing panels' line on wrong codes given for the code shown last; empty when there were none.
    static QString wrongPairingCodesSinceShown(int wrongCodes);
    // The lines beside the code shown: the wrong codes given for it, and that its right code now waits
    // for the manager's approval.
    static QString pairingCodeNotes(const HubPairingOffer& offer);
    // "Kassa wil koppelen vanaf <adres>: toestaan?"
    static QString pairingApprovalQuestion(const QString& address);
    // The line beside that question with the name the device gave: "Naam: Terras"; empty when it gave
    // none, or only the name made of its id (`deviceLabelForId` without a name: "Kassa 7e76"), which tells
    // an owner nothing.
    static QString pairingApprovalName(const QString& displayName, const QString& deviceId = QString());
    // Whether `name` is only the label made of the device id ("Kassa " and the id's end), not one of its own.
    static bool isIdMadeDeviceLabel(const QString& name, const QString& deviceId);
    // The line of a request the manager allowed ("Toegestaan: kassa vanaf <adres> koppelt bij de volgende
    // poging.") or that paired ("Gekoppeld: kassa vanaf <adres>."); it keeps its place in the list.
    static QString pairingApprovalAllowed(const QString& address);
    static QString pairingApprovalPaired(const QString& address);
    // How many more devices asked while the window's `places` were full; empty for none.
    static QString pairingTurnedAway(int count, int places);
    // After "Alles weigeren": how many requests were refused.
    static QString pairingRefusedAll(int count);
    // A name that came from the network as a screen shows it: line breaks, tabs and other control or
    // format characters (a direction override among them) become one space, blanks are trimmed, and a
    // name longer than `kShownDeviceNameMax` characters ends in "…" at that length.
    static constexpr int kShownDeviceNameMax = 40;
    static QString shownDeviceName(const QString& displayName);
};

} // namespace venquil
