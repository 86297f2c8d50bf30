// The device registry side of the hub state store: admission with the pairing code or inside the pairing
// window, per-device secrets, the manager actions on a device and the hub
// audit trail.

#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_request_signature.h"
#include "core/hub/hub_state_persistence.h"
#include "core/hub/hub_state_store.h"
#include "core/hub/network_operator_messages.h"
#include "core/runtime/id_source.h"

#include <algorithm>
#include <vector>

namespace venquil {

namespace hub_device_registry_detail {

// Addresses turned away from the window's full places that are counted (they come from the network).
constexpr std::size_t kMostTurnedAway = 1000;

QString mainRegisterNotMarkable() {
    return QStringLiteral("De hoofdkassa zelf kan niet als defect worden gemarkeerd.");
}

// A missing or blank address becomes the empty string, so callers without an address share one key
// in the throttles, the wrong-code map and the window's sets.
QString addressKey(const std::optional<QString>& remoteIp) {
    return remoteIp ? remoteIp->trimmed() : QString();
}

} // namespace hub_device_registry_detail

// The checks run in a fixed order: the address's own wait, the location's budget, the offer, the
// code, the device id and last the manager's approval. The address's wait comes before the code is
// looked at, so a caller that must wait learns nothing about its guess. A device that needs
// approval has to call again with the code; the call after the manager's yes admits it. If
// admitDevice throws, the offer is still there and the code can be tried again.
HubPairingValidationResult HubStateStore::validatePairingCode(const QString& code, const QString& displayName,
                                                              const std::optional<QString>& remoteIp,
                                                              const QString& deviceId, bool provenByDevice) {
    const QDateTime at = now();
    const QString address = hub_device_registry_detail::addressKey(remoteIp);
    if (const auto wait = _pairingThrottle.waitRemaining(address, at)) {
        vlog(QStringLiteral("[hub] koppelpoging van %1 geweigerd: nog %2 s wachten")
                 .arg(address.isEmpty() ? QStringLiteral("onbekend adres") : address)
                 .arg(wait->count()));
        return hub_pairing_refusals::throttled(*wait);
    }
    // Once wrong codes were given for the code shown from elsewhere than the caller's address (or the
    // location's budget of the hour is used up), its right code pairs only with the manager's approval:
    // the budget then holds back the guesses, not the owner's register. A register's own typo changes
    // nothing; after a restart every wrong code counts as from elsewhere.
    const auto locationWait = _pairingBudget.waitRemaining(at);
    const auto own = _offerWrongCodesFrom.find(address);
    const int ownWrongCodes = own == _offerWrongCodesFrom.end() ? 0 : own->second;
    // Example: with 3 wrong codes on the offer, a caller that gave all 3 itself needs no approval
    // (3 > 3 is false), while a caller that gave 2 of them does (3 > 2). A used-up budget asks for
    // approval whatever the counts are.
    const bool approval = _pairingOffer && !_pairingOffer->isExpired(at) &&
                          (_pairingOffer->wrongCodes > ownWrongCodes || locationWait.has_value());
    // With a live offer a running budget wait sets approval, so this refusal is reached only when
    // there is no offer or it has expired. The try is then counted nowhere.
    if (locationWait && !approval) {
        vlog(QStringLiteral(
                 "[hub] koppelpoging geweigerd: te veel onjuiste koppelcodes deze uur, nog %1 s wachten")
                 .arg(locationWait->count()));
        return hub_pairing_refusals::throttled(*locationWait);
    }
    if (!_pairingOffer) {
        countTryWithoutCode(address, at);
        return hub_pairing_refusals::notActive();
    }
    if (_pairingOffer->isExpired(at)) {
        countTryWithoutCode(address, at);
        return hub_pairing_refusals::expired();
    }
    if (!_pairingOffer->admits(code)) {
        // During the budget's wait a wrong code is answered with that wait and not counted;
        // otherwise it counts for the address, the budget and the offer.
        if (locationWait)
            return hub_pairing_refusals::throttled(*locationWait);
        countWrongCode(address, at);
        return hub_pairing_refusals::invalid();
    }
    // The right code ends the address's run of wrong codes, even when the device id is refused or
    // approval is still pending below. A failed write is logged and does not stop the pairing.
    if (_pairingThrottle.wrongCodesInARow(address) > 0) {
        _pairingThrottle.recordRightCode(address);
        try {
            _persistence.clearPairingWrongCodes(address);
        } catch (const std::exception& error) {
            vlog(QStringLiteral("[hub] koppelpogingen van %1 niet gewist: %2")
                     .arg(address, QString::fromUtf8(error.what())));
        }
    }
    // Asked after the code has matched, so a caller without the right code is not told here
    // whether an id is registered.
    if (auto refused = refuseDeviceId(deviceId, provenByDevice))
        return *refused;
    // takeApproval is called only when approval is needed, because it also files a request in the
    // manager's list. The offer stays in place while the device waits.
    if (approval && !takeApproval(address, deviceId, displayName, at))
        return hub_pairing_refusals::awaitingApproval();
    HubPairingValidationResult granted = admitDevice(displayName, remoteIp, deviceId, false);
    // A code pairs one device: the offer ends with the grant (stored with the device, see admitDevice).
    if (granted.granted)
        endPairingOfferAfterGrant();
    return granted;
}

// A request that was allowed or has paired does not go stale. For the others the age runs from the
// last try, or from askedAt when no valid try time is stored, and must exceed kPairingRequestKept:
// a request of exactly that age is still kept. Without any valid time it is kept as well.
bool HubStateStore::isStalePairingRequest(const HubPairingApproval& asked, const QDateTime& at) {
    if (asked.allowed || asked.paired)
        return false;
    const QDateTime& last = asked.lastTriedAt.isValid() ? asked.lastTriedAt : asked.askedAt;
    return last.isValid() && last.secsTo(at) > kPairingRequestKept.count();
}

// Runs before requests are matched, counted or refused, so a device that went silent does not hold
// one of the kMaxApprovals places.
void HubStateStore::dropStalePairingRequests(const QDateTime& at) {
    std::erase_if(_pairingApprovals, [&](const HubPairingApproval& asked) {
        if (!isStalePairingRequest(asked, at))
            return false;
        vlog(QStringLiteral("[hub] koppelverzoek van %1 vervalt: het apparaat vroeg niet meer")
                 .arg(asked.address.isEmpty() ? QStringLiteral("onbekend adres") : asked.address));
        return true;
    });
}

// Looks up the manager's permission and files the request when it is new. True comes back only for
// an entry already marked allowed, so the first call for a device returns false and the device has
// to poll. Requests with a code and requests through the window share one list but are matched and
// limited separately, by withoutCode.
bool HubStateStore::takeApproval(const QString& address, const QString& deviceId, const QString& displayName,
                                 const QDateTime& at, bool withoutCode) {
    dropStalePairingRequests(at);
    // Address, id and way must all agree: permission given to a device at one address does not
    // hold for the same id from another.
    const auto it = std::find_if(
        _pairingApprovals.begin(), _pairingApprovals.end(), [&](const HubPairingApproval& asked) {
            return asked.address == address && asked.deviceId == deviceId && asked.withoutCode == withoutCode;
        });
    if (it != _pairingApprovals.end()) {
        // Each poll renews the time that isStalePairingRequest measures from, which keeps the
        // entry listed while the device goes on asking.
        it->lastTriedAt = at;
        return it->allowed;
    }
    if (withoutCode) {
        // One place per address: a new device id from it takes its place again, to be allowed anew.
        const auto own = std::find_if(
            _pairingApprovals.begin(), _pairingApprovals.end(),
            [&](const HubPairingApproval& asked) { return asked.withoutCode && asked.address == address; });
        // The whole entry is overwritten, so permission given to the former id is lost, and an
        // address cannot fill the window's list by changing ids.
        if (own != _pairingApprovals.end()) {
            *own = HubPairingApproval{address, deviceId, displayName, at, false, true};
            vlog(QStringLiteral(
                     "[hub] koppelen zonder code van %1: nieuw apparaat op de plaats van het vorige")
                     .arg(address.isEmpty() ? QStringLiteral("onbekend adres") : address));
            return false;
        }
    }
    // Allowed requests that have not paired yet still take a place; paired ones stay listed but
    // take none.
    const auto waiting = std::count_if(
        _pairingApprovals.begin(), _pairingApprovals.end(),
        [&](const HubPairingApproval& asked) { return asked.withoutCode == withoutCode && !asked.paired; });
    if (waiting >= kMaxApprovals) {
        // Logged once per address turned away from the window, not at every poll.
        const bool first =
            !withoutCode || (!_windowTurnedAway.contains(address) &&
                             _windowTurnedAway.size() < hub_device_registry_detail::kMostTurnedAway);
        // The set holds at most 1000 addresses. Once it is full, a further new address is turned
        // away without being stored or logged, so a flood of addresses grows neither the set nor
        // the log.
        if (withoutCode && first)
            _windowTurnedAway.insert(address);
        if (first)
            vlog(QStringLiteral("[hub] koppelverzoek van %1 niet bewaard: al %2 verzoeken wachten")
                     .arg(address)
                     .arg(kMaxApprovals));
        return false;
    }
    // Having a place now, the address no longer counts in windowRequestsTurnedAway.
    if (withoutCode)
        _windowTurnedAway.erase(address);
    // Behind the others, also behind those that paired, so no entry moves.
    _pairingApprovals.push_back(HubPairingApproval{address, deviceId, displayName, at, false, withoutCode});
    const QString shown = address.isEmpty() ? QStringLiteral("onbekend adres") : address;
    vlog(withoutCode ? QStringLiteral("[hub] koppelen zonder code van %1: wacht op toestemming op de "
                                      "hoofdkassa")
                           .arg(shown)
                     : QStringLiteral("[hub] juiste koppelcode van %1 na onjuiste codes: wacht op "
                                      "toestemming op de hoofdkassa")
                           .arg(shown));
    return false;
}

// Removes the requests of one way, whether waiting, allowed or paired, and leaves those of the
// other. For the window it also lifts the manager's refusals and clears the turned-away addresses,
// so both last for one opening.
void HubStateStore::forgetApprovals(bool withoutCode) {
    std::erase_if(_pairingApprovals, [withoutCode](const HubPairingApproval& asked) {
        return asked.withoutCode == withoutCode;
    });
    if (withoutCode) {
        _windowRefusedAddresses.clear();
        _windowTurnedAway.clear();
    }
}

// Returns copies and erases nothing: stale requests are merely left out and stay stored until
// dropStalePairingRequests runs. Allowed and paired entries are listed too.
std::vector<HubPairingApproval> HubStateStore::pairingApprovals() const {
    // The window's requests only while it is open: it ran out by time, not by a call. A request whose
    // device stopped asking is no longer listed.
    const QDateTime at = now();
    const bool windowOpen = isPairingWindowOpen(at);
    std::vector<HubPairingApproval> waiting;
    for (const HubPairingApproval& asked : _pairingApprovals)
        if ((!asked.withoutCode || windowOpen) && !isStalePairingRequest(asked, at))
            waiting.push_back(asked);
    return waiting;
}

// The set outlives a window that ran out by time, so the count is given as 0 then and not as the
// old number.
int HubStateStore::windowRequestsTurnedAway() const {
    return isPairingWindowOpen(now()) ? static_cast<int>(_windowTurnedAway.size()) : 0;
}

// Refuses what still waits and returns how many requests that were. Allowed and paired entries
// stay, and so do window requests once the window has run out, since openPairingWindow can list
// those again.
int HubStateStore::refuseAllPairingApprovals() {
    dropStalePairingRequests(now());
    const bool windowOpen = isPairingWindowOpen(now());
    int refused = 0;
    std::erase_if(_pairingApprovals, [&](const HubPairingApproval& asked) {
        if (asked.allowed || asked.paired || (asked.withoutCode && !windowOpen))
            return false;
        // Only a window request bars its address. A refused code request is just removed, so its
        // device can file a new one with its next right code.
        if (asked.withoutCode)
            _windowRefusedAddresses.insert(asked.address);
        ++refused;
        return true;
    });
    if (refused > 0)
        vlog(QStringLiteral("[hub] %1 koppelverzoeken in een keer geweigerd op de hoofdkassa").arg(refused));
    return refused;
}

// Allowing only sets the flag; the device is admitted and gets its secret in its own next call to
// validatePairingCode or registerDeviceWithoutCode. False means that no such request is in the
// list, for instance because it went stale and was dropped.
bool HubStateStore::answerPairingApproval(const QString& address, const QString& deviceId, bool allow) {
    const auto it = std::find_if(_pairingApprovals.begin(), _pairingApprovals.end(),
                                 [&](const HubPairingApproval& asked) {
                                     return asked.address == address && asked.deviceId == deviceId;
                                 });
    if (it == _pairingApprovals.end())
        return false;
    vlog(QStringLiteral("[hub] koppelverzoek van %1 %2 op de hoofdkassa")
             .arg(address, allow ? QStringLiteral("toegestaan") : QStringLiteral("geweigerd")));
    if (allow) {
        it->allowed = true;
    } else if (it->withoutCode) {
        // Refused through the window: the address asks no more until the window is opened again, so a
        // poller cannot come back as a new device.
        _windowRefusedAddresses.insert(address);
        _windowTurnedAway.erase(address);
        // An entry marked paired keeps its line in the list; the address's other window requests
        // go, whatever their device id.
        std::erase_if(_pairingApprovals, [&](const HubPairingApproval& asked) {
            return asked.withoutCode && asked.address == address && !asked.paired;
        });
    } else {
        _pairingApprovals.erase(it);
    }
    return true;
}

// Besides making a new offer this empties the location's budget, so a wait caused by earlier wrong
// codes ends. The waits of single addresses in _pairingThrottle are not reset by this method
// itself.
HubPairingOffer HubStateStore::renewPairingCodeOnScreen(const QString& deviceId,
                                                        std::optional<QDateTime> at) {
    const HubPairingOffer offer = refreshPairingCode(deviceId, at);
    // Read before the restore, which sets the count back; it serves the log line only.
    const int before = _pairingBudget.state().wrongCodes;
    _pairingBudget.restore(HubPairingLocationBudget::State{});
    if (before > 0)
        vlog(QStringLiteral("[hub] nieuwe koppelcode op de hoofdkassa; %1 onjuiste codes van dit uur tellen "
                            "niet meer mee")
                 .arg(before));
    try {
        _persistence.storePairingRenewal(offer, _pairingBudget.state());
    } catch (const std::exception& error) {
        // Memory holds the fresh budget; a restart before the next save reads the old count back.
        vlog(QStringLiteral("[hub] nieuwe koppelcode niet opgeslagen: %1")
                 .arg(QString::fromUtf8(error.what())));
    }
    return offer;
}

// Needs a live _pairingOffer, which validatePairingCode has checked. The throttle, the budget and
// the offer are counted in memory first, because storeWrongCodeOf then writes their new state.
void HubStateStore::countWrongCode(const QString& address, const QDateTime& at) {
    _pairingThrottle.recordWrongCode(address, at);
    _pairingBudget.recordWrongCode(at);
    ++_pairingOffer->wrongCodes;
    ++_offerWrongCodesFrom[address];
    // Example: two wrong codes from one address give a map of one entry with 2 against an offer
    // count of 2, so true. One more from a second address makes two entries, so false. After a
    // restart the map is empty while the stored offer count goes on: the next wrong code gives 1
    // against 3, also false.
    _pairingOffer->wrongCodesFromOneAddress =
        _offerWrongCodesFrom.size() == 1 && _offerWrongCodesFrom.begin()->second == _pairingOffer->wrongCodes;
    const QString shown = address.isEmpty() ? QStringLiteral("onbekend adres") : address;
    vlog(QStringLiteral("[hub] onjuiste koppelcode van %1 (%2 op rij, %3 voor deze code)")
             .arg(shown)
             .arg(_pairingThrottle.wrongCodesInARow(address))
             .arg(_pairingOffer->wrongCodes));
    storeWrongCodeOf(address, at);
}

// Counts for the address only. No live code was there to be guessed, so the location's budget and
// the offer's count are left alone.
void HubStateStore::countTryWithoutCode(const QString& address, const QDateTime& at) {
    _pairingThrottle.recordWrongCode(address, at);
    vlog(QStringLiteral("[hub] koppelpoging van %1 zonder geldige code (%2 op rij)")
             .arg(address.isEmpty() ? QStringLiteral("onbekend adres") : address)
             .arg(_pairingThrottle.wrongCodesInARow(address)));
    storeWrongCodeOf(address, at);
}

// The throttle must hold an entry for the address, since the result of entry(address) is
// dereferenced; both callers record the try just before. The time passed along lies kForgetAfter
// before this try. A failed write is only logged, and the caller is refused all the same.
void HubStateStore::storeWrongCodeOf(const QString& address, const QDateTime& at) {
    const QString shown = address.isEmpty() ? QStringLiteral("onbekend adres") : address;
    // Stored at once, so neither the per-address wait nor the offer's count starts over after a restart.
    try {
        _persistence.storePairingWrongCode(address, *_pairingThrottle.entry(address), _pairingOffer,
                                           at.addSecs(-HubPairingThrottle::kForgetAfter.count()),
                                           _pairingBudget.state());
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[hub] onjuiste koppelcode van %1 niet opgeslagen: %2")
                 .arg(shown, QString::fromUtf8(error.what())));
    }
}

// Ends what belongs to the used code: the offer, the code requests and the wrong-code counts per
// address. If those counts were kept, an address's old wrong codes would be set against the next
// offer's count and could hide wrong codes given by others. Window requests are not touched.
void HubStateStore::endPairingOfferAfterGrant() {
    _pairingOffer.reset();
    forgetApprovals(false);
    _offerWrongCodesFrom.clear();
    vlog(QStringLiteral("[hub] koppelcode gebruikt; de volgende code verschijnt op de hoofdkassa"));
    try {
        _persistence.storePairingOffer(std::nullopt);
    } catch (const std::exception& error) {
        // The offer is gone in memory; a stored one is replaced at the next start (its code is unknown).
        vlog(QStringLiteral("[hub] gebruikte koppelcode niet gewist: %1")
                 .arg(QString::fromUtf8(error.what())));
    }
}

// An empty result means that the id may pair. The main register's id is refused first, an unknown
// id passes, and a registered id passes only with a proven request and a stored secret hash. This
// has to come before admitDevice, which overwrites the record and secret of the id it is given.
std::optional<HubPairingValidationResult> HubStateStore::refuseDeviceId(const QString& deviceId,
                                                                        bool provenByDevice) {
    if (isHubDeviceId(deviceId))
        return hub_pairing_refusals::hubDevice();
    if (!_devices.contains(deviceId))
        return std::nullopt;
    // A registered device pairs again only by a request signed with its current key (which rotates it).
    if (provenByDevice && _deviceSecretHashes.contains(deviceId))
        return std::nullopt;
    vlog(QStringLiteral("[hub] koppelen onder %1 geweigerd: al gekoppeld").arg(deviceId));
    return hub_pairing_refusals::alreadyPaired();
}

// Pairs a device through the open window, with the manager's permission in place of a code; the
// device calls again until takeApproval finds its entry allowed. _windowThrottle is separate from
// the code path's _pairingThrottle, so tries at a closed window do not delay pairing with a code.
HubPairingValidationResult HubStateStore::registerDeviceWithoutCode(const QString& displayName,
                                                                    const std::optional<QString>& remoteIp,
                                                                    const QString& deviceId,
                                                                    bool provenByDevice) {
    const QDateTime at = now();
    const QString address = hub_device_registry_detail::addressKey(remoteIp);
    // Every try keeps the address's request alive, also while the window is closed or its wait runs.
    for (HubPairingApproval& kept : _windowWaitingAtClose)
        if (kept.address == address)
            kept.lastTriedAt = at;
    for (HubPairingApproval& asked : _pairingApprovals)
        if (asked.withoutCode && asked.address == address)
            asked.lastTriedAt = at;
    if (const auto wait = _windowThrottle.waitRemaining(address, at)) {
        vlog(QStringLiteral("[hub] koppelen zonder code van %1 geweigerd: nog %2 s wachten")
                 .arg(address.isEmpty() ? QStringLiteral("onbekend adres") : address)
                 .arg(wait->count()));
        return hub_pairing_refusals::throttled(*wait);
    }
    if (!isPairingWindowOpen(at)) {
        // Only a try at a closed window counts towards the wait. Polling for permission while the
        // window is open does not, so a waiting register is not held up by its own polls.
        _windowThrottle.recordWrongCode(address, at);
        return hub_pairing_refusals::windowClosed();
    }
    // Comes before takeApproval, so an id that cannot pair files no request with the manager.
    if (auto refused = refuseDeviceId(deviceId, provenByDevice))
        return *refused;
    // The window pairs only what the manager allowed on the main register's screen: a blind poller that
    // was there first waits beside the register the manager meant.
    if (_windowRefusedAddresses.count(address))
        return hub_pairing_refusals::refusedByManager();
    if (!takeApproval(address, deviceId, displayName, at, true))
        return hub_pairing_refusals::awaitingWindowApproval();
    HubPairingValidationResult granted = admitDevice(displayName, remoteIp, deviceId, true);
    if (!granted.granted)
        return granted;
    // It keeps its place in the list, marked paired, so the entries below it stay where they are.
    for (HubPairingApproval& asked : _pairingApprovals)
        if (asked.withoutCode && asked.address == address && asked.deviceId == deviceId)
            asked.paired = true;
    _windowThrottle.recordRightCode(address);
    // This list is what kMaxDevicesPerWindow is measured against. It is emptied at the next
    // opening, not at closing.
    _pairedInWindow.push_back(HubWindowPairing{deviceId, displayName, address, at});
    if (static_cast<int>(_pairedInWindow.size()) >= kMaxDevicesPerWindow) {
        vlog(QStringLiteral("[hub] koppelvenster gesloten na %1 gekoppelde apparaten")
                 .arg(kMaxDevicesPerWindow));
        // Closing wipes the window's entries, paired marks included, but first remembers the
        // requests still waiting for the next opening.
        closePairingWindow();
    }
    return granted;
}

// The callers have settled the code or window, the approval and the device id; nothing of that is
// checked again here. The steps go from disk to memory to audit trail. Pairing again under a known
// id replaces that device's own record and secret.
HubPairingValidationResult HubStateStore::admitDevice(const QString& displayName,
                                                      const std::optional<QString>& remoteIp,
                                                      const QString& deviceId, bool withoutCode) {
    const QDateTime at = now();
    const QString address = hub_device_registry_detail::addressKey(remoteIp);

    // Pairing never removes or replaces another paired device, whatever its name or address: replacing a
    // register is a manager's act on the main register.
    HubRegisteredDevice device;
    device.deviceId = deviceId;
    device.displayName = displayName;
    device.deviceRole = QStringLiteral("satellite");
    device.isHub = false;
    device.pairedAt = at;
    device.lastSeenAt = at;
    device.connectionStatus = HubDeviceConnectionStatus::online;
    if (!address.isEmpty())
        device.lastKnownIp = address;
    device.protocolVersion = QStringLiteral("1.0.0");
    // A new secret with every pairing; the one handed out before stops working.
    const QString secret = generateHubDeviceSecret();

    // The record and the secret's hash are on disk before anything changes here or an answer goes out;
    // a failed write throws and nothing changed.
    HubPairedDeviceWrite write;
    write.device = device;
    // The new hash goes into a copy of the map, so _deviceSecretHashes still holds the old one if
    // the write below throws.
    write.deviceSecretHashes = _deviceSecretHashes;
    write.deviceSecretHashes[deviceId] = hashHubDeviceSecret(secret);
    _persistence.storePairedDevice(write);

    _devices.put(deviceId, device);
    // A fresh pairing lifts the mark that markDeviceDefective set.
    _markedDefectiveAt.erase(deviceId);
    _deviceSecretHashes[deviceId] = write.deviceSecretHashes[deviceId];
    markDeviceOnline(deviceId, at);
    schedulePersist();

    Json payload = Json::object();
    payload["displayName"] = displayName;
    if (withoutCode)
        payload["method"] = "auto";
    if (!address.isEmpty())
        payload["remoteIp"] = address;
    // The device is paired by now, so a failed audit write is only logged and does not cost it the
    // answer that carries its secret.
    appendHubAuditLogged(QStringLiteral("device.paired"), at, payload, deviceId);

    HubPairingValidationResult result;
    result.granted = true;
    result.hubEndpoint = publicBaseUrl;
    result.protocolVersion = QStringLiteral("1.0.0");
    // The answer carries the secret in plain form. The registry keeps just the hash, so a device
    // that loses this answer needs a new pairing to get a working secret.
    result.deviceSecret = secret;
    return result;
}

// Opens the window for the given time, or closes it for zero or less. Opening a window that is
// still open starts a new one: the paired list, the refusals and the permissions begin anew, while
// waiting requests are carried over through _windowWaitingAtClose.
void HubStateStore::openPairingWindow(std::chrono::seconds duration) {
    if (duration.count() <= 0) {
        closePairingWindow();
        return;
    }
    // The requests that were waiting when the window closed (or ran out) are listed again at once, and
    // their addresses' tries while it was closed are not held against them.
    rememberWindowWaiting();
    // The list must have been filled by rememberWindowWaiting before this point, because
    // forgetApprovals below empties the entries it is filled from.
    std::vector<HubPairingApproval> again = std::move(_windowWaitingAtClose);
    // A moved-from vector has no promised content, so it is emptied explicitly.
    _windowWaitingAtClose.clear();
    _pairingWindowUntil = now().addSecs(duration.count());
    _pairedInWindow.clear();
    forgetApprovals(true);
    const QDateTime at = now();
    for (HubPairingApproval& asked : again) {
        // Only a device that still asks is listed again.
        if (isDeviceRegistered(asked.deviceId) || isStalePairingRequest(asked, at))
            continue;
        // Permission does not pass from one opening to the next; the manager has to allow the
        // device again.
        asked.allowed = false;
        asked.paired = false;
        // Must come before askedAt moves. Example: asked at 10:00 without a later try, window
        // reopened at 10:05. lastTriedAt becomes 10:00 and askedAt 10:05, so the request still
        // ages from 10:00; in the other order the reopening would pass for a sign of life.
        if (!asked.lastTriedAt.isValid())
            asked.lastTriedAt = asked.askedAt;
        asked.askedAt = at;
        _windowThrottle.recordRightCode(asked.address);
        _pairingApprovals.push_back(asked);
    }
    vlog(QStringLiteral("[hub] koppelvenster open tot %1").arg(jsonUtcTime(*_pairingWindowUntil)));
}

// The waiting requests have to be remembered before forgetApprovals removes them. Permission that
// was given but not used by now is lost.
void HubStateStore::closePairingWindow() {
    rememberWindowWaiting();
    _pairingWindowUntil.reset();
    forgetApprovals(true);
}

// Keeps one unpaired window request per address, at most kMaxApprovals in all; an address already
// remembered keeps its earlier entry. openPairingWindow calls this too, because a window that ran
// out by time had no closing call.
void HubStateStore::rememberWindowWaiting() {
    const QDateTime at = now();
    for (const HubPairingApproval& asked : _pairingApprovals) {
        if (!asked.withoutCode || asked.paired || isStalePairingRequest(asked, at))
            continue;
        const bool known =
            std::any_of(_windowWaitingAtClose.begin(), _windowWaitingAtClose.end(),
                        [&](const HubPairingApproval& kept) { return kept.address == asked.address; });
        if (!known && static_cast<int>(_windowWaitingAtClose.size()) < kMaxApprovals)
            _windowWaitingAtClose.push_back(asked);
    }
}

// The end itself is outside: a window until 12:00:00 is open at 11:59:59 and closed at 12:00:00.
// Without an end time it is closed.
bool HubStateStore::isPairingWindowOpen(const QDateTime& at) const {
    return _pairingWindowUntil && at < *_pairingWindowUntil;
}

// The key is derived from the stored hash, as the plain secret is not kept. There is none for the
// main register, for an unknown id, for a device without a hash, or when the derivation gives an
// empty key.
std::optional<QByteArray> HubStateStore::deviceSigningKey(const QString& deviceId) const {
    if (!_devices.contains(deviceId) || isHubDeviceId(deviceId))
        return std::nullopt;
    auto stored = _deviceSecretHashes.find(deviceId);
    if (stored == _deviceSecretHashes.end())
        return std::nullopt;
    QByteArray key = hubSigningKeyOfStoredHash(stored->second);
    return key.isEmpty() ? std::nullopt : std::optional<QByteArray>(std::move(key));
}

std::optional<QString> HubStateStore::resolveDeviceBySecret(const QString& secret) const {
    const QString presented = secret.trimmed();
    if (presented.isEmpty())
        return std::nullopt;
    const QString hash = hashHubDeviceSecret(presented);
    // Every stored hash is compared, so the time taken says nothing about which one matched.
    std::optional<QString> found;
    for (const auto& [deviceId, stored] : _deviceSecretHashes) {
        // The comparison stands first because && stops early: with !found in front, the hashes
        // after a match would be skipped.
        if (hubSecretHashesEqual(stored, hash) && !found)
            found = deviceId;
    }
    // A hash without a device record, or one that belongs to the main register, identifies nobody.
    if (found && (!_devices.contains(*found) || isHubDeviceId(*found)))
        return std::nullopt;
    return found;
}

// The three nonce methods hand straight over to the persistence and keep nothing in memory here;
// an exception from it reaches the caller.
void HubStateStore::rememberSeenNonce(const QString& deviceId, const QByteArray& nonce, qint64 forgetAtMs,
                                      qint64 nowMs) {
    _persistence.storeSeenNonce(deviceId, nonce, forgetAtMs, nowMs);
}

std::vector<schema::HubSeenNonceRow> HubStateStore::seenNonces(qint64 nowMs, std::size_t maxRows) {
    return _persistence.loadSeenNonces(nowMs, maxRows);
}

void HubStateStore::forgetSeenNonces(const std::vector<HubNonceKey>& dropped) {
    _persistence.deleteSeenNonces(dropped);
}

bool HubStateStore::isDeviceRegistered(const QString& deviceId) const {
    return _devices.contains(deviceId);
}

// Devices that share an address give it more than once, and the main register is left out.
std::vector<QString> HubStateStore::provenDeviceAddresses() const {
    std::vector<QString> addresses;
    for (const auto& [deviceId, device] : _devices.entries())
        if (!isHubDeviceId(deviceId) && device.lastKnownIp && !device.lastKnownIp->trimmed().isEmpty())
            addresses.push_back(device.lastKnownIp->trimmed());
    return addresses;
}

bool HubStateStore::noteProvenAddress(const QString& deviceId, const QString& address) {
    HubRegisteredDevice* device = _devices.find(deviceId);
    const QString trimmed = address.trimmed();
    if (!device || isHubDeviceId(deviceId) || trimmed.isEmpty())
        return false;
    // An unset address differs from any text, so the first one is stored too. An unchanged address
    // schedules no write but still returns true.
    if (device->lastKnownIp != trimmed) {
        device->lastKnownIp = trimmed;
        schedulePersist();
    }
    return true;
}

// Forgets when the device was last seen and reports its stream as closed; its record and secret
// stay. The id is not looked up, so disconnectDevice can call this after erasing the record.
void HubStateStore::markDeviceOffline(const QString& deviceId) {
    _lastSeenAt.erase(deviceId);
    if (onDeviceStreamClosed)
        onDeviceStreamClosed(deviceId);
    schedulePersist();
}

// Sets the mark, takes the device offline, tells the others and writes the audit row last, whose
// id is the result. The device stays registered; admitDevice or forgetDevice removes the mark.
HubManagerRecoveryResult HubStateStore::markDeviceDefective(const QString& commandId,
                                                            const QString& managerDeviceId,
                                                            const QString& managerUserId,
                                                            const QString& deviceId,
                                                            DeviceActionOrigin origin) {
    if (!_devices.contains(deviceId))
        return HubManagerRecoveryResult::failure(NetworkOperatorMessages::sourceNotFound());
    // The main register is refused only for a request from the network; another origin may mark
    // it.
    if (origin == DeviceActionOrigin::network && isHubDeviceId(deviceId))
        return HubManagerRecoveryResult::failure(hub_device_registry_detail::mainRegisterNotMarkable());
    const QDateTime at = now();
    _markedDefectiveAt[deviceId] = at;
    markDeviceOffline(deviceId);
    schedulePersist();
    broadcastStoreEvent(
        QStringLiteral("device.marked_defective"), managerDeviceId,
        Json{{"deviceId", deviceId}, {"managerUserId", managerUserId}, {"auditRequired", true}});
    HubAuditRefs refs;
    // A command id that is not blank becomes the audit row's id; otherwise _appendHubAudit makes a
    // new one.
    if (!commandId.trimmed().isEmpty())
        refs.id = commandId;
    refs.actorUserId = managerUserId;
    refs.targetDeviceId = deviceId;
    // The caller waits for this row: a failed write fails the action (mark and event stay).
    const QString auditId = _appendHubAudit(QStringLiteral("network.hub.device_marked_defective"), at,
                                            Json{{"markedAt", jsonUtcTime(at)}}, managerDeviceId, refs);
    return HubManagerRecoveryResult::success(auditId);
}

// Removes a device unless it is online or reconnecting; false also stands for an unknown id and
// for the main register. The status is resolved before forgetDevice erases the times kept for the
// device.
bool HubStateStore::removeOfflineDevice(const QString& deviceId,
                                        const std::optional<QString>& managerUserId) {
    const HubRegisteredDevice* device = _devices.find(deviceId);
    if (!device || isHubDeviceId(deviceId))
        return false;
    const QDateTime at = now();
    const HubDeviceConnectionStatus status = resolveConnectionStatus(deviceId, at);
    if (status == HubDeviceConnectionStatus::online || status == HubDeviceConnectionStatus::reconnecting)
        return false;
    // Copied because `device` points into _devices and must not be used after forgetDevice erases
    // the entry.
    const QString name = device->displayName;
    forgetDevice(deviceId);
    Json payload = Json::object();
    payload["displayName"] = name;
    payload["previousStatus"] = hubDeviceConnectionStatusWireName(status);
    payload["managerUserId"] = jsonOrNull(managerUserId);
    payload["reason"] = "manager.cleanup_offline";
    appendHubAuditLogged(QStringLiteral("device.removed"), at, payload, deviceId);
    schedulePersist();
    return true;
}

// Does not look at the connection status, unlike removeOfflineDevice. Record and secret go first,
// so by the time the stream is reported closed the id has no signing key any more.
bool HubStateStore::disconnectDevice(const QString& deviceId) {
    if (!_devices.contains(deviceId) || isHubDeviceId(deviceId))
        return false;
    _devices.erase(deviceId);
    _deviceSecretHashes.erase(deviceId);
    markDeviceOffline(deviceId);
    schedulePersist();
    return true;
}

// A blank name counts as none, so a caller never gets an empty text.
std::optional<QString> HubStateStore::kassanaamVan(const QString& deviceId) const {
    const HubRegisteredDevice* device = _devices.find(deviceId);
    if (!device || isHubDeviceId(deviceId))
        return std::nullopt;
    const QString name = device->displayName.trimmed();
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

// Either sign is enough: the configured hubDeviceId, which works without a device record, or the
// isHub flag of a record. admitDevice sets that flag to false for what it pairs.
bool HubStateStore::isHubDeviceId(const QString& deviceId) const {
    if (hubDeviceId && *hubDeviceId == deviceId)
        return true;
    const HubRegisteredDevice* device = _devices.find(deviceId);
    return device && device->isHub;
}

// Clears the per-device maps together, so a device that later pairs under the same id does not
// inherit old times, marks or its former secret. A new map kept per device belongs here too. This
// changes memory only; the caller schedules the write.
void HubStateStore::forgetDevice(const QString& deviceId) {
    _devices.erase(deviceId);
    _lastSeenAt.erase(deviceId);
    _lastCommandAt.erase(deviceId);
    _lastSsePingAt.erase(deviceId);
    _markedDefectiveAt.erase(deviceId);
    _kasbeheerModi.erase(deviceId);
    _deviceSecretHashes.erase(deviceId);
}

// Builds and stores one audit row, with its time in UTC. Exceptions pass through, which lets
// markDeviceDefective fail its action; appendHubAuditLogged is the variant for actions that stand
// without the row.
QString HubStateStore::_appendHubAudit(const QString& eventType, const QDateTime& time, const Json& payload,
                                       const QString& sourceDeviceId, const HubAuditRefs& refs) {
    schema::HubPairingAuditRow row;
    row.id = refs.id.value_or(UuidIdSource::instance().newId());
    row.eventType = eventType;
    row.sourceDeviceId = sourceDeviceId;
    row.actorUserId = refs.actorUserId;
    row.targetDeviceId = refs.targetDeviceId;
    row.resourceType = refs.resourceType;
    row.resourceId = refs.resourceId;
    row.payloadJson = jsonText(payload);
    row.occurredAt = time.toUTC();
    return _persistence.appendPairingAudit(row);
}

// For steps already carried out, where a missing audit row must not turn success into an error.
// The row's id is dropped, so a caller that needs it uses _appendHubAudit.
void HubStateStore::appendHubAuditLogged(const QString& eventType, const QDateTime& time, const Json& payload,
                                         const QString& sourceDeviceId, const HubAuditRefs& refs) {
    try {
        _appendHubAudit(eventType, time, payload, sourceDeviceId, refs);
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[hub] auditregel %1 van %2 niet opgeslagen: %3")
                 .arg(eventType, sourceDeviceId, QString::fromUtf8(error.what())));
    }
}

} // namespace venquil
