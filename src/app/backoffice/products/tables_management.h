#pragma once

// What the back-office tables tab does with the location's floor tables: reads them, writes every change to
// the local table first, then records it for the other registers (master-data authority only) and tells
// the portal without waiting. A change on a register that is not the master-data authority is refused
// before anything is written. A portal push that is not accepted keeps the row in the tab's pending list
// (pos_local_kv); the next visit sends the pending rows again before it pulls, and a pull never replaces a
// pending row nor revives a row deleted here. Event loop only; database work runs in jobs.

#include "app/backoffice/products/tafel_plattegrond.h"
#include "core/json/qt_json.h"
#include "core/portal_sync/pending_tab_pushes.h"
#include "services/portal_sync/portal_direct_requests.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;
class Clock;
class IdSource;
class MasterdataAuthorityGuard;
class MasterdataDistributionService;
class PortalSyncService;
class PosShellSession;
class TablePortalSyncService;
struct PosShellDependencies;

// The snapshot of a "floor_table" change: every field of the table, the optional ones only when set.
Json tafelSnapshot(const TableFoundationEntry& table);
// The snapshot a portal table is stored with (version 0, source "cloud", `nu` as both times, no floor);
// for a table stored here already its floor, creation time and version are kept. Throws
// std::invalid_argument for a value of the wrong type or a missing id.
Json tafelSnapshotUitPortaal(const Json& item, const QString& tenantId, const QString& locationId,
                             const QDateTime& nu, const std::optional<TableFoundationEntry>& bewaard);
// The seats typed in a row: a whole number, else none.
std::optional<qint64> stoelenUitTekst(const QString& text);
// The table as a change made here stores it: version + 1, source local, updated `nu`.
TableFoundationEntry tafelGewijzigd(TableFoundationEntry table, const QDateTime& nu);
// `shown` with the tables at `position` and `position + step` swapped and all renumbered (sort order =
// position, each changed with `nu`); empty when either position lies outside the list.
std::vector<TableFoundationEntry> tafelsVerplaatst(std::vector<TableFoundationEntry> shown, int position,
                                                   int step, const QDateTime& nu);

// Makes the portal service of one push; the mark is called when the portal does not accept it. Null
// without a portal.
using TablePortalFactory = std::function<std::unique_ptr<TablePortalSyncService>(PendingSectionMark mark)>;
// The portal service of a register: over its customer API address with its tenant and location; null for a
// register without a portal. Tests put another in front (before the session is built); the previous one is
// returned.
using TablePortalFactoryMaker = std::function<TablePortalFactory(PosShellDependencies&)>;
TablePortalFactoryMaker setTablePortalFactoryMaker(TablePortalFactoryMaker maker);
TablePortalFactory tablePortalFactoryFor(PosShellDependencies& dependencies);

struct TablesManagementParts {
    AppDatabase* database = nullptr;
    const MasterdataAuthorityGuard* guard = nullptr;
    MasterdataDistributionService* distribution = nullptr; // none: nothing is recorded
    QPointer<PortalSyncService> portalSync;                // none: no section is marked pending
    TablePortalFactory portal;                             // empty: no portal
    QString tenantId;
    QString locationId;
    QString deviceId;
    const Clock* clock = nullptr; // none: the system clock
    IdSource* ids = nullptr;      // none: UUID version 4 texts
};

class TablesManagement : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kAuthorityMessage =
        "Wijzigingen kunnen alleen worden uitgevoerd op de hoofdkassa of in online beheer.";

    explicit TablesManagement(TablesManagementParts parts, QObject* parent = nullptr);

    bool isAuthority() const;
    bool hasPortal() const { return static_cast<bool>(_parts.portal); }
    QDateTime now() const;

    // The undeleted tables of the location, active or not, by sort order then number.
    QCoro::Task<std::vector<TableFoundationEntry>> list();
    // Sends every pending row again (create, update or delete; the plan with all tables) one after the
    // other; an accepted one leaves the list.
    QCoro::Task<void> resendPending();
    // Writes the portal's tables here; false (nothing written) when the portal gave none. Throws when an
    // item cannot be read; the items before it stay written.
    QCoro::Task<bool> pull();

    // The changes; each throws ArticleEditError with kAuthorityMessage on a replica, before writing.
    QCoro::Task<void> create(QString number, QString label, QString seatsText, qint64 sortOrder);
    QCoro::Task<void> update(TableFoundationEntry table);
    QCoro::Task<void> remove(TableFoundationEntry table);
    // The renumbered list (empty when the move is not possible), each row written in list order.
    QCoro::Task<std::vector<TableFoundationEntry>> move(std::vector<TableFoundationEntry> shown, int position,
                                                        int step);
    QCoro::Task<void> savePlan(std::vector<TableFoundationEntry> shown,
                               std::vector<TafelPlekBewerking> plekken);

    // Portal pushes not finished yet.
    int pushesRunning() const { return _pushesRunning; }

Q_SIGNALS:
    void pushesSettled();

private:
    void refuseOnReplica() const;
    void recordHubChange(const TableFoundationEntry& table);
    // What a tracked write recorded: the row's pending record (change -1 without a portal) and whether the
    // row had no record before.
    struct TrackedWrite {
        PendingTabPush recorded;
        bool fresh = false;
    };
    // A job that stores one table and, with a portal, marks it pending in the same transaction.
    QFuture<TrackedWrite> writeTracked(const TableFoundationEntry& table, PendingTabPush::Kind kind);
    using PortalSend = std::function<QCoro::Task<void>(TablePortalSyncService&)>;
    // Sends one push without waiting; accepted, it settles the records in `answers` (each goes only when it
    // still holds the change that was sent), refused, they stay there.
    void startPush(std::vector<PendingTabPush> answers, PortalSend send);
    QCoro::Task<void> pushAndCount(std::vector<PendingTabPush> answers, PortalSend send);
    // True when the portal accepted the push (the records it answers are then settled).
    QCoro::Task<bool> sendTracked(std::vector<PendingTabPush> answers, PortalSend send);

    TablesManagementParts _parts;
    int _pushesRunning = 0;
};

// The session's one TablesManagement over its dependency holder, made on first use and owned by the session.
TablesManagement& tablesManagementOf(PosShellSession& session);

} // namespace venquil
