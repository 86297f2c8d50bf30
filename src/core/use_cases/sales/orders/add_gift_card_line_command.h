#pragma once

#include "core/commands/runtime_command_executor.h"
#include "core/runtime/id_source.h"

#include <QString>

#include <optional>

namespace venquil {

class AppDatabase;

// Adds a line of gift cards to sell (no VAT) to an open order.
struct AddGiftCardLineToOrderCommand {
    CommandMetadata metadata;
    QString lineId;
    QString orderId;
    qint64 valueCents = 0; // value of one gift card
    double quantity = 1.0; // number of gift cards
    QString name;
    std::optional<QString> linkedProductId; // stored as the line's product
};

// Succeeds with the line id.
class AddGiftCardLineToOrderCommandExecutor final
    : public RuntimeCommandExecutor<AddGiftCardLineToOrderCommand, QString> {
public:
    explicit AddGiftCardLineToOrderCommandExecutor(AppDatabase& database,
                                                   IdSource& ids = UuidIdSource::instance())
        : _database(database), _ids(ids) {}
    CommandResult<QString> execute(const AddGiftCardLineToOrderCommand& command) override;

private:
    AppDatabase& _database;
    IdSource& _ids;
};

} // namespace venquil
