#pragma once

// The customers and invoices whose push to the portal's accounts receivable was refused or got no answer,
// kept in `pos_local_kv` under "portal_sync.pending_ar_pushes" until a later push of the row as it is then
// stored is accepted. Synchronous; call inside a database job.

#include <QString>

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

struct PendingArPush {
    enum class Kind { customer, invoice };
    Kind kind = Kind::customer;
    QString id;
    std::optional<QString> saleId; // invoices: the sale it was made for

    bool operator==(const PendingArPush&) const = default;
};

inline constexpr const char* kPendingArPushesKey = "portal_sync.pending_ar_pushes";

// In the order they were recorded; an unreadable entry is left out.
std::vector<PendingArPush> readPendingArPushes(AppDatabase& database);
// One record per customer or invoice: a newer record of the same one replaces the older.
void addPendingArPush(AppDatabase& database, const PendingArPush& push);
// Removes the record of that customer or invoice.
void removePendingArPush(AppDatabase& database, PendingArPush::Kind kind, const QString& id);

} // namespace venquil
