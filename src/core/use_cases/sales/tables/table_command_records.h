#pragma once

// What the table commands carry: open a table, settle it, keep its order for later, cancel an empty table
// order. The executors live with the table flows; these records are what the sales session fills in.
// lockDeviceId and lockUserId name the device and user under which the order's edit lock is held;
// coordination says whether table and order claims go through the main register.

#include "core/commands/command_metadata.h"
#include "core/use_cases/sales/parked/parked_order_hub_ports.h"

#include <QString>

#include <optional>

namespace venquil {

struct OpenTableCommand {
    CommandMetadata metadata;
    QString tableId;
    QString lockDeviceId;
    QString lockUserId;
    TableOrderOperationContext coordination;
    QString deviceLabel;        // the register's label (or one derived from its device id), for the tickets
    QString cashierDisplayName; // the operator's name for the tickets
};

struct CloseTableCommand {
    CommandMetadata metadata;
    QString tableId;
    QString saleId; // fresh id of the sale the settlement creates
    QString cashierDisplayName;
    QString deviceLabel;
    std::optional<qint64> billNumber; // the table bill to settle; none settles every bill of the table
    TableOrderOperationContext coordination;
    QString cashierUserId;
    QString lockDeviceId;
    QString lockUserId;
    QString settlementIntent;
    QString cashOverpaymentResolution;
    QString electronicOverpaymentResolution;
};

struct SuspendTableOrderCommand {
    CommandMetadata metadata;
    QString tableId;
    QString orderId;
    QString lockDeviceId;
    QString lockUserId;
    TableOrderOperationContext coordination;
};

struct CancelTableOrderCommand {
    CommandMetadata metadata;
    QString tableId;
    QString orderId;
    QString lockDeviceId;
    QString lockUserId;
    TableOrderOperationContext coordination;
};

} // namespace venquil
