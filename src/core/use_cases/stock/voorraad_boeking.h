#pragma once

// Stock booking for the lines of orders. The sale and table commands call it inside their job; it logs and
// swallows its own failures, so it never fails its caller.

#include <QHash>
#include <QString>
#include <QStringList>

namespace venquil {

class AppDatabase;
class ProductAvailabilityRepository;
struct OrderFoundationEntry;
struct OrderLineEntry;

class VoorraadBoeking {
public:
    virtual ~VoorraadBoeking() = default;
    // Reconciles the stock booked for an order's counted lines with their quantities and books back return
    // lines.
    virtual void bijAfrekenen(const QString& orderId) = 0;
    // Brings each order's booked stock in line with its lines; books out missing stock unless only returns
    // are asked.
    virtual void stemAf(const QStringList& orderIds, bool alleenTerugboeken = false) = 0;
    // Counts whole quantities per product back up at a location.
    virtual void boekTerug(const QString& locationId, const QHash<QString, qint64>& quantityByProduct,
                           const QString& tenantId) = 0;
};

// The booking over the order and order line stores and the register's stock link (on an extra register the
// link reports every counter change to the main register). Each line keeps in stock_booked_qty how many
// whole units were taken off the counter for it, so reconciling twice changes nothing the second time.
// Only products that carry a remaining count are counted. Synchronous; call inside a database job: inside a
// command's transaction its writes belong to it. Every line's counter change and its booked quantity are
// one savepoint; a failure undoes both, writes a debug line and leaves the rest of that order to its next
// reconciliation.
class OrderVoorraadBoeking final : public VoorraadBoeking {
public:
    // The most lines of one order it looks at, oldest first.
    static constexpr qint64 kMaxRegels = 5000;

    OrderVoorraadBoeking(AppDatabase& database, ProductAvailabilityRepository& voorraad);

    // The whole units the line should have booked now: 0 for a cancelled or deleted order, a deleted line,
    // a line without product, and a quantity that is not a finite number above 0; else the quantity
    // rounded up.
    static qint64 gewenst(const OrderFoundationEntry& order, const OrderLineEntry& line);

    void bijAfrekenen(const QString& orderId) override;
    void stemAf(const QStringList& orderIds, bool alleenTerugboeken = false) override;
    // Products in the order of their ids.
    void boekTerug(const QString& locationId, const QHash<QString, qint64>& quantityByProduct,
                   const QString& tenantId) override;

private:
    void stemOrderAf(const QString& orderId, bool alleenTerugboeken);
    void boekRetourregelsTerug(const QString& orderId);

    AppDatabase& _database;
    ProductAvailabilityRepository& _voorraad;
};

} // namespace venquil
