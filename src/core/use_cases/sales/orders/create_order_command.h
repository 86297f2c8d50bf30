#pragma once

#include "core/commands/runtime_command_executor.h"
#include "core/domain/masterdata_source.h"
#include "core/runtime/id_source.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

class AppDatabase;

// Opens a new order (status "open", version 1) for the device's tenant and location.
struct CreateOrderCommand {
    CommandMetadata metadata;
    QString orderId; // fresh UUID made by the caller
    QString tenantId;
    QString locationId;
    QString orderType;    // an OrderType name
    QString salesChannel; // a SalesChannel name
    std::optional<QDateTime> requestedAt;
    std::optional<QString> deliveryAddress;
    bool isExternal = false;
    std::optional<QString> externalOrderId;
    std::optional<QString> externalSource;
    MasterdataSource source = MasterdataSource::local; // not read: new orders are always local
    std::optional<QString> createdByUserId;
    std::optional<QString> ownerUserId;
};

// Succeeds with the order id.
class CreateOrderCommandExecutor final : public RuntimeCommandExecutor<CreateOrderCommand, QString> {
public:
    explicit CreateOrderCommandExecutor(AppDatabase& database, IdSource& ids = UuidIdSource::instance())
        : _database(database), _ids(ids) {}
    CommandResult<QString> execute(const CreateOrderCommand& command) override;

private:
    AppDatabase& _database;
    IdSource& _ids;
};

} // namespace venquil
