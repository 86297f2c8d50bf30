#pragma once

// Stock booking for the lines of orders. The sale and table commands call it inside their job; it logs and
// swallows its own failures, so it never fails its caller. The real booking goes through the main
// register's stock counter; a register without stock tracking uses the no-op below.

#include <QHash>
#include <QString>
#include <QStringList>

namespace venquil {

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

class GeenVoorraadBoeking final : public VoorraadBoeking {
public:
    void bijAfrekenen(const QString&) override {}
    void stemAf(const QStringList&, bool) override {}
    void boekTerug(const QString&, const QHash<QString, qint64>&, const QString&) override {}
};

} // namespace venquil
