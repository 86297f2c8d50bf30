#pragma once

// Child lines attached from the bill panel to a product line: a note, a discount (a gross amount, or a
// percentage of the product line's gross amount, never more than the line still takes), or a zero-price
// reason line that books the product as representation, own use or waste. A reason line records the
// product's value and sets the product line's own price and total to 0, which also ends its discounts.

#include "core/commands/runtime_command_executor.h"
#include "core/domain/sales/order_entries.h"
#include "core/json/qt_json.h"
#include "core/runtime/id_source.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;
class AuditRepository;
struct TaxRateEntry;

enum class PosOrderAttachedLineKind {
    note,
    discountFromGrossCents,
    discountFromPercentOfParentGross,
    representation,
    ownUse,
    waste,
};

// The kind's name as audit events carry it ("discountFromGrossCents").
QString toString(PosOrderAttachedLineKind kind);
// The stored line type: "note", "discount", "representation", "own_use" or "waste".
QString attachedLineType(PosOrderAttachedLineKind kind);

struct AddAttachedOrderLineCommand {
    CommandMetadata metadata;
    QString lineId; // fresh UUID made by the caller
    QString orderId;
    QString parentLineId; // the product line
    PosOrderAttachedLineKind kind = PosOrderAttachedLineKind::note;
    QString name;
    double quantity = 1.0; // the product line's quantity, for the reason kinds; notes and discounts store 1
    std::optional<qint64> discountGrossCents; // discountFromGrossCents
    std::optional<double> discountPercent;    // discountFromPercentOfParentGross
    std::optional<QString> reasonCode;        // reason kinds
    std::optional<QString> reasonText;        // reason kinds
};

// Succeeds with the new line id.
class AddAttachedOrderLineCommandExecutor final
    : public RuntimeCommandExecutor<AddAttachedOrderLineCommand, QString> {
public:
    explicit AddAttachedOrderLineCommandExecutor(AppDatabase& database,
                                                 IdSource& ids = UuidIdSource::instance())
        : _database(database), _ids(ids) {}
    CommandResult<QString> execute(const AddAttachedOrderLineCommand& command) override;

private:
    // The amounts and reason of the child line to insert.
    struct ChildLine {
        QString lineType;
        std::optional<qint64> priceDeltaCents;
        double quantity = 1.0;
        std::optional<QString> reasonCode;
        std::optional<QString> reasonText;
        qint64 totalCents = 0;
        qint64 unitPriceCents = 0;
    };

    CommandResult<QString> insertDiscountLine(const AddAttachedOrderLineCommand& command,
                                              qint64 discountGrossCents, const OrderFoundationEntry& order,
                                              const OrderLineEntry& parent, const TaxRateEntry& rate,
                                              AuditRepository& audit);
    CommandResult<QString> insertLine(const AddAttachedOrderLineCommand& command, const ChildLine& child,
                                      const OrderFoundationEntry& order, const OrderLineEntry& parent,
                                      const TaxRateEntry& rate, AuditRepository& audit,
                                      const std::function<std::optional<Json>()>& afterInsert = {});

    AppDatabase& _database;
    IdSource& _ids;
};

} // namespace venquil
