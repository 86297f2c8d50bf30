#pragma once

// An option (modifier, condiment, prompt answer) of a product line, added as a line under it with the same
// quantity, its own price and VAT. An option whose product is a deposit article becomes a deposit line
// without VAT. Both follow the product line's quantity afterwards.

#include "core/commands/runtime_command_executor.h"
#include "core/domain/sales/order_entries.h"
#include "core/runtime/id_source.h"

#include <QString>

#include <optional>

namespace venquil {

class AppDatabase;
class AuditRepository;
struct ProductEntry;

struct AddModifierToOrderCommand {
    CommandMetadata metadata;
    QString lineId; // fresh UUID made by the caller
    QString orderId;
    QString parentLineId;                  // the product line the option belongs to
    QString name;                          // replaced by the product's name when modifierProductId is given
    double quantity = 1.0;                 // the product line's quantity; its sign is ignored
    qint64 priceDeltaCents = 0;            // per unit, catalogue form
    std::optional<QString> taxRateId;      // used when there is no option product
    std::optional<QString> revenueGroupId; // used when there is no option product
    std::optional<QString> modifierProductId;
    std::optional<QString> appliedProductPriceId;
    std::optional<QString> appliedPriceType;
    bool isReturn = false;
};

// A quantity for messages: a whole number without decimals ("2"), otherwise three decimals ("1.500").
QString formatModifierQuantity(double quantity);

// Succeeds with the line id.
class AddModifierToOrderCommandExecutor final
    : public RuntimeCommandExecutor<AddModifierToOrderCommand, QString> {
public:
    explicit AddModifierToOrderCommandExecutor(AppDatabase& database,
                                               IdSource& ids = UuidIdSource::instance())
        : _database(database), _ids(ids) {}
    CommandResult<QString> execute(const AddModifierToOrderCommand& command) override;

private:
    // Writes the deposit line of a deposit option product and its audit event.
    CommandResult<QString> voegStatiegeldToe(const AddModifierToOrderCommand& command,
                                             const OrderFoundationEntry& order, const OrderLineEntry& parent,
                                             const ProductEntry& depositProduct, double quantity,
                                             AuditRepository& audit);

    AppDatabase& _database;
    IdSource& _ids;
};

} // namespace venquil
