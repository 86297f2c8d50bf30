#pragma once

#include "core/commands/runtime_command_executor.h"
#include "core/runtime/id_source.h"

#include <QString>

#include <optional>

namespace venquil {

class AppDatabase;

// Links a customer to an open order, keeping a copy of the name shown at that moment, or removes the link
// (no customer id).
struct AssignCustomerToOrderCommand {
    CommandMetadata metadata;
    QString orderId;
    std::optional<QString> customerId;
    std::optional<QString> customerName;
};

// Succeeds with the order id. Any signed-in seller may link a customer, whoever owns the order.
class AssignCustomerToOrderCommandExecutor final
    : public RuntimeCommandExecutor<AssignCustomerToOrderCommand, QString> {
public:
    explicit AssignCustomerToOrderCommandExecutor(AppDatabase& database,
                                                  IdSource& ids = UuidIdSource::instance())
        : _database(database), _ids(ids) {}
    CommandResult<QString> execute(const AssignCustomerToOrderCommand& command) override;

private:
    AppDatabase& _database;
    IdSource& _ids;
};

} // namespace venquil
