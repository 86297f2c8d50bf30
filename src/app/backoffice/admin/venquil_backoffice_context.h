#pragma once

// What a back-office page gets from the sales page it is shown in: the register's session, the page's
// floating notice for its snack messages, and the master-data role of the register, followed live. The
// sales page state owns one and hands it to every page through `PosBackofficePage`.
//
// Beside it: the one table of back-office targets that have a page of their own.

#include "core/navigation/venquil_navigation_target.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <utility>

namespace venquil {

class PosShellSession;
class VenquilNetworkProviders;

// The page file of a back-office target in the Venquil.Backoffice module; none for the till and for
// "Ondersteuning" (the support module's page).
std::optional<QString> venquilBackofficePageFile(VenquilNavigationTarget target);

class VenquilBackofficeContext : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the sales page")
    Q_MOC_INCLUDE("app/pos_shell/session/pos_shell_session.h")

    // Replica on an extra register, else authority (also while the LAN settings are not loaded).
    Q_PROPERTY(bool masterdataReplica READ masterdataReplica NOTIFY masterdataAuthorityChanged)
    Q_PROPERTY(QString replicaText READ replicaText CONSTANT)

public:
    // Shows a snack message: text, duration in ms, look ("default", "error", "warning").
    using SnackSink = std::function<void(const QString& text, int durationMs, const QString& kind)>;
    // Opens a navigation target by its value name ("kassa", "artikelen").
    using NavigateSink = std::function<void(const QString& target)>;
    // Opens the sales page's print-buffer sheet (after its refresh).
    using PrintBufferSink = std::function<void()>;
    // Asked before the shown page is left: true when the page keeps the operator (it asks about unsaved
    // changes first and runs `proceed` once the operator chose to go on).
    using LeaveGuard = std::function<bool(std::function<void()> proceed)>;
    // Opens the page "Netwerk instellen" on the sales page, which outlives the back-office page that asks.
    using NetworkSetupSink = std::function<void()>;

    // `session` may be null (a page without a register shows nothing of it); it must outlive the context.
    VenquilBackofficeContext(PosShellSession* session, SnackSink snack, NavigateSink navigate = {},
                             QObject* parent = nullptr, PrintBufferSink printBuffer = {});

    PosShellSession* session() const;
    // The LAN values of the register; null without a session.
    VenquilNetworkProviders* networkProviders() const;

    RuntimeMasterdataAuthority masterdataAuthority() const;
    bool masterdataReplica() const { return masterdataAuthority() == RuntimeMasterdataAuthority::replica; }
    // The replica notice: the read-only message of the master-data guard.
    QString replicaText() const { return MasterdataReadOnlyError::fixedMessage(); }

    // The guard of the shown page; it ends with `owner` (none: no guard).
    void setLeaveGuard(QObject* owner, LeaveGuard guard);
    // True when the shown page holds the operator; `proceed` then runs when they go on.
    bool holdLeave(std::function<void()> proceed) const;

    // The sales page hosts "Netwerk instellen" (set by the page that owns the context); without it a page
    // opens a wizard of its own.
    void setNetworkSetup(NetworkSetupSink open) { _networkSetup = std::move(open); }
    bool opensNetworkSetup() const { return bool(_networkSetup); }
    void openNetworkSetup();

    Q_INVOKABLE void showSnack(const QString& text, int durationMs = 4000,
                               const QString& kind = QStringLiteral("default"));
    Q_INVOKABLE void navigate(const QString& target);
    Q_INVOKABLE void openPrintBuffer();
    // The page of a target by its value name ("schermIndeling"), as a URL in this module; empty for none.
    Q_INVOKABLE QUrl pageUrl(const QString& target) const;

Q_SIGNALS:
    void masterdataAuthorityChanged();

private:
    QPointer<PosShellSession> _session;
    SnackSink _snack;
    NavigateSink _navigate;
    PrintBufferSink _printBuffer;
    NetworkSetupSink _networkSetup;
    QPointer<QObject> _leaveOwner;
    LeaveGuard _leaveGuard;
    RuntimeMasterdataAuthority _lastAuthority = RuntimeMasterdataAuthority::authority;
};

} // namespace venquil
