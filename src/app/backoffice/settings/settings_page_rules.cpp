/*
 * Turns stored settings, form text, hub records and portal answers into the rows, labels and
 * configurations of the settings panels. The functions work on the values passed in and share no
 * changing state, so they need no order of calls. Kitchen screens make a round trip: stored
 * screens become text rows for editing, and the rows are trimmed and given a valid port on the way
 * back. Malformed answers and text parsed here end in a default, an empty collection or nullopt,
 * and where both of the last two occur they mean different things.
 */
#include "app/backoffice/settings/settings_page_rules.h"

#include "app/pos_shell/service_mode_rules.h"
#include "core/json/peer_json.h"
#include "core/printing/network_printer_routing.h"
#include "core/printing/printer_role_keys.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace venquil {

std::vector<PosTableTileField> toggledTableTileFields(const std::vector<PosTableTileField>& current,
                                                      PosTableTileField field, bool on) {
    std::vector<PosTableTileField> result;
    // Walking the enum by index, not `current`, gives a fixed order and drops duplicates. It
    // relies on the enum values counting up from 0 in step with the names table. With `current`
    // holding values 2 and 0 and field 1 switched on, the result is 0, 1, 2.
    for (std::size_t i = 0; i < EnumNames<PosTableTileField>::names.size(); ++i) {
        const auto candidate = static_cast<PosTableTileField>(i);
        const bool include =
            candidate == field ? on : std::find(current.begin(), current.end(), candidate) != current.end();
        if (include)
            result.push_back(candidate);
    }
    return result;
}

QMap<QString, QString> printerRoleLabelsFromJson(const std::optional<QString>& json) {
    QMap<QString, QString> labels;
    if (!json || json->trimmed().isEmpty())
        return labels;
    // A parse failure arrives as a discarded value, not as an exception, and gives the same empty
    // map as JSON that is no object.
    const Json decoded = parsePeerJson(*json);
    if (decoded.is_discarded() || !decoded.is_object())
        return labels;
    for (auto it = decoded.begin(); it != decoded.end(); ++it) {
        if (!it.value().is_string())
            continue;
        const QString label = it.value().get<QString>().trimmed();
        // Leaving a blank label out, instead of storing it empty, lets printerRoleLabelsOf fill
        // that role with the printer's own name.
        if (!label.isEmpty())
            labels.insert(QString::fromStdString(it.key()), label);
    }
    return labels;
}

QMap<QString, QString> printerRoleLabelsOf(const PrintRoutingSettingEntry& settings) {
    QMap<QString, QString> labels = printerRoleLabelsFromJson(settings.printerRoleLabelsJson);
    const std::optional<NetworkPrinterRoutingConfigV2> routing =
        NetworkPrinterRoutingConfigV2::decodeAny(settings.extendedRoutingJson);
    if (!routing)
        return labels;
    // The position in the printer list decides the role, and printers past the last role are
    // ignored. Stored labels win: with printers "Bar" and "Grill" and a stored label "Pizza" for
    // the second role, the result is "Bar" for the first and "Pizza" for the second.
    for (std::size_t i = 0; i < routing->printers.size() && i < std::size_t(PrinterRoleKeys::kMaxRoles);
         ++i) {
        const QString role = PrinterRoleKeys::forIndex(int(i));
        const QString name = routing->printers[i].label.trimmed();
        if (!labels.contains(role) && !name.isEmpty())
            labels.insert(role, name);
    }
    return labels;
}

// The index counts from 0 and the text from 1: index 0 without a label gives "Printer 1", and with
// the label "Bar" it gives "Printer 1 — Bar".
QString pagerChipLabel(int index, const QMap<QString, QString>& labels) {
    QString text = QStringLiteral("Printer ") + QString::number(index + 1);
    const QString label = labels.value(PrinterRoleKeys::forIndex(index)).trimmed();
    if (!label.isEmpty())
        text += QStringLiteral(" — ") + label;
    return text;
}

QStringList toggledPagerRoleKeys(const QStringList& keys, const QString& key, bool selected) {
    QStringList result = keys;
    if (selected) {
        if (!result.contains(key))
            result.append(key);
    } else {
        result.removeAll(key);
    }
    // Sorting makes the list independent of the order in which chips were tapped, so equal
    // selections compare equal. The order is that of text, which matches the slot number as long
    // as the keys have a single digit.
    std::sort(result.begin(), result.end());
    return result;
}

QString serviceModeLabel(const QString& mode) {
    if (mode == QLatin1String(kServiceModeEatIn))
        return QStringLiteral("Hier eten");
    if (mode == QLatin1String(kServiceModeTakeAway))
        return QStringLiteral("Afhalen");
    if (mode == QLatin1String(kServiceModeDelivery))
        return QStringLiteral("Bezorgen");
    // An unknown mode is shown under its raw name, so its chip does not go blank.
    return mode;
}

bool serviceModeChipEnabled(const QStringList& offered, const QString& mode, bool extraRegister) {
    if (extraRegister)
        return false;
    // The last offered mode is locked so that it cannot be switched off and leave none. With one
    // mode on offer its own chip is disabled, while the chips of the other modes stay enabled and
    // can be added.
    return !(offered.size() == 1 && offered.first() == mode);
}

QString kasbeheerLabel(VenquilKasbeheerModus mode) {
    switch (mode) {
    case VenquilKasbeheerModus::uit:
        return QStringLiteral("Uit");
    case VenquilKasbeheerModus::optioneel:
        return QStringLiteral("Aan, tellen optioneel");
    case VenquilKasbeheerModus::verplicht:
        return QStringLiteral("Aan, tellen verplicht");
    }
    // Reached for a value outside the three enumerators; the switch has no default, so a compiler
    // can warn when a new mode is not handled.
    return {};
}

QString kasbeheerUitleg(VenquilKasbeheerModus mode) {
    switch (mode) {
    case VenquilKasbeheerModus::uit:
        return QStringLiteral("Geen kaslogboek. Het Z-rapport vraagt niet om een kastelling.");
    case VenquilKasbeheerModus::optioneel:
        return QStringLiteral("Kas & lade is beschikbaar. Bij het afsluiten mag je de telling overslaan.");
    case VenquilKasbeheerModus::verplicht:
        return QStringLiteral("Kas & lade is beschikbaar. Afsluiten kan alleen met een kastelling.");
    }
    return {};
}

QString kasbeheerBereik() {
    return QStringLiteral(
        "Deze instelling geldt alleen voor deze kassa. Zet Kas & lade aan op elke kassa met een "
        "eigen la, anders vraagt het Z-rapport daar niet om een telling.");
}

QString kasbeheerKassasKop() {
    return QStringLiteral("Kas & lade op de kassa's van deze locatie");
}

// A missing mode has a text of its own and is not treated as "uit", because a register that
// reports nothing may still count its drawer.
QString kasbeheerVanKassa(std::optional<VenquilKasbeheerModus> mode) {
    if (!mode)
        return QStringLiteral("Kas & lade onbekend: deze kassa meldt haar instelling niet");
    switch (*mode) {
    case VenquilKasbeheerModus::uit:
        return QStringLiteral("Kas & lade uit: telt de lade niet bij het Z-rapport");
    case VenquilKasbeheerModus::optioneel:
        return QStringLiteral("Kas & lade aan, tellen optioneel: telt de lade bij het Z-rapport");
    case VenquilKasbeheerModus::verplicht:
        return QStringLiteral("Kas & lade aan, tellen verplicht: telt de lade bij het Z-rapport");
    }
    return {};
}

std::optional<VenquilKasbeheerModus> gemeldeKasbeheerModus(const std::optional<QString>& reported) {
    if (!reported)
        return std::nullopt;
    for (const VenquilKasbeheerModus mode :
         {VenquilKasbeheerModus::uit, VenquilKasbeheerModus::optioneel, VenquilKasbeheerModus::verplicht})
        if (*reported == toString(mode))
            return mode;
    return std::nullopt;
}

std::vector<KasbeheerKassaRij> kasbeheerKassaRijen(const std::vector<HubRegisteredDevice>& devices,
                                                   const QString& ownDeviceId,
                                                   VenquilKasbeheerModus ownMode) {
    std::vector<KasbeheerKassaRij> own;
    std::vector<KasbeheerKassaRij> others;
    for (const HubRegisteredDevice& device : devices) {
        if (device.deviceRole == QLatin1String(kKitchenDisplayRole))
            continue;
        // Either sign is enough: the hub's own record counts as this register even when its device
        // id differs from `ownDeviceId`.
        const bool isOwn = device.isHub || device.deviceId == ownDeviceId;
        // For this register the mode passed in is used and whatever its hub record reports is
        // ignored; the other registers are known only by their report.
        const std::optional<VenquilKasbeheerModus> mode =
            isOwn ? std::optional(ownMode) : gemeldeKasbeheerModus(device.kasbeheerModus);
        KasbeheerKassaRij row;
        row.deviceId = device.deviceId;
        row.naam = device.displayName.trimmed().isEmpty() ? device.deviceId : device.displayName.trimmed();
        if (isOwn)
            row.naam += QStringLiteral(" (deze kassa)");
        row.tekst = kasbeheerVanKassa(mode);
        // An unknown mode gives false, so false means "not known to count", not "does not count";
        // `tekst` tells the two apart.
        row.teltLade = mode && *mode != VenquilKasbeheerModus::uit;
        (isOwn ? own : others).push_back(std::move(row));
    }
    // Two lists joined at the end put this register on top while the others keep the order of the
    // hub.
    own.insert(own.end(), others.begin(), others.end());
    return own;
}

KdsSchermRij KdsSchermRij::nieuw(const QString& key, const QString& naam, const QString& host, qint64 port) {
    return KdsSchermRij{key, naam, host, QString::number(port), false};
}

// The port becomes text because the row holds what the user types, including input that is not a
// number yet; naarScherm turns it back.
KdsSchermRij KdsSchermRij::van(const KdsScherm& scherm) {
    return KdsSchermRij{scherm.key, scherm.name, scherm.host, QString::number(scherm.port), scherm.viaHub};
}

KdsScherm KdsSchermRij::naarScherm() const {
    KdsScherm scherm;
    scherm.key = key;
    const QString name = naam.trimmed();
    // A blank name falls back to the key in capitals, so the row "k2" without a name becomes the
    // screen "K2".
    scherm.name = name.isEmpty() ? key.toUpper() : name;
    scherm.host = host.trimmed();
    bool whole = false;
    const qlonglong number = poort.trimmed().toLongLong(&whole);
    // Text that is no whole number, or too large for 64 bits, gives 9100; a number outside the
    // range moves to the nearest limit. So "abc" gives 9100, "0" gives 1 and "70000" gives 65535.
    // portOrDefault treats out-of-range numbers differently.
    scherm.port = std::clamp<qint64>(whole ? number : 9100, 1, 65535);
    scherm.viaHub = viaHub;
    return scherm;
}

std::vector<KdsSchermRij> kdsRijenNaLaden(const std::vector<KdsScherm>& stored, const QString& host,
                                          qint64 port) {
    std::vector<KdsSchermRij> rows;
    for (const KdsScherm& scherm : stored)
        rows.push_back(KdsSchermRij::van(scherm));
    // With no stored screens the panel still opens with one row to edit, filled with the host and
    // port passed in.
    if (rows.empty())
        rows.push_back(KdsSchermRij::nieuw(QStringLiteral("k1"), QStringLiteral("Keuken"), host, port));
    return rows;
}

std::optional<KdsSchermRij> nieuweKdsRij(const std::vector<KdsSchermRij>& rows) {
    // The search takes the lowest free place, so the key of a removed row is used again. With rows
    // "k1" and "k3" the new row is "k2", named "Scherm 2"; the name follows the key, not the
    // number of rows.
    for (int place = 1; place <= kMaxKdsSchermen; ++place) {
        const QString key = QStringLiteral("k") + QString::number(place);
        const bool taken =
            std::any_of(rows.begin(), rows.end(), [&](const KdsSchermRij& row) { return row.key == key; });
        if (!taken)
            return KdsSchermRij::nieuw(key, QStringLiteral("Scherm ") + QString::number(place));
    }
    return std::nullopt;
}

std::vector<KdsScherm> bruikbareKdsSchermen(const std::vector<KdsSchermRij>& rows) {
    std::vector<KdsScherm> screens;
    for (const KdsSchermRij& row : rows) {
        // The check runs on the converted screen, so it sees the trimmed host and the corrected
        // port, not the raw text. Rows that fail it are left out without a message.
        const KdsScherm scherm = row.naarScherm();
        if (scherm.isBruikbaar())
            screens.push_back(scherm);
    }
    return screens;
}

Json kdsTestEnvelope(qint64 nowMs) {
    Json line = Json::object();
    line["id"] = "l1";
    // The key is present with an explicit null, which in JSON differs from leaving it out.
    line["parentOrderLineId"] = nullptr;
    line["name"] = "Testgerecht";
    line["lineType"] = "product";
    line["quantity"] = 1;
    Json ticket = Json::object();
    ticket["orderId"] = "testbon";
    ticket["tableNumber"] = "TEST";
    ticket["trigger"] = "test";
    ticket["operatorDisplayName"] = "Kassa-test";
    ticket["lines"] = Json::array({line});
    Json envelope = Json::object();
    envelope["venquil_kds"] = 1;
    envelope["kind"] = "order_ticket";
    // The time in milliseconds gives repeated tests different document ids, while the order id
    // stays "testbon". A `nowMs` of 1500 gives "test-1500".
    envelope["document_id"] = "test-" + std::to_string(nowMs);
    envelope["ticket"] = ticket;
    return envelope;
}

QString deviceTypeStatusLine(const QString& deviceType) {
    if (deviceType == QLatin1String("kiosk"))
        return QStringLiteral(
            "Kiosk-modus actief. Herstart de app om het zelfbedieningsscherm te activeren.");
    if (deviceType == QLatin1String("kds"))
        return QStringLiteral(
            "KDS-modus actief: dit apparaat toont het keukenscherm en ontvangt bestellingen "
            "op de ingestelde poort.");
    return QStringLiteral("Standaard kassa-modus.");
}

KioskScreensaverConfig screensaverNaLaden(const KioskScreensaverConfig& initial,
                                          const std::optional<QString>& storedJson,
                                          const QString& deviceType) {
    // Stored text takes precedence for every device type; the device type matters only when
    // nothing is stored or the text is empty.
    if (storedJson && !storedJson->isEmpty())
        return KioskScreensaverConfig::fromJson(*storedJson);
    if (deviceType == QLatin1String("kiosk"))
        return initial;
    KioskScreensaverConfig registerDefault;
    // 900 seconds is 15 minutes, which is also one of the choices in screensaverMinuteSegments.
    registerDefault.inactivitySeconds = 900;
    return registerDefault;
}

std::optional<int> selectedSegment(const std::vector<int>& segments, int value) {
    // A stored value need not be one of the choices: 20 against the minute segments gives nullopt,
    // so no segment is marked instead of a neighbouring one.
    if (std::find(segments.begin(), segments.end(), value) != segments.end())
        return value;
    return std::nullopt;
}

const std::vector<int>& screensaverMinuteSegments() {
    // The static list lives until the program ends, so the returned reference stays valid for
    // callers that keep it; the two lists below work the same way.
    static const std::vector<int> segments{1, 5, 15, 30, 60};
    return segments;
}

const std::vector<int>& screensaverAfterOrderSegments() {
    static const std::vector<int> segments{5, 10, 30, 60};
    return segments;
}

const std::vector<int>& screensaverSlideSegments() {
    static const std::vector<int> segments{3, 5, 10};
    return segments;
}

QString holdTimeText(int seconds) {
    return seconds == 0 ? QStringLiteral("Direct weg")
                        : QString::number(seconds) + QStringLiteral(" seconden");
}

int holdTimeMinus(int seconds) {
    // The clamp follows the step, so 3 goes to 0 and not to -2. A value that starts above the
    // range is pulled back too: 80 becomes 60. holdTimePlus does the same upwards, where 58
    // becomes 60.
    return std::clamp(seconds - 5, 0, 60);
}

int holdTimePlus(int seconds) {
    return std::clamp(seconds + 5, 0, 60);
}

QString reclameSubtitle(int imageCount) {
    // A negative count is treated as no images.
    if (imageCount <= 0)
        return QStringLiteral("Nog geen afbeeldingen in de portal");
    if (imageCount == 1)
        return QStringLiteral("1 afbeelding uit de portal");
    return QString::number(imageCount) + QStringLiteral(" afbeeldingen uit de portal");
}

QString signageCutText(const SignageCut& cut) {
    const QString slide = cut.slideTitle.trimmed().isEmpty() ? cut.slideId : cut.slideTitle.trimmed();
    QString text = QStringLiteral("Scherm %1, dia %2: %3 van %4 artikelen, te weinig tijd")
                       .arg(cut.screen)
                       .arg(slide)
                       .arg(cut.shown)
                       .arg(cut.of);
    if (cut.players > 1)
        text += QStringLiteral(" (%1 schermen)").arg(cut.players);
    // The advice about columns appears only when the wider layout really shows more. With 6 of 12
    // shown and 9 fitting in 3 columns, the text ends in "; met 3 kolommen passen er 9"; if 6
    // would still be the count, nothing is added.
    if (cut.widerShown > cut.shown && cut.widerColumns > 1)
        text += QStringLiteral("; met %1 kolommen passen er %2").arg(cut.widerColumns).arg(cut.widerShown);
    return text;
}

QString signageOverMaximumText(const SignageOverMaximum& over) {
    const QString slide = over.slideTitle.trimmed().isEmpty() ? over.slideId : over.slideTitle.trimmed();
    // The singular text has its 1 written out, so the maximum is its third argument, whereas in
    // the plural it is the fourth.
    return over.left == 1
               ? QStringLiteral("Scherm %1, dia %2: 1 artikel boven het maximum van %3 wordt niet getoond")
                     .arg(over.screen)
                     .arg(slide)
                     .arg(over.maximum)
               : QStringLiteral(
                     "Scherm %1, dia %2: %3 artikelen boven het maximum van %4 worden niet getoond")
                     .arg(over.screen)
                     .arg(slide)
                     .arg(over.left)
                     .arg(over.maximum);
}

qint64 portOrDefault(const QString& text, qint64 fallback) {
    bool whole = false;
    const qlonglong number = text.trimmed().toLongLong(&whole);
    // An out-of-range number gives the fallback and is not moved to a limit: "70000" with fallback
    // 4100 gives 4100. Blank text fails the conversion and gives the fallback as well. The
    // fallback itself is returned unchecked.
    return whole && number >= 1 && number <= 65535 ? number : fallback;
}

CcvItsConfig ccvConfigFromForm(const QString& ip, const QString& payPort, const QString& adminPort,
                               const QString& workStationId, const QString& listenPort, bool refund) {
    CcvItsConfig config;
    // The address is trimmed but may stay empty, unlike the ports and the workstation id, which
    // get a default.
    config.terminalIp = ip.trimmed();
    config.payPort = portOrDefault(payPort, 4100);
    config.adminPort = portOrDefault(adminPort, 4101);
    const QString station = workStationId.trimmed();
    config.workStationId = station.isEmpty() ? QStringLiteral("POS-001") : station;
    config.posListenPort = portOrDefault(listenPort, 4102);
    // The form passes no value for this port, so it is the same in each configuration built here.
    config.adminDevicePort = 4103;
    config.refundEnabled = refund;
    return config;
}

QString ccvTestReachable(const QString& ip, qint64 port) {
    return QStringLiteral("Terminal bereikbaar op ") + ip + QLatin1Char(':') + QString::number(port);
}

QString ccvTestUnreachable(const QString& ip, qint64 port, const QString& socketMessage) {
    return QStringLiteral("Kan terminal niet bereiken op ") + ip + QLatin1Char(':') + QString::number(port) +
           QStringLiteral(" — ") + socketMessage;
}

std::optional<std::vector<PortalTerminal>> parsePortalTerminals(const Json& answer) {
    if (!answer.is_object())
        return std::nullopt;
    std::vector<PortalTerminal> terminals;
    const auto list = answer.find("terminals");
    // A missing or null list is a valid answer without terminals and gives an empty vector; a list
    // of another type makes the answer unusable and gives nullopt. Callers can so tell "no
    // terminals" from "could not read".
    if (list == answer.end() || list->is_null())
        return terminals;
    if (!list->is_array())
        return std::nullopt;
    for (const Json& entry : *list) {
        if (!entry.is_object())
            continue;
        const auto active = entry.find("isActive");
        // Only an explicit boolean true counts as active. Skipping the others before their texts
        // are read means that an incomplete inactive entry cannot spoil the whole answer.
        if (active == entry.end() || !active->is_boolean() || !active->get<bool>())
            continue;
        // Returns nullopt for a missing field or one that is no string; an empty string is passed
        // on as a value, so an empty display name is accepted below.
        const auto text = [&](const char* name) -> std::optional<QString> {
            const auto value = entry.find(name);
            if (value == entry.end() || !value->is_string())
                return std::nullopt;
            return value->get<QString>();
        };
        const auto id = text("id");
        const auto terminalId = text("terminalId");
        const auto displayName = text("displayName");
        // One active terminal with an unreadable field rejects the whole answer, including
        // terminals already collected, so no partial list is returned.
        if (!id || !terminalId || !displayName)
            return std::nullopt;
        terminals.push_back(PortalTerminal{*id, *terminalId, *displayName});
    }
    return terminals;
}

std::optional<std::pair<QString, QString>> assignedTerminalToStore(const Json& answer,
                                                                   const std::optional<QString>& storedId) {
    if (!answer.is_object())
        return std::nullopt;
    const auto data = answer.find("data");
    if (data == answer.end() || !data->is_object())
        return std::nullopt;
    const auto id = data->find("assignedTerminalId");
    if (id == data->end() || !id->is_string())
        return std::nullopt;
    const QString terminalId = id->get<QString>();
    // Nullopt here means there is nothing to write: no terminal is assigned, or it is the one
    // already stored. Since only the id is compared, a changed label for the same terminal is not
    // picked up.
    if (terminalId.isEmpty() || (storedId && *storedId == terminalId))
        return std::nullopt;
    const auto label = data->find("assignedTerminalLabel");
    const QString text = label != data->end() && label->is_string() ? label->get<QString>() : QString();
    // Without a usable label the id doubles as the label, so the stored pair does not have an
    // empty second part.
    return std::make_pair(terminalId, text.isEmpty() ? terminalId : text);
}

QString portalTerminalLabel(const PortalTerminal& terminal) {
    return terminal.displayName + QStringLiteral("  (") + terminal.terminalId + QLatin1Char(')');
}

} // namespace venquil
