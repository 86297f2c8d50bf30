#pragma once

// Short Dutch status texts for the register's synchronisation: the cloud-sync badge of the side drawer, the
// combined badge of the sales page's top bar (which also covers the link with the main register), the
// drawer's one-line sync text and the status chip's background. Pure functions of their inputs and the time.

#include <QDateTime>
#include <QString>
#include <QtGui/qrgb.h>

#include <optional>

namespace venquil {

class PosShellState;
struct PosShellDependencies;
struct VenquilThemeData;

// One status: `alert` (needs attention), `ok` (healthy), or neither (neutral). `icon` is the name of an
// outlined icon ("cloud_off", "cloud_upload", "warning_amber", "cloud_queue", "cloud_done", "hub",
// "sync_problem", "hourglass_top").
struct StatusBadge {
    bool alert = false;
    QString icon;
    QString label;
    bool ok = false;

    bool operator==(const StatusBadge&) const = default;
};

// The sync-outbox figures of the session state the badges read.
struct SyncOutboxStatus {
    qint64 pendingCount = 0;
    std::optional<QString> lastErrorSummary;
    std::optional<QDateTime> lastSuccessAt;

    static SyncOutboxStatus of(const PosShellState& state);
};

// The LAN side of the top bar's badge, as the sales page derives it.
struct TopBarSyncInputs {
    bool joiningMainRegister = false;
    bool lanHealthy = false;
    bool masterdataInSync = true;
    bool satelliteDegraded = false;
    bool satelliteReady = false;
    // This register serves the location as its main register (its hub listens).
    bool servesAsMainRegister = false;
    std::optional<QDateTime> portalLastSync;
};

// How the register reaches the portal: not at all in a build without a customer API address, never for a
// business without a portal (a local tenant, such as the demonstration register), else through the portal.
enum class CloudLink { notInBuild, localBusiness, portal };

struct OperationalStatusLabels {
    // The badge of the cloud synchronisation of sales. A main register (`servesAsMainRegister`: its hub
    // listens) of a business without a portal is named as such, as the top bar names it.
    static StatusBadge cloudSyncBadge(const SyncOutboxStatus& outbox, CloudLink link, const QDateTime& now,
                                      bool servesAsMainRegister = false);
    // Over the state, the register's link and the current time.
    static StatusBadge cloudSyncBadge(const PosShellState& state, CloudLink link,
                                      bool servesAsMainRegister = false);

    // The top bar's combined badge.
    static StatusBadge cloudSyncBadgeTopBar(const SyncOutboxStatus& outbox, const TopBarSyncInputs& lan,
                                            CloudLink link, const QDateTime& now);
    static StatusBadge cloudSyncBadgeTopBar(const PosShellState& state, const TopBarSyncInputs& lan,
                                            CloudLink link);

    // The drawer's sync line: the label of cloudSyncBadge.
    static QString drawerSyncLine(const SyncOutboxStatus& outbox, CloudLink link, const QDateTime& now,
                                  bool servesAsMainRegister = false);
    static QString drawerSyncLine(const PosShellState& state, CloudLink link,
                                  bool servesAsMainRegister = false);

    // Local time as "dd-MM yyyy HH:mm".
    static QString shortTimestampLocal(const QDateTime& time);
    // "geen succes" for none; else days (over 47 hours), hours or minutes ago.
    static QString _shortRelative(const std::optional<QDateTime>& time, const QDateTime& now);

    // The status chip's background: the success container when ok, the warning container on alert, else
    // the theme's secondary container.
    static QRgb chipBackground(const VenquilThemeData& theme, bool ok, bool alert);

    // The link of a register with the customer API address it was given (none: no cloud calls) and its
    // tenant: no address counts as a local business when the build has one but the tenant has no portal.
    static CloudLink cloudLink(const std::optional<QString>& registerAddress, bool buildHasAddress,
                               const QString& tenantId);
    // The link of a register's dependency holder in this build.
    static CloudLink cloudLinkOf(const PosShellDependencies& dependencies);
};

// The glyph of the packaged font that stands for a badge icon.
QString statusBadgeGlyph(const QString& icon);

} // namespace venquil
