#pragma once

#include "core/commands/runtime_command_executor.h"
#include "core/domain/sales/foundation_enums.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/sales/orders/product_price_resolver.h"

#include <QString>

#include <optional>

namespace venquil {

class AppDatabase;

// Adds a catalogue product (or a deposit article sold on its own) as a top-level line of an open order.
struct AddProductToOrderCommand {
    CommandMetadata metadata;
    QString lineId; // fresh UUID made by the caller
    QString orderId;
    QString productId;
    QString name;          // line name as shown on the bill
    double quantity = 1.0; // its sign is ignored
    SalesChannel salesChannel = SalesChannel::pos;
    std::optional<QString> priceKey;          // the sales screen's active price key
    std::optional<qint64> overridePriceCents; // open price, or a price fixed by the caller
    bool isReturn = false;                    // the line gets a negative quantity
};

// Succeeds with the line id.
class AddProductToOrderCommandExecutor final
    : public RuntimeCommandExecutor<AddProductToOrderCommand, QString> {
public:
    explicit AddProductToOrderCommandExecutor(AppDatabase& database, IdSource& ids = UuidIdSource::instance())
        : _database(database), _ids(ids) {}
    CommandResult<QString> execute(const AddProductToOrderCommand& command) override;

private:
    AppDatabase& _database;
    IdSource& _ids;
    const ProductPriceResolver _resolver{};
};

} // namespace venquil
