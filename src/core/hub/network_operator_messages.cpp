/*
 * Builds the Dutch operator texts of the LAN features and turns a manager action's outcome into
 * JSON and back. The text methods hold no state, so a result depends on the arguments alone. Some
 * build on others: pairingApprovalName cleans the name through shownDeviceName, then drops it when
 * isIdMadeDeviceLabel finds it equal to what deviceLabelForId makes of the id, and
 * pairingCodeNotes starts from wrongPairingCodesSinceShown. An empty string from these pairing
 * methods means there is nothing to show.
 */
#include "core/hub/network_operator_messages.h"

#include "core/hub/hub_state_records.h"
#include "core/json/qt_json.h"
#include "core/use_cases/network/venquil_network_settings.h"

#include <QChar>
#include <QStringList>

#include <algorithm>

namespace venquil {

namespace network_operator_messages_detail {

// Reads leniently: a missing key, a null or a value of another type gives none instead of an
// exception, so one odd field does not cost the reader the other fields.
std::optional<QString> textOrNone(const Json& json, const char* key) {
    auto it = json.find(key);
    if (it == json.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace network_operator_messages_detail

HubManagerRecoveryResult HubManagerRecoveryResult::success(std::optional<QString> auditEventId) {
    HubManagerRecoveryResult result;
    result.ok = true;
    result.auditEventId = std::move(auditEventId);
    return result;
}

HubManagerRecoveryResult HubManagerRecoveryResult::failure(const QString& message) {
    HubManagerRecoveryResult result;
    // `ok` keeps its default of false, so setting the text is enough to make this a failure.
    result.failureMessage = message;
    return result;
}

Json HubManagerRecoveryResult::toJson() const {
    Json json = Json::object();
    // `ok` is written for both outcomes, so a success without an audit id comes out as an object
    // with that one key.
    json["ok"] = ok;
    if (failureMessage)
        json["failureMessage"] = *failureMessage;
    if (auditEventId)
        json["auditEventId"] = *auditEventId;
    if (sseEventId)
        json["sseEventId"] = *sseEventId;
    return json;
}

HubManagerRecoveryResult HubManagerRecoveryResult::fromJson(const Json& json) {
    using network_operator_messages_detail::textOrNone;
    HubManagerRecoveryResult result;
    // A list, a text or null in place of the object reads as a failure without a message, because
    // the untouched result has `ok` false.
    if (!json.is_object())
        return result;
    auto ok = json.find("ok");
    // The type test has to come before get<bool>(), which throws on a value that is not a boolean.
    // A number 1 or the text "true" therefore reads as false.
    result.ok = ok != json.end() && ok->is_boolean() && ok->get<bool>();
    result.failureMessage = textOrNone(json, "failureMessage");
    result.auditEventId = textOrNone(json, "auditEventId");
    result.sseEventId = textOrNone(json, "sseEventId");
    return result;
}

QString NetworkOperatorMessages::sourceNotFound() {
    return QStringLiteral("Bron niet gevonden.");
}

QString NetworkOperatorMessages::orderLockedOnOtherKassa(const QString& deviceLabel) {
    return QStringLiteral("Deze bon is in gebruik op %1.").arg(deviceLabel);
}

QString NetworkOperatorMessages::tableLockedOnOtherKassa(const QString& deviceLabel) {
    return QStringLiteral("Deze tafel is in gebruik op %1.").arg(deviceLabel);
}

QString NetworkOperatorMessages::orderLockedByOfflineKassa(const QString& deviceLabel) {
    return QStringLiteral("Deze bon is geblokkeerd door %1, maar dat apparaat is niet meer bereikbaar.")
        .arg(deviceLabel);
}

QString NetworkOperatorMessages::tableLockedByOfflineKassa(const QString& deviceLabel) {
    return QStringLiteral("Deze tafel is gekoppeld aan %1, maar dat apparaat is niet meer bereikbaar.")
        .arg(deviceLabel);
}

QString NetworkOperatorMessages::deviceLabelForId(const QString& deviceId,
                                                  const std::optional<QString>& displayName) {
    // A name of blanks only counts as no name and falls through to the id.
    if (displayName) {
        const QString trimmed = displayName->trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    // right(4) gives the whole id when it is shorter: "a1b27e76" gives "Kassa 7e76", "k1" gives
    // "Kassa k1". isIdMadeDeviceLabel compares with this exact form, so a change here also changes
    // which names pairingApprovalName leaves out.
    return QStringLiteral("Kassa ") + deviceId.right(4);
}

std::optional<QString>
NetworkOperatorMessages::protocolMismatchDetail(const std::optional<QString>& otherVersion) {
    // A version that was not given counts as a mismatch too; only one that is present and
    // compatible gives none.
    if (otherVersion && VenquilHubProtocolVersion::isCompatibleWith(otherVersion))
        return std::nullopt;
    return QStringLiteral("Netwerkversie komt niet overeen. Werk beide kassa’s bij.");
}

QString NetworkOperatorMessages::forceLogoutConfirmBody(const QString& userLabel) {
    return QStringLiteral("Wilt u %1 geforceerd afmelden op de hoofdkassa? De verkoper kan daarna op een "
                          "andere kassa aanmelden.")
        .arg(userLabel);
}

QString NetworkOperatorMessages::staleDeviceLockWarning(const QString& deviceLabel, int minutes,
                                                        const QString& resourceNoun) {
    // Concatenated rather than arg(): a label holding "%1" must come out as written.
    return QStringLiteral("Deze ") + resourceNoun + QStringLiteral(" is nog gekoppeld aan ") + deviceLabel +
           QStringLiteral(", maar dit apparaat is al ") + QString::number(minutes) +
           QStringLiteral(" minuten niet bereikbaar. Wilt u vrijgeven of overnemen?");
}

QString NetworkOperatorMessages::takeoverConfirmBody(const QString& deviceLabel,
                                                     const QString& resourceLabel) {
    // Joining the pieces keeps a "%1" inside either label as written; with chained arg() calls the
    // second value could fill a marker that came in with the first label.
    return QStringLiteral("U neemt ") + resourceLabel + QStringLiteral(" over van ") + deviceLabel +
           QStringLiteral(". Dit wordt vastgelegd in het auditlogboek.");
}

QString NetworkOperatorMessages::wrongPairingCodesSinceShown(int wrongCodes) {
    if (wrongCodes <= 0)
        return QString();
    if (wrongCodes == 1)
        return QStringLiteral("1 onjuiste koppelcode geprobeerd sinds de laatst getoonde code.");
    return QStringLiteral("%1 onjuiste koppelcodes geprobeerd sinds de laatst getoonde code.")
        .arg(wrongCodes);
}

QString NetworkOperatorMessages::pairingApprovalQuestion(const QString& address) {
    return QStringLiteral("Kassa wil koppelen vanaf %1: toestaan?")
        .arg(address.isEmpty() ? QStringLiteral("onbekend adres") : address);
}

QString NetworkOperatorMessages::pairingApprovalName(const QString& displayName, const QString& deviceId) {
    // Cleaning comes first, so the test below sees the name as a screen would: "Kassa", a tab and
    // "7e76" becomes "Kassa 7e76" and is still recognised for an id ending in 7e76. With the
    // default empty id that test is false, and whatever is left after cleaning is shown.
    const QString shown = shownDeviceName(displayName);
    if (shown.isEmpty() || isIdMadeDeviceLabel(shown, deviceId))
        return QString();
    return QStringLiteral("Naam: ") + shown;
}

bool NetworkOperatorMessages::isIdMadeDeviceLabel(const QString& name, const QString& deviceId) {
    return !deviceId.isEmpty() && name.trimmed() == deviceLabelForId(deviceId);
}

QString NetworkOperatorMessages::pairingApprovalAllowed(const QString& address) {
    return QStringLiteral("Toegestaan: kassa vanaf %1 koppelt bij de volgende poging.")
        .arg(address.isEmpty() ? QStringLiteral("onbekend adres") : address);
}

QString NetworkOperatorMessages::pairingApprovalPaired(const QString& address) {
    return QStringLiteral("Gekoppeld: kassa vanaf %1.")
        .arg(address.isEmpty() ? QStringLiteral("onbekend adres") : address);
}

QString NetworkOperatorMessages::pairingTurnedAway(int count, int places) {
    if (count <= 0)
        return QString();
    // The count is filled in before the two parts are joined, and arg(places) works on the second
    // literal alone, so both can use %1.
    return (count == 1 ? QStringLiteral("Nog 1 apparaat vroeg om te koppelen")
                       : QStringLiteral("Nog %1 apparaten vroegen om te koppelen").arg(count)) +
           QStringLiteral(", maar alle %1 plaatsen zijn bezet. Staat de juiste kassa er niet bij? Kies dan "
                          "\"Alles weigeren\": die kassa komt bij haar volgende poging in de lijst.")
               .arg(places);
}

QString NetworkOperatorMessages::pairingRefusedAll(int count) {
    return count == 1 ? QStringLiteral("1 koppelverzoek geweigerd.")
                      : QStringLiteral("%1 koppelverzoeken geweigerd.").arg(count);
}

QString NetworkOperatorMessages::shownDeviceName(const QString& displayName) {
    QString plain;
    // The name comes from the network and may be very long, so the memory asked for up front is
    // capped at 4 × 40 = 160 characters.
    plain.reserve(std::min<qsizetype>(displayName.size(), 4 * kShownDeviceNameMax));
    bool space = false;
    for (const QChar c : displayName) {
        const QChar::Category category = c.category();
        const bool blank = c.isSpace() || category == QChar::Other_Control ||
                           category == QChar::Other_Format || category == QChar::Separator_Line ||
                           category == QChar::Separator_Paragraph;
        if (blank) {
            // A blank is remembered, not written: a run of them becomes one space once a visible
            // character follows. Leading blanks are dropped because `plain` is still empty,
            // trailing ones because nothing follows. " Bar  2 " becomes "Bar 2".
            space = !plain.isEmpty();
            continue;
        }
        if (space)
            plain.append(QLatin1Char(' '));
        space = false;
        plain.append(c);
        // One character past the limit is enough to know that the name must be cut, so the rest of
        // a long name is not read.
        if (plain.size() > kShownDeviceNameMax)
            break;
    }
    if (plain.size() > kShownDeviceNameMax) {
        // 39 characters plus the ellipsis make 40. A name of exactly 40 does not get here and
        // stays whole.
        plain.truncate(kShownDeviceNameMax - 1);
        // Do not leave half of a surrogate pair before the ellipsis.
        if (!plain.isEmpty() && plain.back().isHighSurrogate())
            plain.chop(1);
        // The cut can fall just after a space; trimming keeps that space from standing before the
        // ellipsis, and the result is then shorter than 40.
        plain = plain.trimmed() + QChar(0x2026);
    }
    return plain;
}

QString NetworkOperatorMessages::pairingCodeNotes(const HubPairingOffer& offer) {
    QStringList lines;
    const QString attempts = wrongPairingCodesSinceShown(offer.wrongCodes);
    if (attempts.isEmpty())
        return QString();
    lines << attempts;
    // Wrong codes are counted per network address: from the address that gave all of them the right code
    // pairs at once (its own typos); from any other, the same register on a second address too, only after
    // approval. The note names what is counted, so a register that waits is no surprise.
    if (offer.wrongCodesFromOneAddress)
        lines << (offer.wrongCodes == 1 ? QStringLiteral("Deze kwam")
                                        : QStringLiteral("Ze kwamen allemaal")) +
                     QStringLiteral(" van één netwerkadres: vanaf dat adres koppelt een kassa met de juiste "
                                    "code meteen, vanaf een ander adres (ook dezelfde kassa via een tweede "
                                    "netwerk) pas na uw toestemming hier.");
    else
        lines << QStringLiteral(
            "Een kassa die nu de juiste code invoert, koppelt pas na uw toestemming hier.");
    return lines.join(QLatin1Char('\n'));
}

} // namespace venquil
