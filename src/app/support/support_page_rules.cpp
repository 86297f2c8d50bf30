/*
 * Turns the support snapshot, readiness report, network diagnostics and chain result into the
 * Dutch texts and the maps and lists that the page shows. The functions keep no state: the same
 * input gives the same output, apart from the local time zone used for journal times. Small
 * helpers fix how a missing value looks, mostly as a dash, and the larger functions put rows,
 * chips or a card together from them in display order. The map keys and role names are what the
 * view reads, so they have to change together with it.
 */
#include "app/support/support_page_rules.h"

#include "core/use_cases/network/venquil_network_settings.h"

namespace venquil {

namespace {

QVariantMap supportRow(const QString& label, const QString& value) {
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

// An empty text counts as missing and shows a dash. Spaces are not trimmed, so a text of one space
// is shown as it is.
QString supportDash(const std::optional<QString>& text) {
    return text && !text->isEmpty() ? *text : QStringLiteral("—");
}

// Diagnostic times are written in UTC, unlike the journal times of ketenTijd(), which are local.
QString supportTimeOrDash(const std::optional<QDateTime>& time) {
    return time ? jsonUtcTime(*time) : QStringLiteral("—");
}

// Keeps "not known" apart from "not reachable": no value gives a dash, false gives "niet
// bereikbaar".
QString supportReachable(const std::optional<bool>& value) {
    if (!value)
        return QStringLiteral("—");
    return *value ? QStringLiteral("bereikbaar") : QStringLiteral("niet bereikbaar");
}

QString supportJaNee(bool value) {
    return value ? QStringLiteral("ja") : QStringLiteral("nee");
}

// Zero is a real value and shows as "0"; only an absent number becomes a dash.
QString supportNumberOrDash(const std::optional<qint64>& value) {
    return value ? QString::number(*value) : QStringLiteral("—");
}

// The switch has no default, so a compiler that checks enum switches can point out a new problem
// kind that has no text here. The empty string after it covers a value outside the enum.
QString ketenProbleemTekst(FiscalKetenProbleem probleem) {
    switch (probleem) {
    case FiscalKetenProbleem::payloadGewijzigd:
        return QStringLiteral("De inhoud van deze boeking is na het vastleggen gewijzigd.");
    case FiscalKetenProbleem::regelhashOnjuist:
        return QStringLiteral("De controlewaarde van deze boeking klopt niet met de eigen gegevens.");
    case FiscalKetenProbleem::ketenOnderbroken:
        return QStringLiteral(
            "Deze boeking sluit niet aan op de vorige — er is een regel gewijzigd of verwijderd.");
    case FiscalKetenProbleem::volgnummerOnjuist:
        return QStringLiteral(
            "Het volgnummer loopt niet door — er ontbreekt een boeking of er staat er een dubbel.");
    case FiscalKetenProbleem::onjuisteVerklaring:
        return QStringLiteral(
            "De verklaarde onderbreking verwijst naar een andere vorige boeking dan die er staat.");
    }
    return QString();
}

} // namespace

// On demand shares the final return, so a value outside the enum also reads as "on demand", the
// same fallback as in supportModeAt().
QString supportModeChipLabel(VenquilSupportMode mode) {
    switch (mode) {
    case VenquilSupportMode::alwaysAllowed:
        return QStringLiteral("altijd toegestaan");
    case VenquilSupportMode::disabled:
        return QStringLiteral("uit");
    case VenquilSupportMode::onDemand:
        break;
    }
    return QStringLiteral("on demand");
}

// Undoes supportModeAt() only while the enumerators have the values 0 for on demand, 1 for always
// and 2 for disabled. Inserting or moving one changes the selected choice on the page.
int supportModeIndex(VenquilSupportMode mode) {
    return static_cast<int>(mode);
}

// An index that is not 1 or 2 gives on demand, so -1 from an empty selection never turns into
// always allowed.
VenquilSupportMode supportModeAt(int index) {
    if (index == 1)
        return VenquilSupportMode::alwaysAllowed;
    if (index == 2)
        return VenquilSupportMode::disabled;
    return VenquilSupportMode::onDemand;
}

// Gives three fixed chips and, when checks fail, a fourth with their number. The mode is passed
// separately from the snapshot, because the page can already hold a newly saved mode while the
// snapshot is older.
QVariantList supportStatusChips(const SupportReadinessReport& report,
                                const SupportDiagnosticsSnapshot& snapshot, VenquilSupportMode mode) {
    auto chip = [](const QString& text, const char* role) {
        return QVariantMap{{QStringLiteral("text"), text},
                           {QStringLiteral("role"), QString::fromLatin1(role)}};
    };
    QVariantList chips;
    chips << (report.isReady ? chip(QStringLiteral("Support: klaar"), "success")
                             : chip(QStringLiteral("Support: actie nodig"), "warning"));
    chips << chip(QStringLiteral("Modus: ") + supportModeChipLabel(mode), "info");
    chips << chip(QStringLiteral("RustDesk: ") + supportTriStateDutch(snapshot.installed), "neutral");
    // With two failing checks the last chip reads "2 readiness-punt(en)"; with none it is left out
    // instead of showing a zero.
    const std::size_t failing = report.failingChecks().size();
    if (failing > 0)
        chips << chip(QString::number(failing) + QStringLiteral(" readiness-punt(en)"), "danger");
    return chips;
}

// Gives one line for each check, in report order, with one of three marks: a bullet for a failed
// check, a tick for a confirmed one and a dash for one that passed without confirming anything.
QVariantList supportReadinessLines(const SupportReadinessReport& report,
                                   const SupportDiagnosticsSnapshot& snapshot) {
    // Picks out the checks whose pass is no proof. The internet probe gets a tick only if the
    // heuristic is really true; both false and "not tested" differ from true and give the dash.
    // The three RustDesk codes get the dash whenever they pass.
    const auto onlyInforms = [&snapshot](const SupportReadinessCheck& check) {
        if (check.code == QLatin1String("internet.probe"))
            return snapshot.internetHeuristic != std::optional<bool>(true);
        return check.code == QLatin1String("rustdesk.configured_unknown") ||
               check.code == QLatin1String("rustdesk.version_unknown") ||
               check.code == QLatin1String("rustdesk.version_skipped");
    };
    QVariantList lines;
    for (const SupportReadinessCheck& check : report.checks) {
        // Example: the internet probe is ok but was not tested. The tick is then false, the mark
        // becomes "– " and the line's "ok" is false too. So "ok" in the map means "has a tick",
        // not "the check passed".
        const bool tick = check.ok && !onlyInforms(check);
        const QString mark = !check.ok ? QStringLiteral("• ")
                             : tick    ? QStringLiteral("✓ ")
                                       : QStringLiteral("– ");
        lines << QVariantMap{{QStringLiteral("text"), mark + check.message}, {QStringLiteral("ok"), tick}};
    }
    return lines;
}

// Takes most values from the snapshot and the device data from its facts; the last session is
// passed in because the snapshot does not hold it. Nearly all rows stay when a value is missing,
// so their places do not shift.
QVariantList supportDiagnosticsRows(const SupportDiagnosticsSnapshot& snapshot,
                                    const std::optional<QDateTime>& lastSupport) {
    const SupportDeviceFacts& facts = snapshot.facts;
    QVariantList rows;
    // This is the mode at the time of the snapshot; the mode chip can differ from it for a moment
    // after a save.
    rows << supportRow(QStringLiteral("Supportmodus (snapshot)"), toString(snapshot.supportMode));
    rows << supportRow(QStringLiteral("Bron config"),
                       supportConfigurationSourceValueName(facts.configurationSource));
    rows << supportRow(QStringLiteral("Id-server (Venquil)"), supportDash(snapshot.idServerHost));
    rows << supportRow(QStringLiteral("Relay-host (Venquil)"), supportDash(snapshot.relayHost));
    rows << supportRow(QStringLiteral("RustDesk geconfigureerd"), supportTriStateDutch(snapshot.configured));
    rows << supportRow(QStringLiteral("RustDesk versie bekend"), supportTriStateDutch(snapshot.versionKnown));
    rows << supportRow(QStringLiteral("RustDesk-service"), supportTriStateDutch(snapshot.serviceRunning));
    rows << supportRow(QStringLiteral("DNS id/relay host"), supportTriStateDutch(snapshot.dnsResolved));
    rows << supportRow(QStringLiteral("TCP id-server (21115)"),
                       supportReachable(snapshot.serverTcpReachable));
    rows << supportRow(QStringLiteral("TCP relay (21117)"), supportReachable(snapshot.relayTcpReachable));
    // A fixed text: nothing in the snapshot is consulted for this row.
    rows << supportRow(QStringLiteral("Permissies remote (hint)"), QStringLiteral("onbekend"));
    rows << supportRow(QStringLiteral("Support-ID (deviceId)"), facts.supportId);
    rows << supportRow(QStringLiteral("Platform"), facts.platform);
    rows << supportRow(QStringLiteral("App"),
                       facts.appVersion + QStringLiteral(" (") + facts.appBuild + QStringLiteral(")"));
    rows << supportRow(QStringLiteral("Sync"),
                       QString::number(facts.pendingCount) + QStringLiteral(" pending"));
    rows << supportRow(QStringLiteral("Sync laatste succes"), supportTimeOrDash(facts.lastSuccessAtUtc));
    // The row appears only if there is something to read; an error of spaces alone counts as none.
    if (facts.lastErrorSummary && !facts.lastErrorSummary->trimmed().isEmpty())
        rows << supportRow(QStringLiteral("Sync fout"), facts.lastErrorSummary->trimmed());
    // A missing value gets its own text here, since the dash from supportReachable() would not
    // tell that no test was done.
    rows << supportRow(QStringLiteral("Internet (heuristiek)"),
                       !snapshot.internetHeuristic ? QStringLiteral("niet getest")
                                                   : supportReachable(snapshot.internetHeuristic));
    rows << supportRow(QStringLiteral("RustDesk geïnstalleerd"), supportTriStateDutch(snapshot.installed));
    rows << supportRow(QStringLiteral("RustDesk versie"), supportDash(snapshot.version));
    rows << supportRow(QStringLiteral("Windows RustDesk-service"),
                       supportTriStateDutch(snapshot.windowsServiceRunning));
    rows << supportRow(QStringLiteral("Laatste succesvolle support (lokaal)"),
                       supportTimeOrDash(lastSupport));
    return rows;
}

// The labels are the technical field names and stay untranslated. Without diagnostics the list has
// one status row, so the block on the page is never empty.
QVariantList supportNetworkRows(const std::optional<NetworkDiagnosticsSnapshot>& diagnostics) {
    if (!diagnostics)
        return {supportRow(QStringLiteral("Status"), QStringLiteral("Nog niet geladen (start kassascherm)"))};
    const NetworkDiagnosticsSnapshot& d = *diagnostics;
    const QString dash = QStringLiteral("—");
    QVariantList rows;
    rows << supportRow(QStringLiteral("role"), toString(d.role));
    rows << supportRow(QStringLiteral("networkEnabled"), supportJaNee(d.networkEnabled));
    rows << supportRow(QStringLiteral("networkMode"), supportDash(d.networkMode));
    rows << supportRow(QStringLiteral("protocolVersion"), supportDash(d.protocolVersion));
    rows << supportRow(QStringLiteral("connectionStatus"), supportDash(d.connectionStatus));
    rows << supportRow(QStringLiteral("hubConnected"), supportJaNee(d.hubConnected));
    rows << supportRow(QStringLiteral("runtimeState"), networkRuntimeStateName(d.runtimeState));
    rows << supportRow(QStringLiteral("hubEndpoint"), supportDash(d.hubEndpoint));
    rows << supportRow(QStringLiteral("lastSuccessfulHubSync"), supportTimeOrDash(d.lastHubConnectionAt));
    rows << supportRow(QStringLiteral("lastHeartbeat"), supportTimeOrDash(d.lastHeartbeatAt));
    rows << supportRow(QStringLiteral("lastSseEventType"), supportDash(d.lastSseEventType));
    rows << supportRow(QStringLiteral("lastSseEventAt"), supportTimeOrDash(d.lastSseEventAt));
    rows << supportRow(QStringLiteral("lastReconnectReason"), supportDash(d.lastReconnectReason));
    rows << supportRow(QStringLiteral("lastReconnectAt"), supportTimeOrDash(d.lastReconnectAt));
    rows << supportRow(QStringLiteral("connectedDevices"),
                       d.connectedDeviceCount ? QString::number(*d.connectedDeviceCount) : dash);
    // This row holds a dash whatever the diagnostics contain, as do localIp and clockDriftSeconds
    // below.
    rows << supportRow(QStringLiteral("pairingStatus"), dash);
    rows << supportRow(QStringLiteral("emergencyModeReason"), supportDash(d.emergencyModeReason));
    rows << supportRow(QStringLiteral("localIp"), dash);
    rows << supportRow(QStringLiteral("hubIp"), supportDash(d.hubHost));
    rows << supportRow(QStringLiteral("clockDriftSeconds"), dash);
    // Left out when there is no measurement, where most other rows would show a dash. A latency of
    // 0 is a measurement and is shown.
    if (d.lastHubLatencyMs)
        rows << supportRow(QStringLiteral("lastHubLatencyMs"), supportNumberOrDash(d.lastHubLatencyMs));
    rows << supportRow(QStringLiteral("reconnectCount"), QString::number(d.reconnectCount));
    rows << supportRow(QStringLiteral("sseReconnectAttempt"), QString::number(d.sseReconnectAttempt));
    rows << supportRow(QStringLiteral("connectionQuality"), supportDash(d.connectionQuality));
    rows << supportRow(QStringLiteral("lastSsePingAt"), supportTimeOrDash(d.lastSsePingAt));
    rows << supportRow(QStringLiteral("knownHubInstanceId"), supportDash(d.knownHubInstanceId));
    rows << supportRow(QStringLiteral("remoteHubInstanceId"), supportDash(d.remoteHubInstanceId));
    // Three outcomes: "ja", "nee", or a dash if no judgement was made.
    rows << supportRow(QStringLiteral("splitBrainWarning"),
                       d.splitBrainWarning ? supportJaNee(*d.splitBrainWarning) : dash);
    rows << supportRow(QStringLiteral("degradedSince"), supportTimeOrDash(d.degradedSince));
    if (d.note)
        rows << supportRow(QStringLiteral("note"), *d.note);
    return rows;
}

// Shows the time as on the register's own clock: 12:05 UTC in summer reads 14:05 on a register set
// to Dutch time.
QString ketenTijd(const QDateTime& time) {
    return time.toLocalTime().toString(QStringLiteral("dd-MM-yyyy HH:mm"));
}

// Builds the whole card for a chain check: colour, icon and heading, the count line, the findings,
// the outbox box and the declared breaks. The text keys are filled even when there is nothing to
// say, with an empty string or list.
QVariantMap ketenUitslagKaart(const FiscalKetenUitslag& result,
                              const std::optional<SyncOutboxSoortStand>& outbox) {
    QVariantMap card;
    // Emptiness is tested before the result in each choice below, so a register without entries
    // gets the neutral card whatever sluit() returns.
    const bool leeg = result.aantalBoekingen == 0;
    const bool sluit = result.sluit();
    card[QStringLiteral("frameRole")] = leeg    ? QStringLiteral("neutral")
                                        : sluit ? QStringLiteral("success")
                                                : QStringLiteral("danger");
    card[QStringLiteral("icon")] = leeg    ? QStringLiteral("leeg")
                                   : sluit ? QStringLiteral("zegel")
                                           : QStringLiteral("waarschuwing");
    card[QStringLiteral("heading")] = leeg    ? QStringLiteral("Nog geen boekingen op deze kassa")
                                      : sluit ? QStringLiteral("De keten sluit")
                                              : QStringLiteral("De keten sluit niet");
    QString countLine;
    if (!leeg) {
        // Gives for example "1 boeking, " or "12 boekingen, " followed by the first and last time.
        // A missing time leaves its place empty and the rest of the sentence stands.
        countLine =
            QString::number(result.aantalBoekingen) +
            (result.aantalBoekingen == 1 ? QStringLiteral(" boeking") : QStringLiteral(" boekingen")) +
            QStringLiteral(", ") + (result.eersteTijdstip ? ketenTijd(*result.eersteTijdstip) : QString()) +
            QStringLiteral(" tot ") +
            (result.laatsteTijdstip ? ketenTijd(*result.laatsteTijdstip) : QString()) + QStringLiteral(".");
    }
    card[QStringLiteral("countLine")] = countLine;
    QString unchanged;
    QStringList findings;
    // The entry before the first faulty one is the last that is shown to be unchanged: with a
    // first fault at 8 the line says "tot en met boeking 7". Without a first fault both the line
    // and the findings stay empty.
    if (const std::optional<qint64> first = result.eersteFoutVanaf()) {
        unchanged = QStringLiteral("Aantoonbaar ongewijzigd tot en met boeking %1.").arg(*first - 1);
        for (const FiscalKetenBevinding& finding : result.bevindingen)
            findings << QStringLiteral("Boeking %1: ").arg(finding.volgnummer) +
                            ketenProbleemTekst(finding.probleem);
    }
    card[QStringLiteral("unchangedLine")] = unchanged;
    card[QStringLiteral("findings")] = findings;
    // The box is always in the card, so the view can read "shown" without testing for the key. The
    // other keys exist only when it is shown.
    QVariantMap box{{QStringLiteral("shown"), false}};
    // Refused entries go before waiting ones. With 3 waiting and none refused the box is a
    // warning, "3 boekingen wachten nog op de cloud"; with 3 waiting and 1 refused it is "1
    // boeking is geweigerd door de cloud" in the danger role, and the waiting ones are not
    // mentioned.
    if (outbox && (outbox->pendingCount > 0 || outbox->deadLetterCount > 0)) {
        box[QStringLiteral("shown")] = true;
        if (outbox->deadLetterCount == 0) {
            box[QStringLiteral("role")] = QStringLiteral("warning");
            box[QStringLiteral("bold")] = QString::number(outbox->pendingCount) +
                                          (outbox->pendingCount == 1 ? QStringLiteral(" boeking wacht")
                                                                     : QStringLiteral(" boekingen wachten")) +
                                          QStringLiteral(" nog op de cloud");
            box[QStringLiteral("text")] = QString();
        } else {
            box[QStringLiteral("role")] = QStringLiteral("danger");
            box[QStringLiteral("bold")] = QString::number(outbox->deadLetterCount) +
                                          (outbox->deadLetterCount == 1 ? QStringLiteral(" boeking is")
                                                                        : QStringLiteral(" boekingen zijn")) +
                                          QStringLiteral(" geweigerd door de cloud");
            // Only the first refusal's error is named, also when several entries were refused; a
            // missing or empty error reads "onbekend".
            const QString cause = outbox->firstDeadLetterError && !outbox->firstDeadLetterError->isEmpty()
                                      ? *outbox->firstDeadLetterError
                                      : QStringLiteral("onbekend");
            box[QStringLiteral("text")] =
                QStringLiteral(
                    "Deze boekingen komen niet vanzelf alsnog aan. Meld dit bij support; oorzaak: ") +
                cause + QStringLiteral(".");
        }
    }
    card[QStringLiteral("outbox")] = box;
    QStringList breaks;
    // Declared breaks are listed whether or not the chain holds, so an explained gap stays visible
    // on a card that reports success.
    for (const FiscalKetenVerklaring& verklaring : result.verklaringen) {
        // The time and the reason go into one arg() call, which fills both places at once. In
        // separate calls, a "%" followed by a digit in an earlier text could be taken for a place
        // still to fill.
        QString line = QStringLiteral("Boeking %1 (%2): %3")
                           .arg(verklaring.volgnummer)
                           .arg(ketenTijd(verklaring.tijdstip), verklaring.reden);
        if (verklaring.appVersie && !verklaring.appVersie->isEmpty())
            line += QStringLiteral(" — versie ") + *verklaring.appVersie;
        breaks << line;
    }
    // Without declared breaks the heading is empty as well, so no title is left above an empty
    // list.
    card[QStringLiteral("breaksHeading")] =
        breaks.isEmpty() ? QString() : QStringLiteral("Verklaarde onderbrekingen");
    card[QStringLiteral("breaks")] = breaks;
    return card;
}

} // namespace venquil
