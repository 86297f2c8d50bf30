/*
 * Keeps product counters in step with order lines by comparing, per line, the units already booked
 * with the units it should have booked, and moving only the difference. Checkout runs that
 * reconciliation first and then books return lines back as totals per product. The public entry
 * points wrap their work in a catch-all that turns exceptions into a log line, so one failing
 * order or product does not stop the next. Counter and booked quantity of a line must change in
 * the same transaction, or a later reconciliation would start from a wrong difference.
 */
#include "core/use_cases/stock/voorraad_boeking.h"

#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/domain/sales/order_entries.h"
#include "core/repositories/catalogue/product_availability_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_repository.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>

namespace venquil {

namespace voorraad_boeking_detail {

// Guards the dereference of productId in the code below; an empty id counts as no product.
bool heeftProduct(const OrderLineEntry& line) {
    return line.productId && !line.productId->isEmpty();
}

// Rounded up; a quantity too large for a whole number books as many units as there can be.
qint64 heleEenhedenOmhoog(double quantity) {
    const double up = std::ceil(quantity);
    // The largest qint64 has no exact double and rounds up to 2^63, hence >= and not >: casting
    // 2^63 itself would be undefined.
    if (up >= static_cast<double>(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(up);
}

// Runs the step; its failure as text, none when it succeeded.
template <typename Step> std::optional<QString> foutVan(Step&& step) {
    // Catches everything, also what does not derive from std::exception, because the booking must
    // not fail its caller.
    try {
        step();
        return std::nullopt;
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("onbekende fout");
    }
}

void schrijfFout(const QString& line) {
    vlog(QStringLiteral("[voorraad] ") + line);
}

// The products of the location that carry a remaining count, read when a line first needs them.
class GeteldeProducten {
public:
    // Keeps a reference to the order, so the order must outlive this object.
    GeteldeProducten(ProductAvailabilityRepository& voorraad, const OrderFoundationEntry& order)
        : _voorraad(voorraad), _order(order) {}

    bool bevat(const QString& productId) {
        // The optional tells "not read yet" from "read, but nothing is counted", so an empty
        // outcome is not queried again. The set is not refreshed afterwards; each order gets a new
        // object.
        if (!_ids) {
            _ids.emplace();
            for (const ProductAvailabilityEntry& entry :
                 _voorraad.listAfwijkend(_order.tenantId, _order.locationId))
                if (entry.remainingCount)
                    _ids->insert(entry.productId);
        }
        return _ids->contains(productId);
    }

private:
    ProductAvailabilityRepository& _voorraad;
    const OrderFoundationEntry& _order;
    std::optional<QSet<QString>> _ids;
};

} // namespace voorraad_boeking_detail

using namespace voorraad_boeking_detail;

OrderVoorraadBoeking::OrderVoorraadBoeking(AppDatabase& database, ProductAvailabilityRepository& voorraad)
    : _database(database), _voorraad(voorraad) {}

qint64 OrderVoorraadBoeking::gewenst(const OrderFoundationEntry& order, const OrderLineEntry& line) {
    if (order.status == QLatin1String("cancelled") || order.deletedAt || line.deletedAt)
        return 0;
    if (!heeftProduct(line))
        return 0;
    // Return lines have a negative quantity and so want 0 here; boekRetourregelsTerug deals with
    // them.
    if (!std::isfinite(line.quantity) || line.quantity <= 0)
        return 0;
    return heleEenhedenOmhoog(line.quantity);
}

void OrderVoorraadBoeking::stemAf(const QStringList& orderIds, bool alleenTerugboeken) {
    QSet<QString> gezien;
    for (const QString& orderId : orderIds) {
        // An id that occurs twice is handled once.
        if (gezien.contains(orderId))
            continue;
        gezien.insert(orderId);
        if (const auto fout = foutVan([&] { stemOrderAf(orderId, alleenTerugboeken); }))
            schrijfFout(QStringLiteral("afstemmen bon ") + orderId + QStringLiteral(" mislukt: ") + *fout);
    }
}

void OrderVoorraadBoeking::stemOrderAf(const QString& orderId, bool alleenTerugboeken) {
    const std::optional<OrderFoundationEntry> order = OrderFoundationRepository(_database).findById(orderId);
    // A transferred order is left alone entirely, unlike a cancelled one, for which gewenst gives
    // 0 so that its booked units go back.
    if (!order || order->status == QLatin1String("transferred") || order->locationId.isEmpty())
        return;
    OrderLineRepository lines(_database);
    GeteldeProducten geteld(_voorraad, *order);
    sql::Connection& connection = _database.connection();
    for (const OrderLineEntry& line : lines.listByOrder(orderId, true, kMaxRegels)) {
        // d is what the line should have booked, b what it has booked. With a quantity of 2.5 and
        // 1 unit booked, d is 3 and b is 1, so 2 more are to be taken.
        const qint64 d = gewenst(*order, line);
        const qint64 b = line.stockBookedQty;
        if (b == d)
            continue;
        // The order of the tests matters: the product check protects the dereference, and bevat
        // comes last so that the counted products are only read when the outcome depends on them.
        // When only returns are asked, a line with b below d gets false here and falls through
        // both branches.
        const bool geteldProduct =
            heeftProduct(line) && (b > d || !alleenTerugboeken) && geteld.bevat(*line.productId);
        if (b > d) {
            // Too much taken: give it back when the product is counted; the line books d either way.
            connection.transaction([&] {
                if (geteldProduct)
                    _voorraad.telBij(b - d, order->tenantId, order->locationId, *line.productId);
                // Also runs for a product without a count, where the counter stays as it is: b 3
                // and d 1 leaves the line at 1.
                lines.setStockBookedQty(line.id, d);
            });
        } else if (geteldProduct) {
            // Too little taken: take what is left of it; the rest waits for the next reconciliation.
            connection.transaction([&] {
                const VoorraadMutatie taken =
                    _voorraad.telAf(d - b, order->tenantId, order->locationId, *line.productId);
                // Records what was really taken, not what was asked: if 2 are wanted and the
                // counter yields 1, the line goes from 1 to 2 and the next run asks for the last
                // one.
                if (taken.delta > 0)
                    lines.setStockBookedQty(line.id, b + taken.delta);
            });
        }
    }
}

void OrderVoorraadBoeking::bijAfrekenen(const QString& orderId) {
    stemAf(QStringList{orderId}, false);
    // Caught separately from the reconciliation, so a failure there does not keep the return lines
    // from being booked back.
    if (const auto fout = foutVan([&] { boekRetourregelsTerug(orderId); }))
        schrijfFout(QStringLiteral("retourregels terugboeken bon ") + orderId + QStringLiteral(" mislukt: ") +
                    *fout);
}

void OrderVoorraadBoeking::boekRetourregelsTerug(const QString& orderId) {
    const std::optional<OrderFoundationEntry> order = OrderFoundationRepository(_database).findById(orderId);
    if (!order)
        return;
    QHash<QString, qint64> retour;
    for (const OrderLineEntry& line :
         OrderLineRepository(_database).listByOrder(orderId, false, kMaxRegels)) {
        if (line.deletedAt || !heeftProduct(line) || !std::isfinite(line.quantity) || line.quantity >= 0)
            continue;
        // Negated before rounding, so a return of -1.5 books back 2 units; rounding -1.5 itself up
        // would give -1.
        const qint64 units = heleEenhedenOmhoog(-line.quantity);
        qint64& total = retour[*line.productId];
        // Compares before adding because signed overflow is undefined; the total stops at the
        // largest qint64.
        total = total > std::numeric_limits<qint64>::max() - units ? std::numeric_limits<qint64>::max()
                                                                   : total + units;
    }
    boekTerug(order->locationId, retour, order->tenantId);
}

void OrderVoorraadBoeking::boekTerug(const QString& locationId,
                                     const QHash<QString, qint64>& quantityByProduct,
                                     const QString& tenantId) {
    if (locationId.isEmpty())
        return;
    QStringList productIds = quantityByProduct.keys();
    // QHash has no fixed order of keys, so sorting makes the sequence of counter changes
    // repeatable.
    std::sort(productIds.begin(), productIds.end());
    for (const QString& productId : productIds) {
        const qint64 amount = quantityByProduct.value(productId);
        if (amount <= 0)
            continue;
        // Each product has its own catch, so a failure is logged and the remaining products are
        // still booked.
        if (const auto fout = foutVan([&] { _voorraad.telBij(amount, tenantId, locationId, productId); }))
            schrijfFout(QStringLiteral("terugboeken ") + productId + QStringLiteral(" mislukt: ") + *fout);
    }
}

} // namespace venquil
