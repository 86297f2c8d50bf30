// Table takeover between registers: claiming, adopting and unpacking another register's bills, marking a
// table as taken over elsewhere (keeping here what the other register lacks), republishing this register's
// tables, releasing claims left from an earlier run, and the support tools' release of a stuck empty table.

#include "app/pos_shell/pos_shell_controller.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/pos_shell_error_text.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/tables/table_order_snapshot.h"
#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/commands/runtime_command_handler.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/domain/money/euro_bedragen.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/hub/lan_hub_resource_lock_gate.h"
#include "core/hub/tafel_overname_codec.h"
#include "core/json/qt_json.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/orders/floor_table_repository.h"
#include "core/repositories/orders/open_table_state_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_lock_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/repositories/orders/remote_order_snapshot_repository.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/sales/tables/hub_resource_lock_gate.h"
#include "core/use_cases/sales/tables/suspend_table_commands.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/runtime/task_outcome.h"

#include <QPointer>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace venquil {

namespace pos_shell_controller_takeover_detail {

// The texts for both sides of a takeover and for the support release. _neemTafelbonnenOver claims,
// adopts, unpacks, owns and settles in that order, and answers with one of the refusal texts when
// a step ends it. On the losing side markTafelOvergenomen starts its notice with the first text
// and adds one of the two about kept lines when work stayed here. The database work of both runs
// in jobs that get their input as values, while the screen state is changed only after a job has
// come back.
constexpr const char* kOvergenomenDoorAnder = "Deze tafel is overgenomen door een andere kassa.";
constexpr const char* kBewaardOpNieuweRekening =
    "Regels die daar ontbraken staan hier op een nieuwe rekening.";
constexpr const char* kBewaardAlsGeparkeerd =
    "Regels die daar ontbraken staan hier bij de geparkeerde bonnen.";
constexpr const char* kAdoptieMislukt =
    "Deze tafel kon niet worden overgenomen. Probeer het opnieuw, of werk "
    "verder op de kassa waar de bon openstaat.";
constexpr const char* kTafelOnbekend =
    "Deze tafel is hier niet bekend. Ververs de artikelen en instellingen en probeer het opnieuw.";
constexpr const char* kTeOudeBonnen = "Deze tafel is aangeslagen vóór de laatste update en kan hier nog niet "
                                      "worden overgenomen. Werk hem af op "
                                      "de kassa waar hij openstaat, of open hem daar even opnieuw.";
constexpr const char* kNietVanDezeKassa = "Deze tafel hoort niet bij deze kassa.";

// Reads one text field without throwing on odd input: a snapshot that is no object, a missing key
// and a value of another type all give nothing. An empty text is returned as it is, so callers
// that need an id test for empty themselves.
std::optional<QString> takeoverText(const Json& snapshot, const char* key) {
    if (!snapshot.is_object())
        return std::nullopt;
    const auto it = snapshot.find(key);
    if (it == snapshot.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

Json takeoverIdList(const QStringList& ids) {
    Json list = Json::array();
    for (const QString& id : ids)
        list.push_back(id);
    return list;
}

// The snapshots of the table in this location; snapshots of another location never leave the filter.
std::vector<Json> snapshotsOfTable(const std::vector<Json>& snapshots, const QString& tableId,
                                   const QString& locationId) {
    std::vector<Json> selected;
    // A snapshot without a tableId or locationId has nothing to compare and drops out, just like
    // one with another value.
    for (const Json& snapshot : snapshots)
        if (takeoverText(snapshot, "tableId") == tableId &&
            takeoverText(snapshot, "locationId") == locationId)
            selected.push_back(snapshot);
    return selected;
}

// The table as this register knows it, only when it belongs to this register's tenant and location.
std::optional<TableFoundationEntry> tableOfThisRegister(AppDatabase& database, const QString& tableId,
                                                        const QString& tenantId, const QString& locationId) {
    std::optional<TableFoundationEntry> table = TableRepository(database).findById(tableId);
    // A deleted table counts as unknown, and so does a table of another tenant or location.
    // Callers therefore need only one test before they write anything for the table.
    if (!table || table->deletedAt || table->tenantId != tenantId || table->locationId != locationId)
        return std::nullopt;
    return table;
}

// The claim at the main register, from inside a register database job; a transport failure is the main
// register being unreachable.
std::optional<ValidationIssue> claimTableForTakeover(HubResourceLockGate& gate,
                                                     const std::optional<QString>& userId,
                                                     const QString& tableId) {
    // No issue means the claim is held. An exception becomes an issue too, so the caller has one
    // refusal path for a table held elsewhere and for a main register that cannot be reached.
    try {
        return gate.acquireTable(userId, tableId);
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[PosShellController] tafel %1 claimen mislukt: %2")
                 .arg(tableId, QString::fromUtf8(error.what())));
        return ValidationIssue{QStringLiteral("network.hub_unavailable"),
                               LanHubResourceLockGate::kHubUnavailableText()};
    }
}

// Gives the claim up, from inside a register database job; false when the release ended in an error.
bool releaseTableClaim(HubResourceLockGate& gate, const QString& tableId) {
    // The exception stops here, so one failed release neither ends the job nor keeps a loop from
    // trying the next table.
    try {
        gate.releaseTable(tableId);
        return true;
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[PosShellController] tafelclaim %1 vrijgeven mislukt: %2")
                 .arg(tableId, QString::fromUtf8(error.what())));
        return false;
    }
}

// What unpacking the adopted snapshots gave.
struct UitgepakteBonnen {
    // Stays false when the table is not of this register; the other fields are then empty and
    // nothing was unpacked.
    bool tafelBekend = false;
    QString tenantId;
    QString locationId;
    // Orders that were unpacked and are open here afterwards; only these are owned and put on the
    // table.
    QStringList genomen;
    // Orders that were unpacked but are missing or no longer open here. They are kept apart from
    // snapshots that could not be unpacked, which end up in neither list.
    QStringList verouderd;
};

// Unpacks first and judges afterwards, because the status that counts is the one in this
// register's database after unpacking. Snapshots A, B and C with B already closed here give
// genomen A, C and verouderd B.
UitgepakteBonnen unpackAdoptedSnapshots(AppDatabase& database, const std::vector<Json>& snapshots,
                                        const QString& tableId, const QString& tenantId,
                                        const QString& locationId, const Clock& clock) {
    UitgepakteBonnen result;
    const std::optional<TableFoundationEntry> table =
        tableOfThisRegister(database, tableId, tenantId, locationId);
    // Checked before the first snapshot is unpacked, so no order is written for a table this
    // register does not know.
    if (!table)
        return result;
    result.tafelBekend = true;
    result.tenantId = table->tenantId;
    result.locationId = table->locationId;
    for (const Json& snapshot : snapshots) {
        // A failure here ends the takeover; the claim then lapses at the main register.
        if (!TafelOvernameCodec::pakUit(snapshot, database, table->locationId, table->tenantId, clock))
            continue;
        const std::optional<QString> orderId =
            takeoverText(snapshot.value("foundation", Json::object()), "id");
        // Two snapshots of the same order lead to one entry, which keeps the table's list of
        // active orders free of duplicates.
        if (orderId && !result.genomen.contains(*orderId))
            result.genomen.append(*orderId);
    }
    OrderFoundationRepository orders(database);
    // Walks over a copy, because the loop removes entries from genomen itself.
    for (const QString& orderId : QStringList(result.genomen)) {
        const std::optional<OrderFoundationEntry> order = orders.findById(orderId);
        if (!order || order->status != QLatin1String("open")) {
            result.genomen.removeAll(orderId);
            result.verouderd.append(orderId);
        }
    }
    return result;
}

// Inside a register database job: the signed-in user owns the orders; one failing order does not stop the
// others.
void takeOwnership(AppDatabase& database, const QStringList& orderIds, const QString& userId,
                   const QDateTime& now) {
    // Writes only orders that change owner. An order the user already owns keeps its version and
    // its time, so repeating the step changes nothing.
    OrderFoundationRepository orders(database);
    for (const QString& orderId : orderIds) {
        try {
            std::optional<OrderFoundationEntry> order = orders.findById(orderId);
            if (!order || order->ownerUserId == userId)
                continue;
            order->ownerUserId = userId;
            order->version += 1;
            order->updatedAt = now;
            orders.update(*order);
        } catch (const std::exception& error) {
            vlog(QStringLiteral("[PosShellController] eigenaar van order %1 niet gezet: %2")
                     .arg(orderId, QString::fromUtf8(error.what())));
        }
    }
}

// Inside a register database job: appends the audit event; a failure is only logged.
void writeTakeoverAudit(AppDatabase& database, const AuditEvent& event) {
    try {
        AuditRepository(database).append(event);
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[PosShellController] audit %1 niet geschreven: %2")
                 .arg(event.type, QString::fromUtf8(error.what())));
    }
}

// Takes the id and the time as arguments, because the event is built on the controller's side and
// only appended inside the database job.
AuditEvent takeoverAuditEvent(const QString& id, const QDateTime& now, const std::optional<QString>& actor,
                              const QStringList& orderIds, const QString& tableId, const QString& deviceId) {
    AuditEvent event;
    event.id = id;
    event.type = QStringLiteral("table.order_adopted");
    event.occurredAt = now;
    event.actorId = actor;
    event.payload = Json{{"entityType", "table"},
                         {"entityId", tableId},
                         {"orderIds", takeoverIdList(orderIds)},
                         {"deviceId", deviceId}};
    return event;
}

// Steps after the owner change: no local edit lock is left on the taken orders, the table's open state
// lists exactly them, and the takeover is audited.
void settleTakenTable(AppDatabase& database, const QString& tableId, const QString& tenantId,
                      const QString& locationId, const QStringList& orderIds, const QDateTime& now,
                      const AuditEvent& audit) {
    OrderLockRepository locks(database);
    RemoteOrderSnapshotRepository copies(database);
    for (const QString& orderId : orderIds) {
        // The try sits inside the loop, so an order whose lock or copy cannot be cleaned up does
        // not keep the rest from being cleaned up.
        try {
            locks.releaseAllForOrder(orderId, QString::fromLatin1(OrderLockRepository::kActiveEdit), now);
            // The order is this register's own now; the other register's old copy of it must not later pass
            // for what a next adopter holds.
            copies.removeSnapshot(orderId);
        } catch (const std::exception& error) {
            vlog(QStringLiteral("[PosShellController] locks of kopie van order %1 niet opgeruimd: %2")
                     .arg(orderId, QString::fromUtf8(error.what())));
        }
    }
    // Stands outside the try on purpose of order: a failure here reaches the caller, since without
    // this state the table would not be occupied by the taken orders. The list is replaced, not
    // extended, so earlier order ids of the table disappear from it.
    OpenTableStateRepository(database).upsert(
        OpenTableStateEntry{tableId, tenantId, locationId, QStringLiteral("occupied"), orderIds, now, now});
    // Written last, after the state is stored, and its failure is only logged; a missing audit
    // line does not turn a finished takeover into a failed one.
    writeTakeoverAudit(database, audit);
}

// ---- Marking a table as taken over elsewhere ----

// A snapshot of an order as this register can read it: from another register (the adopted version) or
// this register's own last publication.
struct GedeeldeVersie {
    // True for a version that came from another register. knownElsewhere lets such a version go
    // before this register's own last push.
    bool vanAndereKassa = false;
    // The keys of the lines and payments in the snapshot, in the form that
    // tableOrderSnapshotLineKey and tableOrderSnapshotPaymentKey give.
    QSet<QString> ids;
};

// Order id → the shared version of the snapshots given; `ownSourceIsMain`: a snapshot without
// "sourceDeviceId" is this register's own (true on the main register, where the hub stores its own so).
QHash<QString, GedeeldeVersie> sharedVersions(const std::vector<Json>& snapshots, const QString& deviceId,
                                              bool ownSourceIsMain) {
    QHash<QString, GedeeldeVersie> versions;
    for (const Json& snapshot : snapshots) {
        const std::optional<QString> orderId = takeoverText(snapshot, "orderId");
        if (!orderId || orderId->isEmpty())
            continue;
        const std::optional<QString> source = takeoverText(snapshot, "sourceDeviceId");
        // A named source is compared with this register's id; without one the caller's flag
        // decides. The same snapshot without a source is thus an own one on the main register
        // (true) and a foreign one on an extra register (false).
        const bool own = source ? *source == deviceId : ownSourceIsMain;
        // A later snapshot of the same order replaces an earlier one, so the order of the input
        // matters when an order occurs twice.
        versions.insert(*orderId, GedeeldeVersie{!own, tableOrderSnapshotIds(snapshot)});
    }
    return versions;
}

// The input of the marking job, gathered on the controller before the job starts. The job gets a
// copy, so a later change of user, location or published versions does not reach a marking that is
// already waiting or running.
struct MarkeerInvoer {
    QStringList orderIds;
    QString tableId;
    QString tenantId;
    QString locationId;
    QString deviceId;
    QDateTime now;
    std::optional<QString> actorUserId;
    // Present on the main register: the versions in its hub store. Else the local copy is read.
    std::optional<QHash<QString, GedeeldeVersie>> hubVersions;
    // Per order the keys of what this register last published. An order without an entry is no
    // error; knownElsewhere then looks further.
    QHash<QString, QSet<QString>> laatstGepubliceerd;
};

// What the marking did, for the caller to show and to publish. keptParked only has a meaning when
// keptOrderId is set.
struct MarkeerUitkomst {
    // True when an order was marked or the table state was written or deleted; the caller
    // refreshes the tables and parked orders only then.
    bool changed = false;
    QStringList marked;
    std::optional<QString> keptOrderId;
    bool keptParked = false;
};

// A payment that belongs to a sale is settled there and is not moved. Of the rest only failed and
// cancelled are excluded, so any other status, also an unfamiliar one, counts as live and is kept
// rather than dropped.
bool isLivePayment(const PaymentAttemptEntry& payment) {
    return !payment.saleId && payment.status != QLatin1String("failed") &&
           payment.status != QLatin1String("cancelled");
}

// What the other register is known to hold of the order: its adopted version, else what this register
// last had accepted, else its own copy as the main register last relayed it; none when nothing is known.
std::optional<QSet<QString>> knownElsewhere(const QString& orderId,
                                            const QHash<QString, GedeeldeVersie>& shared,
                                            const QHash<QString, QSet<QString>>& lastPushed) {
    // The version of another register goes first because it shows what that register really holds.
    // If the last push contained L1 and L2 but the foreign version only L1, then L2 counts as
    // missing there and is kept here.
    const auto version = shared.constFind(orderId);
    if (version != shared.constEnd() && version->vanAndereKassa)
        return version->ids;
    const auto pushed = lastPushed.constFind(orderId);
    if (pushed != lastPushed.constEnd())
        return *pushed;
    // Only an own version can still be left at this point, since a foreign one was returned above.
    if (version != shared.constEnd())
        return version->ids;
    // With nothing known, every line and live payment of the order is treated as missing elsewhere
    // and kept here.
    return std::nullopt;
}

// Moves the kept lines and payments onto a new order here: a new bill of the table when the table is
// still this register's, else a parked order. Lines get new ids (their originals leave the transferred
// order), payments keep theirs. The new order's id.
QString keepMissingWork(AppDatabase& database, IdSource& ids, const OrderFoundationEntry& templateOrder,
                        const std::vector<OrderLineEntry>& keptLines,
                        const std::vector<PaymentAttemptEntry>& keptPayments, bool onTable, qint64 billNumber,
                        const MarkeerInvoer& in) {
    // Starts as a copy of the first order that had missing work, so fields not reset below carry
    // over from it. Work of several orders can land in this one new order.
    OrderFoundationEntry kept = templateOrder;
    kept.id = ids.newId();
    kept.status = onTable ? QStringLiteral("open") : QStringLiteral("parked");
    if (onTable) {
        kept.tableId = in.tableId;
        kept.tableBillNumber = billNumber;
    } else {
        // Without a table of this register the work becomes a parked direct sale; table and bill
        // number are cleared because there is no table it could be opened from.
        kept.orderType = QStringLiteral("direct_sale");
        kept.tableId = std::nullopt;
        kept.tableBillNumber = std::nullopt;
    }
    // Number, print time and invoice number belong to the original order. Copying them would make
    // the new order pass for a bill that was already printed or numbered.
    kept.orderNumber = std::nullopt;
    kept.billPrintedAt = std::nullopt;
    kept.invoiceNumber = std::nullopt;
    kept.version = 1;
    kept.createdAt = in.now;
    kept.updatedAt = in.now;
    kept.deletedAt = std::nullopt;
    // The owner of the copied order stays; the signed-in user only fills an empty owner.
    if (!kept.ownerUserId && in.actorUserId)
        kept.ownerUserId = in.actorUserId;
    // The order is created before its lines and payments, which refer to it by its new id.
    OrderFoundationRepository(database).create(kept);

    OrderLineRepository lines(database);
    QHash<QString, QString> newLineIds;
    // A separate first pass gives every line its new id, so that an option can find its product
    // line's new id even when it comes earlier in the list than that line.
    for (const OrderLineEntry& line : keptLines)
        newLineIds.insert(line.id, ids.newId());
    for (const OrderLineEntry& line : keptLines) {
        OrderLineEntry copy = line;
        copy.id = newLineIds.value(line.id);
        copy.orderId = kept.id;
        // An option whose product line stayed with the other register stands on its own here.
        copy.parentOrderLineId = line.parentOrderLineId && newLineIds.contains(*line.parentOrderLineId)
                                     ? std::optional<QString>(newLineIds.value(*line.parentOrderLineId))
                                     : std::nullopt;
        copy.version = 1;
        copy.updatedAt = in.now;
        lines.create(copy);
        // The original is closed only after its copy exists. Line L3 of order A becomes, say, L9
        // of the new order, and L3 itself is then deleted from A, so the same item is not counted
        // in two orders.
        OrderLineEntry original = line;
        original.version += 1;
        original.updatedAt = in.now;
        original.deletedAt = in.now;
        lines.softDelete(original);
    }
    PaymentAttemptRepository payments(database);
    for (PaymentAttemptEntry payment : keptPayments) {
        // The payment itself moves and is not copied, so its id stays the same and the amount
        // exists once. Its old order no longer lists it afterwards.
        payment.orderId = kept.id;
        payment.updatedAt = in.now;
        payments.update(payment);
    }
    return kept.id;
}

MarkeerUitkomst markTakenOverOrders(AppDatabase& database, IdSource& ids, const MarkeerInvoer& in) {
    // Marking, keeping, the audit event and the table state run in one transaction. They belong
    // together: an order marked as transferred while its missing lines were not yet kept would
    // lose those lines from sight.
    return database.connection().transaction([&] {
        MarkeerUitkomst result;
        // A present but empty set of hub versions is used as it is and does not fall back to the
        // local copies; knownElsewhere then goes on to the last push.
        const QHash<QString, GedeeldeVersie> shared =
            in.hubVersions
                ? *in.hubVersions
                : sharedVersions(RemoteOrderSnapshotRepository(database).listTableOrders(in.locationId),
                                 in.deviceId, false);
        OrderFoundationRepository orders(database);
        OrderLineRepository lineRepository(database);
        PaymentAttemptRepository paymentRepository(database);
        std::vector<OrderLineEntry> keptLines;
        std::vector<PaymentAttemptEntry> keptPayments;
        std::optional<OrderFoundationEntry> templateOrder;
        qint64 highestBill = 0;
        for (const QString& orderId : in.orderIds) {
            // An id given twice is handled once; a second pass would collect its lines again and
            // copy them double.
            if (result.marked.contains(orderId))
                continue;
            std::optional<OrderFoundationEntry> order = orders.findById(orderId);
            // An order that moved to another table, tenant or location since the push is left
            // untouched.
            if (!order || order->tenantId != in.tenantId || order->locationId != in.locationId ||
                order->tableId != in.tableId)
                continue;
            // Closed and already transferred orders are passed over, so a repeated marking does
            // not raise their version or keep their lines a second time.
            if (order->status != QLatin1String("open") && order->status != QLatin1String("parked"))
                continue;
            // Remembers the highest bill number for the new bill, where an order without a number
            // counts as 1. Bills 1 and 3 that leave and bill 2 that stays give 3, so kept work
            // becomes bill 4.
            highestBill = std::max(highestBill, order->tableBillNumber.value_or(1));
            const std::optional<QSet<QString>> known = knownElsewhere(orderId, shared, in.laatstGepubliceerd);
            bool keptHere = false;
            for (const OrderLineEntry& line : lineRepository.listAllByOrder(orderId)) {
                // Known elsewhere means it travelled along. With L1 and L2 known and L1, L2 and L3
                // here, only L3 is kept.
                if (known && known->contains(tableOrderSnapshotLineKey(line.id)))
                    continue;
                keptLines.push_back(line);
                keptHere = true;
            }
            for (const PaymentAttemptEntry& payment : paymentRepository.listByOrderId(orderId)) {
                // Payments that are not live stay with the transferred order, even when the other
                // register does not know them.
                if (!isLivePayment(payment) ||
                    (known && known->contains(tableOrderSnapshotPaymentKey(payment.id))))
                    continue;
                keptPayments.push_back(payment);
                keptHere = true;
            }
            // Only an order that really had something to keep can be the template, and only the
            // first of them. If A is complete elsewhere and B and C each miss a line, B is the
            // template and both lines go to one new order.
            if (keptHere && !templateOrder)
                templateOrder = order;
            // The status changes only after the lines and payments were compared. The kept lines
            // still hang on this order here; keepMissingWork moves them after the loop.
            order->status = QStringLiteral("transferred");
            order->version += 1;
            order->updatedAt = in.now;
            orders.update(*order);
            result.marked.append(orderId);
            result.changed = true;
        }

        OpenTableStateRepository states(database);
        std::optional<OpenTableStateEntry> state = states.findByTableId(in.tableId);
        // Bills of this table that the other register did not take stay here with the table.
        QStringList remaining;
        if (state) {
            for (const QString& orderId : state->activeOrderIds) {
                if (result.marked.contains(orderId))
                    continue;
                const std::optional<OrderFoundationEntry> order = orders.findById(orderId);
                // An id in the state counts as remaining only while its order is open and still on
                // this table, so stale ids are dropped from the list as a side effect.
                if (order && order->status == QLatin1String("open") && order->tableId == in.tableId) {
                    remaining.append(orderId);
                    highestBill = std::max(highestBill, order->tableBillNumber.value_or(1));
                }
            }
        }
        // Decides where kept work goes: to a new bill when the table is still valid here,
        // otherwise to the parked orders.
        const bool onTable =
            tableOfThisRegister(database, in.tableId, in.tenantId, in.locationId).has_value();
        // Filled exactly when at least one line or payment was kept, so no empty order is created
        // after a complete takeover.
        if (templateOrder) {
            result.keptOrderId = keepMissingWork(database, ids, *templateOrder, keptLines, keptPayments,
                                                 onTable, highestBill + 1, in);
            result.keptParked = !onTable;
            // Only a bill on the table joins the table's active orders; a parked order must not
            // keep the table occupied.
            if (onTable)
                remaining.append(*result.keptOrderId);
            QStringList lineIds;
            for (const OrderLineEntry& line : keptLines)
                lineIds.append(line.id);
            QStringList paymentIds;
            for (const PaymentAttemptEntry& payment : keptPayments)
                paymentIds.append(payment.id);
            AuditEvent event;
            event.id = ids.newId();
            event.type = QStringLiteral("table.takeover_kept_local");
            event.occurredAt = in.now;
            event.actorId = in.actorUserId;
            event.payload = Json{{"entityType", "table"},
                                 {"entityId", in.tableId},
                                 {"orderIds", takeoverIdList(result.marked)},
                                 {"keptOrderId", *result.keptOrderId},
                                 {"parked", !onTable},
                                 {"lineIds", takeoverIdList(lineIds)},
                                 {"paymentIds", takeoverIdList(paymentIds)},
                                 {"deviceId", in.deviceId}};
            // Not caught, unlike writeTakeoverAudit: an append that fails also fails the marking,
            // so lines are not moved to another order without a trace.
            AuditRepository(database).append(event);
        }
        // No bill is left, so the row goes and the table is no longer occupied here. This also
        // happens when no order was marked but the state held only stale ids.
        if (state && remaining.isEmpty()) {
            states.deleteByTableId(in.tableId);
            // Writes only when the list differs, order included. State A, B with A marked and one
            // line kept in new order K gives B, K and is stored; with neither a state nor a
            // remaining bill nothing is written.
            result.changed = true;
        } else if (!remaining.isEmpty() && (!state || remaining != state->activeOrderIds)) {
            // A table without a state gets a new occupied one for the kept bill; an existing state
            // keeps its other fields, and just the list and the time are replaced.
            OpenTableStateEntry next =
                state
                    ? *state
                    : OpenTableStateEntry{in.tableId, in.tenantId, in.locationId, QStringLiteral("occupied"),
                                          {},         in.now,      in.now};
            next.activeOrderIds = remaining;
            next.updatedAt = in.now;
            states.upsert(next);
            result.changed = true;
        }
        return result;
    });
}

// ---- Release of a stuck empty table ----

struct LegeTafelVrijgegeven {
    // When set, the release was refused and the other fields hold their defaults.
    std::optional<QString> refusal;
    QStringList orderIds;
    qint64 vervallenCents = 0;
    qint64 blokkerendCents = 0;
};

// Adds a sentence only for an amount above zero. With 1250 lapsed and 0 blocking cents the message
// has the opening and the cash sentence; the warning about card or running payments is left out.
QString releaseMessage(const LegeTafelVrijgegeven& released) {
    QStringList parts{QStringLiteral("Tafel vrijgegeven.")};
    if (released.vervallenCents > 0)
        parts.append(formatteerEuroUitCenten(released.vervallenCents) +
                     QStringLiteral(" contant zonder verkoop is vervallen (stond niet in lade of omzet)."));
    if (released.blokkerendCents > 0)
        parts.append(
            QStringLiteral("Let op: ") + formatteerEuroUitCenten(released.blokkerendCents) +
            QStringLiteral(" pin of lopende betaling zonder verkoop. Betaal dat terug via het pinportaal."));
    return parts.join(QLatin1Char(' '));
}

} // namespace pos_shell_controller_takeover_detail

// Takes over the bills another register left on this table. The result has three forms: the
// default one when there is nothing to take, a text with false when the takeover was refused or
// failed, and no text with true when the bills are now here. Until the claim succeeds nothing is
// changed; from then on the endings without a taken table give the claim back first, while an
// unpacking error leaves it to lapse.
QCoro::Task<PosTafelOvername> PosShellController::_neemTafelbonnenOver(QString tableIdArgument) {
    using namespace pos_shell_controller_takeover_detail;
    const QString tableId = tableIdArgument;
    const std::shared_ptr<HubResourceLockGate> gate =
        _readers.hubResourceLockGate ? _readers.hubResourceLockGate() : nullptr;
    const TableOrderOperationContext context =
        _readers.tableOperationContext ? _readers.tableOperationContext() : TableOrderOperationContext{};
    // Takeover needs a main register that guards the tables. Without a gate or in another mode the
    // caller goes on as if there were nothing to take over.
    if (!gate || context.mode != SharedOrderCoordinationMode::hubValidated)
        co_return PosTafelOvername{};

    const std::optional<HubStoreAccess> hub =
        _readers.hubStateStore ? _readers.hubStateStore() : std::nullopt;
    // Chooses the route for both the listing and the adoption: straight to the hub store on the
    // main register, through the local copies and the HTTP client elsewhere.
    const bool onMainRegister = hub && hub->database && hub->store;
    const std::shared_ptr<VenquilHubHttpClient> client =
        _readers.hubHttpClient ? _readers.hubHttpClient() : nullptr;
    const QString tenantId = _effectiveTenantId();
    const QString locationId = _effectiveLocationId();
    const QString deviceId = _deps.deviceId;
    const std::optional<QString> userId = _actorUserId();
    const QPointer<PosShellController> self(this);

    // 2. Is there anything of this table to take over?
    auto listing = onMainRegister ? hub->database->run([store = hub->store](HubDatabase&) {
        return store->listTableOrderSnapshots();
    })
                                  : _deps.database.run([locationId](AppDatabase& d) {
                                        return RemoteOrderSnapshotRepository(d).listTableOrders(locationId);
                                    });
    // Not wrapped in asOutcome, so an error in reading goes to the caller; at this point no claim
    // is held that would need releasing.
    const std::vector<Json> known = co_await guard(this, listing);
    // Looks before claiming, so opening an ordinary table costs no claim and no request for
    // adoption.
    if (!self || snapshotsOfTable(known, tableId, locationId).empty())
        co_return PosTafelOvername{};

    // 3. Claim the table at the main register.
    auto claiming = _deps.database.run(
        [gate, userId, tableId](AppDatabase&) { return claimTableForTakeover(*gate, userId, tableId); });
    const std::optional<ValidationIssue> refusal = co_await guard(this, claiming);
    if (!self)
        co_return PosTafelOvername{};
    // The claim was not obtained, so there is nothing to release and the gate's own text goes to
    // the user.
    if (refusal)
        co_return PosTafelOvername{refusal->message, false};
    // Runs the release as a job of the register database, as the claim did. It holds the gate
    // itself, so the gate lives until the job is done.
    const auto release = [this, gate, tableId]() -> QFuture<bool> {
        return _deps.database.run(
            [gate, tableId](AppDatabase&) { return releaseTableClaim(*gate, tableId); });
    };

    // 4. Adopt the bills.
    std::optional<std::vector<Json>> adopted;
    if (onMainRegister) {
        auto adopting = asOutcome(hub->database->run([store = hub->store, deviceId, tableId](HubDatabase&) {
            return store->adoptTableOrders(deviceId, tableId);
        }));
        const auto answer = co_await guard(this, adopting);
        // The second part of the answer is the refusal. A refusal and an error both leave adopted
        // empty and so lead to the same text below.
        if (answer && !answer->second)
            adopted = answer->first;
    } else if (client) {
        // Without a hub store and without a client neither branch runs; adopted then stays empty
        // and the claim is given back as after a failure.
        auto adopting = client->adoptTableOrders(tableId);
        adopted = co_await guard(this, adopting);
    }
    if (!self)
        co_return PosTafelOvername{};
    // An empty value means that adoption failed, while an empty list means it succeeded without
    // bills; only the first gives the user an error text.
    if (!adopted) {
        auto releasing = release();
        co_await guard(this, releasing);
        co_return PosTafelOvername{QString::fromUtf8(kAdoptieMislukt), false};
    }
    // Only bills of this location are unpacked here.
    const std::vector<Json> ofThisLocation = snapshotsOfTable(*adopted, tableId, locationId);
    // Nothing of this location came along, for instance because the bills were gone between the
    // listing and the adoption. That is no error, so the claim is released without a text.
    if (ofThisLocation.empty()) {
        auto releasing = release();
        co_await guard(this, releasing);
        co_return PosTafelOvername{};
    }

    // 7.-9. Unpack them here and check what is still open.
    const Clock& clock = _clock;
    auto unpacking =
        _deps.database.run([ofThisLocation, tableId, tenantId, locationId, &clock](AppDatabase& d) {
            return unpackAdoptedSnapshots(d, ofThisLocation, tableId, tenantId, locationId, clock);
        });
    const UitgepakteBonnen unpacked = co_await guard(this, unpacking);
    if (!self)
        co_return PosTafelOvername{};
    // The table is missing, deleted or of another location here. Nothing was unpacked, so the
    // claim can go back.
    if (!unpacked.tafelBekend) {
        auto releasing = release();
        co_await guard(this, releasing);
        co_return PosTafelOvername{QString::fromUtf8(kTafelOnbekend), false};
    }
    for (const QString& orderId : unpacked.verouderd) {
        // Nobody waits for the removal; it never throws.
        [[maybe_unused]] auto removing = _removeOrderSnapshot(orderId);
    }

    // 10. Decide.
    if (unpacked.genomen.isEmpty()) {
        auto releasing = release();
        co_await guard(this, releasing);
        // Both lists empty means that no snapshot could be unpacked, which the user must hear. If
        // there are outdated orders, the bills were simply no longer open here and the table can
        // be used without a message.
        if (unpacked.verouderd.isEmpty())
            co_return PosTafelOvername{QString::fromUtf8(kTeOudeBonnen), false};
        co_return PosTafelOvername{};
    }

    // 11.-14. Own them, free their local locks, occupy the table here and audit.
    auto owning = _neemEigenaarschapTafelbonnenOver(unpacked.genomen);
    // Setting the owner logs its own failure and does not throw for it, so the bills are still
    // settled on the table below.
    co_await guard(this, owning);
    if (!self)
        co_return PosTafelOvername{};
    const QDateTime now = _now().toUTC();
    const AuditEvent audit = takeoverAuditEvent(_newId(), now, userId, unpacked.genomen, tableId, deviceId);
    // Uses the tenant and location found with the table during unpacking, not values read anew, so
    // the stored state fits the orders even if the session changed meanwhile.
    auto settling = _deps.database.run([tableId, unpacked, now, audit](AppDatabase& d) {
        settleTakenTable(d, tableId, unpacked.tenantId, unpacked.locationId, unpacked.genomen, now, audit);
    });
    co_await guard(this, settling);
    // The claim is deliberately not released on this path: the table is in use here from now on.
    co_return PosTafelOvername{std::nullopt, true};
}

QCoro::Task<void> PosShellController::_neemEigenaarschapTafelbonnenOver(QStringList orderIdsArgument) {
    using namespace pos_shell_controller_takeover_detail;
    const QStringList orderIds = orderIdsArgument;
    const std::optional<QString> userId = _actorUserId();
    // Without a signed-in user the orders keep the owner they came with, and the takeover goes on.
    if (!userId || userId->isEmpty() || orderIds.isEmpty())
        co_return;
    const QDateTime now = _now().toUTC();
    auto owning = asOutcome(_deps.database.run(
        [orderIds, user = *userId, now](AppDatabase& d) { takeOwnership(d, orderIds, user, now); }));
    const TaskOutcome<void> owned = co_await guard(this, owning);
    if (!owned)
        vlog(QStringLiteral("[PosShellController] eigenaar van overgenomen bonnen niet gezet: ") +
             owned.errorMessage());
}

// Runs at every exit of markTafelOvergenomen, also after an error, so an order cannot stay marked
// as busy. The controller may be gone by then, hence the test.
PosShellController::MarkeringBezigGuard::~MarkeringBezigGuard() {
    if (controller)
        for (const QString& orderId : orderIds)
            controller->_markeringBezig.remove(orderId);
}

// Handles the news that another register has taken this table. It gathers what the other side is
// known to hold, lets one database job mark the orders and keep what is missing there, and then
// brings publication, screen and table list in line with the result.
QCoro::Task<void> PosShellController::markTafelOvergenomen(QStringList orderIdsArgument,
                                                           QString tableIdArgument) {
    using namespace pos_shell_controller_takeover_detail;
    const QString tableId = tableIdArgument;
    const QPointer<PosShellController> self(this);
    if (tableId.isEmpty())
        co_return;
    // Two overlapping pushes can both be answered "taken over": the first marking does the work for an
    // order, a second one meanwhile would only see it done and must not redo the screen or the notice.
    QStringList orderIds;
    // Given A and B while A is already being marked, only B goes on.
    for (const QString& orderId : orderIdsArgument)
        if (!_markeringBezig.contains(orderId))
            orderIds.append(orderId);
    // Ends only when orders were given and all of them are busy. A call with an empty list goes
    // on, and the job then just brings the table state up to date.
    if (orderIds.isEmpty() && !orderIdsArgument.isEmpty())
        co_return;
    // There is no wait between the test above and this insert, so a second marking cannot slip in
    // between and take the same order.
    for (const QString& orderId : orderIds)
        _markeringBezig.insert(orderId);
    const MarkeringBezigGuard bezig{self, orderIds};

    MarkeerInvoer in;
    in.orderIds = orderIds;
    in.tableId = tableId;
    in.tenantId = _effectiveTenantId();
    in.locationId = _effectiveLocationId();
    in.deviceId = _deps.deviceId;
    in.now = _now().toUTC();
    in.actorUserId = _actorUserId();
    // Copied before the first wait, because a push that finishes meanwhile can change or remove
    // these entries.
    for (const QString& orderId : orderIds)
        if (const auto pushed = _laatstGepubliceerd.constFind(orderId);
            pushed != _laatstGepubliceerd.constEnd())
            in.laatstGepubliceerd.insert(orderId, *pushed);

    const std::optional<HubStoreAccess> hub =
        _readers.hubStateStore ? _readers.hubStateStore() : std::nullopt;
    if (hub && hub->database && hub->store) {
        auto listing = asOutcome(hub->database->run(
            [store = hub->store](HubDatabase&) { return store->listTableOrderSnapshots(); }));
        const TaskOutcome<std::vector<Json>> snapshots = co_await guard(this, listing);
        if (!self)
            co_return;
        // A failed read gives an empty set, not an absent one. The job then judges by the last
        // push instead of by the local copies, and keeps everything of an order for which there is
        // no push either.
        in.hubVersions = snapshots ? sharedVersions(snapshots.value(), in.deviceId, true)
                                   : QHash<QString, GedeeldeVersie>();
    }

    IdSource& ids = _ids;
    auto marking =
        asOutcome(_deps.database.run([in, &ids](AppDatabase& d) { return markTakenOverOrders(d, ids, in); }));
    const TaskOutcome<MarkeerUitkomst> marked = co_await guard(this, marking);
    if (!self)
        co_return;
    // Nothing is shown and the screen stays as it is. The guard frees the orders on leaving, so a
    // next marking can handle them again.
    if (!marked) {
        vlog(QStringLiteral("[PosShellController] tafel %1 als overgenomen markeren mislukt: %2")
                 .arg(tableId, marked.errorMessage()));
        co_return;
    }
    // The orders are no longer published from here, so their last published contents must not
    // serve in a later comparison.
    for (const QString& orderId : marked->marked)
        _laatstGepubliceerd.remove(orderId);
    // A new bill on the table is shared with the other registers at once; a parked order is not
    // pushed here.
    if (marked->keptOrderId && !marked->keptParked) {
        // Nobody waits for the push; it never throws.
        [[maybe_unused]] auto pushing = _pushOrderSnapshot(*marked->keptOrderId);
    }

    QString message = QString::fromUtf8(kOvergenomenDoorAnder);
    if (marked->keptOrderId)
        message += QLatin1Char(' ') +
                   QString::fromUtf8(marked->keptParked ? kBewaardAlsGeparkeerd : kBewaardOpNieuweRekening);
    // With the table on the screen the sale is emptied and the user is told in any case, since the
    // lines disappear before their eyes. With another table open, only kept work is worth a
    // notice; a plain takeover stays silent.
    if (_state.activeTableId() == tableId) {
        update({.lines = QList<PosOrderLineView>(),
                .receiptLines = QList<PosReceiptLineView>(),
                .totalCents = 0,
                .clearActiveOrderId = true,
                .clearActiveTableId = true,
                .clearSelectedLine = true});
        // Comes after the clearing, so the context is brought in line with a screen that has no
        // active table or order.
        auto syncing = _syncActiveOrderContext(_state.tables());
        co_await guard(this, syncing);
        if (!self)
            co_return;
        _setFeedback(message, true);
    } else if (marked->keptOrderId) {
        _setFeedback(message, true);
    }
    if (marked->changed) {
        auto invalidating =
            ingestExternalSurfaceInvalidation({InvalidationTopic::tables, InvalidationTopic::parkedOrders});
        co_await guard(this, invalidating);
    }
}

// Publishes the bills of this register's occupied tables again. The ids are read in one job first;
// the pushes follow outside it, so the database job does not wait for them.
QCoro::Task<void> PosShellController::herpubliceerEigenTafelbonnen() {
    const QString tenantId = _effectiveTenantId();
    const QString locationId = _effectiveLocationId();
    const QPointer<PosShellController> self(this);
    auto listing = asOutcome(_deps.database.run([tenantId, locationId](AppDatabase& d) {
        QStringList orderIds;
        for (const OpenTableStateEntry& state :
             OpenTableStateRepository(d).listOccupied(tenantId, locationId))
            for (const QString& orderId : state.activeOrderIds)
                if (!orderIds.contains(orderId))
                    orderIds.append(orderId);
        return orderIds;
    }));
    const TaskOutcome<QStringList> orderIds = co_await guard(this, listing);
    // If the list cannot be read, nothing is pushed and no error reaches the caller.
    if (!self || !orderIds)
        co_return;
    // One push at a time, with a test after each, so a controller that disappears halfway ends the
    // loop.
    for (const QString& orderId : orderIds.value()) {
        auto pushing = _pushOrderSnapshot(orderId);
        co_await guard(this, pushing);
        if (!self)
            co_return;
    }
}

// Gives back claims an earlier run may have left at the main register. It does its work until one
// pass has released everything; after that the flag makes each further call end at once.
QCoro::Task<void> PosShellController::_geefAchtergeblevenHubTafelsVrij() {
    using namespace pos_shell_controller_takeover_detail;
    const std::shared_ptr<HubResourceLockGate> gate =
        _readers.hubResourceLockGate ? _readers.hubResourceLockGate() : nullptr;
    if (_hubTafelsOpgeschoond || !gate)
        co_return;
    const QString tenantId = _effectiveTenantId();
    const QString locationId = _effectiveLocationId();
    const QPointer<PosShellController> self(this);
    // A leftover claim can belong to a table that is occupied here or to one known only from
    // another register's copy, so both sources are joined. States T1 and T2 with copies of T2 and
    // T5 give T1, T2 and T5.
    auto collecting = asOutcome(_deps.database.run([tenantId, locationId](AppDatabase& d) {
        QStringList tableIds;
        for (const OpenTableStateEntry& state :
             OpenTableStateRepository(d).listOccupied(tenantId, locationId))
            if (!tableIds.contains(state.tableId))
                tableIds.append(state.tableId);
        for (const Json& snapshot : RemoteOrderSnapshotRepository(d).listTableOrders(locationId)) {
            const std::optional<QString> tableId = takeoverText(snapshot, "tableId");
            if (tableId && !tableId->isEmpty() && !tableIds.contains(*tableId))
                tableIds.append(*tableId);
        }
        return tableIds;
    }));
    const TaskOutcome<QStringList> tableIds = co_await guard(this, collecting);
    if (!self)
        co_return;
    if (!tableIds) {
        vlog(QStringLiteral("[PosShellController] achtergebleven tafelclaims niet te verzamelen: ") +
             tableIds.errorMessage());
        co_return;
    }
    auto releasing = asOutcome(_deps.database.run([gate, ids = tableIds.value()](AppDatabase&) {
        bool allReleased = true;
        // The release stands before the && on purpose of evaluation: the other way round, the
        // first failure would skip the release of the tables that follow.
        for (const QString& tableId : ids)
            allReleased = releaseTableClaim(*gate, tableId) && allReleased;
        return allReleased;
    }));
    const TaskOutcome<bool> released = co_await guard(this, releasing);
    // One failed release leaves the flag unset, so the next call goes through the whole list
    // again.
    if (self && released && released.value())
        _hubTafelsOpgeschoond = true;
}

// Releases a table for support through the command handler, which guards against running the same
// command twice, and then removes what still points to its orders: snapshots, local copies and the
// screen. The reason is passed along in the command.
QCoro::Task<PosLegeTafelVrijgave> PosShellController::geefLegeTafelVrij(QString tableIdArgument,
                                                                        QString redenArgument) {
    using namespace pos_shell_controller_takeover_detail;
    const QString tableId = tableIdArgument;
    const QString tenantId = _effectiveTenantId();
    const QString locationId = _effectiveLocationId();
    const QPointer<PosShellController> self(this);
    const ReleaseEmptyTableCommand command{_metadata(), tableId, redenArgument,
                                           _readers.tableOperationContext ? _readers.tableOperationContext()
                                                                          : TableOrderOperationContext{}};
    const std::shared_ptr<HubResourceLockGate> gate =
        _readers.hubResourceLockGate ? _readers.hubResourceLockGate() : nullptr;
    PosShellDependencies& deps = _deps;
    auto releasing = _deps.database.run([&deps, command, gate, tenantId, locationId](AppDatabase& d) {
        LegeTafelVrijgegeven result;
        // Only a table of this register: its own tenant and location, with a state of the same.
        const std::optional<OpenTableStateEntry> state =
            OpenTableStateRepository(d).findByTableId(command.tableId);
        // A table without a state is allowed through, since the executor decides about that. A
        // state of another tenant or location is refused even when the table itself belongs here.
        if (!tableOfThisRegister(d, command.tableId, tenantId, locationId) ||
            (state && (state->tenantId != tenantId || state->locationId != locationId))) {
            result.refusal = QString::fromUtf8(kNietVanDezeKassa);
            return result;
        }
        // The job holds the shared pointer, so the bare pointer given to the executor stays valid
        // during the run. It is null when there is no gate.
        ReleaseEmptyTableCommandExecutor executor(d, *deps.fiscalJournal, gate.get());
        // The release is one transaction, so a failure halfway does not leave a table that is
        // partly released.
        const CommandResult<QString> outcome = deps.commandHandler->run(
            command, executor, RunOptions{.runInTransaction = true, .requireIdempotency = true});
        if (outcome.isFailure()) {
            // An unexpected exception is thrown on and reaches the caller as an error; any other
            // failure is a refusal whose text is shown as an ordinary answer.
            if (outcome.error().code == QLatin1String(RuntimeCommandHandler::kUnhandledExceptionCode))
                throw PosShellStateError(posShellCommandErrorText(&outcome.error()));
            result.refusal = outcome.error().message;
            return result;
        }
        // Read only after success; the executor holds the orders and amounts of the run that has
        // just ended.
        result.orderIds = executor.activeOrderIds();
        result.vervallenCents = executor.vervallenCents();
        result.blokkerendCents = executor.blokkerendCents();
        return result;
    });
    const LegeTafelVrijgegeven released = co_await guard(this, releasing);
    if (!self)
        co_return PosLegeTafelVrijgave{};
    if (released.refusal)
        co_return PosLegeTafelVrijgave{false, *released.refusal};

    for (const QString& orderId : released.orderIds) {
        // Nobody waits for the removal; it never throws.
        [[maybe_unused]] auto removing = _removeOrderSnapshot(orderId);
    }
    const QStringList orderIds = released.orderIds;
    // The release is already final here, so a failure to remove the local copies is logged and
    // does not change the answer.
    auto forgetting = asOutcome(_deps.database.run([orderIds](AppDatabase& d) {
        RemoteOrderSnapshotRepository copies(d);
        for (const QString& orderId : orderIds)
            copies.removeSnapshot(orderId);
    }));
    const TaskOutcome<void> forgotten = co_await guard(this, forgetting);
    if (!self)
        co_return PosLegeTafelVrijgave{};
    if (!forgotten)
        vlog(QStringLiteral("[PosShellController] lokale tafelsnapshots van tafel %1 niet verwijderd: %2")
                 .arg(tableId, forgotten.errorMessage()));
    // If the released table is on the screen, its orders may no longer be edited there, so the
    // shell returns to an empty direct sale before the lists are refreshed.
    if (_state.activeTableId() == tableId) {
        auto resetting = _resetDirectSaleShellToEmpty();
        co_await guard(this, resetting);
        if (!self)
            co_return PosLegeTafelVrijgave{};
    }
    auto invalidating =
        ingestExternalSurfaceInvalidation({InvalidationTopic::parkedOrders, InvalidationTopic::tables});
    co_await guard(this, invalidating);
    co_return PosLegeTafelVrijgave{true, releaseMessage(released)};
}

// Lists the occupied tables with their open bills, lines and paid amounts, read in one database
// job so that the figures of a table belong together.
QCoro::Task<QList<PosBezetteTafelSupport>> PosShellController::bezetteTafelsVoorSupport() {
    const QString tenantId = _effectiveTenantId();
    const QString locationId = _effectiveLocationId();
    auto reading = _deps.database.run([tenantId, locationId](AppDatabase& d) {
        QList<PosBezetteTafelSupport> occupied;
        OpenTableStateRepository states(d);
        OrderFoundationRepository orders(d);
        OrderLineRepository lines(d);
        for (const TableFoundationEntry& table : TableRepository(d).listForManagement(tenantId, locationId)) {
            const std::optional<OpenTableStateEntry> state = states.findByTableId(table.id);
            // A table is left out only when its state lists no orders. One whose listed orders are
            // all closed or missing does appear, with zero bills, and that is how a stuck empty
            // table can be recognised.
            if (!state || state->activeOrderIds.isEmpty())
                continue;
            PosBezetteTafelSupport entry;
            entry.naam = table.name;
            entry.tableId = table.id;
            for (const QString& orderId : state->activeOrderIds) {
                const std::optional<OrderFoundationEntry> order = orders.findById(orderId);
                // Counts open orders only. With two listed orders, one closed and one open with
                // three lines, the entry shows one bill and three lines.
                if (!order || order->status != QLatin1String("open"))
                    continue;
                entry.bonnen += 1;
                entry.regels += qint64(lines.listByOrder(orderId).size());
                entry.betaaldCents += betaaldOpOrder(d, orderId);
            }
            occupied.append(entry);
        }
        return occupied;
    });
    const QList<PosBezetteTafelSupport> occupied = co_await reading;
    co_return occupied;
}

} // namespace venquil
