#pragma once

#include "core/domain/catalogue/payment_method_entry.h"
#include "core/json/qt_json.h"

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

// The payment methods of `payment_methods`. Synchronous; call inside a database job.
class PaymentMethodRepository {
public:
    explicit PaymentMethodRepository(AppDatabase& database) : _database(database) {}

    // Every method of every tenant by name in byte order; with includeInactive false only the live,
    // active ones.
    std::vector<PaymentMethodEntry> listAll(bool includeInactive = true);
    // Inactive and soft-deleted methods are found too.
    std::optional<PaymentMethodEntry> findById(const QString& id);
    // Plain insert of every column. An existing id fails with the constraint error.
    void create(const PaymentMethodEntry& entry);
    // Every column but id, exactly as the entry holds it; an unknown id changes nothing.
    void update(const PaymentMethodEntry& entry);
    // Inserts or overwrites the method of one "payment_method" snapshot. A snapshot without the drawer
    // flags keeps those of a stored method; a new method gets both exactly when its behaviour is "cash".
    // The read of the stored row and the write run in one transaction.
    void upsertFromSnapshot(const Json& snapshot);

private:
    AppDatabase& _database;
};

} // namespace venquil
