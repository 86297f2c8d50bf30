/*
 * Decides what the kitchen display page shows: texts, pills, the body, the empty state, the order
 * of finished tickets and the header's layout. The functions keep no state between calls and take
 * the moment and the facts as arguments; only the idle picture rule looks outside them, at the
 * file system. Missing or blank input leads to a fallback text, an empty result or none. Later
 * choices build on earlier ones: the average wait uses the duration format, sorting uses the
 * archive time, and the header's height follows from the row count its layout rule settled on.
 */
#include "app/kds/kds_page_rules.h"

#include "core/network/ui/network_ui_status.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace venquil {

QString kdsWaitDuration(qint64 seconds) {
    const qint64 whole = std::max<qint64>(0, seconds);
    return QString::number(whole / 60) + QLatin1Char(':') +
           QStringLiteral("%1").arg(whole % 60, 2, 10, QLatin1Char('0'));
}

// Waits of 61.9 and 30 seconds count as 61 + 30 = 91, and 91 / 2 gives 45, shown as "0:45". An
// order created after `now` lowers the sum; only the final average is held at zero, by
// kdsWaitDuration.
std::optional<QString> kdsAverageWait(const KitchenOrderList& visible, const QDateTime& now) {
    if (visible.empty())
        return std::nullopt;
    qint64 sum = 0;
    for (const KitchenOrder& order : visible) {
        // Whole seconds, fractions cut off.
        sum += order.createdAt.msecsTo(now) / 1000;
    }
    // The cast keeps the division signed, since the sum can be negative. The early return above
    // rules out dividing by zero.
    return kdsWaitDuration(sum / static_cast<qint64>(visible.size()));
}

QString kdsSchermTitel(const std::optional<KdsSettingsView>& settings, const KdsRoutingConfig& config,
                       const KdsStrings& strings) {
    if (settings) {
        const std::optional<QString> title = settings->schermTitel(config);
        // Trimming only tests for a blank title; the title itself is returned with its spaces.
        if (title && !title->trimmed().isEmpty())
            return *title;
    }
    return strings.kitchenTitle();
}

QString kdsZaakRegel(const std::optional<QString>& business, const std::optional<QString>& location) {
    QStringList parts;
    for (const std::optional<QString>& name : {business, location})
        if (name && !name->trimmed().isEmpty())
            parts << name->trimmed();
    return parts.join(QStringLiteral(" \u00B7 "));
}

bool kdsDroppedNoticeDue(const std::optional<QDateTime>& lastTold, const QDateTime& now) {
    // A negative difference means the clock was set back; without that test the notice would stay
    // silent until the clock caught up. Last told at 12:00:00, it is due at 12:01:00 and at
    // 11:59:50, but not at 12:00:59.
    return !lastTold || lastTold->secsTo(now) >= kKdsDroppedNoticeSeconds || lastTold->secsTo(now) < 0;
}

QString kdsTimeLabel(const QDateTime& moment) {
    return moment.toLocalTime().toString(QStringLiteral("HH:mm"));
}

// The order of the tests is the precedence: a started extra screen reports only its link, even
// with a listener error set, and a listener error wins over listening.
KdsPill kdsConnectionPill(const KdsConnectionFacts& facts, const KdsStrings& strings) {
    // The service counts as an extra screen only after it has started.
    if (facts.started && facts.extraScreen) {
        if (facts.linkConnected)
            return {strings.clientPill(facts.linkAddress), true, {}};
        return {strings.clientWaitingForHost(), false, {}};
    }
    if (facts.listenerError)
        return {strings.portBlocked(facts.port), false, {}};
    if (facts.started && facts.listening) {
        // Listening without a known address still counts as ok; the pill then reads "…:9100" for
        // port 9100.
        const bool known = facts.addresses && !facts.addresses->isEmpty();
        const QString address = known ? facts.addresses->first() : QStringLiteral("…");
        return {address + QLatin1Char(':') + QString::number(facts.port), true, {}};
    }
    return {strings.notConnected(), false, {}};
}

std::optional<KdsPill> kdsHoofdkassaPil(NetworkUiStatus status, const KdsStrings& strings) {
    switch (status) {
    case NetworkUiStatus::disabled:
    case NetworkUiStatus::standalone:
        return std::nullopt;
    case NetworkUiStatus::hubConnected:
        return KdsPill{strings.hubConnected(), true, strings.hubTooltipOk()};
    case NetworkUiStatus::reconnecting:
    case NetworkUiStatus::degraded:
    case NetworkUiStatus::staleConnection:
        return KdsPill{strings.hubReconnecting(), false, strings.hubTooltipWeg()};
    // Any status not named above, including one added to the enum later, shows as disconnected.
    default:
        return KdsPill{strings.hubDisconnected(), false, strings.hubTooltipWeg()};
    }
}

KdsPageBody kdsPageBody(bool hasStartError, bool ready, bool hasVisibleOrders) {
    if (hasStartError)
        return KdsPageBody::startError;
    // Visible orders do not count until the page is ready.
    if (!ready)
        return KdsPageBody::starting;
    return hasVisibleOrders ? KdsPageBody::grid : KdsPageBody::empty;
}

bool kdsHadActivity(int finishedCount, int receivedPayloadCount) {
    return finishedCount > 0 || receivedPayloadCount > 0;
}

KdsEmptyStateChoice kdsEmptyState(const KdsEmptyStateFacts& facts) {
    KdsEmptyStateChoice choice;
    choice.connectionHelp = !facts.extraScreen && (facts.listenerFailed || !facts.hadActivity);
    // Reads the choice made just above, so the picture is dimmed only behind the connection help,
    // not behind the idle clock.
    choice.dimPicture = facts.pictureShown && choice.connectionHelp;
    return choice;
}

KdsConnectInstructions kdsConnectInstructions(const std::optional<KdsSettingsView>& settings,
                                              const QStringList& addresses,
                                              const std::optional<QString>& listenerError, int port,
                                              const KdsStrings& strings) {
    KdsConnectInstructions instructions;
    // An error leaves the box hidden and the addresses unlisted, even when addresses are known.
    if (listenerError) {
        instructions.error = strings.portError(port, *listenerError);
        return instructions;
    }
    if (addresses.isEmpty())
        return instructions;
    instructions.showBox = true;
    instructions.title = strings.connectTitle();
    // Absent settings count as both sources switched on.
    if (!settings || settings->sourceVenquilEnabled)
        instructions.venquilHelp = strings.connectVenquil();
    if (!settings || settings->sourcePrinterEnabled)
        instructions.printerHelp = strings.connectPrinter();
    for (const QString& address : addresses)
        instructions.addressLines.push_back(address + QStringLiteral("  ·  ") + strings.portLabel() +
                                            QLatin1Char(' ') + QString::number(port));
    return instructions;
}

QString kdsIdlePicture(const std::optional<KdsSettingsView>& settings) {
    if (!settings || !settings->idleBackgroundPath)
        return {};
    const QString path = settings->idleBackgroundPath->trimmed();
    // A directory at that path is refused too, as isFile accepts only files.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    return path;
}

QDateTime kdsArchiveTime(const KitchenOrder& order) {
    if (order.servedAt)
        return *order.servedAt;
    std::optional<QDateTime> latest;
    for (const KitchenLine& line : order.lines) {
        if (line.readyAt && (!latest || *line.readyAt > *latest))
            latest = line.readyAt;
    }
    return latest ? *latest : order.updatedAt;
}

void kdsSortFinished(std::vector<KitchenOrder>& finished) {
    // Stable, so orders with equal archive times keep their relative order.
    std::stable_sort(finished.begin(), finished.end(), [](const KitchenOrder& a, const KitchenOrder& b) {
        return kdsArchiveTime(a) > kdsArchiveTime(b);
    });
}

void kdsSortFinished(KitchenOrderList& finished) {
    finished.stableSort(
        [](const KitchenOrder& a, const KitchenOrder& b) { return kdsArchiveTime(a) > kdsArchiveTime(b); });
}

// With icoon 30, titel 200, chips 250, info 300 and knop 44, `rest` is 890 and the title needs at
// least 120. A breedte of 1034 leaves 1010, so one row fits with a title of 120; at 1033 it
// becomes two rows.
KdsHeaderIndeling kdsHeaderIndeling(const KdsHeaderMaten& m) {
    constexpr double gap = kKdsHeaderTussenruimte;
    KdsHeaderIndeling indeling;
    const double ruimte = std::max(0.0, m.breedte - kKdsHeaderMarge);
    const auto buttons = [&](int count) { return count * m.knop + (count - 1) * gap; };
    const double titelNodig = std::min(m.titel, kKdsHeaderTitelMinimum);
    const double titelHeel = std::min(m.titel, kKdsHeaderTitelMaximum);
    // One row: icon, title, chips | space | clock and pills | buttons.
    const double rest = m.icoon + gap + gap + m.chips + gap + m.info + gap + buttons(kKdsHeaderKnoppen) + gap;
    if (rest + titelNodig <= ruimte) {
        indeling.titelBreedte = std::min(titelHeel, ruimte - rest);
        return indeling;
    }
    // Above: icon, title and chips; the chips give way to their numbers, then the icon goes, before the
    // title goes below its minimum.
    indeling.rijen = 2;
    // Reads the flags in `indeling` at each call, so every step below measures the space left
    // after the previous one.
    const auto titelRuimte = [&] {
        const double chips = indeling.chipsCompact ? m.chipsCompact : m.chips;
        const double icoon = indeling.icoon ? m.icoon + gap : 0;
        return ruimte - icoon - gap - chips;
    };
    if (titelRuimte() < titelNodig)
        indeling.chipsCompact = true;
    if (titelRuimte() < titelNodig)
        indeling.icoon = false;
    // The space can be negative on a very narrow header, hence the lower bound. std::clamp
    // requires titelHeel not to be below 0, so the measured title width must not be negative.
    indeling.titelBreedte = std::clamp(titelRuimte(), 0.0, titelHeel);
    // Below: the clock and the pills, then the buttons; the pills give way to dots, then the four switches to
    // a menu, then the buttons take a row of their own.
    if (m.info + gap + buttons(kKdsHeaderKnoppen) <= ruimte)
        return indeling;
    indeling.pillenCompact = true;
    if (m.infoCompact + gap + buttons(kKdsHeaderKnoppen) <= ruimte)
        return indeling;
    indeling.knoppenInMenu = true;
    if (m.infoCompact + gap + buttons(2) <= ruimte)
        return indeling;
    // The menu stays in use here, so the third row holds two buttons, not five.
    indeling.rijen = 3;
    return indeling;
}

double kdsHeaderHoogte(const KdsHeaderIndeling& indeling) {
    return 60 + 44 * (indeling.rijen - 1);
}

} // namespace venquil
