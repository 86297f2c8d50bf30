/*
 * Turns the outbox figures, the register's link and the time into one badge, by rules tried from
 * top to bottom of which the first match wins. The long form for the drawer looks at the cloud
 * only; the top bar's short form first settles the link with the main register and borrows some
 * icons from the long form. The overloads that take the session state copy its figures, read the
 * clock and hand over to the pure ones, so the rules stand in one place. Nothing is kept between
 * calls, but the order of the rules is behaviour.
 */
#include "app/sales/page/operational_status_labels.h"

#include "app/branding/venquil_app_theme.h"
#include "app/branding/venquil_semantic_colors.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/environment/venquil_environment.h"
#include "core/settings/location_email_settings.h"

namespace venquil {

namespace operational_status_labels_detail {

// Whole seconds from `time` to `now`; never below 0 (a time ahead of the clock counts as now).
qint64 secondsSince(const QDateTime& time, const QDateTime& now) {
    const qint64 seconds = time.toUTC().secsTo(now.toUTC());
    // A stamp 10 seconds ahead gives -10 and becomes 0, so it reads as "0 min geleden" instead of
    // a negative age.
    return seconds < 0 ? 0 : seconds;
}

// Dividing by this drops the part of a day: 2 days and 23 hours count as 2, so the test "> 2"
// first holds at 3 full days.
constexpr qint64 kBadgeSecondsPerDay = 24 * 3600;

// A register of a business without a portal: nothing to warn about, everything stays on the register (or,
// on the main register, with the registers of its location).
StatusBadge localBusinessBadge(bool servesAsMainRegister) {
    // Neither alert nor ok, so the chip keeps the neutral background.
    if (servesAsMainRegister)
        return {false, QStringLiteral("hub"), QStringLiteral("Hoofdkassa, niet gekoppeld aan een portal"),
                false};
    return {false, QStringLiteral("cloud_off"), QStringLiteral("Lokale kassa, niet gekoppeld aan een portal"),
            false};
}

bool errorSummaryPresent(const SyncOutboxStatus& outbox) {
    // A summary of blanks counts as none, so no badge ends in a bare "Cloud-sync mislukt: ".
    return outbox.lastErrorSummary && !outbox.lastErrorSummary->trimmed().isEmpty();
}

} // namespace operational_status_labels_detail

SyncOutboxStatus SyncOutboxStatus::of(const PosShellState& state) {
    return SyncOutboxStatus{state.syncOutboxPendingCount(), state.syncOutboxLastErrorSummary(),
                            state.syncOutboxLastSuccessAt()};
}

StatusBadge OperationalStatusLabels::cloudSyncBadge(const SyncOutboxStatus& outbox, CloudLink link,
                                                    const QDateTime& now, bool servesAsMainRegister) {
    using namespace operational_status_labels_detail;
    // The link goes before the figures: a local business has nowhere to send to, so its pending
    // count must raise no alert.
    if (link == CloudLink::localBusiness)
        return localBusinessBadge(servesAsMainRegister);
    if (link == CloudLink::notInBuild)
        return {true, QStringLiteral("cloud_off"), QStringLiteral("Geen cloud-API in deze build"), false};
    const qint64 pending = outbox.pendingCount;
    // Waiting sales outrank an error text: 3 pending with a success 2 hours ago gives "3
    // verkopen/regels nog niet naar cloud (2 u geleden)", whatever the error says.
    if (pending > 0)
        return {true, QStringLiteral("cloud_upload"),
                QString::number(pending) + QStringLiteral(" verkopen/regels nog niet naar cloud (") +
                    _shortRelative(outbox.lastSuccessAt, now) + QStringLiteral(")"),
                false};
    // An error shows only while no success is known; after one, the age of that success decides.
    if (!outbox.lastSuccessAt && errorSummaryPresent(outbox))
        return {true, QStringLiteral("warning_amber"),
                QStringLiteral("Cloud-sync mislukt: ") + *outbox.lastErrorSummary, false};
    if (!outbox.lastSuccessAt)
        return {
            false, QStringLiteral("cloud_off"),
            QStringLiteral("Nog geen cloud-sync geregistreerd — werk verkopen af en/of controleer internet"),
            false};
    const QDateTime success = *outbox.lastSuccessAt;
    if (secondsSince(success, now) / kBadgeSecondsPerDay > 2)
        return {true, QStringLiteral("cloud_queue"),
                QStringLiteral("Laatste gelukte cloud-sync: ") + shortTimestampLocal(success) +
                    QStringLiteral(" — controleer netwerk bij twijfel"),
                false};
    return {false, QStringLiteral("cloud_done"),
            QStringLiteral("Verkopensync naar cloud: recent OK (") + shortTimestampLocal(success) +
                QStringLiteral(")"),
            true};
}

StatusBadge OperationalStatusLabels::cloudSyncBadge(const PosShellState& state, CloudLink link,
                                                    bool servesAsMainRegister) {
    return cloudSyncBadge(SyncOutboxStatus::of(state), link, QDateTime::currentDateTimeUtc(),
                          servesAsMainRegister);
}

StatusBadge OperationalStatusLabels::cloudSyncBadgeTopBar(const SyncOutboxStatus& outbox,
                                                          const TopBarSyncInputs& lan, CloudLink link,
                                                          const QDateTime& now) {
    using namespace operational_status_labels_detail;
    const qint64 pending = outbox.pendingCount;
    if (lan.joiningMainRegister)
        return {true, QStringLiteral("hub"), QStringLiteral("Hoofdkassa verbinden…"), false};
    // Stands before the offline test: a degraded satellite on a healthy LAN with master data out
    // of sync would otherwise read as offline.
    if (lan.lanHealthy && !lan.masterdataInSync && (lan.satelliteReady || lan.satelliteDegraded))
        return {true, QStringLiteral("sync_problem"), QStringLiteral("Sync incompleet"), false};
    // Degraded counts as offline even on a healthy LAN. The count is added from 1 up: 4 pending
    // gives "Hoofdkassa offline · 4 wachten".
    if (lan.satelliteDegraded || (lan.satelliteReady && !lan.lanHealthy))
        return {true, QStringLiteral("cloud_off"),
                pending < 1 ? QStringLiteral("Hoofdkassa offline")
                            : QStringLiteral("Hoofdkassa offline · ") + QString::number(pending) +
                                  QStringLiteral(" wachten"),
                false};
    if (lan.satelliteReady && pending > 0) {
        // The outbox gets 30 seconds after its last success before waiting events are reported.
        const bool justShipped = outbox.lastSuccessAt && secondsSince(*outbox.lastSuccessAt, now) <= 30;
        // A success 30 seconds old still holds the report back, one of 31 does not; with no
        // success at all the count shows at once.
        if (!justShipped)
            return {true, QStringLiteral("hourglass_top"),
                    QString::number(pending) + QStringLiteral(" nog niet verstuurd"), false};
    }
    // Reached with a healthy LAN and master data in sync. After this return every ready or
    // degraded satellite is handled, so the cloud rules below concern the other registers.
    if (lan.satelliteReady)
        return {false, QStringLiteral("hub"), QStringLiteral("Hoofdkassa verbonden"), true};
    // The main register of a business without a portal says so, as its devices page does.
    if (link == CloudLink::localBusiness)
        return localBusinessBadge(lan.servesAsMainRegister);
    // Only the icon is borrowed, "cloud_off" here and "cloud_upload" for the pending case below;
    // the main-register flag is left out because it matters to a local business alone, which has
    // returned already.
    if (link == CloudLink::notInBuild)
        return {true, cloudSyncBadge(outbox, link, now).icon, QStringLiteral("Geen cloud-API in build"),
                false};
    if (pending > 0)
        return {true, cloudSyncBadge(outbox, link, now).icon,
                QString::number(pending) + QStringLiteral(" in sync-wachtrij"), false};
    if (!outbox.lastSuccessAt && errorSummaryPresent(outbox))
        return {true, QStringLiteral("warning_amber"), QStringLiteral("Sync-probleem"), false};
    // While the outbox has no success, recent portal contact stands in for one. The division drops
    // seconds, so 5 minutes 59 still passes and 6 minutes does not; a time ahead of the clock
    // passes too.
    if (!outbox.lastSuccessAt && lan.portalLastSync &&
        lan.portalLastSync->toUTC().secsTo(now.toUTC()) / 60 <= 5)
        return {false, QStringLiteral("cloud_done"), QStringLiteral("Portal verbonden"), true};
    if (!outbox.lastSuccessAt)
        return {false, QStringLiteral("cloud_off"), QStringLiteral("Nog geen sync"), false};
    // Same limit as the long form, so drawer and top bar turn stale together.
    if (secondsSince(*outbox.lastSuccessAt, now) / kBadgeSecondsPerDay > 2)
        return {true, QStringLiteral("cloud_queue"), QStringLiteral("Sync verouderd"), false};
    return {false, QStringLiteral("cloud_done"), QStringLiteral("Portal-sync OK"), true};
}

StatusBadge OperationalStatusLabels::cloudSyncBadgeTopBar(const PosShellState& state,
                                                          const TopBarSyncInputs& lan, CloudLink link) {
    return cloudSyncBadgeTopBar(SyncOutboxStatus::of(state), lan, link, QDateTime::currentDateTimeUtc());
}

QString OperationalStatusLabels::drawerSyncLine(const SyncOutboxStatus& outbox, CloudLink link,
                                                const QDateTime& now, bool servesAsMainRegister) {
    return cloudSyncBadge(outbox, link, now, servesAsMainRegister).label;
}

QString OperationalStatusLabels::drawerSyncLine(const PosShellState& state, CloudLink link,
                                                bool servesAsMainRegister) {
    return cloudSyncBadge(state, link, servesAsMainRegister).label;
}

QString OperationalStatusLabels::shortTimestampLocal(const QDateTime& time) {
    const QDateTime local = time.toLocalTime();
    const QDate date = local.date();
    const QTime clock = local.time();
    const auto two = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    return two(date.day()) + QStringLiteral("-") + two(date.month()) + QStringLiteral(" ") +
           QString::number(date.year()) + QStringLiteral(" ") + two(clock.hour()) + QStringLiteral(":") +
           two(clock.minute());
}

QString OperationalStatusLabels::_shortRelative(const std::optional<QDateTime>& time, const QDateTime& now) {
    using namespace operational_status_labels_detail;
    if (!time)
        return QStringLiteral("geen succes");
    const qint64 seconds = secondsSince(*time, now);
    const qint64 hours = seconds / 3600;
    // Whole hours decide: 47 hours 59 minutes is still "47 u geleden", 48 hours becomes "2 d
    // geleden", and under one hour the minutes are shown, from 0.
    if (hours > 47)
        return QString::number(hours / 24) + QStringLiteral(" d geleden");
    if (hours >= 1)
        return QString::number(hours) + QStringLiteral(" u geleden");
    return QString::number(seconds / 60) + QStringLiteral(" min geleden");
}

QRgb OperationalStatusLabels::chipBackground(const VenquilThemeData& theme, bool ok, bool alert) {
    const VenquilSemanticColors semantic = VenquilSemanticColors::of(theme);
    // Tested first, so ok wins when a caller sets both.
    if (ok)
        return semantic.successContainer;
    if (alert)
        return semantic.warningContainer;
    return theme.colorScheme.secondaryContainer;
}

CloudLink OperationalStatusLabels::cloudLink(const std::optional<QString>& registerAddress,
                                             bool buildHasAddress, const QString& tenantId) {
    // Only the presence of an address counts, not its text, and it decides even for a local
    // tenant.
    if (registerAddress)
        return CloudLink::portal;
    // The && binds before the ?:, so a local tenant in a build without an address is notInBuild.
    return buildHasAddress && isLocalBusinessTenant(tenantId) ? CloudLink::localBusiness
                                                              : CloudLink::notInBuild;
}

CloudLink OperationalStatusLabels::cloudLinkOf(const PosShellDependencies& dependencies) {
    return cloudLink(dependencies.customerApiBaseUrl,
                     VenquilEnvironment::tryResolveCustomerApiBaseUrl().has_value(), dependencies.tenantId);
}

QString statusBadgeGlyph(const QString& icon) {
    if (icon == QLatin1String("cloud_off"))
        return QStringLiteral("\u2298"); // circled slash
    if (icon == QLatin1String("cloud_upload"))
        return QStringLiteral("\u21E7"); // upward arrow
    if (icon == QLatin1String("warning_amber"))
        return QStringLiteral("\u26A0");
    if (icon == QLatin1String("cloud_queue"))
        return QStringLiteral("\u2601");
    if (icon == QLatin1String("cloud_done"))
        return QStringLiteral("\u2714");
    if (icon == QLatin1String("hub"))
        return QStringLiteral("\u2B22"); // hexagon
    if (icon == QLatin1String("sync_problem"))
        return QStringLiteral("\u21BB");
    if (icon == QLatin1String("hourglass_top"))
        return QStringLiteral("\u231B");
    // An unknown name gives a null string, so a new badge icon needs a branch here to be seen.
    return QString();
}

} // namespace venquil
