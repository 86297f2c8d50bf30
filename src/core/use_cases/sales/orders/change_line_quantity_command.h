#pragma once

// Sets a new quantity on one line of an open order and recomputes its net total. The option and deposit
// lines under it get the same quantity and new totals; they cannot be changed on their own. Notes and
// reason lines keep their amounts; discounts keep theirs unless the line's new gross amount no longer
// covers them, in which case they are capped. A return line stays negative. Stock booked for more than the
// order now needs is given back afterwards.

#include "core/commands/runtime_command_executor.h"
#include "core/runtime/id_source.h"

#include <QString>

namespace venquil {

class AppDatabase;
class VoorraadBoeking;

struct UpdateOrderLineQuantityCommand {
    CommandMetadata metadata;
    QString orderId;
    QString lineId;
    double quantity = 1.0; // the new quantity as a positive number
};

// Succeeds with the line id.
class UpdateOrderLineQuantityCommandExecutor final
    : public RuntimeCommandExecutor<UpdateOrderLineQuantityCommand, QString> {
public:
    UpdateOrderLineQuantityCommandExecutor(AppDatabase& database, VoorraadBoeking& voorraad,
                                           IdSource& ids = UuidIdSource::instance())
        : _database(database), _voorraad(voorraad), _ids(ids) {}
    CommandResult<QString> execute(const UpdateOrderLineQuantityCommand& command) override;

private:
    AppDatabase& _database;
    VoorraadBoeking& _voorraad;
    IdSource& _ids;
};

} // namespace venquil
