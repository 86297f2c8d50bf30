/*
 * Moves selected lines from one open order to another, whole or by a share of their quantity, by
 * writing new rows for the target and then retiring or lowering the source rows. `execute` checks
 * both orders before it opens the transaction. Inside it, SourceLines holds the working figures
 * that successive selections read and change, and `abortSplit` throws a SplitRefusal that
 * `execute` turns back into a failure result. Copies are made from the top line down, because a
 * child's copy needs its parent's new id. After the last selection come the stock reconciliation,
 * the audit event and the journal entry.
 */
#include "core/use_cases/sales/tables/split_order_lines_command.h"

#include "core/audit/audit_event.h"
#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/json/qt_json.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/stock/voorraad_boeking.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace venquil {

namespace {

using Result = CommandResult<QString>;

const QString& kOpenStatus() {
    static const QString value = QStringLiteral("open");
    return value;
}
const QString& kSplitOrderLinesNotFound() {
    static const QString value = QStringLiteral("validation.related_record_not_found");
    return value;
}

// Carries a refusal out of the savepoint, which rolls back every move made before it.
struct SplitRefusal {
    CommandError error;
};

// For refusals before the transaction starts, when there is nothing to undo.
Result splitOrderLinesRefuse(const QString& code, const QString& message) {
    return Result::failure(CommandError{code, message});
}

// For refusals inside the transaction, where rows may already be written for earlier selections.
// Because it does not return, the code after a call can rely on the check having passed.
[[noreturn]] void abortSplit(const QString& code, const QString& message) {
    throw SplitRefusal{CommandError{code, message}};
}

// The booked stock that moves with `movedQuantity`: rounded up and capped at what is booked.
qint64 movedStockFor(qint64 booked, double movedQuantity) {
    if (booked <= 0 || !std::isfinite(movedQuantity) || movedQuantity <= 0)
        return 0;
    // Comparing as doubles first keeps the cast below in range, since casting a quantity too large
    // for qint64 is undefined. With 3 booked, moving 1.5 rounds up to 2 and leaves 1; with 1
    // booked, moving 0.5 takes that 1 and leaves 0.
    if (movedQuantity >= static_cast<double>(booked))
        return booked;
    return std::min(booked, static_cast<qint64>(std::ceil(movedQuantity)));
}

// Builds the target's row in memory; the caller stores it. Unit price, tax and reason fields come
// over as they stand, while quantity, total and stock are passed in because they may be a share of
// the source's.
OrderLineEntry targetCopy(const OrderLineEntry& source, const QString& id, const QString& targetOrderId,
                          const std::optional<QString>& parentId, double quantity, qint64 totalCents,
                          qint64 stockBookedQty, const QDateTime& at) {
    OrderLineEntry copy;
    copy.id = id;
    copy.tenantId = source.tenantId;
    copy.locationId = source.locationId;
    copy.orderId = targetOrderId;
    copy.parentOrderLineId = parentId;
    copy.productId = source.productId;
    copy.lineType = source.lineType;
    copy.name = source.name;
    copy.quantity = quantity;
    copy.unitPriceCents = source.unitPriceCents;
    copy.priceDeltaCents = source.priceDeltaCents;
    copy.totalCents = totalCents;
    copy.taxRateId = source.taxRateId;
    copy.taxRatePercentBasisPoints = source.taxRatePercentBasisPoints;
    copy.revenueGroupId = source.revenueGroupId;
    copy.reasonCode = source.reasonCode;
    copy.reasonText = source.reasonText;
    copy.appliedProductPriceId = source.appliedProductPriceId;
    copy.appliedPriceType = source.appliedPriceType;
    copy.isWeightLine = false;
    copy.stockBookedQty = stockBookedQty;
    // What the kitchen had of the line it has of each part: a part paid or moved is not sent again.
    copy.kitchenAnnouncedAt = source.kitchenAnnouncedAt;
    // The copy is a new row with its own history: its version starts at 1 and both timestamps are
    // the command's time, whatever version the source line had reached.
    copy.version = 1;
    copy.source = MasterdataSource::local;
    copy.createdAt = at;
    copy.updatedAt = at;
    return copy;
}

// The live lines of the source order and their children, kept current while the split proceeds so that a
// line selected twice is split from what is left of it.
struct SourceLines {
    // Working figures, which a partial move lowers and a full move removes. A line of 3 selected
    // for 2 and then for 2 again is refused the second time, because 1 is left.
    QHash<QString, OrderLineEntry> byId;
    // Not updated when a line is retired, so ids read from here must be checked against byId.
    QHash<QString, QStringList> childIds; // parent id -> children in list order

    explicit SourceLines(const std::vector<OrderLineEntry>& lines) {
        for (const OrderLineEntry& line : lines) {
            byId.insert(line.id, line);
            if (line.parentOrderLineId)
                childIds[*line.parentOrderLineId].append(line.id);
        }
    }

    // Every live line under `rootId`, parents before their children, each once.
    QStringList descendantsOf(const QString& rootId) const {
        QStringList result;
        // Starting with the root in `seen` keeps a loop in the parent links from listing the root
        // as its own descendant.
        QSet<QString> seen{rootId};
        collect(rootId, result, seen);
        return result;
    }

private:
    // Walks depth first and appends a line before going below it, the order `execute` needs to
    // find a parent's new id. The `seen` test ends the recursion when parent links form a loop;
    // the byId test passes over lines that an earlier selection retired.
    void collect(const QString& parentId, QStringList& result, QSet<QString>& seen) const {
        for (const QString& childId : childIds.value(parentId)) {
            if (!byId.contains(childId) || seen.contains(childId))
                continue;
            seen.insert(childId);
            result.append(childId);
            collect(childId, result, seen);
        }
    }
};

} // namespace

// Whole numbers below 1e21 are written in fixed notation, so a million gives "1000000.0" and not
// an exponent. Other values get the shortest text that reads back as the same double, such as
// "0.25". NaN and the infinities have their own words because a refusal may have to quote such a
// quantity.
QString splitQuantityText(double quantity) {
    if (std::isnan(quantity))
        return QStringLiteral("NaN");
    if (std::isinf(quantity))
        return quantity > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (quantity == std::floor(quantity) && std::fabs(quantity) < 1e21)
        return QString::number(quantity, 'f', 0) + QStringLiteral(".0");
    QString text = QString::number(quantity, 'g', QLocale::FloatingPointShortest);
    // Text in exponent form gets no suffix, as "1e+21.0" would not read as a number.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

SplitOrderLinesCommandExecutor::SplitOrderLinesCommandExecutor(AppDatabase& database,
                                                               FiscalJournalService& fiscalJournal,
                                                               VoorraadBoeking& voorraadBoeking,
                                                               IdSource& ids)
    : _database(database), _fiscalJournal(fiscalJournal), _voorraadBoeking(voorraadBoeking), _ids(ids),
      _orders(database), _lines(database), _audit(database) {}

// The order of the checks decides which code the caller sees: an empty selection is reported
// before equal orders, and a missing order before a wrong status. Exceptions other than
// SplitRefusal pass through to the caller.
CommandResult<QString> SplitOrderLinesCommandExecutor::execute(const SplitOrderLinesCommand& command) {
    const CommandMetadata& metadata = command.metadata;
    const QDateTime& t = metadata.createdAt;

    if (command.selections.empty())
        return splitOrderLinesRefuse(QStringLiteral("split.no_lines_selected"),
                                     QStringLiteral("Er is niets geselecteerd om te splitsen."));
    if (command.sourceOrderId == command.targetOrderId)
        return splitOrderLinesRefuse(QStringLiteral("split.same_order"),
                                     QStringLiteral("Bron- en doelbon zijn gelijk."));
    // The deletedAt test makes a soft-deleted order count as not found, here and for the target.
    const std::optional<OrderFoundationEntry> source = _orders.findById(command.sourceOrderId);
    if (!source || source->deletedAt)
        return splitOrderLinesRefuse(kSplitOrderLinesNotFound(), QStringLiteral("Bronbon niet gevonden."));
    const std::optional<OrderFoundationEntry> target = _orders.findById(command.targetOrderId);
    if (!target || target->deletedAt)
        return splitOrderLinesRefuse(kSplitOrderLinesNotFound(), QStringLiteral("Doelbon niet gevonden."));
    if (source->status != kOpenStatus())
        return splitOrderLinesRefuse(QStringLiteral("split.source_not_open"),
                                     QStringLiteral("Er kan alleen gesplitst worden vanaf een open bon."));
    // Lines moved onto a finalized, parked or cancelled order would be lost to every later step.
    if (target->status != kOpenStatus())
        return splitOrderLinesRefuse(QStringLiteral("split.target_not_open"),
                                     QStringLiteral("Er kan alleen gesplitst worden naar een open bon."));

    // The try block surrounds the transaction, so a refusal has left it, and its writes are
    // undone, before it becomes a result.
    try {
        return _database.connection().transaction([&]() -> Result {
            SourceLines lines(_lines.listAllByOrder(source->id));
            qint64 movedCents = 0;
            Json regels = Json::array();

            for (const SplitLineSelection& selection : command.selections) {
                // An id is also missing here when an earlier selection moved that line in full, so
                // selecting it once more is refused.
                if (!lines.byId.contains(selection.orderLineId))
                    abortSplit(kSplitOrderLinesNotFound(), QStringLiteral("Bonregel ") +
                                                               selection.orderLineId +
                                                               QStringLiteral(" staat niet op deze bon."));
                // A copy and not a reference: the stock update below changes the entry in byId,
                // while the sums for this selection still need the figures from before it.
                const OrderLineEntry line = lines.byId.value(selection.orderLineId);
                // Selections must be top lines. Children are reached through `descendantsOf`, so
                // accepting one here could take a second share of it.
                if (line.parentOrderLineId)
                    abortSplit(
                        QStringLiteral("split.child_line_selected"),
                        QStringLiteral("Een keuze of opmerking gaat mee met zijn artikel en wordt niet "
                                       "apart gesplitst."));
                // The test below is written as !(q > 0) so that NaN is refused along with zero and
                // negative values. Past it, q is above 0 and at most line.quantity, so the
                // division that gives r cannot be by zero and r does not exceed 1.
                const double q = selection.quantity;
                // A stored quantity that is not a finite number (data from another register) cannot be
                // divided: every share of it would be written as NULL or infinity.
                if (!std::isfinite(line.quantity) || !(q > 0) || q > line.quantity)
                    abortSplit(QStringLiteral("split.invalid_quantity"),
                               QStringLiteral("Aantal ") + splitQuantityText(q) +
                                   QStringLiteral(" past niet op een regel van ") +
                                   splitQuantityText(line.quantity) + QStringLiteral("."));

                const QStringList descendants = lines.descendantsOf(line.id);
                // A child's share is its quantity times r, so a non-finite child would spread to
                // the rows of both orders. The whole subtree is checked before the first write for
                // this line.
                for (const QString& childId : descendants)
                    if (!std::isfinite(lines.byId.value(childId).quantity))
                        abortSplit(QStringLiteral("split.invalid_quantity"),
                                   QStringLiteral("Ongeldige hoeveelheid op de bon."));

                // A full move carries the totals over untouched, without a multiplication that
                // could round.
                const bool full = q == line.quantity;
                const double r = q / line.quantity;
                // For a line of 2 at 1005 cents with 1 moving, r is 0.5 and 502.5 rounds to 503;
                // `reduce` then leaves 502. The rest is found by subtraction, so both parts add up
                // to the old total whatever the rounding.
                const qint64 movedTotal =
                    full ? line.totalCents : std::llround(static_cast<double>(line.totalCents) * r);
                const qint64 movedStock = movedStockFor(line.stockBookedQty, q);

                const QString newId = _ids.newId();
                _lines.create(
                    targetCopy(line, newId, target->id, std::nullopt, q, movedTotal, movedStock, t));
                if (movedStock > 0) {
                    // The stored row and byId are lowered together. `retire` and `reduce` work
                    // from byId later on, so skipping the second step would hand them the old
                    // stock figure.
                    _lines.setStockBookedQty(line.id, line.stockBookedQty - movedStock);
                    lines.byId[line.id].stockBookedQty -= movedStock;
                }

                // Everything under the line goes with it, each copy under the copy of its parent.
                QHash<QString, QString> newIds{{line.id, newId}};
                // What was taken from a child, kept so that `reduce` subtracts the same rounded
                // amounts that went into the copy.
                struct ChildMove {
                    QString id;
                    double quantity;
                    qint64 totalCents;
                };
                std::vector<ChildMove> childMoves;
                // Parents precede their children in this list, so the parent's new id is already
                // in newIds when a child looks it up. In another order the lookup would yield an
                // empty parent id.
                for (const QString& childId : descendants) {
                    const OrderLineEntry child = lines.byId.value(childId);
                    // Children shrink by the top line's ratio: moving 1 of 4 gives r = 0.25, so a
                    // child of 8 sends 2 and keeps 6.
                    const double childQuantity = full ? child.quantity : child.quantity * r;
                    const qint64 childTotal =
                        full ? child.totalCents : std::llround(static_cast<double>(child.totalCents) * r);
                    const qint64 childStock =
                        full ? child.stockBookedQty : movedStockFor(child.stockBookedQty, childQuantity);
                    const QString childNewId = _ids.newId();
                    newIds.insert(child.id, childNewId);
                    _lines.create(targetCopy(child, childNewId, target->id,
                                             newIds.value(child.parentOrderLineId.value_or(QString())),
                                             childQuantity, childTotal, childStock, t));
                    if (childStock > 0) {
                        _lines.setStockBookedQty(child.id, child.stockBookedQty - childStock);
                        lines.byId[child.id].stockBookedQty -= childStock;
                    }
                    childMoves.push_back({child.id, childQuantity, childTotal});
                }

                // For a full move. It works on a copy because the entry leaves byId at the end,
                // which is what makes a later selection of the same line fail.
                auto retire = [&](const QString& id) {
                    OrderLineEntry row = lines.byId.value(id);
                    row.version += 1;
                    row.updatedAt = t;
                    row.deletedAt = t;
                    _lines.softDelete(row);
                    lines.byId.remove(id);
                };
                // For a partial move. It subtracts through a reference, so byId follows the stored
                // row. Taking 1 from 3 at 1000 cents leaves 2 at 667; selecting those 2 next
                // counts as a full move and takes the 667.
                auto reduce = [&](const QString& id, double quantity, qint64 totalCents) {
                    OrderLineEntry& row = lines.byId[id];
                    row.quantity -= quantity;
                    row.totalCents -= totalCents;
                    row.version += 1;
                    row.updatedAt = t;
                    _lines.update(row);
                };
                if (full) {
                    retire(line.id);
                    for (const ChildMove& move : childMoves)
                        retire(move.id);
                } else {
                    reduce(line.id, q, movedTotal);
                    for (const ChildMove& move : childMoves)
                        reduce(move.id, move.quantity, move.totalCents);
                }

                movedCents += movedTotal;
                // One entry per selection, without the children. A line selected twice is listed
                // twice, with the share taken each time.
                regels.push_back(Json{{"lineId", line.id}, {"aantal", q}, {"naam", line.name}});
            }

            // Comes after the last move, when the lines of both orders have their final
            // quantities, and still inside the transaction.
            _voorraadBoeking.stemAf(QStringList{source->id, target->id}, true);

            // Counts selections and not rows written, so a line with two children adds 1.
            const qint64 count = static_cast<qint64>(command.selections.size());
            // The audit event stores null when there is no table, while the journal entry below
            // leaves the key out.
            const Json tableIdValue = command.tableId ? Json(*command.tableId) : Json(nullptr);
            AuditEvent event;
            event.id = _ids.newId();
            event.type = QStringLiteral("order.split");
            event.occurredAt = t;
            event.actorId = metadata.actorUserId;
            event.payload = Json{{"entityType", "order"},
                                 {"entityId", source->id},
                                 {"snapshot", Json{{"naarBon", target->id},
                                                   {"reden", command.reason},
                                                   {"tableId", tableIdValue},
                                                   {"aantalRegels", count},
                                                   {"bedragCenten", movedCents}}},
                                 {"commandId", metadata.commandId},
                                 {"sourceDeviceId", metadata.sourceDeviceId}};
            _audit.append(event);

            Json journal = Json{{"naarBon", target->id}, {"reden", command.reason}};
            if (command.tableId)
                journal["tableId"] = *command.tableId;
            journal["aantalRegels"] = count;
            journal["bedragCenten"] = movedCents;
            journal["regels"] = std::move(regels);
            // Filed under the source order, with its location and tenant; the target appears in
            // the payload as `naarBon`.
            _fiscalJournal.appendEventEntry(metadata.actorUserId, t, metadata.sourceDeviceId,
                                            QStringLiteral("order_split"), source->locationId, journal,
                                            source->id, source->tenantId);
            return Result::success(target->id);
        });
    } catch (const SplitRefusal& refusal) {
        return Result::failure(refusal.error);
    }
}

} // namespace venquil
